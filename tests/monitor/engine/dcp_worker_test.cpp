// The DCP monitor worker against the simulated v3 host on a pseudo-terminal
// and a driven clock: set-up by firmware, initial reads, the timed refresh,
// a silent host, tasks in the rounds and the stop sequence.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <functional>
#include <thread>

#include "devicelink/debug/debug_log.h"
#include "devicelink/link/port_lock.h"
#include "devicelink/shared/problem_table.h"
#include "monitor/engine/dcp/dcp_globals.h"
#include "monitor/engine/dcp/dcp_worker.h"
#include "sysdef/model/system_compiler.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/monitor/engine/memory_tree_view.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_host_v3_monitor.h"

namespace monitor {
namespace {

class RecordingReport final : public DcpReport {
public:
  explicit RecordingReport(DcpThreadParams& p) : params_(p) {}
  void RefreshViews() override {
    {
      std::lock_guard lock(mutex_);
      pendingAtRefresh.push_back(params_.pending.load());
    }
    if (onRefresh) onRefresh();
  }
  void WorkerEnded() override { ended = true; }
  std::vector<uint32_t> PendingAtRefresh() {
    std::lock_guard lock(mutex_);
    return pendingAtRefresh;
  }
  std::atomic<bool> ended{false};
  // Run on the worker's thread after each refresh; set before the start.
  std::function<void()> onRefresh;

private:
  DcpThreadParams& params_;
  std::mutex mutex_;
  std::vector<uint32_t> pendingAtRefresh;
};

class ConsoleText final : public devicelink::ConsoleSink {
public:
  void Open(const std::string&) override {}
  void Close() override {}
  void Write(const std::string& text) override {
    std::lock_guard lock(mutex_);
    text_ += text;
  }
  int Count(const std::string& what) {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (std::size_t at = text_.find(what); at != std::string::npos; at = text_.find(what, at + 1)) ++n;
    return n;
  }

private:
  std::mutex mutex_;
  std::string text_;
};

struct Firmware {
  const char* text;
  uint32_t number;
  int word;
};
constexpr Firmware k3291{"v3.29", 204033, 0x031D};

class DcpWorkerTest : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    clock_.SetRealPollSlice(5);
    SetBaseStartupStep(0);
  }
  void TearDown() override {
    Stop();
    LinkMonitorMode() = false;
    devicelink::SetConsoleSink(nullptr);
    devicelink::SetConsoleState(0);
    LinkTest::TearDown();
  }
  void Start(testsupport::SimUnit& unit, testsupport::SimHostV3Monitor& host, Firmware fw = k3291) {
    host.Attach(unit);
    Open(unit, devicelink::DeviceType::HostV3);
    params_.capturedView = &captured_;
    params_.liveView = &live_;
    params_.report = &report_;
    params_.unitVersionText = fw.text;
    params_.unitVersionNumber = fw.number;
    params_.unitVersionWord = fw.word;
    worker_ = std::thread([this] { DcpMonitorThread(params_); });
  }
  void Stop() {
    params_.stop = 1;
    if (worker_.joinable()) worker_.join();
  }
  // Moves the driven clock on while waiting (really) for the condition.
  bool WaitFor(const std::function<bool()>& condition, uint32_t stepMs = 0, int realMs = 20000) {
    for (int i = 0; i < realMs / 2; ++i) {
      if (condition()) return true;
      if (stepMs) clock_.Advance(stepMs);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
  }
  static std::vector<std::string> Sent(const testsupport::SimUnit& unit) {
    std::vector<std::string> out;
    for (const std::string& c : unit.Commands())
      if (!c.empty() && c != "hello") out.push_back(c);
    return out;
  }
  // The commands before the first "global" (the set-up).
  static std::vector<std::string> SetUpCommands(const testsupport::SimUnit& unit) {
    std::vector<std::string> out;
    for (const std::string& c : Sent(unit)) {
      if (c == "global") break;
      out.push_back(c);
    }
    return out;
  }

  testsupport::FakeClock clock_;
  testsupport::ScopedClock scoped_{clock_};
  testsupport::ScriptedMessageBoxes boxes_;
  MemoryTreeView captured_, live_;
  DcpThreadParams params_;
  RecordingReport report_{params_};
  std::thread worker_;
};

// A user who closes the monitor at once may do so before its thread runs.
TEST_F(DcpWorkerTest, AStopAskedBeforeTheWorkerRunsEndsItWithoutAWarning) {
  testsupport::SimHostV3Monitor host;  // outlives the unit that answers by its rules
  testsupport::SimUnit unit(testsupport::HostRules());
  params_.stop = 1;
  Start(unit, host);
  EXPECT_TRUE(WaitFor([&] { return report_.ended.load(); }, 100, 5000));
}

TEST_F(DcpWorkerTest, SetUpAndThePeriodicMonitorCommandFollowTheFirmware) {
  struct Case {
    Firmware fw;
    std::vector<std::string> setUp;
    std::string periodic;  // "" none
  };
  const std::vector<std::string> full = {"host monitor = 0", "host monitor = 0", "host monitor = 1", "host monitor = 1",
                                         "base poll 3"};
  std::vector<std::string> withP2h = full;
  withP2h.insert(withP2h.begin(), "p2h");
  const std::vector<std::string> noBasePoll(full.begin(), full.end() - 1);
  for (const Case& c : {Case{k3291, withP2h, "host monitor = 32652"},
                        Case{{"v3.29", 204032, 0x031D}, withP2h, "host monitor = 326"},
                        Case{{"v3.26", 203264, 0x031A}, full, "host monitor = 326"},
                        Case{{"v3.11", 199424, 0x030B}, full, "host monitor = 2"},
                        Case{{"v3.10", 199168, 0x030A}, noBasePoll, "host monitor = 2"},
                        Case{{"v3.00", 196608, 0x0300}, noBasePoll, ""}}) {
    testsupport::SimHostV3Monitor host;  // outlives the unit that answers by its rules
    testsupport::SimUnit unit(testsupport::HostRules());
    Start(unit, host, c.fw);
    if (!c.periodic.empty()) {
      EXPECT_TRUE(unit.WaitForCommand(c.periodic, 20000)) << c.fw.text;
    } else {
      EXPECT_TRUE(WaitFor([&] { return host.Polls() >= 2; }, 100)) << c.fw.text;
    }
    Stop();
    EXPECT_EQ(SetUpCommands(unit), c.setUp) << c.fw.text << " " << c.fw.number;
    const std::vector<std::string> sent = Sent(unit);
    const bool periodicSent =
        std::any_of(sent.begin(), sent.end(), [](const std::string& s) { return s.rfind("host monitor = ", 0) == 0 && s.back() != '0' && s.back() != '1'; });
    EXPECT_EQ(periodicSent, !c.periodic.empty()) << c.fw.text;
    LinkTest::TearDown();
    LinkTest::SetUp();
    params_.stop = 0;
  }
}

TEST_F(DcpWorkerTest, InitialReadsInOrderThenTheLoadedMask) {
  testsupport::SimHostV3Monitor host;  // outlives the unit that answers by its rules
  testsupport::SimUnit unit(testsupport::HostRules());
  Start(unit, host);
  ASSERT_TRUE(unit.WaitForCommand("host monitor = 32652", 20000));
  Stop();
  std::vector<std::string> reads;
  bool started = false;
  for (const std::string& c : Sent(unit)) {
    if (c == "host monitor = 32652") break;
    started = started || c == "global";
    if (started && c != "global") reads.push_back(c);
  }
  EXPECT_EQ(reads, (std::vector<std::string>{"show nets", "show cards", "show units", "show rssi", "show vbatt",
                                             "show temp", "show di", "show do", "show ai", "show diag"}));
  const std::vector<uint32_t> pending = report_.PendingAtRefresh();
  ASSERT_FALSE(pending.empty());
  EXPECT_EQ(pending.front(), kDcpLoadedMask);
  EXPECT_TRUE(report_.ended);
  EXPECT_EQ(params_.engine.load(), nullptr);
}

TEST_F(DcpWorkerTest, AFailingShowNetsSkipsTheOtherReadsAndTheRoundsStillRun) {
  testsupport::SimHostV3Monitor host;  // outlives the unit that answers by its rules
  testsupport::SimUnit unit(testsupport::HostRules());
  host.SetReply("show nets", "");
  Start(unit, host);
  // The driven clock makes the polls due at once, while the round's reads go
  // at the line's own pace: wait for both, as a busy machine slows the reads.
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<std::string> sent = Sent(unit);
    const auto nets = std::find(sent.begin(), sent.end(), "show nets");
    return host.Polls() >= 3 && nets != sent.end() && std::find(nets, sent.end(), "show diag") != sent.end();
  }, 200));
  Stop();
  const std::vector<std::string> sent = Sent(unit);
  const auto nets = std::find(sent.begin(), sent.end(), "show nets");
  ASSERT_NE(nets, sent.end());
  EXPECT_EQ(*(nets + 1), "host monitor = 32652");
  // No initial read refreshed the views, and the first round read the
  // categories of the start mask.
  EXPECT_TRUE(report_.PendingAtRefresh().empty() || report_.PendingAtRefresh().front() != kDcpLoadedMask);
  EXPECT_NE(std::find(nets, sent.end(), "show diag"), sent.end());
}

