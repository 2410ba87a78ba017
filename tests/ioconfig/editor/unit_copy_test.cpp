// Copies of a unit on the standard user database and the built catalogue:
// names, ESNs, the refusals, the auto map of copies, script targets and the
// rollback of a run the route groups cannot take.
#include "ioconfig/editor/transfer/unit_copy.h"

#include <gtest/gtest.h>

#include <string>

#include "ioconfig/editor/commands/command_seams.h"
#include "ioconfig/jobs/unit_names.h"
#include "ioconfig/jobs/unit_type_counts.h"
#include "route/route_group_table.h"
#include "route/route_tree_load.h"
#include "route/unit_queries.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/system_fixture_builder.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace {

using ioconfig::UnitCopyStatus;
using testsupport::QueryInt;
using testsupport::QueryRows;
using testsupport::QueryText;
namespace userdb = testsupport::userdb;

// The route planner's answers on the working copy; the room can be made
// too small to see the run roll back.
class PlannerRouteUnits final : public ioconfig::RouteUnits {
public:
  // The handle is only borrowed: nothing in this class closes it, so the database it points at has
  // to outlive the object.
  explicit PlannerRouteUnits(sqlite3* db) : db_(db) {}
  ioconfig::RouteRoom LoadRouteRoom(int systemId) override {
    ioconfig::RouteRoom room;
    route::RouteGroupTable table;
    // A nonzero forcedResult is reported in place of the planner's answer, and no table is loaded.
    // With zero, route::LoadRouteGroupTable fills a local table that is then thrown away, so only
    // its result reaches the copy.
    room.result = forcedResult != 0 ? forcedResult : route::LoadRouteGroupTable(db_, systemId, table);
    return room;
  }
  int BaseUnitId(int systemId) override { return route::BaseUnitId(db_, systemId); }
  int ParentUnitId(int unitId) override { return route::ParentUnitId(db_, unitId); }
  bool HasChildUnits(int unitId) override { return route::HasChildUnits(db_, unitId); }
  // route::UnitIdByEsn takes the ESN before the system id, the reverse of this override's order.
  int UnitIdByEsn(int systemId, const CString& esn) override { return route::UnitIdByEsn(db_, esn, systemId); }
  void ChangeParent() override {}
  // Zero means "ask the planner". The rollback test sets 1 so that CopyUnits sees a route room it
  // cannot use.
  int forcedResult = 0;

private:
  sqlite3* db_;
};

class UnitCopyTest : public ::testing::Test {
protected:
  // The rollback test later checks that this in-memory schema holds no tables once a run has
  // failed.
  void SetUp() override { fx_.Exec("ATTACH DATABASE ':memory:' AS MemDB"); }

  // A radio unit named `name` on a 753 platform in the system, its UnitID.
  int AddUnit(int systemId, const std::string& esn, const std::string& name) {
    const int id = userdb::AddRoutedUnit(fx_.User(), systemId, 0, esn);
    EXPECT_GT(id, 0);
    // Copies take their names from Description, so "Pump" here becomes "Pump-Copy", "Pump-Copy(1)"
    // and so on.
    fx_.Exec("UPDATE TempBaseUnit SET Description = '" + name + "' WHERE UnitID = " + std::to_string(id));
    return id;
  }

  ioconfig::UnitCopyRequest Request(int systemId, int unitId, const std::string& startEsn, int copies) {
    ioconfig::UnitCopyRequest request;
    request.systemId = systemId;
    request.sourceUnitId = unitId;
    request.unitType = "742";
    request.startEsn = startEsn.c_str();
    request.copies = copies;
    return request;
  }

  ioconfig::UnitCopyOutcome Copy(const ioconfig::UnitCopyRequest& request) {
    // Cleared on each call, so a test sees only the status lines of its latest run.
    statuses.clear();
    return ioconfig::CopyUnits(fx_.User(), fx_.Catalogue(), request, route_,
                               [this](const CString& status) { statuses.push_back(status.str()); });
  }
  // What the run showed on the status line, in order.
  std::vector<std::string> statuses;

