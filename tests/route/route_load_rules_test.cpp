// The loading rules of the route-table dialog that need no window.
#include <gtest/gtest.h>

#include "route/route_load_rules.h"

namespace routetest {
namespace {

// Only the last extension of the file name counts, in any letter case: .expv1 and .expv3 pass,
// while .expv2, a dotted folder or a trailing .txt do not.
TEST(RouteLoadRules, ExportFilesByExtensionInAnyCase) {
  for (const char* path : {"/a/b.expv1", "/a/b.EXPV3", "b.ExPv3", "/a.b/c.expv1"}) EXPECT_TRUE(route::IsExportFileName(path)) << path;
  for (const char* path : {"/a/b.txt", "/a/b.expv2", "/a.expv3/b", "/a/expv3", "", "/a/b.expv3.txt"})
    EXPECT_FALSE(route::IsExportFileName(path)) << path;
}

TEST(RouteLoadRules, TheBaseVersionOfAVersionText) {
  // A version is major times 256 plus minor, so "v2.60" gives 2*256+60 = 572; text without a
  // minor, with a non-digit major or with "6000" as minor gives 0.
  const std::pair<const char*, int> cases[] = {
      {"v2.60", 572}, {"2.57", 569}, {"v2.59.3", 571}, {"v12.5", 2 * 256 + 5}, {"v4.1", 1025},
      {"v2", 0},      {"", 0},       {".60", 0},       {"vx.60", 0},           {"v2.6000", 0},
  };
  for (const auto& [text, version] : cases) EXPECT_EQ(route::BaseVersionFromText(text), version) << text;
}

}  // namespace
}  // namespace routetest
