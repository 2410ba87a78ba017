/*
 * Turns a loaded route table into the groups written to the working copy. The calls go in this
 * order: MakeCycleCopy computes a copy's fit at one cycle, SplitForFastestResponse may then spend
 * that copy's slack on extra groups, and AssignRouteGroups numbers the copy's groups. When given a
 * system, AssignRouteGroups writes those numbers into TempBaseUnit.RouteGroupNum. The loaded table
 * is only read. Its totals stay the baseline for the free units after each added group.
 */
#include "route/route_groups.h"

#include "configdb/sql_helpers.h"
#include "configdb/statements/statement_cache.h"
#include "configdb/text_utils.h"

namespace route {
namespace {

constexpr unsigned kTrace = 44310;
constexpr int kOneParentGroupLimit = 31;  // with several parents, one group stays unused

// The next units of a parent that have no group yet, in the order the
// table stores them (rowid), so that an index added later cannot regroup
// them: ?1 group, ?2 parent, ?3 how many, ?4 system.
constexpr const char* kAssignGroup =
    "UPDATE TempBaseUnit SET RouteGroupNum = ?1 WHERE rowid IN (SELECT rowid FROM TempBaseUnit WHERE "
    "SystemID = ?4 AND RouteGroupNum IS NULL AND ParentID = ?2 AND IFNULL(IsBase, 0) = 0 AND "
    "IFNULL(IsHost, 0) = 0 AND IFNULL(IsTemplate, 0) = 0 ORDER BY rowid LIMIT ?3)";

struct Totals {
  int groups = 0;
  int units = 0;
  int spare = 0;
};

// Reads totalGroups and totalUnits, so it must be given the loaded table, not a per-cycle copy
// where those fields hold other values. For example, 3 groups and 20 units give 4 spare places.
Totals TotalsOf(const RouteGroupTable& loaded) {
  Totals t;
  t.groups = loaded.totalGroups;
  t.units = loaded.totalUnits;
  t.spare = t.groups * kUnitsPerGroup - t.units;
  return t;
}

// Units in the fullest group when the children are spread over `groups`.
int Load(int children, int groups) { return (children - 1) / groups + 1; }

}  // namespace

// For index 1 (8 s) the cycle holds 60 slots. With 48 slots used the slack is 12, and the free
// groups are min(32 - groups, 3).
RouteGroupTable MakeCycleCopy(const RouteGroupTable& loaded, int index) {
  const Totals t = TotalsOf(loaded);
  RouteGroupTable copy = loaded;
  copy.cycle = static_cast<uint16_t>(CycleOfIndex(index));
  const int slack = CycleSlots(copy.cycle) - copy.totalSlots;
  copy.slack = static_cast<int16_t>(slack);
  copy.freeGroups = static_cast<int16_t>(FreeGroupsAt(slack, t.groups));
  copy.freeUnits = static_cast<int16_t>(FreeUnitsAt(copy.freeGroups, t.units, t.spare));
  copy.slackBefore = copy.slack;
  copy.totalGroups = static_cast<uint16_t>(copy.freeGroups);
  copy.totalUnits = static_cast<uint16_t>(copy.freeUnits);
  return copy;
}

// Each pass adds one group to a single entry and takes its slots from the slack. The loop ends
// when no free group remains, when no entry qualifies, or when there are several entries and the
// group total reaches 31.
void SplitForFastestResponse(RouteGroupTable& copy, const RouteGroupTable& loaded) {
  const Totals t = TotalsOf(loaded);
  int groups = t.groups;
  while (copy.freeGroups > 0) {
    if (copy.entryCount > 1 && groups >= kOneParentGroupLimit) return;
    int best = -1;
    int bestLoad = -1;
    int bestLoadAfter = -1;
    int bestSlots = -1;
    for (int i = 0; i < copy.entryCount; ++i) {
      const RouteGroupEntry& e = copy.entries[i];
      // An entry qualifies only if its group still fits in the slack, it has more children than
      // groups, and it already has a group.
      if (e.slotsPerGroup > copy.slack || e.childCount <= e.groupCount || e.groupCount == 0) continue;
      const int load = Load(e.childCount, e.groupCount);
      const int loadAfter = Load(e.childCount, e.groupCount + 1);
      // The fullest group wins. On a tie, a later entry replaces entry 0 when the load is 5 or
      // less; otherwise the fuller group after the split wins, then the fewer slots. For example,
      // 10 children in one group (load 10) beat 9 in one group.
      const bool better = load > bestLoad || (load == bestLoad && best == 0 && bestLoad <= 5) ||
                          (load == bestLoad && loadAfter > bestLoadAfter) ||
                          (load == bestLoad && loadAfter == bestLoadAfter && e.slotsPerGroup < bestSlots);
      if (!better) continue;
      best = i;
      bestLoad = load;
      bestLoadAfter = loadAfter;
      bestSlots = e.slotsPerGroup;
    }
    if (best < 0) return;
    RouteGroupEntry& chosen = copy.entries[best];
    ++groups;
    ++chosen.groupCount;
    copy.totalSlots = static_cast<uint16_t>(copy.totalSlots + chosen.slotsPerGroup);
    copy.slack = static_cast<int16_t>(copy.slack - chosen.slotsPerGroup);
    copy.freeGroups = static_cast<int16_t>(FreeGroupsAt(copy.slack, groups));
    copy.freeUnits = static_cast<int16_t>(FreeUnitsAt(copy.freeGroups, t.units, t.spare));
  }
}

// Group j of a parent with c children over n groups takes (c + j) / n units. With c = 10 and n = 3
// that is 3, 3 and 4, which together always make c.
int AssignRouteGroups(sqlite3* db, const RouteGroupTable* table, int /*cycleIndex*/, int systemId) {
  if (table == nullptr) return -1;
  if (table->slack < 0 || table->freeGroups < 0) return -2;
  const bool writing = systemId != 0;
  configdb::StatementCache statements(db);
  if (writing) {
    // The system's old numbers are cleared first, so each UPDATE below picks up only children not
    // yet numbered, in rowid order.
    if (configdb::SqlExec(db, "UPDATE TempBaseUnit SET RouteGroupNum = NULL WHERE SystemID = ?", kTrace + 1,
                          {configdb::IntToStr(systemId)}) != 0) {
      return 2;
    }
    if (statements.Get(kAssignGroup, kTrace + 2) == nullptr) return 3;
  }
  int group = 0;
  for (int i = 0; i < table->entryCount; ++i) {
    const RouteGroupEntry& e = table->entries[i];
    const int n = e.groupCount;
    const int c = e.childCount;
    for (int j = 0; j < n; ++j) {
      const int units = (c + j) / n;
      // With more groups than children, the early groups get no units and take no number.
      if (units < 1) continue;
      // Numbering stops at 32. Any children that would have gone in later groups keep a NULL
      // RouteGroupNum.
      if (group >= kMaxRouteGroups) break;
      ++group;
      if (writing && statements.Exec(kAssignGroup, kTrace + 3, {group, static_cast<int>(e.unitId), units, systemId}) != 0) {
        return 4;
      }
    }
  }
  return 0;
}

}  // namespace route
