#pragma once
// The Route tab's contents as plain data read from the working copy: the
// route tree (orphans adopted under the base first), the child list's rows,
// the two combos' entries and selections, the cycle summary and the stored
// cycle's check. The window (route_tab_page.cpp) only puts them on screen.
#include <string>
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace route {
struct RouteGroupTable;
}

namespace ioconfig {

// "Unit " + ESN + four spaces + the rest: what ParseUnitLabel reads back.
std::string RouteUnitLabel(const std::string& esn, const std::string& rest);
// The ESN of such a label; "" when the text is not one.
std::string RouteLabelEsn(const std::string& label);

struct RouteTreeNode {
  std::string esn;
  std::string label;
  std::vector<RouteTreeNode> children;  // in ESN order
};
struct RouteTree {
  int baseId = 0;       // 0 when the system has no base
  std::string baseEsn;  // "" when none
  RouteTreeNode root;   // "No Base Found" without a base
};

// Gives every routed unit (neither base, host nor template) whose parent is
// missing from the system, or NULL, the base as its parent (stored), then
// reads the tree in one query. Units in a circle of parents are not reached.
RouteTree LoadRouteTree(sqlite3* db, int systemId);

struct RouteListRow {
  std::string saf;  // "Y" for a parent, else ""
  std::string type;
  std::string esn;
  std::string description;
};
// The children of the unit with parentEsn ("" the base), or with listAll
// every routed unit of the system; in ESN order, one query.
std::vector<RouteListRow> LoadRouteListRows(sqlite3* db, int systemId, const std::string& parentEsn, bool listAll);
// The Type column: the unit type and the kind by card 1's type.
std::string RouteUnitTypeText(const std::string& unitType, const std::string& firstCardType);

// Combo 1143: "Select cycle", then the catalogue's cycles ascending.
struct CycleChoices {
  std::vector<std::string> entries;
  std::vector<int> cycles;  // per entry; 0 for "Select cycle"
};
CycleChoices LoadCycleChoices(sqlite3* catalogue);
// The entry a stored cycle selects: the first whose number is the cycle; -1 none.
int CycleEntryOf(const CycleChoices& choices, int cycle);
// The RouteViewIndex bits a cycle entry stands for (entry 1 is 4 s).
inline int ViewIndexOfEntry(int entry) { return (entry - 1) & 3; }
// The cycle an entry's text begins with; 0 for "Select cycle".
int CycleOfEntryText(const std::string& text);

// Combo 1283 on the Route tab: "Optimise for " and each RouteOptimise row.
struct OptimiseChoices {
  std::vector<std::string> entries;
  std::vector<int> options;
};
OptimiseChoices LoadOptimiseChoices(sqlite3* catalogue);
// Position of the option among the rows; 1 when none has it.
int OptimiseEntryOf(const OptimiseChoices& choices, int option);

// Whether the system has a TempRouteCycles row.
bool HasRouteCycleRow(sqlite3* db, int systemId);
// Stores the system's cycle: updates its row, or inserts one (with the
// optimisation given) when it has none. 0 written, else the SQLite error.
int StoreRouteCycle(sqlite3* db, int systemId, int cycle, int optimisationForNewRow = 1);
// Inserts the system's row with these values when it has none; 0 when it had one or it was written.
int EnsureRouteCycleRow(sqlite3* db, int systemId, int cycle, int optimisation);

// The two summary texts and the picture's choice for the per-cycle copy shown.
struct RouteStatusText {
  std::string first;
  std::string second;
  bool fits = false;
};
RouteStatusText FormatRouteStatus(const route::RouteGroupTable& shown, int totalUnits);

// The check of the stored cycle against the smallest that works, when the
// tab is refreshed: what to tell, and what was stored.
struct CycleCheck {
  int stored = 0;      // before the check (0: no row or NULL)
  int raisedTo = 0;    // 0 when nothing was written
  std::string text;    // "" when nothing is shown
  std::string caption;
  bool warning = false;  // the warning icon (too large), else information
  bool failed = false;   // the write failed
};
CycleCheck CheckStoredCycle(sqlite3* db, int systemId, int minimum);

}  // namespace ioconfig
