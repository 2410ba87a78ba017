#pragma once
// Statement reuse for the SQL helpers. While a StatementReuse lives, the
// helpers (SqlExec, SqlQueryInt/Double/Text, SqlRows) on its connection and
// thread keep each statement they prepare, keyed by its text, and run the
// same text again by reset and rebind instead of parsing it anew: a job
// that runs one text per row or per card pays the parse once.
//
// The scope, not the connection, owns the kept statements and finalizes
// them when it ends, so a connection closed after its scope closes cleanly
// even with sqlite3_close, which refuses while any statement is left. The
// connection must stay open while the scope lives: a scope ends before
// anything that may close or reopen it. A
// statement that changes the schema (CREATE, DROP, ALTER, ATTACH, DETACH,
// VACUUM) is never kept, and running one lets go of the statements kept so
// far, which were compiled against the old schema. A text already in use
// (a reader still open when the same text is asked for again) is prepared
// afresh for the second user. Another thread using the connection is not
// affected: the scope belongs to the thread that made it.
//
// Scopes on the same connection nest: the outermost one keeps the
// statements, inner ones change nothing.
#include <cstddef>

struct sqlite3;
struct sqlite3_stmt;

namespace configdb {

class StatementReuse {
public:
  explicit StatementReuse(sqlite3* db);
  ~StatementReuse();
  StatementReuse(const StatementReuse&) = delete;
  StatementReuse& operator=(const StatementReuse&) = delete;

  // Statements kept now (for tests and profiles).
  std::size_t KeptCount() const;

private:
  sqlite3* db_;
  bool owner_;
};

// For the helpers: the statement of `sql` on `db`, reset with no values
// bound, or prepared now (logged under `trace` and `kind` as every prepare
// is). SQLITE_OK or the prepare's result code; *stmt is nullptr on failure.
int AcquireStatement(sqlite3* db, const char* sql, unsigned trace, char kind, sqlite3_stmt** stmt);
// Hands a statement from AcquireStatement back: reset if a scope keeps it,
// finalized otherwise. nullptr is ignored.
void ReleaseStatement(sqlite3_stmt* stmt);

}  // namespace configdb
