// Preparation of a large user database (20 systems of 250 units, about a
// million parameter rows): the time of each preparation step, first on a
// file never prepared and then on the same file again, against a bare copy
// of the same tables with INSERT INTO ... SELECT in the same run. The
// counters name the steps; "x" counters are the step's time over the bare
// copy's, so later work can see which step dominates. Two small files (a new
// empty one, a legacy one prepared twice) are prepared with ordinary disk
// flushing, where the count of commits dominates.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "configdb/address_list_job.h"
#include "configdb/db_connections.h"
#include "configdb/sql_helpers.h"
#include "configdb/sql_open.h"
#include "configdb/user_prepare.h"
#include "configdb/user_schema.h"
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
constexpr const char* kMainTables[] = {"Systems", "Host", "BaseUnit", "Cards", "IOs", "IOParams"};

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
    // The delivered catalogue with the card I/Os and parameters the tests use,
    // so that the units below already hold every catalogue I/O.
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
    userPath = home.File("TavixIOUser.TVX");
    sqlite3* db = nullptr;
    sqlite3_open_v2(templatePath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Exec(db, "PRAGMA synchronous = OFF");
    configdb::CreateUserSchema(db, {"ELGAL", "IVC 64", "IVC MUX", "IVC PRO", "MODBUS", "Parallel Controller"});
    const int units = kSystems * kUnitsPerSystem;
    const int ios = units * kIosPerUnit;
    Exec(db, "BEGIN");
    Exec(db, Series(kSystems) +
                 "INSERT INTO Systems (SystemID, SystemName, BusType, LastModifyTime, Playback, SystemTypeID) "
                 "SELECT i + 1, 'System ' || (i + 1), 'MODBUS', datetime('now'), 0, 1 FROM n");
    Exec(db, Series(kSystems) +
                 "INSERT INTO Host (SystemID, HostID, BusType, PreDef, alias20000, alias30000, MaximumPeriod) "
                 "SELECT i + 1, i + 1, 'MODBUS', 2, 1, 10001, 60 FROM n");
    // Unit 1 of each system is its base; the others are remotes on a 753 platform.
    Exec(db, Series(units) + "INSERT INTO BaseUnit (UnitID, SystemID, UnitType, ESN, Description, Version, IsBase, "
                             "CanBeSAF, FirmwareName, FirmwareVersion, ScriptSupport, CreatedBy, IsTemplate, IsHost) "
                             "SELECT i + 1, i / " + std::to_string(kUnitsPerSystem) +
                 " + 1, '742', printf('742100%010d', i + 1), 'Unit ' || (i + 1), '0', i % " +
                 std::to_string(kUnitsPerSystem) + " = 0, 1, 'TavixRemote', '2.60', 1, 32768, 0, 0 FROM n");
    Exec(db, Series(units) + "INSERT INTO Cards (CardID, UnitID, CardNumber, CardType, Description, Version) "
                             "SELECT i + 1, i + 1, 1, CASE WHEN i % " + std::to_string(kUnitsPerSystem) +
                 " = 0 THEN '764' ELSE '753' END, 'Platform', CASE WHEN i % " + std::to_string(kUnitsPerSystem) +
                 " = 0 THEN '0' ELSE '2' END FROM n");
    Exec(db, Series(ios) + "INSERT INTO IOs (IOID, CardID, UnitID, IONumber, IOName, IOType, Version, AllowRename) "
                           "SELECT i + 1, i / " + std::to_string(kIosPerUnit) + " + 1, i / " +
                 std::to_string(kIosPerUnit) + " + 1, i % " + std::to_string(kIosPerUnit) +
                 " + 1, 'IO ' || (i % 10 + 1), CASE WHEN i % 10 = 2 THEN 'DO' WHEN i % 10 = 0 AND i % " +
                 std::to_string(kIosPerUnit * kUnitsPerSystem) + " = 0 THEN 'INFORMATION' ELSE 'DI' END, '0', 1 FROM n");
    Exec(db, Series(ios * kParamsPerIo) +
                 "INSERT INTO IOParams (IOParamID, IOID, ParamName, DataType, Access, Storage, Value) SELECT i + 1, i / " +
                 std::to_string(kParamsPerIo) +
                 " + 1, 'param' || (i % 20), 'u16', CASE WHEN i % 2 THEN 'R' ELSE 'W' END, 'EE', CAST(i % 1000 AS TEXT) "
                 "FROM n");
    Exec(db, "INSERT INTO DBHistory (SysDBVersion, LastModifyTime, CorvaneVersion) VALUES ('1.05', datetime('now'), NULL), "
             "('1.06', datetime('now'), NULL), ('1.07', datetime('now'), NULL), ('1.08', datetime('now'), NULL), "
             "('1.09', datetime('now'), NULL), ('1.10', datetime('now'), '3.26.42'), ('1.11', datetime('now'), "
             "'3.26.42'), ('1.12', datetime('now'), '3.26.42')");
    Exec(db, "COMMIT");
    sqlite3_close(db);
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

double gBareCopySeconds = 0;
std::map<std::string, double> gSteps;  // "first:step" / "again:step" -> seconds

void BM_BareCopyOfTheSameTables(benchmark::State& state) {
  Setup& setup = TheSetup();
  platform::CopyFile(setup.templatePath, setup.userPath, false);
  sqlite3* db = nullptr;
  sqlite3_open_v2(setup.userPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  Exec(db, "PRAGMA synchronous = OFF");
  for (auto _ : state) {
    for (const char* table : kMainTables) {
      const std::string bare = std::string("Bare") + table;
      Exec(db, "BEGIN");
      Exec(db, "DROP TABLE IF EXISTS " + bare);
      Exec(db, "CREATE TABLE " + bare + " AS SELECT * FROM " + table);
      Exec(db, "COMMIT");
    }
  }
  sqlite3_close(db);
}

void RunPreparation(benchmark::State& state, const char* label, bool freshFile) {
  Setup& setup = TheSetup();
  if (freshFile) platform::CopyFile(setup.templatePath, setup.userPath, false);
  for (auto _ : state) {
    state.PauseTiming();
    configdb::DbConnectionSet set;
    set.SetCatalogueImage(setup.catalogueImage);
    set.programVersion = "3.26.42";
    set.OpenSystemDatabase();
    set.OpenUserDatabase(setup.userPath, configdb::kOpenReadWriteCreate);
    Exec(set.CurrentUser(), "PRAGMA synchronous = OFF");
    configdb::AddressListRunner runner;
    configdb::PrepareStats stats;
    state.ResumeTiming();
    const int word = configdb::PrepareUserDb(set, runner, false, {}, &stats);
    state.PauseTiming();
    if (word != 0) state.SkipWithError("preparation reported errors");
    for (const auto& step : stats.stepTimes) {
      gSteps[std::string(label) + ":" + step.name] = step.seconds;
      state.counters[step.name] = step.seconds;
    }
    state.counters["ioRefresh"] = stats.ioRefreshRan ? 1 : 0;
    state.counters["params"] = configdb::CountRows(set.CurrentUser(), "TempIOParams");
    set.CloseAllDatabases();
    state.ResumeTiming();
  }
}

// A small file as the user has it, with the disk flushes of an ordinary
// open: here the number of commits, not the rows, sets the time.
void PrepareWithNormalFlushing(benchmark::State& state, const std::string& legacySql, int preparations) {
  Setup& setup = TheSetup();
  const std::string path = setup.home.File("small.TVX");
  for (auto _ : state) {
    state.PauseTiming();
    platform::DeleteFileQuiet(path);
    platform::DeleteFileQuiet(path + "-journal");
    if (!legacySql.empty()) {
      sqlite3* db = nullptr;
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
      Exec(db, legacySql);
      sqlite3_close(db);
    }
    state.ResumeTiming();
    for (int i = 0; i < preparations; ++i) {
      configdb::DbConnectionSet set;
      set.SetCatalogueImage(setup.catalogueImage);
      set.programVersion = "3.26.42";
      set.OpenSystemDatabase();
      set.OpenUserDatabase(path, configdb::kOpenReadWriteCreate);
      configdb::AddressListRunner runner;
      if (configdb::PrepareUserDb(set, runner, false) != 0) state.SkipWithError("preparation reported errors");
      set.CloseAllDatabases();
    }
  }
}

void BM_NewEmptyDatabaseNormalFlushing(benchmark::State& state) { PrepareWithNormalFlushing(state, "", 1); }

void BM_SmallLegacyFileTwiceNormalFlushing(benchmark::State& state) {
  std::string sql;
  platform::ReadWholeFile(platform::DirName(__FILE__) + "/../tests/configdb/data/legacy_user_db.sql", sql);
  PrepareWithNormalFlushing(state, sql, 2);
}

void BM_FirstPreparation(benchmark::State& state) { RunPreparation(state, "first", true); }
void BM_PreparationAgain(benchmark::State& state) { RunPreparation(state, "again", false); }

BENCHMARK(BM_BareCopyOfTheSameTables)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FirstPreparation)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PreparationAgain)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NewEmptyDatabaseNormalFlushing)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SmallLegacyFileTwiceNormalFlushing)->Unit(benchmark::kMillisecond)->Iterations(3);

class StepReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.benchmark_name().find("BM_BareCopy") == 0) gBareCopySeconds = run.GetAdjustedRealTime() / 1000.0;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintSteps() const {
    if (gBareCopySeconds <= 0) return;
    std::printf("bare copy of %s: %.3f s\n", "Systems, Host, BaseUnit, Cards, IOs, IOParams", gBareCopySeconds);
    for (const auto& [step, seconds] : gSteps) {
      std::printf("%-28s %9.3f s  %7.2f x bare copy\n", step.c_str(), seconds, seconds / gBareCopySeconds);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  testsupport::SilentMessageBoxes boxes;
  benchmark::Initialize(&argc, argv);
  StepReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSteps();
  benchmark::Shutdown();
  return 0;
}
