// The Route tab's contents and the change of parent as plain code, on real
// working copies of the standard user database and the built catalogue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ioconfig/editor/route/route_parent_change.h"
#include "ioconfig/editor/route/route_tab_model.h"
#include "route/route_group_table.h"
#include "route/route_planner.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/system_fixture_builder.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace {

using namespace ioconfig;
using testsupport::QueryInt;
using testsupport::QueryRows;
using testsupport::QueryText;
using Strings = std::vector<std::string>;
namespace userdb = testsupport::userdb;

// This turns an id into text for building SQL statements and expected rows.
std::string Id(int id) { return std::to_string(id); }

// db_ provides the working user database and catalogue. The helpers add systems and units directly
// into the Temp tables that the route code reads.
class RouteTabModel : public ::testing::Test {
protected:
  sqlite3* User() { return db_.User(); }
  int NewSystem(const std::string& name) {
    userdb::SystemShape shape;
    shape.name = name;
    shape.units = 0;
    std::string error;
    // AddSystem reports failure as id 0 with text in error. The expectation shows that text, but 0
    // is still returned.
    const int id = userdb::AddSystem(User(), db_.Catalogue(), shape, &error);
    EXPECT_NE(id, 0) << error;
    return id;
  }
  // This is the base unit's id for the system, as the userdb helper finds it.
  int Base(int systemId) { return userdb::BaseUnitOf(User(), systemId); }
  std::string BaseEsn(int systemId) { return QueryText(User(), "SELECT ESN FROM TempBaseUnit WHERE UnitID = " + Id(Base(systemId))); }
  // A store-and-forward capable radio unit with its ESN and description.
  int Saf(int systemId, int parentId, const std::string& esn, const std::string& description = "") {
    std::string error;
    const int id = userdb::AddRoutedUnit(User(), systemId, parentId, esn, true, &error);
    EXPECT_NE(id, 0) << error;
    // The description is written only when one is given. Otherwise the unit keeps whatever
    // AddRoutedUnit stored.
    if (!description.empty()) db_.Exec("UPDATE TempBaseUnit SET Description = '" + description + "' WHERE UnitID = " + Id(id));
    return id;
  }
  int Light(int systemId, int parentId, const std::string& esn = "") {
    std::string error;
    // The unit is added only partly defined. An empty esn is passed through as it is.
    const int id = userdb::AddPartlyDefinedUnit(User(), systemId, parentId, esn, &error);
    EXPECT_NE(id, 0) << error;
    return id;
  }
  // base -> u1 -> ... -> u<length>: `length` parents in depth counting the base.
  std::vector<int> Chain(int systemId, int length) {
    std::vector<int> ids;
    int parent = Base(systemId);
    // emplace_back returns the new element, so each unit becomes the parent of the next. With
    // length 3 this builds base -> u1 -> u2 -> u3 and returns {u1, u2, u3}.
    for (int i = 0; i < length; ++i) parent = ids.emplace_back(Light(systemId, parent));
    return ids;
  }
  // A new planner is built on every call, so the answer reflects the tables as they are now.
  int MinCycle(int systemId) { return route::RoutePlanner(User(), db_.Catalogue(), nullptr).MinRouteCycle(systemId); }
  // This snapshots every Temp table, so an undo can be checked by comparing snapshots from before
  // and after.
  Strings Dump() { return testsupport::DumpTables(User(), "Temp%"); }
  // Only the node's direct children are listed, in the model's order.
  static Strings Labels(const RouteTreeNode& node) {
    Strings out;
    for (const RouteTreeNode& c : node.children) out.push_back(c.label);
    return out;
  }

  testsupport::UserDbFixture db_;
};

