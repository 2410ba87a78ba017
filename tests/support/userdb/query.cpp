/*
 * Runs SQL and flattens each result row into its columns joined by "|". QueryText, QueryInt,
 * DumpTables and TableExists all read through QueryRows. A query that fails is therefore reported
 * once, and callers see whatever rows were collected before the failure.
 */
#include "tests/support/userdb/query.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace testsupport {

std::vector<std::string> QueryRows(sqlite3* db, const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return rows;
  }
  int rc = SQLITE_ROW;
  // The loop ends on the first non-row result; anything other than SQLITE_DONE is reported, and
  // the rows read so far are kept.
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      if (i > 0) row += "|";
      const unsigned char* text = sqlite3_column_text(stmt, i);
      row += text ? reinterpret_cast<const char*>(text) : "~";
    }
    rows.push_back(row);
  }
  if (rc != SQLITE_DONE) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  return rows;
}

std::string QueryText(sqlite3* db, const std::string& sql) {
  const std::vector<std::string> rows = QueryRows(db, sql);
  return rows.empty() ? std::string() : rows.front();
}

long long QueryInt(sqlite3* db, const std::string& sql) {
  const std::vector<std::string> rows = QueryRows(db, sql);
  // atoll stops at the first "|", so a row "3|x" gives 3.
  return rows.empty() ? 0 : std::atoll(rows.front().c_str());
}

std::vector<std::string> DumpTables(sqlite3* db, const std::string& namePattern) {
  std::vector<std::string> dump;
  for (const std::string& table :
       QueryRows(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE '" + namePattern +
                         "' ORDER BY name")) {
    // Rows are taken in rowid order, and the table name is quoted, so two dumps of the same data
    // compare equal.
    for (const std::string& row : QueryRows(db, "SELECT * FROM \"" + table + "\" ORDER BY rowid")) {
      dump.push_back(table + "|" + row);
    }
  }
  return dump;
}

bool TableExists(sqlite3* db, const std::string& table) {
  return QueryInt(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = '" + table + "'") > 0;
}

}  // namespace testsupport
