/*
 * Copies one schema of an open connection into a freshly replaced file with SQLite's online
 * backup, and reports any failure as a failed expectation of the running test.
 */
#include "tests/support/userdb/save_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>

namespace testsupport {

bool SaveDatabaseToFile(sqlite3* db, const std::string& path, const char* schema) {
  std::remove(path.c_str());
  sqlite3* file = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_backup* backup = sqlite3_backup_init(file, "main", db, schema);
    if (backup == nullptr) {
      rc = sqlite3_errcode(file);
    } else {
      rc = sqlite3_backup_step(backup, -1);
      const int finished = sqlite3_backup_finish(backup);
      // A step that copied everything returns SQLITE_DONE, and then the code from finish decides
      // the result; any other step code is kept as the error.
      rc = rc == SQLITE_DONE ? finished : rc;
    }
  }
  const std::string message = file ? sqlite3_errmsg(file) : "cannot open";
  sqlite3_close(file);
  EXPECT_EQ(rc, SQLITE_OK) << path << ": " << message;
  return rc == SQLITE_OK;
}

}  // namespace testsupport
