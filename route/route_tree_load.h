#pragma once
// Builds a system's RouteGroupTable from the working copy and evaluates it
// at the system's stored route cycle.
#include "route/route_group_table.h"

struct sqlite3;

namespace route {

// Results: 0 the system fits (table.cycle holds the evaluated cycle); -C it
// does not fit its stored cycle C (-64: nothing stored and even 32 s is too
// small); kInconsistentRoute when the parents do not form one tree under the
// base (a second base, a parent whose own parent has no entry, parents in a
// circle, more than kMaxRouteEntries parents), the table then empty; the
// unit total when more than kMaxRoutedUnits units are routed; any other
// positive value is the SQLite error of the query.
int LoadRouteGroupTable(sqlite3* db, int systemId, RouteGroupTable& table);

// The smallest of 4, 8, 16, 32 the system's slots fit; kNoFittingCycle
// when none does or the table cannot be built for its size or its shape.
// The table is left loaded.
int MinRouteCycle(sqlite3* db, int systemId, RouteGroupTable& table);

}  // namespace route
