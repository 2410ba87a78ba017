// Route groups and their optimisation, written into real working copies.
#include "route/route_groups.h"

#include "route/route_tree_load.h"
#include "tests/route/route_fixture.h"

namespace routetest {
namespace {

using testsupport::QueryRows;

std::string Id(int id) { return std::to_string(id); }

// The worked example: base with 10 children, one a relay with 3 children.
struct Example {
  int system;
  int base;
  int relay;
};

class RouteGroupsTest : public RouteTest {
public:
  Example MakeExample(const std::string& name, int option) {
    Example e;
    e.system = NewSystem(name);
    e.base = Base(e.system);
    const std::vector<int> children = Light(e.system, e.base, 10);
    e.relay = children[3];
    Light(e.system, e.relay, 3);
    StoreCycle(e.system, 8, option);
    return e;
  }
  std::vector<std::string> AllGroups(int systemId) {
    return QueryRows(User(), "SELECT UnitID, RouteGroupNum FROM TempBaseUnit WHERE SystemID = " + Id(systemId) +
                                 " ORDER BY UnitID");
  }
};

TEST_F(RouteGroupsTest, LowestEnergyKeepsEachParentsChildrenInFewestGroups) {
  const Example e = MakeExample("Energy", 0);
  route::RoutePlanner planner = Planner();
  ASSERT_EQ(planner.OptimiseRoute(e.system), 0);
  EXPECT_EQ(Groups(e.system),
            (std::vector<std::string>{Id(e.base) + "|1|5", Id(e.base) + "|2|5", Id(e.relay) + "|3|3"}));
  const route::RouteGroupTable& copy = planner.CycleTable(1);
  EXPECT_EQ(copy.cycle, 8);
  EXPECT_EQ(copy.totalSlots, 14);
  EXPECT_EQ(copy.slack, 46);
  EXPECT_EQ(copy.slackBefore, 46);
  EXPECT_EQ(copy.totalGroups, 11);  // free groups before optimisation
  EXPECT_EQ(copy.totalUnits, 99);   // free units before optimisation
  EXPECT_EQ(copy.freeGroups, 11);
  EXPECT_EQ(copy.freeUnits, 99);
  // The base and the host keep no group.
  EXPECT_EQ(testsupport::QueryText(User(), "SELECT IFNULL(RouteGroupNum, 'none') FROM TempBaseUnit WHERE UnitID = " +
                                               Id(e.base)),
            "none");
}

TEST_F(RouteGroupsTest, FastestResponseSpendsTheSpareSlotsOnTheMostCrowdedParents) {
  const Example e = MakeExample("Fastest", 1);
  route::RoutePlanner planner = Planner();
  ASSERT_EQ(planner.OptimiseRoute(e.system), 0);
  const route::RouteGroupTable& copy = planner.CycleTable(1);
  EXPECT_EQ(copy.entries[0].groupCount, 10);
  EXPECT_EQ(copy.entries[1].groupCount, 3);
  EXPECT_EQ(copy.totalSlots, 58);
  EXPECT_EQ(copy.slack, 2);
  EXPECT_EQ(copy.slackBefore, 46);
  EXPECT_EQ(copy.freeGroups, 0);
  // Thirteen groups of one unit: the base's 1..10, the relay's 11..13.
  const std::vector<std::string> groups = Groups(e.system);
  ASSERT_EQ(groups.size(), 13u);
  for (int g = 1; g <= 13; ++g) {
    EXPECT_EQ(groups[g - 1], Id(g <= 10 ? e.base : e.relay) + "|" + Id(g) + "|1");
  }
}

TEST_F(RouteGroupsTest, ChildrenAreSpreadWithTheLaterGroupsTakingTheLargerShares) {
  const int system = NewSystem("Seventeen");
  Light(system, Base(system), 17);
  StoreCycle(system, 8, 0);
  ASSERT_EQ(Planner().OptimiseRoute(system), 0);
  const std::string base = Id(Base(system));
  EXPECT_EQ(Groups(system), (std::vector<std::string>{base + "|1|5", base + "|2|6", base + "|3|6"}));
}

// Zero slack does not split; nor does a parent with as many groups as children.
TEST_F(RouteGroupsTest, FastestResponseNeedsSlackAndMoreChildrenThanGroups) {
  const int full = NewSystem("Full");
  Light(full, Base(full), 50);  // 7 groups, 28 slots: exactly 4 s
  StoreCycle(full, 4, 1);
  route::RoutePlanner planner = Planner();
  ASSERT_EQ(planner.OptimiseRoute(full), 0);
  EXPECT_EQ(planner.CycleTable(0).slack, 0);
  EXPECT_EQ(planner.CycleTable(0).entries[0].groupCount, 7);
  EXPECT_EQ(Groups(full).size(), 7u);

  const int single = NewSystem("Single");
  Light(single, Base(single), 1);
  StoreCycle(single, 32, 1);
  ASSERT_EQ(planner.OptimiseRoute(single), 0);
  EXPECT_EQ(planner.CycleTable(3).entries[0].groupCount, 1);
  EXPECT_EQ(planner.CycleTable(3).slack, 252 - 4);
}

// The copy of another cycle is left as it was: only the system's own cycle's is rewritten.
TEST_F(RouteGroupsTest, OnlyTheCopyOfTheSystemsOwnCycleIsRewritten) {
  const Example e = MakeExample("Own cycle", 0);
  route::RoutePlanner planner = Planner();
  const int other = NewSystem("Other cycle");
  Light(other, Base(other), 3);
  StoreCycle(other, 16, 0);
  ASSERT_EQ(planner.OptimiseRoute(other), 0);
  ASSERT_EQ(planner.OptimiseRoute(e.system), 0);
  EXPECT_EQ(planner.CycleTable(2).entries[0].childCount, 3);
  EXPECT_EQ(planner.CycleTable(1).entries[0].childCount, 10);
  link_.viewIndex = 2;
  EXPECT_EQ(&planner.ShownCycleTable(), &planner.CycleTable(2));
}

// The route tab's cycle combo shows 16 s while the saved system runs at 8 s:
// its groups are still written, at its own cycle.
TEST_F(RouteGroupsTest, GroupsAreWrittenAtTheSystemsCycleWhateverTheTabShows) {
  const Example e = MakeExample("Shown elsewhere", 0);
  link_.viewIndex = 2;
  ASSERT_EQ(Planner().OptimiseRoute(e.system), 0);
  EXPECT_EQ(Groups(e.system).size(), 3u);
}

TEST_F(RouteGroupsTest, ACycleTooSmallLeavesEveryGroupAsItWas) {
  const int system = NewSystem("Too small");
  const std::vector<int> relays = Light(system, Base(system), 10);
  for (int relay : relays) Light(system, relay, 1);  // 68 slots
  StoreCycle(system, 8, 0);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(testsupport::userdb::SetRouteGroup(User(), relays[i], 7 + i % 3));
  const std::vector<std::string> before = AllGroups(system);
  route::RoutePlanner planner = Planner();
  EXPECT_EQ(planner.LoadRouteGroupTable(system), -8);
  EXPECT_EQ(planner.OptimiseRoute(system), 4);
  EXPECT_EQ(planner.CycleTable(1).slack, 60 - 68);
  EXPECT_EQ(route::AssignRouteGroups(User(), &planner.CycleTable(1), 1, system), -2);
  EXPECT_EQ(AllGroups(system), before);
  EXPECT_EQ(route::AssignRouteGroups(User(), nullptr, 1, system), -1);
}

// Units are taken in the order they are stored, so that an index added to
// the table later cannot regroup them.
TEST_F(RouteGroupsTest, UnitsAreTakenInStorageOrder) {
  const int system = NewSystem("Order");
  const std::vector<int> children = Light(system, Base(system), 10);
  StoreCycle(system, 8, 0);
  db_.Exec("CREATE INDEX ByDescriptionDesc ON TempBaseUnit (SystemID, ParentID, RouteGroupNum, Description DESC)");
  db_.Exec("ANALYZE TempBaseUnit");
  ASSERT_EQ(Planner().OptimiseRoute(system), 0);
  const std::vector<std::string> first = QueryRows(
      User(), "SELECT UnitID FROM TempBaseUnit WHERE RouteGroupNum = 1 AND SystemID = " + Id(system) + " ORDER BY UnitID");
  std::vector<std::string> expected;
  for (int i = 0; i < 5; ++i) expected.push_back(Id(children[i]));
  EXPECT_EQ(first, expected);
}

TEST_F(RouteGroupsTest, TheSystemOfTheCombo) {
  const Example e = MakeExample("Combo system", 0);
  link_.comboText = "(System Name)";
  route::RoutePlanner planner = Planner();
  EXPECT_EQ(planner.OptimiseRoute(0), -1);
  route::RoutePlanner without(User(), db_.Catalogue(), nullptr);
  EXPECT_EQ(without.OptimiseRoute(0), -1);

  // The tab's optimisation position, not the stored option, then chooses:
  // position 1 is "fastest response" in the catalogue, and a position past
  // the catalogue's rows counts as option 1 too.
  link_.comboText = "Combo system";
  for (int position : {1, 57}) {
    link_.optimisationPosition = position;
    ASSERT_EQ(planner.OptimiseRoute(0), 0);
    EXPECT_EQ(Groups(e.system).size(), 13u) << position;
  }
  link_.optimisationPosition = 0;
  ASSERT_EQ(planner.OptimiseRoute(0), 0);
  EXPECT_EQ(Groups(e.system).size(), 3u);
}

TEST_F(RouteGroupsTest, MissingOrNullOptionsAndCyclesCountAsZero) {
  const Example e = MakeExample("Null options", 1);
  StoreCycle(e.system, std::nullopt, std::nullopt);
  route::RoutePlanner planner = Planner();
  ASSERT_EQ(planner.OptimiseRoute(e.system), 0);  // evaluated from 4 s, lowest energy
  EXPECT_EQ(planner.Table().cycle, 4);
  EXPECT_EQ(Groups(e.system).size(), 3u);
  ASSERT_TRUE(testsupport::userdb::RemoveRouteCycle(User(), e.system));
  ASSERT_EQ(planner.OptimiseRoute(e.system), 0);
  EXPECT_EQ(Groups(e.system).size(), 3u);
}

// A failure in the middle: the groups numbered before it stay, for the
// caller's transaction to decide.
TEST_F(RouteGroupsTest, AFailureDuringTheAssignmentKeepsTheGroupsBeforeIt) {
  const Example e = MakeExample("Failing", 0);
  db_.Exec("CREATE TRIGGER NoThirdGroup BEFORE UPDATE OF RouteGroupNum ON TempBaseUnit WHEN NEW.RouteGroupNum = 3 "
           "BEGIN SELECT RAISE(ABORT, 'no third group'); END");
  EXPECT_EQ(Planner().OptimiseRoute(e.system), 4);
  const std::string base = Id(e.base);
  EXPECT_EQ(Groups(e.system),
            (std::vector<std::string>{Id(e.relay) + "|~|3", base + "|1|5", base + "|2|5"}));
  db_.Exec("DROP TRIGGER NoThirdGroup");
  db_.Exec("CREATE TRIGGER NoClearing BEFORE UPDATE OF RouteGroupNum ON TempBaseUnit WHEN NEW.RouteGroupNum IS NULL "
           "BEGIN SELECT RAISE(ABORT, 'kept'); END");
  route::RoutePlanner planner = Planner();
  planner.LoadRouteGroupTable(e.system);
  route::RouteGroupTable copy = route::MakeCycleCopy(planner.Table(), 1);
  EXPECT_EQ(route::AssignRouteGroups(User(), &copy, 1, e.system), 2);
  // Computing without writing touches nothing.
  EXPECT_EQ(route::AssignRouteGroups(User(), &copy, 1, 0), 0);
}

}  // namespace
}  // namespace routetest
