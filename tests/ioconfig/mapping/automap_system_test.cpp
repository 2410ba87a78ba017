// AutoMap on the standard user database and the built catalogue: the group
// table built fresh and restored from stored rows, the counts on the scratch
// copies, the stored settings, and Perform AutoMap writing the layout as one
// change that leaves other systems alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ioconfig/mapping/automap/automap_groups.h"
#include "ioconfig/mapping/automap/automap_perform.h"
#include "ioconfig/mapping/automap/automap_scratch.h"
#include "ioconfig/mapping/automap/automap_store.h"
#include "tests/support/ui/scripted_ui.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace {

using ioconfig::AutoMapGroupRecord;
using ioconfig::AutoMapGroupTable;
namespace userdb = testsupport::userdb;

// Fixture over one standard user database reached through three connections: catalogue, user and
// scratch. The perform tests derive from it and reuse Build, Group and Rows.
class AutoMapSystemTest : public ::testing::Test {
protected:
  // Bundles the fixture's connections in the order catalogue, user, scratch for the calls that
  // take all three at once.
  ioconfig::Connections Db() { return {db_.Catalogue(), db_.User(), db_.Scratch()}; }

  // What the tab does on its first visit: scratch copies, the catalogue's
  // groups, their counts, the stored settings, the plan.
  AutoMapGroupTable Build(int systemId = userdb::kModbusDefault) {
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void; a failed step is reported and Build still returns a table. The scratch copies are made
    // first because CountAutoMapGroups reads them through db_.Scratch().
    EXPECT_TRUE(ioconfig::PrepareAutoMapTables(Db(), systemId));
    AutoMapGroupTable table;
    EXPECT_TRUE(ioconfig::ReadAutoMapCatalogue(db_.Catalogue(), table));
    ioconfig::CountAutoMapGroups(db_.Scratch(), table, true);
    // The stored settings are applied after counting and before planning, so the plan sees each
    // group's stored enable flag, start, allocation and order.
    ioconfig::RestoreAutoMapSettings(db_.User(), systemId, table);
    // Planning comes last because the start and end texts depend on everything set above. With
    // nothing restored, "DO  Desired" starts at 1 and the bit inputs start from 10001.
    ioconfig::PlanAutoMapLayout(table, ioconfig::AutoMapRanges::Defaults());
    // Read from the user database and not from the plan. The perform tests see it true after SetUp
    // adds a mapping, and false after a completed run.
    table.hadMappings = ioconfig::SystemHasBusMappings(db_.User(), systemId);
    return table;
  }
  // Looks a group up by its internal name, not its display text. If no group matches, it records a
  // non-fatal failure and falls back to the first group so the test can go on; table.groups must
  // not be empty.
  static const AutoMapGroupRecord& Group(const AutoMapGroupTable& table, const char* name) {
    for (const AutoMapGroupRecord& g : table.groups) {
      if (g.name == name) return g;
    }
    ADD_FAILURE() << "no group " << name;
    return table.groups.front();
  }
  // One string per row of the query on the user connection, with columns joined by '|', e.g.
  // "5|-1|0|30".
  std::vector<std::string> Rows(const std::string& sql) { return testsupport::QueryRows(db_.User(), sql); }
  std::string Id(int id) { return std::to_string(id); }

  testsupport::UserDbFixture db_;
};

