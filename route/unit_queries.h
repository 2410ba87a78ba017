#pragma once
// The small questions the route planner asks about units of the working
// copy (Temp tables of the editing connection). Every value, the ESN above
// all (it comes from imports, archives and transcripts), is bound into its
// statement; each reads the first row only.
#include "platform/cstring.h"

struct sqlite3;

namespace route {

// The unit's ParentID; 0 when it has none or there is no such unit.
int ParentUnitId(sqlite3* db, int unitId);
// The UnitID of the system's unit with that ESN; 0 when none.
int UnitIdByEsn(sqlite3* db, const CString& esn, int systemId);
// Whether any unit of any system names the unit as its parent.
bool HasChildUnits(sqlite3* db, int unitId);
// ESN of the system's first base unit; "" when none.
CString BaseUnitEsn(sqlite3* db, int systemId);
// CardType of card 1 of the system's unit with that ESN; "" when it has none.
CString FirstCardType(sqlite3* db, const CString& esn, int systemId);
// Whether a unit of the system is routed through the unit with that ESN.
bool IsRouteParent(sqlite3* db, const CString& esn, int systemId);
// UnitID of the system's base; -1 when it has none or the query fails.
int BaseUnitId(sqlite3* db, int systemId);
// The system's stored route cycle and optimisation option; 0 for no row or NULL.
int StoredRouteCycle(sqlite3* db, int systemId);
int StoredOptimisation(sqlite3* db, int systemId);

}  // namespace route