// The base at the root, children in ESN order, partly defined units marked,
// and units whose parent is missing or NULL adopted under the base for good.
TEST_F(RouteTabModel, TheTreeAdoptsOrphansUnderTheBaseAndMarksPartlyDefinedUnits) {
  const int s = NewSystem("Tree");
  const int base = Base(s);
  const int relay = Saf(s, base, "B200", "Relay");
  Saf(s, base, "A100", "First");
  Saf(s, relay, "C300", "Below");
  Light(s, base, "D400");
  const int lost = Saf(s, base, "E500", "Lost");
  const int unparented = Saf(s, base, "F600", "Unparented");
  // 987654 is an id with no unit row, so this unit's parent is missing.
  db_.Exec("UPDATE TempBaseUnit SET ParentID = 987654 WHERE UnitID = " + Id(lost));
  db_.Exec("UPDATE TempBaseUnit SET ParentID = NULL WHERE UnitID = " + Id(unparented));

  // Loading the tree also rewrites the orphans' ParentID to the base in the table, as the query
  // below checks.
  const RouteTree tree = LoadRouteTree(User(), s);
  EXPECT_EQ(tree.baseId, base);
  EXPECT_EQ(tree.root.label, "Unit " + BaseEsn(s) + "    (Base)");
  // The root's children come in ESN order, with the two orphans sorted among them. The partly
  // defined unit's description ends in its own UnitID.
  EXPECT_EQ(Labels(tree.root), (Strings{"Unit A100    First", "Unit B200    Relay", "Unit D400     (Part Defined)    Partly " +
                                            QueryText(User(), "SELECT UnitID FROM TempBaseUnit WHERE ESN = 'D400'"),
                                        "Unit E500    Lost", "Unit F600    Unparented"}));
  // Index 1 is B200, the relay, because of ESN order.
  ASSERT_EQ(tree.root.children[1].children.size(), 1u);
  EXPECT_EQ(tree.root.children[1].children[0].label, "Unit C300    Below");
  EXPECT_EQ(QueryRows(User(), "SELECT ParentID FROM TempBaseUnit WHERE UnitID IN (" + Id(lost) + ", " + Id(unparented) + ")"),
            (Strings{Id(base), Id(base)}));
  // RouteLabelEsn takes the ESN back out of a label, even with the extra padding of a partly
  // defined unit.
  EXPECT_EQ(RouteLabelEsn(tree.root.children[2].label), "D400");

  // Without a base: the root alone, nothing adopted.
  const int bare = NewSystem("Bare");
  const int oldBase = Base(bare);
  const int child = Light(bare, oldBase);
  // The base row is deleted directly, which leaves its child pointing at an id that no longer
  // exists.
  db_.Exec("DELETE FROM TempBaseUnit WHERE IsBase = 1 AND SystemID = " + Id(bare));
  const RouteTree none = LoadRouteTree(User(), bare);
  EXPECT_EQ(none.root.label, "No Base Found");
  EXPECT_TRUE(none.root.children.empty());
  // No base means no adoption, so the child's ParentID is left as it was.
  EXPECT_EQ(QueryText(User(), "SELECT ParentID FROM TempBaseUnit WHERE UnitID = " + Id(child)), Id(oldBase));
}

// A circle of parents never reaches the base: the tree ends, without it.
TEST_F(RouteTabModel, UnitsInACircleOfParentsAreLeftOutOfTheTree) {
  const int s = NewSystem("Circle");
  const int a = Light(s, Base(s), "A1");
  const int b = Light(s, a, "B1");
  // a's parent becomes b while b's parent is a, so neither chain of parents leads to the base.
  db_.Exec("UPDATE TempBaseUnit SET ParentID = " + Id(b) + " WHERE UnitID = " + Id(a));
  const RouteTree tree = LoadRouteTree(User(), s);
  EXPECT_TRUE(tree.root.children.empty());
}

