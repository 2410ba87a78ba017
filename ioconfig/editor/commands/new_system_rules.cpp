// The lists and checks of the new system and unit dialog, read from the
// catalogue (`catalogue`) and the working copy (`user`, the catalogue attached
// as SysDB) (new_system_rules.h).
#include "ioconfig/editor/commands/new_system_rules.h"

#include <set>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"

namespace ioconfig {
namespace {

// Base of the trace numbers for this file's queries; each function adds its own offset.
constexpr unsigned kTrace = 91250;

using configdb::IntToStr;

// The first column of each result row as text, in the query's order; empty when there are no rows.
std::vector<CString> Column(sqlite3* db, const CString& sql, unsigned trace, const configdb::SqlParams& params = {}) {
  std::vector<CString> values;
  configdb::SqlRows rows(db, sql, trace, params);
  while (rows.Next()) values.push_back(rows.Text(0));
  return values;
}

// The modes whose firmware list is limited to versions recommended for new units; editing a system
// and partly defined units see them all.
bool ForNewUnits(NewSystemMode mode) {
  return mode == NewSystemMode::kNewSystem || mode == NewSystemMode::kNewBaseunit || mode == NewSystemMode::kNewUnit;
}

}  // namespace

const char* NewSystemCaption(NewSystemMode mode) {
  switch (mode) {
    case NewSystemMode::kNewSystem: return "New System";
    case NewSystemMode::kNewBaseunit: return "New Baseunit";
    case NewSystemMode::kNewUnit: return "New Unit";
    case NewSystemMode::kEditSystem: return "Edit System Name & Controller";
    case NewSystemMode::kPartlyDefined: return "New Partly Defined Unit";
  }
  // Reached only for a value outside the enum's members.
  return "";
}

// For any other mode the one type the system holds in TempSystems; empty when the system has no
// row there.
std::vector<CString> SystemTypeChoices(sqlite3* user, NewSystemMode mode, int systemId) {
  if (mode == NewSystemMode::kNewSystem) {
    return Column(user, "SELECT Description FROM SysDB.SystemTypes ORDER BY SystemTypeID", kTrace + 1);
  }
  return Column(user,
                "SELECT Description FROM SysDB.SystemTypes WHERE SystemTypeID = (SELECT SystemTypeID FROM TempSystems "
                "WHERE SystemID = " + IntToStr(systemId) + ")",
                kTrace + 2);
}

int SystemTypeIdOf(sqlite3* catalogue, const CString& description) {
  return configdb::SqlQueryInt(catalogue, "SELECT SystemTypeID FROM SystemTypes WHERE Description = ?", kTrace + 3,
                               {description});
}

// In the order the catalogue returns them; no sorting is asked for.
std::vector<CString> CpuChoices(sqlite3* catalogue, int systemTypeId) {
  return Column(catalogue, "SELECT UnitType FROM BaseUnit WHERE SupportSystemTypeID = " + IntToStr(systemTypeId),
                kTrace + 4);
}

std::vector<CString> ControllerChoices(sqlite3* catalogue) {
  return Column(catalogue, "SELECT BUSType FROM Bustypes ORDER BY BUSType", kTrace + 5);
}

// The unit type's factory id selects platforms suited to it; a factory id of 0 gives no choices.
// New systems and base units get base platforms (Base = 1), the other modes the rest.
std::vector<CString> PlatformChoices(sqlite3* catalogue, const CString& cpu, NewSystemMode mode) {
  const int factoryId = configdb::SqlQueryInt(catalogue, "SELECT FactoryID FROM BaseUnit WHERE UnitType = ?",
                                              kTrace + 6, {cpu});
  std::vector<CString> choices;
  if (factoryId == 0) return choices;
  const bool base = mode == NewSystemMode::kNewSystem || mode == NewSystemMode::kNewBaseunit;
  configdb::SqlRows rows(catalogue,
                         "SELECT DISTINCT CardType, Description FROM PlatformView WHERE SuitBaseunit = " +
                             IntToStr(factoryId) + (base ? " AND (Base = 1)" : " AND (Base = 0)") + " ORDER BY CardType",
                         kTrace + 7);
  while (rows.Next()) choices.push_back(rows.Text(0) + " (" + rows.Text(1) + ")");
  return choices;
}

std::vector<CString> FirmwareChoices(sqlite3* catalogue, const CString& platformType, const CString& cpu,
                                     NewSystemMode mode) {
  // Applied only in the modes ForNewUnits names.
  const CString recommended = ForNewUnits(mode) ? " AND NewUnitRecom = 1" : "";
  CString sql;
  configdb::SqlParams params;
  // By platform the newest version comes first, ties by name; by unit type entries are grouped by
  // name, newest first within each.
  if (!platformType.IsEmpty()) {
    sql = "SELECT Name, FirmwareVersion, strftime('%d-%m-%Y', ReleaseDate) FROM FirmwarePlatform_View WHERE CardType = ?" +
          recommended + " ORDER BY FirmwareVersion DESC, Name";
    params = {platformType};
  } else {
    sql = "SELECT Name, FirmwareVersion, strftime('%d-%m-%Y', ReleaseDate) FROM FirmwareBaseunit_View WHERE UnitType = ?" +
          recommended + " ORDER BY Name, FirmwareVersion DESC";
    params = {cpu};
  }
  std::vector<CString> choices;
  configdb::SqlRows rows(catalogue, sql, kTrace + 8, params);
  while (rows.Next()) choices.push_back(rows.Text(0) + " v" + rows.Text(1) + " Released " + rows.Text(2));
  return choices;
}

// NULL ids are left out by the query and the set removes duplicates. E.g. ids 1 and 3 in use give
// 2, 4, 5 … 255.
std::vector<int> FreeUnitIds(sqlite3* user, int systemId) {
  std::set<int> used;
  configdb::SqlRows rows(user, "SELECT W2sID FROM TempBaseUnit WHERE SystemID = " + IntToStr(systemId) +
                                   " AND W2sID IS NOT NULL",
                         kTrace + 9);
  while (rows.Next()) used.insert(rows.Int(0));
  std::vector<int> free;
  for (int id = 1; id <= 255; ++id) {
    if (used.count(id) == 0) free.push_back(id);
  }
  return free;
}

CString AliasModeCaption(sqlite3* catalogue, int aliasMode) {
  const CString text = configdb::SqlQueryText(
      catalogue, "SELECT Description FROM MODBUS_PredefMode WHERE Mode = " + IntToStr(aliasMode), kTrace + 10);
  // An empty description, as for an unknown mode such as -1, becomes the prompt text.
  return text.IsEmpty() ? CString("Select an Alias mode") : text;
}

bool HasModbusMappings(sqlite3* user, int systemId) {
  return configdb::SqlQueryInt(user, "SELECT COUNT(*) FROM MODBUSMappedIO_View WHERE SystemID = " + IntToStr(systemId),
                               kTrace + 11) > 0;
}

// Byte addresses are those from 20001 to 40000 inclusive.
bool HasByteMappings(sqlite3* user, int systemId) {
  return configdb::SqlQueryInt(user,
                               "SELECT COUNT(*) FROM MODBUSMappedIO_VIEW WHERE SystemID = " + IntToStr(systemId) +
                                   " AND ADDR BETWEEN 20001 AND 40000",
                               kTrace + 12) > 0;
}

// upper() on both sides makes the match ignore case; any matching row means taken. The dialog
// skips this check when the name is left unchanged.
bool SystemNameTaken(sqlite3* user, const CString& name) {
  configdb::SqlRows rows(user, "SELECT SystemID FROM TempSystems WHERE upper(SystemName) = upper(?)", kTrace + 13,
                         {name});
  return rows.Next();
}

}  // namespace ioconfig