TEST_F(AutoMapSystemTest, AFreshBuildListsTheCataloguesGroupsAtTheirDefaults) {
  const AutoMapGroupTable table = Build();
  std::vector<std::string> names;
  for (const AutoMapGroupRecord& g : table.groups) {
    names.push_back(g.display.str());
    // A fresh build enables every group except "DInCountPeriod", and every group follows on at its
    // minimum size.
    EXPECT_EQ(g.enabled, g.name != "DInCountPeriod") << g.name;
    EXPECT_TRUE(g.followOn) << g.name;
    EXPECT_TRUE(g.useMinimum) << g.name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"DO  Desired", "DO  Actual", "Any  Error", "DI  Value", "Drilldown",
                                             "Serial  IO  Set", "Serial  Array  Write", "DI  Count", "DI  Period",
                                             "DI  Count,Period", "AI  Value", "Serial  IO  Data",
                                             "Serial  Array  Read", "Bitmap  Sizes", "Available  Units",
                                             "Zerul  Table"}));
  // The groups are sorted by range kind, ascending: kind 0 holds position 0, kind 1 holds
  // positions 1 to 3, kind 4 holds 4 to 6, and kind 5 holds the rest.
  const int kinds[] = {0, 1, 1, 1, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5};
  for (int p = 0; p < 16; ++p) EXPECT_EQ(table.groups[p].rangeKind, kinds[p]) << p;
  // The remote unit's DI1, DI2 and DO3.
  EXPECT_EQ(Group(table, "DInValue").numIos, 2);
  EXPECT_EQ(Group(table, "DOutDesired").numIos, 1);
  // Checked as a raw value. The combined group's minimum is twice that of "DI  Count".
  EXPECT_EQ(Group(table, "DInCountPeriod").partGroups, 0x0807);
  EXPECT_EQ(Group(table, "DInCountPeriod").minSizeBits, 2 * Group(table, "DInCount").minSizeBits);
  // Bit inputs: the DO's actual, the host's any_error, the two DI values.
  EXPECT_EQ(Group(table, "DOutDesired").startText.str(), "1");
  // The single DO takes coil 1. Its actual takes 10001, so any_error follows at 10002 and the two
  // DI values take 10003 and 10004.
  EXPECT_EQ(Group(table, "AnyError").startText.str(), "10002");
  EXPECT_EQ(Group(table, "DInValue").startText.str(), "10003");
  EXPECT_EQ(Group(table, "DInValue").endText.str(), "10004");
}

TEST_F(AutoMapSystemTest, StoredRowsRestoreTakingPartStartSizeAndOrder) {
  const std::string sys = Id(userdb::kModbusDefault);
  // The stored columns work like this. StartAddr 0 turns a group off, -1 makes it follow on, and a
  // positive value sets its own start. Allocate 0 means minimum size. 'dinvalue' is lower case,
  // yet it is matched to DInValue and disables it.
  db_.Exec("INSERT INTO TempAutomap (SystemID, Description, OsrRange, StartAddr, Allocate, MapOrder, Flags) VALUES "
           "(" + sys + ", 'dinvalue', 1, 0, 0, 2, 0), (" + sys + ", 'AnyError', 1, -1, 0, 4, 0), (" + sys +
           ", 'DOutActual', 1, 10100, 24, 6, 0), (" + sys + ", 'AInValue', 1, -1, 0, 8, 0), (" + sys +
           ", 'DInCount', 3, -1, 0, 10, 0)");
  const AutoMapGroupTable table = Build();
  EXPECT_FALSE(Group(table, "DInValue").enabled);
  EXPECT_TRUE(Group(table, "AnyError").enabled);
  EXPECT_TRUE(Group(table, "AnyError").followOn);
  const AutoMapGroupRecord& actual = Group(table, "DOutActual");
  EXPECT_FALSE(actual.followOn);
  EXPECT_EQ(actual.startAddress, 10100);
  EXPECT_FALSE(actual.useMinimum);
  // StartAddr 10100 with Allocate 24 turns off both follow-on and the minimum size.
  EXPECT_EQ(actual.allocateBits, 24);
  // A stored byte range is not taken: the group keeps its default.
  EXPECT_EQ(Group(table, "DInCount").rangeKind, 5);
  std::vector<std::string> order;
  // Only positions 0 to 5 are checked. AInValue's stored range 1 is taken, so it joins the bit
  // inputs after the stored groups, ahead of the kind-4 "Drilldown".
  for (int p = 0; p < 6; ++p) order.push_back(table.groups[p].name.str());
  // By range; within it stored groups first in their stored order.
  EXPECT_EQ(order, (std::vector<std::string>{"DOutDesired", "DInValue", "AnyError", "DOutActual", "AInValue",
                                             "Drilldown"}));
  // The disabled DI values take no room: the any_error at 10001, the
  // outputs' actual at its own start with the 24 bits specified.
  EXPECT_EQ(Group(table, "AnyError").startText.str(), "10001");
  EXPECT_EQ(actual.startText.str(), "10100");
  // 24 bits from 10100 end at 10100 + 24 - 1 = 10123.
  EXPECT_EQ(actual.endText.str(), "10123");
}