TEST_F(RouteTabModel, TheListShowsTheParentsChildrenWithTheirKindOrEveryUnit) {
  const int s = NewSystem("List");
  const int base = Base(s);
  const int relay = Saf(s, base, "B200", "Relay");
  Saf(s, relay, "C300", "Base");  // described "BASE", yet not the default parent
  Light(s, base, "A100");
  const std::string relayType = QueryText(User(), "SELECT UnitType FROM TempBaseUnit WHERE UnitID = " + Id(relay));
  const std::string relayCard = QueryText(User(), "SELECT IFNULL(CardType, '') FROM TempCards WHERE CardNumber = 1 AND UnitID = " + Id(relay));

  // Each row is flattened to "saf|type|esn|description" so whole lists can be compared.
  const auto rows = [](const std::vector<RouteListRow>& list) {
    Strings out;
    for (const RouteListRow& r : list) out.push_back(r.saf + "|" + r.type + "|" + r.esn + "|" + r.description);
    return out;
  };
  // The partly defined unit has an empty saf field and sorts before B200 by ESN.
  const std::string partly = "|742 (Part Def)|A100|Partly " + QueryText(User(), "SELECT UnitID FROM TempBaseUnit WHERE ESN = 'A100'");
  const std::string relayRow = "Y|" + RouteUnitTypeText(relayType, relayCard) + "|B200|Relay";
  // An empty parent ESN and the base's ESN both list the base's own children.
  EXPECT_EQ(rows(LoadRouteListRows(User(), s, "", false)), (Strings{partly, relayRow}));
  EXPECT_EQ(rows(LoadRouteListRows(User(), s, BaseEsn(s), false)), (Strings{partly, relayRow}));
  // B200 as the parent lists only its one child, C300.
  EXPECT_EQ(rows(LoadRouteListRows(User(), s, "B200", false)),
            (Strings{"|" + RouteUnitTypeText(relayType, relayCard) + "|C300|Base"}));
  // With the last argument true, every unit of the system is listed whatever its parent: three
  // here.
  EXPECT_EQ(rows(LoadRouteListRows(User(), s, "B200", true)).size(), 3u);
  EXPECT_EQ(RouteUnitTypeText("742", "848"), "742 (2x2)");
  // An ESN that is SQL reaches no statement's text.
  EXPECT_TRUE(LoadRouteListRows(User(), s, "x' OR '1'='1", false).empty());
}

TEST_F(RouteTabModel, TheTypeColumnNamesTheKindByCardOne) {
  const struct {
    const char* card;
    const char* text;
  } cases[] = {{"", "742 (Part Def)"}, {"776", "742 (Data)"}, {"848", "742 (2x2)"}, {"753", "742 (Control)"}};
  for (const auto& c : cases) EXPECT_EQ(RouteUnitTypeText("742", c.card), c.text) << c.card;
}

TEST_F(RouteTabModel, TheCombosOfferTheCataloguesCyclesAndOptions) {
  const CycleChoices cycles = LoadCycleChoices(db_.Catalogue());
  EXPECT_EQ(cycles.entries,
            (Strings{"Select cycle", "4 second Cycle", "8 second Cycle", "16 second Cycle", "32 second Cycle"}));
  EXPECT_EQ(CycleEntryOf(cycles, 16), 3);
  // Cycles the catalogue does not offer give -1.
  for (int none : {0, 1, 3, 64}) EXPECT_EQ(CycleEntryOf(cycles, none), -1) << none;
  EXPECT_EQ(ViewIndexOfEntry(3), 2);
  EXPECT_EQ(CycleOfEntryText("16 second Cycle"), 16);
  // The placeholder carries no number, so it reads as cycle 0.
  EXPECT_EQ(CycleOfEntryText("Select cycle"), 0);
  const OptimiseChoices options = LoadOptimiseChoices(db_.Catalogue());
  EXPECT_EQ(options.entries, (Strings{"Optimise for lowest SAF energy", "Optimise for fastest response"}));
  EXPECT_EQ(OptimiseEntryOf(options, 0), 0);
  // Option 0 picks the first entry and option 7 the second.
  EXPECT_EQ(OptimiseEntryOf(options, 7), 1);
}

// The worked example: base with 10 children, one a relay with 3, at 8 s.
TEST_F(RouteTabModel, TheSummaryOfTheWorkedExampleAndOfACycleTooSmall) {
  const int s = NewSystem("Example");
  std::vector<int> children;
  // Ten units sit under the base, and children[3] gets three more below, making 13 units in two
  // levels.
  for (int i = 0; i < 10; ++i) children.push_back(Light(s, Base(s)));
  for (int i = 0; i < 3; ++i) Light(s, children[3]);
  ASSERT_TRUE(userdb::SetRouteCycle(User(), s, 8, 0));
  route::RoutePlanner planner(User(), db_.Catalogue(), nullptr);
  ASSERT_EQ(planner.OptimiseRoute(s), 0);
  const RouteStatusText ok = FormatRouteStatus(planner.CycleTable(1), planner.Table().totalUnits);
  EXPECT_EQ(ok.first, "Cycle     8\nGroups  2\nUnits    13");
  EXPECT_EQ(ok.second, "OK (46)\nFree 11\nFree  99");
  EXPECT_TRUE(ok.fits);
  route::RouteGroupTable small = planner.CycleTable(1);
  // The slack is forced negative to reach the TOO SMALL branch without building a larger tree.
  small.slack = -6;
  const RouteStatusText bad = FormatRouteStatus(small, 13);
  // Only the first line is checked: the status text then begins with "TOO SMALL".
  EXPECT_EQ(bad.second.substr(0, 10), "TOO SMALL\n");
  EXPECT_FALSE(bad.fits);
}

