// The host's system settings ("System Settings") (host_settings.h).
#include "hostcfg/logic/host/host_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "devicelink/unit/unit_version.h"
#include "hostcfg/logic/fieldbus/fieldbus_reply.h"

namespace hostcfg {
namespace {

using devicelink::LinkResult;
using devicelink::VersionAtLeast;

// The host's ceiling for refresh minutes, which is the last entry, "4 hr 15", of both refresh
// lists.
constexpr int kRefreshMaxMinutes = 255;
// Used in place of a reported shift above 7, the top index of the period list.
constexpr int kDefaultPeriodShift = 2;
constexpr int kPlaybackRefreshMinutes = 60;
constexpr uint32_t kWriteOkTimeoutMs = 2500;

std::string Minutes(int n) { return std::to_string(n) + " min"; }
std::string Hours(int n) { return std::to_string(n) + " hr"; }

// Returns 0 when `at` lies past the end, e.g. a line that ends right after "Refresh =".
long NumberAfter(const std::string& line, std::size_t at) {
  return at >= line.size() ? 0 : LeadingNumber(line.substr(at));
}

// Reads lines up to one holding `pattern`; false on a time-out.
bool LineWith(ReplyLines& lines, const char* pattern, std::string& line) {
  for (;;) {
    if (!lines.Next(line)) return false;
    // Lines without the pattern are dropped, so the next search starts after the match. An absent
    // pattern always ends in a time-out.
    if (line.find(pattern) != std::string::npos) return true;
  }
}

}  // namespace

const char* const kDiPeriodsRestartQuestion =
    "The change of Digital Input Period reporting\nwill not occur until radio units are reset\nor the system "
    "restarts.\n\nRestart the Tavix system now?";
const char* const kLockedSafeModeQuestion =
    "\nThe best and safest way to exit Locked Safe mode"
    "\nis to upgrade the Tavix Host to v3.22 or newer!"
    "\n\nAlternately, you can exit Locked Safe here,"
    "\nBUT many config items will be reset to defaults,"
    "\nincluding all host Controller settings, so"
    "\nyou should write down all Controller settings"
    "\nbefore proceeding to unlock the host!"
    "\n\nTo exit Locked Safe mode, Corvane must "
    "\n  reinit some config items in the Host,"
    "\n  reset the Host and restart the radio system."
    "\n\nAre you ready to exit Locked Safe mode now?";
const char* const kResetHostQuestion = "Reset Host and restart whole System.\n\nAre you sure?";
const char* const kClearCaptureQuestion = "Clear the Captured System in host and Restart host.\n\nAre you sure?";

std::vector<std::string> DoutDelayChoices() {
  // 4 + 15 × 4 = 64 entries, one per 15-second step from 0 to 63: index 4 is "1 min" and index 63
  // is "15 min 45".
  std::vector<std::string> out = {"Off", "15 sec", "30 sec", "45 sec"};
  for (int n = 1; n <= 15; ++n) {
    out.push_back(Minutes(n));
    for (int s : {15, 30, 45}) out.push_back(Minutes(n) + " " + std::to_string(s));
  }
  return out;
}

// The fine list has 22 entries (5-minute steps to 30, then 45); the coarse list has 18 (15-minute
// steps). Both end at 255 minutes.
std::vector<std::string> RefreshChoices(bool fine) {
  std::vector<std::string> out = {"Off"};
  if (fine) out.insert(out.end(), {"5 min", "10 min"});
  out.push_back("15 min");
  if (fine) out.insert(out.end(), {"20 min", "25 min"});
  out.insert(out.end(), {"30 min", "45 min"});
  for (int n = 1; n <= 4; ++n) {
    out.push_back(Hours(n));
    for (int m : {15, 30, 45}) {
      out.push_back(Hours(n) + " " + std::to_string(m));
      if (n == 4) return out;  // 4 hr 15 is the host's 255 minutes
    }
  }
  return out;
}

std::vector<std::string> PeriodChoices() {
  std::vector<std::string> out = {"30 sec"};
  // Shift n shows as 30 s doubled n times: index 0 is "30 sec" and index 7 is "64 min".
  for (int m = 1; m <= 64; m *= 2) out.push_back(Minutes(m));
  return out;
}

int RefreshIndex(int minutes, bool fine) {
  minutes = std::clamp(minutes, 0, kRefreshMaxMinutes);
  // Whole-number division picks the entry at or below the minutes. Fine: 37 gives 2 + 4 = 6 ("30
  // min") and 45 gives 7. Coarse: 255 gives 17.
  return fine ? (minutes <= 30 ? minutes / 5 : minutes / 15 + 4) : minutes / 15;
}

int RefreshMinutes(int index, bool fine) {
  const int last = static_cast<int>(RefreshChoices(fine).size()) - 1;
  index = std::clamp(index, 0, last);
  if (!fine) return index * 15;
  // Past index 6 the fine list goes in 15-minute steps, offset by its four extra entries: index 7
  // is (7 − 4) × 15 = 45 and index 21 is 255.
  return index <= 6 ? index * 5 : (index - 4) * 15;
}

uint32_t MergeConfigWord(uint32_t readWord, const std::array<bool, 6>& ticked) {
  // The mask is the OR of the six box bits, so only those bits are cleared. Read 0x0A5 with only
  // Totaliser ticked gives 0x020 | 0x002 | 0x001 = 0x023.
  uint32_t word = readWord & ~kCfgBoxMask;
  for (std::size_t i = 0; i < ticked.size(); ++i)
    if (ticked[i]) word |= kCfgBoxBits[i];
  // Hi-Res is set whatever its box says, so on a host with the word gate a read word lacking it
  // always counts as a change.
  return word | kCfgHiRes;
}

HostSettingsGates HostSettingsGatesFor(const std::string& v, bool advanced) {
  HostSettingsGates g;
  g.cfgWord = VersionAtLeast(v, "v1.84");
  g.periods = VersionAtLeast(v, "v2.19");
  g.diagnostics = VersionAtLeast(v, "v3.20");
  g.dropsCapture = advanced && VersionAtLeast(v, "v3.18");
  g.restoreV1 = advanced && !VersionAtLeast(v, "v2.00");
  g.exportButton = advanced;
  g.healthRefresh = VersionAtLeast(v, "v3.01");
  g.row200 = VersionAtLeast(v, "v2.00");
  g.transcriptVersion = VersionAtLeast(v, "v3.00") ? 3 : 1;
  return g;
}

SettingsLayout SettingsLayoutFor(const HostSettingsGates& g) {
  SettingsLayout l;
  l.periodShown = g.periods;
  l.boxShown = {g.cfgWord, g.cfgWord, g.cfgWord, g.periods, g.diagnostics, g.diagnostics};
  l.dropsCaptureShown = g.dropsCapture;
  // Restore and Clear Drops/Clear Capture share the maintenance row, which hides when neither is
  // shown.
  l.restoreShown = g.restoreV1 && !g.dropsCapture;
  l.maintenanceRowShown = l.dropsCaptureShown || l.restoreShown;
  l.exportShown = g.exportButton;
  return l;
}

std::optional<int> DelayFromLine(const std::string& line) {
  if (line.find("Delayed Do") == std::string::npos) return std::nullopt;
  const std::size_t eq = line.find('=');
  // A line with no "=" reads as 0. Otherwise only the low six bits are kept, so 70 reads as 6.
  return static_cast<int>(eq == std::string::npos ? 0 : NumberAfter(line, eq + 1) & 0x3F);
}

std::optional<int> RefreshFromLine(const std::string& line) {
  const std::size_t at = line.find("Refresh =");
  if (at == std::string::npos) return std::nullopt;
  return static_cast<int>(std::min<long>(NumberAfter(line, at + 9), kRefreshMaxMinutes));
}

std::optional<uint32_t> ConfigWordFromLine(const std::string& line) {
  const std::size_t at = line.find("cfg");
  if (at == std::string::npos) return std::nullopt;
  const std::size_t next = at + 3;
  if (next >= line.size()) return 0u;
  // A blank after "cfg" means up to four hex digits: "cfg 1a3" is 419 and "cfg 12345" is 0x1234.
  // Any other character is skipped and a decimal read, so "cfg=291" is 291.
  if (line[next] == ' ') {
    uint32_t word = 0;
    for (std::size_t i = next + 1; i < line.size() && i < next + 5; ++i) {
      const char c = line[i];
      if (!std::isxdigit(static_cast<unsigned char>(c))) break;
      word = word * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                                                         : std::tolower(c) - 'a' + 10);
    }
    return word;
  }
  return static_cast<uint32_t>(NumberAfter(line, next + 1));
}

