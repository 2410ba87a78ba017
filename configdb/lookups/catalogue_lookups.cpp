// The catalogue's latest versions of cards, platforms and unit types, a
// firmware's platform version, a unit type's ESN prefix and a unit's firmware
// in the working copy (catalogue_lookups.h).
#include "configdb/lookups/catalogue_lookups.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"

namespace configdb {
namespace {

// Each statement here logs under its own trace number, kTrace + 1 to kTrace + 8, so a failed
// lookup in the SQL log points at the query that ran it.
constexpr unsigned kTrace = 91330;

}  // namespace

// Tries Cards, then Platform, then Baseunit, moving on only while the answer is empty; a failed
// statement also gives "" and so falls through. A type with rows in Cards is never looked up as a
// platform.
CString GetLatestCatalogueVersion(sqlite3* catalogue, const CString& type) {
  CString version = SqlQueryText(catalogue, "SELECT Version FROM Cards WHERE CardType = ? ORDER BY Version DESC LIMIT 1",
                                 kTrace + 1, {type});
  if (version.IsEmpty()) {
    version = SqlQueryText(catalogue, "SELECT Version FROM Platform WHERE CardType = ? ORDER BY Version DESC LIMIT 1",
                           kTrace + 2, {type});
  }
  if (version.IsEmpty()) {
    version = SqlQueryText(catalogue, "SELECT Version FROM Baseunit WHERE UnitType = ? ORDER BY Version DESC LIMIT 1",
                           kTrace + 3, {type});
  }
  return version;
}

CString GetPlatformVersionForFirmware(sqlite3* catalogue, const CString& firmwareName,
                                      const CString& firmwareVersion, const CString& platformType) {
  return SqlQueryText(catalogue,
                      "SELECT PlatformVersion FROM FirmwarePlatform_View WHERE Name = ? AND FirmwareVersion = ? AND "
                      "CardType = ?",
                      kTrace + 4, {firmwareName, firmwareVersion, platformType});
}

// Returns no id. It is true only when the highest FactoryID of the type is above 0; no row, a NULL
// id or a failed statement all give false.
bool GetLatestPlatformFactoryId(sqlite3* catalogue, const CString& cardType) {
  return SqlQueryInt(catalogue, "SELECT FactoryID FROM Platform WHERE CardType = ? ORDER BY FactoryID DESC LIMIT 1",
                     kTrace + 5, {cardType}) > 0;
}

CString GetCardVersion(sqlite3* db, int cardId) {
  return SqlQueryText(db, "SELECT Version FROM TempCards WHERE CardID = " + IntToStr(cardId), kTrace + 6);
}

// Only the first row is read; name and version are written together, and only when a row exists.
bool GetUnitFirmware(sqlite3* db, int unitId, CString& name, CString& version) {
  SqlRows rows(db, "SELECT FirmwareName, FirmwareVersion FROM TempBaseUnit WHERE UnitID = " + IntToStr(unitId),
               kTrace + 7);
  if (!rows.Next()) return false;
  name = rows.Text(0);
  version = rows.Text(1);
  return true;
}

CString GetEsnPrefixForUnitType(sqlite3* catalogue, const CString& unitType) {
  return SqlQueryText(catalogue, "SELECT ESNPrefix FROM Baseunit WHERE UnitType = ?", kTrace + 8, {unitType});
}

}  // namespace configdb
