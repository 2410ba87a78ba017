// One rebuild of a scratch list table as one change (list_build.h).
#include "ioconfig/addressing/lists/list_build.h"

namespace ioconfig {

// change_ uses trace ids trace..trace+3, each Exec uses trace+4, and Finish uses trace+5..trace+9.
// If the change cannot begin, ok_ is false and Exec skips the DROP and CREATE.
ListBuild::ListBuild(sqlite3* scratch, const char* table, const char* columns, unsigned trace)
    : db_(scratch), table_(table), columns_(columns), trace_(trace),
      change_(scratch, {trace, trace + 1, trace + 2, trace + 3}) {
  ok_ = change_.Began();
  Exec("DROP TABLE IF EXISTS main." + table_);
  Exec("CREATE TABLE main." + table_ + " " + columns_);
}

// The first failure sticks: every later Exec and Step is skipped and returns false.
bool ListBuild::Exec(const CString& sql, const configdb::SqlParams& params) {
  if (ok_) ok_ = configdb::SqlExec(db_, sql, trace_ + 4, params) == 0;
  return ok_;
}

bool ListBuild::Step(int result) {
  if (ok_) ok_ = result == 0;
  return ok_;
}

// A commit that fails takes the same path as a failed step. The rollback puts the table back as it
// was before the constructor's DROP, old rows included. So a second change drops and recreates it
// empty, and a failed build never shows earlier rows.
BuiltList ListBuild::Finish() {
  BuiltList built{table_, 0, ok_};
  if (ok_ && change_.Commit() == 0) {
    built.rows = configdb::CountRows(db_, table_);
    return built;
  }
  change_.Rollback();
  built.ok = false;
  configdb::NestedTransaction empty(db_, {trace_ + 5, trace_ + 6, trace_ + 7, trace_ + 8});
  if (empty.Began() && configdb::SqlExec(db_, "DROP TABLE IF EXISTS main." + table_, trace_ + 9) == 0 &&
      configdb::SqlExec(db_, "CREATE TABLE main." + table_ + " " + columns_, trace_ + 9) == 0) {
    empty.Commit();
  }
  return built;
}

}  // namespace ioconfig
