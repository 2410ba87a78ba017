#pragma once
// The route planner's process-wide state: the table the last load built and
// the four per-cycle copies the route tab's status reads.
//
// It belongs to the thread that drives the I/O-configuration dialog: the UI
// thread, or a job's worker while the dialog waits for that job; the worker
// says so by holding a RouteDriverScope for as long as it plans. A debug
// build stops, naming the state, when any other thread touches it.
#include <array>

#include "route/route_group_table.h"

namespace route {

struct RoutePlannerState {
  RouteGroupTable table;
  std::array<RouteGroupTable, kRouteCycleCount> cycleTables{};  // RouteCycleTables: 4, 8, 16, 32 s
};

RoutePlannerState& RouteState();

// Makes the calling thread the driver of the planner until it ends; scopes
// nest on one thread.
class RouteDriverScope {
public:
  RouteDriverScope();
  ~RouteDriverScope();
  RouteDriverScope(const RouteDriverScope&) = delete;
  RouteDriverScope& operator=(const RouteDriverScope&) = delete;

private:
  bool wasDriving_;
};

}  // namespace route
