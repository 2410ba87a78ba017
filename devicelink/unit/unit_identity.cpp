// Identification of the connected unit, in the dialect of its link type.
#include "devicelink/unit/unit_identity.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "devicelink/link/connection.h"
#include "devicelink/link/exchange.h"
#include "devicelink/unit/host_queries.h"
#include "devicelink/link/link_session.h"
#include "devicelink/shared/problem_table.h"
#include "devicelink/unit/product_table.h"
#include "devicelink/link/reply_scanner.h"
#include "devicelink/unit/rtu_id_line.h"
#include "devicelink/link/transcript.h"
#include "devicelink/unit/unit_version.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace devicelink {

// Clears both outputs and reads nothing, so unless a subclass overrides it, Host() always sees an
// empty name for a Host v3: it sets forgetHostModelLocation and writes one of the two "no valid
// System" statuses.
void IdentifyServices::ReadHostCaptureInfo(LinkSession&, std::string& name, std::string& version) {
  name.clear();
  version.clear();
}

// Discards ApplyRtuIdLine's result code. ApplyRtuIdLine overwrites ConnectedRtu()'s layout and
// record even for a missing or malformed line, but only touches `unit` when the line parsed.
void IdentifyServices::ParseRtuIdLine(const std::string& text, ConnectedUnitInfo& unit) {
  static_cast<void>(ApplyRtuIdLine(text, unit));
}

namespace {

// Each ReadLine gets this much time on its own, so a ReadUntil that skips several lines can take
// several times this long in total.
constexpr uint32_t kLineTimeoutMs = 3500;
constexpr int kLineSize = 100;
// Commands of identification: echo checked, and answered from a playback
// file when one is open.
constexpr SendFlag kAsk = SendFlag::Echo | SendFlag::Playback;

// Built once on first use and only read afterwards. The ScanReply calls below pass this table
// together with numbers, so keep the entries in their order.
const ReplyKeywordTable& IdentKeywords() {
  static const ReplyKeywordTable words = {"Version", "Corvane", "Wire", "Tavix", "Radio",
                                          "Host",    "w2s",     "ctrl", "check", "ok"};
  return words;
}

bool Contains(const std::string& line, const char* word) { return line.find(word) != std::string::npos; }

// Returns 0 when `at` is at or past the end, where atoi would otherwise read an empty string or
// out of range. For "cycle=64", find gives 0, and 0 + 6 reads "64", giving 64.
int NumberAfter(const std::string& line, std::size_t at) {
  return at <= line.size() ? std::atoi(line.c_str() + at) : 0;
}

// The outcome of one path.
enum class Path { Identified, Refused, Failed };

// One object serves one identification. Each path method asks the unit through link_ and writes
// what it learns into the caller's identity parts and result_, which IdentifyConnectedDevice then
// turns into an outcome.
class Identifier {
public:
  Identifier(LinkSession& link, UnitIdentity& identity, const IdentifyContext& context, IdentifyServices& services,
             IdentifyResult& result)
      : link_(link), info_(identity.unit), health_(identity.health), state_(identity.state), context_(context),
        services_(services), result_(result) {}

  Path Kestrum();
  Path RadioV1();
  Path Radio();
  Path Host();
  Path TwoWireRtu();

private:
  // Reads lines until one satisfies `done`; false on a time-out.
  template <typename Pred>
  bool ReadUntil(std::string& line, Pred done, uint32_t timeoutMs = kLineTimeoutMs, int size = kLineSize) {
    for (;;) {
      if (link_.ReadLine(line, size, timeoutMs) != LinkResult::Ok) return false;
      if (done(line)) return true;
    }
  }
  bool FlashShowsV1Capture();

