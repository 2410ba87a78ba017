/*
 * Answers each question with one bound query through the configdb helpers, each tagged with its
 * own trace number. The single-value helpers return their result directly; the yes/no questions
 * and the base id step through SqlRows themselves.
 */
#include "route/unit_queries.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"

namespace route {
namespace {

// The queries use this base plus 1 to 9, one number per query.
constexpr unsigned kTrace = 44100;

using configdb::IntToStr;

}  // namespace

int ParentUnitId(sqlite3* db, int unitId) {
  return configdb::SqlQueryInt(db, "SELECT ParentID FROM TempBaseUnit WHERE UnitID = ?", kTrace + 1,
                               {IntToStr(unitId)});
}

int UnitIdByEsn(sqlite3* db, const CString& esn, int systemId) {
  return configdb::SqlQueryInt(db, "SELECT UnitID FROM TempBaseUnit WHERE ESN = ? AND SystemID = ?", kTrace + 2,
                               {esn, IntToStr(systemId)});
}

bool HasChildUnits(sqlite3* db, int unitId) {
  configdb::SqlRows rows(db, "SELECT 1 FROM TempBaseUnit WHERE ParentID = ? LIMIT 1", kTrace + 3, {IntToStr(unitId)});
  // LIMIT 1 makes this a test for existence: only whether a first row comes back matters.
  return rows.Next();
}

CString BaseUnitEsn(sqlite3* db, int systemId) {
  return configdb::SqlQueryText(db, "SELECT ESN FROM TempBaseUnit WHERE SystemID = ? AND IsBase = 1", kTrace + 4,
                                {IntToStr(systemId)});
}

// CardNumber = 1 selects the card, and the join ties it to the unit that has that ESN in that
// system.
CString FirstCardType(sqlite3* db, const CString& esn, int systemId) {
  return configdb::SqlQueryText(db,
                                "SELECT TempCards.CardType FROM TempCards INNER JOIN TempBaseUnit ON "
                                "TempCards.UnitID = TempBaseUnit.UnitID WHERE TempBaseUnit.ESN = ? AND "
                                "TempBaseUnit.SystemID = ? AND TempCards.CardNumber = 1",
                                kTrace + 5, {esn, IntToStr(systemId)});
}

bool IsRouteParent(sqlite3* db, const CString& esn, int systemId) {
  configdb::SqlRows rows(db, "SELECT 1 FROM Route_View WHERE SystemID = ? AND ParentESN = ? LIMIT 1", kTrace + 6,
                         {IntToStr(systemId), esn});
  return rows.Next();
}

int BaseUnitId(sqlite3* db, int systemId) {
  configdb::SqlRows rows(db, "SELECT UnitID FROM TempBaseUnit WHERE SystemID = ? AND IsBase = 1", kTrace + 7,
                         {IntToStr(systemId)});
  // Reading through SqlRows lets a missing row give -1 instead of the 0 that the single-value
  // helper gives.
  return rows.Next() ? rows.Int(0) : -1;
}

int StoredRouteCycle(sqlite3* db, int systemId) {
  return configdb::SqlQueryInt(db, "SELECT Cycle FROM TempRouteCycles WHERE SystemID = ?", kTrace + 8,
                               {IntToStr(systemId)});
}

// Reads the same TempRouteCycles row as StoredRouteCycle, but a different column.
int StoredOptimisation(sqlite3* db, int systemId) {
  return configdb::SqlQueryInt(db, "SELECT Optimisation FROM TempRouteCycles WHERE SystemID = ?", kTrace + 9,
                               {IntToStr(systemId)});
}

}  // namespace route