TEST_F(AutoMapSystemTest, SerialArraysCountTheirSizesAndLinkTargetsAreNotCounted) {
  // The card numbered 1 among the default Modbus system's base units. The two serial-array IOs are
  // added to it.
  const int card = static_cast<int>(testsupport::QueryInt(
      db_.User(), "SELECT CardID FROM TempCards WHERE CardNumber = 1 AND UnitID IN (SELECT UnitID FROM TempBaseUnit "
                  "WHERE SystemID = " + Id(userdb::kModbusDefault) + ")"));
  const int first = db_.AddIo(card, 4, "SER_ARRAY", "BLOCK_READ");
  const int second = db_.AddIo(card, 5, "SER_ARRAY", "BLOCK_READ");
  // The two arrays are given sizes 3 and 4. Together they give the group a 64-bit minimum.
  db_.Exec("UPDATE TempIOParams SET Value = '3' WHERE ParamName = 'size' AND IOID = " + Id(first));
  db_.Exec("UPDATE TempIOParams SET Value = '4' WHERE ParamName = 'size' AND IOID = " + Id(second));
  // Linking DI value into DO desired makes desired a link target. It drops out of the count (1
  // before, 0 after), while the link's source is still counted.
  db_.AddLink(db_.ParamId(userdb::kModbusDefault, "DI", "value"),
              db_.ParamId(userdb::kModbusDefault, "DO", "desired"));
  const AutoMapGroupTable table = Build();
  EXPECT_EQ(Group(table, "SerialArrayRead").numIos, 2);
  EXPECT_EQ(Group(table, "SerialArrayRead").minSizeBits, 64);
  EXPECT_EQ(Group(table, "DOutDesired").numIos, 0);
  // Another system's parameters are not counted.
  EXPECT_EQ(Group(table, "DInValue").numIos, 2);
}

TEST_F(AutoMapSystemTest, ARangeChangeMovesTheGroupBehindItsNewKindAndIsStored) {
  AutoMapGroupTable table = Build();
  const int value = 3;  // "DI  Value", Bit Read
  ASSERT_EQ(table.groups[value].name, "DInValue");
  // These fields are set on the table before the edit. The range change then resets the group to
  // follow on.
  table.groups[value].followOn = false;
  table.groups[value].startAddress = 10200;
  ioconfig::AutoMapGroupEdit edit{true, false, 10200, true, 5, table.groups[value].AllocateUnits()};
  const ioconfig::AutoMapEditResult result = ioconfig::ApplyAutoMapGroupEdit(table, value, edit);
  EXPECT_TRUE(result.changed);
  EXPECT_EQ(result.position, 15);  // behind "Zerul  Table", the last Word Read group
  EXPECT_EQ(table.groups[15].name, "DInValue");
  EXPECT_TRUE(table.groups[15].followOn);
  EXPECT_EQ(table.groups[15].AllocateUnits(), 1);  // two bits take one word
  // Up and Dn stay within a kind.
  ASSERT_EQ(table.groups[3].name, "Drilldown");
  EXPECT_FALSE(ioconfig::MoveAutoMapGroupUp(table, 3));  // below "Any  Error", a bit input
  EXPECT_FALSE(ioconfig::MoveAutoMapGroupDown(table, 15));
  // Swaps the group with "Zerul  Table", the group above it in the same kind.
  EXPECT_TRUE(ioconfig::MoveAutoMapGroupUp(table, 15));
  EXPECT_EQ(table.groups[14].name, "DInValue");

  ASSERT_TRUE(ioconfig::StoreAutoMapSettings(db_.User(), userdb::kModbusDefault, table));
  // Range 5, follow on (-1), minimum (0). MapOrder is twice (position + 1): position 14 gives 30.
  EXPECT_EQ(Rows("SELECT OsrRange, StartAddr, Allocate, MapOrder FROM TempAutomap WHERE Description = 'DInValue' AND "
                 "SystemID = " + Id(userdb::kModbusDefault)),
            std::vector<std::string>{"5|-1|0|30"});
  // One row per group, and no rows for any other system in this database.
  EXPECT_EQ(testsupport::QueryInt(db_.User(), "SELECT COUNT(*) FROM TempAutomap"), 16);
  // Built again from the stored rows, the table is the same.
  const AutoMapGroupTable again = Build();
  for (int p = 0; p < 16; ++p) EXPECT_EQ(again.groups[p].name, table.groups[p].name) << p;
}

