/*
 * Holds the radio's time-out step tables and converts between seconds, table indexes and "m:ss"
 * text, along with the battery limit table. Each table is built once, on its first call, and
 * returned by reference. Snap maps any time to its nearest step index.
 */
#include "unitsetup/radio/radio_tables.h"

#include <cctype>

namespace radio {

namespace {

template <std::size_t N>
int Snap(const std::array<int, N>& table, int seconds) {
  for (std::size_t i = 0; i < N; ++i) {
    if (table[i] < seconds) continue;
    if (i == 0) return 0;
    // The first entry not below the time decides: for OutputOnTimes, 62 s finds 70 at index 13,
    // and 62-60=2 is less than 70-62=8, giving index 12; 65 s ties at 5 each way and gives 13. Any
    // time above the last entry gives the last index.
    return seconds - table[i - 1] < table[i] - seconds ? static_cast<int>(i - 1) : static_cast<int>(i);
  }
  return static_cast<int>(N - 1);
}

}  // namespace

const std::array<int, kOutputOnSteps>& OutputOnTimes() {
  static const std::array<int, kOutputOnSteps> t = {0,  5,  10, 15, 20,  25,  30,  35,  40,  45,
                                                    50, 55, 60, 70, 80, 90, 100, 110, 120, 135};
  return t;
}

const std::array<int, kWhenIdleSteps>& WhenIdleTimes() {
  static const std::array<int, kWhenIdleSteps> t = [] {
    std::array<int, kWhenIdleSteps> out{};
    const int head[] = {0, 15, 30, 45, 60, 75, 90, 105, 120, 150, 180, 210, 240, 270, 300};
    int i = 0;
    for (int v : head) out[i++] = v;
    // After the 15 listed steps, 31 more follow in steps of 60 s from 360, so the table ends at
    // 2160 s.
    for (int v = 360; i < kWhenIdleSteps; v += 60) out[i++] = v;
    return out;
  }();
  return t;
}

int SnapOutputOnIndex(int seconds) { return Snap(OutputOnTimes(), seconds); }
int SnapWhenIdleIndex(int seconds) { return Snap(WhenIdleTimes(), seconds); }

std::string TimeText(int seconds) {
  if (seconds <= 0) return "Off";
  // 75 gives "1:15", and 5 gives "0:05".
  const int s = seconds % 60;
  return std::to_string(seconds / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

int ParseMinutesSeconds(const std::string& text) {
  int minutes = 0, seconds = 0;
  bool colon = false, digits = false;
  for (char c : text) {
    if (c == ' ') continue;
    if (c == ':' && !colon) {
      colon = true;
      continue;
    }
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    digits = true;
    int& part = colon ? seconds : minutes;
    // The check comes before the multiply, so each part stays far inside int range.
    if (part > 100000) return -1;
    part = part * 10 + (c - '0');
  }
  if (!digits) return -1;
  // "1:15" gives 75 and "90" gives 90; a second colon fails the digit test and gives -1, and
  // seconds above 59 are accepted, so "1:75" gives 135.
  return colon ? minutes * 60 + seconds : minutes;
}

BatteryLimits BatteryLimitTable(int versionWord, bool base) {
  // Class 0 is versionWord 576 or less, class 1 is 577 or 578, and class 2 is anything above; in
  // each row, column 0 is for a base and column 1 for a remote.
  const int cls = versionWord <= 576 ? 0 : (versionWord <= 578 ? 1 : 2);
  static const BatteryLimits kTable[3][2] = {
      {{150, 82, 110, 82}, {82, 35, 48, 35}},
      {{150, 85, 110, 82}, {80, 40, 70, 35}},
      {{150, 85, 110, 50}, {80, 40, 70, 35}},
  };
  return kTable[cls][base ? 0 : 1];
}

}  // namespace radio