TEST_F(DcpWorkerTest, TheTimedRefreshFollowsTheSizeOfTheLoadedSystem) {
  for (int units : {80, 0}) {
    // The host first: the unit, which answers by its rules, goes before it.
    testsupport::SimHostV3Monitor host;
    testsupport::SimUnit unit(testsupport::HostRules());
    std::mutex mutex;
    std::vector<std::time_t> stamps;
    params_.loadedUnits = units;
    Start(unit, host);
    // Over the host's own rule: the first stamp may be missed, the gaps count.
    unit.AddRule({"host monitor = 32652", "", testsupport::SimRule::Match::Exact,
                  [&](testsupport::SimUnit&, const std::string&) {
                    std::lock_guard lock(mutex);
                    stamps.push_back(clock_.Now());
                    return std::string();
                  },
                  -1});
    ASSERT_TRUE(WaitFor([&] {
      std::lock_guard lock(mutex);
      return stamps.size() >= 3;
    }, 200));
    Stop();
    const long every = units / 8 + 30;
    std::lock_guard lock(mutex);
    for (std::size_t i = 1; i < stamps.size(); ++i) {
      // A stamp is taken when the simulated host reads the command, which
      // can trail the worker's send by a tick of the clock on a busy machine.
      EXPECT_GE(stamps[i] - stamps[i - 1], every - 2) << units;
      // The clock runs on while the round that sees the moment finishes;
      // below 40 either way, so the two sizes stay apart.
      EXPECT_LE(stamps[i] - stamps[i - 1], every + 8) << units;
    }
    LinkTest::TearDown();
    LinkTest::SetUp();
    params_.stop = 0;
  }
}

