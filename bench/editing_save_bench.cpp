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
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_program.h"
#include "bench/support/userdb_bench_fixture.h"
#include "configdb/userdb/address_list_job.h"
#include "configdb/connections/db_connections.h"
#include "configdb/sql_helpers.h"
#include "configdb/connections/sql_open.h"
#include "configdb/userdb/user_prepare.h"
#include "ioconfig/editor/window/system_records.h"
#include "ioconfig/jobs/child_exchange.h"
#include "ioconfig/jobs/working_copy_save.h"
#include "platform/files.h"

namespace {

constexpr const char* kEdited = "System 7";

using benchsupport::Exec;

// The remotes hang on their system's base unit.
benchsupport::LargeUserDb& TheSetup() {
  static benchsupport::LargeUserDb setup([] {
    benchsupport::LargeUserDbShape shape;
    shape.remotesUnderBase = true;
    shape.history = "('1.12', datetime('now'), '3.26.42')";
    return shape;
  }());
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
    benchsupport::LargeUserDb& setup = TheSetup();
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

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::RunBenchmarks(argc, argv, [](const benchsupport::RunTimes& times) {
    const double bare = times.Real("BM_BareCopyOfTheSameTables"), save = times.Real("BM_SaveInTheEditingView");
    if (bare > 0 && save > 0) std::printf("save in the editing view: %.2f x the bare copy (target 2)\n", save / bare);
  });
}
