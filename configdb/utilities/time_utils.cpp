// The time-zone data, time-stamp parsing, the microsecond stopwatch and the
// retrying timer request, all from the injectable clock (time_utils.h).
#include "configdb/utilities/time_utils.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/clock.h"

namespace configdb {
namespace {

std::atomic<uint64_t> g_ticksPerMs{0};

// Local time minus UTC at the instant, seconds (east positive).
int32_t OffsetAt(std::time_t when) { return static_cast<int32_t>(platform::LocalTime(when).tm_gmtoff); }

}  // namespace

int32_t GetTimeZoneInfo(TimeZoneInfo& info) {
  const std::time_t now = platform::GetClock().Now();
  info.now = static_cast<int32_t>(now);
  // Whether the zone keeps daylight saving is decided by this year's rules:
  // glibc's `daylight` is set for any zone that ever had it, India and Japan
  // included. Mid-January and mid-July lie in opposite seasons in either
  // hemisphere, so a zone with daylight saving shows two offsets there.
  std::tm midYear{};
  midYear.tm_year = platform::LocalTime(now).tm_year;
  midYear.tm_mday = 15;
  midYear.tm_hour = 12;
  const int32_t january = OffsetAt(timegm(&midYear));
  midYear.tm_mon = 6;
  const int32_t july = OffsetAt(timegm(&midYear));
  info.standardOffset = std::min(january, july);
  info.daylightShift = 0;
  info.flags = 0;
  if (january != july) {
    info.daylightShift = OffsetAt(now) - info.standardOffset;
    info.flags = kTimeZoneHasDaylightRules;
  }
  return info.flags;
}

int64_t ParseTimestamp(const CString& text, int format) {
  if (text.IsEmpty()) return 0;
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  const int fields = format == kStampFile
                         ? std::sscanf(text.GetString(), "%04u%02u%02u_%02u%02u%02u", &year, &month, &day, &hour, &minute, &second)
                         : std::sscanf(text.GetString(), "%u-%u-%u %u:%u:%u", &year, &month, &day, &hour, &minute, &second);
  if (fields < 1) return 0;
  std::tm t{};
  t.tm_year = static_cast<int>(year) - 1900;
  t.tm_mon = static_cast<int>(month) - 1;
  t.tm_mday = static_cast<int>(day);
  t.tm_hour = static_cast<int>(hour);
  t.tm_min = static_cast<int>(minute);
  t.tm_sec = static_cast<int>(second);
  // The clock time read as if it were UTC. timegm does this directly; going
  // through the local zone and adding its standard offset goes wrong in zones
  // whose standard offset changed over the years.
  return static_cast<int64_t>(timegm(&t));
}

void StopwatchInit() {
  uint64_t frequency = platform::GetClock().PerfFrequency();
  g_ticksPerMs.store(frequency / 1000);
}

void StopwatchStart(Stopwatch& watch) { watch.start = platform::GetClock().PerfCounter(); }

uint64_t StopwatchLapUs(Stopwatch& watch) {
  const uint64_t now = platform::GetClock().PerfCounter();
  const uint64_t perMs = g_ticksPerMs.load();
  const uint64_t us = perMs == 0 ? 0 : (now - watch.start) * 1000 / perMs;
  watch.start = platform::GetClock().PerfCounter();
  return us;
}

unsigned StartTimer(const std::function<bool(unsigned id, unsigned periodMs)>& request, unsigned id,
                    unsigned periodMs) {
  for (int attempt = 0; attempt < kTimerAttempts; ++attempt) {
    if (id != 0 && request(id, periodMs)) return id;
    id += 29;
  }
  return 0;
}

}  // namespace configdb
