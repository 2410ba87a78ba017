// Map of 1,000 selected addresses of one input in one action (the
// parameter-first arrangement, as "<<" does it: the "Do not map" row
// removed, the fit test of each address, its row written, all as one change
// of the working copy), against a bare prepared insert of 1,000 map rows in
// one transaction on the same file. Target: within 3x. Also the left list
// of the address-first arrangement (the 10,000 bit inputs) read a screen at
// a time through the page's row reader, as the owner-data list asks for its
// rows, against the owner-data lists' own SQLite page reader on the same
// table (configdb::PageReader, the floor of owner_data_list_bench's SQLite
// list). Target: within 2x. The ratios are printed after the table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <algorithm>
#include <vector>
#include <string>

#include "bench/support/run_times.h"
#include "configdb/statements/page_reader.h"
#include "configdb/sql_helpers.h"
#include "ioconfig/addressing/lists/left_list.h"
#include "ioconfig/addressing/lists/mapping_indexes.h"
#include "ioconfig/addressing/buses/modbus_alias_modes.h"
#include "ioconfig/addressing/lists/param_first_lists.h"
#include "ioconfig/mapping/page/list_rows.h"
#include "ioconfig/mapping/page/map_command.h"
#include "tests/support/userdb/recording_page_view.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace {

using namespace ioconfig;
namespace userdb = testsupport::userdb;

constexpr int kAddresses = 1000;

struct Page {
  testsupport::UserDbFixture db{testsupport::UserDbFixture::WithAddressLists{}};
  testsupport::RecordingPageView view;
  MappingPageState state;
  int value = 0;
  MapRequest request;

  Page() {
    db.FillScratchLists();
    // As the page does when the Mapping Edit tab is set up.
    EnsureMappingListIndexes(db.User());
    state.systemId = userdb::kModbusDefault;
    state.busType = "MODBUS";
    state.v1CompatMode = FindV1CompatMode(db.Catalogue());
    int position = 0;
    for (RangeKind k : {RangeKind::kBitW, RangeKind::kBitR, RangeKind::kByteW, RangeKind::kByteR, RangeKind::kWordW,
                        RangeKind::kWordR, RangeKind::kDirectIo}) {
      state.SetPosition(k, position++);
    }
    state.rangeSelection = state.PositionOf(RangeKind::kBitR);
    state.reverseView = true;
    state.ioFilterTypeWord.fill(0x17F);
    LoadRangeAliasStarts(db.Catalogue(), db.User(), state);
    value = db.ParamId(userdb::kModbusDefault, "DI", "value");
    for (int row = 1; row <= kAddresses; ++row) request.rightRows.push_back(row);
  }
  // The parameter-first lists with the DI's value chosen on the left.
  void BuildParamFirstLists() {
    MappingListContext ctx = Ctx();
    BuildMappableParamList(ctx);
    request.leftRow =
        configdb::SqlQueryInt(db.Scratch(), ("SELECT ID - 1 FROM LIST2 WHERE ParamID = " + std::to_string(value)).c_str(), 0);
    BuildParamAddressList(ctx, ReadParamRow(db.Scratch(), state, request.leftRow));
    BuildFreeAddressList(ctx, request.leftRow);
  }
  MappingListContext Ctx() { return {{db.Catalogue(), db.User(), db.Scratch()}, state, view}; }
  void Clear() { sqlite3_exec(db.User(), "DELETE FROM TempMODBUSMap", nullptr, nullptr, nullptr); }
};

Page& Shared() {
  static Page page;
  return page;
}

void BM_MapThousandAddresses(benchmark::State& s) {
  Page& page = Shared();
  page.BuildParamFirstLists();
  PageContext context{page.Ctx()};
  MapOutcome outcome;
  for (auto _ : s) {
    s.PauseTiming();
    page.Clear();
    s.ResumeTiming();
    outcome = MapParamFirst(context, page.request);
  }
  if (outcome.mapped != kAddresses) {
    std::printf("mapped %d of %d rows (left row %d, failed %d, refusal \"%s\")\n", outcome.mapped, kAddresses,
                page.request.leftRow, outcome.failed ? 1 : 0, outcome.refusal ? outcome.refusal->text.GetString() : "");
    s.SkipWithError("not every address was mapped");
  }
}

void BM_Reference(benchmark::State& s) {
  Page& page = Shared();
  sqlite3* user = page.db.User();
  for (auto _ : s) {
    s.PauseTiming();
    page.Clear();
    s.ResumeTiming();
    sqlite3_exec(user, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(user, "INSERT INTO TempMODBUSMap (IOParamID, Access, ADDR) VALUES (?, 'R', ?)", -1, &insert,
                       nullptr);
    for (int i = 0; i < kAddresses; ++i) {
      sqlite3_bind_int(insert, 1, page.value);
      sqlite3_bind_int(insert, 2, 10001 + i);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(user, "COMMIT", nullptr, nullptr, nullptr);
  }
}

constexpr int kScreen = 40;

// The address-first page on the bit inputs with its left list built.
struct AddressPage {
  MappingPageState state;
  int rows = 0;
  explicit AddressPage(Page& page) : state(page.state) {
    state.reverseView = false;
    state.showOsrAddress = false;
    MappingListContext ctx{{page.db.Catalogue(), page.db.User(), page.db.Scratch()}, state, page.view};
    rows = BuildAddressList(ctx).rows;
  }
};

void BM_ScrollLeftList(benchmark::State& s) {
  Page& page = Shared();
  AddressPage left(page);
  PageContext context{{{page.db.Catalogue(), page.db.User(), page.db.Scratch()}, left.state, page.view}};
  ListRowReader reader;
  std::size_t cells = 0;
  for (auto _ : s) {
    for (int first = 0; first < left.rows; first += kScreen) {
      cells += reader.Read(context, MappingList::kLeft, first, kScreen, 1).size();
    }
  }
  if (left.rows < 10000) s.SkipWithError("the bit inputs are not all listed");
  s.counters["screens"] = benchmark::Counter(static_cast<double>(cells) / kScreen, benchmark::Counter::kIsRate);
}

void BM_ScrollFloor(benchmark::State& s) {
  Page& page = Shared();
  AddressPage left(page);
  configdb::PageReader reader;
  if (reader.Open(page.db.Scratch(), {"Modbus", "LIST2", "ID", "", {}}) != 0) s.SkipWithError("no reader");
  std::size_t cells = 0;
  std::vector<std::vector<std::string>> screen;
  for (auto _ : s) {
    for (int first = 0; first < left.rows; first += kScreen) {
      reader.ReadPage(first, kScreen, &screen);
      cells += screen.size();
    }
  }
  s.counters["screens"] = benchmark::Counter(static_cast<double>(cells) / kScreen, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ScrollFloor)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ScrollLeftList)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MapThousandAddresses)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchsupport::RunTimes times;
  benchmark::RunSpecifiedBenchmarks(&times);
  const double reference = times.Real("BM_Reference"), map = times.Real("BM_MapThousandAddresses");
  if (reference > 0) std::printf("map of 1,000 addresses / bare insert: %.2fx (target 3x)\n", map / reference);
  const double floor = times.Real("BM_ScrollFloor"), scroll = times.Real("BM_ScrollLeftList");
  if (floor > 0) std::printf("left list scrolled through / cells held in memory: %.2fx (target 2x)\n", scroll / floor);
  benchmark::Shutdown();
  return 0;
}
