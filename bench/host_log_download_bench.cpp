// Downloading 200 pages of a host's log with the line modelled at its real
// rate: every byte the host sends (the echo of "show log N" and its reply)
// costs its bit time, 10 bits a byte. The download worker runs as the
// dialog runs it, into a log folder of its own.
//
// Counters:
//   page_Bps     page-line bytes (1,061 a page) stored per second
//   limit_Bps    page-line bytes per second the line allows when it carries
//                nothing but "show log N" exchanges
//   of_limit     page_Bps / limit_Bps (target: at least 0.8)
//   estimate_s   "Time to Download" shown after 4 pages
//   remaining_s  the time the rest of the download really took
//   of_remaining estimate_s / remaining_s (target: within 10% of 1)
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "devicelink/link/connection.h"
#include "devicelink/link/link_state.h"
#include "monitor/hostlogs/host_logs_dlg.h"
#include "monitor/logs/log_download.h"
#include "tests/support/simunit/host_log_rules.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPages = 200;

std::string PageReply(const testsupport::SimLogHost& host, unsigned page) {
  const std::string line = host.PageLine(page);
  std::string reply = "Log Page " + std::to_string(page) + "\r\n";
  for (int i = 0; i < 33; ++i) reply += line.substr(5 + 32 * static_cast<std::size_t>(i), 32) + "\r\n";
  return reply + "ok\r\n";
}

class TimedSink final : public hostlogs::DownloadSink {
public:
  // Called before each page and once at the end: the fifth call comes
  // after four pages, where the dialog's estimate starts from the rate.
  void Progress(int newPages, int) override {
    if (++seen_ == 5) {
      fourth_ = Clock::now();
      leftAtFourth_ = newPages;
    }
  }
  void Finished() override { end_ = Clock::now(); }
  void Failed() override { failed_ = true; }
  int seen_ = 0, leftAtFourth_ = 0;
  bool failed_ = false;
  Clock::time_point fourth_, end_;
};

void BM_DownloadAtLineRate(benchmark::State& state) {
  const double rate = static_cast<double>(state.range(0));
  const double lineBytesPerSecond = rate / 10.0;
  testsupport::SimLogHost host("0769000000000042");
  host.SetRing(kPages - 1);
  std::thread pacer;
  std::size_t exchangeBytes = 0;
  testsupport::SimUnit unit(host.Rules());
  // The reply goes out at the line's rate after the echo, which the line
  // carries first.
  unit.AddRule({"show log ", "", testsupport::SimRule::Match::Prefix,
                [&](testsupport::SimUnit& u, const std::string& command) {
                  if (pacer.joinable()) pacer.join();
                  if (command == "show log info") return std::string("Log Status: Next Log = 199 of 4095 :0\r\nok\r\n");
                  const std::string reply = PageReply(host, static_cast<unsigned>(std::atoi(command.c_str() + 9)));
                  const std::size_t echo = command.size() + 2;
                  exchangeBytes = echo + reply.size();
                  pacer = std::thread([&u, reply, echo, lineBytesPerSecond] {
                    const Clock::time_point start = Clock::now();
                    for (std::size_t at = 0; at < reply.size(); at += 64) {
                      const double bytes = static_cast<double>(echo + std::min(reply.size(), at + 64));
                      std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                                std::chrono::duration<double>(bytes / lineBytesPerSecond)));
                      u.Send(reply.substr(at, 64));
                    }
                  });
                  return std::string();
                },
                -1});
  devicelink::ConnectionSettings s;
  s.port = unit.Path();
  s.deviceType = devicelink::DeviceType::HostV3;
  s.linkType = devicelink::DeviceType::HostV3;
  s.baud = static_cast<uint32_t>(rate);
  devicelink::ApplyConnectionSettings(s);
  if (devicelink::CommsOpenPort(0) != 0) {
    state.SkipWithError("port did not open");
    return;
  }
  for (auto _ : state) {
    testsupport::TempFolder folder;
    ::mkdir(folder.File("download").c_str(), 0777);
    hostlogs::HostLogState logState;
    hostlogs::PreparedDownload files;
    {
      devicelink::LinkSession link;
      if (hostlogs::WorkOutNewPages(link, logState, folder.Path()) != 0) {
        state.SkipWithError("the host's log was not read");
        break;
      }
    }
    std::tm local{};
    if (hostlogs::PrepareDownload(logState, folder.Path(), "Logs extracted from Host bench\r\n", local, files) != 0) {
      state.SkipWithError("the download was not prepared");
      break;
    }
    hostlogs::LogDownloadArgs args;
    args.FirstPage = logState.FirstPage;
    args.LastPage = logState.LastPage;
    TimedSink sink;
    const Clock::time_point start = Clock::now();
    hostlogs::LogDownloadThread(args, logState, files, sink);
    if (pacer.joinable()) pacer.join();
    if (sink.failed_ || sink.seen_ != kPages + 1) {
      state.SkipWithError("the download did not complete");
      break;
    }
    const double seconds = std::chrono::duration<double>(sink.end_ - start).count();
    const double pageBytes = static_cast<double>(kPages) * 1061.0;
    const double limit = lineBytesPerSecond * 1061.0 / static_cast<double>(exchangeBytes);
    const double msToFourth = std::chrono::duration<double, std::milli>(sink.fourth_ - start).count();
    const double estimate = static_cast<double>(
        monitor::DownloadSecondsLeft(sink.leftAtFourth_, 4, static_cast<uint32_t>(msToFourth)));
    const double remaining = std::chrono::duration<double>(sink.end_ - sink.fourth_).count();
    state.counters["page_Bps"] = pageBytes / seconds;
    state.counters["limit_Bps"] = limit;
    state.counters["of_limit"] = pageBytes / seconds / limit;
    state.counters["estimate_s"] = estimate;
    state.counters["remaining_s"] = remaining;
    state.counters["of_remaining"] = estimate / remaining;
    state.SetIterationTime(seconds);
  }
  devicelink::CommsClosePort();
}
BENCHMARK(BM_DownloadAtLineRate)->Arg(38400)->Arg(115200)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
