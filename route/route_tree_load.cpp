#include "route/route_tree_load.h"

#include <algorithm>
#include <utility>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "route/unit_queries.h"

namespace route {
namespace {

constexpr unsigned kTrace = 44200;
// SQLite's result codes the load tells apart: the rows ran out, and the
// general error reported when no other code is known.
constexpr int kRowsDone = 101;
constexpr int kGeneralError = 1;

// One row per parent: its own parent, whether it is the base, its id and
// how many routed children it has. The base's row comes first.
constexpr const char* kParentRows =
    "SELECT IFNULL(P.ParentID, 0), IFNULL(P.IsBase, 0), P.UnitID, COUNT(*) FROM TempBaseUnit C "
    "INNER JOIN TempBaseUnit P ON P.UnitID = C.ParentID WHERE C.SystemID = ? AND IFNULL(C.IsBase, 0) = 0 AND "
    "IFNULL(C.IsHost, 0) = 0 AND IFNULL(C.IsTemplate, 0) = 0 GROUP BY C.ParentID "
    "ORDER BY IFNULL(P.IsBase, 0) DESC, P.UnitID ASC";

int Fail(RouteGroupTable& table, int result) {
  table.Clear();
  return result;
}

int FindEntry(const RouteGroupTable& table, int unitId) {
  for (int i = 0; i < table.entryCount; ++i) {
    if (table.entries[i].unitId == unitId) return i;
  }
  return -1;
}

// A new entry at the end; -1 when the table is full.
int AppendEntry(RouteGroupTable& table, int unitId) {
  if (table.entryCount >= kMaxRouteEntries) return -1;
  RouteGroupEntry& entry = table.entries[table.entryCount];
  entry = RouteGroupEntry();
  entry.unitId = unitId;
  entry.parentIndex = -1;
  return table.entryCount++;
}

// Whether every entry reaches the first one through its parents. Stored
// data can name parents that run in a circle; the ordering below would
// swap such entries for ever.
bool EveryEntryReachesTheRoot(const RouteGroupTable& table) {
  if (table.entryCount > 0 && table.entries[0].parentIndex != -1) return false;
  for (int i = 0; i < table.entryCount; ++i) {
    int at = i;
    int steps = 0;
    while (at != 0) {
      const int parent = table.entries[at].parentIndex;
      if (parent < 0 || parent >= table.entryCount || ++steps > table.entryCount) return false;
      at = parent;
    }
  }
  return true;
}

// Puts every parent's entry before its children's, renumbering the parent
// indexes as entries move.
bool ParentsFirst(RouteGroupTable& table) {
  const int count = table.entryCount;
  for (int i = 1; i < count; ++i) {
    if (table.entries[i].parentIndex < 0) return false;
    int swaps = 0;
    while (table.entries[i].parentIndex > i) {
      if (++swaps > count) return false;
      const int p = table.entries[i].parentIndex;
      std::swap(table.entries[i], table.entries[p]);
      for (int j = i; j < count; ++j) {
        int16_t& index = table.entries[j].parentIndex;
        if (index == i) {
          index = static_cast<int16_t>(p);
        } else if (index == p) {
          index = static_cast<int16_t>(i);
        }
      }
    }
  }
  return true;
}

}  // namespace

int LoadRouteGroupTable(sqlite3* db, int systemId, RouteGroupTable& table) {
  table.Clear();
  {
    configdb::SqlRows rows(db, kParentRows, kTrace + 1, {configdb::IntToStr(systemId)});
    if (!rows.Prepared()) return Fail(table, rows.PrepareResult() != 0 ? rows.PrepareResult() : kGeneralError);
    while (rows.Next()) {
      const int grandparent = rows.Int(0);
      const bool isBase = rows.Int(1) != 0;
      const int parent = rows.Int(2);
      const int children = rows.Int(3);
      int grandIndex = -1;
      int parentIndex = -1;
      if (isBase) {
        if (table.entryCount > 0) return Fail(table, kInconsistentRoute);
      } else {
        grandIndex = FindEntry(table, grandparent);
        if (grandIndex < 0) {
          grandIndex = AppendEntry(table, grandparent);
          if (grandIndex < 0) return Fail(table, kInconsistentRoute);
        }
        parentIndex = FindEntry(table, parent);
      }
      if (parentIndex < 0) parentIndex = AppendEntry(table, parent);
      if (parentIndex < 0) return Fail(table, kInconsistentRoute);
      RouteGroupEntry& entry = table.entries[parentIndex];
      entry.unitId = parent;
      entry.parentIndex = static_cast<int16_t>(grandIndex);
      entry.childCount = static_cast<uint16_t>(children);
      entry.groupCount = static_cast<uint16_t>(GroupsForChildren(children));
    }
    if (rows.LastStep() != kRowsDone) return Fail(table, rows.LastStep());
  }
  if (!EveryEntryReachesTheRoot(table) || !ParentsFirst(table)) return Fail(table, kInconsistentRoute);

  int slots = 0;
  int groups = 0;
  int units = 0;
  for (int i = 0; i < table.entryCount; ++i) {
    RouteGroupEntry& entry = table.entries[i];
    if (i == 0) {
      entry.depth = 0;
    } else {
      entry.depth = static_cast<uint16_t>(table.entries[entry.parentIndex].depth + 1);
    }
    entry.slotsPerGroup = static_cast<uint16_t>(SlotsPerGroupAtDepth(entry.depth));
    slots += entry.slotsPerGroup * entry.groupCount;
    groups += entry.groupCount;
    units += entry.childCount;
  }
  table.totalSlots = static_cast<uint16_t>(std::min(slots, 0xFFFF));
  table.totalGroups = static_cast<uint16_t>(groups);
  table.totalUnits = static_cast<uint16_t>(units);
  if (units > kMaxRoutedUnits) return units;

  const int stored = StoredRouteCycle(db, systemId);
  table.cycle = static_cast<uint16_t>(stored >= 0 && stored <= 0xFFFF ? stored : 0);
  const int reached = EvaluateRouteCycle(table, stored != 0, 0);
  if (table.slack < 0) return -reached;
  table.cycle = static_cast<uint16_t>(reached);
  return 0;
}

int MinRouteCycle(sqlite3* db, int systemId, RouteGroupTable& table) {
  const int loaded = LoadRouteGroupTable(db, systemId, table);
  if (loaded > kLargestCycle || loaded < -kLargestCycle) return kNoFittingCycle;
  for (int k = 0; k < kRouteCycleCount; ++k) {
    if (CycleSlots(CycleOfIndex(k)) >= table.totalSlots) return CycleOfIndex(k);
  }
  return kNoFittingCycle;
}

}  // namespace route
