#pragma once
// The Mapping View: every address of a system's bus in a chosen range, one
// row per address, with what is mapped there. LIST1 on the scratch
// connection holds the rows in address order (ID 1..N); the list reads a
// screen of them at a time in the order "Sort by" asks for.
#include <string>
#include <vector>

#include "ioconfig/addressing/connections.h"
#include "ioconfig/addressing/page_state.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

struct MappingViewRequest {
  // The system (id 0: none chosen), its bus and alias starts; only systemId,
  // busType, v1CompatMode and the alias starts of the offered kinds are read.
  const MappingPageState* state = nullptr;
  bool v1Compat = false;  // the system numbers MODBUS by the v1 layout
  // Combo 1006's entry: "(Full Range)" or "WORD    Output" and the like.
  CString range;
  bool usedAddressOnly = true;
  int channel = 0;  // IVC MUX channel filter; 0 all
};

// Rebuilds LIST1 (dropping its index) and returns its row count. A range
// table the bus lacks adds no free rows; a statement that fails otherwise
// leaves LIST1 empty, never half built.
int BuildMappingView(const Connections& db, const MappingViewRequest& request);

// The ORDER BY text of the rows: "ID", or the unit (or ESN), card and I/O,
// led by "SortAdj, " while free addresses are shown so that mapped rows
// come first.
CString MappingViewSortKey(bool sortBy, bool displayEsn, bool usedAddressOnly);
// Records the places of LIST1's rows in the key's order (MAPVIEW_ORDER), so
// that a screen is read by its place; called after each build and change of
// the key (a build drops the record). 0, or the SQLite code.
int IndexMappingView(sqlite3* scratch, const CString& sortKey);

// What the cells of a row show, beside the row itself.
struct MappingViewCells {
  CString busType;
  bool v1Compat = false;
  bool displayEsn = false;
  bool showOsrAddress = false;  // the address column shows native addresses
};

// The headings of list 1004 for a bus, in column order ("" bus: none).
std::vector<std::string> MappingViewHeadings(const MappingViewCells& cells, bool osrHeading);

// Rows first .. first + count - 1 of LIST1 in the key's order (the one
// recorded last, made when there is none), each with
// one text per list column. False when LIST1 cannot be read.
bool ReadMappingViewRows(sqlite3* scratch, const MappingViewCells& cells, const CString& sortKey, int first,
                         int count, std::vector<std::vector<std::string>>* rows);

// The row, as the list shows it in the key's order, of the mapped row whose
// address (the first of a block) is `address`; -1 when none.
int MappingViewRowOf(sqlite3* scratch, const CString& sortKey, int address);

}  // namespace ioconfig

namespace ioconfig {

// The levels of the system tree whose mapped addresses the view can find.
enum class MappedItemLevel { kSystem, kUnit, kCard, kIo };

// The lowest address above 0 mapped for the system, unit, card or I/O in
// the bus's map table of the working copy; 0 when none.
int LowestMappedAddress(sqlite3* user, const CString& busType, MappedItemLevel level, int id);

}  // namespace ioconfig
