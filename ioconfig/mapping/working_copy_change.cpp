/*
 * Wraps one NestedTransaction on the user database and counts failed steps in errors_. Exec and
 * TouchSystem turn into no-ops once any step has failed. Finish runs once: it commits, or it rolls
 * back and reports with the error count appended.
 */
#include "ioconfig/mapping/working_copy_change.h"

#include "configdb/lookups/record_lookups.h"
#include "configdb/text_utils.h"

namespace ioconfig {

WorkingCopyChange::WorkingCopyChange(sqlite3* user, unsigned trace)
    : db_(user), trace_(trace), change_(user, {trace, trace + 1, trace + 2, trace + 3}) {
  if (!change_.Began()) errors_ = 1;
}

bool WorkingCopyChange::Exec(const CString& sql, const configdb::SqlParams& params) {
  if (Failed()) return false;
  return Step(configdb::SqlExec(db_, sql, trace_ + 4, params) == 0);
}

bool WorkingCopyChange::Step(bool ok) {
  if (!ok) ++errors_;
  return ok;
}

bool WorkingCopyChange::TouchSystem(int systemId) {
  if (Failed()) return false;
  return Step(configdb::TouchSystemModified(db_, systemId) == 0);
}

bool WorkingCopyChange::Finish(const char* failureText) {
  if (finished_) return !Failed();
  finished_ = true;
  if (!Failed() && change_.Commit() == 0) return true;
  // A commit that fails after clean steps counts as one error, so the report ends in "1".
  if (!Failed()) errors_ = 1;
  change_.Rollback();
  const CString message = CString(failureText) + configdb::IntToStr(errors_);
  configdb::ReportError(message, 0, __FILE__, __LINE__);
  return false;
}

}  // namespace ioconfig
