// Identification of the connected unit over the device link, and the host
// setting queries.
#include "app/unit_identity.h"

#include <cctype>
#include <cstdlib>

#include "app/shell_state.h"
#include "devicelink/comms_settings.h"
#include "devicelink/connection.h"
#include "devicelink/exchange.h"
#include "devicelink/link_state.h"
#include "devicelink/problem_table.h"
#include "devicelink/reply_scanner.h"
#include "devicelink/transcript.h"
#include "devicelink/unit_version.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "sysdef/control_mode.h"
#include "sysdef/system_compiler.h"

namespace app {

namespace {

using devicelink::CommsReadLine;
using devicelink::CommsSend;
using devicelink::Link;

// Default wait for each reply line; RadioPath spends one 4000 ms budget over all its reads, and
// the ivc and mbs loops wait 500 ms per line.
constexpr uint32_t kLineTimeoutMs = 3500;
constexpr int kLineSize = 100;

// Holds the callbacks given to SetIdentifyHooks; every use checks the callback first, so an unset
// one just skips that label, progress step or capture read.
IdentifyHooks& Hooks() {
  static IdentifyHooks hooks;
  return hooks;
}

// Positions in this list are what the ScanReply argument lists pass for "k" formats, e.g. 9 is
// "ok", which ends the config reply.
const devicelink::ReplyKeywordTable& IdentKeywords() {
  static const devicelink::ReplyKeywordTable words = {"Version", "Corvane", "Wire", "Tavix", "Radio",
                                                      "Host",    "w2s",     "ctrl", "check", "ok"};
  return words;
}

bool Contains(const std::string& line, const char* word) { return line.find(word) != std::string::npos; }

// Reads lines until one satisfies `done`; false on a time-out.
template <typename Pred>
bool ReadUntil(std::string& line, Pred done, uint32_t timeoutMs = kLineTimeoutMs, int size = kLineSize) {
  // No overall limit: each line gets the full timeout again, and only a read failure returns
  // false.
  for (;;) {
    if (CommsReadLine(line, size, timeoutMs) != 0) return false;
    if (done(line)) return true;
  }
}

// Positions past the end give 0 instead of reading outside the string; atoi stops at the first
// non-digit, e.g. "12," gives 12.
int NumberAfter(const std::string& line, std::size_t at) {
  return at <= line.size() ? std::atoi(line.c_str() + at) : 0;
}

void SetLabel(int id, const std::string& text) {
  if (Hooks().setHostLabel) Hooks().setHostLabel(id, text);
}

// Takes the version from the first line that scans as "Version" followed by a word; any line that
// does not scan is skipped.
bool KestrumPath(ConnectedUnitInfo& info) {
  if (CommsSend("show cfg", 5) != 0) return false;
  std::string line;
  return ReadUntil(line, [&](const std::string& l) {
    std::string word;
    if (devicelink::ScanReply(l, "ks", &IdentKeywords(), {0, &word}) != 0) return false;
    info.unitVersion = word;
    return true;
  });
}

// The version read repeats only when sending "ESN 0" fails; each pass overwrites role and version,
// and a "Base" line also sets product index 8.
bool V1RadioPath(ConnectedUnitInfo& info) {
  if (CommsSend("version", 6) != 0) return false;
  std::string line;
  for (;;) {
    if (!ReadUntil(line, [](const std::string& l) { return Contains(l, "ver="); })) return false;
    if (Contains(line, "Base")) {
      Link().unitRole = 1;
      devicelink::Comms().unitProductIndex = 8;
    } else {
      Link().unitRole = 2;
    }
    info.unitVersion = line.substr(line.find("ver=") + 4, 49);
    if (CommsSend("ESN 0", 6) == 0) break;
  }
  if (!ReadUntil(line, [](const std::string& l) { return Contains(l, "="); })) return false;
  // Up to 17 characters from two past the first '=', e.g. "ESN = 12345" gives "12345"; min keeps a
  // line ending in '=' from starting past its end.
  info.unitEsn = line.substr(std::min(line.size(), line.find('=') + 2), 17);
  return true;
}

// 0 identified, 1 refused (already reported), -1 failed.
int RadioPath(ConnectedUnitInfo& info) {
  devicelink::CommsWriteChar('\r', 0);
  if (CommsSend("ver", 5) != 0) return -1;
  // One 4000 ms budget covers every line read until a version line: each read gets only what
  // remains, and running out marks the query as too slow.
  const uint32_t start = platform::GetClock().TickCount();
  std::string line;
  for (;;) {
    const uint32_t used = platform::TicksSince(start);
    if (used >= 4000 || CommsReadLine(line, kLineSize, 4000 - used) != 0) {
      Identity().hostQueryStatus = kQueryTooSlow;
      return -1;
    }
    const auto at = line.find("Version: ");
    if (at != std::string::npos && line.size() > at + 9) break;
  }
  const std::string versionLine = line;
  ParseRadioVersionLine(versionLine, info);

  Identity().unitNotInSystem = false;
  if (CommsSend("esn 0", 5) != 0) return -1;
  std::string esnLine;
  if (!ReadUntil(esnLine, [](const std::string& l) { return Contains(l, "ESN #0 ="); })) return -1;
  // The search adds a space the wait did not require, so a line ending at "=" leaves the ESN empty
  // instead of reading past it.
  const auto at = esnLine.find("ESN #0 = ");
  info.unitEsn = at == std::string::npos ? std::string() : esnLine.substr(at + 9, 16);

  sysdef::SystemCompiler* activated = sysdef::ModelInSlot(sysdef::kSlotActivated);
  if (activated && !activated->units.empty()) {
    SetLabel(4620, "ESN: " + info.unitEsn);
    sysdef::SetCurrentSystemModel(activated);
    std::array<uint8_t, 8> bcd{};
    sysdef::EsnTextToBcd(info.unitEsn, bcd);
    if (const sysdef::UnitRecord* unit = activated->FindUnitByEsn(bcd)) {
      SetLabel(4621, "Name: " + unit->name);
    } else {
      SetLabel(4621, "Not known in System");
      Identity().unitNotInSystem = true;
    }
  }

  auto& link = Link();
  // Role, variant and product index take the classification's values even when it then refuses the
  // unit; a refusal releases the port after the message and returns 1.
  const RadioClass c = ClassifyRadio(versionLine, link.linkType, devicelink::Comms().systemKind);
  link.unitRole = c.unitRole;
  info.unitVariant = c.unitVariant;
  link.unitVariant = c.unitVariant;
  devicelink::Comms().unitProductIndex = c.productIndex;
  if (!c.refusal.empty()) {
    platform::ShowMessageBox("CONNECTION ERROR !\n\n" + c.refusal + "\n\nUnit connected:\n  ESN = " + info.unitEsn +
                                 "\n  Version = " + info.unitVersion,
                             "Corvane", platform::kMbOk | platform::kMbIconInformation);
    devicelink::CommsRelease(true);
    return 1;
  }
  if (link.linkType != 3) {
    link.linkType = c.newType;
    link.deviceType = c.newType;
  }
  return 0;
}

// 0 identified, 1 refused (already reported), 2 accepted without the
// common end, -1 failed.
int HostPath(ConnectedUnitInfo& info, int options) {
  auto& link = Link();
  IdentityState& id = Identity();
  HostHealth& health = Health();
  std::string line;

  if (CommsSend("show esn", 5) != 0) return -1;
  if (!ReadUntil(line, [](const std::string& l) { return Contains(l, "ESN ="); })) return -1;
  {
    // Up to 18 characters after "ESN =" with leading spaces skipped, e.g. "ESN =   A1B2" gives
    // "A1B2".
    std::size_t at = line.find("ESN =") + 5;
    while (at < line.size() && line[at] == ' ') ++at;
    info.unitEsn = line.substr(at, 18);
  }

  // The reads from here to the "ok" line consume this command's reply in order: banner, "ctrl=",
  // "cycle=" for two-wire v1.46 and later, then the rest.
  if (CommsSend("show cfg", 5) != 0) return -1;
  bool twoWireBanner = false, radioBanner = false;
  if (!ReadUntil(line, [&](const std::string& l) {
        std::string version;
        // A radio banner is scanned from "769 Tavix" on, so text before it on the line does not
        // stop the match; a line matching neither form is skipped.
        if (devicelink::ScanReply(l, "knkks", &IdentKeywords(), {1, 2, 2, 5, &version}) == 0) {
          info.unitVersion = version;
          twoWireBanner = true;
          return true;
        }
        const auto at = l.find("769 Tavix");
        if (at != std::string::npos &&
            devicelink::ScanReply(l.substr(at), "nkkks", &IdentKeywords(), {769, 3, 4, 5, &version}) == 0) {
          info.unitVersion = version;
          radioBanner = true;
          return true;
        }
        return false;
      }))
    return -1;

  const std::string& v = info.unitVersion;
  // Thresholds depend on the link type; for type 0, hostIsV3 is judged against v3.01 on v2 and
  // later firmware and against v1.89"x3" below that.
  if (link.linkType == 0) {
    id.muxCapable = devicelink::VersionAtLeast(v, "v1.81");
    id.hostIsV2Plus = devicelink::VersionAtLeast(v, "v2.00");
    id.hostIsV3 = id.hostIsV2Plus ? devicelink::VersionAtLeast(v, "v3.01") : devicelink::VersionAtLeast(v, "v1.89\"x3\"");
  } else {
    id.muxCapable = devicelink::VersionAtLeast(v, "v1.48");
    id.hostIsV3 = devicelink::VersionAtLeast(v, "v1.50");
  }

  // Cleared before the check lines so values from an earlier unit do not survive when this reply
  // carries none.
  devicelink::ProblemStore(0, 0);
  devicelink::ProblemStore(2, 0);
  health.restartCount = 0;
  health.safeModeLocked = false;
  health.checkFlags = 0;

  if (!ReadUntil(line, [](const std::string& l) { return Contains(l, "ctrl="); })) return -1;
  id.pendingText.clear();
  id.pendingChanges = 0;
  int ctrlKind = ControllerKindOfLine(line);

  if (twoWireBanner && devicelink::VersionAtLeast(v, "v1.46")) {
    if (!ReadUntil(line, [](const std::string& l) { return Contains(l, "cycle="); })) return -1;
    id.routeCycle = NumberAfter(line, line.find("cycle=") + 6);
  }

  bool checkSeen = false;
  CheckLine check;
  // Sorts every line before "ok": an even "cfg" number is answered with "host cfg = n+1" and the
  // playback mode restored, e.g. "cfg 4" sends "host cfg = 5"; a missing number reads as 0.
  for (;;) {
    if (CommsReadLine(line, kLineSize, kLineTimeoutMs) != 0) return -1;
    if (devicelink::ScanReply(line, "k", &IdentKeywords(), {9}) == 0) break;
    std::string lower = line;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The "cfg" test comes first and runs on the lowered line, so any line holding "cfg" in any
    // case never reaches the check or pending branches.
    const auto cfg = lower.find("cfg");
    if (cfg != std::string::npos) {
      const int n = NumberAfter(lower, cfg + 4);
      if (n % 2 == 0) {
        const int saved = devicelink::PlaybackMode();
        CommsSend("host cfg = " + std::to_string(n + 1), 1);
        devicelink::SetPlaybackMode(saved);
      }
    } else if (lower.find("check ") != std::string::npos) {
      if (ParseCheckLine(lower, &check)) {
        health.checkFlags = check.checkFlags;
        health.systemError = check.systemError;
        checkSeen = true;
      }
    } else if (const auto p = line.find("pending "); p != std::string::npos) {
      id.pendingText = line.substr(p + 8);
      id.pendingChanges = 1;
    }
  }

  // Restart limits need the version and the check flags gathered above; the alive query from v2.16
  // is a separate round trip after "ok".
  SetRestartLimits(v, health);
  health.aliveMinutes = 0;
  if (devicelink::VersionAtLeast(v, "v2.16")) ReadHostAliveStatus();

  std::string warning;
  if (checkSeen) {
    // Problem entry 4 is touched only when a check line was seen, set to 1 only for overlay status
    // 0.
    devicelink::ProblemSet(4, 0, check.overlayStatus == 0 ? 1 : 0);
    // The callback is true only when the line after "read from 0" starts with "00" and holds '4'
    // and '2' at positions 10 and 11.
    warning = BuildHostWarning(v, health, check.overlayStatus, id.v1CaptureNoticePending, [] {
      if (CommsSend("flash read 0", 5) != 0) return false;
      std::string l;
      if (!ReadUntil(l, [](const std::string& x) { return Contains(x, "read from 0"); })) return false;
      if (CommsReadLine(l, kLineSize, kLineTimeoutMs) != 0) return false;
      return l.size() > 11 && l.compare(0, 2, "00") == 0 && l[10] == '4' && l[11] == '2';
    });
  }

  // Reads the ivc reply until an "ok" line, a 500 ms gap, or the first mux line carrying "ESN = ";
  // mux lines count only when muxCapable.
  if (ctrlKind == 2) {
    if (CommsSend("ivc show", 5) != 0) return -1;
    if (!ReadUntil(line, [](const std::string& l) { return Contains(l, "control"); })) return -1;
    if (Contains(line, "PRO")) ctrlKind = 1;
    while (CommsReadLine(line, kLineSize, 500) == 0 && !Contains(line, "ok")) {
      if (Contains(line, "pending ")) {
        id.pendingChanges |= 2;
      } else if (id.muxCapable) {
        if (Contains(line, "mux") && Contains(line, "on")) ctrlKind = 0;
        if (const auto m = line.find("Mux "); m != std::string::npos) {
          if (const auto ver = line.find("ver "); ver != std::string::npos) {
            std::string mv = line.substr(ver + 4, 49);
            info.muxVersion = mv.substr(0, mv.find(' '));
          }
          if (const auto e = line.find("ESN = "); e != std::string::npos) {
            info.muxEsn = line.substr(e + 6, 17);
            break;
          }
        }
      }
    }
  } else if (ctrlKind == 4) {
    // Only pending changes are read here; the first "pending " or "ok" line, or a 500 ms gap, ends
    // the read.
    if (CommsSend("mbs show", 5) != 0) return -1;
    while (CommsReadLine(line, kLineSize, 500) == 0) {
      if (Contains(line, "pending ")) {
        id.pendingChanges |= 2;
        break;
      }
      if (Contains(line, "ok")) break;
    }
  }
  sysdef::SetControlMode(ctrlKind);

  // Earlier two-wire firmware gets no cards query, and unitCards, which the identification start
  // does not clear, keeps its earlier value.
  const char* cardsCommand = radioBanner ? "show ps cards"
                             : (twoWireBanner && devicelink::VersionAtLeast(v, "v1.42")) ? "show cards"
                                                                           : nullptr;
  if (cardsCommand) {
    if (CommsSend(cardsCommand, 5) != 0) return -1;
    if (!ReadUntil(line, [](const std::string& l) { return Contains(l, "Total") || Contains(l, "Cards"); }))
      return -1;
    info.unitCards = ParseCardsLine(line);
  }

  const bool hostV3 = link.linkType == 0 && link.deviceType == 8;
  if (hostV3 && id.hostIsV2Plus) {
    std::string name, version;
    if (Hooks().readHostCaptureInfo) Hooks().readHostCaptureInfo(&name, &version);
    id.hostSystemName = name;
    id.hostSystemVersion = version;
    if (!name.empty()) {
      id.hostSystemStatus = "System=" + name + "\n\t(" + version + ")";
    } else {
      if (sysdef::SystemCompiler* hostModel = sysdef::ModelInSlot(sysdef::kSlotHost)) hostModel->locatedResult = 0;
      // Check flag 0x10 selects the unknown v1 wording; otherwise the warning built above is
      // dropped unless a check line reported overlay status 0.
      if (health.checkFlags & 0x10) {
        id.hostSystemStatus = "Host contains an unknown v1 System !";
      } else {
        id.hostSystemStatus = "Host does not contain valid System information !";
        if (!(checkSeen && check.overlayStatus == 0)) warning.clear();
      }
    }
    if (Hooks().showHostSystem) Hooks().showHostSystem();
  }

  if (!warning.empty()) platform::ShowMessageBox(warning, "Corvane", platform::kMbOk | platform::kMbIconWarning);

  bool fits = false;
  if (link.linkType == 0) {
    // A type-0 link fits only with a radio banner and matching generation: device type 0 with
    // pre-v2 firmware or 8 with v2 and later; other link types need a two-wire banner.
    fits = radioBanner && ((link.deviceType == 0 && !id.hostIsV2Plus) || (link.deviceType == 8 && id.hostIsV2Plus));
  } else {
    fits = twoWireBanner;
  }
  if (!fits) {
    devicelink::CommsRelease(true);
    platform::ShowMessageBox(
        HostMismatchMessage(info.unitEsn, info.unitVersion, link.linkType, id.hostIsV2Plus, link.deviceType,
                            devicelink::Comms().appearance),
        "Corvane", platform::kMbOk | platform::kMbIconWarning);
    return 1;
  }
  if (hostV3) {
    sysdef::SystemCompiler* model = sysdef::EnsureModelInSlot(sysdef::kSlotHost);
    sysdef::SetCurrentSystemModel(model);
    // A changed name or version resets the load state and asks for a reload; an unchanged one
    // keeps the loaded model.
    if (model->systemName != id.hostSystemName || model->systemVersion != id.hostSystemVersion) {
      model->systemName = id.hostSystemName;
      model->systemVersion = id.hostSystemVersion;
      model->loadState = 0;
      model->reloadFlag = 1;
    }
    // Return 2 becomes 0 in IdentifyConnectedDevice before the version numbers are computed, so
    // versionNumber and versionCode are not updated on this path.
    if ((options & 1) && model->hostArchiveIndex >= 0 && !(model->hostArchiveComparison & 0x40)) {
      devicelink::ProblemSet(0, 4, 1);
      return 2;  // accepted at once; the caller acts on the problem bit
    }
  }
  return 0;
}

// Whether the last ReadUntil-style host query line was seen within the
// allowed time after the command.
int QueryPattern(const std::string& command, const std::string& pattern) {
  // Every outcome is stored in hostQueryStatus as well as returned; a match leaves the line and
  // its position in hostReplyLine and hostMatch for the readers below.
  IdentityState& id = Identity();
  if (!devicelink::CommsPortIsOpen()) return id.hostQueryStatus = kQueryPortClosed;
  if (CommsSend(command, 1) != 0) return id.hostQueryStatus = kQuerySendRefused;
  const uint32_t sent = platform::GetClock().TickCount();
  for (;;) {
    if (CommsReadLine(id.hostReplyLine, 200, kLineTimeoutMs) != 0) return id.hostQueryStatus = kQueryTimeout;
    const auto at = id.hostReplyLine.find(pattern);
    if (at != std::string::npos) {
      id.hostMatch = at;
      return id.hostQueryStatus = kQueryFound;
    }
    // Once 2000 ms have passed since the send, the next non-matching line ends the query as too
    // slow; a single read can still wait the full 3500 ms.
    if (platform::TicksSince(sent) > 2000) return id.hostQueryStatus = kQueryTooSlow;
  }
}

// Uses the last match, e.g. "Refresh = 30" with pattern "Refresh =" reads " 30", which atoi turns
// into 30.
int NumberAtMatchEnd(const std::string& pattern) {
  const IdentityState& id = Identity();
  return NumberAfter(id.hostReplyLine, id.hostMatch + pattern.size());
}

// 0 identified, 1 not connected (already reported), -1 failed.
int RtuPath(ConnectedUnitInfo& info, void* rtuRecord) {
  // A failed connection check releases the port and returns 1 before any progress hook runs.
  if (devicelink::CommsCheckConnected() != 0) {
    devicelink::CommsRelease(true);
    return 1;
  }
  if (Hooks().beginRtuProgress) Hooks().beginRtuProgress();
  auto step = [] {
    if (Hooks().stepRtuProgress) Hooks().stepRtuProgress();
  };
  step();
  Link().echoSkipSet = "!\"#$%&'";
  platform::Clock& clock = platform::GetClock();
  devicelink::CommsWriteChar('\r', 0);
  clock.Sleep(50);
  step();
  devicelink::CommsSendCmd("status 0", false);
  clock.Sleep(50);
  devicelink::CommsFlushInput();
  devicelink::CommsSendCmd("id", false);
  step();
  int result = -1;
  int tries = 0;
  bool deadlineSet = false;
  uint32_t deadline = 0;
  std::string line;
  // tries counts the "q00" nudges; "St=", "id", "Ok" and "error" lines each give one back, so the
  // loop ends on an "ID" line, a read time-out or four net nudges.
  while (tries < 4) {
    if (CommsReadLine(line, kLineSize, kLineTimeoutMs) != 0) break;
    if (Contains(line, "St=") || Contains(line, "id") || Contains(line, "Ok")) {
      --tries;
      deadline = clock.TickCount() + 1000;
      deadlineSet = true;
      continue;
    }
    // An error clears the deadline, so after the 150 ms pause the same pass sends a nudge unless
    // the line also holds "ID".
    if (Contains(line, "error")) {
      --tries;
      deadlineSet = false;
      clock.Sleep(150);
    }
    if (const auto at = line.find("ID"); at != std::string::npos) {
      const std::string text = line.substr(at);
      if (Hooks().parseRtuIdLine) Hooks().parseRtuIdLine(text, rtuRecord);
      Link().unitVariant = info.unitVariant;
      // Variant 4 is accepted without waiting; any other variant also needs CommsWaitOk(2500),
      // whose true result gives -1.
      if (info.unitVariant == 4) {
        devicelink::Comms().unitProductIndex = 1;
        result = 0;
      } else {
        result = devicelink::CommsWaitOk(2500) ? -1 : 0;
      }
      break;
    }
    if (Contains(line, "??")) {
      devicelink::CommsWriteChar('\r', 0);
      clock.Sleep(50);
      devicelink::CommsSendCmd("reset", true);
      clock.Sleep(600);
      step();
    }
    const bool passed = !deadlineSet || static_cast<int32_t>(clock.TickCount() - deadline) >= 0;
    if (passed) {
      for (char c : {'q', '0', '0'}) {
        devicelink::CommsWriteChar(static_cast<uint8_t>(c), 0);
        clock.Sleep(50);
      }
      devicelink::CommsWriteChar('\r', 0);
      ++tries;
      step();
      deadline = clock.TickCount() + 1000;
      deadlineSet = true;
    }
  }
  if (Hooks().endRtuProgress) Hooks().endRtuProgress();
  return result;
}

}  // namespace

void SetIdentifyHooks(IdentifyHooks hooks) { Hooks() = std::move(hooks); }

int GetControlMode() { return sysdef::ControlModes().controlMode; }

// Clears the previous unit's fields, sets the link type's product index and runs its path; 2 or 0
// give 0, 1 gives 1 at once, and -1 reports a lost connection, releases the port and gives 1.
int IdentifyConnectedDevice(std::string& lineBuffer, void* rtuRecord, int options) {
  devicelink::CommsAbortFlag().store(0);
  if (!devicelink::CommsIsConnected()) return 1;
  auto& link = Link();
  ConnectedUnitInfo& info = UnitInfo();
  IdentityState& id = Identity();
  devicelink::CommsWriteChar('\r', 0);
  info.unitBuild.clear();
  info.unitDateText.clear();
  info.unitEsn.clear();
  info.unitVersion.clear();
  info.muxEsn.clear();
  info.muxVersion.clear();
  link.unitRole = 0;
  link.unitVariant = 0;
  info.unitVariant = 0;
  id.muxCapable = false;
  id.hostIsV3 = false;
  link.echoSkipSet.clear();
  id.routeCycle = 128;
  devicelink::Comms().unitProductIndex = -1;

  int result = -1;
  switch (link.linkType) {
    case 0:
      devicelink::Comms().unitProductIndex = link.deviceType == 0 ? 9 : 10;
      // Both "host unsol=0" and "host pc=1" must be sent before HostPath runs; a failed send
      // leaves -1.
      if (CommsSend("host unsol=0", 1) == 0 && CommsSend("host pc=1", 1) == 0) result = HostPath(info, options);
      break;
    case 1:
      devicelink::Comms().unitProductIndex = 3;
      result = V1RadioPath(info) ? 0 : -1;
      break;
    case 2:
    case 3:
    case 7:
      devicelink::Comms().unitProductIndex = link.linkType == 7 ? 7 : 3;
      result = RadioPath(info);
      break;
    case 4:
      devicelink::Comms().unitProductIndex = 12;
      result = KestrumPath(info) ? 0 : -1;
      break;
    case 5:
      devicelink::Comms().unitProductIndex = 2;
      result = HostPath(info, options);
      break;
    case 6:
      devicelink::Comms().unitProductIndex = 0;
      result = RtuPath(info, rtuRecord);
      break;
    default: break;
  }
  if (result == 2) return 0;
  if (result > 0) return 1;
  if (result < 0) {
    lineBuffer = devicelink::kConnectionLost;
    platform::ShowMessageBox(devicelink::kConnectionLost, "Corvane", platform::kMbOk | platform::kMbIconWarning);
    devicelink::CommsRelease(true);
  }
  // Reached after 0 and after -1, so a failed identification still derives version numbers from
  // whatever version text was read.
  devicelink::VersionNumbers(info.unitVersion, &info.versionNumber, &info.versionCode);
  return result < 0 ? 1 : 0;
}

// Matches a given line with no round trip; a miss is stored as kQueryTimeout, the same status a
// query gets when the line never comes.
int MatchReplyPattern(const std::string& line, const std::string& pattern) {
  IdentityState& id = Identity();
  const auto at = line.find(pattern);
  if (at == std::string::npos) return id.hostQueryStatus = kQueryTimeout;
  id.hostReplyLine = line;
  id.hostMatch = at;
  return id.hostQueryStatus = kQueryFound;
}

int HostQuerySetting(const std::string& command, const std::string& pattern) { return QueryPattern(command, pattern); }

int ReadHostControlMode(sysdef::HostRecord& host, const std::string* line) {
  const int status = line ? MatchReplyPattern(*line, "ctrl") : HostQuerySetting("show cfg", "ctrl=");
  if (status != kQueryFound) return status;
  const IdentityState& id = Identity();
  // Five characters past the match skips "ctrl="; the word ends at whitespace or a comma and is
  // lowered, e.g. "ctrl=IVCPRO," gives mode 1, an unknown word 255.
  std::string word = id.hostReplyLine.substr(std::min(id.hostReplyLine.size(), id.hostMatch + 5));
  word = word.substr(0, word.find_first_of(" \t\r\n,"));
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const char* const kWords[] = {"ivcmux", "ivcpro", "ivc", "ps", "mbs", "elgal", "w2m"};
  host.controlMode = 255;
  for (int i = 0; i < 7; ++i)
    if (word == kWords[i]) host.controlMode = static_cast<uint8_t>(i);
  return status;
}

int ReadHostCheckFlags() {
  IdentityState& id = Identity();
  // Below v3.01 nothing is sent; otherwise the flags are the number after the first '.' following
  // "check ", and 5 without a '.', e.g. "check 2.17" gives 17.
  if (devicelink::VersionBelow(UnitInfo().unitVersion, "v3.01")) return id.hostQueryStatus = kQueryFirmwareTooOld;
  const int status = HostQuerySetting("show cfg", "check ");
  if (status != kQueryFound) return status;
  const std::string rest = id.hostReplyLine.substr(id.hostMatch + 6);
  const auto dot = rest.find('.');
  Health().checkFlags = static_cast<uint16_t>(dot == std::string::npos ? 5 : std::atoi(rest.c_str() + dot + 1));
  return status;
}

bool ReadHostAliveStatus() {
  const std::string& v = UnitInfo().unitVersion;
  // Below v2.16 counts as success with nothing read; from v3.01 a '.' right after the minutes
  // starts the restart count, e.g. "alive 120.3" gives 120 minutes, 3 restarts.
  if (devicelink::VersionBelow(v, "v2.16")) return true;
  HostHealth& h = Health();
  if (CommsSend("show status", 5) != 0) return false;
  std::string line;
  if (!ReadUntil(line, [](const std::string& l) { return Contains(l, "alive "); }, kLineTimeoutMs, 200)) return false;
  const std::size_t at = line.find("alive ") + 6;
  h.aliveMinutes = NumberAfter(line, at);
  if (devicelink::VersionBelow(v, "v3.01")) return true;
  std::size_t p = at;
  while (p < line.size() && std::isdigit(static_cast<unsigned char>(line[p]))) ++p;
  if (p >= line.size() || line[p] != '.') return true;
  h.restartCount = static_cast<uint16_t>(NumberAfter(line, p + 1));
  SetRestartProblemBits(v, h);
  return true;
}

int ReadModbusSpeedParity(sysdef::HostRecord& host) {
  int status = HostQuerySetting("mbs show", "speed=");
  if (status != kQueryFound) return status;
  const IdentityState& id = Identity();
  // The speed text is copied before the second query overwrites hostReplyLine; a failure of either
  // query leaves speedParity unchanged.
  const std::string speed = id.hostReplyLine.substr(id.hostMatch + 6);
  status = HostQuerySetting("mbs show", "parity=");
  if (status != kQueryFound) return status;
  host.speedParity = SpeedParityCode(speed, id.hostReplyLine.substr(id.hostMatch + 7));
  return status;
}

int ReadPeriodShifts(sysdef::HostRecord& host) {
  if (devicelink::VersionBelow(UnitInfo().unitVersion, "v2.19")) return Identity().hostQueryStatus = kQueryFirmwareTooOld;
  const int status = HostQuerySetting("show period shifts", "Period Shifts =");
  if (status != kQueryFound) return status;
  const int n = NumberAtMatchEnd("Period Shifts =");
  host.periodShifts = static_cast<uint8_t>(n > 7 ? 2 : n);
  return status;
}

int ReadHostCfgWord(sysdef::HostRecord& host) {
  if (devicelink::VersionBelow(UnitInfo().unitVersion, "v1.84")) return Identity().hostQueryStatus = kQueryFirmwareTooOld;
  const int status = HostQuerySetting("show cfg", "cfg");
  if (status != kQueryFound) return status;
  const IdentityState& id = Identity();
  // A space after "cfg" means four hex digits follow; otherwise one separator is skipped and a
  // decimal read, e.g. "cfg 00A1" gives 0xA1 and "cfg=12" gives 12.
  const std::size_t at = id.hostMatch + 3;
  if (at < id.hostReplyLine.size() && id.hostReplyLine[at] == ' ')
    host.cfgWord = static_cast<uint16_t>(devicelink::HexToInt(id.hostReplyLine.c_str() + at + 1, 4));
  else
    host.cfgWord = static_cast<uint16_t>(NumberAfter(id.hostReplyLine, at + 1));
  return status;
}

// Each setting is its own query; a failed one leaves its field as it was and its status in
// hostQueryStatus, and the function returns 0 in every case.
int ReadAllHostSettings() {
  sysdef::SystemCompiler* model = sysdef::ModelInSlot(sysdef::kSlotHost);
  if (!model) return 0;
  sysdef::HostRecord& h = model->host;
  ReadHostControlMode(h, nullptr);
  auto byte = [&](const char* cmd, const char* pattern, uint8_t& field) {
    if (HostQuerySetting(cmd, pattern) == kQueryFound) field = static_cast<uint8_t>(NumberAtMatchEnd(pattern));
  };
  auto word = [&](const char* cmd, const char* pattern, uint16_t& field) {
    if (HostQuerySetting(cmd, pattern) == kQueryFound) field = static_cast<uint16_t>(NumberAtMatchEnd(pattern));
  };
  byte("show cfg", " Id=", h.hostId);
  byte("show cfg", " net=", h.network);
  byte("mbs show", "second=", h.secondModbusId);
  HostQuerySetting("mbs show", "mode=");
  ReadModbusSpeedParity(h);
  if (HostQuerySetting("mbs show", "mapping=") == kQueryFound) {
    // mappingOrder is written only when both queries match: bit 0 when "on" follows "mapping=",
    // bit 1 when it follows "order=", e.g. both on gives 3.
    uint8_t bits = Contains(Identity().hostReplyLine.substr(Identity().hostMatch), "on") ? 1 : 0;
    if (HostQuerySetting("mbs show", "order=") == kQueryFound) {
      if (Contains(Identity().hostReplyLine.substr(Identity().hostMatch), "on")) bits |= 2;
      h.mappingOrder = bits;
    }
  }
  byte("mbs show", "tx_delay=", h.txDelay);
  byte("host refresh get", "Refresh =", h.refresh);
  if (HostQuerySetting("delay do", "Delayed Do") == kQueryFound) {
    const std::string& l = Identity().hostReplyLine;
    const auto eq = l.find('=', Identity().hostMatch);
    // The value after the first '=' from the match on keeps its low six bits, e.g. 70 gives 6; no
    // '=' marks the reply malformed and keeps the field.
    if (eq == std::string::npos) Identity().hostQueryStatus = kQueryMalformed;
    else h.delayedDo = static_cast<uint8_t>(std::atoi(l.c_str() + eq + 1) & 0x3F);
  }
  ReadHostCfgWord(h);
  if (HostQuerySetting("mbs show", "errto=") == kQueryFound)
    h.errorTimeout = static_cast<uint32_t>(std::strtoul(Identity().hostReplyLine.c_str() + Identity().hostMatch + 6,
                                                        nullptr, 10));
  word("mbs show", "coil_offset=", h.coilOffset);
  word("mbs show", "inp_offset=", h.inputOffset);
  word("mbs show", "second_coil_offset=", h.secondCoilOffset);
  word("mbs show", "second_inp_offset=", h.secondInputOffset);
  ReadPeriodShifts(h);
  return 0;
}

}  // namespace app
