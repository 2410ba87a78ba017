// The two-wire host poller: the output trip test and the measurement lines
// from memory; monitor and measurement cycles over a real pseudo-terminal
// with a simulated two-wire host.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "devicelink/shared/command_ring.h"
#include "monitor/engine/common/format_scaled.h"
#include "monitor/engine/twowire/two_wire_poller.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/at_scope_end.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_two_wire_host.h"

namespace monitor {
namespace {

// Values are shifted by the given number of decimal places. Zero or negative decimals print the
// integer as it is, and a minus sign is kept even when the integer part is zero, as -5 gives
// "-0.005".
TEST(FormatScaled, ImpliedDecimals) {
  const struct {
    int value, decimals;
    const char* text;
  } cases[] = {{5, 3, "0.005"}, {12345, 3, "12.345"}, {0, 3, "0.000"}, {42, 0, "42"}, {42, -1, "42"}, {-5, 3, "-0.005"}};
  for (const auto& c : cases) EXPECT_EQ(FormatScaled(c.value, c.decimals), c.text) << c.value;
}

// The trip test driven by a list of filtered currents, one a second.
struct TestRun {
  // Each call sets the filtered current that Step reads and collects the commands Step sends into
  // sent.
  TwoWirePollerParams p;
  OutputTest test;
  std::vector<std::string> sent;
  void Sample(int current) {
    p.vSnsFiltered.latest = current;
    test.Step(p, [this](const std::string& c) { sent.push_back(c); });
  }
};

TEST(TwoWireOutputTest, PhasesEndAfter15SteadySamplesWithTheMeanOfTheLastEight) {
  TestRun r;
  r.p.testRunning = 1;
  r.Sample(0);  // the first sample only starts phase 1
  EXPECT_EQ(r.test.Phase(), 1);
  EXPECT_EQ(r.sent, (std::vector<std::string>{"man hold = 1"}));
  int samples = 0;
  // The cap of 40 stops the loop if phase 1 never ends.
  while (r.test.Phase() == 1 && samples < 40) {
    r.Sample(samples < 5 ? 50 : 8);
    ++samples;
  }
  // Five unsettled samples, then the first 8 sets the reference and 15
  // steady ones follow.
  EXPECT_EQ(samples, 5 + 1 + 15);
  // The last eight samples were all 8. seconds counts every sample of the phase: 5 + 1 + 15 = 21.
  EXPECT_EQ(r.p.phaseResults[1].average.load(), 8);
  EXPECT_EQ(r.p.phaseResults[1].seconds.load(), samples);
  // Sixteen equal samples, a reference plus 15 steady, end each later phase.
  for (int i = 0; i < 16; ++i) r.Sample(100);
  EXPECT_EQ(r.test.Phase(), 3);
  EXPECT_EQ(r.p.phaseResults[2].average.load(), 100);
  for (int i = 0; i < 16; ++i) r.Sample(130);
  EXPECT_EQ(r.test.Phase(), 0);
  EXPECT_EQ(r.p.testRunning.load(), 0);
  EXPECT_EQ(r.p.phaseResults[3].average.load(), 130);
  // Each phase change sends "man hold" with the next phase number. The end sends "man hold = 0"
  // and clears testRunning.
  EXPECT_EQ(r.sent, (std::vector<std::string>{"man hold = 1", "man hold = 2", "man hold = 3", "man hold = 0"}));
  r.Sample(130);
  // Once the test has ended, further samples send nothing.
  EXPECT_EQ(r.sent.size(), 4u);
}

TEST(TwoWireOutputTest, ADriftRestartsTheCountOnlyPastThreeAbove) {
  TestRun r;
  r.p.testRunning = 1;
  r.Sample(0);
  r.Sample(20);  // below 9999: the reference
  int samples = 1;
  for (int v = 21; r.test.Phase() == 1 && samples < 60; ++v, ++samples) r.Sample(v);
  // 21, 22, 23 stay within 3 of 20; 24 restarts; 25..27 stay; ... every
  // fourth sample restarts the count, so 15 in a row never come.
  EXPECT_EQ(r.test.Phase(), 1);
}

TEST(TwoWireOutputTest, StoppingInPhase2SendsHoldZeroOnceAndKeepsPhase1) {
  TestRun r;
  r.p.testRunning = 1;
  r.Sample(0);
  for (int i = 0; i < 16; ++i) r.Sample(40);
  ASSERT_EQ(r.test.Phase(), 2);
  r.Sample(41);
  // Stopping in phase 2 sends "man hold = 0" only once, keeps phase 1's result and leaves phase
  // 2's at 0.
  r.p.testRunning = 0;
  r.Sample(41);
  r.Sample(41);
  EXPECT_EQ(r.test.Phase(), 0);
  EXPECT_EQ(std::count(r.sent.begin(), r.sent.end(), "man hold = 0"), 1);
  EXPECT_EQ(r.p.phaseResults[1].average.load(), 40);
  EXPECT_EQ(r.p.phaseResults[2].average.load(), 0);
}

TEST(TwoWireMeasureLines, TripLinesAndTheirFaults) {
  struct Case {
    const char* line;
    int result, state, tripped, trip;
  };
  // The digit after the comma is the output state: with no comma, or a digit out of range, the
  // state is unknown but the line still parses. Without '(' the line fails and outputState keeps
  // its default. In the last row the state from "(1,1)" is stored before the missing "trip=" fails
  // the line.
  const Case cases[] = {
      {"Tripped ave current=120 (118,3) trip=500 period=20", 0, 3, 1, 500},
      {"ave current=120 (118,2) trip=450 period=20", 0, 2, 0, 450},
      {"ave current=120 (118) trip=500 period=20", 0, kOutputUnknown, 0, 500},  // no ','
      {"ave current=120 (118,7) trip=500 period=20", 0, kOutputUnknown, 0, 500},
      {"ave current=120 trip=500 period=20", 1, kOutputNormal, 0, 0},  // no '('
      {"ave current=120 (1,1) period=20", 1, kOutputOff, 0, 0},
  };
  for (const Case& c : cases) {
    TwoWirePollerParams p;
    LinesListing src({"show trip", c.line, "ok"});
    EXPECT_EQ(ReadMeasureReply(src, MeasureReply::Trip, p), c.result) << c.line;
    EXPECT_EQ(p.outputState, c.state) << c.line;
    EXPECT_EQ(p.tripped, c.tripped) << c.line;
    EXPECT_EQ(p.tripCurrent, c.trip) << c.line;
  }
  TwoWirePollerParams p;
  // Clearing vOut resets its minimum, so one reading sets it to 24500.
  p.vOut.Clear();
  LinesListing adc({"v_out=24500 v_sns:Avg=120 vin_sns=26100", "ok"});
  ASSERT_EQ(ReadMeasureReply(adc, MeasureReply::Adc, p), 0);
  EXPECT_EQ(p.vOut.minimum, 24500);
  EXPECT_EQ(p.vinSns.latest, 26100);
  LinesListing cut({"v_out=24500 v_sns:Avg=120", "ok"});
  // A line without vin_sns fails with 1.
  EXPECT_EQ(ReadMeasureReply(cut, MeasureReply::Adc, p), 1);
  LinesListing errors({"Errors=5", "ok"});
  ASSERT_EQ(ReadMeasureReply(errors, MeasureReply::Errors, p), 0);
  EXPECT_EQ(p.errorBits, 5);
}

// The window's side: what each refresh saw, and the end.
class RecordingSink final : public MonitorSink {
public:
  explicit RecordingSink(TwoWirePollerParams& p) : p_(p) {}
  // Runs on the worker thread. onRefresh is called under the lock with the live params, so it can
  // set clearRequest during a cycle.
  void RefreshViews() override {
    std::lock_guard<std::mutex> hold(lock);
    ++refreshes;
    if (onRefresh) onRefresh(p_);
  }
  void WorkerEnded() override { ended = true; }
  std::mutex lock;
  int refreshes = 0;
  std::function<void(TwoWirePollerParams&)> onRefresh;
  std::atomic<bool> ended{false};

private:
  TwoWirePollerParams& p_;
};

// Notes what the host had received when the worker deleted the data.
class WatchedData final : public TwoWireMonitorData {
public:
  WatchedData(testsupport::SimUnit& unit, std::string& receivedAtDelete)
      : TwoWireMonitorData({"v1.50", "Two-wire"}), unit_(unit), seen_(receivedAtDelete) {}
  // Snapshots what the host has received when the data is deleted, so a test can check whether any
  // Ctrl-C came first.
  ~WatchedData() override { seen_ = unit_.Received(); }

private:
  testsupport::SimUnit& unit_;
  std::string& seen_;
};

class TwoWirePollerRun : public devicelink::LinkTest {
protected:
  // The worker and the unit run while the object Start returns lives.
  using Running = testsupport::AtScopeEnd;
  // The returned guard stops the worker first and only then resets the unit.
  [[nodiscard]] Running StopAtScopeEnd() {
    return Running([this] {
      Stop();
      unit_.reset();
    });
  }

