#pragma once
// The scratch data AutoMap works on, in the scratch connection: copies of
// the edited system's units, cards, I/Os, parameters and direct links (the
// parameters with the columns AutoMapGroup and AutoAddress), the view
// IOParamsAuto_View over them, and LIST2 in its AutoMap layout, one row per
// group, which list 1123 shows.
#include "ioconfig/addressing/connections.h"
#include "ioconfig/mapping/automap/automap_groups.h"

namespace ioconfig {

// Copies only the system's rows, so that counting and placing never depend
// on what else the editing database holds. False when a statement failed.
bool PrepareAutoMapTables(const Connections& db, int systemId);

// LIST2 again from the table: its rows in list order with the planner's texts.
bool WriteAutoMapList(sqlite3* scratch, const AutoMapGroupTable& table);

// The system has bus mappings (MODBUS).
bool SystemHasBusMappings(sqlite3* user, int systemId);

}  // namespace ioconfig