TEST_F(DcpWorkerTest, ASilentHostIsReopenedTwiceThenGivenUpWithTheStopSequence) {
  ConsoleText console;
  devicelink::SetConsoleSink(&console);
  devicelink::SetConsoleState(1);
  testsupport::SimHostV3Monitor host;  // outlives the unit that answers by its rules
  testsupport::SimUnit unit(testsupport::HostRules());
  host.SetSilent(true);
  // The monitor holds the console, so reopening the port keeps it.
  params_.consoleOpen = true;
  boxes_.Expect("Cannot communicate with host");
  Start(unit, host);
  ASSERT_TRUE(WaitFor([&] { return report_.ended.load(); }, 0, 60000)) << [&] {
    std::string all;
    for (const std::string& c : Sent(unit)) all += c + " | ";
    return all + " reO " + std::to_string(console.Count("[*reO]"));
  }();
  worker_.join();
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].text, "PROBLEM !\n\nCannot communicate with host.\n\nPlease check and retry");
  EXPECT_EQ(console.Count("[*reO]"), 2);
  EXPECT_EQ(console.Count("[*noC]"), 1);
  // The stop sequence after the last poll: three "host monitor = 0", then "p2h".
  std::vector<std::string> sent = Sent(unit);
  const auto lastPoll = std::find(sent.rbegin(), sent.rend(), "poll").base();
  std::vector<std::string> tail(lastPoll, sent.end());
  ASSERT_GE(tail.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.begin() + 4),
            (std::vector<std::string>{"host monitor = 0", "host monitor = 0", "host monitor = 0", "p2h"}));
  EXPECT_LE(std::count_if(tail.begin(), tail.end(), [](const std::string& s) { return s.find('\x03') != std::string::npos; }), 4);
}

