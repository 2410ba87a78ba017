// Which parameters the firmware of their unit supports (supported_params.h).
#include "ioconfig/addressing/lists/supported_params.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/sql_batch.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 61480;

// ParamList holds one row per parameter of the system, with its unit's firmware. The build's
// updates then fill in CardVersion, IOVersion and Available.
constexpr const char* kParamListColumns =
    "(ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, SystemID INTEGER, UnitID INTEGER, CardID INTEGER, CardNumber "
    "INTEGER, CardType CHAR(10), CardVersion CHAR(10), IOID INTEGER, IONumber INTEGER, IOType CHAR(10), IOVersion "
    "CHAR(10), IOParamID INTEGER, ParamName CHAR(20), FirmwareName CHAR(20), FirmwareVersion CHAR(10), Available "
    "CHAR(5) )";

// What ParamList is made from, as one text: the system's units with their
// firmware, its cards and I/Os, and the count and id sum of its parameters.
CString FingerprintQuery(int systemId) {
  // Builds four parts joined by '|': units with their firmware name and version, cards, I/Os with
  // their version, and the parameter count with the sum of the IOParamIDs. Each part's rows are
  // ordered by id before group_concat. ifnull keeps a NULL value from turning a whole || chain
  // into NULL.
  const CString s = configdb::IntToStr(systemId);
  return "SELECT ifnull((SELECT group_concat(UnitID || ':' || ifnull(FirmwareName, '') || ':' || "
         "ifnull(FirmwareVersion, ''), ',') FROM (SELECT UnitID, FirmwareName, FirmwareVersion FROM "
         "UserDB.TempBaseUnit WHERE SystemID = " + s + " ORDER BY UnitID)), '') || '|' || "
         "ifnull((SELECT group_concat(CardID || ':' || UnitID || ':' || ifnull(CardNumber, '') || ':' || "
         "ifnull(CardType, ''), ',') FROM (SELECT c.CardID, c.UnitID, c.CardNumber, c.CardType FROM UserDB.TempCards "
         "AS c JOIN UserDB.TempBaseUnit AS u ON u.UnitID = c.UnitID WHERE u.SystemID = " + s +
         " ORDER BY c.CardID, c.UnitID)), '') || '|' || "
         "ifnull((SELECT group_concat(IOID || ':' || ifnull(CardID, '') || ':' || ifnull(IONumber, '') || ':' || "
         "ifnull(IOType, '') || ':' || ifnull(Version, ''), ',') FROM (SELECT i.IOID, i.CardID, i.IONumber, i.IOType, "
         "i.Version FROM UserDB.TempIOs AS i JOIN UserDB.TempBaseUnit AS u ON u.UnitID = i.UnitID WHERE u.SystemID = " +
         s + " ORDER BY i.IOID)), '') || '|' || "
         "(SELECT COUNT(*) || ':' || total(p.IOParamID) FROM UserDB.TempIOParams AS p JOIN UserDB.TempIOs AS i ON "
         "i.IOID = p.IOID JOIN UserDB.TempBaseUnit AS u ON u.UnitID = i.UnitID WHERE u.SystemID = " + s + ")";
}

// ParamListSource keeps one row: the system ParamList was last built for, and the fingerprint of
// that system's data at the time.
constexpr const char* kSourceColumns = "(SystemID INTEGER, Fingerprint TEXT)";

}  // namespace

