/*
 * Hands out the planner's one state object and checks the calling thread: RouteState compares it
 * with the driver that RouteDriverScope records and clears.
 */
#include "route/planner_state.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/thread_owner.h"

namespace route {
namespace {

RoutePlannerState g_state;
// The worker that drives the planner; none (default id) while the UI thread does.
std::atomic<std::thread::id> g_driver{};

}  // namespace

RoutePlannerState& RouteState() {
  if (platform::ThreadChecksEnabled()) {
    const std::thread::id driver = g_driver.load();
    if (driver == std::thread::id()) {
      platform::AssertUiThread("route::RouteState()");
    } else if (driver != std::this_thread::get_id()) {
      std::fprintf(stderr, "route::RouteState() touched while a job's worker drives the route planner\n");
      std::fflush(stderr);
      std::abort();
    }
  }
  return g_state;
}

// An inner scope on a thread that already drives leaves the id in place, so only the outermost
// scope clears it.
RouteDriverScope::RouteDriverScope() : wasDriving_(g_driver.load() == std::this_thread::get_id()) {
  g_driver.store(std::this_thread::get_id());
}

RouteDriverScope::~RouteDriverScope() {
  if (!wasDriving_) g_driver.store(std::thread::id());
}

}  // namespace route
