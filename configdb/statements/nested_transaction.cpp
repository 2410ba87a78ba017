// Nesting transactions over SAVEPOINT.
#include "configdb/statements/nested_transaction.h"

#include <sqlite3.h>

#include "configdb/sql_helpers.h"

namespace configdb {

NestedTransaction::NestedTransaction(sqlite3* db, const Traces& traces) : db_(db), traces_(traces) {
  outermost_ = sqlite3_get_autocommit(db_) != 0;
  open_ = SqlExec(db_, "SAVEPOINT nested", traces_.begin) == 0;
}

NestedTransaction::~NestedTransaction() {
  if (open_) Rollback();
}

int NestedTransaction::Commit() {
  if (!open_) return 1;
  open_ = false;
  // SQLite ends the whole transaction itself after some failures (a full
  // disk, an I/O error): what this one held is gone.
  if (sqlite3_get_autocommit(db_)) return 1;
  if (SqlExec(db_, "RELEASE nested", traces_.commit) == 0) return 0;
  Undo(traces_.rollbackAfterCommit);
  return 1;
}

void NestedTransaction::Rollback() {
  if (!open_) return;
  open_ = false;
  Undo(traces_.rollback);
}

void NestedTransaction::Undo(unsigned trace) {
  if (sqlite3_get_autocommit(db_)) return;
  if (outermost_) {
    SqlExec(db_, "ROLLBACK TRANSACTION", trace);
  } else if (SqlExec(db_, "ROLLBACK TO nested", trace) == 0) {
    SqlExec(db_, "RELEASE nested", trace);
  }
}

}  // namespace configdb
