// The v1 monitor worker against the simulated host on a pseudo-terminal:
// loading, the poll cycle's schedule, failures, keep-alive and the stop.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "monitor/engine/common/monitor_worker.h"
#include "monitor/engine/common/named_event.h"
#include "monitor/engine/v1/node_fields.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/monitor/engine/memory_tree_view.h"
#include "tests/support/simunit/monitor_host_rules.h"

namespace monitor {
namespace {

class RecordingSink final : public MonitorSink {
public:
  explicit RecordingSink(MonitorThreadParams& p) : params_(p) {}
  void RefreshViews() override {
    ++refreshes;
    if (onRefresh) onRefresh(*params_.engine.load());
  }
  void WorkerEnded() override {
    // Last of all: the engine is gone by now.
    endedWithEngine = params_.engine.load() != nullptr;
    ended = true;
  }
  std::function<void(SystemMonitorEngine&)> onRefresh;
  std::atomic<int> refreshes{0};
  std::atomic<bool> ended{false};
  bool endedWithEngine = true;

private:
  MonitorThreadParams& params_;
};

class MonitorWorkerTest : public devicelink::LinkTest {
protected:
  // The worker runs while the object Start returns lives. A test body keeps
  // it after its simulated host and unit and the locals the sink's callback
  // captures, so the worker stops before those go, on an ASSERT's early
  // return too: TearDown comes after the body's frame is gone.
  class Running {
  public:
    explicit Running(MonitorWorkerTest& test) : test_(test) {}
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    ~Running() { test_.Stop(); }

  private:
    MonitorWorkerTest& test_;
  };

