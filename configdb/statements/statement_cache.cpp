// Prepared statements kept by text, rebound and run again, and the rows they
// read (statement_cache.h).
#include "configdb/statements/statement_cache.h"

#include <sqlite3.h>

#include "configdb/sql_helpers.h"

namespace configdb {

// Integers bind as int64 and strings as text. SQLITE_TRANSIENT copies the text, so the value may
// go away before the step.
int SqlValue::Bind(sqlite3_stmt* stmt, int index) const {
  if (const long long* number = std::get_if<long long>(&value_)) return sqlite3_bind_int64(stmt, index, *number);
  const std::string& text = std::get<std::string>(value_);
  return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

StatementCache::~StatementCache() { Clear(); }

void StatementCache::Clear() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  statements_.clear();
}

sqlite3_stmt* StatementCache::Get(const CString& sql, unsigned trace, const SqlValues& values) {
  // operator[] adds an empty entry for text not seen before. A failed prepare removes that entry
  // again, so the next call tries to prepare it anew.
  sqlite3_stmt*& stmt = statements_[sql.str()];
  if (!stmt && SqlPrepare(db_, sql, -1, trace, &stmt, nullptr, kKindRowPrepare) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    statements_.erase(sql.str());
    return nullptr;
  }
  // Reset and cleared bindings make a reused statement start again with no values left from its
  // last run. A second Get of the same text therefore restarts the statement that an earlier
  // reader is still stepping, so readers of one text must not overlap.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // A failed bind returns no statement but keeps it cached.
    if (values[i].Bind(stmt, static_cast<int>(i + 1)) != SQLITE_OK) return nullptr;
  }
  return stmt;
}

int StatementCache::Exec(const CString& sql, unsigned trace, const SqlValues& values) {
  sqlite3_stmt* stmt = Get(sql, trace, values);
  if (!stmt) return 1;
  const int rc = SqlStep(stmt, trace, kKindExecStep);
  // The reset ends the run so the statement holds no read or write state until its next use.
  sqlite3_reset(stmt);
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? 0 : 1;
}

int StatementCache::QueryInt(const CString& sql, unsigned trace, const SqlValues& values) {
  CachedRows rows(*this, sql, trace, values);
  // 0 both for no row and for any failure.
  return rows.Next() ? rows.Int(0) : 0;
}

CachedRows::CachedRows(StatementCache& cache, const CString& sql, unsigned trace, const SqlValues& values)
    : stmt_(cache.Get(sql, trace, values)), trace_(trace) {}

CachedRows::~CachedRows() {
  // The statement stays in the cache; the reset only ends this read.
  if (stmt_) sqlite3_reset(stmt_);
}

bool CachedRows::Next() {
  if (!stmt_) return false;
  lastStep_ = SqlStep(stmt_, trace_, kKindRowStep);
  return lastStep_ == SQLITE_ROW;
}

int CachedRows::Int(int column) const { return sqlite3_column_int(stmt_, column); }

CString CachedRows::Text(int column) const {
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  // The byte count is passed, so text holding NUL bytes is kept whole. NULL gives an empty
  // CString.
  return text ? CString(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt_, column)) : CString();
}

}  // namespace configdb
