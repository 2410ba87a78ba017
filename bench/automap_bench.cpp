// Perform AutoMap on the large MODBUS system (254 units x 6 cards x 8 I/Os,
// 67,056 parameters): the settings stored and every parameter of every
// enabled group placed and written as the system's mapping, as one change of
// the working copy; against a bare prepared UPDATE of the same parameters'
// addresses plus one INSERT ... SELECT of the map rows, in one transaction,
// in the same run. Target: within 2x. The ratio is printed after the table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/run_times.h"
#include "ioconfig/mapping/automap/automap_perform.h"
#include "ioconfig/mapping/automap/automap_scratch.h"
#include "tests/support/userdb/large_system.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace {

using namespace ioconfig;
namespace userdb = testsupport::userdb;

struct Large {
  testsupport::UserDbFixture db;
  AutoMapGroupTable table;
  std::vector<std::pair<int, int>> placed;  // IOParamID, address of the reference

  Large() {
    userdb::AddLargeModbusSystem(db.User(), db.Catalogue());
    PrepareAutoMapTables(Db(), userdb::kLargeModbus);
    ReadAutoMapCatalogue(db.Catalogue(), table);
    CountAutoMapGroups(db.Scratch(), table, true);
    PlanAutoMapLayout(table, AutoMapRanges::Defaults());
  }
  Connections Db() { return {db.Catalogue(), db.User(), db.Scratch()}; }
  void Clear() {
    sqlite3_exec(db.User(),
                 "DELETE FROM TempMODBUSMap WHERE IOParamID IN (SELECT IOParamID FROM IOParams_View WHERE SystemID = 9)",
                 nullptr, nullptr, nullptr);
  }
  void ReadPlaced() {
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db.Scratch(), "SELECT IOParamID, AutoAddress FROM main.TempIOParams WHERE AutoAddress > 0", -1,
                       &rows, nullptr);
    while (sqlite3_step(rows) == SQLITE_ROW) placed.emplace_back(sqlite3_column_int(rows, 0), sqlite3_column_int(rows, 1));
    sqlite3_finalize(rows);
  }
};

Large& Shared() {
  static Large large;
  return large;
}

void BM_PerformAutoMap(benchmark::State& s) {
  Large& large = Shared();
  bool kept = true;
  for (auto _ : s) {
    s.PauseTiming();
    large.Clear();
    s.ResumeTiming();
    kept = WriteAutoMapLayout(large.Db(), userdb::kLargeModbus, large.table);
  }
  if (!kept) s.SkipWithError("the layout was not written");
  if (large.placed.empty()) large.ReadPlaced();
  s.counters["placed"] = static_cast<double>(large.placed.size());
}

void BM_Reference(benchmark::State& s) {
  Large& large = Shared();
  if (large.placed.empty()) large.ReadPlaced();
  sqlite3* scratch = large.db.Scratch();
  for (auto _ : s) {
    s.PauseTiming();
    large.Clear();
    s.ResumeTiming();
    sqlite3_exec(scratch, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(scratch, "UPDATE main.TempIOParams SET AutoAddress = ?1 WHERE IOParamID = ?2", -1, &update,
                       nullptr);
    for (const auto& [id, addr] : large.placed) {
      sqlite3_bind_int(update, 1, addr);
      sqlite3_bind_int(update, 2, id);
      sqlite3_step(update);
      sqlite3_reset(update);
    }
    sqlite3_finalize(update);
    sqlite3_exec(scratch,
                 "INSERT INTO UserDB.TempMODBUSMap (IOParamID, Access, ADDR) SELECT IOParamID, Access, AutoAddress "
                 "FROM main.TempIOParams WHERE AutoAddress > 0 ORDER BY AutoAddress",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(scratch, "COMMIT", nullptr, nullptr, nullptr);
  }
  s.counters["placed"] = static_cast<double>(large.placed.size());
}

BENCHMARK(BM_PerformAutoMap)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchsupport::RunTimes times;
  benchmark::RunSpecifiedBenchmarks(&times);
  const double reference = times.Real("BM_Reference"), perform = times.Real("BM_PerformAutoMap");
  if (reference > 0) std::printf("Perform AutoMap / bare update and insert: %.2fx (target 2x)\n", perform / reference);
  benchmark::Shutdown();
  return 0;
}
