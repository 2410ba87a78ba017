#pragma once
// Route groups: the per-cycle copy of a loaded table, the extra groups the
// "fastest response" option spends spare slots on, and the numbering of the
// groups into the working copy's RouteGroupNum.
#include "route/route_group_table.h"

struct sqlite3;

namespace route {

// The copy of a loaded table for the cycle of index k (4 << k): slack and
// free groups and units at that cycle, those three also kept as the values
// before optimisation (in slackBefore, totalGroups and totalUnits).
RouteGroupTable MakeCycleCopy(const RouteGroupTable& loaded, int index);

// Fastest response: while the copy has free groups and slack, gives one more
// group to the parent whose fullest group is the most crowded. `loaded` is
// the table the copy was made from (its group and unit totals).
void SplitForFastestResponse(RouteGroupTable& copy, const RouteGroupTable& loaded);

// Numbers the groups of a per-cycle copy: 1 upwards in entry order, each
// parent's children spread over its groups with the later groups taking the
// larger shares. systemId 0 computes without writing. Results: 0 done; -1 no
// table; -2 the copy does not fit its cycle (nothing written); 2 clearing the
// old numbers failed; 3 the assignment statement could not be prepared; 4 a
// later step failed (the groups numbered before it stay: a caller holding a
// transaction decides).
int AssignRouteGroups(sqlite3* db, const RouteGroupTable* table, int cycleIndex, int systemId);

}  // namespace route
