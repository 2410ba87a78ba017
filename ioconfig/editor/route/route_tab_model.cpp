// The Route tab's contents as plain data read from the working copy
// (route_tab_model.h).
#include "ioconfig/editor/route/route_tab_model.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "route/route_group_table.h"

namespace ioconfig {
namespace {

// Each statement in this file traces as kTrace plus its own offset, from +1 to +11.
constexpr unsigned kTrace = 47100;
// Sits between the ESN and the rest of a label. RouteLabelEsn finds the ESN by searching for it.
constexpr const char* kLabelGap = "    ";
// The cycle given to a system that has no TempRouteCycles row yet.
constexpr int kDefaultCycle = 8;

// Units that are routed: neither base, host nor template (a NULL flag is clear).
constexpr const char* kRouted =
    "COALESCE(u.IsBase, 0) = 0 AND COALESCE(u.IsHost, 0) = 0 AND COALESCE(u.IsTemplate, 0) = 0";

CString Id(int value) { return configdb::IntToStr(value); }

// Routed units whose ParentID is NULL, or names no unit of the same system, are given the base as
// their parent. This writes to the working copy each time the tree loads.
void AdoptOrphans(sqlite3* db, int systemId, int baseId) {
  configdb::SqlExec(db,
                    "UPDATE TempBaseUnit SET ParentID = ? WHERE SystemID = ? AND COALESCE(IsBase, 0) = 0 AND "
                    "COALESCE(IsHost, 0) = 0 AND COALESCE(IsTemplate, 0) = 0 AND (ParentID IS NULL OR ParentID NOT IN "
                    "(SELECT UnitID FROM TempBaseUnit WHERE SystemID = ?))",
                    kTrace + 1, {Id(baseId), Id(systemId), Id(systemId)});
}

// Copies each child node into place, then recurses into the copy just pushed. For example, if base
// 1 has children 2 and 3, and 2 has child 4, the root gets [2, 3] and 2 gets [4].
void AddChildren(RouteTreeNode& node, int parentId, const std::multimap<int, std::pair<int, RouteTreeNode>>& byParent,
                 int depth) {
  // A tree deeper than the routed units allow holds a circle: stop there.
  if (depth > route::kMaxRoutedUnits) return;
  const auto [first, last] = byParent.equal_range(parentId);
  for (auto it = first; it != last; ++it) {
    node.children.push_back(it->second.second);
    AddChildren(node.children.back(), it->second.first, byParent, depth + 1);
  }
}

}  // namespace

// For example, ESN "123" with rest "(Base)" gives "Unit 123    (Base)".
std::string RouteUnitLabel(const std::string& esn, const std::string& rest) { return "Unit " + esn + kLabelGap + rest; }

// Inverse of RouteUnitLabel. For example, "Unit 123    (Base)" gives "123", "Unit 55" gives "55",
// and "No Base Found" gives an empty string.
std::string RouteLabelEsn(const std::string& label) {
  if (label.rfind("Unit ", 0) != 0) return std::string();
  const std::size_t gap = label.find(kLabelGap, 5);
  return gap == std::string::npos ? label.substr(5) : label.substr(5, gap - 5);
}

RouteTree LoadRouteTree(sqlite3* db, int systemId) {
  RouteTree tree;
  {
    // Only the first base row is used. The block closes this query before AdoptOrphans writes.
    configdb::SqlRows base(db, "SELECT UnitID, ESN FROM TempBaseUnit WHERE SystemID = ? AND IsBase = 1", kTrace + 2,
                           {Id(systemId)});
    if (base.Next()) {
      tree.baseId = base.Int(0);
      tree.baseEsn = base.Text(1).str();
    }
  }
  // A baseId of 0 means no base was found. The tree then has only a labelled root, with no ESN and
  // no children.
  if (tree.baseId == 0) {
    tree.root.label = "No Base Found";
    return tree;
  }
  // Orphans are adopted before the units are read, so they appear under the base.
  AdoptOrphans(db, systemId, tree.baseId);
  tree.root.esn = tree.baseEsn;
  tree.root.label = RouteUnitLabel(tree.baseEsn, "(Base)");
  // Children in ESN order: a multimap keeps equal keys in insertion order.
  std::multimap<int, std::pair<int, RouteTreeNode>> byParent;
  const std::string sql = std::string("SELECT u.UnitID, u.ParentID, u.ESN, u.Description, u.FirmwareName, "
                                      "u.FirmwareVersion FROM TempBaseUnit u WHERE u.SystemID = ? AND ") +
                          kRouted + " ORDER BY u.ESN";
  configdb::SqlRows rows(db, sql.c_str(), kTrace + 3, {Id(systemId)});
  while (rows.Next()) {
    RouteTreeNode node;
    node.esn = rows.Text(2).str();
    const std::string description = rows.Text(3).str();
    // A unit counts as defined only when both firmware name and version are non-empty. Otherwise "
    // (Part Defined)" and the gap come before its description.
    const bool defined = !rows.Text(4).IsEmpty() && !rows.Text(5).IsEmpty();
    node.label = RouteUnitLabel(node.esn, defined ? description : std::string(" (Part Defined)") + kLabelGap + description);
    byParent.emplace(rows.Int(1), std::make_pair(rows.Int(0), std::move(node)));
  }
  // The build starts from the base, so units whose parent chain never reaches it (for example, two
  // units that name each other) are left out.
  AddChildren(tree.root, tree.baseId, byParent, 0);
  return tree;
}

// The first card's type chooses the suffix: no card gives "Part Def", "776" gives "Data", "848"
// gives "2x2", and anything else gives "Control".
std::string RouteUnitTypeText(const std::string& unitType, const std::string& firstCardType) {
  if (firstCardType.empty()) return unitType + " (Part Def)";
  if (firstCardType == "776") return unitType + " (Data)";
  if (firstCardType == "848") return unitType + " (2x2)";
  return unitType + " (Control)";
}

// The columns are ESN, Description, UnitType, whether the unit has any child in the same system,
// and the type of card number 1. With listAll, every routed unit is listed whatever its parent.
std::vector<RouteListRow> LoadRouteListRows(sqlite3* db, int systemId, const std::string& parentEsn, bool listAll) {
  std::vector<RouteListRow> list;
  std::string sql = std::string("SELECT u.ESN, u.Description, u.UnitType, EXISTS (SELECT 1 FROM TempBaseUnit c WHERE "
                                "c.ParentID = u.UnitID AND c.SystemID = u.SystemID), (SELECT k.CardType FROM TempCards "
                                "k WHERE k.UnitID = u.UnitID AND k.CardNumber = 1 LIMIT 1) FROM TempBaseUnit u WHERE "
                                "u.SystemID = ? AND ") +
                    kRouted;
  configdb::SqlParams params{Id(systemId)};
  if (!listAll) {
    // The default parent is the system's base, whatever it is called.
    if (parentEsn.empty()) {
      // If the system has no base, the subquery yields NULL. ParentID = NULL matches no row, so
      // the list comes back empty.
      sql += " AND u.ParentID = (SELECT UnitID FROM TempBaseUnit WHERE SystemID = ? AND IsBase = 1 LIMIT 1)";
      params.push_back(Id(systemId));
    } else {
      sql += " AND u.ParentID = (SELECT UnitID FROM TempBaseUnit WHERE SystemID = ? AND ESN = ? LIMIT 1)";
      params.push_back(Id(systemId));
      params.push_back(CString(parentEsn));
    }
  }
  sql += " ORDER BY u.ESN";
  configdb::SqlRows rows(db, sql.c_str(), kTrace + 4, params);
  while (rows.Next()) {
    // The fields go in this order: "Y" when the unit has children (else empty), the type text, the
    // ESN, then the description.
    list.push_back({rows.Int(3) != 0 ? "Y" : "", RouteUnitTypeText(rows.Text(2).str(), rows.Text(4).str()),
                    rows.Text(0).str(), rows.Text(1).str()});
  }
  return list;
}

CycleChoices LoadCycleChoices(sqlite3* catalogue) {
  CycleChoices choices;
  // The placeholder takes index 0 with cycle 0, so entries[i] and cycles[i] always describe the
  // same combo line.
  choices.entries.push_back("Select cycle");
  choices.cycles.push_back(0);
  configdb::SqlRows rows(catalogue, "SELECT Cycle FROM RadioCycles ORDER BY Cycle", kTrace + 5);
  while (rows.Next()) {
    choices.entries.push_back(std::to_string(rows.Int(0)) + " second Cycle");
    choices.cycles.push_back(rows.Int(0));
  }
  return choices;
}

int CycleEntryOf(const CycleChoices& choices, int cycle) {
  // The search starts at 1 to skip the placeholder. For example, with cycles [0, 2, 4, 8], cycle 8
  // gives 3, and cycle 5 or 0 gives -1.
  if (cycle <= 0) return -1;
  for (std::size_t i = 1; i < choices.cycles.size(); ++i) {
    if (choices.cycles[i] == cycle) return static_cast<int>(i);
  }
  return -1;
}

// Reads leading digits only. For example, "16 second Cycle" gives 16 and "Select cycle" gives 0.
// Reading stops once the value passes 1000, so "99999" gives 9999 rather than overflowing.
int CycleOfEntryText(const std::string& text) {
  int cycle = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    cycle = cycle * 10 + (c - '0');
    if (cycle > 1000) break;
  }
  return cycle;
}

