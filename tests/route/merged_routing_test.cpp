// The routing of a merged system, on a reference, a subsidiary and a merged
// system built in a real working copy.
#include "route/merged_routing.h"

#include "platform/message_box.h"
#include "tests/route/route_fixture.h"

namespace routetest {
namespace {

using testsupport::QueryRows;
using testsupport::QueryText;

// Turns an id into decimal text, both for the SQL strings below and for the expected route tokens.
std::string Id(int id) { return std::to_string(id); }

// A report column: the parent text left-aligned in 23 places.
std::string Col(std::string text) {
  // Only pads and never cuts: "Unit 1001" gets 14 blanks to reach 23 places, and a text of 23 or
  // more characters stays as it is.
  if (text.size() < 23) text.resize(23, ' ');
  return text;
}
std::string Line(const std::string& esn, const std::string& ref, const std::string& sub, const std::string& merged,
                 const std::string& note) {
  // One report row: "Unit " and the ESN, then the reference, subsidiary and merged parent columns,
  // each padded by Col, then the note unpadded and CRLF. Rows are joined with no separator, so
  // tests build expected reports by plain concatenation.
  return "Unit " + esn + "\t" + Col(ref) + "\t" + Col(sub) + "\t" + Col(merged) + "\t" + note + "\r\n";
}

// Adds helpers for building unit trees to RouteTest. The three system ids start at 0 until
// MakeSystems or a test fills them.
class MergedRoutingTest : public RouteTest {
public:
  int Esn(int systemId, int parentId, const std::string& esn) {
    std::string error;
    // On failure the id is 0 and the test fails with the error text, but 0 is still returned, so
    // later calls run with a bad parent.
    const int id = testsupport::userdb::AddPartlyDefinedUnit(User(), systemId, parentId, esn, &error);
    EXPECT_NE(id, 0) << error;
    return id;
  }
  int UnitOf(int systemId, const std::string& esn) {
    // Looks the unit up by system and ESN in TempBaseUnit, so an ESN shared by several systems
    // gives each system's own UnitID. The 64-bit query result is narrowed to int.
    return static_cast<int>(testsupport::QueryInt(
        User(), "SELECT UnitID FROM TempBaseUnit WHERE SystemID = " + Id(systemId) + " AND ESN = '" + esn + "'"));
  }
  // The reference, subsidiary and merged systems of the worked merge:
  //   reference: A 1001 (base), X 1002 (A), Y 1003, C 1004, B 1005, V 1006 (B), P 1007, Q 1008 (P)
  //   subsidiary: A 1001, X 1002 (both to the base), Z 1009 (A), W 1010
  //   merged, in its old group order: A, B, V (B), X (A), Y, C (A), Z (A), W, Q; P is not in it.
  void MakeSystems() {
    ref = NewSystem("Reference");
    sub = NewSystem("Subsidiary");
    merged = NewSystem("Merged");
    const int refA = Esn(ref, Base(ref), "1001");
    Esn(ref, refA, "1002");
    Esn(ref, Base(ref), "1003");
    Esn(ref, Base(ref), "1004");
    const int refB = Esn(ref, Base(ref), "1005");
    Esn(ref, refB, "1006");
    const int refP = Esn(ref, Base(ref), "1007");
    Esn(ref, refP, "1008");
    const int subA = Esn(sub, Base(sub), "1001");
    Esn(sub, Base(sub), "1002");
    Esn(sub, subA, "1009");
    Esn(sub, Base(sub), "1010");
    // The merged tree differs on purpose from the reference: 1004 hangs under A where the
    // reference has it at the base, 1009 under A as in the subsidiary, and 1008 at the base
    // because its parent 1007 is absent.
    const int base = Base(merged);
    const int a = Esn(merged, base, "1001");
    const int b = Esn(merged, base, "1005");
    // Listed in the old group order after A and B, each with the parent it is created under.
    const std::vector<std::pair<std::string, int>> rest = {{"1006", b},    {"1002", a}, {"1003", base}, {"1004", a},
                                                           {"1009", a},    {"1010", base}, {"1008", base}};
    std::vector<int> order = {a, b};
    for (const auto& [esn, parent] : rest) order.push_back(Esn(merged, parent, esn));
    // Group numbers follow the creation order, 1-based: A 1, B 2, 1006 3, 1002 4, and so on to
    // 1008 with 9. The routing under test has to replace these.
    for (std::size_t i = 0; i < order.size(); ++i) {
      ASSERT_TRUE(testsupport::userdb::SetRouteGroup(User(), order[i], static_cast<int>(i) + 1));
    }
  }
  std::string Routes() {
    // group_concat always yields exactly one row, so [0] is safe. Units are sorted by ESN, and a
    // NULL parent or group shows as "~" so that a missing value cannot pass for a number.
    return QueryRows(User(), "SELECT group_concat(ESN || ':' || IFNULL(ParentID, '~') || ':' || "
                             "IFNULL(RouteGroupNum, '~'), ' ') FROM (SELECT * FROM TempBaseUnit WHERE SystemID = " +
                                 Id(merged) + " AND IsBase = 0 AND IsHost = 0 ORDER BY ESN)")[0];
  }
  std::string Route(const std::string& esn, int parent, int group) {
    return esn + ":" + Id(parent) + ":" + Id(group);
  }

