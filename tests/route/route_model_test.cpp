// The route-group table and the cycle fit, on real working copies.
#include <functional>
#include <optional>
#include <thread>

#include "platform/thread_owner.h"
#include "route/planner_state.h"
#include "route/unit_queries.h"
#include "route/route_tree_load.h"
#include "tests/route/route_fixture.h"

namespace routetest {
namespace {

using route::RouteGroupTable;

// One row of the fit table: a builder that shapes a fresh system's tree, what is stored before the
// load, and what the load, the table and MinRouteCycle must show after it.
struct ModelCase {
  const char* what;
  std::function<void(RouteTest&, int systemId)> build;
  // A negative value stores a row whose cycle is NULL, as the NULL-cycle case does.
  std::optional<int> stored;  // none: no TempRouteCycles row
  // What LoadRouteGroupTable returns: 0 when the tree fits; the rows also expect negative values
  // with a too-small cycle, and 255 for 255 children.
  int result;
  int cycle;                  // the table's cycle afterwards
  int entryCount;
  // The groupCount of entry 0, the base.
  int baseGroups;
  int totalSlots;
  // The answer of MinRouteCycle, which can differ from the cycle kept: a stored 16 over a need of
  // 4 stays 16 while this stays 4.
  int minCycle;
};

using RouteModelTest = RouteTest;

// Light returns the new units' ids; here they stay leaves, so the base is the only table entry.
void Children(RouteModelTest& t, int systemId, int count) { t.Light(systemId, t.Base(systemId), count); }

// `relays` store-and-forward children of the base, each with one child.
void Relays(RouteModelTest& t, int systemId, int relays) {
  // Giving each relay a child makes it a parent, so 10 relays give 11 entries: the base's 10
  // children in 2 groups of 4 slots, plus 10 depth-1 groups of 6, for 8 + 60 = 68 slots.
  for (int relay : t.Light(systemId, t.Base(systemId), relays)) t.Light(systemId, relay, 1);
}

TEST_F(RouteModelTest, TheCasesOfTheFitRule) {
  // A group holds 4 + 2 × depth slots: Chain(15) gives one group at each depth from 0 to 14, 60 +
  // 2 × 105 = 270 slots; a base with 47 children (6 groups, 24 slots) and one grandchild (6 slots)
  // reaches 30, more than the 28 a 4 s cycle holds, so it needs 8 s.
  const std::vector<ModelCase> cases = {
      {"base and 9 children: two groups, 8 slots, fits 4 s",
       [](RouteModelTest& t, int s) { Children(t, s, 9); }, std::nullopt, 0, 4, 1, 2, 8, 4},
      {"8 children make one group", [](RouteModelTest& t, int s) { Children(t, s, 8); }, std::nullopt, 0, 4, 1, 1, 4,
       4},
      {"a stored 8 that is too small keeps 8",
       [](RouteModelTest& t, int s) { Relays(t, s, 10); }, 8, -8, 8, 11, 2, 68, 16},
      {"nothing stored and even 32 s too small",
       [](RouteModelTest& t, int s) { t.Chain(s, 15); }, std::nullopt, -64, 0, 15, 1, 270, 64},
      {"a stored 32 that is too small", [](RouteModelTest& t, int s) { t.Chain(s, 15); }, 32, -32, 32, 15, 1, 270, 64},
      {"a stored 2 is evaluated from 4 upward", [](RouteModelTest& t, int s) { Relays(t, s, 10); }, 2, 0, 16, 11, 2, 68,
       16},
      {"a stored 64 is evaluated from 4 upward", [](RouteModelTest& t, int s) { Children(t, s, 9); }, 64, 0, 4, 1, 2, 8,
       4},
      {"a NULL cycle counts as none", [](RouteModelTest& t, int s) { Relays(t, s, 10); }, -1, 0, 16, 11, 2, 68, 16},
      {"a stored 16 that is more than needed stays", [](RouteModelTest& t, int s) { Children(t, s, 9); }, 16, 0, 16, 1,
       2, 8, 4},
      {"28 slots fit 4 s", [](RouteModelTest& t, int s) { Children(t, s, 56); }, std::nullopt, 0, 4, 1, 7, 28, 4},
      {"30 slots need 8 s", [](RouteModelTest& t, int s) { t.Light(s, t.Light(s, t.Base(s), 47)[0], 1); },
       std::nullopt, 0, 8, 2, 6, 30, 8},
      {"254 routed units are accepted", [](RouteModelTest& t, int s) { Children(t, s, 254); }, std::nullopt, 0, 32, 1,
       32, 128, 32},
      {"255 routed units give 255", [](RouteModelTest& t, int s) { Children(t, s, 255); }, std::nullopt, 255, 0, 1, 32,
       128, 64},
  };
  // n gives each case's system its own name.
  int n = 0;
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh system per case keeps one row's units out of the next row's tree.
    const int system = NewSystem("Model " + std::to_string(++n));
    c.build(*this, system);
    // With no stored value the route-cycle row stays absent; a negative one stores NULLs through
    // the two-nullopt overload.
    if (c.stored) {
      if (*c.stored < 0) {
        StoreCycle(system, std::nullopt, std::nullopt);
      } else {
        StoreCycle(system, *c.stored);
      }
    }
    // A new planner for each case, so no table from an earlier row carries over.
    route::RoutePlanner planner = Planner();
    EXPECT_EQ(planner.LoadRouteGroupTable(system), c.result);
    const RouteGroupTable& t = planner.Table();
    EXPECT_EQ(t.cycle, c.cycle);
    EXPECT_EQ(t.entryCount, c.entryCount);
    EXPECT_EQ(t.entries[0].unitId, Base(system));
    EXPECT_EQ(t.entries[0].groupCount, c.baseGroups);
    EXPECT_EQ(t.totalSlots, c.totalSlots);
    // Slack is checked only when the load fits: the chosen cycle's slots less those used, e.g.
    // CycleSlots(4) − 8 = 20 for nine children.
    if (c.result == 0) {
      EXPECT_EQ(t.slack, route::CycleSlots(c.cycle) - c.totalSlots);
    }
    EXPECT_EQ(planner.MinRouteCycle(system), c.minCycle);
  }
}

TEST_F(RouteModelTest, TheWorkedEntryOfBaseAndNineChildren) {
  const int system = NewSystem("Nine");
  Light(system, Base(system), 9);
  route::RoutePlanner planner = Planner();
  ASSERT_EQ(planner.LoadRouteGroupTable(system), 0);
  const RouteGroupTable& t = planner.Table();
  EXPECT_EQ(t.entries[0].parentIndex, -1);
  EXPECT_EQ(t.entries[0].slotsPerGroup, 4);
  EXPECT_EQ(t.entries[0].depth, 0);
  EXPECT_EQ(t.entries[0].childCount, 9);
  // CycleSlots(4) is 28: the base's 2 groups of 4 leave 20.
  EXPECT_EQ(t.slack, 20);
  EXPECT_EQ(t.lastCycle, 4);
  EXPECT_EQ(t.freeGroups, 5);     // min(32 - 2, 20 / 4)
  EXPECT_EQ(t.freeUnits, 7 + 40);  // spare places plus five new groups
  // Only the base has children, so the place after it holds no unit id.
  EXPECT_EQ(t.entries[1].unitId, 0);
}

// Parents put before their children whatever their ids, depths and slots
// following the tree.
TEST_F(RouteModelTest, ParentsComeBeforeTheirChildrenAndDepthFollowsTheTree) {
  const int system = NewSystem("Deep");
  const int base = Base(system);
  const std::vector<int> first = Light(system, base, 2);
  // deep sits at depth 2 under first[0], and its three children sit at depth 3.
  const int deep = Light(system, first[0], 1)[0];
  Light(system, deep, 3);
  // The relay under the base gets its id after its own child's.
  StoreCycle(system, 8);
  testsupport::UserDbFixture& db = db_;
  const int late = Light(system, base, 1)[0];
  // first[1] moves under late, a parent created after it, so an order by id alone would put this
  // child before its parent.
  db.Exec("UPDATE TempBaseUnit SET ParentID = " + std::to_string(late) + " WHERE UnitID = " + std::to_string(first[1]));
  // A fresh base child moves under first[1], which then becomes a parent whose own parent has the
  // higher id.
  db.Exec("UPDATE TempBaseUnit SET ParentID = " + std::to_string(first[1]) + " WHERE UnitID = " +
          std::to_string(Light(system, base, 1)[0]));
  route::RoutePlanner planner = Planner();
  ASSERT_EQ(planner.LoadRouteGroupTable(system), 0);
  const RouteGroupTable& t = planner.Table();
  ASSERT_EQ(t.entryCount, 5);
  // For each entry past the base: its parent comes earlier in the table, its depth is one more
  // than the parent's, its groups hold 4 + 2 × depth slots, and its parent matches the stored
  // ParentID.
  for (int i = 1; i < t.entryCount; ++i) {
    const auto& e = t.entries[i];
    ASSERT_LT(e.parentIndex, i) << i;
    EXPECT_EQ(e.depth, t.entries[e.parentIndex].depth + 1);
    EXPECT_EQ(e.slotsPerGroup, 4 + 2 * e.depth);
    EXPECT_EQ(route::ParentUnitId(User(), e.unitId), t.entries[e.parentIndex].unitId);
  }
  // The eight units below the base: first[0], first[1], deep, deep's three children, late and the
  // last unit added.
  EXPECT_EQ(t.totalUnits, 8);
}

// Stored data the planner's own edits never make: it must end, write
// nothing past the table and answer 1001 with the table empty.
TEST_F(RouteModelTest, ParentsInACircleOrTooManyParentsAnswerInconsistent) {
  // A tree the load must reject; only the builder differs from case to case.
  struct Bad {
    const char* what;
    std::function<void(RouteModelTest&, int)> build;
  };
  const std::vector<Bad> cases = {
      {"two units that are each other's parent, beside the base's children",
       [](RouteModelTest& t, int s) {
         t.Light(s, t.Base(s), 2);
         // Parent id 0 puts a outside the base's tree; b goes under a, and each then gets a child
         // so both are parents.
         const int a = t.Light(s, 0, 1)[0];
         const int b = t.Light(s, a, 1)[0];
         t.Light(s, a, 1);
         t.Light(s, b, 1);
         // Pointing a at b closes the loop a → b → a.
         t.db_.Exec("UPDATE TempBaseUnit SET ParentID = " + std::to_string(b) + " WHERE UnitID = " + std::to_string(a));
       }},
      {"a unit that is its own parent",
       [](RouteModelTest& t, int s) {
         const int a = t.Light(s, t.Base(s), 1)[0];
         // The unit points at itself, and the child added next keeps it a parent.
         t.db_.Exec("UPDATE TempBaseUnit SET ParentID = UnitID WHERE UnitID = " + std::to_string(a));
         t.Light(s, a, 1);
       }},
      {"a circle without the base", [](RouteModelTest& t, int s) {
         const int a = t.Light(s, 0, 1)[0];
         const int b = t.Light(s, a, 1)[0];
         // a and b point at each other, with no path to the base.
         t.db_.Exec("UPDATE TempBaseUnit SET ParentID = " + std::to_string(b) + " WHERE UnitID = " + std::to_string(a));
       }},
      {"33 relays with one child each: 34 parents", [](RouteModelTest& t, int s) { Relays(t, s, 33); }},
      {"a parent whose own parent is not stored",
       [](RouteModelTest& t, int s) {
         // The orphan has two children, yet its parent id 0 names no stored unit.
         const int orphan = t.Light(s, 0, 1)[0];
         t.Light(s, orphan, 2);
         t.Light(s, t.Base(s), 1);
       }},
      {"a parent in another system that is that system's base",
       [](RouteModelTest& t, int s) {
         // A second system whose base is given a child stored in system s.
         const int other = t.NewSystem("Other of " + std::to_string(s));
         t.Light(s, t.Base(s), 2);
         t.Light(s, t.Base(other), 1);
       }},
  };
  int n = 0;
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    const int system = NewSystem("Bad " + std::to_string(++n));
    c.build(*this, system);
    route::RoutePlanner planner = Planner();
    // Every inconsistent tree gives kInconsistentRoute and leaves an empty table, no fitting cycle
    // and an OptimiseRoute result of 1.
    EXPECT_EQ(planner.LoadRouteGroupTable(system), route::kInconsistentRoute);
    EXPECT_EQ(planner.Table().entryCount, 0);
    EXPECT_EQ(planner.Table().totalSlots, 0);
    EXPECT_EQ(planner.MinRouteCycle(system), route::kNoFittingCycle);
    EXPECT_EQ(planner.OptimiseRoute(system), 1);
  }
}