  long long Count(const std::string& sql) { return QueryInt(fx_.User(), sql); }
  std::string Dump(int unitId) {
    // The unit's rows as a copy should repeat them, ids left out.
    std::string text;
    // The rows are ordered by card, I/O number and parameter name and carry no ids. A copy with
    // the same cards, I/Os and values therefore gives exactly the source's text.
    for (const auto& row : QueryRows(fx_.User(), "SELECT c.CardNumber, c.CardType, i.IONumber, i.IOType, p.ParamName, "
                                                 "p.Value FROM TempCards c JOIN TempIOs i ON i.CardID = c.CardID AND "
                                                 "i.UnitID = c.UnitID JOIN TempIOParams p ON p.IOID = i.IOID WHERE "
                                                 "c.UnitID = " + std::to_string(unitId) +
                                                 " ORDER BY c.CardNumber, i.IONumber, p.ParamName"))
      text += row + "\n";
    return text;
  }

  testsupport::UserDbFixture fx_;
  // This member is built from fx_.User(), so it has to stay declared after fx_: members are
  // initialised in declaration order.
  PlannerRouteUnits route_{fx_.User()};
};

// Both parsers read only the leading number and ignore leading spaces and trailing words ("16
// words" gives 16). Empty text, text with no number, and "0" all give 0 copies but an alignment of
// 1.
TEST(UnitCopyText, CopiesAndAlignmentReadTheLeadingNumber) {
  struct Case {
    const char* text;
    int copies;
    int alignment;
  };
  const Case cases[] = {{"3", 3, 3},         {"  12 ", 12, 12}, {"", 0, 1},          {"abc", 0, 1},
                        {"0", 0, 1},         {"16 words", 16, 16}, {"1 (Next address)", 1, 1}, {"8", 8, 8}};
  for (const Case& c : cases) {
    EXPECT_EQ(ioconfig::ParseCopyCount(c.text), c.copies) << c.text;
    EXPECT_EQ(ioconfig::ParseCopyAlignment(c.text), c.alignment) << c.text;
  }
}

