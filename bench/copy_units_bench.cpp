// Copy Units: 20 copies of a unit of about 64 I/Os in a working copy of about
// 100,000 parameter rows, against the floor of copying the same unit, card,
// I/O and parameter rows 20 times with bare INSERT ... SELECT statements, in
// the same run. Target: within 3x.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/support/bench_program.h"
#include "ioconfig/editor/commands/command_seams.h"
#include "ioconfig/editor/transfer/unit_copy.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/system_fixture_builder.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace {

// Both benches copy this many units, so the 3x ratio compares the same number of rows on each
// side.
constexpr int kCopies = 20;

// The route planner is measured in its own bench: the groups always fit here.
class FittingRoute final : public ioconfig::RouteUnits {
public:
  // Each routing question gets a fixed answer: an empty room, base unit -1, parent 0, no child
  // units and unit 0 for any ESN.
  ioconfig::RouteRoom LoadRouteRoom(int) override { return {}; }
  int BaseUnitId(int) override { return -1; }
  int ParentUnitId(int) override { return 0; }
  bool HasChildUnits(int) override { return false; }
  int UnitIdByEsn(int, const CString&) override { return 0; }
  void ChangeParent() override {}
};

// Built once by Fixture() and shared by both benches. The two bulk systems (200 units x 5 cards x
// 26 I/Os each, 26,000 I/Os apiece) give the working copy its size. The single Plant unit (3 cards
// x 22 I/Os, 66 I/Os) is the one copied.
struct Plant {
  testsupport::UserDbFixture fx;
  int systemId = 0;
  int sourceUnit = 0;
  std::string esn;
  Plant() {
    // The build of the working copy is printed apart: it is no part of the
    // ratio, but a slow one keeps the copy from ever being measured.
    const auto start = std::chrono::steady_clock::now();
    fx.Exec("ATTACH DATABASE ':memory:' AS MemDB");
    testsupport::userdb::SystemShape bulk;
    bulk.name = "Bulk";
    bulk.units = 200;
    bulk.cardsPerUnit = 5;
    bulk.iosPerCard = 26;
    testsupport::userdb::AddSystem(fx.User(), fx.Catalogue(), bulk);
    bulk.name = "Bulk 2";
    testsupport::userdb::AddSystem(fx.User(), fx.Catalogue(), bulk);
    testsupport::userdb::SystemShape shape;
    shape.name = "Plant";
    shape.units = 1;
    shape.cardsPerUnit = 3;
    shape.iosPerCard = 22;
    systemId = testsupport::userdb::AddSystem(fx.User(), fx.Catalogue(), shape);
    // The highest UnitID of the Plant system that is neither a base nor a host row; the Plant
    // shape asks for one unit, so this is that unit.
    sourceUnit = static_cast<int>(testsupport::QueryInt(
        fx.User(), "SELECT MAX(UnitID) FROM TempBaseUnit WHERE IsBase = 0 AND IsHost = 0 AND SystemID = " +
                       std::to_string(systemId)));
    // Its first three characters become the unit type of each request below.
    esn = testsupport::QueryText(fx.User(), "SELECT ESN FROM TempBaseUnit WHERE UnitID = " + std::to_string(sourceUnit));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "working copy of %lld parameter rows built in %.1f s\n",
                 testsupport::QueryInt(fx.User(), "SELECT COUNT(*) FROM TempIOParams"), took.count());
  }
  std::string Source() const { return std::to_string(sourceUnit); }
};

// The static local is built on the first call. Both benches call this before their loops, so the
// build is never inside the timed region.
Plant& Fixture() {
  static Plant plant;
  return plant;
}

