// The IOPLNK lines of the large MODBUS system (254 units x 6 cards x 8
// I/Os) with 1,000 direct links, written as the configuration-file writer
// writes them: every I/O of every unit asked in turn. Reference in the same
// run: one SELECT of all links joined with ParamList. Target: within 3x.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "bench/support/bench_program.h"
#include "bench/support/mapping_fixture.h"
#include "configdb/sql_helpers.h"
#include "configdb/utilities/value_list.h"
#include "ioconfig/addressing/direct/direct_link_lines.h"
#include "ioconfig/addressing/lists/supported_params.h"

namespace {

namespace userdb = testsupport::userdb;
constexpr int kLinks = 1000;

struct Links : benchmapping::LargeModbusDb {
  std::vector<std::tuple<int, int, int>> ios;  // card, unit, I/O number of every I/O

  Links() {
    const std::string system = std::to_string(userdb::kLargeModbus);
    // The n-th input drives the n-th output, on other units.
    db.Exec("INSERT INTO TempDirectMapping (FromIOParamID, ToIOParamID) SELECT i.IOParamID, o.IOParamID FROM (SELECT "
            "IOParamID, ROW_NUMBER() OVER (ORDER BY IOParamID) AS n FROM IOParams_View WHERE SystemID = " + system +
            " AND IOType = 'DI' AND ParamName = 'value') AS i JOIN (SELECT IOParamID, ROW_NUMBER() OVER (ORDER BY "
            "IOParamID DESC) AS n FROM IOParams_View WHERE SystemID = " + system +
            " AND IOType = 'DO' AND ParamName = 'desired') AS o USING (n) WHERE n <= " + std::to_string(kLinks));
    ioconfig::BuildParamSupportTable(db.Scratch(), userdb::kLargeModbus);
    configdb::SqlRows rows(db.Scratch(), "SELECT DISTINCT CardID, UnitID, IONumber FROM ParamList ORDER BY 2, 1, 3", 0);
    while (rows.Next()) ios.emplace_back(rows.Int(0), rows.Int(1), rows.Int(2));
  }
};

Links& TheLinks() {
  static Links links;
  return links;
}

void BM_WriteLinkLines(benchmark::State& s) {
  Links& links = TheLinks();
  int written = 0;
  for (auto _ : s) {
    configdb::FreeValueLists();
    std::FILE* file = std::tmpfile();
    written = 0;
    const ioconfig::DirectLinkLineSource source(links.db.Scratch());
    for (const auto& [card, unit, io] : links.ios) written += source.Write(file, card, unit, io).written;
    std::fclose(file);
  }
  if (written != 2 * kLinks) s.SkipWithError("lines missing");
  s.counters["lines"] = written;
  s.counters["I/Os"] = static_cast<double>(links.ios.size());
}

void BM_Reference(benchmark::State& s) {
  Links& links = TheLinks();
  sqlite3* scratch = links.db.Scratch();
  for (auto _ : s) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(scratch,
                       "SELECT p.CardID, p.UnitID, p.IONumber, p.ParamName, m.FromIOParamID FROM TempDirectMapping AS "
                       "m JOIN ParamList AS p ON p.IOParamID = m.FromIOParamID OR p.IOParamID = m.ToIOParamID",
                       -1, &stmt, nullptr);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(stmt, 3));
      ++rows;
    }
    sqlite3_finalize(stmt);
    s.counters["rows"] = rows;
  }
}

BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WriteLinkLines)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  const int result = benchsupport::RunBenchmarks(argc, argv, [](const benchsupport::RunTimes& times) {
    times.PrintRatio("IOPLNK lines of every I/O / one SELECT of the links", "BM_WriteLinkLines", "BM_Reference", 3);
  });
  configdb::FreeValueLists();
  return result;
}
