// The address-list builder on the standard user database with the built
// catalogue: lists completed in the user file on connections of the
// builder's own, range tables copied from them, stop requests, pickers and
// damaged or foreign input.
#include <gtest/gtest.h>

#include <string>

#include "configdb/userdb/address_list_job.h"
#include "ioconfig/addressing/ranges/address_list_builder.h"
#include "ioconfig/addressing/ranges/range_tables.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/user_db_fixture.h"

using namespace ioconfig;
using testsupport::QueryInt;
using testsupport::QueryRows;
using testsupport::QueryText;
using testsupport::TableExists;

namespace {

// Lists every table in the scratch connection except SQLite's own internal ones, so the range
// checks can walk all range tables without naming them.
constexpr const char* kRangeTables = "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'";

class AddressListBuilderTest : public ::testing::Test {
protected:
  // Sets both paths on every call, so the job always points at the fixture's files. The runner
  // keeps ownership of the job that is returned.
  configdb::AddressListJob& Job() {
    runner_.Job().userPath = db_.UserPath();
    runner_.Job().cataloguePath = db_.CataloguePath();
    return runner_.Job();
  }
  // Runs the builder as preparation does for the load job: inline.
  int RunInline() {
    // Called only so that both paths are set before the inline run.
    Job();
    return runner_.RunInline();
  }
  std::string FileBytes() {
    std::string bytes;
    // EXPECT rather than ASSERT, because ASSERT only works in functions returning void. On a
    // failed read the empty string is returned, and the comparison that follows fails.
    EXPECT_TRUE(platform::ReadWholeFile(db_.UserPath(), bytes));
    return bytes;
  }
  // A second connection can take the write lock and commit: nobody was left
  // inside a transaction.
  void ExpectFileWritable() {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db_.UserPath().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, so this returns busy instead of OK while
    // another connection still holds a write transaction on the file.
    EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; CREATE TABLE Probe (x); DROP TABLE Probe; COMMIT", nullptr, nullptr,
                           nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);
  }
  // Lists of old programs named each address by its native number.
  void WriteAddressBasedModbusNames() {
    // For a = 1..60000, (a - 1) / 10000 % 2 flips every 10000 addresses: 1..10000 are W,
    // 10001..20000 are R, 20001..30000 are W, and so on. For 20002, 20001 / 10000 = 2 and 2 % 2 =
    // 0, so the row is written as 'MODBUS Output 20002'.
    db_.Exec(
        "WITH RECURSIVE n(a) AS (SELECT 1 UNION ALL SELECT a + 1 FROM n WHERE a < 60000) "
        "INSERT INTO MODBUSAddrList (Address, Access, Name) SELECT a, CASE WHEN (a - 1) / 10000 % 2 = 0 THEN 'W' ELSE "
        "'R' END, 'MODBUS ' || CASE WHEN (a - 1) / 10000 % 2 = 0 THEN 'Output ' ELSE 'Input ' END || a FROM n");
  }
  void CreateModbusList() {
    // IF NOT EXISTS leaves a list the builder already made as it is.
    db_.Exec(
        "CREATE TABLE IF NOT EXISTS MODBUSAddrList (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Address INTEGER, "
        "Access CHAR(1), Name CHAR(30))");
  }
  std::string Name(const std::string& list, int address) {
    // The list name and the address are pasted into the SQL text, so callers pass only the fixed
    // list names used here.
    return QueryText(db_.User(), "SELECT Name FROM " + list + " WHERE Address = " + std::to_string(address));
  }

  testsupport::UserDbFixture db_;
  configdb::AddressListRunner runner_;
  // Shared with the runner, so the test can still read LastReport and set the range observer after
  // handing the builder over.
  std::shared_ptr<BusAddressListBuilder> builder_ = std::make_shared<BusAddressListBuilder>();
  // Installs the builder before every test body, including the one that calls Run directly.
  void SetUp() override { runner_.SetBuilder(builder_); }
};