// Gives both the default and the V1 Modbus systems a mapping at 10500 and a playback row for their
// DI. A run on the default system can then be checked against the untouched V1 rows.
class AutoMapPerformTest : public AutoMapSystemTest {
protected:
  void SetUp() override {
    // The system had one mapping and playback; so has another system.
    for (int system : {userdb::kModbusDefault, userdb::kModbusV1}) {
      db_.AddMapping(db_.ParamId(system, "DI", "value"), 10500);
      db_.AddPlayback(db_.IoId(system, "DI"), 3);
    }
    desired_ = db_.ParamId(userdb::kModbusDefault, "DO", "desired");
  }
  // The V1 system's mapping rows followed by its playback rows. After SetUp this is one of each.
  std::vector<std::string> OtherSystemRows() {
    const std::string other = Id(userdb::kModbusV1);
    auto rows = Rows("SELECT IOParamID, Access, ADDR FROM TempMODBUSMap WHERE IOParamID IN (SELECT IOParamID FROM "
                     "TempIOParams JOIN TempIOs USING (IOID) JOIN TempBaseUnit USING (UnitID) WHERE SystemID = " +
                     other + ") ORDER BY ADDR");
    auto playback = Rows("SELECT * FROM TempPlayback WHERE IOID IN (SELECT IOID FROM TempIOs JOIN TempBaseUnit USING "
                         "(UnitID) WHERE SystemID = " + other + ")");
    rows.insert(rows.end(), playback.begin(), playback.end());
    return rows;
  }
  // Each mapped parameter of the default system as "name@address", in address order.
  std::vector<std::string> SystemMap() {
    return Rows("SELECT p.ParamName || '@' || m.ADDR FROM TempMODBUSMap AS m JOIN TempIOParams AS p USING (IOParamID) "
                "JOIN TempIOs USING (IOID) JOIN TempBaseUnit USING (UnitID) WHERE SystemID = " +
                Id(userdb::kModbusDefault) + " ORDER BY m.ADDR");
  }

  int desired_ = 0;
};

TEST_F(AutoMapPerformTest, TheWarningIsAskedAndThePlannedAddressesAreWritten) {
  AutoMapGroupTable table = Build();
  ASSERT_TRUE(table.hadMappings);
  // A start already passed: a problem the warning names.
  AutoMapGroupRecord& value = table.groups[3];
  value.followOn = false;
  value.startAddress = 10001;
  ioconfig::PlanAutoMapLayout(table, ioconfig::AutoMapRanges::Defaults());
  const std::vector<std::string> other = OtherSystemRows();
  ASSERT_EQ(other.size(), 2u);

  testsupport::ScriptedUi script;
  // The boxes are expected in this order with these answers. Yes to the warning lets the run go
  // ahead.
  script.ExpectBox(
      "Please be aware that the AutoMap process will erase all previous mapping. \n\nSome user AutoMap settings are "
      "not workable:\n\nUser Start Address ignored (already passed address)\n\nPlease check that resulting Start and "
      "End addresses are suitable, \n or else modify your settings or re-order the parameters.\n\nDo you want to "
      "perform AutoMap now?",
      ui::IDYES);
  script.ExpectBox("AutoMap completed.", ui::IDOK);
  EXPECT_EQ(ioconfig::PerformAutoMap(Db(), userdb::kModbusDefault, table, ioconfig::AutoMapRanges::Defaults()),
            ioconfig::AutoMapRun::kDone);

  const std::vector<std::string> map = SystemMap();
  // Every planned address and nothing else: the old mapping at 10500 is
  // gone; Word Read groups planned from 30001 are stored from 50001.
  EXPECT_EQ(map, (std::vector<std::string>{"desired@1", "actual@10001", "any_error@10002", "value@10003", "value@10004",
                                           "drilldown@40001", "count@50001", "count@50002", "period@50003",
                                           "period@50004", "bitmap_sizes@50005", "avail_units@50010",
                                           "ZerulTable@50026"}));
  EXPECT_EQ(Group(table, "ZerulTable").startText.str(), "30026");
  // The value must match the text of the start that was asked for, even though the plan placed the
  // group at 10003.
  EXPECT_EQ(Group(table, "DInValue").mapText.str(), "(10001)");
  // The run also removes this system's playback rows, while the V1 system's rows stay as they
  // were.
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM TempPlayback WHERE IOID = " + Id(db_.IoId(userdb::kModbusDefault, "DI"))),
            std::vector<std::string>{"0"});
  EXPECT_EQ(OtherSystemRows(), other);
  EXPECT_EQ(testsupport::QueryInt(db_.User(), "SELECT COUNT(*) FROM TempAutomap WHERE SystemID = " +
                                                  Id(userdb::kModbusDefault)),
            16);
  // The flag is cleared after a completed run, so the next run need not warn about erasing a
  // mapping.
  EXPECT_FALSE(table.hadMappings);
}