  [[nodiscard]] Running Start(testsupport::SimUnit& unit, const std::string& version = "v1.86") {
    Open(unit, devicelink::DeviceType::HostV1);
    params_.capturedView = &captured_;
    params_.liveView = &live_;
    params_.sink = &sink_;
    params_.context.unitVersion = version;
    params_.context.controlMode = 4;
    NamedEvent::Open(kHurryUpEvent)->Reset();
    worker_ = std::thread([this] { SystemMonitorThread(params_); });
    return Running(*this);
  }
  void Stop() {
    params_.stop = 1;
    NamedEvent::Open(kHurryUpEvent)->Signal();
    if (worker_.joinable()) worker_.join();
  }
  void TearDown() override {
    Stop();
    LinkTest::TearDown();
  }
  bool WaitFor(const std::function<bool()>& condition, int ms = 10000) {
    for (int i = 0; i < ms / 5; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
  }
  // The commands between the n-th and the (n+1)-th "poll" (1-based).
  static std::vector<std::string> AfterPoll(const std::vector<std::string>& commands, int n) {
    std::vector<std::string> out;
    int polls = 0;
    for (const std::string& c : commands) {
      if (c == "poll") {
        ++polls;
        continue;
      }
      if (polls == n && !c.empty()) out.push_back(c);
    }
    return out;
  }

  testsupport::ScriptedMessageBoxes boxes_;
  MemoryTreeView captured_, live_;
  MonitorThreadParams params_;
  RecordingSink sink_{params_};
  std::thread worker_;
};

// A user who closes the monitor at once may do so before its thread runs.
TEST_F(MonitorWorkerTest, AStopAskedBeforeTheWorkerRunsEndsItWithoutAWarning) {
  testsupport::SimMonitorHost host;
  testsupport::SimUnit unit(host.Rules());
  params_.stop = 1;
  const Running running = Start(unit);
  EXPECT_TRUE(WaitFor([&] { return sink_.ended.load(); }, 5000));
}

TEST_F(MonitorWorkerTest, LoadsTwoNetworksWithTheSubNetworkUnderItsViaUnit) {
  testsupport::SimMonitorHost host;
  testsupport::SimUnit unit(host.Rules());
  host.SetPending(0);
  bool checked = false;
  sink_.onRefresh = [&](SystemMonitorEngine& engine) {
    if (sink_.refreshes != 8) return;
    // After the last category of the loading.
    checked = true;
    sysdef::SystemTree& tree = *engine.Tree();
    const TreeItem via = live_.Find("Unit 0753000000000102");
    ASSERT_NE(via, 0u);
    EXPECT_EQ(live_.Children(via), (std::vector<std::string>{"Network 2"}));
    EXPECT_TRUE(live_.Expanded(live_.Find("Network 1")));
    sysdef::UnitNode* a = tree.FindUnitByEsnText("0848000000000101");
    EXPECT_EQ(a->id, 1);
    ItemRecord* r = engine.RecordOf(kCapturedView, a->items[0]);
    ASSERT_TRUE(r && r->unit);
    EXPECT_EQ(r->unit->rssi1, -63);
    EXPECT_EQ(r->unit->voltage, 12345);
    EXPECT_EQ(r->unit->progress, 100);
    EXPECT_EQ(MappingValue(a->FindCard(0)->Io(2)), 5);
    EXPECT_EQ(engine.playback[2].value, 5);
    ItemRecord* di = engine.RecordOf(kCapturedView, a->FindCard(0)->Io(2).item);
    ASSERT_TRUE(di && di->io);
    EXPECT_EQ(di->io->count, 11);
    EXPECT_EQ(tree.FindUnitByEsnText("0753000000000201")->Owner()->id, 2);
  };
  const Running running = Start(unit);
  ASSERT_TRUE(WaitFor([&] { return host.Polls() >= 1; }));
  Stop();
  EXPECT_TRUE(checked);
  std::vector<std::string> loading;
  for (const std::string& c : unit.Commands()) {
    if (c == "poll") break;
    if (!c.empty() && c != "global" && c != "hello") loading.push_back(c);
  }
  EXPECT_EQ(loading, (std::vector<std::string>{"show capture", "show map", "show nets", "show cards", "show units",
                                               "show rssi", "show vbatt", "show temp", "show di", "show do"}));
  EXPECT_TRUE(sink_.ended);
  EXPECT_FALSE(sink_.endedWithEngine);
  EXPECT_EQ(captured_.Size(), 0u);  // the views are emptied at the stop
  EXPECT_EQ(live_.Size(), 0u);
}

TEST_F(MonitorWorkerTest, CardsAloneReadTheLiveCategoriesAndAFailedUnitsReadIsCarried) {
  testsupport::SimMonitorHost host;
  testsupport::SimUnit unit(host.Rules());
  // The loading's units read and poll 1's (from "host pc=1") fail; poll 2:
  // the units carried;
  // poll 3: cards alone.
  host.SetPollSequence({0x0F00, 0, 0x0040, 0});
  unit.AddRule({"show units", "Net 300 Unit 1\r\nTotal=1\r\nok\r\n", testsupport::SimRule::Match::Exact, nullptr, 2});
  const Running running = Start(unit);
  ASSERT_TRUE(WaitFor([&] { return host.Polls() >= 4; }));
  Stop();
  const std::vector<std::string> commands = unit.Commands();
  EXPECT_EQ(AfterPoll(commands, 1), (std::vector<std::string>{"host pc=1", "global", "show units"}));
  std::vector<std::string> second = AfterPoll(commands, 2);
  std::erase(second, "global");
  EXPECT_EQ(second, (std::vector<std::string>{"show units"}));
  std::vector<std::string> third = AfterPoll(commands, 3);
  std::erase(third, "global");
  EXPECT_EQ(third, (std::vector<std::string>{"show cards", "show rssi", "show vbatt", "show temp", "show do", "show di"}));
}

TEST_F(MonitorWorkerTest, AFailedPollAfterAGoodOneReopensAndGoesOn) {
  testsupport::SimMonitorHost host;
  testsupport::SimUnit unit(host.Rules());
  // Poll 1 is followed by the units read that "host pc=1" asks for; poll 2
  // is the good exchange right before the failed one.
  host.SetPollSequence({0, 0, -1, 0});
  const Running running = Start(unit);
  ASSERT_TRUE(WaitFor([&] { return host.Polls() >= 5; }, 20000));
  Stop();
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(MonitorWorkerTest, AFirstPollThatFailsEndsTheMonitorWithTheWarning) {
  // Unanswered, and answered with a mask that is not hexadecimal.
  for (const char* answer : {"", "Pending=0xZZ12\r\nok\r\n"}) {
    SCOPED_TRACE(answer);
    params_.stop = 0;  // each run's dialog is a new one
    testsupport::SimMonitorHost host;
    testsupport::SimUnit unit(host.Rules());
    unit.AddRule({"poll", answer, testsupport::SimRule::Match::Exact, nullptr, 1});
    testsupport::ScriptedMessageBoxes boxes;
    boxes.Expect("Communications error detected");
    const Running running = Start(unit);
    ASSERT_TRUE(WaitFor([&] { return sink_.ended.load(); }));
    worker_.join();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              "WARNING !\n\nCommunications error detected.\nWindow closed to ensure data integrity.\n\nPlease reopen "
              "Monitor window");
    EXPECT_EQ(unit.CountCommand("poll"), 1);
    devicelink::CommsClosePort();
    sink_.ended = false;
  }
}

TEST_F(MonitorWorkerTest, KeepAliveBeforeTheFirstPollThenEveryThreeSeconds) {
  testsupport::SimMonitorHost host;
  testsupport::SimUnit unit(host.Rules());
  std::vector<std::chrono::steady_clock::time_point> sent;
  std::mutex mutex;
  unit.AddRule({"host ctrl=test", "", testsupport::SimRule::Match::Exact,
                [&](testsupport::SimUnit&, const std::string&) {
                  std::lock_guard lock(mutex);
                  sent.push_back(std::chrono::steady_clock::now());
                  return std::string();
                },
                -1});
  params_.keepAlive = 1;
  const Running running = Start(unit);
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard lock(mutex);
    return sent.size() >= 2;
  }));
  Stop();
  const std::vector<std::string> commands = unit.Commands();
  const auto first = std::find(commands.begin(), commands.end(), "host ctrl=test");
  const auto poll = std::find(commands.begin(), commands.end(), "poll");
  EXPECT_LT(first, poll);
  std::lock_guard lock(mutex);
  EXPECT_GE(sent[1] - sent[0], std::chrono::milliseconds(3000));
  EXPECT_LT(sent[1] - sent[0], std::chrono::milliseconds(4500));
}