std::optional<int> PeriodShiftFromLine(const std::string& line) {
  const std::size_t at = line.find("Period Shifts =");
  if (at == std::string::npos) return std::nullopt;
  const long n = NumberAfter(line, at + 15);
  return n <= 7 ? static_cast<int>(n) : kDefaultPeriodShift;
}

std::optional<HostSettingsValues> ReadHostSettings(devicelink::LinkSession& link, const std::string& version,
                                                   bool playback) {
  HostSettingsValues v;
  ReplyLines lines(link);
  std::string line;
  // A missing "Delayed Do" line or "ok" is excused only in playback, where the delay stays 0.
  if (!lines.Send("delay do")) return std::nullopt;
  if (LineWith(lines, "Delayed Do", line)) {
    v.delay = *DelayFromLine(line);
    if (!lines.UntilOk() && !playback) return std::nullopt;
  } else if (!playback) {
    return std::nullopt;
  }
  if (!lines.Send("host refresh get")) return std::nullopt;
  if (LineWith(lines, "Refresh =", line))
    v.refresh = *RefreshFromLine(line);
  else if (playback)
    v.refresh = kPlaybackRefreshMinutes;
  else
    return std::nullopt;
  bool failed = false;
  if (VersionAtLeast(version, "v1.84")) {
    if (!lines.Send("show cfg")) return std::nullopt;
    if (!LineWith(lines, "Copyright", line)) failed = true;
    if (LineWith(lines, "cfg", line))
      v.cfg = *ConfigWordFromLine(line);
    else
      failed = true;
  }
  // Skipped once the configuration word failed, since the result is none either way.
  if (!failed && VersionAtLeast(version, "v2.19")) {
    if (!lines.Send("show period shifts")) return std::nullopt;
    if (LineWith(lines, "Period Shifts =", line))
      v.periodShift = *PeriodShiftFromLine(line);
    else
      failed = true;
  }
  if (failed) return std::nullopt;
  return v;
}

