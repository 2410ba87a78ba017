// The two-wire RTU setup's commands to the unit (rtu_setup_exchange.h).
#include "unitsetup/twowire/rtu_setup_exchange.h"

#include <cstdio>
#include <string>

namespace unitsetup {

namespace {

using devicelink::LinkResult;

constexpr int kLineSize = 128;
constexpr uint32_t kLineTimeoutMs = 1500;
constexpr uint32_t kOkTimeoutMs = 2500;
constexpr uint32_t kSettleMs = 50;

// Uppercase hexadecimal without leading zeros; for example, 255 gives "FF" and 0 gives "0".
std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

}  // namespace

LinkResult ReadOpenCircuitWord(devicelink::LinkSession& link, bool rtuX8, std::optional<unsigned>& word) {
  // Reset first, so every early return leaves no word.
  word.reset();
  if (const LinkResult sent = link.Send("cfg", devicelink::SendFlag::None); sent != LinkResult::Ok) return sent;
  const char* marker = rtuX8 ? "Cfg:" : "Cf:";
  std::string line;
  for (;;) {
    const LinkResult read = link.ReadLine(line, kLineSize, kLineTimeoutMs);
    // A time-out ends the wait quietly as Ok with no word; any other read failure is passed on.
    if (read == LinkResult::TimedOut) return LinkResult::Ok;
    if (read != LinkResult::Ok) return read;
    // The marker is tested before "Ok", so a line holding both yields the word.
    if (line.find(marker) != std::string::npos) {
      word = ParseOpenCircuitWord(line, rtuX8);
      return LinkResult::Ok;
    }
    if (line.find("Ok") != std::string::npos) return LinkResult::Ok;
  }
}

// The commands go in the order id, detection, pre-empt, then save, with a 50 ms pause after each.
// Only a plain RTU waits for "Ok", after its id and after save.
LinkResult StoreRtuSettings(devicelink::LinkSession& link, const RtuSettingsToStore& s) {
  LinkResult r = LinkResult::Ok;
  if (s.rtuX8) {
    r = link.Send("id " + std::to_string(s.rtuId) + " " + Hex(static_cast<unsigned>(s.inUseMask)));
  } else {
    r = link.Send("id " + std::to_string(s.rtuId));
    if (r == LinkResult::Ok) r = link.WaitOk(kOkTimeoutMs);
  }
  if (r != LinkResult::Ok) return r;
  link.Pause(kSettleMs);
  if (s.openCircuit) {
    r = s.rtuX8 ? link.Send("oc " + Hex(s.outputs.ticked) + " " + Hex(s.outputs.unticked))
                : link.Send("flag " + Hex(s.outputs.ticked + 256 * s.outputs.unticked));
    if (r != LinkResult::Ok) return r;
    link.Pause(kSettleMs);
  }
  if (!s.rtuX8) {
    r = link.Send("pre " + std::to_string(s.preempt));
    if (r != LinkResult::Ok) return r;
    link.Pause(kSettleMs);
  }
  r = link.Send("save");
  if (r == LinkResult::Ok && !s.rtuX8) r = link.WaitOk(kOkTimeoutMs);
  return r;
}

}  // namespace unitsetup