TEST_F(AddressListBuilderTest, FreshDatabaseGetsEveryListOnAThreadAndRangeTablesCopiedFromThem) {
  Job();
  ASSERT_TRUE(runner_.Start());
  // The editor polls the state word, then fills its range tables.
  while (runner_.State() != configdb::kAddressListFinished) platform::GetClock().Sleep(10);
  // Stop is called only after the state reads finished, so the thread has ended before the file is
  // inspected.
  runner_.Stop();
  EXPECT_EQ(builder_->LastReport().rangesBuilt, 14);
  // 64832 is the sum of the five list counts checked below: 60000 + 4096 + 512 + 128 + 96.
  EXPECT_EQ(builder_->LastReport().rowsWritten, 64832);
  EXPECT_FALSE(builder_->LastReport().namesRenumbered);

  sqlite3* user = db_.User();
  EXPECT_EQ(QueryInt(user, "SELECT COUNT(*) FROM MODBUSAddrList"), 60000);
  EXPECT_EQ(QueryInt(user, "SELECT COUNT(*) FROM IVC_MUXAddrList"), 4096);
  EXPECT_EQ(QueryInt(user, "SELECT COUNT(*) FROM IVC_PROAddrList"), 512);
  EXPECT_EQ(QueryInt(user, "SELECT COUNT(*) FROM IVC_64AddrList"), 128);
  EXPECT_EQ(QueryInt(user, "SELECT COUNT(*) FROM Parallel_ControllerAddrList"), 96);
  EXPECT_EQ(Name("MODBUSAddrList", 30001), "MODBUS Input 1");
  EXPECT_EQ(Name("MODBUSAddrList", 40001), "MODBUS Output 1");
  EXPECT_EQ(Name("IVC_PROAddrList", 10769), "IVC PRO Input 1");
  EXPECT_EQ(Name("IVC_64AddrList", 10832), "IVC 64 Input 64");
  // One index per list: five lists, so five names ending in AddrList_INDEX.
  EXPECT_EQ(QueryRows(user, "SELECT name FROM sqlite_master WHERE name LIKE '%AddrList_INDEX' ORDER BY name").size(), 5u);

  sqlite3* scratch = db_.Scratch();
  // FillRangeTables returns 0 when it copied the ranges. It returns 1 in the test whose catalogue
  // has no range view.
  ASSERT_EQ(FillRangeTables(scratch), 0);
  EXPECT_EQ(QueryText(scratch, "SELECT COUNT(*), MIN(ADDR), MAX(ADDR) FROM IVC_MUX_BIT_R"), "2048|16145|18192");
  EXPECT_EQ(QueryText(scratch, "SELECT Name, Channel FROM IVC_MUX_BIT_R WHERE ADDR = 16145"), "IVC 1 Input 1|1");
  // IDs run 1..N in address order, so channel 2 point 1 is row 257, after the 256 points of
  // channel 1.
  EXPECT_EQ(QueryText(scratch, "SELECT Name, Channel, ID FROM IVC_MUX_BIT_R WHERE ADDR = 16401"), "IVC 2 Input 1|2|257");
  EXPECT_EQ(QueryText(scratch, "SELECT Name, Channel FROM IVC_MUX_BIT_W WHERE ADDR = 2048"), "IVC 8 Output 256|8");
  const std::vector<std::string> parallel = QueryRows(scratch, "SELECT ID, ADDR, Name FROM Parallel_Controller_BIT_W");
  ASSERT_EQ(parallel.size(), 48u);
  EXPECT_EQ(parallel.front(), "1|1|Parallel Controller Input 1");
  EXPECT_EQ(parallel.back(), "48|48|Parallel Controller Input 48");
  EXPECT_EQ(QueryText(scratch, "SELECT Name FROM Parallel_Controller_BIT_R WHERE ADDR = 10001"),
            "Parallel Controller Output 1");
  // Every range, in address order with IDs 1..N, as many rows as the lists.
  long long total = 0;
  for (const std::string& table : QueryRows(scratch, kRangeTables)) {
    // MAX(ID) = COUNT(*) evaluates to 1 when true, so "1|1" means the IDs start at 1 and end at
    // the row count. With unique IDs, that means 1..N with no gaps.
    EXPECT_EQ(QueryText(scratch, "SELECT MIN(ID), MAX(ID) = COUNT(*) FROM " + table), "1|1") << table;
    // The self-join pairs each row with the row of the next ID and counts pairs whose address does
    // not rise. A count of 0 means strictly increasing addresses.
    EXPECT_EQ(QueryInt(scratch, "SELECT COUNT(*) FROM " + table + " AS a JOIN " + table +
                                    " AS b ON b.ID = a.ID + 1 WHERE b.ADDR <= a.ADDR"),
              0)
        << table;
    total += QueryInt(scratch, "SELECT COUNT(*) FROM " + table);
  }
  EXPECT_EQ(total, 64832);
  EXPECT_TRUE(TableExists(scratch, "MODBUS_WORD_R"));
  // Fourteen indexes, one for each range table built.
  EXPECT_EQ(QueryInt(scratch, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index'"), 14);
}

TEST_F(AddressListBuilderTest, ASecondRunBuildsNothingAndLeavesTheFileAlone) {
  ASSERT_EQ(RunInline(), kBuildDone);
  // The whole file is compared byte for byte, so any write by the second run fails the test, not
  // only a changed row.
  const std::string before = FileBytes();
  ASSERT_EQ(RunInline(), kBuildDone);
  EXPECT_EQ(runner_.State(), configdb::kAddressListFinished);
  EXPECT_EQ(builder_->LastReport().rangesBuilt, 0);
  EXPECT_EQ(builder_->LastReport().rangesComplete, 14);
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(AddressListBuilderTest, AddressBasedModbusNamesAreRenamedOnce) {
  CreateModbusList();
  // Fills the list with names numbered by native address before the builder first opens the file.
  WriteAddressBasedModbusNames();
  ASSERT_EQ(RunInline(), kBuildDone);
  EXPECT_TRUE(builder_->LastReport().namesRenumbered);
  EXPECT_EQ(builder_->LastReport().rangesComplete, 6);  // the MODBUS ranges are not written again
  // The expected names fit eight names per byte address: 20002 becomes 9, and (21250 − 20001) × 8
  // + 1 = 9993. 21251 is the first byte output whose name stays as written.
  EXPECT_EQ(Name("MODBUSAddrList", 20002), "MODBUS Output 9");
  EXPECT_EQ(Name("MODBUSAddrList", 21250), "MODBUS Output 9993");
  EXPECT_EQ(Name("MODBUSAddrList", 21251), "MODBUS Output 21251");
  // Byte inputs count the same way from 10001: 10001 + (30002 − 30001) × 8 = 10009.
  EXPECT_EQ(Name("MODBUSAddrList", 30002), "MODBUS Input 10009");
  EXPECT_EQ(Name("MODBUSAddrList", 50001), "MODBUS Input 30001");
  // Address 12 lies in the bit outputs and keeps its name.
  EXPECT_EQ(Name("MODBUSAddrList", 12), "MODBUS Output 12");

  ASSERT_EQ(RunInline(), kBuildDone);
  // The renaming happens once. On the second run, names already renumbered stay as they are.
  EXPECT_FALSE(builder_->LastReport().namesRenumbered);
  EXPECT_EQ(Name("MODBUSAddrList", 20002), "MODBUS Output 9");
  EXPECT_EQ(Name("MODBUSAddrList", 50001), "MODBUS Input 30001");
}

TEST_F(AddressListBuilderTest, AStopDuringTheThirdRangeFinishesItAndGoesNoFurther) {
  CreateModbusList();
  WriteAddressBasedModbusNames();
  configdb::AddressListJob& job = Job();
  // The observer gets a zero-based range index, so 2 is the third range. The stop request lands
  // while that range is being written.
  builder_->SetRangeObserver([&job](int range) {
    if (range == 2) job.state.store(configdb::kAddressListStopRequested);
  });
  // Run is called without the runner, so the test sets the running state itself first.
  job.state.store(configdb::kAddressListRunning);
  EXPECT_EQ(builder_->Run(&job), kBuildStopped);
  // A stopped run still ends in the finished state, which is what the editor's poll waits for.
  EXPECT_EQ(job.state.load(), configdb::kAddressListFinished);
  // The catalogue's third range is the IVC PRO outputs: written whole.
  EXPECT_EQ(QueryInt(db_.User(), "SELECT COUNT(*) FROM IVC_PROAddrList WHERE Access = 'W'"), 256);
  EXPECT_FALSE(TableExists(db_.User(), "IVC_64AddrList"));
  EXPECT_FALSE(builder_->LastReport().namesRenumbered);
  // Renaming had not run before the stop, so the helper's name is unchanged.
  EXPECT_EQ(Name("MODBUSAddrList", 20002), "MODBUS Output 20002");

  sqlite3* scratch = db_.Scratch();
  ASSERT_EQ(FillRangeTables(scratch), 0);
  // Range tables exist only for lists completed before the stop. None exist for the later ranges
  // or for the MUX bit inputs.
  for (const char* table : {"MODBUS_BIT_W", "IVC_MUX_BIT_W", "IVC_PRO_BIT_W"}) EXPECT_TRUE(TableExists(scratch, table));
  for (const char* table : {"IVC_64_BIT_W", "Parallel_Controller_BIT_W", "IVC_MUX_BIT_R"}) {
    EXPECT_FALSE(TableExists(scratch, table)) << table;
  }

  // The next run completes what the stop left.
  builder_->SetRangeObserver({});
  ASSERT_EQ(RunInline(), kBuildDone);
  EXPECT_EQ(builder_->LastReport().rangesBuilt, 6);  // the MODBUS lists were complete from the start
  EXPECT_EQ(QueryInt(db_.User(), "SELECT COUNT(*) FROM IVC_64AddrList"), 128);
  // The completing run is the one that renames the address-based names.
  EXPECT_TRUE(builder_->LastReport().namesRenumbered);
}

TEST_F(AddressListBuilderTest, APickerTouchesNothing) {
  const std::string before = FileBytes();
  Job().skip = true;
  EXPECT_EQ(runner_.RunInline(), kBuildDone);
  EXPECT_EQ(runner_.State(), configdb::kAddressListFinished);
  // A skipped run counts no range as either built or complete.
  EXPECT_EQ(builder_->LastReport().rangesBuilt + builder_->LastReport().rangesComplete, 0);
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(AddressListBuilderTest, AListAKilledRunLeftHalfBuiltIsCompleted) {
  ASSERT_EQ(RunInline(), kBuildDone);
  // Removes 5000 rows from the middle of the MODBUS bit inputs, 10001..20000.
  db_.Exec("DELETE FROM MODBUSAddrList WHERE Address BETWEEN 15001 AND 20000");
  // Removes channels 6 to 8 of the MUX inputs: 3 × 256 = 768 rows.
  db_.Exec("DELETE FROM IVC_MUXAddrList WHERE Channel > 5 AND Access = 'R'");
  // A channel lost is as good as a row lost.
  db_.Exec("UPDATE IVC_MUXAddrList SET Channel = NULL WHERE Address = 7");
  ASSERT_EQ(RunInline(), kBuildDone);
  // Three ranges are rebuilt: the MODBUS bit inputs, the MUX inputs, and the MUX outputs that hold
  // address 7.
  EXPECT_EQ(builder_->LastReport().rangesBuilt, 3);
  EXPECT_EQ(QueryInt(db_.User(), "SELECT COUNT(*) FROM MODBUSAddrList"), 60000);
  EXPECT_EQ(QueryInt(db_.User(), "SELECT COUNT(DISTINCT Address) FROM MODBUSAddrList"), 60000);
  // A refilled row gets a fresh-build name: 17000 − 10000 = 7000.
  EXPECT_EQ(Name("MODBUSAddrList", 17000), "MODBUS Input 7000");
  EXPECT_EQ(QueryText(db_.User(), "SELECT COUNT(*), COUNT(DISTINCT Address) FROM IVC_MUXAddrList WHERE Access = 'R'"),
            "2048|2048");
  // Address 7 is output channel 1, point 7, so its channel is restored to 1.
  EXPECT_EQ(QueryText(db_.User(), "SELECT Channel FROM IVC_MUXAddrList WHERE Address = 7"), "1");
}

TEST_F(AddressListBuilderTest, ARangeTableIsReplacedOnlyFromACompleteList) {
  ASSERT_EQ(RunInline(), kBuildDone);
  sqlite3* scratch = db_.Scratch();
  ASSERT_EQ(FillRangeTables(scratch), 0);
  // One address of the bit outputs carries the wrong access, another list
  // lacks a row: their tables keep what they held.
  db_.Exec("UPDATE MODBUSAddrList SET Access = 'R' WHERE Address = 5000");
  // 10800 lies in the IVC 64 inputs, 10769..10832.
  db_.Exec("DELETE FROM IVC_64AddrList WHERE Address = 10800");
  // Damages three range tables so the second fill shows which ones it replaces.
  ASSERT_EQ(sqlite3_exec(scratch,
                         "DELETE FROM MODBUS_BIT_W WHERE ADDR > 3; DELETE FROM IVC_64_BIT_R; UPDATE MODBUS_WORD_R SET "
                         "Name = 'stale'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_EQ(FillRangeTables(scratch), 0);
  // Still 3 rows: the bit output list is incomplete, so its table is left as it was.
  EXPECT_EQ(QueryInt(scratch, "SELECT COUNT(*) FROM MODBUS_BIT_W"), 3);
  EXPECT_EQ(QueryInt(scratch, "SELECT COUNT(*) FROM IVC_64_BIT_R"), 0);
  // The word input list is complete, so its table is rebuilt and the stale names are gone.
  EXPECT_EQ(QueryInt(scratch, "SELECT COUNT(*) FROM MODBUS_WORD_R WHERE Name = 'stale'"), 0);
  EXPECT_TRUE(sqlite3_get_autocommit(scratch));
}

TEST_F(AddressListBuilderTest, AFailedRangeIsUndoneWholeAndLeavesNoTransactionOpen) {
  ASSERT_EQ(RunInline(), kBuildDone);
  // Address 100 is one of the 256 IVC PRO outputs, so this leaves 255.
  db_.Exec("DELETE FROM IVC_PROAddrList WHERE Address = 100");
  // Empties a later range's list, to show whether the run went past the failure.
  db_.Exec("DELETE FROM IVC_64AddrList");
  // A list that cannot take a row partway through the range.
  db_.Exec("CREATE TRIGGER Refuse BEFORE INSERT ON IVC_PROAddrList WHEN NEW.Address = 200 BEGIN SELECT "
           "RAISE(ABORT, 'refused'); END");
  // Closes the fixture's connections, so only the builder's connection is on the file during the
  // run.
  db_.CloseConnections();
  EXPECT_EQ(RunInline(), kBuildWriteFailed);
  EXPECT_EQ(runner_.State(), configdb::kAddressListFinished);
  ExpectFileWritable();
  // The old rows of the range are back and the ranges after it were left.
  EXPECT_EQ(QueryInt(db_.User(), "SELECT COUNT(*) FROM IVC_PROAddrList WHERE Access = 'W'"), 255);
  // Still empty: no range after the failed one was written.
  EXPECT_EQ(QueryInt(db_.User(), "SELECT COUNT(*) FROM IVC_64AddrList"), 0);
}

TEST_F(AddressListBuilderTest, ACatalogueWithoutTheRangeViewGivesOneAndFinishes) {
  {
    sqlite3* catalogue = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db_.CataloguePath().c_str(), &catalogue, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Removes the catalogue view that supplies the ranges.
    ASSERT_EQ(sqlite3_exec(catalogue, "DROP VIEW MapAddressRangeView", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(catalogue);
  }
  EXPECT_EQ(RunInline(), kBuildNoRanges);
  EXPECT_EQ(runner_.State(), configdb::kAddressListFinished);
  ExpectFileWritable();
  // With no ranges, the fill returns 1 and creates nothing in the scratch database.
  EXPECT_EQ(FillRangeTables(db_.Scratch()), 1);
  EXPECT_EQ(QueryInt(db_.Scratch(), "SELECT COUNT(*) FROM sqlite_master"), 0);
}

TEST_F(AddressListBuilderTest, RangesOfABusTypeNobodyKnowsAreLeftOut) {
  {
    sqlite3* catalogue = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db_.CataloguePath().c_str(), &catalogue, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Bus type 9 has SQL text as its name and eight bit outputs, 1..8.
    ASSERT_EQ(sqlite3_exec(catalogue,
                           "INSERT INTO BusTypes (BusTypeID, BUSType) VALUES (9, 'X; DROP TABLE Systems'); "
                           "INSERT INTO BusParamsCombinations (BusTypeID, ParamID, Start, End) VALUES (9, 1, 1, 8); "
                           "INSERT INTO MapIOType (BusTypeID, DataType, Access, AddrOffset) VALUES (9, 'BIT', 'W', 0)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(catalogue);
  }
  EXPECT_EQ(RunInline(), kBuildDone);
  // Still fourteen: the unknown bus type is skipped.
  EXPECT_EQ(builder_->LastReport().rangesBuilt, 14);
  // Systems keeps its eight rows, so the bus type name never ran as SQL.
  EXPECT_EQ(QueryInt(db_.User(), "SELECT COUNT(*) FROM Systems"), 8);
  ASSERT_EQ(FillRangeTables(db_.Scratch()), 0);
  EXPECT_EQ(QueryRows(db_.Scratch(), kRangeTables).size(), 14u);
  EXPECT_EQ(LookupAddressName(db_.User(), "X; DROP TABLE Systems", 1, "W"), "");
}

TEST_F(AddressListBuilderTest, AddressNamesAreLookedUpByAbsoluteListAddress) {
  ASSERT_EQ(RunInline(), kBuildDone);
  struct Case {
    const char* bus;
    int address;
    const char* access;
    const char* name;
  };
  // Bus names match in any case. The access must fit the address's range: 30001 is not an output.
  // Address 1 is not a MUX input, and ELGAL has no list to search.
  const Case cases[] = {
      {"IVC MUX", 16401, "R", "IVC 2 Input 1"}, {"IVC MUX", 257, "W", "IVC 2 Output 1"},
      {"ivc mux", 2048, "W", "IVC 8 Output 256"}, {"MODBUS", 30001, "R", "MODBUS Input 1"},
      {"MODBUS", 30001, "W", ""},               {"IVC PRO", 10769, "R", "IVC PRO Input 1"},
      {"IVC MUX", 1, "R", ""},                  {"ELGAL", 1, "W", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LookupAddressName(db_.User(), c.bus, c.address, c.access), c.name) << c.bus << " " << c.address;
  }
  // Through the scratch connection the user database's list is found as well.
  EXPECT_EQ(LookupAddressName(db_.Scratch(), "Parallel Controller", 10048, "R"), "Parallel Controller Output 48");
}

}  // namespace
