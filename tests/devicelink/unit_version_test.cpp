// The device layer's version thresholds and numbers.
#include <gtest/gtest.h>

#include "devicelink/unit/unit_version.h"

namespace devicelink {
namespace {

// Each case is checked against both VersionAtLeast and VersionBelow, so the two must always be
// exact opposites. "v10.0" passing "v3.01" shows that parts compare as numbers, not as text. The
// leading "v" is optional, and an empty version passes no threshold.
TEST(UnitVersion, ThresholdsAndNumbers) {
  struct Case {
    const char* version;
    const char* literal;
    bool atLeast;
  } cases[] = {{"v3.01", "v3.01", true}, {"v3.00", "v3.01", false}, {"3.05", "v3.01", true},
               {"2.99", "v3.01", false}, {"v10.0", "v3.01", true},  {"", "v1.61", false},
               {"1.45", "v1.42", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(VersionAtLeast(c.version, c.literal), c.atLeast) << c.version;
    EXPECT_EQ(VersionBelow(c.version, c.literal), !c.atLeast) << c.version;
  }
  // n packs the first two parts as major * 256 + minor, and code packs three parts as bytes. For
  // "v2.16.3", n is 2*256+16 = 528 and code is 131072+4096+3 = 135171.
  int n = 0, code = 0;
  VersionNumbers("v2.16.3", &n, &code);
  EXPECT_EQ(n, 528);
  EXPECT_EQ(code, 135171);
  // A missing third part counts as zero: "3.05" gives 3*256+5 = 773 and 196608+1280 = 197888.
  VersionNumbers("3.05", &n, &code);
  EXPECT_EQ(n, 773);
  EXPECT_EQ(code, 197888);
  // A lone major part is not a version, so both outputs become 0.
  VersionNumbers("v7", &n, &code);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(code, 0);
  // 255 is the largest part accepted; the loop below shows that 256 is rejected.
  VersionNumbers("v2.255.255", &n, &code);
  EXPECT_EQ(code, (2 << 16) | (255 << 8) | 255);
  // Parts out of range make an unknown version, whatever their length.
  for (const char* unknown : {"1.99999999", "v3.256", "v3.05.99999999999999999999", "v.5", "x.5"}) {
    // Presetting the outputs to -1 proves that VersionNumbers writes the zeros itself rather than
    // leaving earlier values in place.
    n = code = -1;
    VersionNumbers(unknown, &n, &code);
    EXPECT_EQ(n, 0) << unknown;
    EXPECT_EQ(code, 0) << unknown;
  }
}

}  // namespace
}  // namespace devicelink
