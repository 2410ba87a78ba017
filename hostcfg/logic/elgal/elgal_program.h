#pragma once
// The exchanges of the Elgal configuration besides the cards themselves:
// whether the device's controller is set to Elgal, the two-wire host's IVC
// multiplexer check and the unlock that must come before programming while
// the multiplexer is on, and the programming of the eight cards with the
// enable state and the slot marks it copies.
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "devicelink/link/link_session.h"
#include "hostcfg/logic/elgal/elgal_card.h"

namespace hostcfg {

struct ElgalControllerState {
  bool elgalInHost = false;
  bool sentekInHost = false;  // a Kestrum unit's applications include Sentek
};
// "show cfg": the "apps =" line of a Kestrum unit, the "ctrl=" line of a
// host. None after a failed send or a time-out.
std::optional<ElgalControllerState> ReadElgalControllerState(devicelink::LinkSession& link,
                                                             devicelink::DeviceType linkType);

// "ivc show" of a two-wire host: 1 with the multiplexer on, 0 off; -1 on
// any other link, or when the send failed or no "mux=" line came.
int CheckIvcMultiplexer(devicelink::LinkSession& link, devicelink::DeviceType linkType);

// The three commands that take a two-wire host's controller from the
// multiplexer back to Elgal; the restart that must follow is the caller's.
// false when a send failed.
bool SendElgalUnlock(devicelink::LinkSession& link, ElgalProgress* progress);

// What programming reads and changes beside the cards.
struct ElgalProgramState {
  bool enableElgal = true;
  bool elgalInHost = true;
  bool sentekInHost = false;
  bool readDone = false;
  std::array<int, kElgalSlots> hostSlotMarks{-1, -1, -1, -1, -1, -1, -1, -1};
  std::array<int, kElgalSlots> editSlotMarks{-1, -1, -1, -1, -1, -1, -1, -1};
};

// Whether the enable state goes to the device this time.
bool ElgalEnableMustBeWritten(const ElgalProgramState& state);
// The progress box's steps for programming these cards.
int ElgalProgramSteps(const ElgalProgramState& state, const ElgalCardTable& cards, devicelink::DeviceType linkType);

enum class ElgalProgramResult { NothingToDo, Done, Failed };

// Programs the cards: "quiet", the multiplexer check and unlock with the
// restart (`restart`, run while no link session is held), the enable state
// when it must be written, then each slot's card command and points, and a
// Kestrum unit's "elgal write". Each slot programmed copies its edit mark
// into the host marks; the first failure ends it.
ElgalProgramResult ProgramElgalCards(devicelink::DeviceType linkType, ElgalProgramState& state,
                                     const ElgalCardTable& cards, ElgalProgress* progress,
                                     const std::function<void()>& restart);

}  // namespace hostcfg
