#pragma once
// Owner-data lists read row n of their table with ID = n + 1, so a shown
// table's IDs must run 1..N in display order without gaps.
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// Rebuilds the table so that its ID column numbers the rows 1..N in the
// given order (the program's own ORDER BY text, such as "ADDR" or
// "ESN, CARD, IO, UPPER(Param)"); the other columns keep their names,
// declared types and values. One change: 0 done, 1 the table is unchanged.
int ReorderTable(sqlite3* db, const CString& table, const CString& order);

}  // namespace ioconfig
