// The surveyor monitor: the measurement's parser, rings and BER recording
// from memory, the dialog's logic, and the worker over a real
// pseudo-terminal with a simulated surveyor, on an injected clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "devicelink/shared/command_ring.h"
#include "monitor/engine/common/named_event.h"
#include "monitor/engine/radio/radio_monitor_worker.h"
#include "monitor/engine/surveyor/surveyor_control.h"
#include "monitor/engine/surveyor/surveyor_measurement.h"
#include "monitor/engine/surveyor/surveyor_worker.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/monitor_radio_rules.h"

namespace monitor {
namespace {

// Tests the surveyor monitor at three levels: SurveyorMeasurement::ParseReplies fed canned lines,
// SurveyorControl driving the dialog's buttons and views, and SurveyorMonitorThread against a
// simulated surveyor on a pseudo-terminal. Commands the code queues land in the shared command
// ring. Ring drains that ring in order, so each check sees only what was queued since the last
// drain. The Surveyor fixture installs an auto-advancing FakeClock for the timed logic. The worker
// fixture is also the SurveyorSink and reads the measurement under its lock while the worker
// writes it.
std::vector<std::string> Ring() {
  std::vector<std::string> out;
  std::string e;
  while (devicelink::CommandRingPeek(e)) {
    out.push_back(e);
    devicelink::CommandRingPop();
  }
  return out;
}

class Surveyor : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    p_.measurement = std::make_unique<SurveyorMeasurement>();
  }
  SurveyorMeasurement& M() { return *p_.measurement; }
  void Parse(std::initializer_list<std::string> lines) {
    LinesListing source(lines);
    M().ParseReplies(source, p_);
  }
  // Builds a CS test line from whole seconds, CS time in tenths and a pulse count. For example,
  // 250 tenths is written as "25.0 secs".
  static std::string TestLine(int seconds, int csTenths, int pulses) {
    return "Test Duration " + std::to_string(seconds) + " @ -97 dBm, CS Duration " + std::to_string(csTenths / 10) + "." +
           std::to_string(csTenths % 10) + " secs, Pulses " + std::to_string(pulses);
  }
  // Declared before scoped_, so the clock exists when it is installed and is removed only after
  // it.
  testsupport::FakeClock clock_{testsupport::FakeClock::Mode::Auto};
  testsupport::ScopedClock scoped_{clock_};
  SurveyorThreadParams p_;
};

// Each value goes into bin (rssi + 144) / 3, so -99 and -98 both land in bin 15, and -150 is not
// counted in bin 0. With no line ending the round, readStatus is TimedOut.
TEST_F(Surveyor, RssiRoundsFillTheHistograms) {
  M().counting = true;
  Parse({"RSSI: -144", "RSSI: -150", "RSSI: -99", "RSSI: -98", "RSSI: garbled"});
  EXPECT_EQ(M().current[0], 1);
  EXPECT_EQ(M().current[15], 2);  // (-99 + 144) / 3 and (-98 + 144) / 3
  EXPECT_EQ(M().readStatus, static_cast<int>(devicelink::LinkResult::TimedOut));
  // A zero reading ends the round and clears the current histogram, and sampleTotal counts
  // finished rounds.
  Parse({"RSSI: 0"});  // the round ends: the current histogram goes
  EXPECT_EQ(M().current[0], 0);
  EXPECT_EQ(M().unitState, 1);
  EXPECT_EQ(M().sampleTotal, 1);
  // Here -120 lands in bin (−120 + 144) / 3 = 8. The recommendation ends the round into the
  // long-term histogram, stops counting and asks for a redraw.
  Parse({"RSSI: -144", "RSSI: -120", "Recommended CS threshold: -97"});
  EXPECT_EQ(M().recommended, -97);
  EXPECT_EQ(M().sampleTotal, 2);
  EXPECT_EQ(M().longTerm[0], 1);
  EXPECT_EQ(M().longTerm[8], 1);
  EXPECT_FALSE(M().counting);
  EXPECT_TRUE(M().redraw);
}

