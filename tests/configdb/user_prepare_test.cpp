// Preparation and upgrade of user databases: a new file, a hand-made legacy
// file, a second preparation, a picker, steps that fail midway and files
// from elsewhere.
#include <algorithm>
#include <atomic>
#include <sstream>

#include "configdb/utilities/crc32.h"
#include "configdb/userdb/user_schema.h"
#include "tests/configdb/prepare_fixture.h"

using namespace configdb;
using namespace preptest;

namespace {

// Tables, columns with types, indexes and views; Temp tables apart.
std::vector<std::string> DumpSchema(sqlite3* db, bool withTemp) {
  std::vector<std::string> lines;
  for (const std::string& row :
       Rows(db, "SELECT type, name, tbl_name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name")) {
    const std::string type = row.substr(0, row.find('|'));
    std::string rest = row.substr(row.find('|') + 1);
    const std::string name = rest.substr(0, rest.find('|'));
    const bool workingCopy = name.rfind("Temp", 0) == 0 && name != "Templates" && name != "TemplateParams";
    if (!withTemp && workingCopy) continue;
    std::string line = type + " " + name;
    if (type == "table") {
      std::string list;
      for (const std::string& column : Rows(db, "SELECT name, type FROM pragma_table_info('" + name + "')")) {
        std::string text = column;
        std::replace(text.begin(), text.end(), '|', ' ');
        list += (list.empty() ? " " : ", ") + text;
      }
      line += ":" + list;
    } else if (type == "index") {
      line += ": " + rest.substr(rest.find('|') + 1) + " (";
      std::string list;
      for (const std::string& column : Rows(db, "SELECT name FROM pragma_index_info('" + name + "')")) {
        list += (list.empty() ? "" : ", ") + column;
      }
      line += list + ")";
    }
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The stored reference of a new database, without the address lists, which
// the address-list builder makes.
std::vector<std::string> ReferenceWithoutAddressLists() {
  std::vector<std::string> lines;
  std::istringstream in(ReadText(DataPath("user_schema_reference.txt")));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line.find("AddrList") != std::string::npos) continue;
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::map<std::string, int> RowCounts(sqlite3* db) {
  std::map<std::string, int> counts;
  for (const std::string& table : Rows(db, "SELECT name FROM sqlite_master WHERE type = 'table'")) {
    counts[table] = QueryInt(db, "SELECT COUNT(*) FROM \"" + table + "\"");
  }
  return counts;
}

uint32_t FileCrc(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(path, bytes));
  return Crc32Update(0, bytes.data(), bytes.size());
}

TEST_F(PrepareTest, NewEmptyDatabaseGetsTheWholeSchemaAndEveryUpgradeStep) {
  Open();
  PrepareStats stats;
  EXPECT_EQ(Prepare(true, &stats), 0);
  EXPECT_TRUE(boxes_.Shown().empty());

  EXPECT_EQ(Rows(Db(), "SELECT SysDBVersion, CorvaneVersion FROM DBHistory ORDER BY ID"),
            (std::vector<std::string>{"1.05|~", "1.06|~", "1.07|~", "1.08|~", "1.09|~", "1.10|3.26.42",
                                      "1.11|3.26.42", "1.12|3.26.42"}));
  EXPECT_EQ(DumpSchema(Db(), false), ReferenceWithoutAddressLists());
  // Every working copy has the columns of its table.
  const std::vector<CString> prefixes = {"ELGAL", "IVC_64", "IVC_MUX", "IVC_PRO", "MODBUS", "Parallel_Controller"};
  for (const CString& table : WorkingCopyTables(prefixes)) {
    EXPECT_EQ(Columns(Db(), "Temp" + table.str()), Columns(Db(), table.str())) << table.str();
  }
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM pragma_database_list WHERE name = 'SysDB'"), 1);
  ASSERT_NE(set_->CurrentScratch(), nullptr);

  // The builder ran on its own thread and, having no work yet, finished.
  EXPECT_TRUE(stats.builderOnThread);
  runner_.Stop();
  EXPECT_EQ(runner_.State(), kAddressListFinished);
  EXPECT_EQ(runner_.Job().userPath, UserPath());
  EXPECT_FALSE(runner_.Job().skip);
  EXPECT_EQ(SqlLogFailureCount(), 0u) << SqlLogNewest();
}

// A builder that only builds one scratch list through the connection it was
// lent, on its own thread, and notes what it saw.
class ScratchListBuilder final : public AddressListBuilder {
public:
  int Run(AddressListJob* job) override {
    if (job->scratch) {
      built = SqlExec(job->scratch.get(), "CREATE TABLE LIST1 (Address INTEGER)", __LINE__) == 0 &&
              SqlExec(job->scratch.get(), "INSERT INTO LIST1 VALUES (40001)", __LINE__) == 0;
    }
    job->state.store(kAddressListFinished);
    return 0;
  }
  std::atomic<bool> built{false};
};

TEST_F(PrepareTest, TheBuilderWorksInTheLentScratchDatabaseAndTheLeaseEndsWithItsRun) {
  Open();
  auto builder = std::make_shared<ScratchListBuilder>();
  runner_.SetBuilder(builder);
  PrepareStats stats;
  EXPECT_EQ(Prepare(true, &stats), 0);
  EXPECT_TRUE(stats.builderOnThread);
  runner_.Stop();
  EXPECT_TRUE(builder->built);
  EXPECT_FALSE(runner_.Job().scratch) << "the lease outlived the builder's run";
  EXPECT_EQ(SqlQueryInt(set_->CurrentScratch(), "SELECT Address FROM LIST1", __LINE__), 40001);
}

class LegacyTest : public PrepareTest {
protected:
  void SetUp() override {
    PrepareTest::SetUp();
    WriteUserDb(ReadText(DataPath("legacy_user_db.sql")));
  }
};

TEST_F(LegacyTest, UpgradeAddsColumnsInStepOrderAndRecordsEachStep) {
  Open();
  PrepareStats stats;
  EXPECT_EQ(Prepare(false, &stats), 0);
  EXPECT_TRUE(boxes_.Shown().empty());
  EXPECT_TRUE(stats.ioRefreshRan);

  EXPECT_EQ(Rows(Db(), "SELECT SysDBVersion FROM DBHistory ORDER BY ID"),
            (std::vector<std::string>{"1.02", "1.04", "1.05", "1.06", "1.07", "1.08", "1.09", "1.10", "1.11", "1.12"}));
  EXPECT_EQ(Columns(Db(), "Systems"),
            (std::vector<std::string>{"ID", "SystemID", "SystemName", "BusType", "Description", "Playback",
                                      "LastModifyTime", "LastProgSysName", "LastProgSysLMT", "LastProgDateTime",
                                      "LastProgHostESN", "SystemTypeID"}));
  EXPECT_EQ(Columns(Db(), "BaseUnit"),
            (std::vector<std::string>{"ID", "UnitID", "SystemID", "UnitType", "ESN", "Description", "Version",
                                      "ParentID", "RouteGroupNum", "IsBase", "CanBeSAF", "FirmwareName",
                                      "FirmwareVersion", "RadioPower", "ScriptSupport", "CreatedBy", "IsTemplate",
                                      "IsHost", "W2sID"}));
  const std::vector<std::string> host = Columns(Db(), "Host");
  EXPECT_EQ(std::vector<std::string>(host.end() - 15, host.end()),
            (std::vector<std::string>{"PreDef", "alias00000", "alias10000", "alias20000", "alias30000", "alias40000",
                                      "alias50000", "MODBUSPredefMode", "MaximumPeriod", "ReportDinPeriods",
                                      "DisableDataLogging", "CoilOffset", "CoilOffset2", "InputOffset",
                                      "InputOffset2"}));
  EXPECT_EQ(Columns(Db(), "IOs").back(), "TemplateID");
  EXPECT_EQ(Columns(Db(), "RouteCycles").back(), "Optimisation");
  EXPECT_EQ(QueryInt(Db(), "SELECT Optimisation FROM RouteCycles"), 1);
  for (const char* table : {"Systems", "BaseUnit", "Host", "IOs"}) {
    EXPECT_EQ(Columns(Db(), std::string("Temp") + table), Columns(Db(), table)) << table;
  }

  // Calibration parameters: renamed, and the new ones numbered after the
  // highest id (51) raw-high pairs first, in both tables.
  for (const char* table : {"IOParams", "TempIOParams"}) {
    const std::string t = table;
    EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM " + t + " WHERE ParamName IN ('calib_m', 'calib_c')"), 0);
    EXPECT_EQ(Rows(Db(), "SELECT IOParamID, ParamName, DataType FROM " + t + " WHERE IOParamID IN (37, 38, 40) ORDER BY 1"),
              (std::vector<std::string>{"37|cal_hi_raw|u16", "38|cal_lo_raw|u16", "40|cal_hi_raw|u16"}));
    EXPECT_EQ(Rows(Db(), "SELECT IOParamID, IOID, ParamName, DataType, Access, Storage FROM " + t +
                             " WHERE ParamName IN ('cal_hi_user', 'cal_lo_user') ORDER BY IOParamID"),
              (std::vector<std::string>{"52|4|cal_hi_user|s16|W|EE", "53|5|cal_hi_user|s16|W|EE",
                                        "54|4|cal_lo_user|s16|W|EE"}))
        << t;
    // Analog values are signed from step 1.07 on.
    EXPECT_EQ(Rows(Db(), "SELECT DataType FROM " + t + " WHERE IOParamID IN (36, 39)"),
              (std::vector<std::string>{"s16", "s16"}));
  }
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM MODBUSMap WHERE IOParamID = 37"), 0);
  EXPECT_EQ(QueryText(Db(), "SELECT DataType FROM IOParams WHERE IOParamID = 50"), "bitx512");
  // Analog I/Os take their catalogue version; the relay card 826 becomes version 1.
  EXPECT_EQ(Rows(Db(), "SELECT Version FROM IOs WHERE IOID IN (4, 5) ORDER BY IOID"), (std::vector<std::string>{"0", "0"}));
  EXPECT_EQ(QueryText(Db(), "SELECT Version FROM Cards WHERE CardID = 5"), "1");
  EXPECT_EQ(Rows(Db(), "SELECT Version FROM IOs WHERE IOID IN (7, 8)"), (std::vector<std::string>{"1", "1"}));

  // Every system has its host unit, saved at once, with its card 0 and status I/O.
  EXPECT_EQ(Rows(Db(), "SELECT SystemID, UnitID, UnitType, ESN, FirmwareName, FirmwareVersion FROM BaseUnit WHERE "
                       "IsHost = 1 ORDER BY SystemID"),
            (std::vector<std::string>{"1|8|769|7690000000000000|TavixHost|4.10",
                                      "2|9|769|7690000000000000|TavixHost|4.10",
                                      "3|10|769|7690000000000000|TavixHost|4.10"}));
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM BaseUnit WHERE IsHost = 0"), 7);
  EXPECT_EQ(Rows(Db(), "SELECT IOName, IOType FROM IOs WHERE UnitID = 8 AND CardID = 0"),
            (std::vector<std::string>{"Host status|INFORMATION"}));
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM Cards WHERE CardID = 0 AND CardNumber = 0 AND CardType = '769'"), 3);
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM Systems WHERE SystemTypeID = 1"), 3);

  // Direct links: the old table is split into DirectMapping and the per-bus tables.
  EXPECT_FALSE(TableExists(Db(), "DirectMap"));
  EXPECT_EQ(Rows(Db(), "SELECT FromIOParamID, ToIOParamID FROM DirectMapping ORDER BY 1"),
            (std::vector<std::string>{"30|34", "42|43", "46|47"}));
  EXPECT_EQ(Rows(Db(), "SELECT FromIOParamID FROM MODBUSDirectMap ORDER BY 1"), (std::vector<std::string>{"30", "42"}));
  EXPECT_EQ(Rows(Db(), "SELECT FromIOParamID FROM Parallel_ControllerDirectMap"), (std::vector<std::string>{"46"}));
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM IVC_PRODirectMap"), 0);
  // A mapping of another bus's parameter goes; a missing access is filled in.
  EXPECT_EQ(Rows(Db(), "SELECT IOParamID, Access FROM MODBUSMap ORDER BY 1"),
            (std::vector<std::string>{"30|R", "34|W"}));

  // Routes: the first base is the parent of every unrouted unit of its
  // system, the second base included; a unit that was its own parent has none.
  EXPECT_EQ(Rows(Db(), "SELECT UnitID, ParentID, RouteGroupNum FROM BaseUnit WHERE SystemID = 1 AND IsHost = 0 ORDER BY UnitID"),
            (std::vector<std::string>{"1|4|~", "2|1|~", "3|0|~", "4|1|~"}));
  EXPECT_EQ(QueryInt(Db(), "SELECT ParentID FROM BaseUnit WHERE UnitID = 6"), 5);
  // Flags and firmware from the catalogue.
  EXPECT_EQ(Rows(Db(), "SELECT UnitID, IsBase, CanBeSAF, ScriptSupport, FirmwareName, FirmwareVersion, CreatedBy, "
                       "IsTemplate, RadioPower FROM BaseUnit WHERE UnitID <= 4 ORDER BY UnitID"),
            (std::vector<std::string>{"1|1|0|1|TavixBase|3.20|32768|0|27", "2|0|1|1|TavixRemote|2.60|32768|0|27",
                                      "3|0|0|0|TavixDCP|2.40|32768|0|27", "4|1|0|1|TavixBase|3.20|32768|0|27"}));

  // Clean-ups: the card with a negative number and its I/O are gone; the
  // parallel controller has no playback.
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM TempCards WHERE CardID = 10"), 0);
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM TempIOs WHERE IOID = 9"), 0);
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM TempIOParams WHERE IOParamID = 45"), 0);
  EXPECT_EQ(QueryInt(Db(), "SELECT Playback FROM TempSystems WHERE SystemID = 2"), 0);
  EXPECT_EQ(Rows(Db(), "SELECT IOID FROM TempPlayback"), (std::vector<std::string>{"1"}));

  // Hosts: MODBUS host on the default alias mode, defaults of step 1.12.
  EXPECT_EQ(Rows(Db(), "SELECT PreDef, alias00000, alias10000, alias20000, alias30000, alias40000, alias50000, "
                       "MaximumPeriod FROM TempHost ORDER BY HostID"),
            (std::vector<std::string>{"2|0|0|1|10001|0|0|60", "~|~|~|~|~|~|~|30"}));
  EXPECT_EQ(Rows(Db(), "SELECT PreDef, alias20000, alias30000 FROM Host WHERE HostID = 1"),
            (std::vector<std::string>{"2|1|10001"}));

  // The I/O refresh added the catalogue I/Os units lacked and saved them.
  EXPECT_EQ(Rows(Db(), "SELECT IONumber, IOName FROM IOs WHERE CardID = 4 ORDER BY IONumber"),
            (std::vector<std::string>{"1|Input 1", "2|Input 2", "3|Output 1"}));
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM IOs WHERE IOType = 'II'"), 0);
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM IOParams WHERE ParamName = 'sample_rate'"), 4);
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM (SELECT IOParamID FROM IOParams GROUP BY IOParamID HAVING COUNT(*) > 1)"), 0);
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM (SELECT IOID FROM IOs GROUP BY IOID HAVING COUNT(*) > 1)"), 0);

  // Canonical values: plain integer numerals only.
  EXPECT_EQ(Rows(Db(), "SELECT IOParamID, Value FROM TempIOParams WHERE IOParamID IN (31, 32, 40, 41, 49, 51) ORDER BY 1"),
            (std::vector<std::string>{"31|10", "32|Rising", "40|2.5", "41|abc", "49|12V", "51|42"}));

  // The quoted system name survived as it was.
  EXPECT_EQ(QueryText(Db(), "SELECT SystemName FROM TempSystems WHERE SystemID = 3"),
            "O'Brien's \"East\" site with a rather long name that goes on and on");
}

TEST_F(LegacyTest, SecondPreparationChangesNothing) {
  Open();
  PrepareStats first;
  ASSERT_EQ(Prepare(false, &first), 0);
  EXPECT_TRUE(first.ioRefreshRan);
  const std::vector<std::string> schema = DumpSchema(Db(), true);
  const std::map<std::string, int> counts = RowCounts(Db());
  const std::vector<std::string> crcs = Rows(Db(), "SELECT TableName, CRC FROM SysDBCRC ORDER BY TableName");
  EXPECT_EQ(crcs.size(), 3u);
  Close();

  Open();
  PrepareStats second;
  ASSERT_EQ(Prepare(false, &second), 0);
  EXPECT_FALSE(second.ioRefreshRan);
  EXPECT_EQ(DumpSchema(Db(), true), schema);
  EXPECT_EQ(RowCounts(Db()), counts);
  EXPECT_EQ(Rows(Db(), "SELECT TableName, CRC FROM SysDBCRC ORDER BY TableName"), crcs);
  EXPECT_TRUE(boxes_.Shown().empty());
}

// Each commit of the user file is a write to disk that the user waits for:
// preparation groups its many small steps so that it stays imperceptible.
int CountCommits(void* counter) {
  ++*static_cast<int*>(counter);
  return 0;
}

TEST_F(PrepareTest, NewDatabaseIsPreparedInFewCommits) {
  Open();
  int commits = 0;
  sqlite3_commit_hook(Db(), CountCommits, &commits);
  EXPECT_EQ(Prepare(), 0);
  sqlite3_commit_hook(Db(), nullptr, nullptr);
  EXPECT_LE(commits, 6);
}

TEST_F(LegacyTest, LegacyFileIsPreparedTwiceInFewCommits) {
  for (int round = 0; round < 2; ++round) {
    Open();
    int commits = 0;
    sqlite3_commit_hook(Db(), CountCommits, &commits);
    EXPECT_EQ(Prepare(), 0);
    sqlite3_commit_hook(Db(), nullptr, nullptr);
    // The first round upgrades, repairs and refreshes; the second only
    // rebuilds the working copy.
    EXPECT_LE(commits, round == 0 ? 8 : 5) << "round " << round;
    // The indexes the host units and the refresh use are gone again.
    EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name GLOB 'Temp*'"), 0);
    Close();
  }
}

TEST_F(LegacyTest, PickerLeavesTheFileByteIdentical) {
  const uint32_t before = FileCrc(UserPath());
  Open(true);
  EXPECT_EQ(Prepare(true), 0);
  EXPECT_TRUE(runner_.Job().skip);
  EXPECT_EQ(runner_.State(), kAddressListFinished);
  EXPECT_FALSE(TableExists(Db(), "TempSystems"));
  EXPECT_FALSE(TableExists(Db(), "Automap"));
  Close();
  EXPECT_EQ(FileCrc(UserPath()), before);
}

// A step that fails midway is rolled back whole and runs again, once, at the
// next preparation. The failure is forced by a trigger a foreign file could
// carry.
TEST_F(LegacyTest, FailedStepsRollBackWholeAndRunAgainOnce) {
  WriteUserDb(
      "CREATE TRIGGER no105 BEFORE INSERT ON DBHistory WHEN NEW.SysDBVersion = '1.05' BEGIN SELECT RAISE(ABORT, "
      "'refused'); END;"
      "CREATE TRIGGER no109 BEFORE INSERT ON DBHistory WHEN NEW.SysDBVersion = '1.09' BEGIN SELECT RAISE(ABORT, "
      "'refused'); END;");
  boxes_.Expect("Errors occurred");
  Open();
  Prepare();
  EXPECT_EQ(Rows(Db(), "SELECT SysDBVersion FROM DBHistory ORDER BY ID"),
            (std::vector<std::string>{"1.02", "1.04", "1.06", "1.07", "1.08", "1.10", "1.11", "1.12"}));
  // 1.05 left no renamed row and no new one behind.
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM IOParams WHERE ParamName = 'calib_m'"), 2);
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM IOParams WHERE ParamName LIKE 'cal\\_%' ESCAPE '\\'"), 0);
  // 1.09 added its column to neither table.
  EXPECT_FALSE(ColumnExists(Db(), "BaseUnit", "IsHost"));
  EXPECT_FALSE(ColumnExists(Db(), "TempBaseUnit", "IsHost"));
  bool reported = false;
  for (const auto& box : boxes_.Shown()) reported |= box.text.find("no changes commited") != std::string::npos;
  EXPECT_TRUE(reported);
  Close();

  WriteUserDb("DROP TRIGGER no105; DROP TRIGGER no109;");
  Open();
  Prepare();
  EXPECT_EQ(Rows(Db(), "SELECT SysDBVersion FROM DBHistory ORDER BY ID"),
            (std::vector<std::string>{"1.02", "1.04", "1.06", "1.07", "1.08", "1.10", "1.11", "1.12", "1.05", "1.09"}));
  EXPECT_EQ(Rows(Db(), "SELECT IOID, ParamName FROM IOParams WHERE ParamName LIKE 'cal\\_%' ESCAPE '\\' AND IOID IN (4, 5) "
                       "ORDER BY IOParamID"),
            (std::vector<std::string>{"4|cal_hi_raw", "4|cal_lo_raw", "5|cal_hi_raw", "4|cal_hi_user",
                                      "5|cal_hi_user", "4|cal_lo_user"}));
  EXPECT_TRUE(ColumnExists(Db(), "BaseUnit", "IsHost"));
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM BaseUnit WHERE IsHost = 1"), 3);
}

// Files from elsewhere: missing and unexpected tables, odd texts, ids out of
// order. They prepare without a failing statement.
TEST_F(PrepareTest, ForeignDatabasesPrepareWithoutSqlErrors) {
  const std::string longName(5000, 'x');
  WriteUserDb("CREATE TABLE Unrelated (a, b); INSERT INTO Unrelated VALUES (1, 'it''s');"
              "CREATE TABLE Systems (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, SystemID INTEGER, SystemName "
              "CHAR(20), BusType CHAR(20), Description CHAR(50));"
              "INSERT INTO Systems (SystemID, SystemName, BusType) VALUES (9, 'It''s a \"test\"; DROP TABLE Systems;--', "
              "'MODBUS'), (2, '" + longName + "', 'No Such Bus'), (5, 'Bus''; DROP', 'IVC PRO');"
              "CREATE TABLE IOParams (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, IOParamID INTEGER, IOID INTEGER, "
              "ParamName CHAR(20), DataType CHAR(10), Access CHAR(10), Storage CHAR(10), Value CHAR(20), Description "
              "CHAR(50), TargetIOID INTEGER, TargetIOParam CHAR(20));"
              "INSERT INTO IOParams (ID, IOParamID, IOID, ParamName, Value) VALUES (50, 7, 3, 'value', '1'), (3, 90, 1, "
              "'count', '99999999999999999999');");
  Open();
  EXPECT_EQ(Prepare(), 0);
  EXPECT_EQ(SqlLogFailureCount(), 0u) << SqlLogNewest();
  EXPECT_TRUE(boxes_.Shown().empty());
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM Unrelated"), 1);
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM TempSystems"), 3);
  EXPECT_EQ(QueryText(Db(), "SELECT SystemName FROM Systems WHERE SystemID = 9"),
            "It's a \"test\"; DROP TABLE Systems;--");
  EXPECT_EQ(QueryInt(Db(), "SELECT length(SystemName) FROM Systems WHERE SystemID = 2"), 5000);
  // Every system got its host unit; the ids continue after the highest one.
  EXPECT_EQ(Rows(Db(), "SELECT SystemID, UnitID FROM BaseUnit WHERE IsHost = 1 ORDER BY SystemID"),
            (std::vector<std::string>{"2|1", "5|2", "9|3"}));
  // An out-of-range numeral is not squeezed into an integer.
  EXPECT_EQ(QueryText(Db(), "SELECT Value FROM TempIOParams WHERE IOParamID = 90"), "99999999999999999999");
}

// A file whose tables cannot be what the program expects is reported, and no
// step is left half done.
TEST_F(PrepareTest, UnusableTablesAreReportedAndNoStepIsLeftHalfDone) {
  WriteUserDb("CREATE VIEW BaseUnit AS SELECT 1 AS UnitID;"
              "CREATE TABLE Systems (SystemName);"
              "INSERT INTO Systems VALUES ('Odd');");
  boxes_.Expect("Create user database error!");
  boxes_.Expect("Errors occurred");
  Open();
  const int word = Prepare();
  EXPECT_NE(word, 0);
  bool reported = false;
  for (const auto& box : boxes_.Shown()) reported |= box.text.find("Create user database error!") != std::string::npos;
  EXPECT_TRUE(reported);
  // Steps recorded are whole: their columns exist; steps whose columns are
  // missing are not recorded.
  const std::vector<std::string> history = Rows(Db(), "SELECT SysDBVersion FROM DBHistory");
  auto recorded = [&](const char* v) { return std::find(history.begin(), history.end(), v) != history.end(); };
  EXPECT_EQ(recorded("1.09"), ColumnExists(Db(), "BaseUnit", "IsHost"));
  EXPECT_EQ(recorded("1.10"), ColumnExists(Db(), "Systems", "SystemTypeID"));
  EXPECT_EQ(recorded("1.12"), ColumnExists(Db(), "Host", "MaximumPeriod"));
}

}  // namespace
