#pragma once
// The surveyor monitor dialog without its window: what its four buttons
// do on each tab, the rows and status of each tab, the threshold choice.
// The dialog holds one and shows what it answers.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "monitor/engine/surveyor/surveyor_worker.h"

namespace monitor {

constexpr int kThresholdLowest = -110, kThresholdHighest = -84;

// Seconds of the day rounded to the nearest multiple of 5 (remainders 0..2 down).
int RoundClockOffset(int seconds);
// The threshold a user typed: a whole number in -110..-84 and nothing else.
std::optional<int> ParseThreshold(const std::string& text);

// The carrier-sense power threshold chosen for the program run: 0 the
// recommended one, else the specified one in dBm.
int& CsPowerThreshold();

struct SurveyorRow {
  std::vector<std::string> cells;
  int level = -1;  // Channel Quality: the row's dBm level (its item data)
};

class SurveyorControl {
public:
  // The tabs.
  enum Tab { kRssiFloor = 0, kInterference = 1, kChannelQuality = 2 };

  explicit SurveyorControl(SurveyorThreadParams& params) : p_(params) {}

  // Button 1, 2, 3 or 5 (the fourth) on the current tab; the thread's BER
  // cycle is cleared first, "OneSecondEvent" set last. `threshold` is the
  // threshold edit's text; `unitVersion` the surveyor's firmware.
  // Its refusal or start text is shown by the next Refresh (Status()).
  void RunAction(int button, const std::string& threshold, const std::string& unitVersion);
  void SetTab(int tab);
  const std::string& Status() const { return pendingStatus_; }

  // The tab's new rows since the last call, and the status text (""
  // leaves the status as it is). `listCleared` says the dialog must empty
  // its list first.
  struct View {
    bool listCleared = false;
    std::vector<SurveyorRow> rows;
    std::string status;
    // RSSI Floor: the bins shown as columns (lowest, highest), -1 none.
    int lowBin = -1, highBin = -1;
    std::string caption;
  };
  View Refresh(const std::string& threshold);

  // The option check boxes: the list starts again at the chosen ring's tail.
  void SetOptions(bool blankLines, bool longTerm, bool totals);

  int clockOffset = 0;
  int attempts = 0;
  std::array<int, 4> levels{0, 10, 20, 10};
  int cycleLevel = 10;
  int nextLevel = 0;
  bool showBlank = false, showLongTerm = false, showTotals = false;
  long lastPulses = -1, lastCs = -1;
  int tab = -1;

private:
  void Queue(const std::string& command);
  void InterferenceRows(SurveyorMeasurement& m, View& v);
  void ChannelQualityRows(SurveyorMeasurement& m, View& v);
  SurveyorThreadParams& p_;
  std::string pendingStatus_;  // what the last button said, shown by the next refresh
};

// The "CS Monitor" text of a CS duration in tenths: "%d:%02d.%d".
std::string CsDurationText(long tenths);

}  // namespace monitor
