// The helpers' statements kept for a scope: one statement per text, values
// bound afresh each time, nothing held between uses, a reader of the same
// text inside another, a schema change, a failing text, and a connection
// that closes cleanly once the scope is gone.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

#include "configdb/sql_helpers.h"
#include "configdb/statements/statement_reuse.h"
#include "tests/support/temp_folder.h"

namespace {

using configdb::SqlRows;
using configdb::StatementReuse;

class StatementReuseTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(temp_.File("reuse.TVX").c_str(), &db_), SQLITE_OK);
    ASSERT_EQ(configdb::SqlExec(db_, "CREATE TABLE Units (UnitID INTEGER, ESN TEXT)", 1), 0);
  }
  void TearDown() override {
    if (db_) sqlite3_close_v2(db_);
  }
  int Count(const char* esn) {
    return configdb::SqlQueryInt(db_, "SELECT COUNT(*) FROM Units WHERE ESN = ?", 2, {esn});
  }

  testsupport::TempFolder temp_;
  sqlite3* db_ = nullptr;
};

TEST_F(StatementReuseTest, OneStatementPerTextWithFreshValuesAndACleanClose) {
  {
    StatementReuse reuse(db_);
    for (int unit = 1; unit <= 5; ++unit) {
      ASSERT_EQ(configdb::SqlExec(db_, "INSERT INTO Units (UnitID, ESN) VALUES (?, ?)", 3,
                                  {CString::Printf("%d", unit), unit % 2 ? "0123" : "0456"}),
                0);
    }
    EXPECT_EQ(Count("0123"), 3);
    EXPECT_EQ(Count("0456"), 2);
    // A value bound last time is not left behind: none given reads NULL.
    EXPECT_EQ(configdb::SqlQueryInt(db_, "SELECT COUNT(*) FROM Units WHERE ESN = ?", 2), 0);
    EXPECT_EQ(configdb::SqlQueryText(db_, "SELECT ESN FROM Units WHERE UnitID = ?", 4, {"2"}), "0456");
    EXPECT_EQ(reuse.KeptCount(), 3u);
    // A statement whose rows were not all read is reset when handed back:
    // the file is free for a write through another connection.
    EXPECT_EQ(configdb::SqlExec(db_, "SELECT UnitID FROM Units", 5), 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(temp_.File("reuse.TVX").c_str(), &other), SQLITE_OK);
    EXPECT_EQ(configdb::SqlExec(other, "DELETE FROM Units WHERE UnitID = 5", 6), 0);
    sqlite3_close(other);
    EXPECT_EQ(Count("0123"), 2);
  }
  // The kept statements went with the scope: the plain close succeeds.
  EXPECT_EQ(sqlite3_close(db_), SQLITE_OK);
  db_ = nullptr;
}

TEST_F(StatementReuseTest, AReaderOfTheSameTextInsideAnotherGetsItsOwnStatement) {
  StatementReuse reuse(db_);
  for (const char* sql : {"INSERT INTO Units VALUES (1, 'a')", "INSERT INTO Units VALUES (2, 'b')"}) {
    ASSERT_EQ(configdb::SqlExec(db_, sql, 7), 0);
  }
  const char* const byId = "SELECT UnitID, ESN FROM Units WHERE UnitID >= ? ORDER BY UnitID";
  std::string seen;
  SqlRows outer(db_, byId, 8, {"1"});
  while (outer.Next()) {
    SqlRows inner(db_, byId, 8, {outer.Text(0)});
    while (inner.Next()) seen += outer.Text(1).str() + inner.Text(1).str() + " ";
  }
  EXPECT_EQ(seen, "aa ab bb ");
  // StatementReuse in an inner scope on the same connection changes nothing.
  {
    StatementReuse inner(db_);
    EXPECT_EQ(Count("a"), 1);
  }
  EXPECT_EQ(Count("b"), 1);
}

TEST_F(StatementReuseTest, ASchemaChangeLetsGoOfTheKeptStatements) {
  StatementReuse reuse(db_);
  ASSERT_EQ(configdb::SqlExec(db_, "INSERT INTO Units VALUES (1, 'a')", 9), 0);
  ASSERT_EQ(SqlRows(db_, "SELECT * FROM Units", 10).ColumnCount(), 2);
  EXPECT_EQ(reuse.KeptCount(), 2u);
  ASSERT_EQ(configdb::SqlExec(db_, "ALTER TABLE Units ADD COLUMN Name TEXT", 11), 0);
  EXPECT_EQ(reuse.KeptCount(), 0u);
  EXPECT_EQ(SqlRows(db_, "SELECT * FROM Units", 10).ColumnCount(), 3);
  // A table dropped while a statement of it is kept: nothing holds it.
  ASSERT_EQ(configdb::SqlExec(db_, "SELECT * FROM Units", 12), 0);
  EXPECT_EQ(configdb::SqlExec(db_, "  drop TABLE Units", 13), 0);
  EXPECT_EQ(reuse.KeptCount(), 0u);
}

TEST_F(StatementReuseTest, ATextThatDoesNotPrepareFailsAndIsLoggedEachTime) {
  StatementReuse reuse(db_);
  const unsigned failures = configdb::SqlLogFailureCount();
  EXPECT_EQ(configdb::SqlExec(db_, "DELETE FROM Missing", 14), 1);
  EXPECT_EQ(configdb::SqlExec(db_, "DELETE FROM Missing", 14), 1);
  EXPECT_FALSE(SqlRows(db_, "SELECT * FROM Missing", 15).Prepared());
  EXPECT_EQ(configdb::SqlLogFailureCount(), failures + 3);
  EXPECT_EQ(reuse.KeptCount(), 0u);
  ASSERT_EQ(configdb::SqlExec(db_, "CREATE TABLE Missing (X)", 16), 0);
  EXPECT_EQ(configdb::SqlExec(db_, "DELETE FROM Missing", 14), 0);
}

TEST_F(StatementReuseTest, AnotherThreadKeepsNothing) {
  StatementReuse reuse(db_);
  std::thread other([&] { EXPECT_EQ(Count("x"), 0); });
  other.join();
  EXPECT_EQ(reuse.KeptCount(), 0u);
  EXPECT_EQ(Count("x"), 0);
  EXPECT_EQ(reuse.KeptCount(), 1u);
}

}  // namespace
