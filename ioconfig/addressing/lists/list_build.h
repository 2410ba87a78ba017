#pragma once
// One rebuild of a scratch list table as one change: the table is made anew
// and filled step by step; when a step fails the whole build is undone and
// the table is left empty, so a list never shows half a build or the rows of
// an earlier system or range.
#include "configdb/statements/nested_transaction.h"
#include "configdb/sql_helpers.h"
#include "ioconfig/addressing/lists/mapping_page_view.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

class ListBuild {
public:
  // Drops the table (and any index of it) and creates it with the columns.
  ListBuild(sqlite3* scratch, const char* table, const char* columns, unsigned trace);
  ListBuild(const ListBuild&) = delete;
  ListBuild& operator=(const ListBuild&) = delete;

  // One statement; skipped once a step has failed. False when it failed.
  bool Exec(const CString& sql, const configdb::SqlParams& params = {});
  // The result of a step of the caller's own (0 done).
  bool Step(int result);
  bool Ok() const { return ok_; }
  sqlite3* Db() const { return db_; }

  // Keeps the build, or undoes it and leaves the table empty; the table and
  // its row count.
  BuiltList Finish();

private:
  sqlite3* db_;
  CString table_;
  CString columns_;
  unsigned trace_;
  configdb::NestedTransaction change_;
  bool ok_ = true;
};

}  // namespace ioconfig
