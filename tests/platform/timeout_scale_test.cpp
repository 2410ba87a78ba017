/*
 * Checks that the wait scale read from CORVANE_TIMEOUT_SCALE is the whole number itself only from
 * 1 to 100. Unset, empty, zero, signed, fractional, padded, suffixed or overflowing values all
 * give 1.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/timeout_scale.h"

namespace {

TEST(TimeoutScale, OnlyAWholeNumberFromOneToTheLimitStretchesTheWaits) {
  struct Case {
    const char* value;  // nullptr: unset
    uint32_t expected;
  } cases[] = {
      {nullptr, 1}, {"", 1},   {"1", 1},  {"20", 20}, {"100", 100}, {"101", 1},   {"0", 1},
      {"-5", 1},    {"2.5", 1}, {"3x", 1}, {" 4", 1},  {"99999999999999999999", 1},
  };
  // Each case sets or clears the variable before reading it, so no earlier case leaks into the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value)
      ::setenv("CORVANE_TIMEOUT_SCALE", c.value, 1);
    else
      ::unsetenv("CORVANE_TIMEOUT_SCALE");
    EXPECT_EQ(platform::TimeoutScaleSetting(), c.expected);
  }
  ::unsetenv("CORVANE_TIMEOUT_SCALE");
}

}  // namespace