TEST_F(AutoMapPerformTest, DesiredOutputsThatAreLinkTargetsGetNoAddress) {
  db_.AddLink(db_.ParamId(userdb::kModbusDefault, "DI", "value"), desired_);
  AutoMapGroupTable table = Build();
  // WriteAutoMapLayout writes the planned layout directly, with no boxes.
  ASSERT_TRUE(ioconfig::WriteAutoMapLayout(Db(), userdb::kModbusDefault, table));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM TempMODBUSMap WHERE IOParamID = " + Id(desired_)),
            std::vector<std::string>{"0"});
  // The same output's 'actual' is still placed.
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM TempMODBUSMap WHERE IOParamID = " +
                 Id(db_.ParamId(userdb::kModbusDefault, "DO", "actual"))),
            std::vector<std::string>{"1"});
}

TEST_F(AutoMapPerformTest, OneBitInputsInAWordRangeTakeAWordEachAsPlanned) {
  AutoMapGroupTable table = Build();
  // "DI  Value" to Word Read: behind "Zerul  Table", which ends at 30057.
  ioconfig::AutoMapGroupEdit edit{true, true, 0, true, 5, 0};
  const int at = ioconfig::ApplyAutoMapGroupEdit(table, 3, edit).position;
  ioconfig::PlanAutoMapLayout(table, ioconfig::AutoMapRanges::Defaults());
  // The group placed behind "Zerul  Table" starts at 30058. Its two one-bit inputs take a word
  // each, so it ends at 30059.
  EXPECT_EQ(table.groups[at].startText.str(), "30058");
  EXPECT_EQ(table.groups[at].endText.str(), "30059");
  ASSERT_TRUE(ioconfig::WriteAutoMapLayout(Db(), userdb::kModbusDefault, table));
  const std::vector<std::string> map = SystemMap();
  // Stored 20000 higher, like the other Word Read groups, so the planned 30058 and 30059 are
  // written as 50058 and 50059.
  EXPECT_EQ(std::vector<std::string>(map.end() - 2, map.end()), (std::vector<std::string>{"value@50058", "value@50059"}));
}

TEST_F(AutoMapPerformTest, AFailedRunChangesNothingAndIsReported) {
  AutoMapGroupTable table = Build();
  const std::vector<std::string> before = testsupport::DumpTables(db_.User(), "TempMODBUSMap");
  const std::vector<std::string> playback = testsupport::DumpTables(db_.User(), "TempPlayback");
  const std::vector<std::string> settings = testsupport::DumpTables(db_.User(), "TempAutomap");
  // A trigger in the file, so that the scratch connection's insert meets it too.
  db_.Exec("CREATE TRIGGER Refuse BEFORE INSERT ON TempMODBUSMap WHEN NEW.ADDR = 10002 BEGIN SELECT "
           "RAISE(ABORT, 'refused'); END");
  testsupport::ScriptedUi script;
  // With no unworkable settings, the warning has no problem section.
  script.ExpectBox(
      "Please be aware that the AutoMap process will erase all previous mapping. \n\nDo you want to perform AutoMap "
      "now?",
      ui::IDYES);
  script.ExpectBox("AutoMap failed, no changes commited to database. 1", ui::IDOK);
  EXPECT_EQ(ioconfig::PerformAutoMap(Db(), userdb::kModbusDefault, table, ioconfig::AutoMapRanges::Defaults()),
            ioconfig::AutoMapRun::kFailed);
  EXPECT_EQ(testsupport::DumpTables(db_.User(), "TempMODBUSMap"), before);
  EXPECT_EQ(testsupport::DumpTables(db_.User(), "TempPlayback"), playback);
  EXPECT_EQ(testsupport::DumpTables(db_.User(), "TempAutomap"), settings);
  // A failed run leaves the flag set, because the old mapping is still there.
  EXPECT_TRUE(table.hadMappings);
}

TEST_F(AutoMapPerformTest, NoWithNothingToMapChangesNothing) {
  AutoMapGroupTable table = Build();
  // With every group disabled, the box shows kNothingToAutoMapText in place of the warning.
  // Answering No declines the run.
  for (AutoMapGroupRecord& g : table.groups) g.enabled = false;
  const std::vector<std::string> before = testsupport::DumpTables(db_.User(), "Temp%");
  testsupport::ScriptedUi script;
  script.ExpectBox(ioconfig::kNothingToAutoMapText, ui::IDNO);
  EXPECT_EQ(ioconfig::PerformAutoMap(Db(), userdb::kModbusDefault, table, ioconfig::AutoMapRanges::Defaults()),
            ioconfig::AutoMapRun::kDeclined);
  // Every table whose name starts with Temp is compared, not only the mapping tables.
  EXPECT_EQ(testsupport::DumpTables(db_.User(), "Temp%"), before);
}

}  // namespace