TEST_F(RouteTabModel, TheStoredCycleIsRaisedToWhatTheTreeNeeds) {
  const int s = NewSystem("Sixteen");
  Chain(s, 7);  // 7 parents in depth: 70 slots, 16 s
  // Optimisation is stored as 1 so the check can show it is kept when the cycle is raised.
  ASSERT_TRUE(userdb::SetRouteCycle(User(), s, 4, 1));
  ASSERT_EQ(MinCycle(s), 16);
  const CycleCheck raised = CheckStoredCycle(User(), s, MinCycle(s));
  EXPECT_EQ(raised.text, "Route cycle time was too small and has been increased.");
  EXPECT_EQ(raised.caption, "Route Cycle was too small");
  EXPECT_EQ(raised.raisedTo, 16);
  // The cycle goes from 4 to 16 and the optimisation stays at 1.
  EXPECT_EQ(QueryText(User(), "SELECT Cycle || '|' || Optimisation FROM TempRouteCycles WHERE SystemID = " + Id(s)), "16|1");
  // When the stored cycle already equals the minimum, the check returns no message.
  EXPECT_TRUE(CheckStoredCycle(User(), s, 16).text.empty());

  const int huge = NewSystem("Huge");
  Chain(huge, 16);
  ASSERT_TRUE(userdb::SetRouteCycle(User(), huge, 8, 0));
  // A chain of sixteen levels fits no catalogue cycle.
  ASSERT_EQ(MinCycle(huge), route::kNoFittingCycle);
  const CycleCheck tooLarge = CheckStoredCycle(User(), huge, MinCycle(huge));
  EXPECT_EQ(tooLarge.caption, "Route design cannot work");
  EXPECT_TRUE(tooLarge.warning);
  // Even with no fitting cycle, the stored cycle is set to 32, the last cycle the catalogue
  // offers.
  EXPECT_EQ(QueryText(User(), "SELECT Cycle FROM TempRouteCycles WHERE SystemID = " + Id(huge)), "32");

  // Without a row the raise is kept: the row is made with it.
  const int rowless = NewSystem("Rowless");
  Chain(rowless, 7);
  // The system's RouteCycles row is removed, so the check has to create one.
  ASSERT_TRUE(userdb::RemoveRouteCycle(User(), rowless));
  const CycleCheck inserted = CheckStoredCycle(User(), rowless, MinCycle(rowless));
  EXPECT_EQ(inserted.raisedTo, 16);
  EXPECT_EQ(QueryRows(User(), "SELECT Cycle FROM TempRouteCycles WHERE SystemID = " + Id(rowless)), (Strings{"16"}));
}

// A parent moved with its own child: neither, nor anything below them, is offered.
TEST_F(RouteTabModel, CandidatesLeaveOutTheMovedUnitsAndEverythingBelowThem) {
  const int s = NewSystem("Candidates");
  const int base = Base(s);
  const int s1 = Saf(s, base, "S100", "Zulu");
  const int s2 = Saf(s, s1, "S200", "Yankee");
  Saf(s, s2, "S300", "Xray");
  Saf(s, base, "S400", "Alpha");
  Saf(s, base, "S500", "Bravo");
  Light(s, base, "L600");  // cannot be a parent
  const auto esns = [](const std::vector<SafCandidate>& list) {
    Strings out;
    for (const SafCandidate& c : list) out.push_back(c.esn);
    return out;
  };
  // S100 and S200 are being moved, which leaves out S300 below them. L600 is not a
  // store-and-forward unit, so only S400 and S500 remain.
  EXPECT_EQ(esns(ListSafUnits(User(), s, "", SafSort::kEsn, {"S100", "S200"})), (Strings{"S400", "S500"}));
  // S500, the current parent, is left out along with S200 and S300 below it. S100 is offered
  // again.
  EXPECT_EQ(esns(ListSafUnits(User(), s, "S500", SafSort::kEsn, {"S200"})), (Strings{"S100", "S400"}));
  // Sorting by name follows the descriptions: Alpha, Bravo, Xray, Yankee, Zulu.
  EXPECT_EQ(esns(ListSafUnits(User(), s, "", SafSort::kName, {})), (Strings{"S400", "S500", "S300", "S200", "S100"}));
  // A candidate's label is its ESN, four spaces, then its description.
  EXPECT_EQ(ListSafUnits(User(), s, "", SafSort::kEsn, {})[0].label, "Unit S100    Zulu");
}