OptimiseChoices LoadOptimiseChoices(sqlite3* catalogue) {
  OptimiseChoices choices;
  // There is no ORDER BY, so positions follow the order the catalogue returns. options and entries
  // stay index-aligned.
  configdb::SqlRows rows(catalogue, "SELECT Option, Description FROM RouteOptimise", kTrace + 6);
  while (rows.Next()) {
    choices.options.push_back(rows.Int(0));
    choices.entries.push_back("Optimise for " + rows.Text(1).str());
  }
  return choices;
}

int OptimiseEntryOf(const OptimiseChoices& choices, int option) {
  for (std::size_t i = 0; i < choices.options.size(); ++i) {
    if (choices.options[i] == option) return static_cast<int>(i);
  }
  // An option not found answers entry 1, whatever the number of entries.
  return 1;
}

bool HasRouteCycleRow(sqlite3* db, int systemId) {
  configdb::SqlRows rows(db, "SELECT 1 FROM TempRouteCycles WHERE SystemID = ? LIMIT 1", kTrace + 7, {Id(systemId)});
  return rows.Next();
}

// An existing row has only its Cycle updated and keeps its Optimisation. optimisationForNewRow is
// used only when a row is inserted. As with the other writers here, 0 from SqlExec is success.
int StoreRouteCycle(sqlite3* db, int systemId, int cycle, int optimisationForNewRow) {
  if (HasRouteCycleRow(db, systemId)) {
    return configdb::SqlExec(db, "UPDATE TempRouteCycles SET Cycle = ? WHERE SystemID = ?", kTrace + 8,
                             {Id(cycle), Id(systemId)});
  }
  return configdb::SqlExec(db, "INSERT INTO TempRouteCycles (SystemID, Cycle, Optimisation) VALUES (?, ?, ?)",
                           kTrace + 9, {Id(systemId), Id(cycle), Id(optimisationForNewRow)});
}

