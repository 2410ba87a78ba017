// Programming throughput of radflash and muxflash against their simulated
// targets with the line modelled at its real rate: every byte costs the
// simulator its bit time (11 bits with radflash's even parity, 10 for
// muxflash). The programs run in-process on a clock that skips the waits
// the protocols require (resets, rate switches, pauses between blocks), so
// what remains is line time plus our own overhead.
//
// Counters:
//   wire_per_image_byte  bytes on the line (both ways) per image byte
//   image_Bps            image bytes per second achieved
//   limit_Bps            image bytes per second the protocol allows at this
//                        rate: line bytes per second / wire_per_image_byte
//   of_limit             image_Bps / limit_Bps (target: at least 0.8)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/support/skip_required_waits.h"
#include "tests/support/fake_clock.h"
#include "tests/support/h8sboot/h8s_boot_sim.h"
#include "tests/support/msp430bsl/msp430_bsl_sim.h"
#include "tests/support/pty_pair.h"
#include "tools/muxflash/muxflash_main.h"
#include "tools/radflash/radflash_run.h"

namespace {

std::vector<uint8_t> Pattern(std::size_t size, uint32_t seed) {
  std::vector<uint8_t> out(size);
  for (auto& b : out) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  return out;
}

void Report(benchmark::State& state, double imageBytes, double wireBytes, double seconds, double rate, double bitsPerByte) {
  const double wirePerImage = wireBytes / imageBytes;
  const double achieved = imageBytes / seconds;
  const double limit = rate / bitsPerByte / wirePerImage;
  state.counters["wire_per_image_byte"] = wirePerImage;
  state.counters["image_Bps"] = achieved;
  state.counters["limit_Bps"] = limit;
  state.counters["of_limit"] = achieved / limit;
  state.SetIterationTime(seconds);
}

// Keeps the programs' console text out of the benchmark's report.
class QuietStdout {
public:
  QuietStdout() : saved_(::dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
  }

private:
  int saved_;
};

void BM_RadflashProgramAndVerify(benchmark::State& state) {
  const uint32_t rate = static_cast<uint32_t>(state.range(0));
  const std::vector<uint8_t> code = Pattern(8 * 1024, 1), vectors = Pattern(1024, 2);
  radflash::FirmwareImage image;
  image.buildName = "Bench";
  image.segments[0] = {0x2400, code.data(), code.size()};
  image.segments[1] = {0xFFC0, vectors.data(), vectors.size()};
  for (auto _ : state) {
    testsupport::PtyPair pty;
    testsupport::Msp430BslConfig config;
    config.lineTiming = true;
    testsupport::Msp430BslSim sim(pty, config);
    benchsupport::SkipRequiredWaits clock;
    testsupport::ScopedClock scoped(clock);
    ::setenv("CORVANE_PORTS", ("7=" + pty.SlavePath()).c_str(), 1);
    const std::string speed = std::to_string(rate);
    int code = 0;
    const auto start = std::chrono::steady_clock::now();
    {
      QuietStdout quiet;
      code = radflash::RadflashMain({"-port", "com7", "-speed", speed}, image);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sim.Stop();
    if (code != 0 || sim.LoaderBaud() != rate) {
      state.SkipWithError("the run did not succeed at the rate asked for");
      return;
    }
    Report(state, static_cast<double>(image.segments[0].size + image.segments[1].size),
           static_cast<double>(sim.BytesIn() + sim.BytesOut()), seconds, rate, 11.0);
  }
}
BENCHMARK(BM_RadflashProgramAndVerify)->Arg(38400)->Arg(19200)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_MuxflashProgramAndVerify(benchmark::State& state) {
  const long rate = state.range(0);
  const std::vector<uint8_t> module = Pattern(16 * 1024, 3);
  std::vector<std::vector<uint8_t>> kernels;
  const std::size_t sizes[6] = {740, 986, 152, 980, 978, 404};
  for (int k = 0; k < 6; ++k) kernels.push_back(Pattern(sizes[k], 10 + k));
  muxflash::FirmwareModule modules[1] = {{{module.data(), module.size()}, 0}};
  muxflash::BuildTables tables;
  tables.buildName = "Bench";
  tables.modules = modules;
  tables.moduleCount = 1;
  for (int t = 0; t < 2; ++t) {
    for (int k = 0; k < 6; ++k) tables.kernels[t][k] = {kernels[k].data(), kernels[k].size()};
  }
  for (auto _ : state) {
    testsupport::PtyPair pty;
    testsupport::H8sBootConfig config;
    config.lineTiming = true;
    for (const auto& k : kernels) config.kernels.emplace_back(k.begin(), k.end());
    testsupport::H8sBootSim sim(pty, config);
    benchsupport::SkipRequiredWaits clock;
    testsupport::ScopedClock scoped(clock);
    ::setenv("CORVANE_PORTS", ("7=" + pty.SlavePath()).c_str(), 1);
    std::FILE* sink = std::fopen(std::getenv("FLASH_BENCH_LOG") ? std::getenv("FLASH_BENCH_LOG") : "/dev/null", "w");
    muxflash::Console console(sink);
    console.SetKeySource([] { return 'n'; });
    const auto start = std::chrono::steady_clock::now();
    int code = muxflash::MuxflashMain({"-port", "com7", "-speed", std::to_string(rate)}, tables, console);
    // The simulated target times its answers; the program's own bytes cross
    // the line in the time added here (no overlap with our processing is
    // assumed, so the figure errs low).
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() +
                           static_cast<double>(sim.BytesIn()) * 10.0 / static_cast<double>(rate);
    std::fclose(sink);
    sim.Stop();
    if (code != 0 || sim.SpeedsSeen().back() != static_cast<uint32_t>(rate)) {
      state.SkipWithError("the run did not succeed at the rate asked for");
      return;
    }
    Report(state, static_cast<double>(module.size()), static_cast<double>(sim.BytesIn() + sim.BytesOut()), seconds,
           static_cast<double>(rate), 10.0);
  }
}
BENCHMARK(BM_MuxflashProgramAndVerify)->Arg(38400)->Arg(115200)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
