#pragma once
// The host's system settings ("System Settings"): the three choice lists
// and their index arithmetic, the configuration word and its boxes, what
// the host's firmware offers and how the rows close up, the read, the write
// list and the maintenance commands.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devicelink/link/link_session.h"
#include "sysdef/host/host_archives.h"

namespace hostcfg {

// Choices of the lists; the index is what the host keeps (delay steps of
// 15 s, period shifts) or maps to minutes (refresh).
std::vector<std::string> DoutDelayChoices();
std::vector<std::string> RefreshChoices(bool fine);
std::vector<std::string> PeriodChoices();
// Refresh minutes to the entry shown (whole-number division) and back.
int RefreshIndex(int minutes, bool fine);
int RefreshMinutes(int index, bool fine);

// The six boxes' bits of the configuration word, in box order (Hi-Res,
// Totaliser, Event, DI periods, radio diagnostics, log all diagnostics).
constexpr std::array<uint32_t, 6> kCfgBoxBits = {0x001, 0x002, 0x004, 0x010, 0x080, 0x200};
constexpr uint32_t kCfgBoxMask = 0x297;
constexpr uint32_t kCfgHiRes = 0x001;
constexpr uint32_t kCfgDiPeriods = 0x010;
// The read word's other bits kept, the ticked boxes' set; Hi-Res always.
uint32_t MergeConfigWord(uint32_t readWord, const std::array<bool, 6>& ticked);

// What the connected host's firmware and the program's mode offer.
struct HostSettingsGates {
  bool cfgWord = false;        // boxes 1-3, the word read and written (1.84)
  bool periods = false;        // Maximum Period, box 4, period shifts (2.19)
  bool diagnostics = false;    // boxes 5 and 6 (3.20)
  bool dropsCapture = false;   // Clear Drops, Clear Capture (3.18, advanced)
  bool restoreV1 = false;      // below 2.00, advanced
  bool exportButton = false;   // advanced
  bool healthRefresh = false;  // check flags and alive status (3.01)
  bool row200 = false;         // the maintenance row stays for 2.00 on
  unsigned transcriptVersion = 1;  // 3 from 3.00
};
HostSettingsGates HostSettingsGatesFor(const std::string& version, bool advanced);

// Which rows stay; a row that goes gives its height to everything below it.
struct SettingsLayout {
  bool periodShown = false;           // the Maximum Period list and its label
  std::array<bool, 6> boxShown{};     // the six boxes in order
  bool maintenanceRowShown = false;   // the row of Clear Drops / Clear Capture / Restore
  bool dropsCaptureShown = false;
  bool restoreShown = false;
  bool exportShown = false;
};
SettingsLayout SettingsLayoutFor(const HostSettingsGates& gates);

struct HostSettingsValues {
  int delay = 0;         // 15-second steps, 0-63
  int refresh = 0;       // minutes
  uint32_t cfg = 0;
  int periodShift = 0;   // 0-7
  bool operator==(const HostSettingsValues&) const = default;
};

// The read: "delay do", "host refresh get", then from 1.84 "show cfg" and
// from 2.19 "show period shifts". During playback a missing delay or
// refresh answer gives 0 or 60 minutes; otherwise none on a failure.
std::optional<HostSettingsValues> ReadHostSettings(devicelink::LinkSession& link, const std::string& version,
                                                   bool playback);
// Lines of the answers, for the reader and the fuzz target.
std::optional<int> DelayFromLine(const std::string& line);           // "Delayed Do"
std::optional<int> RefreshFromLine(const std::string& line);         // "Refresh ="
std::optional<uint32_t> ConfigWordFromLine(const std::string& line); // "cfg"
std::optional<int> PeriodShiftFromLine(const std::string& line);     // "Period Shifts =": 2 past 7

// What the dialog shows and the user chose.
struct SettingsChoice {
  int delayIndex = 0, refreshIndex = 0, periodIndex = 0;
  std::array<bool, 6> boxes{};
};
// The values to write: the configuration word merged; the refresh minutes
// of the chosen entry, or the read minutes when the entry shown for them
// was kept (a host time that is no choice is not rounded behind the user's
// back).
HostSettingsValues NewSettingsValues(const HostSettingsValues& read, const SettingsChoice& choice, bool fine,
                                     const HostSettingsGates& gates);
// Whether OK writes: a value differs, counting the configuration word only
// where the host's firmware reads it.
bool SettingsChanged(const HostSettingsValues& read, const HostSettingsValues& next, const HostSettingsGates& gates);
std::vector<std::string> SettingsWriteCommands(const HostSettingsValues& v, const HostSettingsGates& gates);
// Each command after a lone CR, with an "ok" wait of 2500 ms; the rest is
// still sent after a failure. `step` runs after each. False on any failure.
bool WriteHostSettings(devicelink::LinkSession& link, const std::vector<std::string>& commands,
                       const std::function<void()>& step);
bool DiPeriodsChanged(uint32_t readWord, uint32_t newWord, const HostSettingsGates& gates);

// "flash erase <first block / 8>" for each archive not named "Corrupt",
// then "host capture clear".
std::vector<std::string> ClearCaptureCommands(const sysdef::HostArchiveEntry* entries, int count);

extern const char* const kDiPeriodsRestartQuestion;
extern const char* const kLockedSafeModeQuestion;  // after the safe-mode warning
extern const char* const kResetHostQuestion;
extern const char* const kClearCaptureQuestion;

}  // namespace hostcfg
