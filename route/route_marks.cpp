/*
 * Forwards each route run mark into blackbox trace 1 through the device link's debug log.
 */
#include "route/route_marks.h"

#include "devicelink/debug/debug_log.h"

namespace route {

namespace {
constexpr unsigned kRouteRunTrace = 1;
}

void MarkRouteRun(RouteMark mark) { devicelink::BlackboxMark(kRouteRunTrace, mark); }

}  // namespace route
