#pragma once
// The host's control mode as "&Select control mode" offers and changes it:
// which modes a host's firmware takes, the mapping a change loses, the
// reading of "ctrl=" and the write with its error bits.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devicelink/link/link_session.h"

namespace hostcfg {

constexpr int kModeCount = 7;
constexpr int kModeIvcMux = 0, kModeIvcPro = 1, kModeIvc64 = 2, kModeParallel = 3, kModeModbus = 4, kModeElgal = 5,
              kModeKestrum = 6;
extern const char* const kModeNames[kModeCount];
// What "show cfg" prints after "ctrl=" for each mode.
extern const char* const kControllerWords[kModeCount];

// Error bits of a mode write.
enum ModeWriteBits : int {
  kCtrlSendFailed = 0x01,
  kCtrlNoOk = 0x02,
  kIvcSendFailed = 0x04,
  kIvcNoOk = 0x08,
  kMuxSendFailed = 0x10,
  kMuxNoOk = 0x20,
  kElgalSendFailed = 0x40,
  kElgalNoOk = 0x80,
};

struct ModeHost {
  bool connected = false;
  bool radioLink = false;    // link type 0
  bool twoWireLink = false;  // link type 5
  bool v3 = false;           // a radio host v3
  std::string version;       // ConnectedVersion
  bool kestrumOption = false;
  bool ivcMuxSupported = false;
};

// The modes the list offers, in mode order.
std::vector<int> OfferedModes(const ModeHost& host);
// The mapping a two-wire host loses going from `current` to `next`; empty
// when none (or when the host is no connected two-wire host).
std::string LostMappingName(int current, int next, const ModeHost& host);
std::string LostMappingQuestion(const std::string& mapping);
// A change into or out of Elgal restarts the host.
bool ModeChangeRestarts(int current, int next);

// The mode named after the first "=" of a "ctrl=" line; none when the line
// has no "ctrl=" or names no mode.
std::optional<int> ModeFromCfgLine(const std::string& line, bool* hadCtrl = nullptr);
// "show cfg" up to its "ok": the mode it names, or `current` when it names
// none. None when the send failed or a line timed out.
std::optional<int> ReadControlMode(devicelink::LinkSession& link, int current);

// The commands of a mode write before the restart, in order, with the error
// bits each sets on a failed send and on a missing "ok". The IVC variant
// and multiplexer commands follow only a successful controller command.
struct ModeCommand {
  std::string text;
  int sendBit = 0, okBit = 0;
  bool needsPrevious = false;  // sent only when the one before it succeeded
};
std::vector<ModeCommand> ModeWriteCommands(int mode, const ModeHost& host,
                                           const std::array<std::string, 8>& cardKindNames);

// The write: a lone CR, the commands, then (when `restart` and the firmware
// takes it, whatever the commands did) a lone CR and `restartHost`. Returns
// the error bits; a mode outside 0 to 6 sends nothing and answers 0x01.
int WriteControlMode(devicelink::LinkSession& link, int mode, const ModeHost& host,
                     const std::array<std::string, 8>& cardKindNames, bool restart,
                     const std::function<void()>& restartHost);

}  // namespace hostcfg