class ParentChangeTest : public RouteTabModel {};

TEST_F(ParentChangeTest, AMoveThatFitsIsKeptWithTheGroupsCleared) {
  const int s = NewSystem("Fits");
  const int base = Base(s);
  const int relay = Saf(s, base, "R100");
  const int a = Light(s, base, "A100");
  const int b = Light(s, base, "B100");
  ASSERT_TRUE(userdb::SetRouteCycle(User(), s, 8, 1));
  ASSERT_TRUE(userdb::SetRouteGroup(User(), a, 1));
  ParentChange change(User(), db_.Catalogue(), s);
  // The new parent among the moved units is skipped: never its own parent.
  EXPECT_EQ(change.Move({"A100", "R100", "x' OR '1'='1"}, relay, "R100", 8), ParentChangeAsk::kNothing);
  // Keep(false) commits the move without raising the cycle.
  EXPECT_TRUE(change.Keep(false));
  // A100 now sits under the relay and B100 is untouched. Every RouteGroupNum, including A100's
  // group 1, has been cleared to NULL.
  EXPECT_EQ(QueryRows(User(), "SELECT UnitID || '|' || ParentID || '|' || IFNULL(RouteGroupNum, '-') FROM TempBaseUnit "
                              "WHERE UnitID IN (" + Id(relay) + ", " + Id(a) + ", " + Id(b) + ") ORDER BY UnitID"),
            (Strings{Id(relay) + "|" + Id(base) + "|-", Id(a) + "|" + Id(relay) + "|-", Id(b) + "|" + Id(base) + "|-"}));
  EXPECT_EQ(QueryText(User(), "SELECT Cycle FROM TempRouteCycles WHERE SystemID = " + Id(s)), "8");
}

TEST_F(ParentChangeTest, AMoveNeedingALongerCycleAsksAndYesRaisesNoUndoesEverything) {
  const int s = NewSystem("Deeper");
  const std::vector<int> chain = Chain(s, 6);  // 54 slots: 8 s
  Light(s, Base(s), "M100");
  ASSERT_TRUE(userdb::SetRouteCycle(User(), s, 8, 1));
  const Strings before = Dump();
  {
    ParentChange change(User(), db_.Catalogue(), s);
    // Hanging M100 below the sixth unit of the chain makes seven levels, which needs 16 s instead
    // of the stored 8.
    EXPECT_EQ(change.Move({"M100"}, chain.back(), "", 8), ParentChangeAsk::kRaiseCycle);
    EXPECT_EQ(ParentChangeMessage(ParentChangeAsk::kRaiseCycle).caption, "Route Cycle is too small");
    change.Undo();
  }
  // After Undo, every Temp table matches the snapshot taken before the move.
  EXPECT_EQ(Dump(), before);
  {
    ParentChange change(User(), db_.Catalogue(), s);
    ASSERT_EQ(change.Move({"M100"}, chain.back(), "", 8), ParentChangeAsk::kRaiseCycle);
  }  // neither kept nor undone: undone when it ends
  EXPECT_EQ(Dump(), before);
  ParentChange change(User(), db_.Catalogue(), s);
  ASSERT_EQ(change.Move({"M100"}, chain.back(), "", 8), ParentChangeAsk::kRaiseCycle);
  // Keep(true) accepts the raise, so both the new cycle and the new parent are stored.
  EXPECT_TRUE(change.Keep(true));
  EXPECT_EQ(QueryText(User(), "SELECT Cycle FROM TempRouteCycles WHERE SystemID = " + Id(s)), "16");
  EXPECT_EQ(QueryText(User(), "SELECT ParentID FROM TempBaseUnit WHERE ESN = 'M100'"), Id(chain.back()));
}

