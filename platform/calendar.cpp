/*
 * Converts a ShortDateTime (year as an offset from 2000, 1-based month and day) to and from
 * seconds counted from 2000, and reads the local clock into that form. Every year divisible by
 * four is treated as a leap year. The two conversions share one day numbering, in which 2000-01-01
 * is day 1.
 */
#include "platform/calendar.h"

#include <ctime>

#include "platform/clock.h"

namespace platform {
namespace {

constexpr uint32_t kSecondsPerDay = 86400;
constexpr uint8_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

uint32_t SecondsSince2000(const ShortDateTime& when) {
  const uint32_t year = when.year;
  // Days before January 1 of the year. For year 5 this is 1461 + 365 + 1 = 1827.
  uint32_t days = year / 4u * 1461u + year % 4u * 365u + (year % 4u != 0 ? 1u : 0u);
  // A month outside 1..12 counts no more months than a whole year has.
  const uint32_t monthsBefore = when.month == 0 ? 0u : (when.month > 12 ? 12u : when.month - 1u);
  for (uint32_t m = 0; m < monthsBefore; ++m) days += (m == 1 && year % 4u == 0) ? 29u : kMonthDays[m];
  // The day is 1-based, so 2000-01-01 00:00:00 gives 86400 seconds.
  days += when.day;
  return days * kSecondsPerDay + when.hour * 3600u + when.minute * 60u + when.second;
}

ShortDateTime DateFromSeconds(uint32_t seconds) {
  ShortDateTime out;
  const uint32_t rest = seconds % kSecondsPerDay;
  out.hour = static_cast<uint8_t>(rest / 3600u);
  out.minute = static_cast<uint8_t>(rest / 60u % 60u);
  out.second = static_cast<uint8_t>(rest % 60u);
  const uint32_t d = seconds / kSecondsPerDay;
  if (d == 0) return out;  // 2000-01-01
  uint32_t year = d / 1461u * 4u;
  uint32_t r = d % 1461u;
  uint32_t february = 29;
  // Each 1461-day block starts with a 366-day leap year. Past it, the extra day is dropped and
  // 365-day years are counted.
  if (r > 366) {
    r -= 1;
    year += r / 365u;
    r %= 365u;
    february = 28;
  } else {
    year += r / 366u;
    r %= 366u;
  }
  // Day 366 gives year 0, r 0, which is 2000-12-31.
  if (r == 0) {
    // The last day of the year before.
    out.year = static_cast<uint8_t>(year - 1);
    out.month = 12;
    out.day = 31;
    return out;
  }
  uint32_t month = 0;
  uint32_t length = 0;
  while (r > 0 && month < 12) {
    length = month == 1 ? february : kMonthDays[month];
    ++month;
    if (r <= length) break;
    r -= length;
  }
  out.year = static_cast<uint8_t>(year);
  out.month = static_cast<uint8_t>(month);
  out.day = static_cast<uint8_t>(r);
  return out;
}

ShortDateTime NowDateTime() {
  const std::tm now = LocalTimeNow();
  ShortDateTime out;
  // A leap second of 60 becomes 59, and the year is clamped to 0..255.
  out.second = static_cast<uint8_t>(now.tm_sec > 59 ? 59 : now.tm_sec);
  out.minute = static_cast<uint8_t>(now.tm_min);
  out.hour = static_cast<uint8_t>(now.tm_hour);
  out.day = static_cast<uint8_t>(now.tm_mday);
  out.month = static_cast<uint8_t>(now.tm_mon + 1);
  const int year = now.tm_year + 1900 - 2000;
  out.year = static_cast<uint8_t>(year < 0 ? 0 : (year > 255 ? 255 : year));
  return out;
}

}  // namespace platform
