#pragma once
// Dates and times counted in seconds from the start of 2000, in the units
// the irrigation hosts and the monitors keep them: the day number of
// 2000-01-01 is 1, so that date at midnight is 86400. Every year divisible
// by 4 is a leap year (true for 2000 to 2099, the years a host can hold).
#include <cstdint>

namespace platform {

// Six bytes as a host keeps them; the year is counted from 2000.
struct ShortDateTime {
  uint8_t second = 0;  // 0..59
  uint8_t minute = 0;  // 0..59
  uint8_t hour = 0;    // 0..23
  uint8_t day = 1;     // 1..31
  uint8_t month = 1;   // 1..12
  uint8_t year = 0;    // years after 2000
  bool operator==(const ShortDateTime&) const = default;
};

// The date is not checked: 29 February of a common year counts as 1 March.
// Past 2136 the count wraps as an unsigned 32-bit number does.
uint32_t SecondsSince2000(const ShortDateTime& when);
// The inverse for day numbers of 1 and more; day number 0 gives 2000-01-01.
ShortDateTime DateFromSeconds(uint32_t seconds);
inline uint32_t DayNumber(uint32_t seconds) { return seconds / 86400u; }
// 0 = Monday .. 6 = Sunday (day 1, a Saturday, gives 5).
inline int WeekdayOf(uint32_t seconds) { return static_cast<int>((DayNumber(seconds) + 4u) % 7u); }
// The local time of the program's clock (years before 2000 read as 2000).
ShortDateTime NowDateTime();

}  // namespace platform