  int ref = 0;
  int sub = 0;
  int merged = 0;
};

TEST_F(MergedRoutingTest, TheMergedSystemTakesTheReferenceRoutes) {
  MakeSystems();
  // The result is one text: "<n> conflicts!", the conflict rows, "Non-conflicts=<n>!", the other
  // rows, then "Cycle:<minimum>|<previous>". The merged column holds the route the unit ends with.
  const CString result = Planner().RouteMergedSystem(merged, ref, sub, route::kAddSubUnits | route::kUseRefRoute);
  const std::string expected =
      "3 conflicts!" + Line("1002", "Unit 1001", "Base", "Unit 1001", "Route using reference") +
      Line("1009", "---", "Unit 1001", "Base", "Route to Base") + Line("1008", "Unit 1007", "---", "Base", "Route to Base") +
      "Non-conflicts=6!" + Line("1001", "Base", "Base", "Base", "") +
      Line("1005", "Base", "---", "Base", "Route using reference") +
      Line("1006", "Unit 1005", "---", "Unit 1005", "Route using reference") +
      Line("1003", "Base", "---", "Base", "Route using reference") +
      Line("1004", "Base", "---", "Base", "Route using reference") +
      Line("1010", "---", "Base", "Base", "Route using subsidiary") + "Cycle:4|4";
  // The whole report is compared byte for byte, row order and padding included.
  EXPECT_EQ(result.str(), expected);
  // One reference line in full, the columns as the report shows them.
  EXPECT_NE(expected.find("Unit 1002\tUnit 1001              \tBase                   \tUnit 1001              \t"
                          "Route using reference\r\n"),
            std::string::npos);
  const int base = Base(merged);
  // Parents get groups 2, 3, ... in the order the merged pass meets them
  // (B's child before A's); the base is group 1, and Q, whose parent P is
  // not in the merged system, goes to the base.
  EXPECT_EQ(Routes(), Route("1001", base, 1) + " " + Route("1002", UnitOf(merged, "1001"), 3) + " " +
                          Route("1003", base, 1) + " " + Route("1004", base, 1) + " " + Route("1005", base, 1) + " " +
                          Route("1006", UnitOf(merged, "1005"), 2) + " " + Route("1008", base, 1) + " " +
                          Route("1009", base, 1) + " " + Route("1010", base, 1));
  // No route-cycle row: one with 4 s and fastest response; 4 s needs no word.
  EXPECT_EQ(QueryRows(User(), "SELECT Cycle, Optimisation FROM TempRouteCycles WHERE SystemID = " + Id(merged)),
            std::vector<std::string>{"4|1"});
  // A cycle of 4 s is long enough for this tree, so no message box is raised.
  EXPECT_TRUE(link_.boxes.empty());

  // Parsing reads the same text back: the two counts, the rows split one per entry, and both cycle
  // figures.
  const route::MergedRouteReport report = route::ParseMergedRouteReport(result);
  EXPECT_TRUE(report.routed);
  EXPECT_EQ(report.conflicts, 3);
  EXPECT_EQ(report.nonConflicts, 6);
  ASSERT_EQ(report.conflictLines.size(), 3u);
  // Rows keep report order: 1009 is the second conflict, after 1002.
  EXPECT_EQ(report.conflictLines[1], Line("1009", "---", "Unit 1001", "Base", "Route to Base"));
  EXPECT_EQ(report.nonConflictLines.size(), 6u);
  EXPECT_EQ(report.minimumCycle, 4);
  EXPECT_EQ(report.previousCycle, 4);
}

TEST_F(MergedRoutingTest, HonouringTheSubsidiaryRouteKeepsTheMergedSystemsOwnRoutes) {
  MakeSystems();
  // The existing row of 8 s with optimisation 0 is what the report shows as the previous cycle
  // ("Cycle:4|8"), and it is what the table still holds afterwards.
  ASSERT_TRUE(testsupport::userdb::SetRouteCycle(User(), merged, 8, 0));
  const CString result = Planner().RouteMergedSystem(merged, ref, sub, route::kHonourSubRoute);
  const std::string expected =
      "3 conflicts!" + Line("1002", "Unit 1001", "Base", "Unit 1001", "Route using reference") +
      Line("1004", "Base", "---", "Unit 1001", "") + Line("1008", "Unit 1007", "---", "Base", "Route to Base") +
      "Non-conflicts=6!" + Line("1001", "Base", "Base", "Base", "") +
      Line("1005", "Base", "---", "Base", "Route using reference") +
      Line("1006", "Unit 1005", "---", "Unit 1005", "Route using reference") +
      Line("1003", "Base", "---", "Base", "Route using reference") +
      Line("1009", "---", "Unit 1001", "Unit 1001", "Route using subsidiary") +
      Line("1010", "---", "Base", "Base", "Route using subsidiary") + "Cycle:4|8";
  EXPECT_EQ(result.str(), expected);
  // With the subsidiary honoured, 1004 keeps its merged parent A instead of the reference's base,
  // and ends in group 3.
  const int a = UnitOf(merged, "1001");
  EXPECT_EQ(QueryText(User(), "SELECT ParentID || ':' || RouteGroupNum FROM TempBaseUnit WHERE ESN = '1004' AND "
                              "SystemID = " + Id(merged)),
            Id(a) + ":3");
  // The row it had is kept, alone: no second row is added.
  EXPECT_EQ(QueryRows(User(), "SELECT Cycle, Optimisation FROM TempRouteCycles WHERE SystemID = " + Id(merged)),
            std::vector<std::string>{"8|0"});
}

TEST_F(MergedRoutingTest, ACycleTooShortIsRaisedWithAWordAboveFourSeconds) {
  ref = NewSystem("Reference");
  sub = NewSystem("Subsidiary");
  merged = NewSystem("Merged");
  // 47 children of the base, one of them a relay with a child: 30 slots.
  for (int system : {ref, merged}) {
    // Both the reference and the merged system get the same 48 units: 2000 is the relay, 2001 to
    // 2046 sit at the base, and 3000 hangs under 2000.
    int relay = 0;
    for (int i = 0; i < 47; ++i) {
      const int id = Esn(system, Base(system), Id(2000 + i));
      if (i == 0) relay = id;
    }
    Esn(system, relay, "3000");
  }
  const CString result = Planner().RouteMergedSystem(merged, ref, sub, 0);
  EXPECT_NE(result.str().find("Non-conflicts=48!"), std::string::npos);
  // The last 9 characters are the cycle part: minimum 8, previous 4, since no cycle row existed
  // before the call.
  EXPECT_EQ(result.str().substr(result.GetLength() - 9), "Cycle:8|4");
  ASSERT_EQ(link_.boxes.size(), 1u);
  EXPECT_EQ(link_.boxes[0].text, "Route cycle time was too small and has been increased.");
  EXPECT_EQ(link_.boxes[0].caption, "Route Cycle was too small");
  EXPECT_EQ(link_.boxes[0].flags, platform::kMbOk | platform::kMbIconInformation);
  EXPECT_EQ(QueryRows(User(), "SELECT Cycle, Optimisation FROM TempRouteCycles WHERE SystemID = " + Id(merged)),
            std::vector<std::string>{"8|1"});
}

// Systems that fail routing, used to check the warning boxes and the unit count.
class MergedRoutingFailureTest : public MergedRoutingTest {
public:
  // A reference and a merged system whose 15-deep chain no cycle holds,
  // and a subsidiary of `subUnits` units, sharing the reference's ESNs or not.
  void MakeUnroutable(int referenceUnits, int subUnits, bool sharedEsns) {
    ref = NewSystem("Reference");
    sub = NewSystem("Subsidiary");
    merged = NewSystem("Merged");
    for (int system : {ref, merged}) {
      int parent = Base(system);
      for (int i = 0; i < referenceUnits; ++i) {
        // The first 15 units each hang under the one before, for a chain 15 deep from the base.
        // Units past 15 go straight to the base. With 130 units this gives 115 more at the base.
        const int id = Esn(system, i < 15 ? parent : Base(system), Id(4000 + i));
        if (i < 15) parent = id;
      }
    }
    // Subsidiary units sit at the base. Shared ESNs (4000 and up) overlap the reference, while
    // others (6000 and up) are all new.
    for (int i = 0; i < subUnits; ++i) Esn(sub, Base(sub), Id((sharedEsns ? 4000 : 6000) + i));
  }
};

TEST_F(MergedRoutingFailureTest, NoCycleFitsTheStructure) {
  struct Case {
    unsigned options;
    const char* advice;
  };
  const std::vector<Case> cases = {
      {0, "In the Reference system you need to reduce the number\nof Store and Forward units or reduce the depth of the\n"
          "Store and Forward structure, or else remove units from\none or both systems, then try again."},
      {route::kHonourSubRoute, "You need to reduce the number of Store and Forward units\nor reduce the depth of the "
                               "Store and Forward structure\nor else reduce the total number of units, then try again."},
  };
  MakeUnroutable(15, 0, true);
  for (const Case& c : cases) {
    // Boxes are cleared per case, so each case checks only the box its own run raised.
    link_.boxes.clear();
    // Both options fail on the same structure. Only the advice text in the box depends on whether
    // the subsidiary route is honoured.
    EXPECT_EQ(Planner().RouteMergedSystem(merged, ref, sub, c.options).str(), "Route Failed!");
    ASSERT_EQ(link_.boxes.size(), 1u);
    EXPECT_EQ(link_.boxes[0].text,
              std::string("Merged System cannot be routed with the current structure!\n\n") + c.advice);
    EXPECT_EQ(link_.boxes[0].caption, "Merged System route structure needs to be changed!");
    EXPECT_EQ(link_.boxes[0].flags, platform::kMbOk | platform::kMbIconWarning);
  }
  // After the failed runs the merged system holds a single cycle row of 4.
  EXPECT_EQ(QueryRows(User(), "SELECT Cycle FROM TempRouteCycles WHERE SystemID = " + Id(merged)),
            std::vector<std::string>{"4"});
}

// More than 254 radio units in the two systems together; a unit in both
// counts once.
TEST_F(MergedRoutingFailureTest, TooManyUnitsCountsEachUnitOnce) {
  // 130 reference units plus 130 subsidiary units with distinct ESNs make 260 radio units, over
  // the 254 limit.
  MakeUnroutable(130, 130, false);
  EXPECT_EQ(Planner().RouteMergedSystem(merged, ref, sub, 0).str(), "Route Failed!");
  ASSERT_EQ(link_.boxes.size(), 1u);
  EXPECT_EQ(link_.boxes[0].text, "Too many units in the Merged System!\n\nYou cannot have more than 254 radio units in "
                                 "the merged system.\n\nYou need to delete some units from the two systems and try "
                                 "again.");
  EXPECT_EQ(link_.boxes[0].caption, "Too many units in the Merged System!");
}

TEST_F(MergedRoutingFailureTest, UnitsInBothSystemsAreNotTooMany) {
  // With shared ESNs the same 130 units count once, which is under the limit. The run still fails,
  // but on the 15-deep chain, so the box is the structure warning.
  MakeUnroutable(130, 130, true);
  EXPECT_EQ(Planner().RouteMergedSystem(merged, ref, sub, 0).str(), "Route Failed!");
  ASSERT_EQ(link_.boxes.size(), 1u);
  EXPECT_EQ(link_.boxes[0].caption, "Merged System route structure needs to be changed!");
}

TEST(MergedRouteReportTest, TextsNotShapedLikeAReportAreFailures) {
  // Each text breaks the shape: no report at all, the text ends early, a count that is not a
  // number, the previous cycle missing, or the "!" missing after the non-conflicts count.
  for (const char* text : {"Route Failed!", "", "3 conflicts!", "x conflicts!Non-conflicts=0!Cycle:4|4",
                           "0 conflicts!Non-conflicts=0!Cycle:4|", "0 conflicts!Non-conflicts=0Cycle:4|4"}) {
    EXPECT_FALSE(route::ParseMergedRouteReport(text).routed) << text;
  }
  // The previous cycle is taken as signed text, so -2 is read as it stands.
  const route::MergedRouteReport r = route::ParseMergedRouteReport("0 conflicts!Non-conflicts=0!Cycle:8|-2");
  EXPECT_TRUE(r.routed);
  EXPECT_EQ(r.previousCycle, -2);
}

}  // namespace
}  // namespace routetest