// The temperature is truncated to tenths (21.46 gives 214), and the battery text drops its "V".
TEST_F(Surveyor, ReadingsAndUnitStates) {
  Parse({"Command: temp", "Temperature: 21.46 [T{1}(0)(1)]", "Vbatt = 6.125V", "dBm Limit: 14 Max: 27",
         "Frequency: 434750000"});
  EXPECT_EQ(M().temperatureText, "21.4");
  EXPECT_EQ(M().temperature, 214);
  EXPECT_TRUE(M().loggedOn);
  EXPECT_EQ(M().batteryText, "6.125");
  EXPECT_EQ(M().dbmLimit, 14);
  EXPECT_EQ(M().maximum, 27);
  EXPECT_EQ(M().frequency, 434750000);
  // A "Battery:" value is kept in thousandths, so 7.1 gives 7100.
  Parse({"Battery: 7.1"});
  EXPECT_EQ(M().battery, 7100);
  // The welcome line marks the unit restarted and logged off, while "Clock Drift" gives state 20
  // and logged on.
  Parse({"Welcome to the Tavix Surveyor"});
  EXPECT_EQ(M().unitState, 1);
  EXPECT_FALSE(M().loggedOn);
  Parse({"Clock Drift"});
  EXPECT_EQ(M().unitState, 20);
  EXPECT_TRUE(M().loggedOn);
}

// The first error/dBm pair is the base's and the second the remote's. The step is the level plus
// one, so 10 dBm is step 11 and 0 dBm is step 1.
TEST_F(Surveyor, ABerTestFromTenDownToZeroIsRecorded) {
  M().dbmLimit = 10;
  ASSERT_TRUE(M().StartBerRecording());
  M().berState = kBerRunning;
  p_.view = 2;
  for (int level = 10; level >= 0; --level) {
    const int errors = level <= 3 ? 12 : 0;  // the base fails from 3 dBm down
    Parse({"BER Test @ " + std::to_string(level) + " dBm. " + std::to_string(errors) + " errors @ -" +
           std::to_string(60 + level) + " dBm, 0 errors @ -70 dBm"});
    // The line for 0 dBm, the lowest level, ends the run.
    EXPECT_EQ(M().berState, level == 0 ? kBerIdle : kBerRunning) << level;
  }
  Parse({"BER Test Ended"});
  EXPECT_EQ(M().stepValues[11][kBaseDbm], -70);
  EXPECT_EQ(M().stepValues[1][kBaseErrors], 12);
  const BerRow& row = M().rows[0];
  // Steps 1 to 4 failed, so their bits 0xF are set. The remote never failed, so its first failure
  // stays 0xFF.
  EXPECT_EQ(row.firstFail[0], 4);  // 3 dBm is step 4, the first failure going down
  EXPECT_EQ(row.failures[0], 0xFu);
  EXPECT_EQ(row.firstFail[1], 0xFF);
  EXPECT_EQ(M().stats[0][4].hits, 1);
  EXPECT_EQ(M().stats[2][11].count, 1);
  EXPECT_EQ(M().currentRow, 1);
}

// A limit StartBerRecording rejects leaves no rows, yet parsed steps are still stored: 5 dBm is
// step 6.
TEST_F(Surveyor, WithoutARecordingStoreResultsAreStillShown) {
  Parse({"dBm Limit: 5000000"});
  EXPECT_FALSE(M().StartBerRecording());
  EXPECT_TRUE(M().rows.empty());
  Parse({"BER Test @ 5 dBm. 2 errors @ -65 dBm, 3 errors @ -66 dBm", "BER Test @ 40 dBm. 1 errors @ -1 dBm, 1 errors @ -1 dBm",
         "BER Test Ended"});
  EXPECT_EQ(M().stepValues[6][kRemoteErrors], 3);
  EXPECT_FALSE(M().recordingOn);
}

