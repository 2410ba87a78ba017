// The listing's stamp check, float words and record lines.
#include <gtest/gtest.h>

#include "monitor/logs/log_list_text.h"

namespace hostlogs {
namespace {

// Stamps take the form dd/mm/yy hh:mm. 29/02 is valid in 08 but not in 07. Hours run 0 to 23 and
// minutes 0 to 59. Other separators, a missing or cut-short time, and an empty string are refused.
TEST(ListStamp, RealCalendarDaysOnly) {
  for (const char* good : {"05/03/07 14:30", "29/02/08 10:00", "31/12/99 23:59", "30/04/07 00:00"})
    EXPECT_TRUE(IsValidListStamp(good)) << good;
  for (const char* bad : {"29/02/07 10:00", "30/02/08 10:00", "31/04/07 10:00", "00/01/07 10:00", "05/13/07 10:00",
                          "05/03/07 24:00", "05/03/07 10:60", "05/03/07", "05-03-07 14:30", "", "05/03/07 14:"})
    EXPECT_FALSE(IsValidListStamp(bad)) << bad;
}

// Each pair of comma-led words becomes one value followed by a comma. ",0,16320" gives 1.5. A lone
// word, as in ",0", gives nothing, and a trailing ",x" is dropped.
TEST(ListFloats, PairsOfWordsBecomeValues) {
  EXPECT_EQ(FloatWordsToText(",0,16320"), "1.500000,");
  EXPECT_EQ(FloatWordsToText(",0,16320,0,49152,x"), "1.500000,-2.000000,");
  EXPECT_EQ(FloatWordsToText(",0"), "");
  std::string eight;
  // Nine pairs give only eight values: the output stops at eight.
  for (int i = 0; i < 9; ++i) eight += ",0,16320";
  EXPECT_EQ(FloatWordsToText(eight).size(), 8 * std::string("1.500000,").size());
  // The largest float still fits whole.
  EXPECT_FALSE(FloatWordsToText(",65535,32639").empty());
}

// The keyword field "digital" is removed from the line. Any other type, such as analog, gives an
// empty result.
TEST(ListLines, DigitalKeywordDropsOut) {
  EXPECT_EQ(DigitalListLine("05/03/07,14:30,1,3,digital,1,0,0,0"), "05/03/07,14:30,1,3,1,0,0,0");
  EXPECT_EQ(DigitalListLine("05/03/07,14:30,1,3,analog,1,0"), "");
}

}  // namespace
}  // namespace hostlogs