// A raise never lowers what is stored, and a system without a row keeps the raise.
TEST_F(ParentChangeTest, ARaiseNeverLowersTheStoredCycleAndMakesAMissingRow) {
  const int s = NewSystem("Kept");
  const std::vector<int> chain = Chain(s, 6);
  Light(s, Base(s), "M100");
  ASSERT_TRUE(userdb::SetRouteCycle(User(), s, 32, 1));
  {
    ParentChange change(User(), db_.Catalogue(), s);
    ASSERT_EQ(change.Move({"M100"}, chain.back(), "", 8), ParentChangeAsk::kRaiseCycle);
    // The move needs 16 s but 32 is stored, so accepting the raise leaves 32 in place.
    EXPECT_TRUE(change.Keep(true));
  }
  EXPECT_EQ(QueryText(User(), "SELECT Cycle FROM TempRouteCycles WHERE SystemID = " + Id(s)), "32");

  const int rowless = NewSystem("Rowless");
  const std::vector<int> other = Chain(rowless, 6);
  Light(rowless, Base(rowless), "N100");
  ASSERT_TRUE(userdb::RemoveRouteCycle(User(), rowless));
  ParentChange change(User(), db_.Catalogue(), rowless);
  // Without a row, the same move still asks for a raise, and Keep(true) creates the row at 16.
  ASSERT_EQ(change.Move({"N100"}, other.back(), "", 8), ParentChangeAsk::kRaiseCycle);
  EXPECT_TRUE(change.Keep(true));
  EXPECT_EQ(QueryRows(User(), "SELECT Cycle FROM TempRouteCycles WHERE SystemID = " + Id(rowless)), (Strings{"16"}));
}

TEST_F(ParentChangeTest, AMoveNoCycleCanHoldIsRefusedAndUndone) {
  const int s = NewSystem("Large");
  const std::vector<int> chain = Chain(s, 14);  // 238 slots: 32 s
  Light(s, Base(s), "M100");
  ASSERT_TRUE(userdb::SetRouteCycle(User(), s, 32, 1));
  const Strings before = Dump();
  ParentChange change(User(), db_.Catalogue(), s);
  // No cycle can hold the deeper tree, so the move is refused rather than offered a raise.
  EXPECT_EQ(change.Move({"M100"}, chain.back(), "", 32), ParentChangeAsk::kTooLarge);
  EXPECT_EQ(ParentChangeMessage(ParentChangeAsk::kTooLarge).text, "Change of parent makes system too large!\nAction aborted.");
  // A refused move stays applied until Undo is called. After the Undo the tables match the
  // snapshot again.
  change.Undo();
  EXPECT_EQ(Dump(), before);
}

// A unit whose update fails undoes the units moved before it.
TEST_F(ParentChangeTest, AFailedUpdateUndoesTheWholeMove) {
  const int s = NewSystem("Failing");
  const int relay = Saf(s, Base(s), "R100");
  Light(s, Base(s), "A100");
  Light(s, Base(s), "B100");
  ASSERT_TRUE(userdb::SetRouteCycle(User(), s, 8, 1));
  // The trigger makes any ParentID update on A100 fail, which forces a failure partway through a
  // move of several units.
  db_.Exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE OF ParentID ON TempBaseUnit WHEN OLD.ESN = 'A100' BEGIN "
           "SELECT RAISE(ABORT, 'refused'); END");
  const Strings before = Dump();
  ParentChange change(User(), db_.Catalogue(), s);
  // Units move from the last selected to the first: B100 moves before A100 fails.
  EXPECT_EQ(change.Move({"A100", "B100"}, relay, "R100", 8), ParentChangeAsk::kFailed);
  // Keep after a failed move returns false. The unchanged snapshot shows that B100's earlier move
  // was rolled back too.
  EXPECT_FALSE(change.Keep(false));
  EXPECT_EQ(Dump(), before);
}

}  // namespace
