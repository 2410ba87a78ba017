// Working copies: making, refilling, copying back and renaming Temp tables,
// and the step markers of the error reports.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "configdb/sql_helpers.h"
#include "configdb/workingcopy/temp_tables.h"
#include "configdb/userdb/user_schema.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/temp_folder.h"

using namespace configdb;

namespace {

class TempTablesTest : public ::testing::Test {
protected:
  void SetUp() override {
    previousFolder_ = platform::CurrentFolder();
    platform::SetCurrentFolder(dir_.Path());
    ASSERT_EQ(sqlite3_open_v2(dir_.File("user.TVX").c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr),
              SQLITE_OK);
    ASSERT_EQ(CreateUserSchema(db_, {"ELGAL", "IVC 64", "IVC MUX", "IVC PRO", "MODBUS", "Parallel Controller"}), 0);
    for (int i = 1; i <= 3; ++i) {
      ASSERT_EQ(SqlExec(db_, "INSERT INTO Cards (CardID, UnitID, CardNumber, CardType, Description, Version) "
                             "VALUES (?, 4, ?, '758', 'card', '0')",
                        __LINE__, {CString(std::to_string(i * 10).c_str()), CString(std::to_string(i).c_str())}),
                0);
    }
  }
  void TearDown() override {
    sqlite3_close(db_);
    platform::SetCurrentFolder(previousFolder_);
  }
  std::string Reports() {
    std::string text;
    platform::ReadWholeFile(dir_.File("ErrorReports.txt"), text);
    return text;
  }

