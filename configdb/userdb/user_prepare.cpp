// The preparation of a user database for editing, step by step: schema,
// repairs, the catalogue attached, the working copy, upgrades, I/O parameters,
// views and the address-list builder (user_prepare.h).
#include "configdb/userdb/user_prepare.h"

#include <sqlite3.h>

#include <cstdint>
#include <set>

#include "configdb/userdb/address_list_job.h"
#include "configdb/connections/db_connections.h"
#include "configdb/userdb/host_units.h"
#include "configdb/userdb/modbus_predef.h"
#include "configdb/statements/nested_transaction.h"
#include "configdb/workingcopy/physical_ios.h"
#include "configdb/userdb/schema_creation.h"
#include "configdb/sql_helpers.h"
#include "configdb/workingcopy/temp_tables.h"
#include "configdb/text_utils.h"
#include "configdb/userdb/user_repairs.h"
#include "configdb/userdb/user_schema.h"
#include "configdb/userdb/user_upgrade.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace configdb {
namespace {

constexpr unsigned kTrace = 10700;

// The error word and the running index of counted steps.
class ErrorWord {
public:
  void Counted(int result) {
    if (result != 0) word_ |= 1u << (index_ % 32);
    ++index_;
  }
  // A failure at the current index that does not advance it.
  void AtCurrent(int result) {
    if (result != 0) word_ |= 1u << (index_ % 32);
  }
  void Advance() { ++index_; }
  int Word() const { return static_cast<int>(word_); }
  unsigned Index() const { return index_; }

private:
  uint32_t word_ = 0;
  unsigned index_ = 0;
};

// Records the time of each named step for the stats.
class StepTimer {
public:
  explicit StepTimer(PrepareStats* stats) : stats_(stats) { Restart(); }
  void Lap(const char* name) {
    if (!stats_) return;
    const uint64_t now = platform::GetClock().PerfCounter();
    const double frequency = static_cast<double>(platform::GetClock().PerfFrequency());
    stats_->stepTimes.push_back({name, static_cast<double>(now - start_) / frequency});
    start_ = now;
  }
  void Restart() {
    if (stats_) start_ = platform::GetClock().PerfCounter();
  }

private:
  PrepareStats* stats_;
  uint64_t start_ = 0;
};

// Statements that preparation runs one by one, each failing on its own, are
// grouped into one transaction so that a group costs one write to disk
// instead of one per statement. A failing statement undoes only itself; a
// group whose commit fails is undone whole and counts as a failure. Groups
// nest: inside an open group a group is a part of it, and only the outermost
// one writes to disk.
class WriteGroup {
public:
  explicit WriteGroup(sqlite3* db)
      : transaction_(db, {kTrace + 60, kTrace + 62, kTrace + 61, kTrace + 62}), open_(transaction_.Began()) {}
  ~WriteGroup() { End(); }
  WriteGroup(const WriteGroup&) = delete;
  WriteGroup& operator=(const WriteGroup&) = delete;
  // 0 kept (or nothing was opened); 1 the group was lost.
  int End() {
    if (!open_) return 0;
    open_ = false;
    return transaction_.Commit();
  }

private:
  NestedTransaction transaction_;
  bool open_;
};

struct BusTypesRead {
  bool prepared = false;
  std::vector<CString> busTypes;  // those whose table prefix is a plain name
};

BusTypesRead ReadBuses(sqlite3* catalogue, const char* sql) {
  BusTypesRead result;
  SqlRows rows(catalogue, sql, kTrace + 1);
  result.prepared = rows.Prepared();
  while (rows.Next()) {
    CString busType = rows.Text(0);
    if (!BusTablePrefix(busType).IsEmpty()) result.busTypes.push_back(busType);
  }
  return result;
}

int CreateTable(sqlite3* db, const char* table) {
  return SqlExec(db, CreateUserTableAtCreationSql(table), kTrace + 2);
}

void AddColumnWhenMissing(sqlite3* db, const char* table, const char* column, const char* type) {
  if (!ColumnExists(db, table, column)) {
    SqlExec(db, CString("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + type, kTrace + 3);
  }
}

bool SysDbAttached(sqlite3* db) {
  return SqlQueryInt(db, "SELECT COUNT(*) FROM pragma_database_list WHERE name = 'SysDB'", kTrace + 4) > 0;
}

std::vector<std::pair<int, int>> ReadPairs(sqlite3* db, const char* sql) {
  std::vector<std::pair<int, int>> pairs;
  SqlRows rows(db, sql, kTrace + 5);
  while (rows.Next()) pairs.emplace_back(rows.Int(0), rows.Int(1));
  return pairs;
}

std::vector<int> ReadInts(sqlite3* db, const char* sql) {
  std::vector<int> values;
  SqlRows rows(db, sql, kTrace + 6);
  while (rows.Next()) values.push_back(rows.Int(0));
  return values;
}

int SaveRefreshedTables(sqlite3* db) {
  if (SqlExec(db, "BEGIN TRANSACTION", kTrace + 7) != 0) return 1;
  int errors = 0;
  for (const char* table : {"BaseUnit", "Cards", "IOs", "IOParams"}) errors += CopyTempToTable(db, table);
  if (errors == 0 && SqlExec(db, "COMMIT TRANSACTION", kTrace + 8) == 0) return 0;
  SqlExec(db, "ROLLBACK TRANSACTION", kTrace + 9);
  ReportError("Errors occurred, no changes commited to database. ", errors == 0 ? 1 : errors, __FILE__, __LINE__);
  return 1;
}

// Steps 1 to 31: everything that writes to the database.
void PrepareSchemaAndWorkingCopy(DbConnectionSet& set, const PrepareHooks& hooks, ErrorWord& errors, StepTimer& timer,
                                 PrepareStats* stats) {
  sqlite3* db = set.CurrentUser();
  sqlite3* catalogue = set.Catalogue();
  auto progress = [&hooks] {
    if (hooks.stepProgress) hooks.stepProgress();
  };

  // Everything up to the attach of the catalogue (which cannot happen inside
  // a transaction) reaches the disk in one write; each group inside still
  // fails alone.
  WriteGroup schema(db);
  WriteGroup tables(db);
  errors.Counted(CreateTable(db, "Systems"));
  errors.Counted(CreateTable(db, "Host"));
  SqlExec(db,
          "CREATE TABLE IF NOT EXISTS DBHistory (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, SysDBVersion CHAR(10), "
          "LastModifyTime DateTime)",
          kTrace + 10);
  if (!ColumnExists(db, "Systems", "LastModifyTime")) {
    SqlExec(db, "ALTER TABLE Systems ADD COLUMN LastModifyTime DATETIME", kTrace + 11);
    SqlExec(db, "UPDATE Systems SET LastModifyTime = datetime('now')", kTrace + 12);
  }
  for (const char* table : {"BaseUnit", "Cards", "IOs"}) errors.Counted(CreateTable(db, table));
  // Relay-output cards of version 0 become version 1, their DO I/Os first.
  errors.Counted(SqlExec(db,
                         "UPDATE IOs SET Version='1' WHERE IOType='DO' AND Version='0' AND CardID IN (SELECT CardID "
                         "FROM Cards WHERE CardType='826' AND Version='0')",
                         kTrace + 13));
  errors.Counted(SqlExec(db, "UPDATE Cards SET Version='1' WHERE CardType='826' AND Version='0'", kTrace + 14));
  const char* bitx512 = "UPDATE IOParams SET DataType = 'bitx512' WHERE ParamName = 'ZerulTable' AND DataType = 'bit'";
  errors.Counted(CreateTable(db, "IOParams"));
  errors.Counted(SqlExec(db, bitx512, kTrace + 15));
  errors.Counted(CreateTable(db, "Automap"));
  MigrateDirectMaps(db, catalogue);
  errors.AtCurrent(tables.End());
  progress();
  timer.Lap("tables");

  const BusTypesRead buses = ReadBuses(catalogue, "SELECT BUSType FROM BusTypes ORDER BY BUSType");
  if (buses.prepared) {
    WriteGroup view(db);
    SqlExec(db, "DROP VIEW IF EXISTS IOParamSystem_View", kTrace + 16);
    SqlExec(db, kIOParamSystemViewSql, kTrace + 17);
    errors.AtCurrent(view.End());
    for (const CString& busType : buses.busTypes) {
      const CString prefix = BusTablePrefix(busType);
      const CString map = prefix + "Map";
      const CString direct = prefix + "DirectMap";
      WriteGroup mapGroup(db);
      SqlExec(db, CreateBusMapSql(prefix), kTrace + 18);
      SqlExec(db,
              "UPDATE " + map + " SET Access = (SELECT Access FROM IOParams WHERE IOParamID = " + map +
                  ".IOParamID) WHERE Access IS NULL",
              kTrace + 19);
      // Mappings of parameters that belong to no system of this bus go.
      SqlExec(db,
              "DELETE FROM " + map +
                  " WHERE IOParamID NOT IN (SELECT IOParamID FROM IOParamSystem_View WHERE BusType = ?)",
              kTrace + 20, {busType});
      errors.AtCurrent(mapGroup.End());
      CopyStepMarker = 2;
      CopyTableToTemp(db, db, map, true);
      if (prefix == "ELGAL") {
        SqlExec(db, CreateUserTableAtCreationSql("ELGALCards"), kTrace + 21);
        CopyTableToTemp(db, db, "ELGALCards", true);
      }
      WriteGroup directGroup(db);
      SqlExec(db, CreateBusDirectMapSql(prefix), kTrace + 22);
      SqlExec(db,
              "DELETE FROM " + direct +
                  " WHERE FromIOParamID NOT IN (SELECT IOParamID FROM IOParams) OR ToIOParamID NOT IN (SELECT "
                  "IOParamID FROM IOParams)",
              kTrace + 23);
      errors.AtCurrent(directGroup.End());
      CopyTableToTemp(db, db, direct, true);
      progress();
    }
  }
  WriteGroup directMapping(db);
  SqlExec(db, CreateUserTableAtCreationSql("DirectMapping"), kTrace + 24);
  SqlExec(db,
          "DELETE FROM DirectMapping WHERE FromIOParamID NOT IN (SELECT IOParamID FROM IOParams) OR ToIOParamID NOT IN "
          "(SELECT IOParamID FROM IOParams)",
          kTrace + 25);
  errors.AtCurrent(directMapping.End());
  CopyTableToTemp(db, db, "DirectMapping", true);
  timer.Lap("bus maps");

  WriteGroup moreTables(db);
  errors.Counted(CreateTable(db, "IOParams"));
  errors.Counted(SqlExec(db, bitx512, kTrace + 26));
  errors.Counted(CreateTable(db, "RouteCycles"));
  errors.Counted(CreateTable(db, "Playback"));
  AddColumnWhenMissing(db, "Systems", "Playback", "BOOL");
  errors.Counted(CreateTable(db, "Templates"));
  errors.Counted(CreateTable(db, "TemplateParams"));
  AddColumnWhenMissing(db, "IOs", "TemplateID", "INTEGER");
  for (const char* table : {"RadioSetting", "UnitSetting", "W2SHost"}) errors.Counted(CreateTable(db, table));
  errors.AtCurrent(moreTables.End());
  errors.AtCurrent(schema.End());
  progress();

  // The catalogue, by its absolute path (bound, never pasted). The child
  // database had it attached when it was made.
  if (!platform::FolderExists(set.workingFolder.str())) {
    errors.Counted(1);
  } else {
    platform::SetCurrentFolder(set.workingFolder.str());
    if (!set.UsingChild()) {
      const CString path = platform::JoinPath(set.workingFolder.str(), kCatalogueFileName);
      errors.Counted(SysDbAttached(db) ? 0 : SqlExec(db, "ATTACH DATABASE ? as SysDB", kTrace + 27, {path}));
    }
  }

  // Repairs, the working copy, the version steps and the host units: one
  // write to disk. Each working-copy table and each version step is a
  // savepoint that rolls back alone.
  WriteGroup working(db);
  WriteGroup columns(db);
  if (!ColumnExists(db, "RouteCycles", "Optimisation")) {
    SqlExec(db, "DROP Table IF EXISTS TempRouteCycles", kTrace + 28);
    SqlExec(db, "ALTER TABLE RouteCycles ADD COLUMN Optimisation INTEGER", kTrace + 29);
    SqlExec(db, "UPDATE RouteCycles SET Optimisation = 1", kTrace + 30);
  }
  if (!ColumnExists(db, "BaseUnit", "ParentID")) {
    SqlExec(db, "DROP Table IF EXISTS TempBaseUnit", kTrace + 31);
    for (const char* column : {"ParentID INTEGER", "RouteGroupNum INTEGER", "IsBase BOOL", "CanBeSAF BOOL"}) {
      SqlExec(db, CString("ALTER TABLE BaseUnit ADD COLUMN ") + column, kTrace + 32);
    }
  }
  if (ColumnExists(db, "BaseUnit", "FirmwareVersion")) {
    SqlExec(db, "UPDATE BaseUnit SET FirmwareVersion = TRIM(FirmwareVersion)", kTrace + 33);
  } else {
    SqlExec(db, "DROP Table IF EXISTS TempBaseUnit", kTrace + 34);
    SqlExec(db, "ALTER TABLE BaseUnit ADD COLUMN FirmwareName CHAR(20)", kTrace + 35);
    SqlExec(db, "ALTER TABLE BaseUnit ADD COLUMN FirmwareVersion CHAR(10)", kTrace + 36);
    SqlExec(db,
            "UPDATE BaseUnit SET FirmwareName = 'TavixBase', FirmwareVersion = (SELECT Version FROM SysDB.Firmwares "
            "WHERE Name = 'TavixBase') WHERE IsBase = 1",
            kTrace + 37);
    SqlExec(db,
            "UPDATE BaseUnit SET FirmwareName = 'TavixRemote', FirmwareVersion = (SELECT Version FROM SysDB.Firmwares "
            "WHERE Name = 'TavixRemote') WHERE CanBeSAF = 1",
            kTrace + 38);
    SqlExec(db,
            "UPDATE BaseUnit SET FirmwareName = 'TavixDCP', FirmwareVersion = (SELECT Version FROM SysDB.Firmwares "
            "WHERE Name = 'TavixDCP' ORDER BY Version LIMIT 1) WHERE IsBase = 0 AND CanBeSAF = 0",
            kTrace + 39);
  }
  if (!ColumnExists(db, "BaseUnit", "RadioPower")) {
    SqlExec(db, "DROP Table IF EXISTS TempBaseUnit", kTrace + 40);
    SqlExec(db, "ALTER TABLE BaseUnit ADD COLUMN RadioPower INTEGER", kTrace + 41);
    SqlExec(db, "UPDATE BaseUnit SET RadioPower = (SELECT Power FROM RadioSetting WHERE SystemID = BaseUnit.SystemID)",
            kTrace + 42);
  }
  for (const char* column : {"ScriptSupport BOOL", "CreatedBy INTEGER", "IsTemplate BOOL"}) {
    const CString name = CString(column).Left(CString(column).Find(' '));
    if (!ColumnExists(db, "BaseUnit", name)) {
      SqlExec(db, "DROP Table IF EXISTS TempBaseUnit", kTrace + 43);
      SqlExec(db, CString("ALTER TABLE BaseUnit ADD COLUMN ") + column, kTrace + 44);
    }
  }
  progress();
  timer.Lap("columns");

  AddLastProgColumns(db);
  errors.AtCurrent(NormaliseIsBase(db, "BaseUnit"));
  errors.AtCurrent(NormaliseCanBeSaf(db, "BaseUnit"));
  errors.AtCurrent(NormaliseScriptSupport(db, "BaseUnit"));
  errors.AtCurrent(NormaliseCreatedBy(db, "BaseUnit"));
  errors.AtCurrent(NormaliseIsTemplate(db, "BaseUnit"));

  // Every unrouted unit of a system (other than base, host and template
  // units) is routed through the system's first base; a unit recorded as its
  // own parent gets none.
  CString extra;
  if (ColumnExists(db, "BaseUnit", "IsHost")) extra += " AND IsHost = 0";
  if (ColumnExists(db, "BaseUnit", "IsTemplate")) extra += " AND IsTemplate = 0";
  for (const auto& [systemId, unitId] :
       ReadPairs(db, "SELECT SystemID, UnitID FROM BaseUnit WHERE IsBase = 1 ORDER BY SystemID")) {
    SqlExec(db,
            "UPDATE BaseUnit SET ParentID = " + IntToStr(unitId) + ", RouteGroupNum = NULL WHERE SystemID = " +
                IntToStr(systemId) + " AND ParentID IS NULL AND UnitID <> " + IntToStr(unitId) + extra,
            kTrace + 45);
  }
  SqlExec(db, "UPDATE BaseUnit SET ParentID = 0 WHERE ParentID = UnitID", kTrace + 46);
  errors.AtCurrent(columns.End());
  progress();
  timer.Lap("repairs");

  static const char* const kMainTables[] = {"Systems",  "BaseUnit",     "Cards",       "IOs",      "IOParams",
                                            "RouteCycles", "Host",      "Automap",     "Playback", "RadioSetting",
                                            "UnitSetting", "W2SHost",   "Templates",   "TemplateParams"};
  WriteGroup drops(db);
  for (const char* table : kMainTables) SqlExec(db, CString("DROP Table IF EXISTS Temp") + table, kTrace + 47);
  errors.AtCurrent(drops.End());
  CopyStepMarker = 3;
  for (const char* table : {"Systems", "BaseUnit", "Cards", "IOs", "IOParams", "RouteCycles", "Host", "Playback",
                            "RadioSetting", "UnitSetting", "W2SHost", "Templates", "TemplateParams", "Automap"}) {
    errors.Counted(CopyTableToTemp(db, db, table, true));
  }
  progress();
  timer.Lap("working copy");

  UpgradeContext upgrade;
  upgrade.user = db;
  upgrade.catalogue = catalogue;
  upgrade.childFlag = set.UsingChild();
  upgrade.childSystem = &set.childSystem;
  upgrade.programVersion = set.programVersion;
  UpgradeUserDb(upgrade);
  if (stats && upgrade.exportAllOnSave) stats->exportAllOnSave = true;
  progress();
  timer.Lap("upgrade");

  EnsureHostUnits(db, set.childSystem);
  EnsureModbusPredefModes(catalogue);
  NormalisePredefModes(db);
  errors.AtCurrent(working.End());
  if (hooks.restoreAutoRenamedSystems) hooks.restoreAutoRenamedSystems();
  WriteGroup views(db);
  SqlExec(db, "DROP VIEW IF EXISTS IOParams_View", kTrace + 48);
  errors.Counted(SqlExec(db, kIOParamsViewSql, kTrace + 49));
  SqlExec(db, CreateUserTableAtCreationSql("SysDBCRC"), kTrace + 50);
  errors.AtCurrent(views.End());
  progress();
  timer.Lap("host units");
}

bool RefreshIoParameters(DbConnectionSet& set, const PrepareHooks& hooks) {
  sqlite3* db = set.CurrentUser();
  // All three are compared, so all three stored CRCs are brought up to date.
  bool changed = false;
  WriteGroup crcs(db);
  for (const char* table : {"IOParameters", "CardIO", "IOTypesTot"}) {
    changed = SysDbTableChanged(db, set.Catalogue(), table) || changed;
  }
  crcs.End();
  if (!changed && FindUnitWithoutParams(db) == 0) return false;

  const int before = sqlite3_total_changes(db);
  WriteGroup refresh(db);
  // Indexes only when there is work: a file without units is not written.
  bool indexed = false;
  auto index = [&] {
    if (!indexed) AddIoLookupIndexes(db);
    indexed = true;
  };
  const std::set<int> unitsWithOwnIOs = UnitsWithOwnIOs(db);
  for (int unitId : ReadInts(db, "SELECT UnitID FROM TempBaseUnit ORDER BY UnitID")) {
    if (unitsWithOwnIOs.count(unitId) != 0) {
      index();
      AddPhysicalIOs(db, 0, unitId);
    }
    if (hooks.stepProgress) hooks.stepProgress();
  }
  for (const auto& [cardId, unitId] : ReadPairs(db, "SELECT CardID, UnitID FROM TempCards ORDER BY CardID")) {
    index();
    AddPhysicalIOs(db, cardId, unitId);
    if (hooks.stepProgress) hooks.stepProgress();
  }
  for (int ioId : ReadInts(db, "SELECT IOID FROM TempIOs WHERE IOType = 'INFORMATION'")) {
    index();
    AddDefaultIOParams(db, ioId, false);
  }
  refresh.End();
  if (sqlite3_total_changes(db) != before) {
    if (hooks.saveWorkingCopy) {
      hooks.saveWorkingCopy();
    } else {
      SaveRefreshedTables(db);
    }
  }
  return true;
}

void CreateViewsAndCanonicalise(DbConnectionSet& set, ErrorWord& errors) {
  sqlite3* db = set.CurrentUser();
  WriteGroup group(db);
  // Made by the host units or the I/O refresh, if either ran.
  DropIoLookupIndexes(db);
  for (const char* view : {"UnitList", "Route_View0", "Route_View"}) {
    SqlExec(db, CString("DROP VIEW IF EXISTS ") + view, kTrace + 51);
  }
  for (const char* sql : {kUnitListViewSql, kRouteView0Sql, kRouteViewSql, kOccupy1ViewSql, kOccupyViewSql}) {
    errors.Counted(SqlExec(db, sql, kTrace + 52));
  }
  // Numeric parameters that are not value-list parameters are stored as
  // integers. Only plain integer numerals are rewritten: "2.5" or a text
  // must keep its value.
  SqlExec(db,
          "UPDATE TempIOParams SET Value = Cast(Value AS INTEGER) WHERE (Value IS NOT NULL) AND ParamName NOT IN "
          "(SELECT DISTINCT ParamName FROM SysDB.IOValues) AND (Value > '0') AND Value GLOB '[0-9]*' AND Value NOT "
          "GLOB '*[^0-9]*' AND length(Value) <= 18",
          kTrace + 53);
  // Voltages read as an integer followed by "V"; other texts stay as they are.
  SqlExec(db,
          "UPDATE TempIOParams SET Value = (Cast(Value AS INTEGER) ||'V') WHERE Value IS NOT NULL AND ParamName = "
          "'voltage' AND Value GLOB '[0-9]*' AND rtrim(Value, 'Vv') NOT GLOB '*[^0-9]*' AND length(Value) <= 18",
          kTrace + 54);

  const BusTypesRead buses = ReadBuses(set.Catalogue(), "SELECT BUSType FROM BusTypes");
  for (const CString& busType : buses.busTypes) {
    const CString prefix = BusTablePrefix(busType);
    errors.Counted(SqlExec(db, "DROP VIEW IF EXISTS " + prefix + "MappedIO_VIEW", kTrace + 55));
    errors.Counted(SqlExec(db, CreateMappedIoViewSql(prefix), kTrace + 56));
  }
  errors.AtCurrent(group.End());
}

}  // namespace

void AimAddressListBuilder(DbConnectionSet& set, AddressListRunner& builder) {
  // The builder opens the user database and the catalogue itself from these
  // paths; the scratch database, which only a connection can reach, is lent
  // to it for its run.
  // A builder still running from an earlier preparation reads the job: it
  // stops before the job changes.
  builder.Stop();
  AddressListJob& job = builder.Job();
  const char* userFile = set.CurrentUser() ? sqlite3_db_filename(set.CurrentUser(), "main") : nullptr;
  job.userPath = userFile ? userFile : "";
  job.cataloguePath = platform::JoinPath(set.workingFolder.str(), kCatalogueFileName);
  job.skip = set.pickerMode;
  job.scratch = set.Lend(DbConnectionSet::Role::kCurrentScratch);
}

int PrepareUserDb(DbConnectionSet& set, AddressListRunner& builder, bool runBuilder, const PrepareHooks& hooks,
                  PrepareStats* stats) {
  ErrorWord errors;
  StepTimer timer(stats);
  if (set.CurrentUser() == nullptr || set.Catalogue() == nullptr) {
    errors.Counted(1);
    return errors.Word();
  }
  if (!set.pickerMode) {
    PrepareSchemaAndWorkingCopy(set, hooks, errors, timer, stats);
    const bool refreshed = RefreshIoParameters(set, hooks);
    if (stats) stats->ioRefreshRan = refreshed;
    timer.Lap("io refresh");
    CreateViewsAndCanonicalise(set, errors);
    timer.Lap("views");
    if (errors.Word() != 0) {
      ReportError("Create user database error!", errors.Word(), __FILE__, __LINE__);
      set.childSystem.Empty();
    }
  }

  if (set.CurrentScratch() == nullptr && set.OpenWorkingDatabases() != 0) {
    errors.Counted(1);
    return errors.Word();
  }
  if (!set.pickerMode) RemapScriptTargets(set.CurrentUser());
  timer.Lap("working connections");

  AimAddressListBuilder(set, builder);
  if (!runBuilder) {
    // The caller runs it later, without the scratch database.
    builder.Job().scratch = DbLease();
  } else {
    if (!set.UsingChild() && !set.pickerMode) {
      if (hooks.startPollTimer) hooks.startPollTimer();
      if (builder.Start()) {
        if (stats) stats->builderOnThread = true;
        return errors.Word();
      }
    }
    builder.RunInline();
  }
  return errors.Word();
}

}  // namespace configdb