TEST_F(DcpWorkerTest, QueuedTasksGoOutInTheRoundsAndTheHostsOutcomeDecides) {
  testsupport::SimHostV3Monitor host;  // outlives the unit that answers by its rules
  testsupport::SimUnit unit(testsupport::HostRules());
  host.SetTaskReply("Binary_task ");
  Start(unit, host);
  ASSERT_TRUE(unit.WaitForCommand("host monitor = 32652", 20000));
  DcpMonitorEngine* engine = params_.engine.load();
  ASSERT_NE(engine, nullptr);
  engine->QueueTextTask(3, 5, 0, "hibernate", "1", true, 0);
  ASSERT_TRUE(WaitFor([&] { return !host.Tasks().empty(); }, 100)) << [&] {
    std::string all;
    for (const std::string& c : Sent(unit)) all += c + " | ";
    return all;
  }();
  ASSERT_TRUE(WaitFor([&] { return engine->QueuedTasks() == 0; }, 100));
  Stop();
  const std::vector<uint8_t> payload = host.Tasks()[0].payload;
  ASSERT_GE(payload.size(), 7u);
  EXPECT_EQ(payload[0], kTaskPacketType);
  EXPECT_EQ(payload[1], 3);
  EXPECT_EQ(payload[2], 5);
}

}  // namespace
}  // namespace monitor

