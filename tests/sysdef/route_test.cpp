// The route file reader on hand-written route files: units found by their
// ESN, slots and groups, the group mask, wakeups, the cycle, every error
// and the debug-log line.
#include "devicelink/debug/debug_log.h"
#include "devicelink/debug/debug_log_testing.h"
#include "platform/files.h"
#include "tests/sysdef/sysdef_fixture.h"

namespace sysdeftest {
namespace {

class RouteTest : public ::testing::Test {
protected:
  RouteTest() {
    model_.loadFolder = folder_.Path();
    for (const char* esn : {"7420000000000012", "7420000000000013", "7690000000030012"}) {
      model_.units.emplace_back();
      model_.units.back().esnText = esn;
    }
  }
  int Read(const std::string& text) {
    EXPECT_TRUE(platform::WriteFileAtomic(folder_.File("Riverside_route.rte"), text));
    return model_.ReadRouteFile("Riverside_route.rte");
  }

  testsupport::TempFolder folder_;
  sysdef::SystemCompiler model_;
};

TEST_F(RouteTest, TheFixtureGivesSlotsGroupsMaskAndWakeups) {
  ASSERT_EQ(Read(Fixture("route/Riverside_route.rte")), 0);
  const sysdef::RouteTable& r = model_.route;
  ASSERT_EQ(r.entryCount, 3);
  struct Expected {
    int unit, slot, code, number, route, parent, depth, wakeup;
  };
  // "add unit 12" is 7420000000000012; "12 7690 3" is 7690000000030012.
  // Two routes below the base take slots 0 and 1 of group 0; route 3, below
  // route 1 (slot 0), takes the first free group: slot 8.
  const Expected expected[] = {{0, 0, 7420 & 0xFF, 12, 1, 0, 0, 0},
                               {1, 1, 7420 & 0xFF, 13, 2, 0, 0, 1},
                               {2, 8, 7690 & 0xFF, 30012 & 0xFF, 3, 1, 1, 0}};
  for (int i = 0; i < 3; ++i) {
    const sysdef::RouteEntry& e = r.entries[static_cast<std::size_t>(i)];
    const Expected& x = expected[i];
    EXPECT_EQ(e.unitIndex, x.unit) << i;
    EXPECT_EQ(e.slot, x.slot) << i;
    EXPECT_EQ(e.productCode, x.code) << i;
    EXPECT_EQ(e.unitNumber, x.number) << i;
    EXPECT_EQ(e.routeNumber, x.route) << i;
    EXPECT_EQ(e.parentRoute, x.parent) << i;
    EXPECT_EQ(e.depth, x.depth) << i;
    EXPECT_EQ(e.wakeup, x.wakeup) << i;
    EXPECT_EQ(model_.units[static_cast<std::size_t>(x.unit)].routeSlot, i);
  }
  // Slots: the three routes, and the reserved slot 2; the group mask line
  // (slot 9 of route 1's group) leaves its slot free.
  for (int s = 0; s < sysdef::kRouteSlots; ++s) {
    const int want = s == 0 ? 1 : s == 1 ? 2 : s == 2 ? 0 : s == 8 ? 3 : 0xFF;
    EXPECT_EQ(r.slots[static_cast<std::size_t>(s)], want) << "slot " << s;
  }
  EXPECT_EQ(r.groups[0], sysdef::kGroupOwnedByBase);
  EXPECT_EQ(r.groups[1], 0) << "owned by slot 0";
  EXPECT_EQ(r.groups[2], sysdef::kGroupFree);
  EXPECT_EQ(r.groupMask, 0x2u);
  EXPECT_EQ(r.wakeupMask[0], 0xBF) << "route 2 in slot 1 is woken";
  EXPECT_EQ(r.wakeupMask[1], 0xFF);
  EXPECT_EQ(r.cycle, 12);
}

TEST_F(RouteTest, EveryErrorLeavesAnEmptyRouteTable) {
  struct Case {
    std::vector<std::string> lines;
    int code;
  };
  std::vector<std::string> full = sysdeftest::Repeat("route unit 0 0", 257);
  // A reserved slot at the start of a free group does not claim it; a
  // child then takes that group and the base's next slot there is refused.
  std::vector<std::string> owned = {"add unit 12", "route unit 1 0"};
  for (int i = 0; i < 8; ++i) owned.push_back("route unit 0 0");
  owned.insert(owned.end(), {"add unit 13", "route unit 2 1", "route unit 0 0"});
  const Case cases[] = {
      {{"add unit 12", "route unit 1 0", "route unit 255 0"}, -249},
      {{"add unit 12", "add unit 13"}, -251},
      {{"add unit 99"}, -252},
      {{"add unit 12 7420 1234567"}, -252},
      {{"add unit 12", "route unit 1 7"}, -253},
      // A route line without its parent would name no place for the unit.
      {{"add unit 12", "route unit 1"}, -253},
      {owned, -254},
      {{"route unit 1 0"}, -255},
      {{"add unit 12", "route unit 0 0"}, -256},
      {full, -257},
      {{"route unit 255 0"}, -258},
      {{"add unit 12", "route unit 1 0", "add unit 13", "route unit 255 1"}, -259},
      {{"add unit 12", "route unit 1 0", "wakeup 2"}, -261},
      {{"add unit 12", "route unit 300 0"}, -262},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(JoinLines(c.lines)), c.code) << c.lines.back();
    EXPECT_EQ(model_.route.entryCount, 0);
    EXPECT_EQ(model_.route.slots[0], sysdef::kSlotFree);
    EXPECT_EQ(model_.route.groups[0], sysdef::kGroupFree);
    EXPECT_EQ(model_.route.cycle, 8);
  }
  EXPECT_EQ(model_.ReadRouteFile("Missing_route.rte"), -250);
}

TEST_F(RouteTest, TheResultGoesToTheDebugLog) {
  testsupport::TempFolder logFolder;
  devicelink::LogSetPaths(logFolder.File("corvane_debug.txt"), logFolder.File("corvane_debug_prev.txt"));
  devicelink::LogStart();
  EXPECT_EQ(Read(Fixture("route/Riverside_route.rte")), 0);
  EXPECT_EQ(Read("route unit 1 0\r\n"), -255);
  devicelink::LogStop();
  const std::string log = testsupport::ReadFileText(logFolder.File("corvane_debug.txt"));
  const std::string path = folder_.File("Riverside_route.rte");
  EXPECT_NE(log.find("\r\nLoad_Route=" + path + "=0\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nLoad_Route=" + path + "=-255\r\n"), std::string::npos) << log;
  devicelink::DebugResetForTests();
}

}  // namespace
}  // namespace sysdeftest
