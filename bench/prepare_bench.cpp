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
#include <map>
#include <string>

#include "bench/support/bench_program.h"
#include "bench/support/userdb_bench_fixture.h"
#include "configdb/userdb/address_list_job.h"
#include "configdb/connections/db_connections.h"
#include "configdb/sql_helpers.h"
#include "configdb/connections/sql_open.h"
#include "configdb/userdb/user_prepare.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

constexpr const char* kMainTables[] = {"Systems", "Host", "BaseUnit", "Cards", "IOs", "IOParams"};

using benchsupport::Exec;

// A file that every version of the schema has stamped, with the first I/O of
// each system an INFORMATION I/O.
benchsupport::LargeUserDb& TheSetup() {
  static benchsupport::LargeUserDb setup([] {
    benchsupport::LargeUserDbShape shape;
    shape.informationIo = true;
    shape.history = "('1.05', datetime('now'), NULL), ('1.06', datetime('now'), NULL), ('1.07', datetime('now'), NULL), "
                    "('1.08', datetime('now'), NULL), ('1.09', datetime('now'), NULL), ('1.10', datetime('now'), "
                    "'3.26.42'), ('1.11', datetime('now'), '3.26.42'), ('1.12', datetime('now'), '3.26.42')";
    return shape;
  }());
  return setup;
}

std::map<std::string, double> gSteps;  // "first:step" / "again:step" -> seconds

void BM_BareCopyOfTheSameTables(benchmark::State& state) {
  benchsupport::LargeUserDb& setup = TheSetup();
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
  benchsupport::LargeUserDb& setup = TheSetup();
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
  benchsupport::LargeUserDb& setup = TheSetup();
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

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::RunBenchmarks(argc, argv, [](const benchsupport::RunTimes& times) {
    const double bareSeconds = times.Real("BM_BareCopyOfTheSameTables") / 1000.0;
    if (bareSeconds <= 0) return;
    std::printf("bare copy of %s: %.3f s\n", "Systems, Host, BaseUnit, Cards, IOs, IOParams", bareSeconds);
    for (const auto& [step, seconds] : gSteps) {
      std::printf("%-28s %9.3f s  %7.2f x bare copy\n", step.c_str(), seconds, seconds / bareSeconds);
    }
  });
}
