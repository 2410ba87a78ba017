#pragma once
// The radio's fixed tables: RF time-outs in seconds and the battery
// threshold limits by firmware class and role.
#include <array>
#include <string>

namespace radio {

constexpr int kOutputOnSteps = 20;
constexpr int kWhenIdleSteps = 46;
const std::array<int, kOutputOnSteps>& OutputOnTimes();
const std::array<int, kWhenIdleSteps>& WhenIdleTimes();

// The index nearest a time in seconds (ties go to the higher entry).
int SnapOutputOnIndex(int seconds);
int SnapWhenIdleIndex(int seconds);
// "m:ss" of a time, or "Off" for 0.
std::string TimeText(int seconds);
// Seconds of a typed "m:ss" (or plain seconds); -1 when it is not a time.
int ParseMinutesSeconds(const std::string& text);

// Tenths of a volt.
struct BatteryLimits {
  int goodMax = 0;
  int goodMin = 0;
  int failMax = 0;
  int failMin = 0;
};
BatteryLimits BatteryLimitTable(int versionWord, bool base);

}  // namespace radio
