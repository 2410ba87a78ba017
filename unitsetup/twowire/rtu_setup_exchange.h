#pragma once
// What the two-wire RTU setup says to the unit: its open-circuit word when
// the dialog opens, the settings "&Update" stores.
#include <optional>
#include <vector>

#include "devicelink/link/link_session.h"
#include "unitsetup/twowire/rtu_setup_rules.h"

namespace unitsetup {

// "cfg", then lines until the word's line, "Ok" or a time-out. Ok with no
// word when the unit answered without one.
devicelink::LinkResult ReadOpenCircuitWord(devicelink::LinkSession& link, bool rtuX8, std::optional<unsigned>& word);

struct RtuSettingsToStore {
  bool rtuX8 = false;
  int rtuId = 0;
  int inUseMask = 1;
  int preempt = 0;
  bool openCircuit = false;
  OutputWords outputs;
};

// The id, the outputs' detection and the pre-empt value, then "save". The
// first failed command ends it: what went before stays in the unit
// unsaved.
devicelink::LinkResult StoreRtuSettings(devicelink::LinkSession& link, const RtuSettingsToStore& settings);

}  // namespace unitsetup