TEST_F(MonitorWorkerTest, TheStopSendsCtrlCUntilTheHostEchoesItAtMostFourTimes) {
  struct Case {
    const char* name;
    std::string answer;  // what the host sends for each Ctrl-C
    int expected;
  };
  for (const Case& c : {Case{"echoed", std::string(1, '\x03'), 1}, Case{"chatter", std::string(100, 'x'), 4}}) {
    SCOPED_TRACE(c.name);
    params_.stop = 0;  // each run's dialog is a new one
    testsupport::SimMonitorHost host;
    testsupport::SimUnit unit(host.Rules());
    const std::string answer = c.answer;
    unit.SetEchoFilter([answer](char ch, const std::string&) { return ch == '\x03' ? answer : std::string(1, ch); });
    const Running running = Start(unit);
    // Poll 2 finds nothing pending: the worker waits with the line quiet.
    ASSERT_TRUE(WaitFor([&] { return host.Polls() >= 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Stop();
    const std::string received = unit.Received();
    EXPECT_EQ(std::count(received.begin(), received.end(), '\x03'), c.expected);
    EXPECT_TRUE(sink_.ended);
    devicelink::CommsClosePort();
    sink_.ended = false;
    params_.engine = nullptr;
  }
}

}  // namespace
}  // namespace monitor
