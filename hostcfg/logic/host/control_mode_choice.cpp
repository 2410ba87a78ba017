// The host's control mode as "&Select control mode" offers and changes it
// (control_mode_choice.h).
#include "hostcfg/logic/host/control_mode_choice.h"

#include <cstdio>

#include "devicelink/unit/unit_version.h"
#include "hostcfg/logic/fieldbus/fieldbus_reply.h"

namespace hostcfg {
namespace {

using devicelink::LinkResult;
using devicelink::VersionAtLeast;

// Each mode-write command waits this long for its "ok". Past that, its ok bit is set and it counts
// as failed for the next dependent command.
constexpr uint32_t kModeOkTimeoutMs = 10000;

// All three IVC modes send the same controller word ("Ivc") on a write. They differ only in the
// "ivc control" and "ivc mux" commands that follow.
bool IsIvc(int mode) { return mode == kModeIvcMux || mode == kModeIvcPro || mode == kModeIvc64; }

}  // namespace

const char* const kModeNames[kModeCount] = {"IVC MUX", "IVC PRO", "IVC 64", "Parallel Controller",
                                            "Modbus",  "Elgal",   "Kestrum"};
// Matched whole and without regard to case when reading, so "ctrl=Ivc" reads back as IVC 64 (index
// 2), never as IVC MUX or IVC PRO.
const char* const kControllerWords[kModeCount] = {"IvcMux", "IvcPro", "Ivc", "Ps", "Mbs", "Elgal", "W2m"};

std::vector<int> OfferedModes(const ModeHost& h) {
  std::vector<int> modes;
  for (int m = 0; m < kModeCount; ++m) {
    // Kestrum is offered only to a connected host with the option. Modbus is withheld from a
    // connected radio host on firmware from 1.81 up to, but not including, 1.82.
    if (m == kModeKestrum && (!h.connected || !h.kestrumOption)) continue;
    if (m == kModeModbus && h.connected && h.radioLink && VersionAtLeast(h.version, "1.81") &&
        !VersionAtLeast(h.version, "1.82"))
      continue;
    // IVC MUX needs a radio or two-wire link. A connected two-wire host also needs firmware 1.48,
    // while a disconnected two-wire setup still offers it.
    if (m == kModeIvcMux) {
      if (!h.radioLink && !h.twoWireLink) continue;
      if (h.connected && h.twoWireLink && !VersionAtLeast(h.version, "1.48")) continue;
    }
    modes.push_back(m);
  }
  return modes;
}

std::string LostMappingName(int current, int next, const ModeHost& h) {
  if (next == current || !h.connected || !h.twoWireLink) return {};
  const bool v150 = VersionAtLeast(h.version, "1.50");
  // The order of checks matters. Leaving IVC MUX always names "IVC Mux", whatever the next mode.
  // Entering it names more from 1.50 (Modbus to IVC MUX on 1.50 gives "IVC, modbus and Elgal").
  // Below 1.50 no other change loses a mapping.
  if (current == kModeIvcMux) return "IVC Mux";
  if (next == kModeIvcMux) return v150 ? "IVC, modbus and Elgal" : "IVC and Elgal";
  if (!v150) return {};
  const bool proOr64 = [](int m) { return m == kModeIvcPro || m == kModeIvc64; }(next);
  if (current == kModeModbus && proOr64) return "modbus";
  if ((current == kModeIvcPro || current == kModeIvc64) && next == kModeModbus) return "IVC";
  return {};
}

std::string LostMappingQuestion(const std::string& mapping) {
  return "If you continue you will lose any " + mapping +
         " mapping\nwhich may have been stored in the host.\nDo you want to Continue?";
}

bool ModeChangeRestarts(int current, int next) { return next != current && (next == kModeElgal || current == kModeElgal); }

std::optional<int> ModeFromCfgLine(const std::string& line, bool* hadCtrl) {
  const std::size_t at = line.find("ctrl=");
  // Set whenever "ctrl=" is present, even if the word after it names no mode, so ReadControlMode
  // can stop at that line.
  if (hadCtrl) *hadCtrl = at != std::string::npos;
  if (at == std::string::npos) return std::nullopt;
  // The word after "ctrl=": the line may carry other settings before it
  // (" Id=5 ctrl=Mbs") or after it.
  const std::string rest = TrimLeft(line.substr(at + 5));
  const std::string word = rest.substr(0, rest.find_first_of(" \t\r\n,"));
  // The length test turns the prefix match into an exact, case-blind match: "mbs" gives Modbus,
  // while "Ivc2" gives none.
  for (int m = 0; m < kModeCount; ++m)
    if (word.size() == std::string(kControllerWords[m]).size() && StartsWithNoCase(word, kControllerWords[m])) return m;
  return std::nullopt;
}

std::optional<int> ReadControlMode(devicelink::LinkSession& link, int current) {
  ReplyLines lines(link);
  if (!lines.Send("show cfg")) return std::nullopt;
  std::string line;
  // An unknown word on the "ctrl=" line leaves `current` unchanged. A reply without such a line
  // ends in a time-out and none.
  for (bool ctrl = false; !ctrl;) {
    if (!lines.Next(line)) return std::nullopt;
    if (const auto mode = ModeFromCfgLine(line, &ctrl)) current = *mode;
  }
  if (!lines.UntilOk()) return std::nullopt;
  return current;
}

std::vector<ModeCommand> ModeWriteCommands(int mode, const ModeHost& h, const std::array<std::string, 8>& kinds) {
  std::vector<ModeCommand> out;
  if (mode < 0 || mode >= kModeCount) return out;
  const char* prefix = h.twoWireLink ? "w2s" : "host";
  const char* word = IsIvc(mode) ? "Ivc" : kControllerWords[mode];
  out.push_back({std::string(prefix) + " ctrl = " + word, kCtrlSendFailed, kCtrlNoOk, false});
  if (IsIvc(mode)) {
    // IVC PRO and IVC MUX both send "Pro". Only IVC MUX sends "ivc mux=1", the other two send "ivc
    // mux=0", and only when the multiplexer is supported.
    out.push_back({std::string("ivc control=") + (mode == kModeIvc64 ? "64" : "Pro"), kIvcSendFailed, kIvcNoOk, true});
    if (h.ivcMuxSupported)
      out.push_back({"ivc mux=" + std::to_string(mode == kModeIvcMux ? 1 : 0), kMuxSendFailed, kMuxNoOk, true});
  } else if (mode == kModeElgal && h.v3) {
    for (unsigned slot = 0; slot < kinds.size(); ++slot) {
      // Every slot is tried, whatever the slot before answered.
      out.push_back({"elgal card " + std::to_string(slot) + " " + kinds[slot], kElgalSendFailed, kElgalNoOk, false});
      if (slot == 0) out.back().needsPrevious = true;
    }
  }
  return out;
}

int WriteControlMode(devicelink::LinkSession& link, int mode, const ModeHost& h,
                     const std::array<std::string, 8>& kinds, bool restart, const std::function<void()>& restartHost) {
  static_cast<void>(link.Flush());
  if (mode < 0 || mode >= kModeCount) return kCtrlSendFailed;
  int errors = 0;
  static_cast<void>(link.WriteChar('\r'));
  bool previousOk = true;
  for (const ModeCommand& c : ModeWriteCommands(mode, h, kinds)) {
    // This is a break, not a skip, so every later command is dropped too. A controller command
    // with no "ok" gives 0x02 and sends no "ivc control", "ivc mux" or card command.
    if (c.needsPrevious && !previousOk) break;
    using devicelink::SendFlag;
    if (link.Send(c.text, SendFlag::Echo | SendFlag::Paced) != LinkResult::Ok) {
      // Bits are ORed, so several failed Elgal slots leave the same 0x40 or 0x80 and cannot be
      // told apart.
      errors |= c.sendBit;
      previousOk = false;
    } else if (!AwaitOk(link, kModeOkTimeoutMs)) {
      errors |= c.okBit;
      previousOk = false;
    } else {
      previousOk = true;
    }
  }
  if (restart && VersionAtLeast(h.version, "1.51")) {
    static_cast<void>(link.WriteChar('\r'));
    if (restartHost) restartHost();
  }
  return errors;
}

}  // namespace hostcfg
