#pragma once
// The unit-count line of the System tab: how many ordinary units of a
// system stand on each platform card type.
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// "Part def=1, 753=12, 776=3": the card-1 rows of the system's units that
// are neither base nor template units, counted by card type in type order
// ("Part def" for a platform slot without a type); "" for a system without
// such units, and for a working copy the statement cannot run on. `db` is
// the current user connection (the working copy).
CString UnitTypeCountsText(sqlite3* db, int systemId);

}  // namespace ioconfig
