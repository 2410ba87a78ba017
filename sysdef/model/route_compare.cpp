// The base's route table, as the data-collection monitor reads it, against
// the route of the loaded system.
#include "devicelink/shared/problem_table.h"
#include "sysdef/model/system_compiler.h"

namespace sysdef {

namespace {
constexpr uint16_t kRouteProblems = 1;
constexpr uint16_t kRouteNeverProgrammed = 0;  // "Route Table has not been programmed yet"
constexpr uint16_t kRouteNeedsUpdate = 1;      // "Route Table needs to be updated"
}  // namespace

int SystemCompiler::CompareWithHost(const std::array<uint8_t, kRouteSlots>& slots,
                                    const std::array<uint8_t, kRouteGroups>& groups,
                                    const std::array<uint8_t, kRouteSlots / 8>& wakeupMask, uint32_t groupMask,
                                    int baseCycle) {
  if (devicelink::ProblemTest(kRouteProblems, kRouteNeverProgrammed)) return -1;
  const bool routed = route.entryCount > 0;
  devicelink::ProblemSet(kRouteProblems, kRouteNeedsUpdate, routed ? 1 : 0);
  if (!routed) return 0;
  int result = route.cycle != baseCycle ? 1 : 0;
  if (route.slots != slots) return result + 2;
  if (route.groups != groups) return result + 4;
  if (route.wakeupMask != wakeupMask) result += 16;
  if (route.groupMask != groupMask) result += 8;
  if (result == 0) devicelink::ProblemSet(kRouteProblems, kRouteNeedsUpdate, 0);
  return result;
}

}  // namespace sysdef