  testsupport::TempFolder dir_;
  testsupport::ScriptedMessageBoxes boxes_;
  std::string previousFolder_;
  sqlite3* db_ = nullptr;
};

TEST_F(TempTablesTest, CopyKeepsTypesAndRenumbersRows) {
  ASSERT_EQ(CopyTableToTemp(db_, db_, "Cards", false), 0);
  EXPECT_EQ(CountRows(db_, "TempCards"), 0);
  EXPECT_EQ(SqlQueryText(db_, "SELECT sql FROM sqlite_master WHERE name='TempCards'", __LINE__),
            "CREATE TABLE TempCards (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, CardID INTEGER, UnitID INTEGER, "
            "CardNumber INTEGER, CardType CHAR(20), Description CHAR(50), Version CHAR(10))");

  ASSERT_EQ(CopyTableToTemp(db_, db_, "Cards", true), 0);
  EXPECT_EQ(SqlQueryInt(db_, "SELECT MAX(ID) FROM TempCards", __LINE__), 3);
  EXPECT_EQ(SqlQueryInt(db_, "SELECT SUM(CardID) FROM TempCards", __LINE__), 60);
  // A second copy empties and refills: new ids continue after the highest
  // one ever used.
  ASSERT_EQ(CopyTableToTemp(db_, db_, "Cards", true), 0);
  EXPECT_EQ(CountRows(db_, "TempCards"), 3);
  EXPECT_EQ(SqlQueryInt(db_, "SELECT MIN(ID) FROM TempCards", __LINE__), 4);
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(TempTablesTest, FailedCopiesReportTableMarkerAndStep) {
  boxes_.Expect("Errors occurred [NoSuchTable:3]");
  boxes_.Expect("Errors occurred [Cards:13]");
  boxes_.Expect("Errors occurred [Cards:23]");
  CopyStepMarker = 3;
  EXPECT_EQ(CopyTableToTemp(db_, db_, "NoSuchTable", true), 1);
  EXPECT_FALSE(TableExists(db_, "TempNoSuchTable"));

  // A working copy whose structure cannot take the rows: the insert fails
  // and the copy is rolled back, leaving the old rows.
  ASSERT_EQ(SqlExec(db_, "CREATE TABLE TempCards (ID INTEGER PRIMARY KEY, Other INTEGER)", __LINE__), 0);
  ASSERT_EQ(SqlExec(db_, "INSERT INTO TempCards (Other) VALUES (99)", __LINE__), 0);
  EXPECT_EQ(CopyTableToTemp(db_, db_, "Cards", true), 1);
  EXPECT_EQ(SqlQueryInt(db_, "SELECT Other FROM TempCards", __LINE__), 99);

  // The source sees the table, the destination does not: the insert step.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(":memory:", &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(CopyTableToTemp(db_, other, "Cards", true), 1);
  EXPECT_FALSE(TableExists(other, "TempCards"));
  sqlite3_close(other);
  EXPECT_EQ(CopyStepMarker.load(), 33u);

  const std::string reports = Reports();
  EXPECT_NE(reports.find(" Error 00283D ("), std::string::npos) << reports;  // the column prepare, 10301
  EXPECT_NE(reports.find(" Error 002840 ("), std::string::npos) << reports;  // the insert, 10304
  EXPECT_NE(reports.find("Errors occurred [NoSuchTable:3], no changes commited to database."), std::string::npos);
  EXPECT_TRUE(boxes_.Unused().empty());
}

TEST_F(TempTablesTest, CopiesInsideACallersTransactionFailAloneAndBelongToIt) {
  boxes_.Expect("Errors occurred [NoSuchTable:");
  boxes_.Expect("Errors occurred [Systems:");
  ASSERT_EQ(SqlExec(db_, "BEGIN", __LINE__), 0);
  ASSERT_EQ(CopyTableToTemp(db_, db_, "Cards", true), 0);
  EXPECT_EQ(CopyTableToTemp(db_, db_, "NoSuchTable", true), 1);
  ASSERT_EQ(SqlExec(db_, "CREATE TABLE TempSystems (ID INTEGER PRIMARY KEY, Other INTEGER)", __LINE__), 0);
  ASSERT_EQ(SqlExec(db_, "INSERT INTO TempSystems (Other) VALUES (99)", __LINE__), 0);
  EXPECT_EQ(CopyTableToTemp(db_, db_, "Systems", true), 1);
  // Still the caller's transaction: the failures undid only themselves.
  EXPECT_EQ(sqlite3_get_autocommit(db_), 0);
  EXPECT_EQ(CountRows(db_, "TempCards"), 3);
  EXPECT_EQ(SqlQueryInt(db_, "SELECT Other FROM TempSystems", __LINE__), 99);
  ASSERT_EQ(SqlExec(db_, "ROLLBACK", __LINE__), 0);
  // The caller's rollback takes the good copy too.
  EXPECT_FALSE(TableExists(db_, "TempCards"));
  EXPECT_FALSE(TableExists(db_, "TempSystems"));
  EXPECT_TRUE(boxes_.Unused().empty());
}

TEST_F(TempTablesTest, ACopyWhoseCommitFailsLeavesNothingAndFails) {
  // Another connection in the middle of reading holds a shared lock, so the
  // copy's own commit cannot write the file.
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(dir_.File("user.TVX").c_str(), &reader, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_stmt* reading = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT CardID FROM Cards", -1, &reading, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW);

  EXPECT_EQ(CopyTableToTemp(db_, db_, "Cards", true), 1);
  EXPECT_NE(sqlite3_get_autocommit(db_), 0);  // the connection is usable again
  sqlite3_finalize(reading);
  sqlite3_close(reader);
  EXPECT_FALSE(TableExists(db_, "TempCards"));
  // Nothing was reported: the step markers and messages are those of a
  // failure inside the copy only.
  EXPECT_TRUE(boxes_.Shown().empty());
  ASSERT_EQ(CopyTableToTemp(db_, db_, "Cards", true), 0);
  EXPECT_EQ(CountRows(db_, "TempCards"), 3);
}

TEST_F(TempTablesTest, CopyBackNeedsEveryPermanentColumn) {
  ASSERT_EQ(CopyTableToTemp(db_, db_, "Cards", true), 0);
  ASSERT_EQ(SqlExec(db_, "UPDATE TempCards SET Description = 'edited'", __LINE__), 0);
  ASSERT_EQ(SqlExec(db_, "ALTER TABLE TempCards ADD COLUMN Extra INTEGER", __LINE__), 0);
  ASSERT_EQ(SqlExec(db_, "BEGIN", __LINE__), 0);
  EXPECT_EQ(CopyTempToTable(db_, "Cards"), 0);
  EXPECT_EQ(SqlQueryInt(db_, "SELECT COUNT(*) FROM Cards WHERE Description = 'edited'", __LINE__), 3);
  ASSERT_EQ(SqlExec(db_, "COMMIT", __LINE__), 0);

  // A working copy that lacks a permanent column: the insert fails and the
  // permanent table is empty inside the caller's transaction.
  ASSERT_EQ(SqlExec(db_, "DROP TABLE TempCards", __LINE__), 0);
  ASSERT_EQ(SqlExec(db_, "CREATE TABLE TempCards (ID INTEGER PRIMARY KEY, CardID INTEGER, UnitID INTEGER)", __LINE__), 0);
  ASSERT_EQ(SqlExec(db_, "BEGIN", __LINE__), 0);
  EXPECT_EQ(CopyTempToTable(db_, "Cards"), 1);
  EXPECT_EQ(CountRows(db_, "Cards"), 0);
  ASSERT_EQ(SqlExec(db_, "ROLLBACK", __LINE__), 0);
  EXPECT_EQ(CountRows(db_, "Cards"), 3);
  EXPECT_EQ(CopyTempToTable(db_, "NoSuchTable"), 1);
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(TempTablesTest, RenamingAllWorkingCopiesLeavesNoTempTable) {
  sqlite3* exportDb = nullptr;
  ASSERT_EQ(sqlite3_open_v2(dir_.File("export.TVX").c_str(), &exportDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr),
            SQLITE_OK);
  ASSERT_EQ(SqlExec(exportDb, "ATTACH DATABASE ? AS Src", __LINE__, {CString(dir_.File("user.TVX").c_str())}), 0);
  std::vector<CString> tables =
      WorkingCopyTables({"MODBUS", "IVC_64", "IVC_MUX", "IVC_PRO", "Parallel_Controller", "ELGAL"});
  tables.push_back("DBHistory");
  for (const CString& table : tables) {
    const CString sql = "CREATE TABLE Temp" + table + " AS SELECT * FROM Src." + table;
    ASSERT_EQ(SqlExec(exportDb, sql, __LINE__), 0) << table.str();
  }
  // An index a list made on a working copy does not go into the file.
  ASSERT_EQ(SqlExec(exportDb, "CREATE INDEX \"TempIOParams_Lists\"\"q\" ON TempIOParams (IOParamID)", __LINE__), 0);
  EXPECT_EQ(RenameTempTables(exportDb), 0);
  EXPECT_EQ(SqlQueryInt(exportDb, "SELECT COUNT(*) FROM sqlite_master WHERE name GLOB 'Temp[A-Z]*'", __LINE__), 0);
  EXPECT_EQ(SqlQueryInt(exportDb, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index'", __LINE__), 0);
  EXPECT_EQ(SqlQueryText(exportDb, "SELECT name FROM sqlite_master WHERE name = 'Baseunit'", __LINE__), "Baseunit");
  EXPECT_EQ(CountRows(exportDb, "Cards"), 3);
  // Renaming again: every rename fails, and all are tried.
  EXPECT_EQ(RenameTempTables(exportDb), 29);
  sqlite3_close(exportDb);
}

TEST_F(TempTablesTest, ExtraTablesForAnImport) {
  EXPECT_EQ(CopyExtraTablesToTemp(db_), 0);
  EXPECT_EQ(CopyStepMarker.load(), 94u);
  for (const char* table : {"TempRadioSetting", "TempDBHistory", "TempELGALCards", "TempELGALMap", "TempMODBUSMap",
                            "TempIVC_64Map", "TempIVC_PROMap", "TempIVC_MUXMap", "TempParallel_ControllerMap"}) {
    EXPECT_TRUE(TableExists(db_, table)) << table;
  }
  ASSERT_EQ(SqlExec(db_, "DROP TABLE ELGALMap", __LINE__), 0);
  ASSERT_EQ(SqlExec(db_, "DROP TABLE TempELGALMap", __LINE__), 0);
  boxes_.Expect("Errors occurred [ELGALMap:34]");
  EXPECT_EQ(CopyExtraTablesToTemp(db_), 1);
  EXPECT_TRUE(TableExists(db_, "TempParallel_ControllerMap"));
}

}  // namespace
