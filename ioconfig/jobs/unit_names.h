#pragma once
// The unit limit and unit names of a system in the working copy, shared by
// the unit commands of the editor, the unit copy and the import. `db` is the
// current user connection.
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// A system holds at most this many ordinary units besides its base, host
// and template units.
constexpr int kMaxOrdinaryUnits = 254;

// The system's units that are neither base, host nor template units.
int CountSystemUnits(sqlite3* db, int systemId);

// True when a unit of the system already has the name, letter case ignored.
bool FindUnitIdByName(sqlite3* db, const CString& name, int systemId);

}  // namespace ioconfig
