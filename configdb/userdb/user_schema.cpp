// The user database schema as literal statements.
#include "configdb/userdb/user_schema.h"

#include <sqlite3.h>

#include <cctype>

#include "configdb/sql_helpers.h"

namespace configdb {
namespace {

// Base of the trace numbers given to the SQL helpers; ReadBusTypes and CreateUserSchema add 1 to 5
// to it, so each call site reports under its own number.
constexpr unsigned kTraceSchema = 10600;

}  // namespace

// Built once, on the first call, as a function-local static. CreateUserSchema creates the tables
// in this order. Each column list starts after ID, because CreateUserTableSql puts the ID key in
// front of it.
const std::vector<UserTableDef>& UserTables() {
  static const std::vector<UserTableDef> tables = {
      {"Systems",
       "SystemID INTEGER, SystemName CHAR(20), BusType CHAR(20), Description CHAR(50), LastModifyTime DATETIME, "
       "Playback BOOL, LastProgSysName CHAR(20), LastProgSysLMT CHAR(20), LastProgDateTime DATETIME, "
       "LastProgHostESN CHAR(20), SystemTypeID INTEGER"},
      {"Host",
       "SystemID INTEGER, HostID INTEGER, ESN CHAR(16), BusType CHAR(10), BusID INTEGER, SecondID INTEGER, "
       "Interface CHAR(10), Speed INTEGER, Parity CHAR(5), TxDelay INTEGER, ErrorTimeOut INTEGER, "
       "ErrorsReportID INTEGER, ReverseBitOrder BOOL, RefreshRemotes INTEGER, DoutDelay INTEGER, HiResBattery BOOL, "
       "DisableTotaliserLogging BOOL, DisableEventLogging BOOL, Active Bool, PreDef INTEGER, alias00000 INTEGER, "
       "alias10000 INTEGER, alias20000 INTEGER, alias30000 INTEGER, alias40000 INTEGER, alias50000 INTEGER, "
       "MODBUSPredefMode INTEGER, MaximumPeriod INTEGER, ReportDinPeriods BOOL, DisableDataLogging BOOL, "
       "CoilOffset INTEGER, CoilOffset2 INTEGER, InputOffset INTEGER, InputOffset2 INTEGER"},
      {"BaseUnit",
       "UnitID INTEGER, SystemID INTEGER, UnitType CHAR(20), ESN CHAR(20), Description CHAR(50), Version CHAR(10), "
       "ParentID INTEGER, RouteGroupNum INTEGER, IsBase BOOL, CanBeSAF BOOL, FirmwareName CHAR(20), "
       "FirmwareVersion CHAR(10), RadioPower INTEGER, ScriptSupport BOOL, CreatedBy INTEGER, IsTemplate BOOL, "
       "IsHost BOOL, W2sID INTEGER"},
      {"Cards",
       "CardID INTEGER, UnitID INTEGER, CardNumber INTEGER, CardType CHAR(20), Description CHAR(50), "
       "Version CHAR(10)"},
      {"IOs",
       "IOID INTEGER, CardID INTEGER, UnitID INTEGER, IONumber INTEGER, IOName CHAR(20), IOType CHAR(20), "
       "Description CHAR(50), Version CHAR(10), AllowRename BOOL, TemplateID INTEGER"},
      {"IOParams",
       "IOParamID INTEGER, IOID INTEGER, ParamName CHAR(20), DataType CHAR(10), Access CHAR(10), Storage CHAR(10), "
       "Value CHAR(20), Description CHAR(50), TargetIOID INTEGER, TargetIOParam CHAR(20)"},
      {"Automap",
       "SystemID INTEGER, Description CHAR(20), OsrRange INTEGER, StartAddr INTEGER, Allocate INTEGER, "
       "MapOrder INTEGER, Flags INTEGER"},
      {"RouteCycles", "SystemID INTEGER, Cycle INTEGER, Optimisation INTEGER"},
      {"Playback", "IOID INTEGER, Addr INTEGER"},
      {"Templates",
       "SystemID INTEGER, TemplateID INTEGER, TemplateName CHAR(25), TemplateType CHAR(20), Description CHAR(50), "
       "Version CHAR(10), Variation CHAR(20)"},
      {"TemplateParams",
       "TemplateID INTEGER, TemplateParamID INTEGER, ParamName CHAR(20), DataType CHAR(10), Access CHAR(10), "
       "Storage CHAR(10), Value CHAR(20), Description CHAR(50)"},
      {"RadioSetting",
       "SystemID INTEGER, Region CHAR(20), Frequency INTEGER, BandWidth CHAR(10), Offset CHAR(10), Power CHAR(10), "
       "NetworkID INTEGER"},
      {"UnitSetting",
       "UnitID INTEGER, SettingItemID INTEGER, SettingValue CHAR(10), CardNumber INTEGER, IONumber INTEGER"},
      {"W2SHost",
       "SystemID INTEGER, HostID INTEGER, MaxRTUID INTEGER, CommSlots INTEGER, CommBitWidth INTEGER, "
       "ClearDelay INTEGER, Stagger INTEGER, StaggerRate INTEGER, TripCurrent INTEGER, TripPeriod INTEGER"},
      {"ELGALCards", "SystemID INTEGER, CardID INTEGER, Slot INTEGER, CardType CHAR(20)"},
      {"DirectMapping", "FromIOParamID INTEGER, ToIOParamID INTEGER"},
      {"DBHistory", "SysDBVersion CHAR(10), LastModifyTime DateTime, CorvaneVersion CHAR(30)"},
      {"SysDBCRC", "TableName CHAR(20), CRC CHAR(12)"},
  };
  // The reference stays valid for the rest of the program, so callers may keep the name and column
  // pointers.
  return tables;
}

// Looks the name up in UserTables() one entry at a time. For example, "RouteCycles" gives "CREATE
// TABLE IF NOT EXISTS RouteCycles (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, SystemID
// INTEGER, Cycle INTEGER, Optimisation INTEGER)".
CString CreateUserTableSql(const char* name) {
  for (const UserTableDef& table : UserTables()) {
    if (CString(table.name) == name) {
      return CString("CREATE TABLE IF NOT EXISTS ") + table.name + " (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, " +
             table.columns + ")";
    }
  }
  // Reached only for a name not in the list. CreateUserSchema passes only listed names, so it
  // never gets this empty result.
  return CString();
}

// Each blank is turned into "_" before the character is checked, so blanks never cause a
// rejection. "IVC MUX" gives "IVC_MUX"; "RS-485" gives "" because of the "-". The cast to unsigned
// char keeps isalnum defined for bytes above 127.
CString BusTablePrefix(const CString& busType) {
  std::string prefix = busType.str();
  if (prefix.empty()) return CString();
  for (char& c : prefix) {
    if (c == ' ') c = '_';
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return CString();
  }
  return CString(prefix.c_str());
}

namespace {

// Chooses the special IVC_MUX and ELGAL layouts below. The comparison ignores case, so "elgal"
// also gets the ELGAL layout.
bool SamePrefix(const CString& prefix, const char* name) { return prefix.CompareNoCase(name) == 0; }

}  // namespace

// The default layout has three columns. IVC_MUX adds Channel before ADDR, and ELGAL puts CardID,
// IOType and Unit there instead. For example, "MODBUS" gives MODBUSMap (ID, IOParamID, Access,
// ADDR).
CString CreateBusMapSql(const CString& prefix) {
  const char* columns = "IOParamID INTEGER, Access CHAR(1), ADDR INTEGER";
  if (SamePrefix(prefix, "IVC_MUX")) {
    columns = "IOParamID INTEGER, Access CHAR(1), Channel INTEGER, ADDR INTEGER";
  } else if (SamePrefix(prefix, "ELGAL")) {
    columns = "IOParamID INTEGER, Access CHAR(1), CardID INTEGER, IOType CHAR(5), Unit INTEGER, ADDR INTEGER";
  }
  return CString("CREATE TABLE IF NOT EXISTS ") + prefix + "Map (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, " +
         columns + ")";
}

// Every bus gets the same DirectMap layout; only the table name changes.
CString CreateBusDirectMapSql(const CString& prefix) {
  return CString("CREATE TABLE IF NOT EXISTS ") + prefix +
         "DirectMap (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, FromIOParamID INTEGER, ToIOParamID INTEGER)";
}

// ELGAL gets one statement with its own column set and no index. Every other bus gets two
// statements: the AddrList table, then an index on Address. Only IVC_MUX has the extra Channel
// column, which comes last.
std::vector<CString> CreateBusAddrListSql(const CString& prefix) {
  if (SamePrefix(prefix, "ELGAL")) {
    return {CString("CREATE TABLE IF NOT EXISTS ") + prefix +
            "AddrList (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, SystemID INTEGER, CardType CHAR(10), "
            "Slot INTEGER, Unit INTEGER, IOType CHAR(5), ADDR INTEGER, OSRAddr INTEGER)"};
  }
  const char* channel = SamePrefix(prefix, "IVC_MUX") ? ", Channel INTEGER" : "";
  return {CString("CREATE TABLE IF NOT EXISTS ") + prefix +
              "AddrList (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Address INTEGER, Access CHAR(1), "
              "Name CHAR(30)" + channel + ")",
          CString("CREATE INDEX IF NOT EXISTS ") + prefix + "AddrList_INDEX ON " + prefix + "AddrList (Address)"};
}

// The view joins the working copies (Temp tables). Because the Map join is INNER, only parameters
// that have a map row appear. The LEFT joins keep a row even when its card, unit or occupancy is
// missing. SQLite ignores case in names, so "Temp...MAP" finds the Temp...Map table. The ELGAL
// form also joins TempELGALCards and sorts by Slot, Unit and Addr.
CString CreateMappedIoViewSql(const CString& prefix) {
  if (SamePrefix(prefix, "ELGAL")) {
    return CString(
        "CREATE VIEW IF NOT EXISTS ELGALMappedIO_VIEW AS SELECT DISTINCT TempBaseUnit.SystemID, "
        "TempBaseUnit.Description AS UnitName, TempBaseUnit.ESN as ESN, TempBaseUnit.UnitID, TempCards.CardID, "
        "TempCards.CardNumber, TempCards.CardType, TempIOs.IONumber, TempIOs.IOName, TempIOs.IOType, "
        "TempIOParams.IOParamID, TempIOParams.DataType, TempIOParams.Access, TempIOParams.Storage, "
        "TempIOParams.ParamName, TempELGALCards.CardType AS ELGALCardType, TempELGALCards.Slot, TempELGALMap.Unit, "
        "TempELGALMap.Addr, TempELGALMap.IOType AS ELGALIOType, TempIOs.IOID, Occupy_View.Occupied, "
        "TempELGALMap.ID as ROWID FROM TempIOParams INNER JOIN Temp") +
           "ELGAL" + "MAP ON Temp" + "ELGAL" +
           "MAP.IOParamID = TempIOParams.IOParamID INNER JOIN TempIOs ON TempIOParams.IOID = TempIOs.IOID LEFT OUTER "
           "JOIN TempCards ON TempIOs.UnitID = TempCards.UnitID AND TempIOs.CardID = TempCards.CardID LEFT OUTER JOIN "
           "TempBaseUnit ON TempCards.UnitID = TempBaseUnit.UnitID INNER JOIN TempELGALCards ON TempELGALMap.CardID = "
           "TempELGALCards.CardID LEFT OUTER JOIN Occupy_View ON TempIOParams.IOID = Occupy_View.IOID AND "
           "TempIOParams.ParamName = Occupy_View.ParamName ORDER BY TempELGALCards.Slot, TempELGALMap.Unit, "
           "TempELGALMap.Addr";
  }
  CString sql = CString("CREATE VIEW IF NOT EXISTS ") + prefix +
                "MappedIO_VIEW AS SELECT DISTINCT TempBaseUnit.SystemID, TempBaseUnit.Description AS UnitName, "
                "TempBaseUnit.ESN as ESN, TempBaseUnit.UnitID, TempCards.CardID, TempCards.CardNumber, "
                "TempCards.CardType, TempIOs.IONumber, TempIOs.IOName, TempIOs.IOType, TempIOParams.IOParamID, "
                "TempIOParams.DataType, TempIOParams.Access, TempIOParams.Storage, TempIOParams.ParamName, Temp" +
                prefix + "Map.Addr, TempIOs.IOID, Occupy_View.Occupied FROM TempIOParams INNER JOIN Temp" + prefix +
                "MAP ON Temp" + prefix +
                "MAP.IOParamID = TempIOParams.IOParamID INNER JOIN TempIOs ON TempIOParams.IOID = TempIOs.IOID LEFT "
                "OUTER JOIN TempCards ON TempIOs.UnitID = TempCards.UnitID AND TempIOs.CardID = TempCards.CardID LEFT "
                "OUTER JOIN TempBaseUnit ON TempCards.UnitID = TempBaseUnit.UnitID LEFT OUTER JOIN Occupy_View ON "
                "TempIOParams.IOID = Occupy_View.IOID AND TempIOParams.ParamName = Occupy_View.ParamName ORDER BY Temp" +
                prefix + "MAP.Addr";
  // Adds Channel to the select list by replacing text. The pattern is the select-list item built
  // above; the ORDER BY term has no trailing ", ", so it is not touched.
  if (SamePrefix(prefix, "IVC_MUX")) {
    sql.Replace("TempIVC_MUXMap.Addr, ", "TempIVC_MUXMap.Addr, TempIVC_MUXMap.Channel, ");
  }
  return sql;
}

// Unlike the other views, this one reads the permanent tables. It links each IOParamID to its
// unit, system and bus type.
const char* const kIOParamSystemViewSql =
    "CREATE VIEW IF NOT EXISTS 'IOParamSystem_View' AS SELECT BaseUnit.SystemID, Systems.BusType, IOs.UnitID, "
    "IOs.IOID, IOParams.IOParamID FROM IOs INNER JOIN IOParams ON IOs.IOID = IOParams.IOID INNER JOIN Systems ON "
    "Systems.SystemID = BaseUnit.SystemID INNER JOIN BaseUnit ON BaseUnit.UnitID = IOs.UnitID ORDER BY "
    "IOParams.IOParamID";

// TempCards is an INNER join, so an I/O whose CardID and UnitID pair has no card row does not
// appear.
const char* const kIOParamsViewSql =
    "CREATE VIEW IF NOT EXISTS 'IOParams_View' AS SELECT TempBaseUnit.SystemID, TempSystems.BusType, "
    "TempBaseUnit.ESN, TempIOs.UnitID, TempIOs.CardID, TempIOs.IOID, TempIOs.IONumber, TempIOs.IOName, "
    "TempIOs.IOType, TempIOs.Version, TempIOParams.IOParamID, TempIOParams.ParamName, TempIOParams.DataType, "
    "TempIOParams.Access, TempIOParams.Storage, TempCards.CardNumber, TempCards.CardType FROM TempIOs INNER JOIN "
    "TempIOParams ON TempIOs.IOID = TempIOParams.IOID INNER JOIN TempSystems ON TempSystems.SystemID = "
    "TempBaseUnit.SystemID INNER JOIN TempBaseUnit ON TempBaseUnit.UnitID = TempIOs.UnitID INNER JOIN TempCards ON "
    "(TempIOS.CardID = TempCards.CardID AND TempIOs.UnitID = TempCards.UnitID) ORDER BY TempIOs.UnitID, "
    "TempIOs.CardID, TempIOs.IOID, TempIOs.IONumber, TempIOParams.ParamName";

const char* const kUnitListViewSql =
    "CREATE VIEW IF NOT EXISTS 'UnitList' AS SELECT TempBaseUnit.UnitID, TempSystems.SystemName, "
    "TempBaseUnit.UnitType, TempBaseUnit.ESN, TempBaseUnit.Description, TempBaseUnit.Version, "
    "TempBaseUnit.FirmwareName, TempBaseUnit.FirmwareVersion, TempSystems.BusType FROM TempBaseUnit INNER JOIN "
    "TempSystems ON TempBaseUnit.SystemID = TempSystems.SystemID";

// A unit whose IsHost or IsTemplate is NULL is left out as well, because NULL = 0 is not true.
const char* const kRouteView0Sql =
    "CREATE VIEW IF NOT EXISTS 'Route_View0' AS SELECT SystemID, ESN, ParentID, RouteGroupNum, IsBase, CanBeSAF "
    "FROM TempBaseUnit WHERE IsHost = 0 AND IsTemplate = 0";

// Adds the parent unit's ESN and IsBase flag as ParentESN and ViaBase. The LEFT join gives NULLs
// when ParentID matches no unit.
const char* const kRouteViewSql =
    "CREATE VIEW IF NOT EXISTS 'Route_View' AS SELECT Route_View0.SystemID, Route_View0.ESN AS ESN, "
    "TempBaseUnit.ESN as ParentESN, TempBaseUnit.IsBase as ViaBase, Route_View0.RouteGroupNum, Route_View0.IsBase, "
    "Route_View0.CanBeSAF FROM Route_View0 LEFT OUTER JOIN TempBaseUnit ON Route_View0.ParentID = "
    "TempBaseUnit.UnitID";

// Keeps the parameters whose DataType is VAR in any letter case.
const char* const kOccupy1ViewSql =
    "CREATE VIEW IF NOT EXISTS Occupy1_View AS SELECT TempIOs.IOID, TempIOs.IOName, TempIOParams.IOParamID, "
    "TempIOParams.ParamName FROM TempIOParams INNER JOIN TempIOs ON TempIOParams.IOID = TempIOs.IOID WHERE "
    "upper(TempIOParams.DataType)='VAR'";

// Pairs each VAR parameter with the SIZE parameter of the same I/O, and takes that SIZE
// parameter's Value as Occupied. I/Os without a SIZE value above 0 are left out.
const char* const kOccupyViewSql =
    "CREATE VIEW IF NOT EXISTS Occupy_View AS SELECT Occupy1_View.IOID, Occupy1_View.IOName, "
    "Occupy1_View.IOParamID, Occupy1_View.ParamName, TempIOParams.Value as Occupied FROM Occupy1_View INNER JOIN "
    "TempIOParams ON Occupy1_View.IOID = TempIOParams.IOID WHERE upper(TempIOParams.ParamName)='SIZE' AND "
    "TempIOParams.Value > 0";

// Starts with 14 fixed tables, then adds Map and DirectMap for each prefix, then ELGALCards and
// DirectMapping. {"MODBUS"} gives 18 names, ending MODBUSMap, MODBUSDirectMap, ELGALCards,
// DirectMapping. AddrList tables, DBHistory and SysDBCRC are never included.
std::vector<CString> WorkingCopyTables(const std::vector<CString>& prefixes) {
  std::vector<CString> tables = {"Systems",      "BaseUnit",    "Cards",   "IOs",       "IOParams",
                                 "RouteCycles",  "Host",        "Playback", "RadioSetting", "UnitSetting",
                                 "W2SHost",      "Templates",   "TemplateParams", "Automap"};
  for (const CString& prefix : prefixes) {
    tables.push_back(prefix + "Map");
    tables.push_back(prefix + "DirectMap");
  }
  tables.push_back("ELGALCards");
  tables.push_back("DirectMapping");
  return tables;
}

// Returns the original BUSType text, not the prefix. Bus types whose prefix would be empty are
// dropped here, so callers never see them.
std::vector<CString> ReadBusTypes(sqlite3* catalogue) {
  std::vector<CString> busTypes;
  SqlRows rows(catalogue, "SELECT BUSType FROM BusTypes ORDER BY BUSType", kTraceSchema + 1);
  while (rows.Next()) {
    CString busType = rows.Text(0);
    if (!BusTablePrefix(busType).IsEmpty()) busTypes.push_back(busType);
  }
  return busTypes;
}

// The full list of statements is built first and then run in one transaction. The order is tables,
// bus families, the system view, the working-copy views, and finally the per-bus MappedIO views,
// which read Occupy_View.
int CreateUserSchema(sqlite3* db, const std::vector<CString>& busTypes) {
  std::vector<CString> statements;
  for (const UserTableDef& table : UserTables()) statements.push_back(CreateUserTableSql(table.name));
  for (const CString& busType : busTypes) {
    const CString prefix = BusTablePrefix(busType);
    // A bus type with an unusable prefix gets no tables here and no view below.
    if (prefix.IsEmpty()) continue;
    statements.push_back(CreateBusMapSql(prefix));
    statements.push_back(CreateBusDirectMapSql(prefix));
    for (const CString& sql : CreateBusAddrListSql(prefix)) statements.push_back(sql);
  }
  statements.push_back(kIOParamSystemViewSql);
  // The views over the working copy resolve their tables when they are used,
  // so they may be made before any Temp table exists.
  for (const char* sql : {kIOParamsViewSql, kUnitListViewSql, kRouteView0Sql, kRouteViewSql, kOccupy1ViewSql,
                          kOccupyViewSql}) {
    statements.push_back(sql);
  }
  for (const CString& busType : busTypes) {
    const CString prefix = BusTablePrefix(busType);
    if (!prefix.IsEmpty()) statements.push_back(CreateMappedIoViewSql(prefix));
  }

  // If the transaction cannot begin, no statement runs and the result is 1.
  if (SqlExec(db, "BEGIN TRANSACTION", kTraceSchema + 2) != 0) return 1;
  int failures = 0;
  // Every statement runs even after one has failed. Each result is added to the total, so any
  // failure makes it nonzero.
  for (const CString& sql : statements) failures += SqlExec(db, sql, kTraceSchema + 3);
  // The commit is tried only when nothing failed. A failed COMMIT falls through to the rollback.
  if (failures == 0 && SqlExec(db, "COMMIT TRANSACTION", kTraceSchema + 4) == 0) return 0;
  SqlExec(db, "ROLLBACK TRANSACTION", kTraceSchema + 5);
  // If every statement succeeded but the COMMIT failed, the total is still 0, so 1 is returned to
  // report the failure.
  return failures == 0 ? 1 : failures;
}

}  // namespace configdb
