// A 100-packet capture written into a simulated v3 host, and read back,
// with the line modelled at its real rate: every byte either way costs the
// simulated host its ten bit times. The write runs in-process on a clock
// that skips the waits the exchange requires (the pauses after each erase
// and each block read, the restart's count-down), so what remains is line
// time plus our own overhead.
//
// Counters:
//   wire_Bps   bytes on the line (both ways) per second
//   limit_Bps  bytes per second the line carries: rate / 10
//   of_limit   wire_Bps / limit_Bps (target: at least 0.8)
//   packets_of_limit  the same for the packet phase alone (the erase and
//                     restart commands go out character by character with
//                     their echo awaited, which no line rate helps)
//   steps_per_packet  Saving dialog steps of the packet phase per packet
//                     (one per packet, plus the restart and reconnect)
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "devicelink/link/binary_frame.h"
#include "devicelink/link/connection.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "sysdef/host/capture_reader.h"
#include "sysdef/capture/host_capture.h"
#include "sysdef/capture/host_packet.h"
#include "bench/support/skip_required_waits.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/host_action_rules.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_host_v3.h"
#include "unitsetup/capture/capture_write.h"

namespace {

constexpr int kPackets = 100;

class QuietHost final : public capture::CaptureWriteHost {
public:
  void ShowHostSystem(const std::string&, const std::string&) override {}
  bool ReconnectAndIdentify() override { return true; }  // the bench measures the write itself
  bool ConnectedHostV3() override { return true; }
  std::string ConnectedEsn() override { return "0769000000004321"; }
};

// Counts the packet phase's steps, and marks the line's bytes and the time
// where that phase starts and where its last packet was acknowledged.
class CountedProgress final : public capture::CaptureWriteProgress {
public:
  explicit CountedProgress(testsupport::SimUnit& unit) : unit_(unit) {}
  void Text(const std::string&) override {}
  void Range(int) override {
    steps = 0;
    Mark(from);
  }
  void Step() override {
    if (++steps == kPackets) Mark(to);
  }
  struct Point {
    std::chrono::steady_clock::time_point when;
    uint64_t bytes = 0;
  };
  int steps = 0;
  Point from, to;

private:
  void Mark(Point& p) {
    p.when = std::chrono::steady_clock::now();
    p.bytes = unit_.BytesIn() + unit_.BytesOut();
  }
  testsupport::SimUnit& unit_;
};

sysdef::HostPacketList Capture() {
  std::vector<uint8_t> content(kPackets * sysdef::kCaptureBlockData - 2);
  uint32_t seed = 7;
  for (auto& b : content) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  sysdef::HostPacketList packets;
  sysdef::AppendSectionPackets(packets, sysdef::kSectionArchive, content, 0);
  return packets;
}

void Open(testsupport::SimUnit& unit, uint32_t rate) {
  devicelink::ResetLinkState();
  devicelink::FrameReceiverOfLink().Reset();
  devicelink::ConnectionSettings s;
  s.port = unit.Path();
  s.deviceType = devicelink::DeviceType::HostV3;
  s.linkType = devicelink::DeviceType::HostV1;
  s.baud = rate;
  devicelink::ApplyConnectionSettings(s);
  devicelink::CommsOpenPort(0);
}

void Report(benchmark::State& state, double wireBytes, double seconds, double rate) {
  const double limit = rate / 10.0;
  state.counters["wire_Bps"] = wireBytes / seconds;
  state.counters["limit_Bps"] = limit;
  state.counters["of_limit"] = wireBytes / seconds / limit;
  state.SetIterationTime(seconds);
}

void BM_CaptureWrite(benchmark::State& state) {
  const uint32_t rate = static_cast<uint32_t>(state.range(0));
  const sysdef::HostPacketList packets = Capture();
  for (auto _ : state) {
    testsupport::SimHostV3 store;
    testsupport::SimUnit unit(testsupport::SimDialect::Host().With(
        testsupport::HostRestartRules(testsupport::RadioHostBanner("v3.10"))));
    store.Attach(unit);
    benchsupport::SkipRequiredWaits clock;
    testsupport::ScopedClock scoped(clock);
    Open(unit, rate);
    unit.SetLineTiming(true);
    capture::CaptureWriteJob job;
    job.packets = &packets;
    job.systemName = "Bench";
    job.systemVersion = "20240101_120000";
    job.hostVersion = "v3.10";
    QuietHost host;
    CountedProgress progress(unit);
    const auto start = std::chrono::steady_clock::now();
    const capture::CaptureWriteResult result = capture::WriteHostCapture(job, host, progress);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    devicelink::CommsClosePort();
    if (result.outcome != capture::WriteOutcome::Written || store.Written().size() != packets.size()) {
      state.SkipWithError("the write did not succeed");
      return;
    }
    state.counters["steps_per_packet"] = static_cast<double>(progress.steps - 2) / kPackets;
    // The packets alone, without the echoed erase and restart commands.
    const double packetSeconds = std::chrono::duration<double>(progress.to.when - progress.from.when).count();
    state.counters["packets_of_limit"] =
        static_cast<double>(progress.to.bytes - progress.from.bytes) / packetSeconds / (rate / 10.0);
    Report(state, static_cast<double>(unit.BytesIn() + unit.BytesOut()), seconds, rate);
  }
}
BENCHMARK(BM_CaptureWrite)->Arg(115200)->Arg(9600)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_CaptureReadBack(benchmark::State& state) {
  const uint32_t rate = static_cast<uint32_t>(state.range(0));
  const sysdef::HostPacketList packets = Capture();
  std::vector<std::vector<uint8_t>> kept;
  for (const sysdef::HostPacket& p : packets) kept.push_back(sysdef::KeptCaptureBlock(p));
  for (auto _ : state) {
    testsupport::SimHostV3 store(kept);
    testsupport::SimUnit unit(testsupport::SimDialect::Host());
    store.Attach(unit);
    benchsupport::SkipRequiredWaits clock;
    testsupport::ScopedClock scoped(clock);
    Open(unit, rate);
    unit.SetLineTiming(true);
    sysdef::CaptureBlockList blocks;
    const auto start = std::chrono::steady_clock::now();
    int last = -1;
    {
      devicelink::LinkSession link;
      last = sysdef::ReadHostCapture(link, sysdef::kSectionArchive, sysdef::kReadCollect, 0, kPackets, blocks);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    devicelink::CommsClosePort();
    if (last != kPackets - 1 || blocks.size() != packets.size()) {
      state.SkipWithError("the read did not bring every block back");
      return;
    }
    Report(state, static_cast<double>(unit.BytesIn() + unit.BytesOut()), seconds, rate);
  }
}
BENCHMARK(BM_CaptureReadBack)->Arg(115200)->Arg(9600)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
