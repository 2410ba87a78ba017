// Save of an edited system in the configuration tool's editing view, on a
// user database of 20 systems of 250 units (about a million parameter
// rows): the editing copy's save, the copy of the system back into the user
// database and the user database's save, as the Save button runs them
// (without the window and with nothing exported). The reference, in the same
// run, is the bare copy of the same tables from their working copies with
// DELETE and INSERT INTO ... SELECT, in one transaction per file. Target:
// within 2x of it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "configdb/address_list_job.h"
#include "configdb/db_connections.h"
#include "configdb/sql_helpers.h"
#include "configdb/sql_open.h"
#include "configdb/user_prepare.h"
#include "configdb/user_schema.h"
#include "ioconfig/editor/system_records.h"
#include "ioconfig/jobs/child_exchange.h"
#include "ioconfig/jobs/working_copy_save.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "resources/catalogue/catalogue_image.h"
#include "tests/support/silent_message_boxes.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kSystems = 20;
constexpr int kUnitsPerSystem = 250;
constexpr int kIosPerUnit = 10;
constexpr int kParamsPerIo = 20;
constexpr const char* kEdited = "System 7";

void Exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::fprintf(stderr, "setup failed: %s\n%s\n", message ? message : "", sql.c_str());
  }
  sqlite3_free(message);
}

std::string Series(int count) {
  return "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count - 1) + ") ";
}

struct Setup {
  testsupport::TempFolder home;
  std::string catalogueImage;
  std::string templatePath;
  std::string userPath;