namespace monitor {
namespace {

// The rounds sweep a unit on the air once the command ring is idle: its
// battery thresholds are asked for through the host.
TEST_F(DcpWorkerTest, TheRoundsSweepAUnitOnTheAir) {
  testsupport::SimHostV3Monitor host;  // outlives the unit that answers by its rules
  testsupport::SimUnit unit(testsupport::HostRules());
  host.SetSelectOk(true);
  // Room in the host for the answer.
  host.SetPending(0, 2000);
  host.SetListing("show nets", "Network 2 Gateway\r\n");
  host.SetListing("show units", "Net 1 Unit 1 FW=3.29 state=129 ESN=0001000000000001\r\n"
                                "Net 2 Unit 4 FW=3.35 state=129 im=00:02003C ESN=0776000000000123\r\n");
  Start(unit, host);
  ASSERT_TRUE(WaitFor([&] { return unit.CountCommand("batt fail get") > 0; }, 100, 8000));
  Stop();
  const std::vector<std::string> commands = host.UnitCommands();
  const auto get = std::find(commands.begin(), commands.end(), "batt fail get");
  ASSERT_NE(get, commands.end());
  ASSERT_GE(get - commands.begin(), 2);
  EXPECT_EQ(*(get - 2), "net 2");
  EXPECT_EQ(*(get - 1), "unit 4");
}

// The allowed units of a network, asked for by the request word, go into
// the list as the base lists them; the request is answered with a refresh
// and can be asked again.
class AllowedList final : public DcpAllowedUnitsView {
public:
  int Network() const override { return 2; }
  void InsertUnit(int position, const std::string& esn) override {
    std::lock_guard lock(mutex_);
    rows.insert(position < 0 || position > static_cast<int>(rows.size()) ? rows.end() : rows.begin() + position, esn);
  }
  std::vector<std::string> Rows() {
    std::lock_guard lock(mutex_);
    return rows;
  }

private:
  std::mutex mutex_;
  std::vector<std::string> rows;
};

TEST_F(DcpWorkerTest, TheRequestWordReadsTheAllowedUnitsIntoTheList) {
  testsupport::SimHostV3Monitor host;  // outlives the unit that answers by its rules
  testsupport::SimUnit unit(testsupport::HostRules());
  host.SetSelectOk(true);
  host.SetReply("show allowed", "Net 2 ESN 0 (Unit 11) = 0002000000000011\r\n"
                                "Net 2 ESN 1 (Unit 12) = 0002000000000012\r\nTotal=2\r\n");
  AllowedList list;
  Start(unit, host);
  ASSERT_TRUE(WaitFor([&] { return params_.engine.load() != nullptr && host.Polls() >= 1; }, 100));
  const std::size_t refreshes = report_.PendingAtRefresh().size();
  params_.allowedUnits = &list;
  params_.request |= kRequestAllowedUnits;
  ASSERT_TRUE(WaitFor([&] { return (params_.request.load() & kRequestAllowedUnits) == 0; }, 100)) << [&] {
    std::string t;
    for (const std::string& c : Sent(unit)) t += c + "|";
    return t;
  }();
  EXPECT_EQ(list.Rows(), (std::vector<std::string>{"0002000000000011", "0002000000000012"}));
  EXPECT_GT(report_.PendingAtRefresh().size(), refreshes);
  params_.request |= kRequestAllowedUnits;
  ASSERT_TRUE(WaitFor([&] { return (params_.request.load() & kRequestAllowedUnits) == 0; }, 100));
  Stop();
  EXPECT_EQ(unit.CountCommand("show allowed"), 2);
  EXPECT_EQ(list.Rows().size(), 4u);
}

// A window's timer takes the port for a moment when it is free, to look at
// the link (FreePortGuard). The worker's own look at the link state between
// two exchanges waits for that holder like an exchange does: reaching past
// it stops a debug build ("touched while another thread holds the port").
// The port is taken right after the last initial read's refresh, where the
// worker holds nothing and looks at the pass-through state next.
TEST_F(DcpWorkerTest, BetweenExchangesTheWorkerWaitsForAWindowThatTookTheFreePort) {
  testsupport::SimHostV3Monitor host;  // outlives the unit that answers by its rules
  testsupport::SimUnit unit(testsupport::HostRules());
  std::atomic<bool> handOver{false}, taken{false}, release{false}, workerHeldPort{false};
  std::thread window([&] {
    while (!handOver.load() && !release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (release.load()) return;
    const devicelink::FreePortGuard port;
    if (!port.Free()) return;
    taken = true;
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  // Whatever ends the test, the worker and the window end before what they use.
  struct Finally {
    std::function<void()> run;
    ~Finally() { run(); }
  } finish{[&] {
    release = true;
    if (window.joinable()) window.join();
    Stop();
  }};
  report_.onRefresh = [&] {
    if (handOver.load()) return;
    const std::vector<std::string> sent = Sent(unit);
    if (sent.empty() || sent.back() != "show diag") return;
    workerHeldPort = devicelink::CommsPortLock().HeldByThisThread();
    handOver = true;
    // The worker goes on only once the window holds the port.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!taken.load() && !release.load() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  Start(unit, host);
  const bool handed = WaitFor([&] { return taken.load(); }, 0, 20000);
  // The hold gives the worker time to run on to its next look at the link;
  // it waits there and sends nothing meanwhile. A worker that reached past
  // the holder has stopped the program by now.
  const std::size_t sentWhileHeld = Sent(unit).size();
  if (handed) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::size_t sentAfterHold = Sent(unit).size();
  release = true;
  window.join();
  ASSERT_TRUE(handed) << "the last initial read's refresh never came with the port free";
  EXPECT_FALSE(workerHeldPort.load());
  EXPECT_EQ(sentAfterHold, sentWhileHeld);
  // Released, the rounds go on.
  EXPECT_TRUE(unit.WaitForCommand("host monitor = 32652", 20000));
  Stop();
  EXPECT_TRUE(report_.ended.load());
}

// A loaded system logs serial data, which hosts up to 3.29.17 cannot.
TEST_F(DcpWorkerTest, AHostTooOldToLogSerialDataIsAProblem) {
  sysdef::SystemCompiler model;
  model.loadState = sysdef::kLoaded;
  for (const Firmware& fw : {Firmware{"v3.29", 204049, 0x031D}, Firmware{"v3.29", 204050, 0x031D}}) {
    devicelink::ProblemSet(4, 7, fw.number == 204049 ? 0 : 1);
    testsupport::SimHostV3Monitor host;  // outlives the unit that answers by its rules
    testsupport::SimUnit unit(testsupport::HostRules());
    params_.model = &model;
    Start(unit, host, fw);
    ASSERT_TRUE(WaitFor([&] { return params_.engine.load() != nullptr; }, 100));
    Stop();
    EXPECT_EQ(devicelink::ProblemTest(4, 7), fw.number == 204049 ? 1 : 0) << fw.number;
    LinkTest::TearDown();
    LinkTest::SetUp();
    params_.stop = 0;
  }
  params_.model = nullptr;
  devicelink::ProblemSet(4, 7, 0);
}

}  // namespace
}  // namespace monitor
