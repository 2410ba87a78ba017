/*
 * Runs a list of statements, or steps of the caller's, inside one NestedTransaction, rolling it
 * back as soon as one fails and committing it only when all succeed, so nothing of a failed batch
 * stays.
 */
#include "ioconfig/addressing/sql_batch.h"

#include "configdb/statements/nested_transaction.h"
#include "configdb/sql_helpers.h"

namespace ioconfig {

int RunAsOneChange(sqlite3* db, const std::vector<CString>& statements, unsigned trace) {
  return RunAsOneChange(db, trace, [&] {
    for (const CString& sql : statements) {
      // Stops at the first failing statement; the false makes the other overload roll back
      // everything run so far.
      if (configdb::SqlExec(db, sql, trace + 4) != 0) return false;
    }
    return true;
  });
}

int RunAsOneChange(sqlite3* db, unsigned trace, const std::function<bool()>& steps) {
  configdb::NestedTransaction change(db, {trace, trace + 1, trace + 2, trace + 3});
  if (!change.Began()) return 1;
  if (!steps()) {
    change.Rollback();
    return 1;
  }
  return change.Commit();
}

}  // namespace ioconfig
