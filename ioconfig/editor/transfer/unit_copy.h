#pragma once
// Copies of one unit inside its own system: each copy takes the unit's
// cards, I/Os and parameters, its own ESN (the start ESN and the free ones
// after it), a generated name and a parent by the routing choice, and on
// request the unit's bus mappings shifted past the unit's own span. The
// whole run is one transaction on the working copy (`db`, the current user
// connection with MemDB and SysDB attached), ending with the route-group
// check of the system: anything that fails leaves nothing written.
//
// The rows of a copy are written set by set (one INSERT ... SELECT per table
// and copy, the new ids numbered from one MAX read per run), so the cost
// does not grow with the number of rows already in the working copy.
#include <functional>
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

class RouteUnits;

// "Copies:" and "Alignment" as typed: the decimal number at the start
// (leading blanks skipped), 0 when there is none; an alignment of 0 is 1.
int ParseCopyCount(const CString& text);
int ParseCopyAlignment(const CString& text);

// The ESN after `esn` that no unit of the type in the system holds: the
// head half kept, the tail half counted up. "" when the count would need
// more digits than the type's ESN length leaves it.
CString NextFreeEsn(sqlite3* db, sqlite3* catalogue, const CString& esn, const CString& unitType, int systemId);

// The base is never copied: a unit named "Base" in any letter case.
bool IsBaseUnitName(const CString& name);

struct UnitCopyRequest {
  int systemId = 0;
  int sourceUnitId = 0;
  CString unitType;
  CString startEsn;
  int copies = 0;
  bool sameParent = true;    // otherwise every copy hangs on the base
  bool prefixNaming = false;  // prefix + last 5 ESN digits, else "<name>-Copy"
  CString prefix = "Unit ";
  bool copyMap = false;
  int alignment = 1;
};

enum class UnitCopyStatus {
  kNothing,        // no copies asked for
  kBaseUnit,       // "Cannot copy Base unit!"
  kTooManyUnits,   // "Too many units in the system."
  kEsnExhausted,   // no free ESN of the type's length is left for a copy
  kFailed,         // "Copy failed. No change committed to database"
  kNoRouteGroups,  // "Insufficient free groups, ..."
  kCopied,
};

struct UnitCopyOutcome {
  UnitCopyStatus status = UnitCopyStatus::kNothing;
  std::vector<int> newUnitIds;  // of a committed run
  int notMapped = 0;            // copies left without mappings
};

// `showStatus` is told "Copying unit <ESN>" before each copy and "Loading
// systems" once the run is committed.
UnitCopyOutcome CopyUnits(sqlite3* db, sqlite3* catalogue, const UnitCopyRequest& request, RouteUnits& route,
                          const std::function<void(const CString& status)>& showStatus = {});

// What the command shows for an outcome: the message and its caption ("" when
// nothing is shown), and the auto-map report for `notMapped` copies.
struct UnitCopyMessage {
  CString text;
  CString caption;
};
UnitCopyMessage UnitCopyStatusMessage(UnitCopyStatus status);
CString AutoMapReport(int notMapped);

}  // namespace ioconfig
