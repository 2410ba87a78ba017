// The Route tab's full refresh on a 254-unit radio system in a user
// database of 50 systems: the route tree (with its orphan check), the base's
// child list and the list of every unit, as the tab reads them, against one
// SELECT of the same units with their parent and card 1 in the same run
// (target: within 5x, and well under a second).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "bench/support/bench_program.h"
#include "bench/support/run_times.h"
#include "configdb/workingcopy/physical_ios.h"
#include "ioconfig/editor/route/route_tab_model.h"
#include "tests/support/userdb/system_fixture_builder.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace {

namespace userdb = testsupport::userdb;

testsupport::UserDbFixture* g_db = nullptr;
int g_system = 0;

void Build() {
  static testsupport::UserDbFixture db;
  g_db = &db;
  userdb::SystemShape small;
  small.units = 2;
  for (int i = 0; i < 49; ++i) {
    small.name = "Radio " + std::to_string(i);
    userdb::AddSystem(db.User(), db.Catalogue(), small);
  }
  userdb::SystemShape big;
  big.name = "Big radio";
  big.units = 0;
  g_system = userdb::AddSystem(db.User(), db.Catalogue(), big);
  const int base = userdb::BaseUnitOf(db.User(), g_system);
  // 30 relays under the base, the other units shared out below them.
  db.Exec("BEGIN");
  int relays[30];
  for (int i = 0; i < 30; ++i) relays[i] = userdb::AddPartlyDefinedUnit(db.User(), g_system, base);
  for (int i = 30; i < 254; ++i) userdb::AddPartlyDefinedUnit(db.User(), g_system, relays[i % 30]);
  db.Exec("COMMIT");
}

long StepAll(sqlite3* db, const char* sql, int systemId) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  sqlite3_bind_int(stmt, 1, systemId);
  long cells = 0;
  while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) cells += sqlite3_column_text(stmt, c) != nullptr;
  }
  sqlite3_finalize(stmt);
  return cells;
}

void BM_RouteTabRefresh(benchmark::State& state) {
  std::size_t rows = 0;
  for (auto _ : state) {
    configdb::AddRouteLookupIndexes(g_db->User());  // as the tab does on every full refresh
    const ioconfig::RouteTree tree = ioconfig::LoadRouteTree(g_db->User(), g_system);
    rows = ioconfig::LoadRouteListRows(g_db->User(), g_system, tree.baseEsn, false).size();
    rows += ioconfig::LoadRouteListRows(g_db->User(), g_system, "", true).size();
    benchmark::DoNotOptimize(tree.root.children.size());
  }
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_Reference(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(StepAll(g_db->User(),
                                     "SELECT u.UnitID, u.ParentID, u.ESN, u.Description, u.UnitType, k.CardType FROM "
                                     "TempBaseUnit u LEFT JOIN TempCards k ON k.UnitID = u.UnitID AND k.CardNumber = 1 "
                                     "WHERE u.SystemID = ? ORDER BY u.ESN",
                                     g_system));
  }
}

}  // namespace

int main(int argc, char** argv) {
  Build();
  benchmark::RegisterBenchmark("BM_RouteTabRefresh", BM_RouteTabRefresh);
  benchmark::RegisterBenchmark("BM_Reference", BM_Reference);
  return benchsupport::RunBenchmarks(argc, argv, [](const benchsupport::RunTimes& times) {
    times.PrintRatio("Route tab refresh / reference", "BM_RouteTabRefresh", "BM_Reference", 5);
  });
}