TEST_F(UnitCopyTest, ThreeCopiesTakeNamesFreeEsnsAndTheWholeUnit) {
  const int system = userdb::kModbusDefault;
  const int pump = AddUnit(system, "7421000000000100", "Pump");
  AddUnit(system, "7421000000000101", "Other");  // the second ESN is taken: the copies skip it
  const long long before = ioconfig::CountSystemUnits(fx_.User(), system);
  const std::string source = Dump(pump);

  // The first copy takes the start ESN itself. The source already holds that ESN, so the whole run
  // fails before any unit is written.
  const auto outcome = Copy(Request(system, pump, "7421000000000100", 3));
  // The start ESN is the source's own: the first copy cannot take it.
  EXPECT_EQ(outcome.status, UnitCopyStatus::kFailed);
  EXPECT_EQ(ioconfig::CountSystemUnits(fx_.User(), system), before);

  // Tracing the run: the first copy takes 0099. 0100 belongs to the source and 0101 to "Other", so
  // the next copies take 0102 and 0103. "Loading systems" comes last, after the run is committed.
  const auto copied = Copy(Request(system, pump, "7421000000000099", 3));
  ASSERT_EQ(copied.status, UnitCopyStatus::kCopied);
  EXPECT_EQ(statuses, (std::vector<std::string>{"Copying unit 7421000000000099", "Copying unit 7421000000000102",
                                                "Copying unit 7421000000000103", "Loading systems"}));
  ASSERT_EQ(copied.newUnitIds.size(), 3u);
  // Taking ids above pump + 1 leaves out the source and "Other", which AddUnit created just
  // before.
  EXPECT_EQ(QueryRows(fx_.User(), "SELECT Description || ' ' || ESN FROM TempBaseUnit WHERE UnitID > " +
                                      std::to_string(pump + 1) + " ORDER BY UnitID"),
            (std::vector<std::string>{"Pump-Copy 7421000000000099", "Pump-Copy(1) 7421000000000102",
                                      "Pump-Copy(2) 7421000000000103"}));
  // The source was dumped before the run, so this shows every copy repeats the cards, I/Os and
  // parameter values as they were.
  for (int id : copied.newUnitIds) EXPECT_EQ(Dump(id), source) << id;
  EXPECT_EQ(ioconfig::CountSystemUnits(fx_.User(), system), before + 3);
  EXPECT_NE(ioconfig::UnitTypeCountsText(fx_.User(), system).Find("753="), -1);
  // Every new id is unique across the working copy.
  EXPECT_EQ(Count("SELECT COUNT(*) - COUNT(DISTINCT IOID) FROM TempIOs"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) - COUNT(DISTINCT IOParamID) FROM TempIOParams"), 0);
  // Only CardIDs above zero are checked for duplicates.
  EXPECT_EQ(Count("SELECT COUNT(*) - COUNT(DISTINCT CardID) FROM TempCards WHERE CardID > 0"), 0);
}

// The prefix is trimmed of spaces, then joined by one space to the last five ESN digits:
// 7421000000000042 gives "Unit 00042". The second start ESN also ends in 00042, so that name is
// taken and " - 1" is added.
TEST_F(UnitCopyTest, PrefixNamingTakesTheLastFiveEsnDigits) {
  const int system = userdb::kModbusDefault;
  const int unit = AddUnit(system, "7421000000000100", "Pump");
  auto request = Request(system, unit, "7421000000000042", 1);
  request.prefixNaming = true;
  request.prefix = "  Unit ";
  ASSERT_EQ(Copy(request).status, UnitCopyStatus::kCopied);
  request.startEsn = "7421000000100042";
  ASSERT_EQ(Copy(request).status, UnitCopyStatus::kCopied);
  EXPECT_EQ(QueryRows(fx_.User(), "SELECT Description FROM TempBaseUnit WHERE Description LIKE 'Unit %' ORDER BY UnitID"),
            (std::vector<std::string>{"Unit 00042", "Unit 00042 - 1"}));
}

TEST_F(UnitCopyTest, RefusalsWriteNothing) {
  const int system = userdb::kModbusDefault;
  const int base = AddUnit(system, "7421000000000100", "BASE");
  const int unit = AddUnit(system, "7421000000000200", "Pump");
  const long long units = Count("SELECT COUNT(*) FROM TempBaseUnit");
  // The unit named BASE is refused as a base unit, and zero copies is refused as nothing to do.
  EXPECT_EQ(Copy(Request(system, base, "7421000000000300", 1)).status, UnitCopyStatus::kBaseUnit);
  EXPECT_EQ(Copy(Request(system, unit, "7421000000000300", 0)).status, UnitCopyStatus::kNothing);
  // The last ESN of the type's length is taken by the second copy's turn: no
  // longer ESN is ever made.
  AddUnit(system, "7421000099999999", "Last");
  // The first copy would take 9998. The second finds 9999 taken, and no 16-digit ESN lies above
  // it, so the run is refused. The first copy is not kept either, which the unit count below
  // confirms (only "Last" was added).
  EXPECT_EQ(Copy(Request(system, unit, "7421000099999998", 2)).status, UnitCopyStatus::kEsnExhausted);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM TempBaseUnit WHERE length(ESN) > 16"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM TempBaseUnit"), units + 1);
  // NextFreeEsn looks past the ESN it is given. From 9998 it meets the taken 9999 and then nothing
  // longer, so it returns "". From 0199 it skips 0200, held by "Pump", and returns 0201.
  EXPECT_EQ(ioconfig::NextFreeEsn(fx_.User(), fx_.Catalogue(), "7421000099999998", "742", system), "");
  EXPECT_EQ(ioconfig::NextFreeEsn(fx_.User(), fx_.Catalogue(), "7421000000000199", "742", system),
            "7421000000000201");
}

TEST_F(UnitCopyTest, TheUnitLimitCountsTheCopies) {
  const int system = userdb::kModbusDefault;
  const int unit = AddUnit(system, "7421000000000100", "Pump");
  while (ioconfig::CountSystemUnits(fx_.User(), system) < 249) userdb::AddPartlyDefinedUnit(fx_.User(), system, 0);
  auto request = Request(system, unit, "7421000000000500", 5);
  request.copies = 6;
  // 249 + 6 = 255 is refused while 249 + 5 = 254 is accepted, so the check counts the copies about
  // to be made against the limit.
  EXPECT_EQ(Copy(request).status, UnitCopyStatus::kTooManyUnits);
  request.copies = 5;
  EXPECT_EQ(Copy(request).status, UnitCopyStatus::kCopied);
  EXPECT_EQ(ioconfig::CountSystemUnits(fx_.User(), system), 254);
}