// ResetCsData sets restart, so the first line is resampled onto the 60 s mark: 250 × 60 / 125 =
// 120 for both CS tenths and pulses.
TEST_F(Surveyor, ResamplingAfterARestart) {
  M().ResetCsData();
  Parse({TestLine(125, 250, 250)});
  ASSERT_EQ(M().minuteHead, 1);  // one minute for 60 s, values scaled to it
  EXPECT_EQ(M().minutes[0].time, 60);
  EXPECT_EQ(M().minutes[0].csTenths, 120);
  EXPECT_EQ(M().minutes[0].pulses, 120);
  EXPECT_EQ(M().nextMinuteMark, 120);
  Parse({TestLine(185, 370, 370)});
  ASSERT_EQ(M().minuteHead, 2);  // the entry for 120 s
  EXPECT_EQ(M().minutes[1].time, 120);
  EXPECT_EQ(M().minutes[1].csTenths, 360);
  EXPECT_EQ(M().testHead, 2);
  EXPECT_EQ(M().tests[1].time, 185);
}

// After kMinuteRing pushes, the head has wrapped to 0 with the tail at 1. The next push overwrites
// the oldest entry and drags a cursor sitting on the tail forward with it.
TEST_F(Surveyor, FullRingsDropTheirOldestAndMoveACursorAtTheHead) {
  for (int i = 0; i < kMinuteRing; ++i) M().PushMinute(i, 0, 0);
  EXPECT_EQ(M().minuteHead, 0);
  EXPECT_EQ(M().minuteTail, 1);
  M().minuteCursor = 1;
  M().PushMinute(kMinuteRing, 0, 0);  // the 10081st overwrites the oldest
  EXPECT_EQ(M().minutes[0].time, kMinuteRing);
  EXPECT_EQ(M().minuteTail, 2);
  EXPECT_EQ(M().minuteCursor, 2);

  M().ResetCsData();
  M().restart = false;
  // With restart off, each line is stored as it comes, and the last one wraps the test ring the
  // same way.
  for (int i = 1; i < kTestRing; ++i) Parse({TestLine(i * 5, 0, 0)});
  M().testCursor = 0;  // the dialog has read nothing
  Parse({TestLine(kTestRing * 5, 0, 0)});
  EXPECT_EQ(M().testHead, 0);
  EXPECT_EQ(M().testTail, 1);
  EXPECT_EQ(M().testCursor, 1);
}

TEST_F(Surveyor, ATestLineOffTheFiveSecondBeatShortensTheCountdown) {
  Parse({TestLine(7, 3, 1)});
  EXPECT_EQ(p_.countdown, 2);
  EXPECT_TRUE(M().csActive);
}

// Truncated or oversized lines must leave every field at its default, including the dbm limit of
// 10.
TEST_F(Surveyor, GarbledLinesChangeNothing) {
  const SurveyorMeasurement before;
  Parse({"BER Test @", "BER Test @ 5 dBm.", "Test Duration", "Test Duration 5 @", "RSSI:", "dBm Limit:", "Vbatt =",
         "Temperature:", "Recommended CS threshold", "*** VREF", "UI RX Timeout", std::string(300, 'x')});
  EXPECT_EQ(M().stepValues, before.stepValues);
  EXPECT_EQ(M().testHead, 0);
  EXPECT_EQ(M().current, before.current);
  EXPECT_EQ(M().dbmLimit, 10);
  EXPECT_EQ(M().batteryText, "");
}

// Each step 11 s apart sends "ber test 10" while unanswered. After three, it queues two resets,
// waits through states 3, 4 and 5, then tests again.
TEST_F(Surveyor, ThreeUnansweredCycleTestsResetAndPauseThreeRounds) {
  p_.dbmLimit = 10;
  p_.berCycle = kBerCycleStart;
  BerCycleStep(p_);
  EXPECT_EQ(p_.berCycle, kBerCycleRunning);
  EXPECT_TRUE(M().recordingOn);
  std::vector<std::string> sent;
  std::vector<int> states;
  for (int round = 0; round < 8; ++round) {
    clock_.Advance(11000);
    BerCycleStep(p_);
    states.push_back(p_.berCycle);
    for (const std::string& c : Ring()) sent.push_back(c);
  }
  EXPECT_EQ(sent, (std::vector<std::string>{"ber test 10", "ber test 10", "ber test 10", "reset", "reset", "ber test 10"}));
  EXPECT_EQ(states, (std::vector<int>{2, 2, 2, 3, 4, 5, 2, 2}));
}