// An existing row is left untouched and the answer is 0.
int EnsureRouteCycleRow(sqlite3* db, int systemId, int cycle, int optimisation) {
  if (HasRouteCycleRow(db, systemId)) return 0;
  return configdb::SqlExec(db, "INSERT INTO TempRouteCycles (SystemID, Cycle, Optimisation) VALUES (?, ?, ?)",
                           kTrace + 10, {Id(systemId), Id(cycle), Id(optimisation)});
}

RouteStatusText FormatRouteStatus(const route::RouteGroupTable& shown, int totalUnits) {
  RouteStatusText status;
  // The table fits while slack is not negative. For example, slack 3 with totalGroups 2 and
  // totalUnits 7 makes the second column "OK (3)", "Free  2", "Free   7", while a negative slack
  // shows "TOO SMALL" with no number.
  status.fits = shown.slack >= 0;
  char text[96];
  std::snprintf(text, sizeof text, "Cycle    %2d\nGroups %2d\nUnits   %3d", static_cast<int>(shown.cycle),
                static_cast<int>(shown.entryCount), totalUnits);
  status.first = text;
  char slack[16] = "";
  if (status.fits) std::snprintf(slack, sizeof slack, " (%d)", static_cast<int>(shown.slack));
  std::snprintf(text, sizeof text, "%s%s\nFree %2d\nFree %3d", status.fits ? "OK" : "TOO SMALL", slack,
                static_cast<int>(shown.totalGroups), static_cast<int>(shown.totalUnits));
  status.second = text;
  return status;
}

CycleCheck CheckStoredCycle(sqlite3* db, int systemId, int minimum) {
  CycleCheck check;
  const bool hasRow = HasRouteCycleRow(db, systemId);
  check.stored = configdb::SqlQueryInt(db, "SELECT Cycle FROM TempRouteCycles WHERE SystemID = ?", kTrace + 11,
                                       {Id(systemId)});
  // When the stored cycle already covers the minimum, nothing is written and no message is set.
  if (check.stored >= minimum) return check;
  int raised = minimum;
  // A minimum beyond every cycle gets a warning, and the stored cycle is clamped to kLargestCycle.
  if (minimum > route::kLargestCycle) {
    check.text =
        "System is too large for any Cycle time!\n\nReduce the depth of the Store and Forward system design or\n"
        "reduce the number of Store and Forward units.";
    check.caption = "Route design cannot work";
    check.warning = true;
    raised = route::kLargestCycle;
  } else if (minimum > route::kSmallestCycle && (hasRow || minimum > kDefaultCycle)) {
    check.text = "Route cycle time was too small and has been increased.";
    check.caption = "Route Cycle was too small";
  }
  // A system without a row gets one now, with the raised cycle (the usual
  // 8 s when less would do), so the raise is not lost.
  if (!hasRow) raised = std::max(raised, kDefaultCycle);
  // raisedTo is set only when the write succeeded. A failure leaves it unset and sets failed.
  check.failed = StoreRouteCycle(db, systemId, raised) != 0;
  if (!check.failed) check.raisedTo = raised;
  return check;
}

}  // namespace ioconfig
