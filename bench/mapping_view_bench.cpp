// The Mapping View of a MODBUS system over its full range with free
// addresses (every range table, 60,000 rows), against references in the
// same run:
//   a screen of 40 rows painted at the bottom of LIST1 against the same at
//   the top (target: bottom within 2x of top), in address order and, for
//   information, in the "Sort by" order;
//   LIST1 built against a bare INSERT ... SELECT of the range tables
//   (target: within 3x).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/bench_program.h"
#include "bench/support/mapping_fixture.h"
#include "configdb/sql_helpers.h"
#include "ioconfig/addressing/lists/mapping_view.h"

namespace {

using namespace ioconfig;
namespace userdb = testsupport::userdb;

constexpr int kScreen = 40;

struct View {
  testsupport::UserDbFixture db{testsupport::UserDbFixture::WithAddressLists{}};
  MappingPageState state;
  int rows = 0;

  View() {
    db.FillScratchLists();
    state = benchmapping::ModbusPage(db, userdb::kModbusDefault);
    rows = Build();
  }
  int Build() {
    MappingViewRequest request;
    request.state = &state;
    request.range = "(Full Range)";
    request.usedAddressOnly = false;
    return BuildMappingView({db.Catalogue(), db.User(), db.Scratch()}, request);
  }
};

View& TheView() {
  static View view;
  return view;
}

void Paint(benchmark::State& s, const CString& key, bool bottom) {
  View& view = TheView();
  IndexMappingView(view.db.Scratch(), key);
  const MappingViewCells cells{"MODBUS", false, false, false};
  const int first = bottom ? view.rows - kScreen : 0;
  for (auto _ : s) {
    std::vector<std::vector<std::string>> rows;
    ReadMappingViewRows(view.db.Scratch(), cells, key, first, kScreen, &rows);
    benchmark::DoNotOptimize(rows.data());
  }
  s.counters["LIST1 rows"] = view.rows;
}

const CString kSorted = MappingViewSortKey(true, false, false);

void BM_PaintTop(benchmark::State& s) { Paint(s, "ID", false); }
void BM_PaintBottom(benchmark::State& s) { Paint(s, "ID", true); }
void BM_PaintTopSorted(benchmark::State& s) { Paint(s, kSorted, false); }
void BM_PaintBottomSorted(benchmark::State& s) { Paint(s, kSorted, true); }

void BM_BuildList1(benchmark::State& s) {
  View& view = TheView();
  for (auto _ : s) benchmark::DoNotOptimize(view.Build());
}

void BM_BareCopy(benchmark::State& s) {
  View& view = TheView();
  sqlite3* scratch = view.db.Scratch();
  for (auto _ : s) {
    configdb::SqlExec(scratch, "DROP TABLE IF EXISTS BARE", 0);
    configdb::SqlExec(scratch, "CREATE TABLE BARE (ID INTEGER PRIMARY KEY, Access CHAR(1), ADDR INTEGER)", 0);
    for (const char* table : {"MODBUS_BIT_R", "MODBUS_BIT_W", "MODBUS_BYTE_R", "MODBUS_BYTE_W", "MODBUS_WORD_R",
                              "MODBUS_WORD_W"}) {
      configdb::SqlExec(scratch, (std::string("INSERT INTO BARE (Access, ADDR) SELECT Access, ADDR FROM ") + table).c_str(),
                        0);
    }
  }
}

BENCHMARK(BM_PaintTop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintBottom)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintTopSorted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintBottomSorted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCopy)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BuildList1)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::RunBenchmarks(argc, argv, [](const benchsupport::RunTimes& times) {
    times.PrintRatio("screen at the bottom / at the top", "BM_PaintBottom", "BM_PaintTop", 2);
    times.PrintRatio("sorted: screen at the bottom / at the top (information)", "BM_PaintBottomSorted",
                     "BM_PaintTopSorted", 2);
    times.PrintRatio("LIST1 built / bare copy", "BM_BuildList1", "BM_BareCopy", 3);
  });
}
