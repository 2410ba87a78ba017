#pragma once
// One map, unmap, link or unlink as one change of the working copy: its
// statements are kept together or not at all. A statement that fails ends
// the change; Finish then undoes it, writes the error report and shows the
// failure text with the number of errors. A commit that fails is a failure.
#include "configdb/statements/nested_transaction.h"
#include "configdb/sql_helpers.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

inline constexpr const char* kNoChangesCommitted = "Errors occurred, no changes commited to database. ";

class WorkingCopyChange {
public:
  WorkingCopyChange(sqlite3* user, unsigned trace);
  WorkingCopyChange(const WorkingCopyChange&) = delete;
  WorkingCopyChange& operator=(const WorkingCopyChange&) = delete;

  // One statement; skipped once the change has failed. False when it failed.
  bool Exec(const CString& sql, const configdb::SqlParams& params = {});
  // A step of the caller's own that failed (false) or not.
  bool Step(bool ok);
  // Stamps the system modified, as part of the change.
  bool TouchSystem(int systemId);
  bool Failed() const { return errors_ > 0; }

  // Keeps the change; or, after a failure (or when the commit fails), undoes
  // it and reports it. True when it was kept.
  bool Finish(const char* failureText = kNoChangesCommitted);

private:
  sqlite3* db_;
  unsigned trace_;
  configdb::NestedTransaction change_;
  int errors_ = 0;
  bool finished_ = false;
};

}  // namespace ioconfig