TEST_F(RouteModelTest, ADatabaseErrorIsReturnedAndLeavesTheTableEmpty) {
  const int system = NewSystem("Broken");
  Light(system, Base(system), 9);
  // Renaming the table makes the planner's query fail, so the load passes on SQLite's own error
  // code.
  db_.Exec("ALTER TABLE TempBaseUnit RENAME TO TempBaseUnitAway");
  route::RoutePlanner planner = Planner();
  EXPECT_EQ(planner.LoadRouteGroupTable(system), SQLITE_ERROR);
  EXPECT_EQ(planner.Table().entryCount, 0);
  // The table then holds no slots, which fit the smallest cycle.
  EXPECT_EQ(planner.MinRouteCycle(system), 4);
  EXPECT_EQ(planner.OptimiseRoute(system), 1);
}

TEST(RouteStateOwnerDeathTest, TheStateBelongsToTheThreadThatDrivesTheDialog) {
  if (!platform::ThreadChecksEnabled()) GTEST_SKIP() << "a release build checks no owners";
  // The threadsafe style re-runs the test binary for each death, so the threads spawned there
  // start in a fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A thread that holds no RouteDriverScope may not touch the state.
  EXPECT_DEATH(std::thread([] { route::RouteState().table.cycle = 8; }).join(),
               "route::RouteState\\(\\) touched from a thread other than the UI thread");
  EXPECT_DEATH(
      {
        std::thread worker([] {
          // The worker holds the driver role for 5 s; the UI thread's write 200 ms later falls
          // inside that span and must die.
          route::RouteDriverScope driving;
          std::this_thread::sleep_for(std::chrono::seconds(5));
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        route::RouteState().table.cycle = 8;
        worker.join();
      },
      "touched while a job's worker drives the route planner");
  // A worker that drives it may, and the UI thread may again afterwards.
  std::thread([] {
    // While the scope lives, the worker counts as the driver; after the join the UI thread reads
    // back its 16.
    route::RouteDriverScope driving;
    route::RouteState().table.cycle = 16;
  }).join();
  EXPECT_EQ(route::RouteState().table.cycle, 16);
}

}  // namespace
}  // namespace routetest
