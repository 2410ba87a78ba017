#pragma once
// The Copy System command's rules over the working copy: which name it
// proposes (an exact-case test, so that a name differing only in letter case
// is still proposed), whether a typed name is taken (any letter case, as the
// dialog refuses), and the copy's SystemID (one above the largest, whatever
// gaps lie below). `db` is the current user connection.
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// "Farm A-Copy", else "Farm A-Copy(1)", "Farm A-Copy(2)", ...
CString ProposeSystemCopyName(sqlite3* db, const CString& sourceName);
// True when a system has the name, trimmed, in any letter case.
bool SystemCopyNameTaken(sqlite3* db, const CString& name);
int NextSystemId(sqlite3* db);

}  // namespace ioconfig
