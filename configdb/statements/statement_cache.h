#pragma once
// Statements a run or a page uses over and over (the same text for each of
// a thousand addresses, the same page read for each screen), prepared on
// first use and kept until the cache goes. Compiling a statement costs more
// than running one of these small ones, so a caller that would build the
// same text again keeps it constant and binds what changes.
//
// The cache owns its statements and finalizes them when it goes; the
// connection stays the caller's and must outlive the cache. A statement is
// reset after each use, so none holds a read open between uses; one text is
// in use at one place at a time (a `CachedRows` ends before its text is
// asked for again).
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/cstring.h"

struct sqlite3;
struct sqlite3_stmt;

namespace configdb {

// A value bound to a "?" of a cached statement: a whole number, or a text
// (outside text always goes here, never into the statement's text).
class SqlValue {
public:
  SqlValue(int number) : value_(static_cast<long long>(number)) {}
  SqlValue(long long number) : value_(number) {}
  SqlValue(const CString& text) : value_(text.str()) {}
  SqlValue(const char* text) : value_(std::string(text ? text : "")) {}
  SqlValue(std::string text) : value_(std::move(text)) {}
  // SQLite's result code of binding the value to the index-th "?".
  int Bind(sqlite3_stmt* stmt, int index) const;

private:
  std::variant<long long, std::string> value_;
};
using SqlValues = std::vector<SqlValue>;

class StatementCache {
public:
  explicit StatementCache(sqlite3* db) : db_(db) {}
  ~StatementCache();
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  sqlite3* Db() const { return db_; }
  // The statement of `sql`, reset and with `values` bound; nullptr when it
  // cannot be prepared or bound (logged as every statement is, under
  // `trace`). A text that failed to prepare is tried again next time.
  sqlite3_stmt* Get(const CString& sql, unsigned trace, const SqlValues& values = {});
  // As SqlExec: one step; 0 when it gave ROW or DONE, 1 when it failed.
  int Exec(const CString& sql, unsigned trace, const SqlValues& values = {});
  // As SqlQueryInt: column 0 of the first row; 0 for no row, NULL or a failure.
  int QueryInt(const CString& sql, unsigned trace, const SqlValues& values = {});
  // Finalizes every statement (for a caller that changes connection).
  void Clear();

private:
  sqlite3* db_;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

// The rows of a cached statement, read as SqlRows reads its own; the
// statement is reset when the reader goes.
class CachedRows {
public:
  CachedRows(StatementCache& cache, const CString& sql, unsigned trace, const SqlValues& values = {});
  ~CachedRows();
  CachedRows(const CachedRows&) = delete;
  CachedRows& operator=(const CachedRows&) = delete;

  bool Prepared() const { return stmt_ != nullptr; }
  sqlite3_stmt* Statement() const { return stmt_; }
  // Steps to the next row; false at the end or on an error (LastStep() tells).
  bool Next();
  int LastStep() const { return lastStep_; }
  int Int(int column) const;
  CString Text(int column) const;

private:
  sqlite3_stmt* stmt_;
  unsigned trace_;
  int lastStep_ = 0;
};

}  // namespace configdb
