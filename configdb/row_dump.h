#pragma once
// Row dumps: a query that turns every row of a table into the text of an
// INSERT statement holding that row's values, and the CRC-32 of those texts,
// with which catalogue changes are detected and archives written.
#include <cstdint>

#include "platform/cstring.h"

struct sqlite3;

namespace configdb {

// "SELECT ID, 'INSERT INTO T VALUES('|| quote(c1)||','|| quote(c2)...||')'
// FROM T" + tail. When T cannot be read the text stops after " VALUES('",
// a statement that fails when run, so callers read no rows. The table name
// is the program's own (a fixed name or one checked against the catalogue).
CString BuildRowDumpQuery(sqlite3* db, const CString& table, const CString& tail);
// CRC-32 of the concatenated INSERT texts of the table's rows, in the order
// the query returns them; 0 when the table cannot be read.
uint32_t TableTextCrc(sqlite3* db, const CString& table);

}  // namespace configdb
