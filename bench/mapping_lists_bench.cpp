// One click in the left list of the Mapping Edit page on a large MODBUS
// system (254 units x 6 cards x 8 I/Os, 67,056 parameters, 10,000 mappings),
// against a reference in the same run: one INSERT ... SELECT of a range
// table (10,000 rows) plus one scan of the system's parameters. Target:
// each click within 4x of the reference.
//   parameter-first: LIST3 (the parameter's addresses) and LIST4 (its
//     10,001 free bit outputs);
//   address-first: LIST3_FILTER and LIST4_FILTER of a bit input with the
//     supported-parameter filter, the source tables being current.
// The first click after a mapping (the source tables rebuilt) and a new
// supported-parameter table are measured too, for information.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <utility>

#include "bench/support/bench_program.h"
#include "bench/support/mapping_fixture.h"
#include "configdb/sql_helpers.h"
#include "ioconfig/addressing/lists/address_first_lists.h"
#include "ioconfig/addressing/lists/left_list.h"
#include "ioconfig/addressing/lists/param_first_lists.h"
#include "ioconfig/addressing/lists/supported_params.h"
#include "tests/support/userdb/recording_page_view.h"

namespace {

using namespace ioconfig;
namespace userdb = testsupport::userdb;

constexpr int kIterations = 30;

struct LargePage : benchmapping::LargeModbusDb {
  testsupport::RecordingPageView view;

  MappingPageState Page(RangeKind kind, bool reverse) {
    MappingPageState state = benchmapping::ModbusPage(db, userdb::kLargeModbus, kind);
    state.reverseView = reverse;
    state.supportedParamsOnly = true;
    return state;
  }
  int RowOf(const std::string& where) {
    return configdb::SqlQueryInt(db.Scratch(), ("SELECT ID - 1 FROM LIST2 WHERE " + where).c_str(), 0);
  }
};

LargePage& Large() {
  static LargePage page;
  return page;
}

void BM_ParamFirstClick(benchmark::State& s) {
  LargePage& large = Large();
  MappingPageState state = large.Page(RangeKind::kBitW, true);
  MappingListContext ctx{large.Db(), state, large.view};
  BuildMappableParamList(ctx);
  // A mapped DO 'desired' in the middle of the system.
  const int row = large.RowOf("Param = 'desired' AND Status = 'M' ORDER BY ID LIMIT 1 OFFSET 2000");
  BuiltList free;
  for (auto _ : s) {
    BuildParamAddressList(ctx, ReadParamRow(large.db.Scratch(), state, row));
    free = BuildFreeAddressList(ctx, row);
  }
  if (!free.ok) s.SkipWithError("list build failed");
  s.counters["LIST4 rows"] = free.rows;
}

// The address-first arrangement on the bit inputs, its address list built:
// the clicks below are on address 19000's row.
struct AddressFirstPage {
  LargePage& large = Large();
  MappingPageState state = large.Page(RangeKind::kBitR, false);
  MappingListContext ctx{large.Db(), state, large.view};
  int row = 0;

  AddressFirstPage() {
    BuildAddressList(ctx);
    row = large.RowOf("ADDR = 19000");
  }
};

void BM_AddressFirstClick(benchmark::State& s) {
  AddressFirstPage page;
  BuildAddressParamList(page.ctx);
  BuildUnmappedParamList(page.ctx);
  EnsureParamSupportTable(page.large.db.Scratch(), page.state.systemId);
  BuiltList occupants;
  BuiltList candidates;
  for (auto _ : s) {
    occupants = BuildOccupantsAtAddress(page.ctx, page.row);
    candidates = BuildMappableParamsAtAddress(page.ctx, page.row);
  }
  if (!occupants.ok || !candidates.ok || occupants.rows != 1) s.SkipWithError("list build failed");
  s.counters["LIST4_FILTER rows"] = candidates.rows;
}

// The first click after a mapping: the source tables were marked stale.
void BM_AddressFirstClickAfterAMapping(benchmark::State& s) {
  AddressFirstPage page;
  for (auto _ : s) {
    BuildAddressParamList(page.ctx);
    BuildOccupantsAtAddress(page.ctx, page.row);
    BuildUnmappedParamList(page.ctx);
    BuildMappableParamsAtAddress(page.ctx, page.row);
  }
}

// The supported-parameter table made anew, as after a change of a unit,
// card, I/O or firmware.
void BM_ParamSupportRebuild(benchmark::State& s) {
  LargePage& large = Large();
  for (auto _ : s) BuildParamSupportTable(large.db.Scratch(), userdb::kLargeModbus);
}

void BM_Reference(benchmark::State& s) {
  LargePage& large = Large();
  sqlite3* scratch = large.db.Scratch();
  const std::string scanSql = "SELECT IOParamID, ParamName FROM UserDB.IOParams_View WHERE SystemID = " +
                              std::to_string(userdb::kLargeModbus);
  int params = 0;
  for (auto _ : s) {
    sqlite3_exec(scratch,
                 "DROP TABLE IF EXISTS Reference; CREATE TABLE Reference (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT "
                 "NULL, ADDR INTEGER, Access CHAR(1), Name CHAR(30)); INSERT INTO Reference (ADDR, Access, Name) SELECT "
                 "ADDR, Access, Name FROM MODBUS_BIT_W",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* scan = nullptr;
    sqlite3_prepare_v2(scratch, scanSql.c_str(), -1, &scan, nullptr);
    params = 0;
    while (sqlite3_step(scan) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(scan, 1));
      ++params;
    }
    sqlite3_finalize(scan);
  }
  s.counters["parameters"] = params;
}

BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_ParamFirstClick)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_AddressFirstClick)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_AddressFirstClickAfterAMapping)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ParamSupportRebuild)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::RunBenchmarks(argc, argv, [](const benchsupport::RunTimes& times) {
    for (const auto& [label, measured] :
         {std::pair{"parameter-first click", "BM_ParamFirstClick"}, std::pair{"address-first click", "BM_AddressFirstClick"},
          std::pair{"address-first click after a mapping", "BM_AddressFirstClickAfterAMapping"},
          std::pair{"supported-parameter table made anew", "BM_ParamSupportRebuild"}}) {
      times.PrintRatio(std::string(label) + " / reference", measured, "BM_Reference", 4);
    }
  });
}
