// Statements kept for a run: prepared once, values bound as their kind, a
// statement left reset between uses (so a commit or a change of the schema
// goes through), and a text that does not prepare reported each time.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "configdb/sql_helpers.h"
#include "configdb/statements/statement_cache.h"
#include "tests/support/temp_folder.h"

namespace {

using configdb::CachedRows;
using configdb::StatementCache;

class StatementCacheTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(temp_.File("map.TVX").c_str(), &db_), SQLITE_OK);
    ASSERT_EQ(configdb::SqlExec(db_, "CREATE TABLE Map (IOParamID INTEGER, Access TEXT, ADDR)", 1), 0);
  }
  void TearDown() override { sqlite3_close_v2(db_); }

  testsupport::TempFolder temp_;
  sqlite3* db_ = nullptr;
};

TEST_F(StatementCacheTest, OneStatementATextWithItsValuesBoundAsTheirKind) {
  {
    StatementCache cache(db_);
    const char* insert = "INSERT INTO Map (IOParamID, Access, ADDR) VALUES (?, ?, ?)";
    ASSERT_EQ(configdb::SqlExec(db_, "BEGIN", 1), 0);
    sqlite3_stmt* first = cache.Get(insert, 2);
    for (int a = 1; a <= 3; ++a) EXPECT_EQ(cache.Exec(insert, 2, {7, "R", 10000 + a}), 0);
    EXPECT_EQ(cache.Get(insert, 2), first);
    // The column has no type of its own: a number bound stays a number.
    EXPECT_EQ(cache.QueryInt("SELECT COUNT(*) FROM Map WHERE typeof(ADDR) = 'integer' AND Access = ?", 3, {"R"}), 3);
    // Nothing holds the file between uses: the commit and a schema change go through.
    EXPECT_EQ(configdb::SqlExec(db_, "COMMIT", 4), 0);
    EXPECT_EQ(configdb::SqlExec(db_, "CREATE INDEX MapByAddr ON Map (ADDR)", 5), 0);
    CachedRows rows(cache, "SELECT ADDR FROM Map WHERE ADDR BETWEEN ? AND ? ORDER BY ADDR", 6, {10002, 10003});
    ASSERT_TRUE(rows.Next());
    EXPECT_EQ(rows.Int(0), 10002);
    ASSERT_TRUE(rows.Next());
    EXPECT_EQ(rows.Text(0), "10003");
    EXPECT_FALSE(rows.Next());
  }
  // The statements went with the cache: the connection closes cleanly.
  EXPECT_EQ(sqlite3_close(db_), SQLITE_OK);
  db_ = nullptr;
}

TEST_F(StatementCacheTest, ATextThatDoesNotPrepareFailsAndIsLoggedEachTime) {
  StatementCache cache(db_);
  const unsigned failures = configdb::SqlLogFailureCount();
  EXPECT_EQ(cache.Exec("DELETE FROM Missing WHERE ADDR = ?", 7, {1}), 1);
  EXPECT_EQ(cache.QueryInt("SELECT ADDR FROM Missing", 8), 0);
  CachedRows rows(cache, "SELECT ADDR FROM Missing", 8);
  EXPECT_FALSE(rows.Prepared());
  EXPECT_FALSE(rows.Next());
  EXPECT_EQ(configdb::SqlLogFailureCount(), failures + 3);
  // Once the table is there the same text runs.
  ASSERT_EQ(configdb::SqlExec(db_, "CREATE TABLE Missing (ADDR INTEGER)", 9), 0);
  EXPECT_EQ(cache.Exec("DELETE FROM Missing WHERE ADDR = ?", 7, {1}), 0);
}

}  // namespace
