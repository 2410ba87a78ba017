// The console relay must not slow a programmer down. The stand-in programmer
// writes 20,000 progress rewrites ("Writing block k of 20000" and a carriage
// return, one write each), once on a pseudo-terminal whose other end this
// program reads as fast as it can, and once under the relay, whose framed
// output this program reads to its end.
//
// What the target is about is the programmer's own time, from its first
// write to its last, which it reports itself (the *_Programmer runs,
// target: under the relay within 5% of the bare terminal). The whole runs,
// from start to the last exit, are shown for information: the relay adds a
// process start and, by design, waits 20 ms before its result line so that
// the line reaches the reader in a read of its own.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_program.h"
#include "platform/process.h"
#include "platform/program_lookup.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr const char* kRewrites = "20000";

std::string Built(const std::string& name) { return platform::OwnProgramFolder() + "/" + name; }

// Reads a descriptor to its end (EOF, or EIO once a terminal's last writer
// has gone) into `text` when given.
void ReadToEnd(int fd, std::string* text) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      if (text) text->append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

// The programmer's own time in seconds, from its report; -1 when missing.
double ElapsedOf(const std::string& text) {
  const std::size_t at = text.find("elapsed_us=");
  return at == std::string::npos ? -1 : std::atof(text.c_str() + at + 11) / 1e6;
}

// One whole run on a bare pseudo-terminal; the programmer's own time.
double BareRun() {
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
  termios mode{};
  ::tcgetattr(slave, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(slave, TCSANOW, &mode);
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  platform::ChildProcess programmer;
  platform::SpawnOptions options;
  options.stdoutFd = slave;
  options.keepStderr = true;
  options.pipeStderr = true;
  const int started = programmer.Start({Built("fake_programmer"), "--progress", kRewrites, "--report-time"}, options);
  ::close(slave);
  if (started != 0) {
    ::close(master);
    return -1;
  }
  ReadToEnd(master, nullptr);
  std::string report;
  ReadToEnd(programmer.StderrFd(), &report);
  programmer.Wait(-1, nullptr);
  ::close(master);
  return ElapsedOf(report);
}

// One whole run under the relay (a copy in `folder`, beside the programmer).
double RelayRun(const testsupport::TempFolder& folder) {
  int stop[2];
  if (::pipe2(stop, O_CLOEXEC) != 0) return -1;
  platform::ChildProcess relay;
  platform::SpawnOptions options;
  options.pipeStdout = true;
  options.mergeStderr = true;
  options.passFds = {stop[0]};
  options.setEnv = {{"CONRELAY_STOP_FD", std::to_string(stop[0])}};
  const int started =
      relay.Start({folder.File("conrelay"), "fake_programmer", "--progress", kRewrites, "--report-time"}, options);
  ::close(stop[0]);
  std::string out;
  if (started == 0) ReadToEnd(relay.StdoutFd(), &out);
  int code = -1;
  if (started == 0) relay.Wait(-1, &code);
  ::close(stop[1]);
  return code == 0 ? ElapsedOf(out) : -1;
}

void PrepareRelayFolder(const testsupport::TempFolder& folder) {
  for (const char* name : {"conrelay", "fake_programmer"}) {
    std::filesystem::copy_file(Built(name), folder.File(name), std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(folder.File(name), std::filesystem::perms::owner_all);
  }
}

void BM_BareTerminal_Programmer(benchmark::State& state) {
  for (auto _ : state) {
    const double s = BareRun();
    if (s < 0) return state.SkipWithError("the bare run failed");
    state.SetIterationTime(s);
  }
}

void BM_UnderRelay_Programmer(benchmark::State& state) {
  testsupport::TempFolder folder;
  PrepareRelayFolder(folder);
  for (auto _ : state) {
    const double s = RelayRun(folder);
    if (s < 0) return state.SkipWithError("the relayed run failed");
    state.SetIterationTime(s);
  }
}

void BM_BareTerminal_Whole(benchmark::State& state) {
  for (auto _ : state)
    if (BareRun() < 0) return state.SkipWithError("the bare run failed");
}

void BM_UnderRelay_Whole(benchmark::State& state) {
  testsupport::TempFolder folder;
  PrepareRelayFolder(folder);
  for (auto _ : state)
    if (RelayRun(folder) < 0) return state.SkipWithError("the relayed run failed");
}

BENCHMARK(BM_BareTerminal_Programmer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_UnderRelay_Programmer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_BareTerminal_Whole)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_UnderRelay_Whole)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::RunBenchmarks(argc, argv, [](const benchsupport::RunTimes& times) {
    times.PrintRatio("programmer's own time, relay / bare terminal", "BM_UnderRelay_Programmer",
                     "BM_BareTerminal_Programmer", 1.05);
    const double whole = times.Real("BM_UnderRelay_Whole"), bare = times.Real("BM_BareTerminal_Whole");
    if (whole > 0 && bare > 0) std::printf("whole run, relay / bare terminal = %.2f (information)\n", whole / bare);
  });
}