void BM_CopyUnits(benchmark::State& state) {
  Plant& p = Fixture();
  FittingRoute route;
  for (auto _ : state) {
    ioconfig::UnitCopyRequest request;
    request.systemId = p.systemId;
    request.sourceUnitId = p.sourceUnit;
    request.unitType = CString(p.esn.substr(0, 3));
    // Asked inside the timing on every iteration. It starts from the source ESN; the previous
    // iteration's copies have been deleted by then.
    request.startEsn = ioconfig::NextFreeEsn(p.fx.User(), p.fx.Catalogue(), CString(p.esn), request.unitType,
                                             p.systemId);
    request.copies = kCopies;
    const ioconfig::UnitCopyOutcome out = ioconfig::CopyUnits(p.fx.User(), p.fx.Catalogue(), request, route);
    // The clean-up is left out of the timing. It puts the working copy back to its starting rows,
    // so every iteration copies into the same amount of data.
    state.PauseTiming();
    if (out.status != ioconfig::UnitCopyStatus::kCopied) state.SkipWithError("copy failed");
    for (int unit : out.newUnitIds) {
      const std::string u = std::to_string(unit);
      // Parameters go first: they are found through TempIOs, whose rows for the unit must still
      // exist. Cards and the unit row follow.
      p.fx.Exec("DELETE FROM TempIOParams WHERE IOID IN (SELECT IOID FROM TempIOs WHERE UnitID = " + u + ")");
      p.fx.Exec("DELETE FROM TempIOs WHERE UnitID = " + u);
      p.fx.Exec("DELETE FROM TempCards WHERE UnitID = " + u);
      p.fx.Exec("DELETE FROM TempBaseUnit WHERE UnitID = " + u);
    }
    state.ResumeTiming();
  }
  // Read after the loop, so "params" shows the total left once the last iteration's copies are
  // removed. "unit_ios" is the source unit's I/O count, one copy's worth.
  state.counters["params"] = static_cast<double>(testsupport::QueryInt(p.fx.User(), "SELECT COUNT(*) FROM TempIOParams"));
  state.counters["unit_ios"] = static_cast<double>(
      testsupport::QueryInt(p.fx.User(), "SELECT COUNT(*) FROM TempIOs WHERE UnitID = " + p.Source()));
}
BENCHMARK(BM_CopyUnits)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor: the same rows copied 20 times with INSERT ... SELECT, rolled back.
void BM_InsertSelectFloor(benchmark::State& state) {
  Plant& p = Fixture();
  const std::string src = p.Source();
  for (auto _ : state) {
    p.fx.Exec("BEGIN");
    for (int copy = 0; copy < kCopies; ++copy) {
      // LIMIT 0 creates empty tables with the source columns. IF NOT EXISTS lets only the first
      // copy of each iteration create them.
      p.fx.Exec("CREATE TEMP TABLE IF NOT EXISTS u AS SELECT * FROM TempBaseUnit LIMIT 0");
      p.fx.Exec("CREATE TEMP TABLE IF NOT EXISTS c AS SELECT * FROM TempCards LIMIT 0");
      p.fx.Exec("CREATE TEMP TABLE IF NOT EXISTS i AS SELECT * FROM TempIOs LIMIT 0");
      p.fx.Exec("CREATE TEMP TABLE IF NOT EXISTS q AS SELECT * FROM TempIOParams LIMIT 0");
      p.fx.Exec("INSERT INTO u SELECT * FROM TempBaseUnit WHERE UnitID = " + src);
      p.fx.Exec("INSERT INTO c SELECT * FROM TempCards WHERE UnitID = " + src);
      p.fx.Exec("INSERT INTO i SELECT * FROM TempIOs WHERE UnitID = " + src);
      // The source unit's parameters are chosen through its IOIDs, as the clean-up above finds
      // them.
      p.fx.Exec("INSERT INTO q SELECT * FROM TempIOParams WHERE IOID IN (SELECT IOID FROM TempIOs WHERE UnitID = " +
                src + ")");
    }
    // Rolling back drops both the inserted rows and the temp tables, so each iteration starts from
    // the same state.
    p.fx.Exec("ROLLBACK");
  }
}
BENCHMARK(BM_InsertSelectFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // Prints the real-time and CPU-time ratios of the two benches against the 3.0 target once the
  // run ends.
  return benchsupport::RunBenchmarks(argc, argv, [](const benchsupport::RunTimes& times) {
    times.PrintRealAndCpuRatio("copy units / floor", "BM_CopyUnits", "BM_InsertSelectFloor", 3.0);
  });
}
