// The live base line of a host's "show units" reply.
#include <gtest/gtest.h>

#include "hostcfg/logic/live_base.h"

namespace {

using namespace hostcfg;

TEST(LiveBase, TheBaseLineGivesItsEsnAndState) {
  EXPECT_TRUE(IsLiveBaseLine("Unit   1 (00000000000F0F06) state=7 rssi=-60"));
  EXPECT_TRUE(IsLiveBaseLine("Radio Base (00000000000F0F06)"));
  EXPECT_FALSE(IsLiveBaseLine("Unit  12 (0000000000000A01) state=7"));
  const LiveBase full = ParseLiveBase("Unit   1 (00000000000F0F06) state=7 rssi=-60");
  EXPECT_EQ(full.esn, "00000000000F0F06");
  EXPECT_EQ(full.state, 7);
  const LiveBase cut = ParseLiveBase("Radio Base (00000F0");
  EXPECT_EQ(cut.esn, "00000F0");
  EXPECT_FALSE(cut.state);
  EXPECT_EQ(ParseLiveBase("Radio Base").esn, "");
  EXPECT_FALSE(ParseLiveBase("Unit   1 (x) state=").state);
}

}  // namespace
