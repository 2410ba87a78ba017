#pragma once
// The summary of a radio system's route tree that every route decision reads:
// one entry per parent that has children, with the slots one group of its
// children takes, and the fit of the whole tree into a route cycle. The
// widths are those of the table the route tab shows and the route layout
// compiler counts with, so a sum that overflows does so the same everywhere.
#include <array>
#include <cstdint>

namespace route {

// Limits of the route design.
constexpr int kMaxRouteEntries = 32;    // parents with children
constexpr int kMaxRouteGroups = 32;     // groups in a system
constexpr int kMaxRoutedUnits = 254;    // routed (non-base) units in a system
constexpr int kSmallestCycle = 4;
constexpr int kLargestCycle = 32;
constexpr int kNoFittingCycle = 64;     // the answer when even 32 s is too small
constexpr int kInconsistentRoute = 1001;
constexpr int kRouteCycleCount = 4;     // 4, 8, 16 and 32 s
constexpr int kUnitsPerGroup = 8;

// The fit rule, one place for it: a cycle of C seconds holds C x 8 - 4
// slots, and a group of children of a parent at depth d takes 4 + 2 x d.
constexpr int CycleSlots(int cycle) { return cycle * 8 - 4; }
constexpr int SlotsPerGroupAtDepth(int depth) { return 4 + 2 * depth; }
// Groups a parent's children need at up to eight a group.
constexpr int GroupsForChildren(int children) { return ((children - 1) >> 3) + 1; }
// The cycle of a per-cycle copy (0..3) and back; -1 for a cycle that has none.
constexpr int CycleOfIndex(int index) { return kSmallestCycle << index; }
int IndexOfCycle(int cycle);

struct RouteGroupEntry {
  int32_t unitId = 0;        // the parent
  int16_t parentIndex = 0;   // entry of the parent's own parent; -1 for the base's entry
  uint16_t slotsPerGroup = 0;
  uint16_t depth = 0;        // 0 for the base's entry
  uint16_t childCount = 0;
  uint16_t groupCount = 0;
};

// In the table loaded from the working copy the header fields mean what
// their names say. In a per-cycle copy (route_groups.h) three of them are
// reused for the values before optimisation: slackBefore, and totalGroups
// and totalUnits then hold the free groups and free units before it.
struct RouteGroupTable {
  uint16_t entryCount = 0;
  uint16_t totalSlots = 0;
  uint16_t cycle = 0;        // stored cycle; the evaluated one once the system fits
  uint16_t lastCycle = 0;    // last cycle EvaluateRouteCycle tried
  int16_t slackBefore = 0;
  int16_t slack = 0;         // CycleSlots(cycle) - totalSlots
  uint16_t totalGroups = 0;
  int16_t freeGroups = 0;
  uint16_t totalUnits = 0;
  int16_t freeUnits = 0;
  std::array<RouteGroupEntry, kMaxRouteEntries> entries{};

  void Clear() { *this = RouteGroupTable(); }
};

// Fills lastCycle, slack, freeGroups and freeUnits for `cycle` (0: the
// table's own) and answers the cycle reached: the first that fits when
// growing is allowed, the given one when not, kNoFittingCycle when even 32 s
// is too small. A cycle outside 4..32 is evaluated from 4 upward whatever
// noGrow says.
int EvaluateRouteCycle(RouteGroupTable& table, bool noGrow, int cycle);

// The free groups and units a table leaves at a slack, with G groups and U
// units in use and `spare` empty places in the existing groups.
int FreeGroupsAt(int slack, int groups);
int FreeUnitsAt(int freeGroups, int units, int spare);

}  // namespace route
