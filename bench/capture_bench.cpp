// Compiling and capturing a system at start-up: two synthetic systems of
// about 2,500 and 10,000 mappings (half of the inputs sharing addresses
// with three other units'), each compiled from its files and captured in
// every iteration, against reading the large one's files. The time per
// mapping of the large system must stay within 1.5 times the small one's:
// no pass may grow with the square of the mappings.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/run_times.h"
#include "platform/files.h"
#include "sysdef/model/system_compiler.h"
#include "tests/support/silent_message_boxes.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kSmallUnits = 10;
constexpr int kLargeUnits = 40;
constexpr int kInputsPerUnit = 125;  // DI counts read by the host
constexpr int kOutputsPerUnit = 125;  // DO states the host writes
constexpr int kMappingsPerUnit = kInputsPerUnit + kOutputsPerUnit;
constexpr int kSharingUnits = 4;  // units whose shared inputs read one address

const char* kHostText =
    "SYSDEF( FORMAT_0 | BYTE_SIZE | LITTLE_ENDIAN )\r\n"
    "CARDEF( CARD_769 )\r\n"
    "CRDESN( 7690000000001234 )\r\n"
    "IO_DEC( CONTROLLER, 0 )\r\n"
    "PARVAL( CtrlType, MODBUS )\r\n"
    "FUNMAP( fn_di_avail, 18198)\r\n";
const char* kTemplateText =
    "SYSDEF( FORMAT_0 | BYTE_SIZE | LITTLE_ENDIAN )\r\n"
    "CARDEF( CARD_742 )\r\n"
    "CARDEC( CARD_753, nonDCPunit )\r\n";

struct System {
  testsupport::TempFolder folder;
  std::vector<std::string> unitFiles;
  int mappings = 0;
};

// Unit u: 125 DI count inputs, the first half on addresses it shares with
// the other units of its group of four, the rest on its own; 125 DO
// outputs, each on its own bit.
std::string UnitText(int u) {
  char esn[32];
  std::snprintf(esn, sizeof esn, "742000000001%04d", u % 10000);
  std::string text = std::string("SYSDEF( FORMAT_0 )\r\nCARDEF( CARD_742 )\r\nCRDESN( ") + esn +
                     " )\r\nIO_DEC( II, 0 )\r\nCARDEC( CARD_753, v2 )\r\n";
  const int shared = kInputsPerUnit / 2;
  for (int i = 0; i < kInputsPerUnit; ++i) {
    // Shared: one word per group and input; own: one word per unit and
    // input, after every shared one.
    const int word = i < shared ? (u / kSharingUnits) * shared + i
                                : kLargeUnits / kSharingUnits * shared + u * (kInputsPerUnit - shared) + (i - shared);
    text += "IOPMAP( " + std::to_string(i % 2) + ", count, " + std::to_string(40001 + word) + " )\r\n";
  }
  for (int i = 0; i < kOutputsPerUnit; ++i)
    text += "IOPMAP( 2, desired, " + std::to_string(1 + u * kOutputsPerUnit + i) + " )\r\n";
  return text;
}

System& SystemOf(int units) {
  static std::map<int, std::unique_ptr<System>> systems;
  auto& held = systems[units];
  if (!held) {
    held = std::make_unique<System>();
    platform::WriteFileAtomic(held->folder.File("Host.tavix"), kHostText);
    platform::WriteFileAtomic(held->folder.File("nonDCP.tavix"), kTemplateText);
    for (int u = 0; u < units; ++u) {
      const std::string name = "Unit " + std::to_string(u) + ".tavix";
      platform::WriteFileAtomic(held->folder.File(name), UnitText(u));
      held->unitFiles.push_back(name);
    }
    held->mappings = units * kMappingsPerUnit;
  }
  return *held;
}

// The files compiled in the loader's order, then the capture. False when
// a step failed.
bool CompileAndCapture(const System& system) {
  sysdef::SystemCompiler m;
  m.loadFolder = system.folder.Path();
  auto compile = [&](const std::string& name, sysdef::UnitRecord& record) {
    if (m.ParseConfigFile(name, record, &m.host) < 0) return false;
    m.AdoptDeclarationStream(record);
    return m.BuildUnitImage(record) == 0;
  };
  if (!compile("Host.tavix", m.host)) return false;
  m.hostRecordCount = 1;
  if (!compile("nonDCP.tavix", m.templateRecord)) return false;
  m.templateLoaded = 1;
  m.units.reserve(system.unitFiles.size());
  for (const std::string& name : system.unitFiles) {
    m.units.emplace_back();
    sysdef::UnitRecord& record = m.units.back();
    if (!compile(name, record)) return false;
    m.WriteFileValues(record);
    m.CompileFileMappings(record, false);
    m.FindOrAddUnitListEntry(record);
    ++m.otherUnitCount;
  }
  m.SortAndCountLinks();
  m.systemName = "Bench";
  sysdef::CaptureLink link;
  link.hostVersion = "v3.20";
  return m.RebuildCapture(link) > 0 && m.mapping.inputNodeCount > 0;
}

void CompileAndCaptureBench(benchmark::State& state, int units) {
  testsupport::SilentMessageBoxes boxes;
  const System& system = SystemOf(units);
  for (auto _ : state)
    if (!CompileAndCapture(system)) state.SkipWithError("the synthetic system did not compile");
  state.counters["mappings"] = system.mappings;
  state.counters["per_mapping"] =
      benchmark::Counter(system.mappings, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CompileAndCaptureSmall(benchmark::State& state) { CompileAndCaptureBench(state, kSmallUnits); }
void BM_CompileAndCaptureLarge(benchmark::State& state) { CompileAndCaptureBench(state, kLargeUnits); }

void BM_ReadLargeSystemFiles(benchmark::State& state) {
  const System& system = SystemOf(kLargeUnits);
  std::vector<std::string> names = {"Host.tavix", "nonDCP.tavix"};
  names.insert(names.end(), system.unitFiles.begin(), system.unitFiles.end());
  std::string text;
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const std::string& name : names) {
      platform::ReadWholeFile(system.folder.File(name), text);
      bytes += text.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}

BENCHMARK(BM_CompileAndCaptureSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileAndCaptureLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLargeSystemFiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchsupport::RunTimes times;
  benchmark::RunSpecifiedBenchmarks(&times);
  const double small = times.Real("BM_CompileAndCaptureSmall") / (kSmallUnits * kMappingsPerUnit);
  const double large = times.Real("BM_CompileAndCaptureLarge") / (kLargeUnits * kMappingsPerUnit);
  const double files = times.Real("BM_ReadLargeSystemFiles");
  if (small > 0 && large > 0)
    std::printf("per mapping: small %.2f us, large %.2f us; large / small = %.2f (target 1.5 or less)\n", small * 1000,
                large * 1000, large / small);
  if (files > 0)
    std::printf("large system: compile and capture / reading its files = %.1f\n",
                times.Real("BM_CompileAndCaptureLarge") / files);
  benchmark::Shutdown();
  return 0;
}
