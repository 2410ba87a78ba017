// When a sequence next runs, seen from a moment counted in seconds from 2000
// (platform/calendar.h), and the editor's text for the time left
// (next_irrigation.h).
#include "hostcfg/logic/irrigation/next_irrigation.h"

#include "platform/calendar.h"

namespace hostcfg {
namespace {

using platform::DateFromSeconds;
using platform::SecondsSince2000;

constexpr uint32_t kDay = 86400;

uint32_t Midnight(uint8_t day, uint8_t month, int year) {
  platform::ShortDateTime t;
  t.day = day;
  t.month = month;
  t.year = static_cast<uint8_t>(year);
  return SecondsSince2000(t);
}

uint32_t NextYear(uint32_t seconds) {
  platform::ShortDateTime t = DateFromSeconds(seconds);
  ++t.year;
  return SecondsSince2000(t);
}

std::string Plural(uint32_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// The first start moment of `day` later than now, if any.
std::optional<uint32_t> FirstMomentAfter(const SequenceBlock& b, uint32_t day, uint32_t now) {
  if (b.timeMethod == kCyclicMethod) {
    const uint32_t step = b.period.hour * 3600u + b.period.minute * 60u;
    uint32_t moment = day + b.cycleStart.hour * 3600u + b.cycleStart.minute * 60u;
    for (int run = 0; run <= b.repeats; ++run, moment += step)
      if (moment > now) return moment;
    return std::nullopt;
  }
  // A start time that is not set tries the day's midnight and keeps its
  // turn, so a start time behind an unset one is never tried.
  std::size_t k = 0;
  for (int attempt = 0; attempt < kStartTimes; ++attempt) {
    uint32_t moment = day;
    if (k < static_cast<std::size_t>(kStartTimes) && b.startSet[k]) {
      moment += b.startTimes[k].hour * 3600u + b.startTimes[k].minute * 60u;
      ++k;
    }
    if (moment > now) return moment;
  }
  return std::nullopt;
}

}  // namespace

std::optional<uint32_t> NextIrrigation(const SequenceBlock& b, uint32_t now) {
  const int year = DateFromSeconds(now).year;
  uint32_t end = Midnight(b.endDay, b.endMonth, year);
  uint32_t start = Midnight(b.startDay, b.startMonth, year);
  if (start > end) {
    // A season across New Year began the year before (or with 2000 itself).
    start = year > 0 ? Midnight(b.startDay, b.startMonth, year - 1) : kDay;
  }
  const bool weekdays = b.dayMethod == kSelectedWeekdays;
  const uint32_t interval = b.interval == 0 ? 1u : b.interval;
  for (int years = 0; years <= kSearchYears;) {
    while (now > end) {
      if (++years > kSearchYears) return std::nullopt;
      start = NextYear(start);
      end = NextYear(end);
    }
    uint32_t day = now < start ? start : platform::DayNumber(now) * kDay;
    int weekday = platform::WeekdayOf(day);
    uint32_t index = now < start ? 0u : (day - start) / kDay % interval;
    while (day <= end) {
      const bool eligible = weekdays ? b.weekdays[static_cast<std::size_t>(weekday)] != 0 : index == 0;
      if (eligible)
        if (const std::optional<uint32_t> moment = FirstMomentAfter(b, day, now)) return moment;
      day += kDay;
      if (weekdays) {
        weekday = (weekday + 1) % 7;
        for (int skipped = 0; skipped < 7 && !b.weekdays[static_cast<std::size_t>(weekday)]; ++skipped) {
          day += kDay;
          weekday = (weekday + 1) % 7;
        }
      } else {
        index = (index + 1) % interval;
      }
    }
    // The season is used up: the next one.
    if (++years > kSearchYears) return std::nullopt;
    start = NextYear(start);
    end = NextYear(end);
  }
  return std::nullopt;
}

std::string TimeLeftText(uint32_t seconds) {
  const uint32_t days = seconds / kDay;
  const uint32_t rest = seconds % kDay;
  return " " + Plural(days, "day", "days") + " " + Plural(rest / 3600u, "hour", "hours") + " and " +
         Plural(rest % 3600u / 60u, "min", "mins");
}

std::string NextIrrigationText(const SequenceBlock& block, bool valid, uint32_t now) {
  if (!valid) return "Invalid sequence";
  const std::optional<uint32_t> moment = NextIrrigation(block, now);
  if (!moment) return "Invalid sequence";
  return TimeLeftText(*moment - now);
}

}  // namespace hostcfg
