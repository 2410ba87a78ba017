// Converting a full host log ring against the floor of reading it and
// checking every page's CRC, both in the same run. The ratio is reported,
// not held to a target; the budget is a conversion under 100 ms on one
// processor (run under taskset -c 0).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/hostlog/log_generator.h"
#include "tests/support/temp_folder.h"
#include "tools/logcsv/converter.h"
#include "tools/logcsv/file_text.h"
#include "tools/logcsv/log_format.h"

namespace {

const std::string kHost = "0769000000000042";
const std::string kLogName = "download/TavixHostLog-" + kHost + ".txt";
constexpr unsigned kRingPages = 4150;  // about 4.4 MB of page lines

testsupport::TempFolder& Folder() {
  static testsupport::TempFolder folder;
  static bool made = [] {
    testsupport::hostlog::LogGenerator gen(kHost, 1);
    gen.StartRun({2024, 5, 17, 14, 30, 0});
    gen.FillMixed(kRingPages, 11);
    platform::CreateFolder(folder.File("download"));
    return gen.WriteLog(folder.File(kLogName));
  }();
  (void)made;
  return folder;
}

double ReadAndCheck() {
  const auto start = std::chrono::steady_clock::now();
  logcsv::FileText file;
  file.Open(Folder().File(kLogName));
  const std::string_view text = file.View();
  unsigned good = 0;
  uint8_t page[logcsv::kPageBytes];
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\r', pos);
    if (end == std::string::npos) end = text.size();
    if (end - pos == logcsv::kPageLineLength && logcsv::HexDecode(text.data() + pos + 5, 1056, page) &&
        logcsv::LogCrc16(page, 524) == logcsv::Be16(page + 524))
      ++good;
    pos = end + 2;
  }
  benchmark::DoNotOptimize(good);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The converter's progress text goes to /dev/null, the report stays visible.
double Convert() {
  std::fflush(stdout);
  const int saved = ::dup(1);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ::dup2(null, 1);
  const auto start = std::chrono::steady_clock::now();
  const int rc = logcsv::RunLogCsv({kLogName});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  ::close(null);
  if (rc != 0) std::fprintf(stderr, "conversion ended with %d\n", rc);
  return seconds;
}

void BM_ConvertFullRing(benchmark::State& state) {
  // The converter works in the current folder; this program is single
  // threaded and has nothing else to resolve.
  if (::chdir(Folder().Path().c_str()) != 0) {
    state.SkipWithError("cannot enter the temporary folder");
    return;
  }
  platform::SetCurrentFolder(Folder().Path());
  double floor = 0, convert = 0;
  for (auto _ : state) {
    const double f = ReadAndCheck();
    const double c = Convert();
    floor += f;
    convert += c;
    state.SetIterationTime(c);
  }
  state.counters["floor_ms"] = floor * 1000 / static_cast<double>(state.iterations());
  state.counters["convert_ms"] = convert * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = convert / floor;
}
BENCHMARK(BM_ConvertFullRing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
