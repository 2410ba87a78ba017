// Writing a saved system's configuration files: a MODBUS system of 100
// units x 6 cards x 8 I/Os (about 20,000 parameter rows, every input value
// and output mapped), the whole file set of the generator, against one
// SELECT of the same parameter rows with their unit, card and I/O, written
// as the same number of bytes, in the same run. Target: within 3x. The
// ratio is printed after the table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/mapped_system_bench.h"
#include "bench/support/run_times.h"
#include "ioconfig/generator/system_files.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/silent_message_boxes.h"
#include "tests/support/userdb/query.h"

namespace {

constexpr const char* kSystem = "Generator Bench";

struct Bench : benchsupport::MappedSystemBench {
  long long bytes = 0;  // of the generated .tavix files
  long long rows = 0;   // of the reference SELECT

  Bench() : MappedSystemBench(kSystem, "generator_bench") {}
  ioconfig::GeneratorSetup Setup() {
    ioconfig::GeneratorSetup setup;
    setup.db = {db.Catalogue(), db.User(), db.Scratch()};
    setup.systemsFolder = platform::JoinPath(db.Folder(), "Tavix_Systems");
    return setup;
  }
};

Bench& Shared() {
  static Bench bench;
  return bench;
}

long long TavixBytes(const std::string& folder) {
  std::vector<platform::FolderEntry> entries;
  platform::ListFolder(folder, "*.tavix", entries);
  long long total = 0;
  for (const auto& e : entries) total += e.size;
  return total;
}

void BM_GenerateSystemFiles(benchmark::State& s) {
  Bench& bench = Shared();
  testsupport::SilentMessageBoxes boxes;
  for (auto _ : s) {
    const CString folder = ioconfig::GenerateSystemFiles(bench.Setup(), kSystem);
    if (folder.IsEmpty()) s.SkipWithError("generation failed");
    bench.bytes = TavixBytes(folder.str());
  }
  s.counters["bytes"] = static_cast<double>(bench.bytes);
}
BENCHMARK(BM_GenerateSystemFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor: the same parameter rows with their unit, card and I/O in one
// statement, each written as a line, the lines filled out to the bytes the
// generator wrote.
void BM_ReferenceSelect(benchmark::State& s) {
  Bench& bench = Shared();
  const std::string path = platform::JoinPath(bench.db.Folder(), "reference.txt");
  const std::string sql =
      "SELECT u.Description, u.ESN, c.CardNumber, c.CardType, i.IONumber, i.IOType, i.IOName, p.ParamName, p.Value, "
      "m.Addr FROM TempIOParams p JOIN TempIOs i ON i.IOID = p.IOID JOIN TempCards c ON c.CardID = i.CardID AND "
      "c.UnitID = i.UnitID JOIN TempBaseUnit u ON u.UnitID = i.UnitID LEFT JOIN TempMODBUSMap m ON m.IOParamID = "
      "p.IOParamID WHERE u.SystemID = " +
      std::to_string(bench.systemId) + " ORDER BY u.Description, c.CardNumber, i.IONumber, p.IOParamID";
  for (auto _ : s) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(bench.db.User(), sql.c_str(), -1, &stmt, nullptr);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::vector<std::string> lines;
    long long written = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) lines.push_back(benchsupport::RowText(stmt, ", "));
    sqlite3_finalize(stmt);
    bench.rows = static_cast<long long>(lines.size());
    benchsupport::FillLinesTo(lines, bench.bytes);
    for (const std::string& line : lines) {
      written += static_cast<long long>(std::fwrite(line.data(), 1, line.size(), file));
    }
    std::fclose(file);
    benchmark::DoNotOptimize(written);
  }
  s.counters["rows"] = static_cast<double>(bench.rows);
}
BENCHMARK(BM_ReferenceSelect)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Bench& bench = Shared();
  // GENERATOR_BENCH_PROFILE=1: the statements by time, after the ratio.
  benchsupport::StatementProfile profile("GENERATOR_BENCH_PROFILE",
                                         {bench.db.User(), bench.db.Scratch(), bench.db.Catalogue()});
  benchsupport::RunTimes times;
  benchmark::RunSpecifiedBenchmarks(&times);
  const double generation = times.Real("BM_GenerateSystemFiles"), reference = times.Real("BM_ReferenceSelect");
  if (generation > 0 && reference > 0)
    std::printf("generation: %.1f ms, %.2f x the SELECT written as the same bytes (target 3 or less)\n", generation,
                generation / reference);
  profile.PrintLongest(12);
  benchmark::Shutdown();
  return 0;
}
