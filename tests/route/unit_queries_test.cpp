// The planner's unit queries on a real working copy; ESNs from outside may
// hold quotes and are bound, never pasted.
#include "route/unit_queries.h"

#include "tests/route/route_fixture.h"

namespace routetest {
namespace {

using UnitQueriesTest = RouteTest;

TEST_F(UnitQueriesTest, TheQueriesOfAUnitAndItsSystem) {
  const int system = NewSystem("Queries");
  const int base = Base(system);
  const int relay = Unit(system, base, "7421000000000777");
  const int child = Unit(system, relay, "12'34");
  const int partly = testsupport::userdb::AddPartlyDefinedUnit(User(), system, base, "5678");
  sqlite3* db = User();

  EXPECT_EQ(route::BaseUnitId(db, system), base);
  EXPECT_EQ(route::ParentUnitId(db, child), relay);
  EXPECT_EQ(route::ParentUnitId(db, base), 0);
  EXPECT_EQ(route::ParentUnitId(db, 99999), 0);
  EXPECT_TRUE(route::HasChildUnits(db, relay));
  EXPECT_FALSE(route::HasChildUnits(db, child));
  EXPECT_EQ(route::UnitIdByEsn(db, "12'34", system), child);
  EXPECT_EQ(route::UnitIdByEsn(db, "12'34' OR '1'='1", system), 0);
  EXPECT_EQ(route::UnitIdByEsn(db, "' OR ESN <> '", system), 0);
  EXPECT_EQ(route::UnitIdByEsn(db, "12'34", system + 1000), 0);
  EXPECT_EQ(route::BaseUnitEsn(db, system),
            testsupport::QueryText(db, "SELECT ESN FROM TempBaseUnit WHERE UnitID = " + std::to_string(base)));
  EXPECT_EQ(route::FirstCardType(db, "12'34", system), "753");
  EXPECT_EQ(route::FirstCardType(db, "5678", system), "");  // partly defined: card 1 has no type yet
  EXPECT_EQ(route::FirstCardType(db, "nobody", system), "");
  EXPECT_TRUE(route::IsRouteParent(db, "7421000000000777", system));
  EXPECT_FALSE(route::IsRouteParent(db, "12'34", system));
  EXPECT_FALSE(route::IsRouteParent(db, "7421000000000777' OR '1'='1", system));
  EXPECT_NE(partly, 0);
}

TEST_F(UnitQueriesTest, ASystemWithoutABase) {
  const int system = NewSystem("Baseless");
  const int base = Base(system);
  db_.Exec("DELETE FROM TempBaseUnit WHERE UnitID = " + std::to_string(base));
  EXPECT_EQ(route::BaseUnitId(User(), system), -1);
  EXPECT_EQ(route::BaseUnitEsn(User(), system), "");
  EXPECT_EQ(route::BaseUnitId(User(), 4242), -1);
}

// A child in another system still makes the unit a parent (its delete must
// not leave the child pointing nowhere).
TEST_F(UnitQueriesTest, ChildrenAreLookedForInEverySystem) {
  const int first = NewSystem("First");
  const int second = NewSystem("Second");
  const int relay = Unit(first, Base(first));
  Unit(second, relay);
  EXPECT_TRUE(route::HasChildUnits(User(), relay));
}

}  // namespace
}  // namespace routetest