  Setup() {
    setenv("CORVANE_HOME", home.Path().c_str(), 1);
    const std::string cataloguePath = home.File("catalogue.db");
    platform::WriteFileAtomic(cataloguePath, std::string(resources::CatalogueImage()));
    std::string rows;
    platform::ReadWholeFile(platform::DirName(__FILE__) + "/../tests/configdb/data/catalogue_test_rows.sql", rows);
    sqlite3* catalogue = nullptr;
    sqlite3_open_v2(cataloguePath.c_str(), &catalogue, SQLITE_OPEN_READWRITE, nullptr);
    Exec(catalogue, rows);
    sqlite3_close(catalogue);
    platform::ReadWholeFile(cataloguePath, catalogueImage);

    templatePath = home.File("template.TVX");
    userPath = home.File(configdb::kUserDatabaseFileName);
    sqlite3* db = nullptr;
    sqlite3_open_v2(templatePath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Exec(db, "PRAGMA synchronous = OFF");
    configdb::CreateUserSchema(db, {"ELGAL", "IVC 64", "IVC MUX", "IVC PRO", "MODBUS", "Parallel Controller"});
    const int units = kSystems * kUnitsPerSystem;
    const int ios = units * kIosPerUnit;
    const std::string perSystem = std::to_string(kUnitsPerSystem);
    Exec(db, "BEGIN");
    Exec(db, Series(kSystems) +
                 "INSERT INTO Systems (SystemID, SystemName, BusType, LastModifyTime, Playback, SystemTypeID) "
                 "SELECT i + 1, 'System ' || (i + 1), 'MODBUS', datetime('now'), 0, 1 FROM n");
    Exec(db, Series(kSystems) +
                 "INSERT INTO Host (SystemID, HostID, BusType, PreDef, alias20000, alias30000, MaximumPeriod) "
                 "SELECT i + 1, i + 1, 'MODBUS', 2, 1, 10001, 60 FROM n");
    // Unit 1 of each system is its base; the others are remotes on a 753
    // platform hanging on it.
    Exec(db, Series(units) + "INSERT INTO BaseUnit (UnitID, SystemID, UnitType, ESN, Description, Version, ParentID, "
                             "IsBase, CanBeSAF, FirmwareName, FirmwareVersion, ScriptSupport, CreatedBy, IsTemplate, "
                             "IsHost) SELECT i + 1, i / " + perSystem +
                 " + 1, '742', printf('742100%010d', i + 1), 'Unit ' || (i + 1), '0', CASE WHEN i % " + perSystem +
                 " = 0 THEN NULL ELSE i - i % " + perSystem + " + 1 END, i % " + perSystem +
                 " = 0, 1, 'TavixRemote', '2.60', 1, 32768, 0, 0 FROM n");
    Exec(db, Series(units) + "INSERT INTO Cards (CardID, UnitID, CardNumber, CardType, Description, Version) "
                             "SELECT i + 1, i + 1, 1, CASE WHEN i % " + perSystem +
                 " = 0 THEN '764' ELSE '753' END, 'Platform', CASE WHEN i % " + perSystem + " = 0 THEN '0' ELSE '2' END "
                 "FROM n");
    Exec(db, Series(ios) + "INSERT INTO IOs (IOID, CardID, UnitID, IONumber, IOName, IOType, Version, AllowRename) "
                           "SELECT i + 1, i / " + std::to_string(kIosPerUnit) + " + 1, i / " +
                 std::to_string(kIosPerUnit) + " + 1, i % " + std::to_string(kIosPerUnit) +
                 " + 1, 'IO ' || (i % 10 + 1), CASE WHEN i % 10 = 2 THEN 'DO' ELSE 'DI' END, '0', 1 FROM n");
    Exec(db, Series(ios * kParamsPerIo) +
                 "INSERT INTO IOParams (IOParamID, IOID, ParamName, DataType, Access, Storage, Value) SELECT i + 1, i / " +
                 std::to_string(kParamsPerIo) +
                 " + 1, 'param' || (i % 20), 'u16', CASE WHEN i % 2 THEN 'R' ELSE 'W' END, 'EE', CAST(i % 1000 AS TEXT) "
                 "FROM n");
    Exec(db, "INSERT INTO DBHistory (SysDBVersion, LastModifyTime, CorvaneVersion) VALUES ('1.12', datetime('now'), "
             "'3.26.42')");
    Exec(db, "COMMIT");
    sqlite3_close(db);
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

// The tool's connections on a fresh copy of the template, prepared, with the
// edited system in the editing copy and one change made there. Both files
// skip the disk flushes, so that other programs' disk use does not drown
// the comparison.
struct EditingSession {
  configdb::DbConnectionSet set;
  configdb::AddressListRunner builder;
  ioconfig::SaveState childState;
  ioconfig::SaveState parentState;
  bool ready = false;

  EditingSession() {
    Setup& setup = TheSetup();
    platform::CopyFile(setup.templatePath, setup.userPath, false);
    set.SetCatalogueImage(setup.catalogueImage);
    set.programVersion = "3.26.52";
    if (set.OpenSystemDatabase() != 0) return;
    if (set.OpenUserDatabase(setup.userPath, configdb::kOpenReadWriteCreate) != 0) return;
    set.UseParentDatabases();
    set.OpenWorkingDatabases();
    Exec(set.CurrentUser(), "PRAGMA synchronous = OFF");
    if (configdb::PrepareUserDb(set, builder, false) != 0) return;
    ioconfig::ParkSystemInParent(set, kEdited);
    if (ioconfig::LoadSystemIntoChild(Exchange(), kEdited) != ioconfig::kExchangeDone) return;
    Exec(set.CurrentUser(), "PRAGMA synchronous = OFF");
    Exec(set.CurrentUser(), "UPDATE TempIOParams SET Value = 'edited' WHERE IOParamID % 7 = 0; UPDATE TempSystems SET "
                            "LastModifyTime = datetime('now')");
    childState.modifyStamp = " ";
    ready = true;
  }

  void RestoreAutoRenamed() {
    sqlite3* user = set.CurrentUser();
    sqlite3* catalogue = set.Catalogue();
    ioconfig::RestoreAutoRenamedSystems(
        user, true, [user, catalogue](const CString& name) { ioconfig::DeleteSystemByName(user, catalogue, name); });
  }

  ioconfig::ExchangeContext Exchange() {
    ioconfig::ExchangeContext context;
    context.set = &set;
    context.builder = &builder;
    context.restoreAutoRenamedSystems = [this] { RestoreAutoRenamed(); };
    context.saveParent = [this] {
      return ioconfig::SaveWorkingCopy(Context(parentState), ioconfig::kNoExportName).result ==
             ioconfig::SaveResult::kSaved;
    };
    return context;
  }

  ioconfig::SaveContext Context(ioconfig::SaveState& state) {
    ioconfig::SaveContext context;
    context.set = &set;
    context.state = &state;
    context.programVersion = "3.26.52";
    context.writeBackToParent = [this] {
      return ioconfig::CopyEditedSystemBack(Exchange(), kEdited) == ioconfig::kExchangeDone;
    };
    return context;
  }

  // The Save button's save in the editing view.
  bool Save() { return ioconfig::SaveWorkingCopy(Context(childState), "").result == ioconfig::SaveResult::kSaved; }
};

// The tables a save writes, as "Temp" + name -> name.
std::vector<std::string> SavedTables(sqlite3* user) {
  std::vector<std::string> tables;
  configdb::SqlRows rows(user,
                         "SELECT t.name FROM sqlite_master AS t WHERE t.type = 'table' AND EXISTS (SELECT 1 FROM "
                         "sqlite_master AS w WHERE w.type = 'table' AND w.name = 'Temp' || t.name) AND t.name <> "
                         "'DBHistory'",
                         1);
  while (rows.Next()) tables.push_back(rows.Text(0).str());
  return tables;
}

void BareCopy(sqlite3* user) {
  Exec(user, "BEGIN");
  for (const std::string& table : SavedTables(user)) {
    Exec(user, "DELETE FROM " + table);
    Exec(user, "INSERT INTO " + table + " SELECT * FROM Temp" + table);
  }
  Exec(user, "COMMIT");
}

void BM_BareCopyOfTheSameTables(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto session = std::make_unique<EditingSession>();
    if (!session->ready) state.SkipWithError("the system could not be opened for editing");
    sqlite3* child = session->set.UserOf(configdb::DbPair::kChild);
    sqlite3* parent = session->set.UserOf(configdb::DbPair::kParent);
    // The working copies hold the same columns in the same order.
    for (sqlite3* db : {child, parent}) {
      for (const std::string& table : SavedTables(db)) {
        Exec(db, "DROP TABLE Temp" + table + "; CREATE TABLE Temp" + table + " AS SELECT * FROM " + table);
      }
    }
    state.ResumeTiming();
    BareCopy(child);
    BareCopy(parent);
    state.PauseTiming();
    state.counters["params"] = configdb::CountRows(parent, "IOParams");
    session.reset();
    state.ResumeTiming();
  }
}

void BM_SaveInTheEditingView(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto session = std::make_unique<EditingSession>();
    if (!session->ready) state.SkipWithError("the system could not be opened for editing");
    state.ResumeTiming();
    const bool saved = session->Save();
    state.PauseTiming();
    if (!saved) state.SkipWithError("the save failed");
    sqlite3* parent = session->set.UserOf(configdb::DbPair::kParent);
    state.counters["params"] = configdb::CountRows(parent, "IOParams");
    state.counters["edited"] = configdb::SqlQueryInt(parent, "SELECT COUNT(*) FROM IOParams WHERE Value = 'edited'", 2);
    session.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_BareCopyOfTheSameTables)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SaveInTheEditingView)->Unit(benchmark::kMillisecond)->Iterations(2);

class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.benchmark_name().find("BM_BareCopy") == 0) bare_ = run.GetAdjustedRealTime();
      if (run.benchmark_name().find("BM_SaveInTheEditingView") == 0) save_ = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    if (bare_ > 0 && save_ > 0) std::printf("save in the editing view: %.2f x the bare copy (target 2)\n", save_ / bare_);
  }

private:
  double bare_ = 0;
  double save_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  testsupport::SilentMessageBoxes boxes;
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  return 0;
}
