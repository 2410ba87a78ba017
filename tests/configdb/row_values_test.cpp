/*
 * Stores 21 assorted values in an untyped column, among them two NULLs, integer and real twins,
 * numeric-looking texts and blobs. It reads each one back as a RowValue. Then, for every ordered
 * pair, it checks JoinKey equality against SQLite's "=" and CompareForOrder against its "<" and
 * ">".
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "configdb/statements/row_values.h"
#include "configdb/sql_helpers.h"

using namespace configdb;

namespace {

// Every pair of values: the key says equal where SQL's "=" does, the order
// is ORDER BY's, and the text is the column's own.
TEST(RowValues, KeysAndOrderFollowSqlite) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  ASSERT_EQ(SqlExec(db, "CREATE TABLE V (ID INTEGER PRIMARY KEY, Value)", 1), 0);
  for (const char* value :
       {"NULL",    "5",       "5.0",    "5.5", "-5.5",  "-6",   "-0.0", "0",   "9223372036854775807",
        "9.3e18",  "-9.3e18", "1e-300", "'5'", "'abc'", "'ab'", "''",   "'B'", "x'00'",
        "x'6162'", "'it''s'", "NULL"}) {
    // With no declared type each literal keeps its storage class: '5' stays text and 5.0 stays
    // real.
    ASSERT_EQ(SqlExec(db, CString("INSERT INTO V (Value) VALUES (") + value + ")", 2), 0) << value;
  }
  std::vector<RowValue> values;
  {
    SqlRows rows(db, "SELECT Value, CAST(Value AS TEXT) FROM V ORDER BY ID", 3);
    while (rows.Next()) {
      values.push_back(RowValue::Read(rows.Statement(), 0));
      // A RowValue's text must equal CAST(... AS TEXT), and NULL gives an empty string.
      EXPECT_EQ(values.back().text, rows.IsNull(1) ? "" : rows.Text(1).str());
    }
  }
  int checked = 0;
  {
    SqlRows pairs(db,
                  "SELECT a.ID, b.ID, a.Value = b.Value, a.Value < b.Value, "
                  "a.Value > b.Value FROM V AS a, V AS b",
                  4);
    while (pairs.Next()) {
      // The rows were read ORDER BY ID, so ID n is values[n - 1].
      const RowValue& a = values[static_cast<std::size_t>(pairs.Int(0) - 1)];
      const RowValue& b = values[static_cast<std::size_t>(pairs.Int(1) - 1)];
      const std::string where = a.text + " / " + b.text;
      // "=" yields NULL when either side is NULL, and that counts as not equal.
      const bool equal = !pairs.IsNull(2) && pairs.Int(2) == 1;
      // An empty JoinKey matches nothing, which is how a NULL paired with NULL passes, since "="
      // is NULL there.
      EXPECT_EQ(!a.JoinKey().empty() && a.JoinKey() == b.JoinKey(), equal) << where;
      if (a.IsNull() || b.IsNull()) {
        // NULL sorts first and equals only NULL in ORDER BY.
        EXPECT_EQ(CompareForOrder(a, b), a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1)) << where;
      } else {
        // For example, 5 against 5.0 gives "=" true and neither "<" nor ">", so 0 is expected; 5
        // against '5' gives "<" because numbers sort before text, so -1.
        const int order = pairs.Int(3) == 1 ? -1 : (pairs.Int(4) == 1 ? 1 : 0);
        EXPECT_EQ(CompareForOrder(a, b), order) << where;
      }
      ++checked;
    }
  }
  // 21 rows give 21 × 21 = 441 ordered pairs, each value paired with itself included.
  EXPECT_EQ(checked, 21 * 21);
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

}  // namespace
