/*
 * Cycle lookup and the fit test: EvaluateRouteCycle sums the children and groups of a table's
 * entries, then tries cycles upward by doubling, storing the slack and the free groups and units
 * of each try in the table.
 */
#include "route/route_group_table.h"

#include <algorithm>

namespace route {

int IndexOfCycle(int cycle) {
  for (int k = 0; k < kRouteCycleCount; ++k) {
    if (CycleOfIndex(k) == cycle) return k;
  }
  return -1;
}

// The smallest group, one of the base's children at depth 0, takes 4 slots. With slack 20 and 30
// groups in use the result is min(2, 5) = 2.
int FreeGroupsAt(int slack, int groups) { return std::min(kMaxRouteGroups - groups, slack / 4); }

int FreeUnitsAt(int freeGroups, int units, int spare) {
  return std::min(kMaxRoutedUnits - units, spare + freeGroups * kUnitsPerGroup);
}

int EvaluateRouteCycle(RouteGroupTable& table, bool noGrow, int cycle) {
  int units = 0;
  int groups = 0;
  for (int i = 0; i < table.entryCount && i < kMaxRouteEntries; ++i) {
    units += table.entries[i].childCount;
    groups += table.entries[i].groupCount;
  }
  const int spare = groups * kUnitsPerGroup - units;
  if (cycle == 0) cycle = table.cycle;
  if (cycle < kSmallestCycle || cycle > kLargestCycle) {
    cycle = kSmallestCycle;
    noGrow = false;
  }
  // With noGrow set, the first cycle tried is returned even when its slack is negative. Otherwise
  // the cycles 4, 8, 16 and 32 are tried in turn, and after 32 kNoFittingCycle is answered with
  // the fields holding 32's values.
  for (; cycle <= kLargestCycle; cycle *= 2) {
    table.lastCycle = static_cast<uint16_t>(cycle);
    const int slack = CycleSlots(cycle) - table.totalSlots;
    table.slack = static_cast<int16_t>(slack);
    table.freeGroups = static_cast<int16_t>(FreeGroupsAt(slack, groups));
    table.freeUnits = static_cast<int16_t>(FreeUnitsAt(table.freeGroups, units, spare));
    if (slack >= 0 || noGrow) return cycle;
  }
  return kNoFittingCycle;
}

}  // namespace route
