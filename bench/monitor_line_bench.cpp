// Loading a 600-unit capture ("show capture") from the simulated v1 host
// with the line modelled at its real rate: 38400 baud, 10 bits a byte, so at
// most 3840 bytes a second reach the program. "x_line_limit" is the bytes
// the monitor took off the wire per second over that limit (target at least
// 0.8: the reader keeps the line busy); "x_writer" the same against the rate
// the simulated line achieved in the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "devicelink/link/connection.h"
#include "devicelink/link/link_state.h"
#include "monitor/engine/dcp/dcp_globals.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/v1/system_monitor_engine.h"
#include "tests/support/simunit/monitor_host_rules.h"
#include "tests/support/simunit/sim_host_v3_monitor.h"

namespace {

constexpr double kLineBytesPerSecond = 38400.0 / 10.0;
using Clock = std::chrono::steady_clock;

std::vector<testsupport::SimMonitorUnit> Units(int count) {
  std::vector<testsupport::SimMonitorUnit> units;
  for (int i = 0; i < count; ++i) {
    testsupport::SimMonitorUnit u;
    u.network = 1 + i / 150;
    u.id = 1 + i % 150;
    char esn[17];
    std::snprintf(esn, sizeof esn, "0753%012d", i + 1);
    u.esn = esn;
    u.cards = {753, i % 3 == 0 ? 826 : 0, 0, 0, 0, 0};
    units.push_back(u);
  }
  return units;
}

// Answers `command` with `text` at the line's rate, on a thread of its own
// (`pacer`, joined before the next answer) that starts after the command's
// echo; the seconds the writing took are added to `writerSeconds`.
void AnswerAtLineRate(testsupport::SimUnit& unit, const std::string& command, const std::string* text,
                      std::thread& pacer, std::atomic<double>& writerSeconds) {
  unit.AddRule({command, "", testsupport::SimRule::Match::Exact,
                [text, &pacer, &writerSeconds](testsupport::SimUnit& u, const std::string&) {
                  if (pacer.joinable()) pacer.join();
                  pacer = std::thread([&u, text, &writerSeconds] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    const Clock::time_point start = Clock::now();
                    for (std::size_t at = 0; at < text->size(); at += 64) {
                      const auto due = start + std::chrono::duration<double>(static_cast<double>(at) / kLineBytesPerSecond);
                      std::this_thread::sleep_until(due);
                      u.Send(text->substr(at, 64));
                    }
                    writerSeconds = writerSeconds + std::chrono::duration<double>(Clock::now() - start).count();
                  });
                  return std::string();
                },
                -1});
}

// The program's port opened on the simulated unit's line at 38400 baud.
bool OpenLine(const testsupport::SimUnit& unit, devicelink::DeviceType type) {
  devicelink::ConnectionSettings s;
  s.port = unit.Path();
  s.deviceType = type;
  s.linkType = type;
  s.baud = 38400;
  devicelink::ApplyConnectionSettings(s);
  return devicelink::CommsOpenPort(0) == 0;
}

void BM_LoadCaptureAtLineRate(benchmark::State& state) {
  testsupport::SimMonitorHost host;
  host.SetSystem({{1, 0, ""}, {2, 0, ""}, {3, 0, ""}, {4, 0, ""}}, Units(600));
  const std::string listing = host.CaptureListing();
  std::atomic<double> writerSeconds{0};
  std::thread pacer;
  testsupport::SimUnit unit(testsupport::HostRules());
  // The listing goes out at the line's rate, after the command's echo.
  AnswerAtLineRate(unit, "show capture", &listing, pacer, writerSeconds);
  if (!OpenLine(unit, devicelink::DeviceType::HostV1)) {
    state.SkipWithError("port did not open");
    return;
  }
  double seconds = 0;
  int units = 0;
  for (auto _ : state) {
    writerSeconds = 0;
    monitor::MonitorContext context;
    context.unitVersion = "v1.86";
    monitor::SystemMonitorEngine engine(new sysdef::SystemTree, context);
    const Clock::time_point start = Clock::now();
    if (engine.ReadCapture() != 0) state.SkipWithError("capture not read");
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    units = 0;
    for (int n = 0; n < engine.Tree()->NetworkCount(); ++n) units += engine.Tree()->NetworkAt(n)->UnitCount();
    if (pacer.joinable()) pacer.join();
  }
  devicelink::CommsClosePort();
  const double bytes = static_cast<double>(listing.size()) * static_cast<double>(state.iterations());
  const double rate = bytes / seconds;
  state.counters["units"] = units;
  state.counters["bytes_per_s"] = rate;
  state.counters["x_line_limit"] = rate / kLineBytesPerSecond;
  state.counters["x_writer"] = rate / (static_cast<double>(listing.size()) / writerSeconds.load());
}
BENCHMARK(BM_LoadCaptureAtLineRate)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The DCP monitor's initial reads of a v3 system of 2 networks and 600 units
// from the simulated v3 host at 38400 baud, every listing paced at the
// line's rate: the same two ratios as above, over the bytes of all listings.
std::string DcpListing(const char* kind, int networks, int perNetwork) {
  std::string out;
  char line[160];
  for (int n = 1; n <= networks; ++n) {
    for (int i = 0; i < perNetwork; ++i) {
      const int id = i % 254 + 1;
      const long long esn = n * 100000LL + i + 1;
      if (std::string(kind) == "show units")
        std::snprintf(line, sizeof line, "Net %d Unit %d FW=3.35 via %d state=%d ESN=%016lld\r\n", n, id, id > 1 ? 1 : 0,
                      n == 1 && id == 1 ? 129 : 128, esn);
      else
        std::snprintf(line, sizeof line, "Net %d Unit %d Cards 776|000|000|000|000|000 ESN=%016lld\r\n", n, id, esn);
      out += line;
    }
  }
  return out + "Total=" + std::to_string(networks * perNetwork) + "\r\nok\r\n";
}

