// The calendar counted in seconds from 2000: its fixed points, every day of
// 2000..2099 against a table made from an independent calendar, and the
// local time of the injected clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/calendar.h"
#include "tests/support/fake_clock.h"

namespace {

using platform::DateFromSeconds;
using platform::SecondsSince2000;
using platform::ShortDateTime;

ShortDateTime Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  ShortDateTime t;
  t.year = static_cast<uint8_t>(year - 2000);
  t.month = static_cast<uint8_t>(month);
  t.day = static_cast<uint8_t>(day);
  t.hour = static_cast<uint8_t>(hour);
  t.minute = static_cast<uint8_t>(minute);
  t.second = static_cast<uint8_t>(second);
  return t;
}

TEST(Calendar, FixedPoints) {
  // Day 1 is 1 January 2000, not day 0, so 1 March 2000 is day 31 + 29 + 1 = 61 and 1 January 2001
  // is day 366 + 1 = 367.
  EXPECT_EQ(SecondsSince2000(Date(2000, 1, 1)), 86400u);
  EXPECT_EQ(SecondsSince2000(Date(2000, 3, 1)), 61u * 86400u);
  EXPECT_EQ(SecondsSince2000(Date(2001, 1, 1)), 367u * 86400u);
  EXPECT_EQ(SecondsSince2000(Date(2000, 1, 1, 23, 59, 58)), 86400u + 86398u);
  // Going back the other way, day 366 is the last day of leap year 2000, and day 1461 (366 + 3 ×
  // 365) is the last day of 2003.
  EXPECT_EQ(DateFromSeconds(366u * 86400u), Date(2000, 12, 31));
  EXPECT_EQ(DateFromSeconds(1461u * 86400u), Date(2003, 12, 31));
  // Seconds before day 1 still map to 1 January rather than to an earlier date.
  EXPECT_EQ(DateFromSeconds(0), Date(2000, 1, 1));
  EXPECT_EQ(DateFromSeconds(5000), Date(2000, 1, 1, 1, 23, 20)) << "day 0 keeps its time of day";
  // Weekdays count from Monday as 0, so the third of January is 0 and day 1, two days earlier, is
  // 5.
  EXPECT_EQ(platform::WeekdayOf(SecondsSince2000(Date(2000, 1, 3))), 0);
  EXPECT_EQ(platform::WeekdayOf(86400), 5);
  // Not checked: 29 February of a common year is 1 March, and a month past
  // 12 counts no more than a year.
  EXPECT_EQ(SecondsSince2000(Date(2001, 2, 29)), SecondsSince2000(Date(2001, 3, 1)));
  EXPECT_EQ(SecondsSince2000(Date(2001, 13, 1)), SecondsSince2000(Date(2001, 12, 32)));
}

TEST(Calendar, EveryDayOfTheCenturyAgreesWithAnIndependentCalendar) {
  std::ifstream table(std::string(PLATFORM_TEST_DATA) + "/calendar_2000_2099.txt");
  ASSERT_TRUE(table.good());
  std::string line;
  int days = 0;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    long ymd = 0;
    uint32_t dayNumber = 0;
    int weekday = -1;
    ASSERT_TRUE(in >> ymd >> dayNumber >> weekday) << line;
    // Each table line holds YYYYMMDD, a day number and a weekday. The fixed time 13:07:09 checks
    // three things: the day number and weekday ignore the time of day, and the date converts back
    // with its time intact.
    const ShortDateTime date = Date(static_cast<int>(ymd / 10000), static_cast<int>(ymd / 100 % 100),
                                    static_cast<int>(ymd % 100), 13, 7, 9);
    const uint32_t seconds = SecondsSince2000(date);
    ASSERT_EQ(platform::DayNumber(seconds), dayNumber) << line;
    ASSERT_EQ(DateFromSeconds(seconds), date) << line;
    ASSERT_EQ(platform::WeekdayOf(seconds), weekday) << line;
    ++days;
  }
  // 100 years of 365 days plus 25 leap days, 2000 included, so no line was skipped.
  EXPECT_EQ(days, 36525);
}

TEST(Calendar, NowIsTheLocalTimeOfTheInjectedClock) {
  const char* was = std::getenv("TZ");
  const std::string previous = was ? was : "";
  // With UTC0, local time equals the clock's epoch seconds, so the expected hour, minute and
  // second are the 3, 4 and 5 added. The previous TZ is put back afterwards, or removed if there
  // was none.
  setenv("TZ", "UTC0", 1);
  testsupport::FakeClock clock(testsupport::FakeClock::Mode::Auto, 1767225600 + 3 * 3600 + 4 * 60 + 5);
  testsupport::ScopedClock scoped(clock);
  EXPECT_EQ(platform::NowDateTime(), Date(2026, 1, 1, 3, 4, 5));
  if (was) setenv("TZ", previous.c_str(), 1);
  else unsetenv("TZ");
}

}  // namespace
