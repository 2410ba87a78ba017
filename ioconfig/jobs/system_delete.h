#pragma once
// Removing whole systems from the working copy: the editor's Delete, the
// clean-up of parked systems, and the temporary system a route-table
// extraction imports and drops again. Names are bound into every statement.
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// Deletes the named system from the working copy with its host records,
// two-wire host settings, route cycles, units and their settings, radio
// settings, templates and everything that hung on them, in one transaction; a failure rolls it
// all back and is reported. The error count (0 done; a name not found deletes nothing).
int DeleteSystemByName(sqlite3* db, sqlite3* catalogue, const CString& name);
// The same for several systems in one change.
int DeleteSystemsByName(sqlite3* db, sqlite3* catalogue, const std::vector<CString>& names);

}  // namespace ioconfig
