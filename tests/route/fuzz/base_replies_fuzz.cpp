// Fuzz target: the readers of the base's and the host's replies during a
// route-table run, on arbitrary lines. Every reader answers within the
// line, and what it reads stays inside the limits the programmer relies on.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "route/base_replies.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  if (const auto word = route::BaseStateWord(line)) Check(*word <= 0xFFFF);
  if (const auto pending = route::PendingCount(line)) Check(*pending >= 0 && *pending <= 999);
  if (const auto base = route::ReadBaseUnitLine(line)) {
    Check(base->version >= 0 && base->version < 256 * 256);
    Check(base->unit >= 0);
  }
  if (const auto cycle = route::ReportedCycle(line)) Check(*cycle >= 0);
  if (const auto unit = route::ReadRoutedUnitLine(line)) Check(unit->parent >= -1 && unit->unit >= -1);
  const route::RouteArguments args = route::ReadRouteArguments(line);
  Check(args.radioId >= -1 && args.radioId <= 0xFFFF && args.parent >= 0 && args.parent <= 0xFFFF);
  return 0;
}
