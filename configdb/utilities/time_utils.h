#pragma once
// Time helpers: the microsecond stopwatch, time-zone data, time-stamp
// parsing, and the retrying timer request of the editor dialog.
#include <cstdint>
#include <ctime>
#include <functional>

#include "platform/cstring.h"

namespace configdb {

struct TimeZoneInfo {
  int32_t now = 0;            // seconds since 1970, UTC
  int32_t standardOffset = 0; // local standard time minus UTC, seconds (east positive)
  int32_t daylightShift = 0;  // daylight-saving shift in effect now, seconds
  int32_t flags = 0;          // kTimeZoneHasDaylightRules
};
constexpr int32_t kTimeZoneHasDaylightRules = 0x4000;

int32_t GetTimeZoneInfo(TimeZoneInfo& info);

constexpr int kStampSql = 0;   // "2024-01-31 17:45:02" as SQLite's datetime() writes it
constexpr int kStampFile = 1;  // "20240131_174502"
// Seconds since 1970 of the clock time written in the text, read without any
// time zone or daylight saving; 0 for a missing or empty text.
int64_t ParseTimestamp(const CString& text, int format);

struct Stopwatch {
  uint64_t start = 0;
};
void StopwatchInit();
void StopwatchStart(Stopwatch& watch);
// Microseconds since the watch was started; restarts it.
uint64_t StopwatchLapUs(Stopwatch& watch);

// Asks `request` for a timer with the id and period; when the id is 0 or the
// request is refused, tries again with the id plus 29. Gives up after
// kTimerAttempts refusals and returns 0.
constexpr int kTimerAttempts = 64;
unsigned StartTimer(const std::function<bool(unsigned id, unsigned periodMs)>& request, unsigned id,
                    unsigned periodMs);

}  // namespace configdb
