// The time until a sequence next runs, from a fixed "now".
#include <gtest/gtest.h>

#include "hostcfg/logic/irrigation/next_irrigation.h"
#include "platform/calendar.h"

namespace {

using namespace hostcfg;

uint32_t At(int year, int month, int day, int hour = 0, int minute = 0) {
  platform::ShortDateTime t;
  t.year = static_cast<uint8_t>(year - 2000);
  t.month = static_cast<uint8_t>(month);
  t.day = static_cast<uint8_t>(day);
  t.hour = static_cast<uint8_t>(hour);
  t.minute = static_cast<uint8_t>(minute);
  return platform::SecondsSince2000(t);
}

SequenceBlock EveryDay() {
  SequenceBlock b;
  b.weekdays.fill(1);
  b.slots[0] = 0;
  return b;
}

TEST(NextIrrigation, CyclicRunsAtEachPeriod) {
  SequenceBlock b = EveryDay();
  b.cycleStart = {6, 0};
  b.period = {1, 30};
  b.repeats = 2;
  const uint32_t day = At(2026, 5, 4);
  EXPECT_EQ(NextIrrigation(b, day), At(2026, 5, 4, 6, 0));
  EXPECT_EQ(NextIrrigation(b, At(2026, 5, 4, 6, 0)), At(2026, 5, 4, 7, 30));
  EXPECT_EQ(NextIrrigation(b, At(2026, 5, 4, 7, 30)), At(2026, 5, 4, 9, 0));
  EXPECT_EQ(NextIrrigation(b, At(2026, 5, 4, 9, 0)), At(2026, 5, 5, 6, 0)) << "three runs a day, then the next day";
}

TEST(NextIrrigation, StartTimesAreTriedInTheirOrder) {
  SequenceBlock b = EveryDay();
  b.timeMethod = kStartTimesMethod;
  b.startSet = {1, 1, 0};
  b.startTimes[0] = {18, 0};
  b.startTimes[1] = {6, 0};
  EXPECT_EQ(NextIrrigation(b, At(2026, 5, 4, 5, 0)), At(2026, 5, 4, 18, 0));
  // A start time behind an unset one is never tried.
  b.startSet = {1, 0, 1};
  b.startTimes[2] = {20, 0};
  EXPECT_EQ(NextIrrigation(b, At(2026, 5, 4, 19, 0)), At(2026, 5, 5, 18, 0));
}

TEST(NextIrrigation, SeasonsWeekdaysAndIntervals) {
  // A season across New Year seen in January is the one that began in November.
  SequenceBlock winter = EveryDay();
  winter.startDay = 1;
  winter.startMonth = 11;
  winter.endDay = 28;
  winter.endMonth = 2;
  winter.dayMethod = kEveryNDays;
  winter.interval = 7;
  // 2025-11-01 + 77 days = 2026-01-17: the seventh-day runs fall on it.
  EXPECT_EQ(NextIrrigation(winter, At(2026, 1, 15, 12, 0)), At(2026, 1, 17));
  // After the season it waits for the next November.
  EXPECT_EQ(NextIrrigation(winter, At(2026, 3, 1, 12, 0)), At(2026, 11, 1));

  // Mondays only, seen on a Wednesday.
  SequenceBlock monday = EveryDay();
  monday.weekdays = {1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(NextIrrigation(monday, At(2026, 5, 6, 8, 0)), At(2026, 5, 11));
  // A one-day season on a Monday: 1 March falls on a Monday in 2027.
  monday.startDay = monday.endDay = 1;
  monday.startMonth = monday.endMonth = 3;
  EXPECT_EQ(NextIrrigation(monday, At(2026, 3, 2)), At(2027, 3, 1));
}

TEST(NextIrrigation, TheSearchEndsAfterAFullCalendarCycle) {
  // A one-day season on Mondays: 1 March is a Monday in 2010, then not
  // before 2021.
  SequenceBlock once = EveryDay();
  once.weekdays = {1, 0, 0, 0, 0, 0, 0};
  once.startDay = once.endDay = 1;
  once.startMonth = once.endMonth = 3;
  EXPECT_EQ(NextIrrigation(once, At(2010, 3, 2)), At(2021, 3, 1));
  // One that never has its weekday is given up.
  SequenceBlock never = once;
  never.weekdays = {};
  EXPECT_EQ(NextIrrigation(never, At(2026, 1, 1)), std::nullopt);
  EXPECT_EQ(NextIrrigationText(never, true, At(2026, 1, 1)), "Invalid sequence");
}

TEST(NextIrrigation, Text) {
  EXPECT_EQ(TimeLeftText(5 * 3600 + 60), " 0 days 5 hours and 1 min");
  EXPECT_EQ(TimeLeftText(86400 + 3600 + 120), " 1 day 1 hour and 2 mins");
  EXPECT_EQ(NextIrrigationText(EveryDay(), false, 0), "Invalid sequence");
  SequenceBlock b = EveryDay();
  b.cycleStart = {6, 0};
  EXPECT_EQ(NextIrrigationText(b, true, At(2026, 5, 4, 0, 59)), " 0 days 5 hours and 1 min");
}

}  // namespace
