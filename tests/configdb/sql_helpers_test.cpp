/*
 * Exercises the SQL helpers. Exec and queries return 0 or a failure result and add each failure to
 * a ring of recent log lines, kept apart from a running failure count. The log line shows the
 * kind, the SQLite code, the trace number, the statement handle and, for prepare failures, the
 * SQL. Also covers the schema probes, bad database files and ReportError. ReportError appends to
 * ErrorReports.txt in the current folder and shows a message box; its fixture pins the clock, the
 * time zone and the folder.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <thread>

#include "configdb/sql_helpers.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/temp_folder.h"

using namespace configdb;

namespace {

// Opens read-write and creates the file unless other flags are passed; the open result is not
// checked, so a bad file shows up at the first statement.
sqlite3* OpenFile(const std::string& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  return db;
}

// A step failure line: the given head, eight upper-case hexadecimal digits
// of the statement handle, then `tail` (CR LF, or the value read and CR LF).
bool IsStepLine(const CString& logged, const std::string& head, const std::string& tail = "\r\n") {
  const std::string& line = logged.str();
  // The length must be exactly head, eight digits and tail, e.g. "##:x5\t4711\t" + "1A2B3C4D" +
  // "\r\n".
  if (line.size() != head.size() + 8 + tail.size() || line.compare(0, head.size(), head) != 0) return false;
  for (std::size_t i = head.size(); i < head.size() + 8; ++i) {
    // isxdigit also accepts a–f, so islower rejects lower-case digits; the unsigned char cast
    // keeps bytes above 127 defined.
    if (!std::isxdigit(static_cast<unsigned char>(line[i])) || std::islower(static_cast<unsigned char>(line[i])))
      return false;
  }
  return line.compare(head.size() + 8, tail.size(), tail) == 0;
}

class SqlHelpersTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The ring and the failure count are shared by every test, so each test starts them from zero.
    SqlLogReset();
    db_ = OpenFile(dir_.File("user.db"));
    ASSERT_EQ(SqlExec(db_, "CREATE TABLE Systems (SystemID INTEGER, SystemName TEXT)", __LINE__), 0);
    // The view lets SchemaProbes show that a view is not counted as a table.
    ASSERT_EQ(SqlExec(db_, "CREATE VIEW SystemsView AS SELECT * FROM Systems", __LINE__), 0);
  }
  void TearDown() override { sqlite3_close(db_); }

  testsupport::TempFolder dir_;
  sqlite3* db_ = nullptr;
};

TEST_F(SqlHelpersTest, ExecOnDatabaseHeldExclusivelyFailsAtOnceWithBusyStepLine) {
  sqlite3* other = OpenFile(dir_.File("user.db"));
  // The exclusive transaction on the second connection locks the file, so db_'s write gets BUSY.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  // SqlExec returns 0 on success and 1 on failure.
  EXPECT_EQ(SqlExec(db_, "INSERT INTO Systems VALUES (1, 'A')", 4711), 1);
  // Kind 'x' (the step inside SqlExec), code 5 (BUSY), the trace number and
  // the statement handle as eight hexadecimal digits; no SQL text.
  EXPECT_TRUE(IsStepLine(SqlLogNewest(), "##:x5\t4711\t")) << SqlLogNewest();
  EXPECT_EQ(SqlLogFailureCount(), 1u);

  // Releasing the lock shows the failed insert left no row.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(CountRows(db_, "Systems"), 0);
}

TEST_F(SqlHelpersTest, FailingPrepareLogsNullHandleAndWholeSql) {
  const std::string sql = "SELECT NoSuchColumn FROM Systems WHERE SystemName = 'it''s 100%'";
  EXPECT_EQ(SqlExec(db_, sql.c_str(), 77), 1);
  EXPECT_EQ(SqlLogNewest(), "##:X1\t77\t00000000=" + sql + "\r\n");
  EXPECT_EQ(SqlQueryInt(db_, sql.c_str(), 78), 0);
  EXPECT_EQ(SqlLogNewest(), "##:I1\t78\t00000000=" + sql + "\r\n");
  EXPECT_EQ(SqlQueryDouble(db_, sql.c_str(), 79), 0.0);
  EXPECT_EQ(SqlLogNewest(), "##:D1\t79\t00000000=" + sql + "\r\n");
  SqlRows rows(db_, sql.c_str(), 80);
  EXPECT_FALSE(rows.Next());
  EXPECT_EQ(SqlLogNewest(), "##:P1\t80\t00000000=" + sql + "\r\n");
}

TEST_F(SqlHelpersTest, AQueryFailingAtItsStepLogsTheValueInItsOwnForm) {
  // The statement prepares; the overflow is found by the step.
  const char* overflow = "SELECT abs(-9223372036854775808)";
  // abs() of the smallest 64-bit integer overflows only when stepped; the log ends with the value
  // returned, 0 or 0.000000.
  EXPECT_EQ(SqlQueryInt(db_, overflow, 81), 0);
  EXPECT_TRUE(IsStepLine(SqlLogNewest(), "##:i1\t81\t", "=0\r\n")) << SqlLogNewest();
  EXPECT_EQ(SqlQueryDouble(db_, overflow, 82), 0.0);
  EXPECT_TRUE(IsStepLine(SqlLogNewest(), "##:d1\t82\t", "=0.000000\r\n")) << SqlLogNewest();
}

TEST_F(SqlHelpersTest, RingKeepsNewest32AndCountsEveryFailure) {
  // Trace numbers 1000 to 1032 are 33 failures into 32 slots: the last one overwrites slot 0 and
  // slot 1 still holds 1001.
  for (unsigned i = 0; i < 33; ++i) SqlExec(db_, "SELEC 1", 1000 + i);
  EXPECT_EQ(SqlLogCount(), 33u);
  EXPECT_EQ(SqlLogFailureCount(), 33u);
  EXPECT_EQ(SqlLogSlot(0), "##:X1\t1032\t00000000=SELEC 1\r\n");
  EXPECT_EQ(SqlLogSlot(1), "##:X1\t1001\t00000000=SELEC 1\r\n");
  SqlLogReset();
  EXPECT_EQ(SqlLogCount(), 0u);
  EXPECT_EQ(SqlLogFailureCount(), 0u);
}

TEST_F(SqlHelpersTest, SuccessLeavesNoTraceAndQueriesGiveZeroForAbsentValues) {
  EXPECT_EQ(SqlExec(db_, "INSERT INTO Systems VALUES (7, 'North')", 1), 0);
  // A SELECT through SqlExec is stepped once and succeeds.
  EXPECT_EQ(SqlExec(db_, "SELECT * FROM Systems", 2), 0);  // a row reader's first step only
  // A NULL result and a missing row both return 0 without a log line, as the zero count below
  // confirms.
  EXPECT_EQ(SqlQueryInt(db_, "SELECT MAX(SystemID) FROM Systems WHERE SystemID > 100", 3), 0);  // NULL
  EXPECT_EQ(SqlQueryInt(db_, "SELECT SystemID FROM Systems WHERE 0", 4), 0);                    // no row
  EXPECT_EQ(SqlQueryInt(db_, "SELECT SystemID FROM Systems", 5), 7);
  EXPECT_DOUBLE_EQ(SqlQueryDouble(db_, "SELECT SystemID / 2.0 FROM Systems", 6), 3.5);
  EXPECT_EQ(SqlQueryText(db_, "SELECT SystemName FROM Systems WHERE SystemID = ?", 7, {"7"}), "North");
  EXPECT_EQ(SqlLogCount(), 0u);
}

TEST_F(SqlHelpersTest, BoundValuesCannotChangeTheStatement) {
  // Bound as a parameter, the text is stored as it is and the DROP never runs.
  const CString hostile = "x'); DROP TABLE Systems; --";
  EXPECT_EQ(SqlExec(db_, "INSERT INTO Systems VALUES (1, ?)", 1, {hostile}), 0);
  EXPECT_EQ(SqlQueryText(db_, "SELECT SystemName FROM Systems WHERE SystemID = 1", 2), hostile);
  EXPECT_TRUE(TableExists(db_, "Systems"));
}

TEST_F(SqlHelpersTest, SchemaProbes) {
  // Table and column names are matched regardless of case.
  EXPECT_TRUE(TableExists(db_, "systems"));
  EXPECT_FALSE(TableExists(db_, "SystemsView"));  // views do not count
  EXPECT_FALSE(TableExists(db_, "Missing"));
  EXPECT_TRUE(ColumnExists(db_, "SYSTEMS", "systemname"));
  EXPECT_FALSE(ColumnExists(db_, "Systems", "Other"));
  EXPECT_FALSE(ColumnExists(db_, "Missing", "SystemName"));
  EXPECT_EQ(CountRows(db_, "Missing"), 0);
  EXPECT_EQ(SqlLogFailureCount(), 0u);  // a missing table is not a failure

  AddColumn(db_, "Systems", "Note", "TEXT DEFAULT ''");
  EXPECT_TRUE(ColumnExists(db_, "Systems", "note"));
  AddColumn(db_, "Systems", "Note", "TEXT");  // callers test first; a repeat fails and is logged
  EXPECT_EQ(SqlLogFailureCount(), 1u);
}

TEST_F(SqlHelpersTest, ConcurrentFailuresAreAllCounted) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([this] {
      // 4 threads × 50 failing queries must add up to 200 failures with no increment lost.
      for (int i = 0; i < 50; ++i) SqlQueryInt(db_, "SELEC 2", 9);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(SqlLogFailureCount(), 200u);
}

// Databases that cannot be used take the ordinary failure path: a logged
// failure and a non-zero result, and the file is left as it was.
TEST(SqlHelpersBadInput, NotSqliteReadOnlyAndLocked) {
  testsupport::TempFolder dir;
  SqlLogReset();
  const std::string junk = dir.File("junk.TVX");
  // 4096 'J' bytes are not a SQLite file, so the prepare fails with SQLITE_NOTADB (26) and a zero
  // handle.
  platform::WriteFileAtomic(junk, std::string(4096, 'J'));
  sqlite3* db = OpenFile(junk);
  EXPECT_EQ(SqlExec(db, "CREATE TABLE T (A)", 11), 1);
  EXPECT_EQ(SqlLogNewest(), "##:X26\t11\t00000000=CREATE TABLE T (A)\r\n");
  sqlite3_close(db);
  EXPECT_EQ(testsupport::ReadFileText(junk), std::string(4096, 'J'));

  const std::string ro = dir.File("ro.TVX");
  db = OpenFile(ro);
  ASSERT_EQ(SqlExec(db, "CREATE TABLE T (A)", 12), 0);
  sqlite3_close(db);
  const std::string before = testsupport::ReadFileText(ro);
  db = OpenFile(ro, SQLITE_OPEN_READONLY);
  // On a read-only connection the insert prepares, then its step fails with SQLITE_READONLY (8).
  EXPECT_EQ(SqlExec(db, "INSERT INTO T VALUES (1)", 13), 1);
  EXPECT_TRUE(IsStepLine(SqlLogNewest(), "##:x8\t13\t")) << SqlLogNewest();
  sqlite3_close(db);
  EXPECT_EQ(testsupport::ReadFileText(ro), before);
}

class ReportErrorTest : public ::testing::Test {
protected:
  void SetUp() override {
    previousFolder_ = platform::CurrentFolder();
    platform::SetCurrentFolder(dir_.Path());
    clock_.SetNow(1770109507);  // 2026-02-03 09:05:07 UTC
    // Setting TZ to UTC makes the local time in the report match the fixed clock.
    setenv("TZ", "UTC", 1);
    SqlLogReset();
  }
  void TearDown() override {
    platform::SetCurrentFolder(previousFolder_);
    unsetenv("TZ");
  }

  testsupport::TempFolder dir_;
  testsupport::FakeClock clock_;
  testsupport::ScopedClock useClock_{clock_};
  std::string previousFolder_;
};

TEST_F(ReportErrorTest, NegativeCodeAndPercentAreWrittenLiterally) {
  testsupport::ScriptedMessageBoxes boxes;
  boxes.Expect("Error -1 ");
  // Code -1 is written as FFFFFFFF in the file and as -1 in the caption, the % sequences are
  // copied literally, and only the last path component is kept.
  ReportError("Copy 100% failed: %s %d", -1, "/src/ioconfig/TavixIOConfigDlg", 812);

  EXPECT_EQ(testsupport::ReadFileText(dir_.File("ErrorReports.txt")),
            "2026-02-03 09:05:07 Error FFFFFFFF (TavixIOConfigDlg.812) Copy 100% failed: %s %d\r\n");
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].caption, "Error -1 ");
  EXPECT_EQ(boxes.Shown()[0].text, "Copy 100% failed: %s %d\r\n(TavixIOConfigDlg = 812)\r\n");
  EXPECT_EQ(boxes.Shown()[0].style & platform::kMbButtonMask, platform::kMbOk);
  // The newest ring entry is the caption followed by the box text.
  EXPECT_EQ(SqlLogNewest(), "Error -1 Copy 100% failed: %s %d\r\n(TavixIOConfigDlg = 812)\r\n");
}

TEST_F(ReportErrorTest, CaptionsAndCodesAppendOneLineEach) {
  testsupport::ScriptedMessageBoxes boxes;
  boxes.Expect("Database not found!");
  boxes.Expect("Errors occurred");
  ReportError("Database not found!", 0, "C:\\work\\TavixIOConfigDlg", 5);
  ReportError("Errors occurred, no changes commited to database. ", 3, "IOConfig", 6);
  EXPECT_EQ(boxes.Shown()[0].caption, "Error ");
  EXPECT_EQ(boxes.Shown()[1].caption, "Error 3 ");
  // The file writes codes as six digits (0 as 000000, 3 as 000003), while code 0 gets a caption
  // without a number.
  EXPECT_EQ(testsupport::ReadFileText(dir_.File("ErrorReports.txt")),
            "2026-02-03 09:05:07 Error 000000 (TavixIOConfigDlg.5) Database not found!\r\n"
            "2026-02-03 09:05:07 Error 000003 (IOConfig.6) Errors occurred, no changes commited to database. \r\n");
}

TEST_F(ReportErrorTest, UnwritableReportFolderStillShowsTheBox) {
  // The report file cannot be created in a folder that does not exist, yet the box is still shown.
  platform::SetCurrentFolder(dir_.File("missing-folder"));
  testsupport::ScriptedMessageBoxes boxes;
  boxes.Expect("Create user database error!");
  ReportError("Create user database error!", 2, "TavixIOConfigDlg", 9);
  EXPECT_EQ(boxes.Shown().size(), 1u);
}

}  // namespace
