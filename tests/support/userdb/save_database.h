#pragma once
// Saves a database of a connection (the in-memory scratch database, for
// instance) into a file through SQLite's online backup, so that the list
// tables a test built can be looked at with the sqlite3 shell. The file is
// replaced; attached databases other than the one named are not saved.
#include <string>

struct sqlite3;

namespace testsupport {

// False (and a failure of the running test) when the copy could not be made.
bool SaveDatabaseToFile(sqlite3* db, const std::string& path, const char* schema = "main");

}  // namespace testsupport