// Offsets round to the nearest 5 s. The threshold must be one integer from -84 to -110, with
// spaces allowed around it but nothing else.
TEST(SurveyorLogic, ClockOffsetAndThresholdText) {
  EXPECT_EQ(RoundClockOffset(43207), 43205);
  EXPECT_EQ(RoundClockOffset(43208), 43210);
  EXPECT_EQ(RoundClockOffset(43200), 43200);
  EXPECT_EQ(RoundClockOffset(86399), 86400);
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  const Case cases[] = {{"-97", -97},       {" -110 ", -110},      {"-84", -84},     {"-83", std::nullopt},
                        {"-111", std::nullopt}, {"-97\rreset", std::nullopt}, {"", std::nullopt}, {"-9x7", std::nullopt},
                        {"-97 -98", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseThreshold(c.text), c.value) << c.text;
}

// TZ is fixed so local time is predictable. The clock reads 12:00:08, which rounds to an offset of
// 43210.
TEST_F(Surveyor, TheInterferenceButtons) {
  setenv("TZ", "UTC", 1);
  clock_.SetNow(1767225600 + 43208);  // 12:00:08
  SurveyorControl c(p_);
  c.SetTab(SurveyorControl::kInterference);
  // An edit holding a carriage return is rejected whole, so nothing is queued.
  c.RunAction(1, "-97\rreset", "v2.20");  // a second command hidden in the edit
  EXPECT_TRUE(Ring().empty());
  c.RunAction(1, " -97", "v2.20");
  EXPECT_EQ(Ring(), (std::vector<std::string>{"cs monitor -97"}));
  EXPECT_EQ(c.clockOffset, 43210);
  EXPECT_EQ(c.attempts, 1);
  M().csActive = true;
  c.RunAction(1, "-97", "v2.20");
  EXPECT_EQ(c.Status(), "To restart test or change Power Threshold, press Stop first");
  // Before v2.15, stopping CS monitoring sends two resets. From v2.15 it sends "cs monitor
  // disable".
  c.RunAction(5, "-97", "v2.14");
  EXPECT_EQ(Ring(), (std::vector<std::string>{"reset", "reset"}));
  EXPECT_FALSE(M().csActive);
  M().csActive = true;
  c.RunAction(5, "-97", "v2.15");
  EXPECT_EQ(Ring(), (std::vector<std::string>{"cs monitor disable"}));
}

// Button 3 starts a test at 20 dBm, and button 5 starts the BER cycle at the unit's maximum.
TEST_F(Surveyor, TheBerButtonsAndTheMaximum) {
  SurveyorControl c(p_);
  c.SetTab(SurveyorControl::kChannelQuality);
  M().maximum = 27;
  c.RunAction(3, "", "v2.20");
  EXPECT_EQ(Ring(), (std::vector<std::string>{"ber test 20"}));
  EXPECT_EQ(c.Status(), "Starting BER test");
  c.RunAction(5, "", "v2.20");
  EXPECT_EQ(Ring(), (std::vector<std::string>{"ber test 27"}));
  EXPECT_EQ(p_.berCycle, kBerCycleStart);
  M().maximum = 30;  // outside 11..29: the fourth keeps its level
  c.RunAction(5, "", "v2.20");
  EXPECT_EQ(Ring(), (std::vector<std::string>{"ber test 27"}));
  M().csActive = true;
  c.RunAction(1, "", "v2.20");
  EXPECT_EQ(c.Status(), "Disable CS Monitor first");
  EXPECT_TRUE(Ring().empty());
}

// Each level gives one row, with base errors and dBm, then remote errors and dBm. A timed-out line
// sets the status and returns the test to idle.
TEST_F(Surveyor, ChannelQualityRowsAndTheirEndings) {
  SurveyorControl c(p_);
  c.SetTab(SurveyorControl::kChannelQuality);
  c.RunAction(2, "", "v2.20");  // 10 dBm
  (void)Ring();
  Parse({"BER Test @ 10 dBm. 0 errors @ -70 dBm, 1 errors @ -72 dBm", "BER Test @ 9 dBm. 0 errors @ -71 dBm, 2 errors @ -73 dBm"});
  SurveyorControl::View v = c.Refresh("");
  ASSERT_EQ(v.rows.size(), 2u);
  EXPECT_EQ(v.rows[0].level, 10);
  EXPECT_EQ(v.rows[0].cells, (std::vector<std::string>{"", "", "0", "-70", "1", "-72"}));
  EXPECT_EQ(v.status, "Running BER test");
  Parse({"BER Test Timed Out"});
  v = c.Refresh("");
  EXPECT_EQ(v.status, "BER Test timed out");
  EXPECT_EQ(M().berState, kBerIdle);
}

// Without totals, each row shows the change since the entry before. Pulses 7 − 3 = 4, CS 20 − 12 =
// 8 tenths shown as 0:00.8, and 2.0 of 10 s is 20%.
TEST_F(Surveyor, ShowTotalsOffHidesTheFirstEntryAfterARestart) {
  SurveyorControl c(p_);
  c.SetTab(SurveyorControl::kInterference);
  c.RunAction(1, "-97", "v2.20");
  (void)Ring();
  Parse({"CS Active, threshold -97", TestLine(5, 12, 3), TestLine(10, 20, 7)});
  (void)Ring();
  SurveyorControl::View v = c.Refresh("-97");
  ASSERT_EQ(v.rows.size(), 1u);  // the first entry only gives the last values
  EXPECT_EQ(v.rows[0].cells[2], "4");
  EXPECT_EQ(v.rows[0].cells[3], "0:00.8");
  EXPECT_EQ(v.status, "Test at -97 dBm (10 secs): 7 pulses over 2.0 secs (20%)");
  // The third option turns totals on, and resetting the cursor makes the view read both entries
  // again.
  c.SetOptions(false, false, true);
  M().testCursor = 0;
  v = c.Refresh("-97");
  ASSERT_EQ(v.rows.size(), 2u);  // with totals, both
  EXPECT_EQ(v.rows[1].cells[2], "7");
}

// An empty round asks for "rssi" again with a retry status. Enough empty rounds in a row make the
// dialog reset the surveyor.
TEST_F(Surveyor, EmptyRssiRoundsRetryThenResetTheSurveyor) {
  SurveyorControl c(p_);
  c.SetTab(SurveyorControl::kRssiFloor);
  c.RunAction(1, "", "v2.20");
  EXPECT_EQ(Ring(), (std::vector<std::string>{"rssi"}));
  Parse({"RSSI: 0"});
  EXPECT_EQ(c.Refresh("").status, "Retrying...");
  EXPECT_EQ(Ring(), (std::vector<std::string>{"rssi"}));
  std::string status;
  for (int round = 0; round < 12; ++round) {
    Parse({"RSSI: 0"});
    status = c.Refresh("").status;
    (void)Ring();
  }
  EXPECT_EQ(status, "Resetting Tavix Surveyor");
}

class SurveyorWorkerTest : public devicelink::LinkTest, public SurveyorSink {
protected:
  void RefreshViews() override {
    ++refreshes;
    if (onRefresh) onRefresh();
  }
  void WorkerEnded() override { ended = true; }
  void ConnectionLost() override { lost = true; }

  // With open false, no link is made, which lets a test check how the worker handles a missing
  // connection.
  void Start(bool open = true) {
    unit_ = std::make_unique<testsupport::SimUnit>(
        testsupport::SimDialect::Radio().With(testsupport::MonitorSurveyorRules(surveyor_)));
    if (open) Open(*unit_, devicelink::DeviceType::Surveyor);
    p_.measurement = std::make_unique<SurveyorMeasurement>();
    // Kept as a raw pointer because the worker releases p_.measurement when it ends. The test uses
    // it only while the worker runs.
    measurement_ = p_.measurement.get();
    p_.measurement->ResetCsData();
    p_.csRequest = 1;
    p_.sink = this;
    NamedEvent::Open(kOneSecondEvent)->Reset();
    worker_ = std::thread([this] { SurveyorMonitorThread(p_); });
  }
  void Stop() {
    p_.stop = 1;
    NamedEvent::Open(kOneSecondEvent)->Signal();
    if (worker_.joinable()) worker_.join();
  }
  void TearDown() override {
    Stop();
    unit_.reset();
    LinkTest::TearDown();
  }
  static bool WaitFor(const std::function<bool()>& condition, int ms = 20000) {
    for (int i = 0; i < ms / 5 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return condition();
  }

  // Expect names the boxes a test requires, and Unused lists any that were never shown.
  testsupport::ScriptedMessageBoxes boxes_;
  std::shared_ptr<testsupport::SimMonitorSurveyor> surveyor_ = std::make_shared<testsupport::SimMonitorSurveyor>();
  std::unique_ptr<testsupport::SimUnit> unit_;
  SurveyorThreadParams p_;
  SurveyorMeasurement* measurement_ = nullptr;
  std::function<void()> onRefresh;
  std::atomic<int> refreshes{0};
  std::atomic<bool> ended{false}, lost{false};
  std::thread worker_;
};

// A user who closes the monitor at once may do so before its thread runs.
TEST_F(SurveyorWorkerTest, AStopAskedBeforeTheWorkerRunsEndsIt) {
  p_.stop = 1;
  Start();
  EXPECT_TRUE(WaitFor([&] { return ended.load(); }, 5000));
}

// The worker ends by itself here, so it is joined directly. It must report the loss, show the box
// and release the measurement.
TEST_F(SurveyorWorkerTest, NoConnectionReportsTheLossAndEnds) {
  boxes_.Expect("Not connected");
  Start(false);
  worker_.join();
  EXPECT_TRUE(lost);
  EXPECT_TRUE(ended);
  EXPECT_EQ(p_.measurement, nullptr);
  EXPECT_TRUE(boxes_.Unused().empty());
}

TEST_F(SurveyorWorkerTest, OpenMeasureBerCycleAndClose) {
  // The dialog's side runs on this thread while the worker writes: both go
  // through the measurement's lock (the sanitizer build checks the rest).
  SurveyorControl c(p_);
  c.SetTab(SurveyorControl::kRssiFloor);
  Start();
  // Once "get dbm limit" has gone out, wait for the simulated battery and maximum to reach the
  // measurement, reading under its lock.
  ASSERT_TRUE(unit_->WaitForCommand("get dbm limit", 20000));
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> lock(measurement_->Lock());
    return measurement_->batteryText == "6.125" && measurement_->maximum == 27;
  }));
  c.RunAction(1, "", "v2.20");
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> lock(measurement_->Lock());
    return measurement_->recommended == -97 && !measurement_->counting;
  }));
  SurveyorControl::View v = c.Refresh("");
  ASSERT_EQ(v.rows.size(), 2u);
  EXPECT_EQ(v.status, "RSSI from 4 samples.  Recommended CS threshold: -97 dBm");
  c.SetTab(SurveyorControl::kChannelQuality);
  // The cycle uses the maximum of 27 read from the unit, and recording must start once the first
  // step arrives.
  c.RunAction(5, "", "v2.20");
  ASSERT_TRUE(unit_->WaitForCommand("ber test 27", 20000));
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> lock(measurement_->Lock());
    return measurement_->stepValues[1][kBaseDbm] != 0 && measurement_->recordingOn;
  }));
  v = c.Refresh("");
  EXPECT_FALSE(v.rows.empty());
  Stop();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(lost);
  EXPECT_EQ(p_.measurement, nullptr);
}

}  // namespace
}  // namespace monitor
