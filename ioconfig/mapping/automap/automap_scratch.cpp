// The scratch data AutoMap works on, in the scratch connection
// (automap_scratch.h).
#include "ioconfig/mapping/automap/automap_scratch.h"

#include <sqlite3.h>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"

namespace ioconfig {

namespace {

// Trace number handed to each SQL helper call; the LIST2 and count statements use kTrace + 1 to
// kTrace + 4.
constexpr unsigned kTrace = 27200;

}  // namespace

bool PrepareAutoMapTables(const Connections& db, int systemId) {
  const configdb::SqlParams system = {configdb::IntToStr(systemId)};
  // Failures are summed, not stopped on: every later statement still runs, and any failure makes
  // the result false.
  int errors = 0;
  const auto exec = [&](const char* sql, const configdb::SqlParams& params = {}) {
    errors += configdb::SqlExec(db.scratch, sql, kTrace, params);
  };
  // The view is dropped first because it reads the tables dropped next.
  exec("DROP VIEW IF EXISTS IOParamsAuto_View");
  for (const char* table : {"TempIOParams", "TempDirectMapping", "TempBaseUnit", "TempCards", "TempIOs",
                            "AutoMapParamKinds"}) {
    exec(CString("DROP TABLE IF EXISTS main.") + table);
  }
  // Each copy filters by the previous one: units of the system, then their cards and I/Os, then
  // those I/Os' parameters, then links touching those parameters from either side.
  exec("CREATE TABLE main.TempBaseUnit AS SELECT * FROM UserDB.TempBaseUnit WHERE SystemID = ?", system);
  exec("CREATE TABLE main.TempCards AS SELECT * FROM UserDB.TempCards WHERE UnitID IN (SELECT UnitID FROM "
       "main.TempBaseUnit)");
  exec("CREATE TABLE main.TempIOs AS SELECT * FROM UserDB.TempIOs WHERE UnitID IN (SELECT UnitID FROM "
       "main.TempBaseUnit)");
  // Every copied parameter starts with no group (NULL) and address 0.
  exec("CREATE TABLE main.TempIOParams AS SELECT *, CAST(NULL AS INTEGER) AS AutoMapGroup, 0 AS AutoAddress FROM "
       "UserDB.TempIOParams WHERE IOID IN (SELECT IOID FROM main.TempIOs)");
  exec("CREATE TABLE main.TempDirectMapping AS SELECT * FROM UserDB.TempDirectMapping WHERE ToIOParamID IN (SELECT "
       "IOParamID FROM main.TempIOParams) OR FromIOParamID IN (SELECT IOParamID FROM main.TempIOParams)");
  exec("CREATE INDEX main.TempIOParamsById ON TempIOParams (IOParamID)");
  exec("CREATE INDEX main.TempIOParamsByIo ON TempIOParams (IOID)");
  exec("CREATE INDEX main.TempIOsById ON TempIOs (IOID)");
  // Which group a parameter belongs to, by its I/O type, name and access.
  exec("CREATE TABLE main.AutoMapParamKinds AS SELECT IOType, ParamName, Access, MIN(AutoMapID) AS AutoMapID FROM "
       "SysDB.AutomapIOParameters_View GROUP BY IOType, ParamName, Access");
  // A parameter with no matching type, name and access keeps AutoMapGroup NULL.
  exec("UPDATE main.TempIOParams SET AutoMapGroup = (SELECT kinds.AutoMapID FROM main.AutoMapParamKinds AS kinds, "
       "main.TempIOs AS ios WHERE ios.IOID = main.TempIOParams.IOID AND kinds.IOType = ios.IOType AND "
       "kinds.ParamName = main.TempIOParams.ParamName AND kinds.Access = main.TempIOParams.Access)");
  exec("CREATE INDEX main.TempIOParamsByGroup ON TempIOParams (AutoMapGroup)");
  exec("CREATE INDEX main.TempCardsById ON TempCards (CardID, UnitID)");
  exec("CREATE INDEX main.TempBaseUnitById ON TempBaseUnit (UnitID)");
  // The view lists parameters by unit ESN, card number, I/O number and parameter name.
  exec("CREATE VIEW IF NOT EXISTS main.IOParamsAuto_View AS SELECT u.ESN, u.UnitID, c.CardID, c.CardNumber, i.IOID, "
       "i.IONumber, p.IOParamID, p.ParamName, p.Value, p.AutoMapGroup, p.AutoAddress FROM main.TempIOs AS i JOIN "
       "main.TempIOParams AS p ON p.IOID = i.IOID JOIN main.TempBaseUnit AS u ON u.UnitID = i.UnitID JOIN "
       "main.TempCards AS c ON c.CardID = i.CardID AND c.UnitID = i.UnitID ORDER BY u.ESN, c.CardNumber, "
       "i.IONumber, p.ParamName");
  return errors == 0;
}

bool WriteAutoMapList(sqlite3* scratch, const AutoMapGroupTable& table) {
  // LIST2 is dropped and rebuilt on each call, so its AUTOINCREMENT IDs start again.
  int errors = configdb::SqlExec(scratch, "DROP TABLE IF EXISTS LIST2", kTrace + 1);
  errors += configdb::SqlExec(scratch,
                              "CREATE TABLE LIST2 (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, IOType CHAR(20), "
                              "ParamName CHAR(20), Description CHAR(20), ParamID INTEGER, AddrRange CHAR(20), Mapping "
                              "INTEGER, Map CHAR(8), Size CHAR(8), NumIOS INTEGER, StartAddr INTEGER, MinSize INTEGER, "
                              "Allocate INTEGER, EndAddr INTEGER, MapOrder INTEGER)",
                              kTrace + 2);
  for (int p = 0; p < table.Count(); ++p) {
    const AutoMapGroupRecord& g = table.groups[p];
    // ?1 is used twice to look up the group's IOType and ParamName from SysDB. Mapping is written
    // as 0, and MapOrder 2p+2 gives 2, 4, 6, the same spacing as stored MapOrder.
    errors += configdb::SqlExec(
        scratch,
        "INSERT INTO LIST2 (IOType, ParamName, Description, Mapping, AddrRange, Map, Size, NumIOS, StartAddr, MinSize, "
        "Allocate, EndAddr, MapOrder) SELECT (SELECT IOType FROM SysDB.AutomapGroups_View WHERE AutoMapID = ?1), "
        "(SELECT ParamName FROM SysDB.AutomapGroups_View WHERE AutoMapID = ?1), ?2, 0, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
        "?11",
        kTrace + 3,
        {configdb::IntToStr(g.autoMapId), g.display, AutoMapRangeName(g.rangeKind), g.mapText, g.sizeText,
         configdb::IntToStr(g.numIos), g.startText, configdb::IntToStr(g.minUnits), configdb::IntToStr(g.plannedSize),
         g.endText, configdb::IntToStr(2 * p + 2)});
  }
  return errors == 0;
}

// Counts the system's rows in MODBUSMappedIO_VIEW on the connection passed in.
bool SystemHasBusMappings(sqlite3* user, int systemId) {
  return configdb::SqlQueryInt(user, "SELECT COUNT(*) FROM MODBUSMappedIO_VIEW WHERE SystemID = ?", kTrace + 4,
                               {configdb::IntToStr(systemId)}) != 0;
}

}  // namespace ioconfig
