#pragma once
// The routing of a merged radio system: every radio unit of the merged
// system gets a parent and a route group, from the reference system's route
// (or, with "Honour_Sub_Route", from the route its row carries), compared
// with the routes it had in the two source systems, and the merged system
// gets a route cycle long enough for the result.
#include <string>
#include <vector>

#include "platform/cstring.h"

namespace route {

class RoutePlanner;

// Bits of the merge's options word; only kHonourSubRoute changes the routing.
constexpr unsigned kAddSubUnits = 1u << 0;
constexpr unsigned kUseRefRoute = 1u << 1;
constexpr unsigned kHonourSubRoute = 1u << 2;
constexpr unsigned kRouteSubsViaBase = 1u << 3;

// What the merge reads back from a successful result text.
struct MergedRouteReport {
  bool routed = false;  // false for "Route Failed!" or any text not shaped like a report
  int conflicts = 0;
  int nonConflicts = 0;
  std::vector<std::string> conflictLines;     // each with its CR LF
  std::vector<std::string> nonConflictLines;
  int minimumCycle = 0;
  int previousCycle = 0;
};
MergedRouteReport ParseMergedRouteReport(const CString& text);

CString RouteMergedSystem(RoutePlanner& planner, int mergedId, int referenceId, int subsidiaryId, unsigned options);

}  // namespace route
