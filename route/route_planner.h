#pragma once
// The route planner of a radio system in the working copy: loads the route
// tree into the process-wide RouteGroupTable, finds the smallest cycle that
// fits, recomputes and writes the route groups, and routes a merged system.
// It works on the editing connection it is given (the catalogue for the
// optimisation options) and reaches the dialog only through its link.
// Construct one where needed; it is cheap and holds no state of its own.
#include "platform/cstring.h"
#include "route/planner_state.h"
#include "route/route_dialog_link.h"

struct sqlite3;

namespace route {

class RoutePlanner {
public:
  // `link` may be null where nothing needs the dialog (a given system, no
  // message boxes): OptimiseRoute(0) then answers -1.
  RoutePlanner(sqlite3* user, sqlite3* catalogue, RouteDialogLink* link);

  // Rebuilds the table; see route_tree_load.h for the results.
  int LoadRouteGroupTable(int systemId);
  // 4, 8, 16, 32, or kNoFittingCycle.
  int MinRouteCycle(int systemId);
  // Recomputes the system's groups (systemId 0: the systems combo's system,
  // with the route tab's optimisation choice; otherwise its stored option)
  // and writes them at the system's own cycle, whatever cycle the route tab
  // shows. Results: 0 written; 4 the system does not fit its cycle or the
  // assignment failed; 1 the table could not be built or no cycle fits; -1
  // no system.
  int OptimiseRoute(int systemId);

  // The table the last load built; the per-cycle copy of index 0..3; the
  // copy the route tab's cycle combo shows.
  const RouteGroupTable& Table() const;
  const RouteGroupTable& CycleTable(int index) const;
  const RouteGroupTable& ShownCycleTable() const;

  // Gives the merged system's units their parents and groups from the two
  // source systems and makes its cycle long enough; the report text, or
  // "Route Failed!" (merged_routing.h).
  CString RouteMergedSystem(int mergedId, int referenceId, int subsidiaryId, unsigned options);

  sqlite3* User() const { return user_; }
  RouteDialogLink* Link() const { return link_; }

private:
  // The Option of the catalogue's RouteOptimise row at that position; 1 when none is there.
  int OptionAtPosition(int position) const;

  sqlite3* user_;
  sqlite3* catalogue_;
  RouteDialogLink* link_;
};

}  // namespace route
