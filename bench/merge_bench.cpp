// A merge of two 100-unit radio systems (about 20,000 parameters each)
// against the floor of copying the same unit, card, I/O and parameter rows
// with bare INSERT ... SELECT statements, in the same run. Target: within 5x.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "bench/support/bench_program.h"
#include "bench/support/mapped_system_bench.h"
#include "ioconfig/jobs/merge_systems.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/system_fixture_builder.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace {

// Merge services that drop every message and give the same routing answer on each call, so a merge
// never waits on a user or on the planner.
class FixedRoute final : public ioconfig::MergeServices {
public:
  void ShowMessage(const CString&, const CString&, unsigned) override {}
  // The routing is the planner's own cost, measured in its own bench.
  CString RouteMergedSystem(int, int, int, unsigned) override { return "0 conflicts!Non-conflicts=0!Cycle:8|8"; }
};

// Two systems of the same shape, "Plant" as reference and "Field" as subsidiary, each 100 units of
// 4 cards of 26 I/Os, built once and shared by both benchmarks.
struct Systems {
  testsupport::UserDbFixture fx;
  int reference = 0;
  int subsidiary = 0;
  Systems() {
    fx.Exec("ATTACH DATABASE ':memory:' AS MemDB");
    testsupport::userdb::SystemShape shape;
    shape.units = 100;
    shape.cardsPerUnit = 4;
    shape.iosPerCard = 26;
    shape.name = "Plant";
    reference = testsupport::userdb::AddSystem(fx.User(), fx.Catalogue(), shape);
    shape.name = "Field";
    subsidiary = testsupport::userdb::AddSystem(fx.User(), fx.Catalogue(), shape);
    // Tables r and s number each system's units 1 to 100 in UnitID order, and the UPDATE gives the
    // subsidiary's k-th unit the reference's k-th ESN. For example, Field's third unit takes
    // Plant's third unit's ESN, so the two systems share every ESN.
    fx.Exec("CREATE TEMP TABLE r AS SELECT UnitID, ESN, ROW_NUMBER() OVER (ORDER BY UnitID) AS k FROM TempBaseUnit WHERE "
            "SystemID = " + std::to_string(reference));
    fx.Exec("CREATE TEMP TABLE s AS SELECT UnitID, ROW_NUMBER() OVER (ORDER BY UnitID) AS k FROM TempBaseUnit WHERE "
            "SystemID = " + std::to_string(subsidiary));
    fx.Exec("UPDATE TempBaseUnit SET ESN = (SELECT r.ESN FROM r JOIN s ON r.k = s.k WHERE s.UnitID = "
            "TempBaseUnit.UnitID) WHERE SystemID = " + std::to_string(subsidiary));
  }
};

// A function-local static, so the systems are built on the first call only.
Systems& Fixture() {
  static Systems systems;
  return systems;
}

void BM_Merge(benchmark::State& state) {
  Systems& s = Fixture();
  FixedRoute services;
  // MERGE_BENCH_PROFILE=1: the merge's statements by time, after its runs.
  benchsupport::StatementProfile profile("MERGE_BENCH_PROFILE", {s.fx.User(), s.fx.Catalogue()});
  for (auto _ : state) {
    ioconfig::MergeRequest request{"Plant", "Field", s.reference, s.subsidiary, "MODBUS", 2};
    const ioconfig::MergeOutcome out = ioconfig::MergeSystems(s.fx.User(), s.fx.Catalogue(), request, services, s.fx.Folder());
    // Timing is paused so the failure check and the deletion of the merged system's TempSystems
    // row are not counted in the merge.
    state.PauseTiming();
    if (!out.committed) state.SkipWithError("merge failed");
    s.fx.Exec("DELETE FROM TempSystems WHERE SystemID = " + std::to_string(out.mergedId));
    state.ResumeTiming();
  }
  profile.PrintLongest(12);
  // Counts the reference's parameter rows through I/O, unit and system.
  state.counters["params"] = static_cast<double>(testsupport::QueryInt(
      s.fx.User(), "SELECT COUNT(*) FROM TempIOParams WHERE IOID IN (SELECT IOID FROM TempIOs WHERE UnitID IN (SELECT "
                   "UnitID FROM TempBaseUnit WHERE SystemID = " + std::to_string(s.reference) + "))"));
}
BENCHMARK(BM_Merge)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the reference's rows copied once with INSERT ... SELECT.
void BM_InsertSelectFloor(benchmark::State& state) {
  Systems& s = Fixture();
  const std::string ref = std::to_string(s.reference);
  // Each copy runs inside a transaction that is rolled back, so the temp tables u, c, i and p are
  // gone before the next iteration creates them again.
  for (auto _ : state) {
    s.fx.Exec("BEGIN");
    s.fx.Exec("CREATE TEMP TABLE u AS SELECT * FROM TempBaseUnit WHERE SystemID = " + ref);
    // Cards and I/Os are picked by the copied units in u, and parameters by the copied I/Os in i,
    // so only the reference's rows are copied.
    s.fx.Exec("CREATE TEMP TABLE c AS SELECT * FROM TempCards WHERE UnitID IN (SELECT UnitID FROM u)");
    s.fx.Exec("CREATE TEMP TABLE i AS SELECT * FROM TempIOs WHERE UnitID IN (SELECT UnitID FROM u)");
    s.fx.Exec("CREATE TEMP TABLE p AS SELECT * FROM TempIOParams WHERE IOID IN (SELECT IOID FROM i)");
    s.fx.Exec("ROLLBACK");
  }
}
BENCHMARK(BM_InsertSelectFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::RunBenchmarks(argc, argv, [](const benchsupport::RunTimes& times) {
    // Prints the merge's time over the floor's, both real and CPU, against the limit of 5.
    times.PrintRealAndCpuRatio("merge / floor", "BM_Merge", "BM_InsertSelectFloor", 5.0);
  });
}
