// Exporting a saved system of 100 units x 6 cards x 8 I/Os (about 20,000
// parameter rows, every input value and output mapped):
//  - the archive's SQL text of the saved tables plus both mapping CSV files
//    and the parameter CSV, against one bare SELECT of the same tables'
//    rows written out as the same number of bytes (target: within 3x);
//  - the archive's two LZ passes over that text, against zlib's deflate of
//    the same text (target: within 5x).
// Both pairs run in the same program; the ratios are printed after the table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/support/mapped_system_bench.h"
#include "bench/support/run_times.h"
#include "ioconfig/transfer/export/mapping_csv.h"
#include "ioconfig/transfer/export/params_csv.h"
#include "ioconfig/transfer/archive/tvz_format.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/silent_message_boxes.h"

namespace {

constexpr const char* kSystem = "Export Bench";

struct Bench : benchsupport::MappedSystemBench {
  std::string text;         // the archive's SQL text, from the last dump
  long long exportBytes = 0;  // of the text and the three CSV files
  long long rows = 0;         // of the reference SELECTs

  Bench() : MappedSystemBench(kSystem, "export_bench") {}
  ioconfig::Connections Db() { return {db.Catalogue(), db.User(), db.Scratch()}; }
  std::string Out() const { return db.Folder(); }
};

Bench& Shared() {
  static Bench bench;
  return bench;
}

long long FileBytes(const std::string& path) { return std::max<int64_t>(platform::FileSize(path), 0); }

// The saved tables dumped as the archive's text (the user database holds the
// bench system and the few small systems of the standard database), and the
// three CSV files of the system.
void BM_DumpAndCsvs(benchmark::State& s) {
  Bench& bench = Shared();
  testsupport::SilentMessageBoxes boxes;
  for (auto _ : s) {
    bench.text = ioconfig::DumpTvzText(bench.db.User(), "TavixIOUser.TVX");
    const std::string textPath = platform::JoinPath(bench.Out(), "dump.sql");
    platform::WriteFileAtomic(textPath, bench.text);
    CString problem;
    ioconfig::ExportMappingCsv(bench.Db(), bench.Out(), bench.systemId, &problem);
    const std::string params = ioconfig::ExportParamsCsv(bench.Db(), bench.Out(), bench.systemId, &problem);
    if (params.empty() || !problem.IsEmpty()) s.SkipWithError(problem.str().c_str());
    bench.exportBytes = static_cast<long long>(bench.text.size()) + FileBytes(params) +
                        FileBytes(platform::JoinPath(bench.Out(), std::string(kSystem) + " Map by addr.csv")) +
                        FileBytes(platform::JoinPath(bench.Out(), std::string(kSystem) + " Map by unit.csv"));
  }
  s.counters["bytes"] = static_cast<double>(bench.exportBytes);
}
BENCHMARK(BM_DumpAndCsvs)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: every row of the same tables by one bare SELECT each, its
// columns joined, the lines filled out to the bytes the export wrote.
void BM_ReferenceSelect(benchmark::State& s) {
  Bench& bench = Shared();
  const std::string path = platform::JoinPath(bench.Out(), "reference.txt");
  for (auto _ : s) {
    std::vector<std::string> lines;
    for (const char* table : ioconfig::kTvzTables) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(bench.db.User(), (std::string("SELECT * FROM ") + table).c_str(), -1, &stmt, nullptr) !=
          SQLITE_OK) {
        sqlite3_finalize(stmt);
        continue;
      }
      while (sqlite3_step(stmt) == SQLITE_ROW) lines.push_back(benchsupport::RowText(stmt, ","));
      sqlite3_finalize(stmt);
    }
    bench.rows = static_cast<long long>(lines.size());
    benchsupport::FillLinesTo(lines, bench.exportBytes);
    std::string out;
    out.reserve(static_cast<std::size_t>(bench.exportBytes));
    for (const std::string& line : lines) out += line;
    platform::WriteFileAtomic(path, out);
    benchmark::DoNotOptimize(out.data());
  }
  s.counters["rows"] = static_cast<double>(bench.rows);
}
BENCHMARK(BM_ReferenceSelect)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TwoLzPasses(benchmark::State& s) {
  Bench& bench = Shared();
  std::string archive;
  for (auto _ : s) {
    if (!ioconfig::PackTvz(bench.text, archive)) s.SkipWithError("the text passes the archive's limits");
  }
  s.counters["text"] = static_cast<double>(bench.text.size());
  s.counters["packed"] = static_cast<double>(archive.size());
}
BENCHMARK(BM_TwoLzPasses)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ZlibDeflate(benchmark::State& s) {
  Bench& bench = Shared();
  std::vector<Bytef> packed(compressBound(bench.text.size()));
  uLongf size = 0;
  for (auto _ : s) {
    size = packed.size();
    if (compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(bench.text.data()), bench.text.size(),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
      s.SkipWithError("deflate failed");
    }
  }
  s.counters["packed"] = static_cast<double>(size);
}
BENCHMARK(BM_ZlibDeflate)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Bench& bench = Shared();
  // EXPORT_BENCH_PROFILE=1: the statements by time, after the ratios.
  benchsupport::StatementProfile profile("EXPORT_BENCH_PROFILE",
                                         {bench.db.User(), bench.db.Scratch(), bench.db.Catalogue()});
  benchsupport::RunTimes times;
  benchmark::RunSpecifiedBenchmarks(&times);
  times.PrintRealAndCpuRatio("dump and CSVs / bare SELECT of the same bytes", "BM_DumpAndCsvs", "BM_ReferenceSelect",
                             3.0);
  times.PrintRealAndCpuRatio("two LZ passes / zlib deflate", "BM_TwoLzPasses", "BM_ZlibDeflate", 5.0);
  profile.PrintLongest(8);
  benchmark::Shutdown();
  return 0;
}
