/*
 * Builds, for any table, a query whose second column is an INSERT statement reproducing one row,
 * and folds those texts into a running CRC-32.
 */
#include "configdb/row_dump.h"

#include <sqlite3.h>

#include "configdb/crc32.h"
#include "configdb/sql_helpers.h"

namespace configdb {

namespace {
constexpr unsigned kTrace = 10050;
}

CString BuildRowDumpQuery(sqlite3* db, const CString& table, const CString& tail) {
  CString sql = "SELECT ID, 'INSERT INTO " + table + " VALUES('";
  sqlite3_stmt* stmt = nullptr;
  // The table is prepared only to learn its column names; it is never stepped.
  if (SqlPrepare(db, "SELECT * FROM " + table, -1, kTrace + 1, &stmt, nullptr, kKindRowPrepare) != SQLITE_OK) return sql;
  const int columns = sqlite3_column_count(stmt);
  for (int i = 0; i < columns; ++i) {
    if (i > 0) sql += "||','";
    sql += CString("|| quote(") + sqlite3_column_name(stmt, i) + ")";
  }
  sqlite3_finalize(stmt);
  return sql + "||')' FROM " + table + tail;
}

uint32_t TableTextCrc(sqlite3* db, const CString& table) {
  SqlRows rows(db, BuildRowDumpQuery(db, table, ""), kTrace + 2);
  if (!rows.Prepared()) return 0;
  uint32_t crc = 0;
  while (rows.Next()) {
    const CString text = rows.Text(1);
    // The CRC chains from row to row, so both the contents and the order of the rows change it.
    crc = Crc32Update(crc, text.GetString(), static_cast<std::size_t>(text.GetLength()));
  }
  return crc;
}

}  // namespace configdb
