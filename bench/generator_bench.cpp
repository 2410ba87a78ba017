// Writing a saved system's configuration files: a MODBUS system of 100
// units x 6 cards x 8 I/Os (about 20,000 parameter rows, every input value
// and output mapped), the whole file set of the generator, against one
// SELECT of the same parameter rows with their unit, card and I/O, written
// as the same number of bytes, in the same run. Target: within 3x. The
// ratio is printed after the table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/support/run_times.h"
#include "ioconfig/generator/system_files.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/silent_message_boxes.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/system_fixture_builder.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace {

constexpr const char* kSystem = "Generator Bench";

struct Bench {
  testsupport::UserDbFixture db;
  int systemId = 0;
  long long bytes = 0;  // of the generated .tavix files
  long long rows = 0;   // of the reference SELECT

  Bench() {
    setenv("CORVANE_HOME", db.Folder().c_str(), 1);
    testsupport::userdb::SystemShape shape;
    shape.name = kSystem;
    shape.units = 100;
    shape.cardsPerUnit = 6;
    shape.iosPerCard = 8;
    std::string error;
    systemId = testsupport::userdb::AddSystem(db.User(), db.Catalogue(), shape, &error);
    if (systemId == 0) std::fprintf(stderr, "generator_bench: %s\n", error.c_str());
    // Every DI value and DO desired of the system on its own address.
    db.Exec("INSERT INTO TempMODBUSMap (IOParamID, Access, Addr) SELECT p.IOParamID, p.Access, CASE WHEN i.IOType = "
            "'DO' THEN 1 ELSE 10001 END + ROW_NUMBER() OVER (PARTITION BY i.IOType ORDER BY p.IOParamID) FROM "
            "TempIOParams p JOIN TempIOs i ON i.IOID = p.IOID JOIN TempBaseUnit u ON u.UnitID = i.UnitID WHERE "
            "u.SystemID = " + std::to_string(systemId) +
            " AND ((i.IOType = 'DI' AND p.ParamName = 'value') OR (i.IOType = 'DO' AND p.ParamName = 'desired'))");
    db.SaveWorkingCopy();
  }
  ioconfig::GeneratorSetup Setup() {
    ioconfig::GeneratorSetup setup;
    setup.db = {db.Catalogue(), db.User(), db.Scratch()};
    setup.systemsFolder = platform::JoinPath(db.Folder(), "Tavix_Systems");
    return setup;
  }
};

// GENERATOR_BENCH_PROFILE=1: the time of each statement, summed by its
// first 100 characters, after the run.
std::map<std::string, std::pair<double, int>> g_profile;
int Profile(unsigned, void*, void* statement, void* nanoseconds) {
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
  auto& entry = g_profile[std::string(sql ? sql : "").substr(0, 100)];
  // The time runs from the first step to the reset, so it includes the
  // writer's own work between the rows (and nested statements).
  entry.first += static_cast<double>(*static_cast<long long*>(nanoseconds)) / 1e6;
  ++entry.second;
  return 0;
}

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
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::string line;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        const unsigned char* text = sqlite3_column_text(stmt, c);
        line += text ? reinterpret_cast<const char*>(text) : "";
        line += ", ";
      }
      lines.push_back(std::move(line));
    }
    sqlite3_finalize(stmt);
    bench.rows = static_cast<long long>(lines.size());
    const long long perLine = bench.rows ? bench.bytes / bench.rows : 0;
    for (std::string& line : lines) {
      line.resize(static_cast<std::size_t>(perLine > 2 ? perLine - 2 : 0), ' ');
      line += "\r\n";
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
  const bool profile = std::getenv("GENERATOR_BENCH_PROFILE") != nullptr;
  if (profile) {
    for (sqlite3* db : {bench.db.User(), bench.db.Scratch(), bench.db.Catalogue()})
      sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, Profile, nullptr);
  }
  benchsupport::RunTimes times;
  benchmark::RunSpecifiedBenchmarks(&times);
  const double generation = times.Real("BM_GenerateSystemFiles"), reference = times.Real("BM_ReferenceSelect");
  if (generation > 0 && reference > 0)
    std::printf("generation: %.1f ms, %.2f x the SELECT written as the same bytes (target 3 or less)\n", generation,
                generation / reference);
  if (profile) {
    std::vector<std::pair<double, std::string>> top;
    for (const auto& [sql, entry] : g_profile)
      top.emplace_back(entry.first, std::to_string(entry.second) + "x " + sql);
    std::sort(top.rbegin(), top.rend());
    for (std::size_t n = 0; n < top.size() && n < 12; ++n) std::printf("%9.1f ms  %s\n", top[n].first, top[n].second.c_str());
  }
  benchmark::Shutdown();
  return 0;
}
