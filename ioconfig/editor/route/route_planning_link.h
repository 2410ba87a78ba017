#pragma once
// The route planner (route/) behind the window's seams: the route functions
// of the structural commands (RouteUnits) and the planner half of the Route
// tab (RoutePage: OptimiseRoute, MinRouteCycle, LoadRouteGroupTable), through
// which the save, the add-unit check, the unit delete, Replace ESN and Change
// Platform reach it. The tab's own tree, lists and combos are
// route_tab_page's.
#include <memory>

#include "ioconfig/editor/commands/command_seams.h"
#include "ioconfig/editor/window/editor_seams.h"

namespace ioconfig {

class IoConfigDlg;
class JobOwner;

std::unique_ptr<RouteUnits> MakeRouteUnits(IoConfigDlg& dialog);
// `owner` is the window's JobOwner: a planner running inside a job reads the
// systems combo and shows its boxes through it.
std::unique_ptr<RoutePage> MakePlannedRoutePage(IoConfigDlg& dialog, JobOwner& owner);

// The index (0..3) of the cycle the Route tab's cycle combo shows; it
// outlives the window. UI thread.
int& RouteViewIndex();

}  // namespace ioconfig
