// The ordered keys of a list read once, and one page read as a key range with
// one statement (page_reader.h).
#include "configdb/statements/page_reader.h"

#include <sqlite3.h>

#include <algorithm>

#include "configdb/sql_helpers.h"

namespace configdb {
namespace {

// Trace numbers from this value upward: prepare of the page statement, then key read prepare (+1),
// key read step (+2) and page step (+3).
constexpr unsigned kTrace = 11400;

// Example: a range "Address BETWEEN ?1 AND ?2" and the filter "BusID = ?" give " WHERE Address
// BETWEEN ?1 AND ?2 AND (BusID = ?)". The parentheses keep an OR inside the filter from splitting
// the range. An empty range gives " WHERE (BusID = ?)", and with no filter either the result is
// "".
std::string Where(const PageQuery& q, const std::string& range) {
  std::string where = range;
  if (!q.filter.empty()) where += (where.empty() ? "" : " AND ") + ("(" + q.filter + ")");
  return where.empty() ? std::string() : " WHERE " + where;
}

// Binds each value as text at consecutive indexes from first on, stopping at the first error code.
// SQLITE_TRANSIENT makes SQLite copy the text.
int BindValues(sqlite3_stmt* stmt, const std::vector<std::string>& values, int first) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int rc = sqlite3_bind_text(stmt, first + static_cast<int>(i), values[i].data(), static_cast<int>(values[i].size()),
                                     SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

}  // namespace

PageReader::~PageReader() { Close(); }

void PageReader::Close() {
  sqlite3_finalize(page_);
  page_ = nullptr;
  keys_.clear();
  db_ = nullptr;
}

int PageReader::Open(sqlite3* db, const PageQuery& query) {
  // Close first, so calling Open again on the same reader finalizes the earlier page statement and
  // drops its keys.
  Close();
  db_ = db;
  query_ = query;
  statements_ = 0;
  // The range comes first, so the filter's "?" are numbered from 3 on.
  const std::string sql = "SELECT " + query.columns + " FROM " + query.table +
                          Where(query, query.key + " BETWEEN ?1 AND ?2") + " ORDER BY " + query.key;
  int rc = SqlPrepare(db, sql.c_str(), -1, kTrace, &page_, nullptr, kKindRowPrepare);
  if (rc == SQLITE_OK) rc = BindValues(page_, query.values, 3);
  if (rc == SQLITE_OK) rc = Refresh();
  if (rc != SQLITE_OK) Close();
  return rc;
}

int PageReader::Refresh() {
  keys_.clear();
  if (!db_) return SQLITE_MISUSE;
  const std::string sql = "SELECT " + query_.key + " FROM " + query_.table + Where(query_, "") + " ORDER BY " + query_.key;
  sqlite3_stmt* stmt = nullptr;
  int rc = SqlPrepare(db_, sql.c_str(), -1, kTrace + 1, &stmt, nullptr, kKindRowPrepare);
  // The key read has no range, so here the filter's "?" start at 1 and not at 3.
  if (rc == SQLITE_OK) rc = BindValues(stmt, query_.values, 1);
  ++statements_;
  while (rc == SQLITE_OK && (rc = SqlStep(stmt, kTrace + 2, kKindRowStep)) == SQLITE_ROW) {
    keys_.push_back(sqlite3_column_int64(stmt, 0));
    // SQLITE_ROW is turned back into OK so the loop goes on. It ends on DONE, which means success,
    // or on any error, which drops the keys read so far.
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  if (rc == SQLITE_DONE) return SQLITE_OK;
  keys_.clear();
  return rc;
}

int PageReader::ReadPage(int first, int count, std::vector<std::vector<std::string>>* rows) {
  rows->clear();
  if (!page_) return SQLITE_MISUSE;
  // Example with 100 keys: first 95, count 10 gives last 99 and a page of 5 rows. A first of 120,
  // or a count of 0, gives last < first and an empty page with SQLITE_OK.
  first = std::max(first, 0);
  const int last = std::min(first + count, RowCount()) - 1;
  if (last < first) return SQLITE_OK;
  // Binding needs a statement that is not mid-step.
  sqlite3_reset(page_);
  // The keys are unique and ascending, so the keys at the first and the last index bound exactly
  // the rows between them.
  sqlite3_bind_int64(page_, 1, keys_[static_cast<std::size_t>(first)]);
  sqlite3_bind_int64(page_, 2, keys_[static_cast<std::size_t>(last)]);
  ++statements_;
  const int columns = sqlite3_column_count(page_);
  const std::size_t wanted = static_cast<std::size_t>(last - first + 1);
  int rc = SQLITE_OK;
  // Rows added since the keys were read may fall into the range; the page
  // keeps its length.
  while (rows->size() < wanted && (rc = SqlStep(page_, kTrace + 3, kKindRowStep)) == SQLITE_ROW) {
    std::vector<std::string>& row = rows->emplace_back();
    row.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      const unsigned char* text = sqlite3_column_text(page_, c);
      row.emplace_back(text ? reinterpret_cast<const char*>(text) : "", text ? static_cast<std::size_t>(sqlite3_column_bytes(page_, c)) : 0);
    }
  }
  // A full page stops before the step that would return DONE, so rc may still be SQLITE_ROW.
  // Either way the read succeeded.
  if (rows->size() == wanted) rc = SQLITE_OK;
  else if (rc == SQLITE_DONE) rc = SQLITE_OK;
  // Resetting releases the statement's read until the next page.
  sqlite3_reset(page_);
  return rc;
}

}  // namespace configdb
