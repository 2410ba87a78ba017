// The one rule by which versions are compared everywhere.
#include <gtest/gtest.h>

#include "platform/version_compare.h"

namespace {

TEST(VersionCompare, PartsByNumberThenTextWithoutTheLeadingV) {
  struct Case {
    const char* a;
    const char* b;
    int order;  // sign of CompareVersions(a, b)
  } cases[] = {
      {"1.9", "1.12", -1},          // by value, not byte by byte
      {"1.13", "1.12", 1},
      {"1.12", "1.12", 0},
      {"v10.0", "v3.01", 1},        // the text rule put v10.0 first
      {"3.05", "v3.01", 1},         // "v" or not, the same version
      {"2.99", "v3.01", -1},
      {"v3.01", "3.1", 0},          // leading zeros are no part of a number
      {"V1.2A", "v1.2a", 0},        // the text after a number ignores case
      {"", "1.02", -1},             // nothing comes first
      {"", "", 0},
      {"1.2", "1.2.1", -1},         // a version that ends first comes first
      {"v2.16.3", "v2.16", 1},
      {"v1.89", "v1.89\"x3\"", -1},  // a number, then its text
      {"v1.89a", "v1.89\"x3\"", 1},
      {"v1.90", "v1.89\"x3\"", 1},
      {"v1.100", "v1.89\"x3\"", 1},
      {"beta", "1.0", 1},           // a part without digits compares as text
      {"123456789012345678901", "123456789012345678902", -1},  // numbers of any length
  };
  for (const Case& c : cases) {
    const int got = platform::CompareVersions(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.order) << c.a << " vs " << c.b;
    const int back = platform::CompareVersions(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.order) << c.b << " vs " << c.a;
  }
}

}  // namespace