  LinkSession& link_;
  ConnectedUnitInfo& info_;
  HostHealth& health_;
  IdentityState& state_;
  const IdentifyContext& context_;
  IdentifyServices& services_;
  IdentifyResult& result_;
};

// The first "show cfg" reply line that scans with the "ks" format supplies the version. A time-out
// before such a line gives Failed.
Path Identifier::Kestrum() {
  if (link_.Send("show cfg", kAsk) != LinkResult::Ok) return Path::Failed;
  std::string line;
  const bool found = ReadUntil(line, [&](const std::string& l) {
    std::string word;
    if (ScanReply(l, "ks", &IdentKeywords(), {0, &word}) != 0) return false;
    info_.unitVersion = word;
    return true;
  });
  return found ? Path::Identified : Path::Failed;
}

// A line containing "Base" makes the unit a Base with the Base product row. Any other "ver=" line
// makes it a Remote and leaves the product row from the dialect. If sending "ESN 0" fails, the
// loop reads for another "ver=" line and sends again. The ESN starts two characters past the first
// '=', clamped to the line's end, and takes at most 17 characters.
Path Identifier::RadioV1() {
  if (link_.Send("version", SendFlag::Paced | SendFlag::Playback) != LinkResult::Ok) return Path::Failed;
  DeviceLinkState& link = link_.State();
  std::string line;
  for (;;) {
    if (!ReadUntil(line, [](const std::string& l) { return Contains(l, "ver="); })) return Path::Failed;
    if (Contains(line, "Base")) {
      link.unitRole = UnitRole::Base;
      result_.productIndex = kProductBase;
    } else {
      link.unitRole = UnitRole::Remote;
    }
    info_.unitVersion = line.substr(line.find("ver=") + 4, 49);
    if (link_.Send("ESN 0", SendFlag::Paced | SendFlag::Playback) == LinkResult::Ok) break;
  }
  if (!ReadUntil(line, [](const std::string& l) { return Contains(l, "="); })) return Path::Failed;
  info_.unitEsn = line.substr(std::min(line.size(), line.find('=') + 2), 17);
  return Path::Identified;
}

Path Identifier::Radio() {
  static_cast<void>(link_.WriteChar('\r'));
  if (link_.Send("ver", kAsk) != LinkResult::Ok) return Path::Failed;
  // The whole wait for the version line shares a 4000-tick budget. For example, after 3000 ticks
  // the next ReadLine gets only 1000. Running out, or any read failure, reports kQueryTooSlow.
  const uint32_t start = platform::GetClock().TickCount();
  std::string line;
  for (;;) {
    const uint32_t used = platform::TicksSince(start);
    if (used >= 4000 || link_.ReadLine(line, kLineSize, 4000 - used) != LinkResult::Ok) {
      result_.queryStatus = kQueryTooSlow;
      return Path::Failed;
    }
    const auto at = line.find("Version: ");
    // A "Version: " with nothing after it does not count, so ParseRadioVersionLine always gets
    // some text past the tag.
    if (at != std::string::npos && line.size() > at + 9) break;
  }
  const std::string versionLine = line;
  ParseRadioVersionLine(versionLine, info_);

  state_.unitNotInSystem = false;
  if (link_.Send("esn 0", kAsk) != LinkResult::Ok) return Path::Failed;
  std::string esnLine;
  if (!ReadUntil(esnLine, [](const std::string& l) { return Contains(l, "ESN #0 ="); })) return Path::Failed;
  // The predicate accepts "ESN #0 =" without the trailing space. In that case this find fails and
  // the ESN is left empty rather than misread.
  const auto at = esnLine.find("ESN #0 = ");
  info_.unitEsn = at == std::string::npos ? std::string() : esnLine.substr(at + 9, 16);
  result_.radioEsnRead = true;

  DeviceLinkState& link = link_.State();
  // The classification is written into the link state and the result before the refusal check, so
  // a refused radio still leaves its role, variant and product row.
  const RadioClass c = ClassifyRadio(versionLine, link.linkType, context_.systemKind);
  link.unitRole = c.unitRole;
  info_.unitVariant = c.unitVariant;
  link.unitVariant = c.unitVariant;
  result_.productIndex = c.productIndex;
  if (!c.refusal.empty()) {
    result_.notices.push_back({RadioRefusalMessage(c.refusal, info_), platform::kMbOk | platform::kMbIconInformation});
    CommsRelease(true);
    return Path::Refused;
  }
  // A surveyor keeps its link type.
  if (link.linkType != DeviceType::Surveyor) {
    link.linkType = c.newType;
    link.deviceType = c.newType;
  }
  return Path::Identified;
}

// Reads the line after the "read from 0" header. It is true only when that line starts with "00"
// and has '4' and '2' at positions 10 and 11. Any send failure, time-out or shorter line gives
// false.
bool Identifier::FlashShowsV1Capture() {
  if (link_.Send("flash read 0", kAsk) != LinkResult::Ok) return false;
  std::string l;
  if (!ReadUntil(l, [](const std::string& x) { return Contains(x, "read from 0"); })) return false;
  if (link_.ReadLine(l, kLineSize, kLineTimeoutMs) != LinkResult::Ok) return false;
  return l.size() > 11 && l.compare(0, 2, "00") == 0 && l[10] == '4' && l[11] == '2';
}

// A HostV1 link type means a radio host; any other host link type is a two-wire host. The ESN is
// taken first, then the banner, ctrl, optional cycle and check lines of "show cfg" up to "ok",
// then the controller and cards queries. Last comes the test of whether the banner fits the
// settings.
Path Identifier::Host() {
  DeviceLinkState& link = link_.State();
  const bool radioHost = link.linkType == DeviceType::HostV1;
  std::string line;

  if (link_.Send("show esn", kAsk) != LinkResult::Ok) return Path::Failed;
  if (!ReadUntil(line, [](const std::string& l) { return Contains(l, "ESN ="); })) return Path::Failed;
  {
    // Skips the spaces after "ESN =" and keeps at most 18 characters.
    std::size_t at = line.find("ESN =") + 5;
    while (at < line.size() && line[at] == ' ') ++at;
    info_.unitEsn = line.substr(at, 18);
  }

  if (link_.Send("show cfg", kAsk) != LinkResult::Ok) return Path::Failed;
  bool twoWireBanner = false, radioBanner = false;
  // Records which of the two banner forms answered. The radio form is scanned only from "769
  // Tavix" on, so text before it on the line does not disturb the scan.
  if (!ReadUntil(line, [&](const std::string& l) {
        std::string version;
        if (ScanReply(l, "knkks", &IdentKeywords(), {1, 2, 2, 5, &version}) == 0) {
          info_.unitVersion = version;
          twoWireBanner = true;
          return true;
        }
        const auto at = l.find("769 Tavix");
        if (at != std::string::npos &&
            ScanReply(l.substr(at), "nkkks", &IdentKeywords(), {769, 3, 4, 5, &version}) == 0) {
          info_.unitVersion = version;
          radioBanner = true;
          return true;
        }
        return false;
      }))
    return Path::Failed;

  const std::string& v = info_.unitVersion;
  // For a radio host, v2.00 and up decides which test makes it a v3 ("v3.01", otherwise
  // "v1.89\"x3\""). A two-wire host has its own thresholds and leaves hostIsV2Plus as the last
  // radio host set it.
  if (radioHost) {
    state_.muxCapable = VersionAtLeast(v, "v1.81");
    state_.hostIsV2Plus = VersionAtLeast(v, "v2.00");
    state_.hostIsV3 = state_.hostIsV2Plus ? VersionAtLeast(v, "v3.01") : VersionAtLeast(v, "v1.89\"x3\"");
  } else {
    state_.muxCapable = VersionAtLeast(v, "v1.48");
    state_.hostIsV3 = VersionAtLeast(v, "v1.50");
  }

  // Problem entries and health are reset here, so a host whose reply has no check line shows none
  // of the previous unit's problems.
  ProblemStore(0, 0);
  ProblemStore(2, 0);
  health_.restartCount = 0;
  health_.safeModeLocked = false;
  health_.checkFlags = 0;

  if (!ReadUntil(line, [](const std::string& l) { return Contains(l, "ctrl="); })) return Path::Failed;
  state_.pendingText.clear();
  state_.pendingChanges = 0;
  ControlModeKind ctrlKind = ControllerKindOfLine(line);

  // Only a two-wire host from v1.46 sends a "cycle=" line. For other hosts, routeCycle keeps the
  // 128 that IdentifyConnectedDevice set.
  if (twoWireBanner && VersionAtLeast(v, "v1.46")) {
    if (!ReadUntil(line, [](const std::string& l) { return Contains(l, "cycle="); })) return Path::Failed;
    state_.routeCycle = NumberAfter(line, line.find("cycle=") + 6);
  }

  bool checkSeen = false;
  CheckLine check;
  // Runs until the "ok" line. A "cfg" line with an even number is answered by sending the next odd
  // number, e.g. "cfg 4" reads 4 at cfg+4 and sends "host cfg = 5". The playback mode is restored
  // after that send. The "pending " text is cut from the original-case line.
  for (;;) {
    if (link_.ReadLine(line, kLineSize, kLineTimeoutMs) != LinkResult::Ok) return Path::Failed;
    if (ScanReply(line, "k", &IdentKeywords(), {9}) == 0) break;
    std::string lower = line;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto cfg = lower.find("cfg");
    if (cfg != std::string::npos) {
      const int n = NumberAfter(lower, cfg + 4);
      if (n % 2 == 0) {
        const int saved = PlaybackMode();
        static_cast<void>(link_.Send("host cfg = " + std::to_string(n + 1), SendFlag::Echo));
        SetPlaybackMode(saved);
      }
    } else if (lower.find("check ") != std::string::npos) {
      if (ParseCheckLine(lower, &check)) {
        health_.checkFlags = check.checkFlags;
        health_.systemError = check.systemError;
        checkSeen = true;
      }
    } else if (const auto p = line.find("pending "); p != std::string::npos) {
      state_.pendingText = line.substr(p + 8);
      state_.pendingChanges = 1;
    }
  }

  // The alive status is asked only from v2.16. Older hosts keep aliveMinutes at 0.
  SetRestartLimits(v, health_);
  health_.aliveMinutes = 0;
  if (VersionAtLeast(v, "v2.16")) ReadHostAliveStatus(link_, v, health_);

  std::string warning;
  // The warning is built only when a check line scanned. FlashShowsV1Capture is passed as a
  // callback, so the flash is read only if BuildHostWarning asks for it.
  if (checkSeen) {
    ProblemSet(4, 0, check.overlayStatus == 0 ? 1 : 0);
    warning = BuildHostWarning(v, health_, check.overlayStatus, state_.v1CaptureNoticePending,
                               [this] { return FlashShowsV1Capture(); });
  }

  // After "ivc show", reply lines are read with 500 ms time-outs until "ok" or silence. For a
  // mux-capable host, the Mux line supplies the version up to its first space and an ESN of up to
  // 17 characters, and the loop stops at the ESN.
  if (ctrlKind == kControlIvc64) {
    if (link_.Send("ivc show", kAsk) != LinkResult::Ok) return Path::Failed;
    if (!ReadUntil(line, [](const std::string& l) { return Contains(l, "control"); })) return Path::Failed;
    if (Contains(line, "PRO")) ctrlKind = kControlIvcPro;
    while (link_.ReadLine(line, kLineSize, 500) == LinkResult::Ok && !Contains(line, "ok")) {
      if (Contains(line, "pending ")) {
        state_.pendingChanges |= 2;
      } else if (state_.muxCapable) {
        if (Contains(line, "mux") && Contains(line, "on")) ctrlKind = kControlIvcMux;
        if (line.find("Mux ") != std::string::npos) {
          if (const auto ver = line.find("ver "); ver != std::string::npos) {
            const std::string mv = line.substr(ver + 4, 49);
            info_.muxVersion = mv.substr(0, mv.find(' '));
          }
          if (const auto e = line.find("ESN = "); e != std::string::npos) {
            info_.muxEsn = line.substr(e + 6, 17);
            break;
          }
        }
      }
    }
  } else if (ctrlKind == kControlModbus) {
    // Only a pending change matters here. It sets bit 2 of pendingChanges, as the IVC reply does,
    // leaving bit 1 for the cfg reply's "pending" line.
    if (link_.Send("mbs show", kAsk) != LinkResult::Ok) return Path::Failed;
    while (link_.ReadLine(line, kLineSize, 500) == LinkResult::Ok) {
      if (Contains(line, "pending ")) {
        state_.pendingChanges |= 2;
        break;
      }
      if (Contains(line, "ok")) break;
    }
  }
  result_.controlModeRead = true;
  result_.controlMode = ctrlKind;

  // When no command applies, unitCards keeps the list from the last unit that reported one.
  const char* cardsCommand = radioBanner                                       ? "show ps cards"
                             : (twoWireBanner && VersionAtLeast(v, "v1.42")) ? "show cards"
                                                                               : nullptr;
  if (cardsCommand) {
    if (link_.Send(cardsCommand, kAsk) != LinkResult::Ok) return Path::Failed;
    if (!ReadUntil(line, [](const std::string& l) { return Contains(l, "Total") || Contains(l, "Cards"); }))
      return Path::Failed;
    info_.unitCards = ParseCardsLine(line);
  }

  // True only for a radio host whose device type is HostV3. Its capture information is read only
  // when the version is v2.00 or later.
  const bool hostV3 = radioHost && link.deviceType == DeviceType::HostV3;
  if (hostV3 && state_.hostIsV2Plus) {
    std::string name, version;
    services_.ReadHostCaptureInfo(link_, name, version);
    state_.hostSystemName = name;
    state_.hostSystemVersion = version;
    if (!name.empty()) {
      state_.hostSystemStatus = "System=" + name + "\n\t(" + version + ")";
    } else {
      result_.forgetHostModelLocation = true;
      // With check flag 0x10 set, the status names an unknown v1 system. Otherwise the status says
      // there is no valid system, and the warning is dropped unless a check line reported overlay
      // status 0.
      if (health_.checkFlags & 0x10) {
        state_.hostSystemStatus = "Host contains an unknown v1 System !";
      } else {
        state_.hostSystemStatus = "Host does not contain valid System information !";
        if (!(checkSeen && check.overlayStatus == 0)) warning.clear();
      }
    }
    result_.hostSystemRead = true;
  }

  if (!warning.empty()) result_.notices.push_back({warning, platform::kMbOk | platform::kMbIconWarning});

  // A radio host fits only with the radio banner and a device type that matches its version:
  // HostV1 below v2.00, HostV3 from v2.00. A two-wire host needs the two-wire banner. Any warning
  // is queued before the mismatch box, so it is shown first.
  bool fits = false;
  if (radioHost) {
    fits = radioBanner && ((link.deviceType == DeviceType::HostV1 && !state_.hostIsV2Plus) ||
                           (link.deviceType == DeviceType::HostV3 && state_.hostIsV2Plus));
  } else {
    fits = twoWireBanner;
  }
  if (!fits) {
    CommsRelease(true);
    result_.notices.push_back({HostMismatchMessage(info_.unitEsn, info_.unitVersion, link.linkType,
                                                   state_.hostIsV2Plus, link.deviceType, context_.appearance),
                               platform::kMbOk | platform::kMbIconWarning});
    return Path::Refused;
  }
  result_.hostV3Accepted = hostV3;
  return Path::Identified;
}

// Wakes the unit with a CR, "status 0", a flush and "id", then reads until an "ID" line. Echo
// lines ("St=", "id", "Ok") and "error" lines give back a try. Each silent second costs one try,
// spent sending "q00" and a CR. At four tries, or on any read time-out, the result is Failed.
Path Identifier::TwoWireRtu() {
  if (CommsCheckConnected() != 0) {
    CommsRelease(true);
    return Path::Refused;
  }
  services_.BeginRtuProgress();
  services_.StepRtuProgress();
  DeviceLinkState& link = link_.State();
  link.echoSkipSet = DialectOf(DeviceType::TwoWireRtu).echoSkipSet;
  platform::Clock& clock = platform::GetClock();
  static_cast<void>(link_.WriteChar('\r'));
  link_.Pause(50);
  services_.StepRtuProgress();
  static_cast<void>(link_.Send("status 0", SendFlag::Paced));
  link_.Pause(50);
  static_cast<void>(link_.Flush());
  static_cast<void>(link_.Send("id", SendFlag::Paced));
  services_.StepRtuProgress();
  Path path = Path::Failed;
  int tries = 0;
  bool deadlineSet = false;
  uint32_t deadline = 0;
  std::string line;
  while (tries < 4) {
    if (link_.ReadLine(line, kLineSize, kLineTimeoutMs) != LinkResult::Ok) break;
    if (Contains(line, "St=") || Contains(line, "id") || Contains(line, "Ok")) {
      --tries;
      deadline = clock.TickCount() + 1000;
      deadlineSet = true;
      continue;
    }
    // After an error the deadline is cleared, so this same pass immediately sends "q00". That
    // ++tries cancels the --tries just made.
    if (Contains(line, "error")) {
      --tries;
      deadlineSet = false;
      link_.Pause(150);
    }
    if (const auto at = line.find("ID"); at != std::string::npos) {
      services_.ParseRtuIdLine(line.substr(at), info_);
      link.unitVariant = info_.unitVariant;
      // An RTUx8 is accepted on its ID line alone. A plain RTU must also answer "ok" within 2500
      // ms.
      if (info_.unitVariant == kVariantRtuX8) {
        result_.productIndex = kProductRtuX8;
        path = Path::Identified;
      } else {
        path = link_.WaitOk(2500) == LinkResult::Ok ? Path::Identified : Path::Failed;
      }
      break;
    }
    if (Contains(line, "??")) {
      static_cast<void>(link_.WriteChar('\r'));
      link_.Pause(50);
      static_cast<void>(link_.Send("reset", SendFlag::Paced | SendFlag::Echo));
      link_.Pause(600);
      services_.StepRtuProgress();
    }
    // The signed difference copes with the tick count wrapping. With the deadline at 0x100 and the
    // clock at 0xFFFFFF00, the difference is -512, so the deadline has not yet passed.
    const bool passed = !deadlineSet || static_cast<int32_t>(clock.TickCount() - deadline) >= 0;
    if (passed) {
      for (char c : {'q', '0', '0'}) {
        static_cast<void>(link_.WriteChar(static_cast<uint8_t>(c)));
        link_.Pause(50);
      }
      static_cast<void>(link_.WriteChar('\r'));
      ++tries;
      services_.StepRtuProgress();
      deadline = clock.TickCount() + 1000;
      deadlineSet = true;
    }
  }
  services_.EndRtuProgress();
  return path;
}

}  // namespace