TEST_F(UnitCopyTest, ARunTheRouteGroupsCannotTakeRollsBack) {
  const int system = userdb::kModbusDefault;
  const int unit = AddUnit(system, "7421000000000100", "Pump");
  const long long units = Count("SELECT COUNT(*) FROM TempBaseUnit");
  const long long params = Count("SELECT COUNT(*) FROM TempIOParams");
  // The copies are made first, then the forced route-room failure makes CopyUnits undo them.
  route_.forcedResult = 1;
  EXPECT_EQ(Copy(Request(system, unit, "7421000000000500", 2)).status, UnitCopyStatus::kNoRouteGroups);
  // Nothing was committed: no systems are loaded again.
  EXPECT_EQ(statuses, (std::vector<std::string>{"Copying unit 7421000000000500", "Copying unit 7421000000000501"}));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM TempBaseUnit"), units);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM TempIOParams"), params);
  // The run leaves no table behind in the attached in-memory schema.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MemDB.sqlite_master"), 0);
}

TEST_F(UnitCopyTest, ScriptTargetsFollowTheCopyOrAreCleared) {
  const int system = userdb::kModbusDefault;
  const int unit = AddUnit(system, "7421000000000100", "Pump");
  const int other = AddUnit(system, "7421000000000200", "Other");
  // Returns the id of the unit's n-th I/O on a real card (CardID > 0), counted from zero in
  // IONumber order.
  const auto io = [&](int unitId, int n) {
    return static_cast<int>(Count("SELECT IOID FROM TempIOs WHERE UnitID = " + std::to_string(unitId) +
                                  " AND CardID > 0 ORDER BY IONumber LIMIT 1 OFFSET " + std::to_string(n)));
  };
  const auto param = [&](int ioId) {
    return static_cast<int>(Count("SELECT MIN(IOParamID) FROM TempIOParams WHERE IOID = " + std::to_string(ioId)));
  };
  // The first parameter of I/O 0 targets I/O 1 of the same unit. The first parameter of I/O 1
  // targets an I/O of "Other".
  fx_.SetScriptTarget(param(io(unit, 0)), io(unit, 1), "Value");
  fx_.SetScriptTarget(param(io(unit, 1)), io(other, 0), "Value");
  const auto outcome = Copy(Request(system, unit, "7421000000000500", 2));
  ASSERT_EQ(outcome.status, UnitCopyStatus::kCopied);
  for (int copy : outcome.newUnitIds) {
    // A target inside the source unit is moved to the matching I/O of the copy. A target on
    // another unit is set to NULL in the copy.
    EXPECT_EQ(Count("SELECT TargetIOID FROM TempIOParams WHERE IOParamID = " + std::to_string(param(io(copy, 0)))),
              io(copy, 1));
    EXPECT_EQ(Count("SELECT TargetIOID IS NULL FROM TempIOParams WHERE IOParamID = " +
                    std::to_string(param(io(copy, 1)))),
              1);
  }
}

// Mappings of the source in one range of the native space.
class UnitCopyMapTest : public UnitCopyTest {
protected:
  // Maps the source's first `count` parameters of the I/O type at `first`, ...
  void MapIos(int unitId, const std::string& ioType, int first, int count, int channel = 0) {
    // Takes the lowest parameter id of each I/O of the given type on the unit, in IOID order.
    const auto rows = QueryRows(fx_.User(), "SELECT MIN(p.IOParamID) FROM TempIOParams p JOIN TempIOs i ON i.IOID = "
                                            "p.IOID WHERE i.UnitID = " + std::to_string(unitId) +
                                            " AND i.IOType = '" + ioType + "' GROUP BY i.IOID ORDER BY i.IOID");
    ASSERT_GE(static_cast<int>(rows.size()), count);
    // Maps the n-th of those parameters at address first + n, with 0 as the third argument and the
    // given channel.
    for (int n = 0; n < count; ++n) fx_.AddMapping(std::stoi(rows[n]), first + n, 0, channel);
  }
  std::vector<std::string> Addresses(const std::string& table, int unitId) {
    // The table name is joined into the statement as given, so callers pass a literal map table
    // name.
    return QueryRows(fx_.User(), "SELECT m.ADDR FROM " + table + " m JOIN TempIOParams p ON p.IOParamID = "
                                 "m.IOParamID JOIN TempIOs i ON i.IOID = p.IOID WHERE i.UnitID = " +
                                 std::to_string(unitId) + " ORDER BY m.ADDR");
  }
};