  [[nodiscard]] Running Start(const std::string& version, bool measure) {
    host_.SetVersion(version);
    unit_ = std::make_unique<testsupport::SimUnit>(testsupport::SimDialect::TwoWireHost().With(host_.Rules()));
    Open(*unit_, devicelink::DeviceType::TwoWireHost);
    p_.sink = &sink_;
    p_.stop = 0;
    p_.version = version;
    p_.measurementMode = measure ? 1 : 0;
    // The worker runs until p_.stop is set. Stop joins it, so a worker is never left running past
    // a case.
    worker_ = std::thread([this] { TwoWirePoller(p_); });
    return StopAtScopeEnd();
  }
  void Stop() {
    p_.stop = 1;
    if (worker_.joinable()) worker_.join();
  }
  void TearDown() override {
    Stop();
    unit_.reset();
    LinkTest::TearDown();
  }
  // Polls every 5 ms of real time up to ms, then checks once more so a success at the last moment
  // counts.
  static bool WaitFor(const std::function<bool()>& condition, int ms = 5000) {
    for (int i = 0; i < ms / 5 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return condition();
  }
  int Refreshes() {
    std::lock_guard<std::mutex> hold(sink_.lock);
    return sink_.refreshes;
  }

  void SetUp() override {
    LinkTest::SetUp();
    clock_.SetRealPollSlice(5);
  }

  // The cycles' waits pass at once; the exchanges still take real time.
  testsupport::FakeClock clock_{testsupport::FakeClock::Mode::Auto};
  testsupport::ScopedClock scoped_{clock_};
  testsupport::SimTwoWireHost host_;
  std::unique_ptr<testsupport::SimUnit> unit_;
  TwoWirePollerParams p_;
  RecordingSink sink_{p_};
  std::thread worker_;
};

TEST_F(TwoWirePollerRun, QueuedOutputCommandGoesOutAfterTheTestModeWordAndStopDeletesTheDataFirst) {
  host_.SetCycle(8);
  host_.SetOnline(5, true);
  std::string receivedAtDelete = "not deleted";
  unit_ = std::make_unique<testsupport::SimUnit>(testsupport::SimDialect::TwoWireHost().With(host_.Rules()));
  Open(*unit_, devicelink::DeviceType::TwoWireHost);
  // Preset data with unitCount 8 stands in for a load, so the worker starts polling at once.
  auto data = std::make_unique<WatchedData>(*unit_, receivedAtDelete);
  data->unitCount = 8;
  p_.data = std::move(data);
  p_.sink = &sink_;
  p_.controlTest = 1;
  worker_ = std::thread([this] { TwoWirePoller(p_); });
  const Running running = StopAtScopeEnd();
  ASSERT_TRUE(WaitFor([&] { return Refreshes() >= 1; }));
  const auto queued = std::chrono::steady_clock::now();
  // Queued from the test thread, the command must reach the host within 1.5 s.
  ASSERT_EQ(devicelink::CommsQueueCommand("w2s do 5,1 = 1"), 0);
  ASSERT_TRUE(unit_->WaitForCommand("w2s do 5,1 = 1", 3000));
  EXPECT_LT(std::chrono::steady_clock::now() - queued, std::chrono::milliseconds(1500));
  const std::vector<std::string> sent = unit_->Commands();
  const auto doAt = std::find(sent.begin(), sent.end(), "w2s do 5,1 = 1");
  ASSERT_NE(doAt, sent.begin());
  // The test-mode command goes out just before the queued output command.
  EXPECT_EQ(*(doAt - 1), "w2s ctrl = test");
  EXPECT_EQ(host_.GetRtu(5).out1, '*');
  Stop();
  EXPECT_TRUE(sink_.ended);
  // Stop ends the sink and deletes p_.data. The snapshot has no Ctrl-C, so deletion came before
  // the one to four Ctrl-C sent afterwards.
  EXPECT_FALSE(p_.data);
  EXPECT_EQ(receivedAtDelete.find('\x03'), std::string::npos);  // deleted before any Ctrl-C
  const std::string all = unit_->Received();
  const auto ctrlC = std::count(all.begin(), all.end(), '\x03');
  EXPECT_GE(ctrlC, 1);
  EXPECT_LE(ctrlC, 4);
}

TEST_F(TwoWirePollerRun, MeasurementCommandsFollowTheHostVersion) {
  struct Case {
    const char* version;
    bool stats, trip;
  };
  // "1.50" with no leading v still enables the trip and errors commands.
  const Case cases[] = {{"v1.32", false, false}, {"v1.46", true, false}, {"1.50", true, true}};
  for (const Case& c : cases) {
    const Running running = Start(c.version, true);
    ASSERT_TRUE(WaitFor([&] { return unit_->CountCommand("show adc") >= 2; })) << c.version;
    ASSERT_TRUE(WaitFor([&] { return Refreshes() >= 2; })) << c.version;
    Stop();
    EXPECT_EQ(unit_->CountCommand("show adcstats") > 0, c.stats) << c.version;
    EXPECT_EQ(unit_->CountCommand("show trip") > 0, c.trip) << c.version;
    EXPECT_EQ(unit_->CountCommand("show errors") > 0, c.trip) << c.version;
    EXPECT_EQ(p_.vOut.latest, 24500) << c.version;
    // Each case reopens the link with a fresh unit and resets the sink's counters, since the
    // fixture is shared across cases.
    unit_.reset();
    devicelink::CommsClosePort();
    sink_.refreshes = 0;
    sink_.ended = false;
  }
}

TEST_F(TwoWirePollerRun, ClearRefreshesInTheSameCycleWithoutAPoll) {
  std::vector<std::pair<int, int>> seen;  // (adc polls, minimum) at each refresh
  sink_.onRefresh = [&](TwoWirePollerParams& p) {
    seen.emplace_back(unit_->CountCommand("show adc"), p.vOut.minimum);
    // The second refresh requests a clear. The third refresh then sees the minimum reset to
    // kEmptyMinimum with no "show adc" sent in between.
    if (seen.size() == 2) p.clearRequest = 1;
  };
  const Running running = Start("v1.50", true);
  ASSERT_TRUE(WaitFor([&] { return Refreshes() >= 3; }));
  Stop();
  std::lock_guard<std::mutex> hold(sink_.lock);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[1].second, 24500);
  EXPECT_EQ(seen[2].second, kEmptyMinimum);
  EXPECT_EQ(seen[2].first, seen[1].first);  // no poll between
}

}  // namespace
}  // namespace monitor
