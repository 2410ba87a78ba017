// The columns of "Check Live Comms": the host's field-bus counters, lifetime
// and recent (comm_stats.h).
#include "unitsetup/twowire/comm_stats.h"

#include <cstdio>

#include "devicelink/link/reply_scanner.h"
#include "platform/clock.h"

namespace unitsetup {

namespace {

// asctime's form of a local time, without its line end.
std::string AscTime(std::time_t when) {
  // Parses the host's statistics reply and keeps the two columns that the live-comms dialog shows.
  // ParseStatsLine picks out six counters and, when present, the host's seconds.
  // CommStatsTracker::Feed treats the first line after opening or Restart as its starting point
  // and later lines as differences from it. ColumnTexts turns a column into display strings,
  // including the rate of valid messages.
  const std::tm local = platform::LocalTime(when);
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  // Day and month are wrapped into 0..6 and 0..11, so the table indexes stay in range.
  std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[(local.tm_wday % 7 + 7) % 7],
                kMonths[(local.tm_mon % 12 + 12) % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                1900 + local.tm_year);
  return text;
}

}  // namespace

std::optional<StatsLine> ParseStatsLine(const std::string& line) {
  StatsLine parsed;
  std::string numbers = line;
  // Without "Stats:" the whole line is scanned. "secs =" is looked for only when "Stats:" is
  // present, but anywhere in the line.
  if (const std::size_t stats = line.find("Stats:"); stats != std::string::npos) {
    numbers = line.substr(stats + 6);
    if (const std::size_t secs = line.find("secs ="); secs != std::string::npos) {
      const char* cursor = line.c_str() + secs + 6;
      while (*cursor == ' ') ++cursor;
      // The seconds are read in base 10, after any leading spaces.
      parsed.hostSeconds = static_cast<uint32_t>(devicelink::ParseIntRadix(cursor, 10));
      parsed.hostReportsSeconds = true;
    }
  }
  std::array<int32_t, kStatCounters> v{};
  // A nonzero ScanReply result means six integers were not found, and the line is dropped.
  if (devicelink::ScanReply(numbers, "DDDDDD", nullptr, {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]}) != 0)
    return std::nullopt;
  for (std::size_t i = 0; i < kStatCounters; ++i) parsed.values[i] = static_cast<uint32_t>(v[i]);
  return parsed;
}

void CommStatsTracker::Feed(const StatsLine& line, std::time_t now) {
  uint32_t hostSeconds = line.hostSeconds;
  // The first line resets both columns. After a restart the baseline stays zero because the host's
  // counters were cleared; otherwise the current counters become the baseline, so Recent starts at
  // zero.
  if (firstReading_) {
    firstReading_ = false;
    recent_ = StatsColumn{};
    baseline_ = StatsColumn{};
    if (!restarted_) {
      baseline_.values = line.values;
      baseline_.seconds = line.hostSeconds;
    }
    const bool lifetime = line.hostReportsSeconds || restarted_;
    // The header time is the PC start, or the restart time, minus the host's seconds; without
    // reported seconds that is the start itself.
    header_ = std::string(lifetime ? "Lifetime" : "Recent") + " statistics started    " +
              AscTime(start_ - static_cast<std::time_t>(line.hostSeconds));
  } else {
    // The subtraction is unsigned, so it wraps modulo 2^32 when a value is below its baseline.
    for (std::size_t i = 0; i < kStatCounters; ++i) recent_.values[i] = line.values[i] - baseline_.values[i];
    if (line.hostReportsSeconds) {
      recent_.seconds = line.hostSeconds - baseline_.seconds;
    } else {
      // A host that keeps no time: the PC counts, and only since a restart
      // is that also how long the host has been counting.
      recent_.seconds = static_cast<uint32_t>(now - start_);
      // Example: restart at 100 and now 160 gives 60 seconds in both columns; without a restart
      // Lifetime gets 0, which ColumnTexts shows blank.
      hostSeconds = restarted_ ? recent_.seconds : 0;
    }
  }
  lifetime_.values = line.values;
  lifetime_.seconds = hostSeconds;
}

void CommStatsTracker::Restart(std::time_t now) {
  firstReading_ = true;
  restarted_ = true;
  start_ = now;
}

StatsColumnTexts ColumnTexts(const StatsColumn& column) {
  StatsColumnTexts texts;
  for (std::size_t i = 0; i < kStatCounters; ++i) texts.values[i] = std::to_string(column.values[i]);
  if (column.seconds != 0) {
    texts.seconds = std::to_string(column.seconds);
    char rate[32];
    // The rate is values[2] (received that appear valid) per second: 300 over 120 s gives 2.500.
    std::snprintf(rate, sizeof rate, "%1.3f", static_cast<double>(column.values[2]) / column.seconds);
    texts.rate = rate;
  } else {
    texts.seconds = texts.rate = " ";
  }
  return texts;
}

}  // namespace unitsetup
