#pragma once
// Edits of a working copy that the fixture makes, on a user connection with
// the catalogue attached as SysDB. Each fails the running test when a
// statement fails.
#include <string>

struct sqlite3;

namespace testsupport::userdb {

void ExecOrFail(sqlite3* db, const std::string& sql);
int QueryIntOrZero(sqlite3* db, const std::string& sql);

int AddRemoteUnit(sqlite3* db, int systemId, const std::string& description);
void SetAliasMode(sqlite3* db, int systemId, int mode);
void SaveWorkingCopy(sqlite3* db, sqlite3* catalogue);

}  // namespace testsupport::userdb
