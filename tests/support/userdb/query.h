#pragma once
// Reading a database in a test: every row of a query as its columns joined
// by "|" (NULL as "~"), or the first column of the first row. A query that
// cannot be run fails the test.
#include <string>
#include <vector>

struct sqlite3;

namespace testsupport {

std::vector<std::string> QueryRows(sqlite3* db, const std::string& sql);
// "" when there is no row; "~" for NULL.
std::string QueryText(sqlite3* db, const std::string& sql);
// 0 when there is no row.
long long QueryInt(sqlite3* db, const std::string& sql);
bool TableExists(sqlite3* db, const std::string& table);
// Every row of every table of the database whose name is LIKE the pattern,
// table by table in name order, each row as "<table>|" and its columns: to
// show that an operation left those tables exactly as they were.
std::vector<std::string> DumpTables(sqlite3* db, const std::string& namePattern);

}  // namespace testsupport
