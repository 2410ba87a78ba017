// Finds the system, unit, card and I/O of a tree item again from its labels
// and the working copy, each time afresh (tree_identity.h).
#include "ioconfig/editor/tree/tree_identity.h"

#include "configdb/workingcopy/host_records.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/editor/tree/tree_labels.h"
#include "route/unit_queries.h"

namespace ioconfig {
namespace {

// Base of the trace tags passed with each query here; each function adds its own offset from 2 to
// 6, so no two statements in this file share a tag.
constexpr unsigned kTrace = 41240;

using configdb::IntToStr;

}  // namespace

CString SystemNameOfPath(const ItemPath& path) {
  // Depth 0 is the root and has no system; path[1], the system item's label, exists only from
  // depth 1 on.
  if (PathDepth(path) < 1) return CString();
  return SystemNameOfLabel(path[1]);
}

int UnitIdOfPath(sqlite3* db, const ItemPath& path) {
  // Below depth 2 the item is the root or a system; path[2] is the unit-level label for units,
  // cards and I/Os alike.
  if (PathDepth(path) < 2) return -1;
  const int systemId = configdb::GetSystemId(db, SystemNameOfPath(path));
  // The host item carries no ESN: it stands for the system's host unit.
  if (configdb::IsHostTreeItem(path[2])) {
    // Should a system hold several host rows, the one with the lowest UnitID is taken.
    return configdb::SqlQueryInt(db, "SELECT UnitID FROM TempBaseUnit WHERE IsHost = 1 AND SystemID = " +
                                         IntToStr(systemId) + " ORDER BY UnitID LIMIT 1",
                                 kTrace + 6);
  }
  // The ESN comes from the unit label ("Unit 1234    Pump" gives "1234") and is matched only
  // within this system, so the same ESN in another system is not found.
  return route::UnitIdByEsn(db, ParseUnitLabel(path[2]).esn, systemId);
}

int CardIdOfPath(sqlite3* db, const ItemPath& path) {
  if (PathDepth(path) < 3) return -1;
  // The card is matched within the unit resolved from path[2], since card numbers repeat across
  // units.
  const int unitId = UnitIdOfPath(db, path);
  const int number = CardNumberOfLabel(path[3]);
  // A card label with no digit after " Card " gives 0 without a query.
  if (number < 0) return 0;
  return configdb::SqlQueryInt(
      db, "SELECT CardID FROM TempCards WHERE UnitID = " + IntToStr(unitId) + " AND CardNumber = " + IntToStr(number),
      kTrace + 2);
}

int IOIdOfPath(sqlite3* db, const ItemPath& path) {
  // Only depth exactly 4 is an I/O item.
  if (PathDepth(path) != 4) return 0;
  const int number = IONumberOfLabel(path[4]);
  const int unitId = UnitIdOfPath(db, path);
  const int cardId = CardIdOfPath(db, path);
  // UnitIdOfPath and CardIdOfPath can give -1 or 0; both are clamped to 0 here, so the statement
  // never holds a negative id.
  return configdb::SqlQueryInt(db,
                               "SELECT IOID FROM TempIOs WHERE CardID = " + IntToStr(cardId < 1 ? 0 : cardId) +
                                   " AND UnitID = " + IntToStr(unitId < 1 ? 0 : unitId) +
                                   " AND IONumber = " + IntToStr(number),
                               kTrace + 3);
}

UnitTypeVersion LookupUnitTypeVersion(sqlite3* db, const CString& esn) {
  UnitTypeVersion result;
  configdb::SqlRows rows(db, "SELECT UnitType, Version FROM TempBaseUnit WHERE ESN = ?", kTrace + 4, {esn});
  // Only the first row is read, and the statement has no ORDER BY and no SystemID filter.
  if (rows.Next()) {
    result.unitType = rows.Text(0);
    result.version = rows.Text(1);
  }
  return result;
}

CString UnitDescriptionByEsn(sqlite3* db, const CString& esn, int systemId) {
  return configdb::SqlQueryText(
      db, "SELECT Description FROM TempBaseUnit WHERE ESN = ? AND SystemID = " + IntToStr(systemId), kTrace + 5, {esn});
}

}  // namespace ioconfig
