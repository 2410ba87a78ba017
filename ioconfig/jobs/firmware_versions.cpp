/*
 * Finds the lowest or highest release of a firmware in a catalogue table, and gives a system's
 * ordinary units that have no real firmware version the lowest release of their firmware. Each
 * query binds its values as parameters. FillMissingFirmwareVersions reads every unit it must
 * change first, and only then calls FirmwareVersionBound and writes to each one.
 */
#include "ioconfig/jobs/firmware_versions.h"

#include <vector>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "platform/version_compare.h"

namespace ioconfig {
namespace {
constexpr unsigned kTrace = 91300;
}

CString FirmwareVersionBound(sqlite3* db, const CString& firmwareName, bool highest, const char* table) {
  configdb::SqlRows rows(db, CString("SELECT Version FROM ") + table + " WHERE Name = ? AND Version IS NOT NULL",
                         kTrace + 1, {firmwareName});
  CString bound;
  bool any = false;
  while (rows.Next()) {
    const CString v = rows.Text(0);
    const int order = platform::CompareVersions(v.str(), bound.str());
    // The first row always becomes the bound, because comparing against the empty start value is
    // not meaningful. For example, with rows "9.99" and "10.00" and highest set, "9.99" is taken
    // first and then replaced by "10.00".
    if (!any || (highest ? order > 0 : order < 0)) bound = v;
    any = true;
  }
  return bound;
}

int FillMissingFirmwareVersions(sqlite3* db, int systemId) {
  struct Missing {
    CString unitId;
    CString firmware;
  };
  std::vector<Missing> missing;
  {
    configdb::SqlRows rows(db,
                           "SELECT UnitID, FirmwareName, FirmwareVersion FROM TempBaseUnit WHERE SystemID = ? AND "
                           "IsTemplate = 0 AND IsHost = 0 AND UnitID IN (SELECT UnitID FROM TempCards WHERE "
                           "CardNumber = 1 AND CardType <> '')",
                           kTrace + 2, {configdb::IntToStr(systemId)});
    // A failed prepare stops before any unit is changed.
    if (!rows.Prepared()) return 1;
    while (rows.Next()) {
      const CString version = rows.Text(2);
      if (version.IsEmpty() || version.str() < std::string("0.1")) missing.push_back({rows.Text(0), rows.Text(1)});
    }
  }
  for (const Missing& unit : missing) {
    const CString lowest = FirmwareVersionBound(db, unit.firmware, false, "SysDB.Firmwares");
    // An empty bound means the catalogue has no release of that name.
    if (lowest.IsEmpty()) continue;
    configdb::SqlExec(db, "UPDATE TempBaseUnit SET FirmwareVersion = ? WHERE UnitID = ?", kTrace + 3,
                      {lowest, unit.unitId});
  }
  return 0;
}

}  // namespace ioconfig
