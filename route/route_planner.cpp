/*
 * A thin planner over the route functions. Every table it reads or writes is the process-wide one
 * returned by RouteState(). OptimiseRoute resolves the system and its option, reloads the table,
 * rebuilds only the copy for the table's own cycle, and spreads it over extra groups when the
 * fastest-response bit is set. It then writes the group numbers. The accessors hand out references
 * into that shared state, so a later load changes what they show.
 */
#include "route/route_planner.h"

#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "route/merged_routing.h"
#include "route/route_groups.h"
#include "route/route_tree_load.h"
#include "route/unit_queries.h"

namespace route {
namespace {

constexpr unsigned kTrace = 44400;
constexpr int kFastestResponse = 1;  // bit 0 of the option

}  // namespace

RoutePlanner::RoutePlanner(sqlite3* user, sqlite3* catalogue, RouteDialogLink* link)
    : user_(user), catalogue_(catalogue), link_(link) {}

int RoutePlanner::LoadRouteGroupTable(int systemId) {
  return route::LoadRouteGroupTable(user_, systemId, RouteState().table);
}

int RoutePlanner::MinRouteCycle(int systemId) { return route::MinRouteCycle(user_, systemId, RouteState().table); }

int RoutePlanner::OptionAtPosition(int position) const {
  configdb::SqlRows rows(catalogue_, "SELECT Option FROM RouteOptimise", kTrace + 1);
  // Positions count the rows in the order the query returns them. A position past the last row
  // gives option 1, fastest response.
  for (int p = 0; rows.Next(); ++p) {
    if (p == position) return rows.Int(0);
  }
  return kFastestResponse;
}

int RoutePlanner::OptimiseRoute(int systemId) {
  int option = 0;
  if (systemId == 0) {
    if (link_ == nullptr) return -1;
    systemId = configdb::GetSystemId(user_, CString(link_->SystemComboText()));
    if (systemId == 0) return -1;
    option = OptionAtPosition(link_->OptimisationPosition());
  } else {
    option = StoredOptimisation(user_, systemId);
  }
  RoutePlannerState& state = RouteState();
  const int loaded = route::LoadRouteGroupTable(user_, systemId, state.table);
  // Only load results from -32 to 0 go on. Any other result answers 1 before any copy is touched.
  if (loaded > 0 || loaded < -kLargestCycle) return 1;
  // Only the copy of the system's own cycle is rewritten; the others keep
  // what they last held for the status display.
  const int index = IndexOfCycle(state.table.cycle);
  if (index < 0) return 4;
  RouteGroupTable& copy = state.cycleTables[index];
  copy = MakeCycleCopy(state.table, index);
  // Extra groups are tried only when the copy has positive slack and bit 0 of the option is set.
  if (copy.slack > 0 && (option & kFastestResponse) != 0) SplitForFastestResponse(copy, state.table);
  return AssignRouteGroups(user_, &copy, index, systemId) == 0 ? 0 : 4;
}

CString RoutePlanner::RouteMergedSystem(int mergedId, int referenceId, int subsidiaryId, unsigned options) {
  return route::RouteMergedSystem(*this, mergedId, referenceId, subsidiaryId, options);
}

const RouteGroupTable& RoutePlanner::Table() const { return RouteState().table; }

const RouteGroupTable& RoutePlanner::CycleTable(int index) const {
  // Masking with 3 keeps any index among the four copies: 5 reads copy 1.
  return RouteState().cycleTables[static_cast<std::size_t>(index & 3)];
}

const RouteGroupTable& RoutePlanner::ShownCycleTable() const {
  // Without a link, the copy shown is index 0, the 4 s cycle.
  return CycleTable(link_ != nullptr ? link_->RouteViewIndex() : 0);
}

}  // namespace route
