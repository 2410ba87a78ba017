// How fast the device link takes a long reply off a pseudo-terminal, line by
// line and byte by byte as the exchange does, against a plain read() loop on
// the same kind of pty in the same run. A unit at 115200 baud sends about
// 11.5 kB/s; "x_line_rate" says how many times that the reader keeps up with,
// and "cpu_ns_per_byte" what each byte costs the reading thread. The same
// reads through a LinkSession, the way every caller now talks to a unit,
// must cost no more per byte than the exchange functions under it (within
// 10%).
#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <string>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

#include "devicelink/link/connection.h"
#include "devicelink/link/exchange.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "tests/support/pty_pair.h"

namespace {

constexpr double kLineRateBytesPerSecond = 115200.0 / 10.0;

std::string LongReply() {
  std::string reply;
  for (int i = 0; reply.size() < 256 * 1024; ++i)
    reply += "IO " + std::to_string(i) + " value=" + std::to_string(i * 37 % 1000) + " status ok\r\n";
  return reply;
}

double ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

void Report(benchmark::State& state, std::size_t bytes, double cpuNs) {
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["cpu_ns_per_byte"] = cpuNs / static_cast<double>(bytes);
  state.counters["x_line_rate"] =
      benchmark::Counter(static_cast<double>(bytes) / kLineRateBytesPerSecond, benchmark::Counter::kIsRate);
}

void BM_RawReadLoop(benchmark::State& state) {
  const std::string reply = LongReply();
  testsupport::PtyPair pty;
  const int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
  std::size_t total = 0;
  double cpu = 0;
  for (auto _ : state) {
    std::thread writer([&] { pty.WriteAll(reply); });
    const double start = ThreadCpuNs();
    std::size_t got = 0;
    char buffer[4096];
    while (got < reply.size()) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    cpu += ThreadCpuNs() - start;
    writer.join();
    total += got;
  }
  ::close(fd);
  Report(state, total, cpu);
}

// Reads the reply line by line with `readLine` over the link opened on a pty.
template <typename ReadLine>
void ReadLinesOverTheLink(benchmark::State& state, ReadLine readLine) {
  const std::string reply = LongReply();
  testsupport::PtyPair pty;
  devicelink::ConnectionSettings settings;
  settings.port = pty.SlavePath();
  settings.baud = 115200;
  devicelink::ApplyConnectionSettings(settings);
  if (devicelink::CommsOpenPort(0) != 0) {
    state.SkipWithError("cannot open the pseudo-terminal");
    return;
  }
  std::size_t total = 0;
  double cpu = 0;
  std::string line;
  for (auto _ : state) {
    std::thread writer([&] { pty.WriteAll(reply); });
    const double start = ThreadCpuNs();
    std::size_t got = 0;
    while (got < reply.size()) {
      if (!readLine(line)) break;
      got += line.size() + 2;  // the CR LF the reader drops
    }
    cpu += ThreadCpuNs() - start;
    writer.join();
    total += got;
  }
  devicelink::CommsClosePort();
  Report(state, total, cpu);
}

void BM_LinkReadLines(benchmark::State& state) {
  ReadLinesOverTheLink(state, [](std::string& line) { return devicelink::CommsReadLine(line, 128, 1000) == 0; });
}

void BM_SessionReadLines(benchmark::State& state) {
  devicelink::LinkSession link;
  ReadLinesOverTheLink(
      state, [&link](std::string& line) { return link.ReadLine(line, 128, 1000) == devicelink::LinkResult::Ok; });
}

BENCHMARK(BM_RawReadLoop)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkReadLines)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionReadLines)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
