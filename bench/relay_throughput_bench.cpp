// The console relay must not slow a programmer down. The stand-in programmer
// writes 20,000 progress rewrites ("Writing block k of 20000" and a carriage
// return, one write each), once on a pseudo-terminal whose other end this
// program reads as fast as it can, and once under the relay, whose framed
// output this program reads to its end. Both are whole runs of real child
// processes, from start to exit. Target: the relay within 5% of the bare
// terminal.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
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
// has gone); the byte count.
std::size_t ReadToEnd(int fd) {
  std::size_t total = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      total += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return total;
  }
}

void BM_BareTerminal(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    termios mode{};
    ::tcgetattr(slave, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(slave, TCSANOW, &mode);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    platform::ChildProcess programmer;
    platform::SpawnOptions options;
    options.stdoutFd = slave;
    if (programmer.Start({Built("fake_programmer"), "--progress", kRewrites}, options) != 0) {
      state.SkipWithError("fake_programmer did not start");
      return;
    }
    ::close(slave);
    bytes += ReadToEnd(master);
    programmer.Wait(-1, nullptr);
    ::close(master);
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

void BM_UnderRelay(benchmark::State& state) {
  testsupport::TempFolder folder;
  for (const char* name : {"conrelay", "fake_programmer"}) {
    std::filesystem::copy_file(Built(name), folder.File(name));
    std::filesystem::permissions(folder.File(name), std::filesystem::perms::owner_all);
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    int stop[2];
    if (::pipe2(stop, O_CLOEXEC) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    platform::ChildProcess relay;
    platform::SpawnOptions options;
    options.pipeStdout = true;
    options.mergeStderr = true;
    options.passFds = {stop[0]};
    options.setEnv = {{"CONRELAY_STOP_FD", std::to_string(stop[0])}};
    if (relay.Start({folder.File("conrelay"), "fake_programmer", "--progress", kRewrites}, options) != 0) {
      state.SkipWithError("conrelay did not start");
      return;
    }
    ::close(stop[0]);
    bytes += ReadToEnd(relay.StdoutFd());
    int code = -1;
    relay.Wait(-1, &code);
    ::close(stop[1]);
    if (code != 0) state.SkipWithError("the relayed run failed");
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_BareTerminal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_UnderRelay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::RunBenchmarks(argc, argv, [](const benchsupport::RunTimes& times) {
    times.PrintRatio("relay / bare terminal", "BM_UnderRelay", "BM_BareTerminal", 1.05);
  });
}