TEST_F(UnitCopyMapTest, AlignedCopiesShiftPastTheSourceSpan) {
  const int system = userdb::kModbusDefault;
  const int unit = AddUnit(system, "7421000000000100", "Pump");
  // The 753 platform's first digital input: map it at 3..5 needs three
  // inputs; inputs sit in the bit-input range 10001.. .
  const int inputs = static_cast<int>(Count("SELECT COUNT(*) FROM TempIOs WHERE UnitID = " + std::to_string(unit) +
                                            " AND IOType = 'DI'"));
  ASSERT_GE(inputs, 2);
  // The source spans 10003..10004.
  MapIos(unit, "DI", 10003, 2);
  auto request = Request(system, unit, "7421000000000500", 2);
  request.copyMap = true;
  request.alignment = 8;
  const auto outcome = Copy(request);
  ASSERT_EQ(outcome.status, UnitCopyStatus::kCopied);
  EXPECT_EQ(outcome.notMapped, 0);
  // With an alignment of 8 each copy moves by a further 8: 10003 + 8 = 10011 and 10004 + 8 =
  // 10012, then 10019 and 10020. Nothing counts as not mapped.
  EXPECT_EQ(Addresses("TempMODBUSMap", outcome.newUnitIds[0]), (std::vector<std::string>{"10011", "10012"}));
  EXPECT_EQ(Addresses("TempMODBUSMap", outcome.newUnitIds[1]), (std::vector<std::string>{"10019", "10020"}));
}

TEST_F(UnitCopyMapTest, BusLimitsAndElgalLeaveCopiesUnmapped) {
  // IVC 64: 1..40 shifted by 40 would end at 80, past the 64 points of the page.
  const int ivc64 = AddUnit(userdb::kIvc64, "7421000000000100", "Pump");
  MapIos(ivc64, "DI", 10001, 2);
  // Moving the second mapping to 10040 makes the source span 40 points.
  fx_.Exec("UPDATE TempIVC_64Map SET ADDR = 10040 WHERE ADDR = 10002");
  auto request = Request(userdb::kIvc64, ivc64, "7421000000000500", 1);
  request.copyMap = true;
  auto outcome = Copy(request);
  ASSERT_EQ(outcome.status, UnitCopyStatus::kCopied);
  // The copy's mappings would end past the page, so none are written and the copy is counted once
  // in notMapped.
  EXPECT_EQ(outcome.notMapped, 1);
  EXPECT_TRUE(Addresses("TempIVC_64Map", outcome.newUnitIds[0]).empty());
  EXPECT_EQ(ioconfig::AutoMapReport(1), "Auto map was not performed for 1 unit\nbecause some addresses were already "
                                         "occupied\nor would be outside their allowed range.");
  // The first 38 characters check the plural wording for more than one unit.
  EXPECT_EQ(ioconfig::AutoMapReport(2).Left(38), "Auto map was not performed for 2 units");

  const int elgal = AddUnit(userdb::kElgal, "7421000000000100", "Pump");
  request = Request(userdb::kElgal, elgal, "7421000000000500", 2);
  request.copyMap = true;
  outcome = Copy(request);
  ASSERT_EQ(outcome.status, UnitCopyStatus::kCopied);
  // On the Elgal system both copies count as not mapped, although this test gave the source no
  // mappings.
  EXPECT_EQ(outcome.notMapped, 2);
}

TEST_F(UnitCopyMapTest, IvcMuxCopiesKeepTheChannel) {
  const int unit = AddUnit(userdb::kIvcMux, "7421000000000100", "Pump");
  // The two inputs are mapped at 10001 and 10002 on channel 3.
  MapIos(unit, "DI", 10001, 2, 3);
  auto request = Request(userdb::kIvcMux, unit, "7421000000000500", 1);
  request.copyMap = true;
  const auto outcome = Copy(request);
  ASSERT_EQ(outcome.status, UnitCopyStatus::kCopied);
  EXPECT_EQ(outcome.notMapped, 0);
  // With no alignment set, the copy moves by the source's span of two, to 10003 and 10004, and
  // keeps channel 3.
  EXPECT_EQ(QueryRows(fx_.User(), "SELECT m.ADDR || '/' || m.Channel FROM TempIVC_MUXMap m JOIN TempIOParams p ON "
                                  "p.IOParamID = m.IOParamID JOIN TempIOs i ON i.IOID = p.IOID WHERE i.UnitID = " +
                                  std::to_string(outcome.newUnitIds[0]) + " ORDER BY m.ADDR"),
            (std::vector<std::string>{"10003/3", "10004/3"}));
}

}  // namespace