// Clears the abort flag and returns a NotConnected result with no notices when nothing is
// connected. Otherwise it clears the fields identification names, picks the path from the link
// type's dialect, and maps the path's outcome. A failure adds "Connection lost" and releases the
// link.
IdentifyResult IdentifyConnectedDevice(LinkSession& link, UnitIdentity& identity, const IdentifyContext& context,
                                       IdentifyServices& services) {
  IdentifyResult result;
  CommsAbortFlag().store(0);
  if (!CommsIsConnected()) return result;
  DeviceLinkState& state = link.State();
  ConnectedUnitInfo& info = identity.unit;
  static_cast<void>(link.WriteChar('\r'));
  info.unitBuild.clear();
  info.unitDateText.clear();
  info.unitEsn.clear();
  info.unitVersion.clear();
  info.muxEsn.clear();
  info.muxVersion.clear();
  state.unitRole = UnitRole::None;
  state.unitVariant = 0;
  info.unitVariant = 0;
  identity.state.muxCapable = false;
  identity.state.hostIsV3 = false;
  state.echoSkipSet.clear();
  identity.state.routeCycle = 128;

  const DeviceType linkType = state.linkType;
  const Dialect& dialect = DialectOf(linkType);
  // A Host v3 is reached as a host; its product row is its device type's.
  result.productIndex = DialectOf(linkType == DeviceType::HostV1 ? state.deviceType.load() : linkType).productIndex;
  Identifier identifier(link, identity, context, services, result);
  Path path = Path::Failed;
  switch (dialect.identify) {
    case IdentifyPath::Host:
      // A radio host first has unsolicited output turned off and PC mode turned on. If either send
      // fails, the path stays Failed.
      if (linkType == DeviceType::HostV1) {
        if (link.Send("host unsol=0", SendFlag::Echo) == LinkResult::Ok &&
            link.Send("host pc=1", SendFlag::Echo) == LinkResult::Ok)
          path = identifier.Host();
      } else {
        path = identifier.Host();
      }
      break;
    case IdentifyPath::RadioV1: path = identifier.RadioV1(); break;
    case IdentifyPath::Radio: path = identifier.Radio(); break;
    case IdentifyPath::Kestrum: path = identifier.Kestrum(); break;
    case IdentifyPath::TwoWireRtu: path = identifier.TwoWireRtu(); break;
  }
  switch (path) {
    case Path::Identified: result.outcome = IdentifyOutcome::Accepted; break;
    case Path::Refused: result.outcome = IdentifyOutcome::Refused; break;
    case Path::Failed:
      result.outcome = IdentifyOutcome::Failed;
      result.notices.push_back({kConnectionLost, platform::kMbOk | platform::kMbIconWarning});
      CommsRelease(true);
      break;
  }
  // Runs on every outcome, including Failed, where unitVersion may still be empty.
  VersionNumbers(info.unitVersion, &info.versionNumber, &info.versionCode);
  return result;
}

}  // namespace devicelink