void BM_DcpInitialReadsAtLineRate(benchmark::State& state) {
  testsupport::SimHostV3Monitor host;
  const std::vector<std::pair<std::string, std::string>> listings = {
      {"show nets", "Network 2 Gateway\r\nTotal=1\r\nok\r\n"},
      {"show cards", DcpListing("show cards", 2, 300)},
      {"show units", DcpListing("show units", 2, 300)}};
  std::size_t listingBytes = 0;
  for (const auto& l : listings) listingBytes += l.second.size();
  std::atomic<double> writerSeconds{0};
  std::thread pacer;
  testsupport::SimUnit unit(testsupport::HostRules());
  host.Attach(unit);
  for (const auto& l : listings) AnswerAtLineRate(unit, l.first, &l.second, pacer, writerSeconds);
  if (!OpenLine(unit, devicelink::DeviceType::HostV3)) {
    state.SkipWithError("port did not open");
    return;
  }
  double seconds = 0;
  int units = 0;
  for (auto _ : state) {
    writerSeconds = 0;
    auto* tree = new sysdef::SystemTree;
    sysdef::AddNetwork(*tree, 1);
    sysdef::AddNetwork(*tree, 2);
    monitor::DcpMonitorEngine engine(tree);
    engine.SetVersion("v3.29", 204033);
    const Clock::time_point start = Clock::now();
    for (int category : {monitor::kDcpNets, monitor::kDcpCards, monitor::kDcpUnits})
      if (engine.ReadCategory(category) & monitor::kReadFailed) state.SkipWithError("listing not read");
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (pacer.joinable()) pacer.join();
    units = 0;
    for (int n = 0; n < tree->NetworkCount(); ++n) units += tree->NetworkAt(n)->UnitCount();
  }
  devicelink::CommsClosePort();
  const double bytes = static_cast<double>(listingBytes) * static_cast<double>(state.iterations());
  const double rate = bytes / seconds;
  state.counters["units"] = units;
  state.counters["bytes_per_s"] = rate;
  state.counters["x_line_limit"] = rate / kLineBytesPerSecond;
  state.counters["x_writer"] = rate / (static_cast<double>(listingBytes) / writerSeconds.load());
}
BENCHMARK(BM_DcpInitialReadsAtLineRate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One round of the DCP monitor's value listings (rssi, vbatt, temp, diag,
// di, do) of a 600-unit system (three networks of 200 below the base) from
// the simulated v3 host at 38400 baud, each listing paced at the line's
// rate: the same two ratios as above, over the bytes of the six listings.
std::string DcpValueListing(const std::string& command) {
  std::string out;
  char line[200];
  int count = 0;
  for (int n = 2; n <= 4; ++n) {
    for (int id = 1; id <= 200; ++id, ++count) {
      const long long esn = n * 100000LL + id;
      std::string value;
      if (command == "show rssi") value = "RSSI = -71:-80 (Age = 3 secs)";
      else if (command == "show vbatt") value = "voltage = 12.5 (OK) (Age = 3 secs)";
      else if (command == "show temp") value = "temperature = 21.5 (Age = 3 secs)";
      else if (command == "show diag") value = "Ltr 3.1:200 (2.100)";
      else if (command == "show di") value = "DI 1:1 = 1 transitions = 5 rate = 0.25";
      else value = "DO 1:2 F=0003";
      std::snprintf(line, sizeof line, "Net %d Unit %d ESN=%016lld %s\r\n", n, id, esn, value.c_str());
      out += line;
    }
  }
  return out + "Total=" + std::to_string(count) + "\r\nok\r\n";
}

// The tree of that system, as the units listing leaves it.
sysdef::SystemTree* ValuesTree() {
  auto* tree = new sysdef::SystemTree;
  sysdef::AddUnit(*sysdef::AddNetwork(*tree, 1), 1)->esnText = "0001000000000001";
  for (int n = 2; n <= 4; ++n) {
    sysdef::NetNode* net = sysdef::AddNetwork(*tree, n);
    for (int id = 1; id <= 200; ++id) {
      char esn[17];
      std::snprintf(esn, sizeof esn, "%016lld", n * 100000LL + id);
      sysdef::AddUnit(*net, id)->esnText = esn;
    }
  }
  return tree;
}

bool OpenV3(testsupport::SimUnit& unit) {
  devicelink::ConnectionSettings s;
  s.port = unit.Path();
  s.deviceType = devicelink::DeviceType::HostV3;
  s.linkType = devicelink::DeviceType::HostV3;
  s.baud = 38400;
  devicelink::ApplyConnectionSettings(s);
  return devicelink::CommsOpenPort(0) == 0;
}

void BM_DcpValuesRoundAtLineRate(benchmark::State& state) {
  testsupport::SimHostV3Monitor host;
  std::vector<std::pair<std::string, std::string>> listings;
  for (const char* c : {"show rssi", "show vbatt", "show temp", "show diag", "show di", "show do"})
    listings.emplace_back(c, DcpValueListing(c));
  std::size_t listingBytes = 0;
  for (const auto& l : listings) listingBytes += l.second.size();
  std::atomic<double> writerSeconds{0};
  std::thread pacer;
  testsupport::SimUnit unit(testsupport::HostRules());
  host.Attach(unit);
  for (const auto& l : listings) {
    const std::string* text = &l.second;
    unit.AddRule({l.first, "", testsupport::SimRule::Match::Exact,
                  [&, text](testsupport::SimUnit& u, const std::string&) {
                    if (pacer.joinable()) pacer.join();
                    pacer = std::thread([&u, text, &writerSeconds] {
                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                      const Clock::time_point start = Clock::now();
                      for (std::size_t at = 0; at < text->size(); at += 64) {
                        const auto due =
                            start + std::chrono::duration<double>(static_cast<double>(at) / kLineBytesPerSecond);
                        std::this_thread::sleep_until(due);
                        u.Send(text->substr(at, 64));
                      }
                      writerSeconds = writerSeconds + std::chrono::duration<double>(Clock::now() - start).count();
                    });
                    return std::string();
                  },
                  -1});
  }
  if (!OpenV3(unit)) {
    state.SkipWithError("port did not open");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    writerSeconds = 0;
    monitor::DcpMonitorEngine engine(ValuesTree());
    engine.SetVersion("v3.29", 204033);
    engine.statusRecords = 1;
    const Clock::time_point start = Clock::now();
    for (int category : {monitor::kDcpRssi, monitor::kDcpVbatt, monitor::kDcpTemp, monitor::kDcpDiag,
                         monitor::kDcpDi, monitor::kDcpDo})
      if (engine.ReadCategory(category) & monitor::kReadFailed) state.SkipWithError("listing not read");
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (pacer.joinable()) pacer.join();
  }
  devicelink::CommsClosePort();
  const double bytes = static_cast<double>(listingBytes) * static_cast<double>(state.iterations());
  const double rate = bytes / seconds;
  state.counters["bytes_per_s"] = rate;
  state.counters["x_line_limit"] = rate / kLineBytesPerSecond;
  state.counters["x_writer"] = rate / (static_cast<double>(listingBytes) / writerSeconds.load());
}
BENCHMARK(BM_DcpValuesRoundAtLineRate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One sweep pass over the 600 units on the air, every unit asked for its
// battery thresholds (one exchange per call, as each monitor round makes
// one call): the calls a pass takes and the time of one exchange. The pass
// at the prescribed pacing lasts calls x the round's length.
void BM_DcpSweepPass(benchmark::State& state) {
  testsupport::SimHostV3Monitor host;
  host.SetSelectOk(true);
  testsupport::SimUnit unit(testsupport::HostRules());
  host.Attach(unit);
  if (!OpenV3(unit)) {
    state.SkipWithError("port did not open");
    return;
  }
  monitor::LinkMonitorMode() = true;
  double seconds = 0;
  int calls = 0;
  for (auto _ : state) {
    sysdef::SystemTree* tree = ValuesTree();
    monitor::DcpMonitorEngine engine(tree);
    engine.freeMemory = 100000;
    for (int n = 1; n < tree->NetworkCount(); ++n)
      for (int u = 0; u < tree->NetworkAt(n)->UnitCount(); ++u) {
        monitor::DcpUnitFacts& f = engine.Facts(*tree->NetworkAt(n)->UnitAt(u));
        f.state = 129;
        f.imageBase = 0x2003C;
      }
    // The first call arms every unit and ends the empty first pass.
    engine.BatterySweep(true);
    engine.freeMemoryRefresh = 0;
    calls = 0;
    const Clock::time_point start = Clock::now();
    while (engine.freeMemoryRefresh == 0 && calls < 5000) {
      engine.BatterySweep(false);
      ++calls;
    }
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  monitor::LinkMonitorMode() = false;
  devicelink::CommsClosePort();
  state.counters["calls_per_pass"] = calls;
  state.counters["gets_sent"] = unit.CountCommand("batt fail get");
  state.counters["ms_per_exchange"] = 1000.0 * seconds / static_cast<double>(state.iterations()) / calls;
}
BENCHMARK(BM_DcpSweepPass)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