// Every statement runs as one change. The rows and the fingerprint recorded with them are
// therefore written together or not at all.
int BuildParamSupportTable(sqlite3* scratch, int systemId) {
  const CString s = configdb::IntToStr(systemId);
  // The LEFT JOIN keeps parameters whose unit has no TempBaseUnit row; their firmware is NULL, so
  // CardVersion stays NULL and IOVersion keeps the I/O's own version. MIN picks the lowest version
  // when the catalogue lists several. A known card version that lacks the I/O sets IOVersion to
  // '', which no catalogue row matches.
  return RunAsOneChange(
      scratch,
      {CString("CREATE TABLE IF NOT EXISTS main.ParamList ") + kParamListColumns, "DELETE FROM main.ParamList",
       "INSERT INTO main.ParamList (SystemID, UnitID, CardID, CardNumber, CardType, IOID, IONumber, IOType, IOVersion, "
       "IOParamID, ParamName, FirmwareName, FirmwareVersion) SELECT v.SystemID, v.UnitID, v.CardID, v.CardNumber, "
       "v.CardType, v.IOID, v.IONumber, v.IOType, v.Version, v.IOParamID, v.ParamName, u.FirmwareName, "
       "u.FirmwareVersion FROM UserDB.IOParams_View AS v LEFT JOIN UserDB.TempBaseUnit AS u ON (u.SystemID = "
       "v.SystemID AND u.UnitID = v.UnitID) WHERE v.SystemID = " + s,
       // Expansion cards take the card version the firmware release supports,
       // the platform card its platform version.
       "UPDATE main.ParamList SET CardVersion = (SELECT MIN(f.CardVersion) FROM SysDB.FirmwareCardSupport_View AS f "
       "WHERE f.Name = ParamList.FirmwareName AND f.FirmwareVersion = ParamList.FirmwareVersion AND f.CardType = "
       "ParamList.CardType) WHERE CardNumber > 1",
       "UPDATE main.ParamList SET CardVersion = (SELECT MIN(f.PlatformVersion) FROM SysDB.FirmwarePlatform_View AS f "
       "WHERE f.Name = ParamList.FirmwareName AND f.FirmwareVersion = ParamList.FirmwareVersion AND f.CardType = "
       "ParamList.CardType) WHERE CardNumber = 1",
       // The unit itself, serial cards and cards whose version stayed unknown
       // keep the I/O's own version; a known card version without the I/O
       // supports none of its parameters.
       "UPDATE main.ParamList SET IOVersion = ifnull((SELECT c.IOVersion FROM SysDB.CardIO_View AS c WHERE c.CardType "
       "= ParamList.CardType AND c.CardVersion = ParamList.CardVersion AND c.IONumber = ParamList.IONumber AND "
       "c.IOType = ParamList.IOType), '') WHERE CardNumber > 0 AND CardVersion IS NOT NULL AND CardVersion <> '' AND "
       "CardVersion NOT IN ('modbus', 'serio')",
       "UPDATE main.ParamList SET Available = 'Yes' WHERE EXISTS (SELECT 1 FROM SysDB.IOParameters_View AS i WHERE "
       "i.ParamName = ParamList.ParamName AND i.IOType = ParamList.IOType AND i.IOVersion = ParamList.IOVersion)",
       CString("CREATE TABLE IF NOT EXISTS main.ParamListSource ") + kSourceColumns, "DELETE FROM main.ParamListSource",
       "INSERT INTO main.ParamListSource (SystemID, Fingerprint) SELECT " + s + ", (" + FingerprintQuery(systemId) +
           ")"},
      kTrace);
}

// The fingerprint is computed from the live tables inside the same query that compares it.
// ParamList is reused only when both tables exist and exactly one stored row names this system
// with an identical text; any other case rebuilds.
int EnsureParamSupportTable(sqlite3* scratch, int systemId) {
  if (configdb::TableExists(scratch, "ParamList") && configdb::TableExists(scratch, "ParamListSource") &&
      configdb::SqlQueryInt(scratch,
                            "SELECT COUNT(*) FROM main.ParamListSource WHERE SystemID = " +
                                configdb::IntToStr(systemId) + " AND Fingerprint = (" + FingerprintQuery(systemId) + ")",
                            kTrace + 5) == 1) {
    return 0;
  }
  return BuildParamSupportTable(scratch, systemId);
}

bool IsParamSupported(sqlite3* scratch, int systemId, int ioParamId) {
  // When the build fails, the parameter is reported unsupported rather than looked up in the table
  // left as it was.
  if (EnsureParamSupportTable(scratch, systemId) != 0) return false;
  // ParamList holds only the last-built system's rows, so the id alone finds the parameter.
  return configdb::SqlQueryInt(scratch,
                               "SELECT COUNT(*) FROM main.ParamList WHERE Available = 'Yes' AND IOParamID = " +
                                   configdb::IntToStr(ioParamId),
                               kTrace + 8) > 0;
}

int ApplySupportedParamFilter(sqlite3* scratch, const MappingPageState& state, const CString& table, int systemId) {
  // The table name is written into the SQL text, so any name IsTableName rejects stops here with
  // 1.
  if (!IsTableName(table)) return 1;
  // A missing Available column is added first; if it cannot be added, nothing else is touched and
  // the result is 1.
  if (!configdb::ColumnExists(scratch, table, "Available") &&
      configdb::SqlExec(scratch, "ALTER TABLE " + table + " ADD COLUMN Available CHAR(5)", kTrace + 6) != 0) {
    return 1;
  }
  if (EnsureParamSupportTable(scratch, systemId) != 0) return 1;
  const CString supported = "(SELECT IOParamID FROM main.ParamList WHERE Available = 'Yes')";
  std::vector<CString> statements;
  // A hidden box deletes unsupported rows whatever its check says. Otherwise those rows stay, with
  // Available as it was (NULL in a newly added column).
  if (state.supportedParamsOnly || !state.supportedParamsVisible) {
    statements.push_back("DELETE FROM " + table + " WHERE ParamID NOT IN " + supported);
  }
  statements.push_back("UPDATE " + table + " SET Available = 'Yes' WHERE ParamID IN " + supported);
  // The delete and the marking run as one change.
  return RunAsOneChange(scratch, statements, kTrace + 7);
}

}  // namespace ioconfig
