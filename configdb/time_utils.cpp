/*
 * Reads the local zone's standard offset and current daylight shift, turns stamp texts into
 * seconds with their clock fields taken as UTC, measures laps with the platform performance
 * counter, and retries timer requests under other ids. The stopwatch depends on StopwatchInit
 * having stored the ticks per millisecond in a shared atomic; until then every lap reads 0.
 */
#include "configdb/time_utils.h"

#include <atomic>
#include <cstdio>

#include "platform/clock.h"

namespace configdb {
namespace {
std::atomic<uint64_t> g_ticksPerMs{0};
}

int32_t GetTimeZoneInfo(TimeZoneInfo& info) {
  tzset();
  const std::time_t now = platform::GetClock().Now();
  info.now = static_cast<int32_t>(now);
  // timezone counts seconds west of UTC, so the sign is flipped: a zone one hour east of UTC
  // stores 3600.
  info.standardOffset = static_cast<int32_t>(-timezone);
  info.daylightShift = 0;
  info.flags = 0;
  if (daylight) {
    std::tm local = platform::LocalTime(now);
    local.tm_isdst = 0;
    // The current local clock time is read again as standard time; during a daylight time one hour
    // ahead that lands 3600 seconds past now, so the shift is 3600, and outside daylight time it
    // is 0.
    info.daylightShift = static_cast<int32_t>(std::mktime(&local) - now);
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
  // Fields missing after the first stay 0, so month 0 becomes tm_mon -1, which timegm normalises
  // rather than refuses.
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
  // For example, 10,000,000 ticks per second gives 10,000 per ms, and a lap of 25,000 ticks gives
  // 25,000 * 1000 / 10,000 = 2,500 us.
  const uint64_t us = perMs == 0 ? 0 : (now - watch.start) * 1000 / perMs;
  // The start moves up, so each call measures from the previous one.
  watch.start = platform::GetClock().PerfCounter();
  return us;
}

unsigned StartTimer(const std::function<bool(unsigned id, unsigned periodMs)>& request, unsigned id,
                    unsigned periodMs) {
  // At most kTimerAttempts ids are tried, stepping by 29 each time; an id of 0 is never requested
  // but still uses up an attempt. The accepted id is returned, or 0 once every attempt has failed.
  for (int attempt = 0; attempt < kTimerAttempts; ++attempt) {
    if (id != 0 && request(id, periodMs)) return id;
    id += 29;
  }
  return 0;
}

}  // namespace configdb