HostSettingsValues NewSettingsValues(const HostSettingsValues& read, const SettingsChoice& c, bool fine,
                                     const HostSettingsGates& g) {
  HostSettingsValues v = read;
  v.delay = std::clamp(c.delayIndex, 0, 63);
  // With the fine list, a read of 37 min shows entry 6. Keeping entry 6 writes 37 back, while
  // picking entry 7 writes 45.
  v.refresh = c.refreshIndex == RefreshIndex(read.refresh, fine) ? read.refresh : RefreshMinutes(c.refreshIndex, fine);
  if (g.periods) v.periodShift = std::clamp(c.periodIndex, 0, 7);
  // The word is merged even without the gate; SettingsChanged and SettingsWriteCommands then leave
  // it out.
  v.cfg = MergeConfigWord(read.cfg, c.boxes);
  return v;
}

bool SettingsChanged(const HostSettingsValues& read, const HostSettingsValues& next, const HostSettingsGates& g) {
  if (read.delay != next.delay || read.refresh != next.refresh) return true;
  if (g.cfgWord && read.cfg != next.cfg) return true;
  return g.periods && read.periodShift != next.periodShift;
}

std::vector<std::string> SettingsWriteCommands(const HostSettingsValues& v, const HostSettingsGates& g) {
  // Delay and refresh are always written. The word goes out in decimal.
  std::vector<std::string> out = {"delay do " + std::to_string(v.delay), "host refresh = " + std::to_string(v.refresh)};
  if (g.cfgWord) out.push_back("host cfg = " + std::to_string(v.cfg));
  if (g.periods) out.push_back("period shifts = " + std::to_string(v.periodShift));
  return out;
}

bool WriteHostSettings(devicelink::LinkSession& link, const std::vector<std::string>& commands,
                       const std::function<void()>& step) {
  bool ok = true;
  for (const std::string& c : commands) {
    static_cast<void>(link.WriteChar('\r'));
    // A failed send skips that command's "ok" wait, and `ok` stays false once set false.
    if (link.Send(c) != LinkResult::Ok || !AwaitOk(link, kWriteOkTimeoutMs)) ok = false;
    if (step) step();
  }
  return ok;
}

bool DiPeriodsChanged(uint32_t readWord, uint32_t newWord, const HostSettingsGates& g) {
  // Only the DI periods bit is compared: 0x013 against 0x003 differs.
  return g.cfgWord && ((readWord ^ newWord) & kCfgDiPeriods) != 0;
}

std::vector<std::string> ClearCaptureCommands(const sysdef::HostArchiveEntry* entries, int count) {
  std::vector<std::string> out;
  // At most kHostArchiveSlots entries are read. A zero or negative count still yields "host
  // capture clear".
  for (int i = 0; i < std::min(count, sysdef::kHostArchiveSlots); ++i) {
    std::string name = entries[i].systemName;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // Names are lowercased first, so "Corrupt" and "CORRUPT" are both skipped. A first block of 20
    // erases block 2, by whole-number division.
    if (name == "corrupt") continue;
    out.push_back("flash erase " + std::to_string(entries[i].firstBlock / 8));
  }
  out.push_back("host capture clear");
  return out;
}

}  // namespace hostcfg
