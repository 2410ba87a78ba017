// The one-line lookups of single records of the working copy, the saved systems
// and the catalogue (record_lookups.h).
#include "configdb/lookups/record_lookups.h"

#include <bitset>
#include <sqlite3.h>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"

namespace configdb {

namespace {
// Trace numbers kTrace + 1 to kTrace + 17 tag each statement in the SQL log.
constexpr unsigned kTrace = 10020;
}

int GetSystemId(sqlite3* db, const CString& systemName) {
  return SqlQueryInt(db, "SELECT SystemID FROM TempSystems WHERE SystemName = ?", kTrace + 1, {systemName});
}

// MAX over an empty table yields NULL, which the query helper turns into 0.
int GetMaxSystemId(sqlite3* db) { return SqlQueryInt(db, "SELECT MAX(SystemID) FROM TempSystems", kTrace + 2); }

int TouchSystemModified(sqlite3* db, int systemId) {
  return SqlExec(db, "UPDATE TempSystems SET LastModifyTime = datetime('now') WHERE SystemID = " + IntToStr(systemId),
                 kTrace + 3);
}

int GetUnitSystemId(sqlite3* db, int unitId) {
  return SqlQueryInt(db, "SELECT SystemID FROM TempBaseUnit WHERE UnitID =" + IntToStr(unitId), kTrace + 4);
}

int GetParamNameId(sqlite3* catalogue, const CString& paramName) {
  return SqlQueryInt(catalogue, "SELECT ParamNameID FROM IOParamNames WHERE ParamName = ?", kTrace + 5, {paramName});
}

CString GetParamName(sqlite3* catalogue, int paramNameId) {
  return SqlQueryText(catalogue, "SELECT ParamName FROM IOParamNames WHERE ParamNameID = " + IntToStr(paramNameId),
                      kTrace + 6);
}

// Reads the saved Systems table, not the working copy. It gives the local time as a fixed-width
// digit stamp of the form 'YYYYmmdd_HHMMSS', so two stamps compare correctly as plain text. Gives
// "" for an unknown name.
CString GetSystemModifyStamp(sqlite3* db, const CString& systemName) {
  return SqlQueryText(db,
                      "SELECT strftime('%Y%m%d_%H%M%S', LastModifyTime, 'localtime') FROM Systems WHERE SystemName = ?",
                      kTrace + 7, {systemName});
}

CString GetLatestModifyStamp(sqlite3* db) {
  return SqlQueryText(db, "SELECT strftime('%Y%m%d_%H%M%S', MAX(LastModifyTime), 'localtime') FROM Systems", kTrace + 8);
}

// True when any unit of the system has card number 1 of type '764'; the first matching row
// answers, and a failed statement gives false.
bool SystemHasBaseUnit(sqlite3* db, int systemId) {
  SqlRows rows(db,
               "SELECT TempBaseUnit.UnitID FROM TempBaseUnit INNER JOIN TempCards ON TempBaseUnit.UnitID=TempCards.UnitID "
               "WHERE TempCards.CardNumber=1 AND TempCards.CardType='764' AND TempBaseUnit.SystemID=" +
                   IntToStr(systemId),
               kTrace + 9);
  return rows.Next();
}

CString GetUnitDescription(sqlite3* db, int unitId) {
  return SqlQueryText(db, "SELECT Description FROM TempBaseUnit WHERE UnitID=" + IntToStr(unitId), kTrace + 10);
}

CString GetSystemName(sqlite3* db, int systemId) {
  return SqlQueryText(db, "SELECT SystemName FROM TempSystems WHERE SystemID=" + IntToStr(systemId), kTrace + 11);
}

int GetSystemTypeId(sqlite3* db, int systemId) {
  return SqlQueryInt(db, "SELECT SystemTypeID FROM TempSystems WHERE SystemID = " + IntToStr(systemId), kTrace + 12);
}

CString GetUnitType(sqlite3* db, int unitId) {
  return SqlQueryText(db, "SELECT UnitType FROM TempBaseUnit WHERE UnitID=" + IntToStr(unitId), kTrace + 13);
}

bool IsHostUnit(sqlite3* db, int unitId) {
  return SqlQueryInt(db, "SELECT IsHost FROM TempBaseUnit WHERE UnitID = " + IntToStr(unitId), kTrace + 14) != 0;
}

// Takes three statements: the unit's system, that system's type, then the unit row. With no unit
// row the texts stay empty, so the label shows "Unit " with no ESN and counts as part defined.
CString GetUnitLabel(sqlite3* db, int unitId) {
  const int systemId = GetUnitSystemId(db, unitId);
  const int systemType = GetSystemTypeId(db, systemId);
  CString esn, description, firmwareName, firmwareVersion;
  {
    SqlRows rows(db,
                 "SELECT UnitType, ESN, Description, Version, FirmwareName, FirmwareVersion FROM TempBaseUnit WHERE UnitID = " +
                     IntToStr(unitId),
                 kTrace + 15);
    if (rows.Next()) {
      esn = rows.Text(1);
      description = rows.Text(2);
      firmwareName = rows.Text(4);
      firmwareVersion = rows.Text(5);
    }
  }
  // Only two-wire systems show the bus id; a unit with a NULL W2sID gets the prefix of id 0, "(
  // __0 ) ".
  const CString prefix = systemType == kSystemTypeTwoWire
                             ? TwoWireLabelPrefix(SqlQueryInt(db, "SELECT W2sID FROM TempBaseUnit WHERE UnitID = " +
                                                                      IntToStr(unitId), kTrace + 16))
                             : CString();
  return UnitLabelText(esn, prefix, description, firmwareName.IsEmpty() || firmwareVersion.IsEmpty());
}

// For id 7, "%3u" gives "  7", the loop turns the leading blanks into "__7", and the result is "(
// __7 ) ". A three-digit id has no blanks to replace.
CString TwoWireLabelPrefix(int w2sId) {
  CString field = CString::Printf("%3u", static_cast<unsigned>(w2sId));
  for (int i = 0; i < field.GetLength() && field[i] == ' '; ++i) field.SetAt(i, '_');
  return "( " + field + " ) ";
}

CString UnitLabelText(const CString& esn, const CString& prefix, const CString& description, bool partDefined) {
  return "Unit " + esn + (partDefined ? "     (Part Defined)    " : "    ") + prefix + description;
}

// Marks every id in 1..255 that a unit of the system holds, skipping NULLs and ignoring ids
// outside that range. It then scans upward for the first gap: ids 1, 2 and 4 give 3.
int GetFreeW2sId(sqlite3* db, int systemId) {
  std::bitset<256> used;
  SqlRows rows(db, "SELECT W2sID FROM TempBaseUnit WHERE SystemID = " + IntToStr(systemId), kTrace + 17);
  if (!rows.Prepared()) return 0;
  while (rows.Next()) {
    if (rows.IsNull(0)) continue;
    const int id = rows.Int(0);
    if (id >= 1 && id <= 255) used.set(static_cast<std::size_t>(id));
  }
  // Rows stop either at the end or on an error. After an error the set of used ids may be
  // incomplete, so 0 is returned rather than an id that could already be taken.
  if (rows.LastStep() != SQLITE_DONE) return 0;
  for (int id = 1; id <= 255; ++id) {
    if (!used.test(static_cast<std::size_t>(id))) return id;
  }
  return 0;
}

}  // namespace configdb
