// The two-wire RTU monitors offscreen, their worker talking to a simulated
// RTU on a pseudo-terminal: values shown from the status lines, the output
// buttons' commands, the RTUx8's slots in use and its layouts, and a unit
// that never answers.
#include <gtest/gtest.h>

#include "devicelink/unit/rtu_id_line.h"
#include "monitor/rtu/monitor_2wrtu_dlg.h"
#include "monitor/rtu/monitor_2wrtu_x8_dlg.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/monitor/close_while_loading.h"
#include "tests/support/simunit/commands_since.h"
#include "tests/support/simunit/sim_rtu_monitor.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace monitor {
namespace {

// Each test builds its dialog on the stack against one simulated RTU, whose link SetUp opens as a
// two-wire RTU before any dialog exists.
class RtuMonitorDlgTest : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    // An ASSERT in SetUp returns from SetUp alone, so a unit that failed to start is never opened
    // and the test reports the failure.
    ASSERT_TRUE(rtu_.Unit().Ok());
    Open(rtu_.Unit(), devicelink::DeviceType::TwoWireRtu);
  }
  template <class Dlg>
  void Opened(Dlg& dlg) {
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(true);
    // Timer() stays 0 until the handshake has finished, so waiting on it keeps every poll fired by
    // Tick after the handshake's own exchanges.
    ASSERT_TRUE(ui::PumpUntil([&] { return dlg.Timer() != 0; }, 5000)) << "the handshake ends in the poll timer";
  }
  // One poll as the timer would start it, waited for until shown.
  template <class Dlg>
  void Tick(Dlg& dlg) {
    // The poll is fired by hand rather than by the timer's period, and PollsShown rising shows its
    // reply has reached the controls, so the checks that follow see this poll's values.
    const int shown = dlg.PollsShown();
    dlg.FireTimer(dlg.Timer());
    ASSERT_TRUE(ui::PumpUntil([&] { return dlg.PollsShown() > shown; }, 3000));
  }
  // Lists the commands the unit received from index `first` on, so a check sees only what one poll
  // sent.
  std::vector<std::string> CommandsSince(std::size_t first) { return testsupport::CommandsSince(rtu_.Unit(), first); }

  testsupport::SimRtuMonitor rtu_;
  testsupport::ScriptedUi script_;
};

TEST_F(RtuMonitorDlgTest, PlainRtuShowsItsStatusAndQueuesOutputs) {
  rtu_.SetStatusLine("St=525,500,0,0A1F,10,0C");
  Monitor2WRTUDlg dlg(nullptr, RtuMonitorOpening{0, "v1.60"});
  Opened(dlg);
  EXPECT_EQ(dlg.GetCaption(), "Monitor Two-wire RTU");
  Tick(dlg);
  EXPECT_EQ(dlg.GetItemText(kRtuLineVolts), "52.1 V");
  EXPECT_EQ(dlg.GetItemText(kRtuCharge1), "49.6 V");
  EXPECT_EQ(dlg.GetItemText(kRtuInput1), "10");
  EXPECT_EQ(dlg.GetItemText(kRtuInput2), "31");
  EXPECT_EQ(dlg.GetItemText(kRtuOutput1), "1");
  EXPECT_EQ(dlg.GetItemText(kRtuOutput2), "0");
  // State 2's cell holds a single space, not an empty text; the pre-v1.60 test below expects empty
  // state texts instead.
  EXPECT_EQ(dlg.GetItemText(kRtuState1), "to 0");  // 0x0C: bits 1-3 = 6
  EXPECT_EQ(dlg.GetItemText(kRtuState2), " ");
  testsupport::CheckReadableScreenshot(dlg, "monitor_2wrtu");

  // A line off the grammar keeps what was shown.
  rtu_.SetStatusLine("St=999,0,0,0A1,10");
  Tick(dlg);
  // Only the line volts are checked: the earlier reading survives the rejected line.
  EXPECT_EQ(dlg.GetItemText(kRtuLineVolts), "52.1 V");

  // Output 2 on while output 1 stays as the unit reported it; the unit is
  // busy, so the command waits for the byte polling to end.
  rtu_.SetBusy();
  // The output button hands focus back to OK, so a later Enter closes the dialog and does not
  // press the button again.
  ASSERT_TRUE(ui::user::Click(dlg, kRtuOut2On));
  EXPECT_EQ(dlg.GetFocusId(), ui::IDOK);
  std::size_t mark = rtu_.Unit().Commands().size();
  // While the unit is busy, the poll sends only "status 0" and keeps the command pending behind
  // the byte polling.
  Tick(dlg);
  EXPECT_TRUE(dlg.BytePolling());
  EXPECT_EQ(dlg.PendingCommand(), "\rout 3");
  EXPECT_EQ(CommandsSince(mark), (std::vector<std::string>{"status 0"}));
  mark = rtu_.Unit().Commands().size();
  // The next poll ends the byte polling with a query containing "q00", and then the pending
  // command goes out in that same poll.
  Tick(dlg);
  EXPECT_FALSE(dlg.BytePolling());
  const std::vector<std::string> sent = CommandsSince(mark);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[0].find("q00"), std::string::npos);
  // The pending text starts with a carriage return; the unit's command list shows it as plain "out
  // 3".
  EXPECT_EQ(sent[1], "out 3");
  EXPECT_EQ(dlg.PendingCommand(), "");
  ASSERT_TRUE(ui::user::Click(dlg, ui::IDOK));
}

TEST_F(RtuMonitorDlgTest, PlainRtuBeforeStateFirmwareShowsNoStateTexts) {
  rtu_.SetStatusLine("St=100,0,0,0000,40,0C");
  // On firmware v1.59 the state cells stay empty, where the v1.60 unit above shows " " and "to 0";
  // the opening's first field selects the other caption.
  Monitor2WRTUDlg dlg(nullptr, RtuMonitorOpening{1, "v1.59"});
  Opened(dlg);
  EXPECT_EQ(dlg.GetCaption(), "Monitor Brevant RTU");
  Tick(dlg);
  EXPECT_EQ(dlg.GetItemText(kRtuOutput2), "1");
  EXPECT_EQ(dlg.GetItemText(kRtuState1), "");
}

TEST_F(RtuMonitorDlgTest, UnitThatNeverAnswersLosesTheConnection) {
  // The scripted handler for the modal dialog does nothing, so only the lost connection's box ends
  // the dialog, with IDCANCEL and no poll timer ever set.
  rtu_.Unit().SetSilent(true);
  script_.ExpectDialog("Monitor Two-wire RTU", [](ui::Dialog&) {});
  script_.ExpectBox("Connection lost", ui::IDOK);
  Monitor2WRTUDlg dlg(nullptr, RtuMonitorOpening{0, "v1.60"});
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  EXPECT_EQ(dlg.Timer(), 0);
}

// ConnectedRtu() is shared state the RTUx8 dialog reads, so it is cleared in both SetUp and
// TearDown to keep one test's id and slot masks out of the next.
class RtuX8MonitorDlgTest : public RtuMonitorDlgTest {
protected:
  void SetUp() override {
    RtuMonitorDlgTest::SetUp();
    devicelink::ConnectedRtu() = {};
    devicelink::ConnectedRtu().rtuId = 10;
    devicelink::ConnectedRtu().layout.inUseMask = 0x03;
    devicelink::ConnectedRtu().layout.fittedMask = 0x0F;
    rtu_.SetX8Lines("StO:123,120,0,99,7 0304,0,FFFF,FDFF", "StI:0102,0304,0506,0708,0,0,0,0");
  }
  void TearDown() override {
    devicelink::ConnectedRtu() = {};
    RtuMonitorDlgTest::TearDown();
  }
};

TEST_F(RtuX8MonitorDlgTest, SlotsInUseOutputsAndFaults) {
  Monitor2WRTUX8Dlg dlg(nullptr, RtuMonitorOpening{0, "v3.11"});
  Opened(dlg);
  EXPECT_EQ(dlg.GetCaption(), "Monitor Two-wire RTUx8");
  // The units control starts hidden.
  EXPECT_FALSE(dlg.Item(kX8Units).IsVisible());
  Tick(dlg);
  // Of the sixteen points, only the first four have visible input, output and on-button controls
  // after the first poll.
  for (int n = 1; n <= 16; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(dlg.Item(kX8InputValue + n).IsVisible(), n <= 4);
    EXPECT_EQ(dlg.Item(kX8OutputValue + n).IsVisible(), n <= 4);
    EXPECT_EQ(dlg.Item(RtuX8OnButton(n)).IsVisible(), n <= 4);
  }
  EXPECT_EQ(dlg.GetItemText(kX8InputValue + 1), "1");
  EXPECT_EQ(dlg.GetItemText(kX8InputValue + 4), "4");
  EXPECT_EQ(dlg.GetItemText(kX8InputValue + 5), " ") << "slot 2 is not in use";
  EXPECT_EQ(dlg.GetItemText(kX8CapValue + 1), "12.3");
  // 0x0304: outputs 1 and 3 on; output 3's bit is clear in the second fault word.
  EXPECT_EQ(dlg.GetItemText(kX8OutputValue + 1), "1");
  EXPECT_EQ(dlg.GetItemText(kX8OutputValue + 2), "0");
  EXPECT_EQ(dlg.GetItemText(kX8OutputValue + 3), "LoC");
  EXPECT_EQ(dlg.GetItemText(kX8InputLabel + 4), "Input Count 4:");
  testsupport::CheckReadableScreenshot(dlg, "monitor_2wrtu_x8_layout0");

  // Clicking a hidden button returns false and queues nothing.
  EXPECT_FALSE(ui::user::Click(dlg, RtuX8OnButton(5))) << "a hidden output cannot be switched";
  ASSERT_TRUE(ui::user::Click(dlg, RtuX8OnButton(3)));
  EXPECT_EQ(dlg.PendingCommand(), "\rout 2 2");
  const std::size_t mark = rtu_.Unit().Commands().size();
  Tick(dlg);
  // The RTUx8 poll sends a bare "status" and then the queued command in the same poll, with no
  // byte polling in between.
  EXPECT_EQ(CommandsSince(mark), (std::vector<std::string>{"status", "out 2 2"}));
  ASSERT_TRUE(ui::user::Click(dlg, RtuX8OffButton(2)));
  EXPECT_EQ(dlg.PendingCommand(), "\rout 2 100") << "the mask starts afresh after a command went out";
  ASSERT_TRUE(ui::user::Click(dlg, ui::IDOK));
}

TEST_F(RtuX8MonitorDlgTest, LayoutStepsRoundAndShowIdsRelabels) {
  Monitor2WRTUX8Dlg dlg(nullptr, RtuMonitorOpening{0, "v3.10"});
  Opened(dlg);
  Tick(dlg);
  // Before v3.11 output 3 reads "1" where v3.11 showed "LoC": older firmware gets no fault texts.
  EXPECT_EQ(dlg.GetItemText(kX8OutputValue + 3), "1") << "before v3.11 no faults";
  EXPECT_EQ(dlg.GetItemText(kX8Layout), "Layout 0");
  std::vector<ui::Rect> places;
  // Each place is recorded before its click, so places[0] is layout 0 and places[1..4] are layouts
  // 1 to 4; the fifth click wraps to 0 because of step % 5.
  for (int step = 1; step <= 5; ++step) {
    places.push_back(dlg.Item(kX8OutputValue + 2).GetRect());
    ASSERT_TRUE(ui::user::Click(dlg, kX8Layout));
    EXPECT_EQ(dlg.LayoutNumber(), step % 5);
    EXPECT_EQ(dlg.GetItemText(kX8Layout), "Layout " + std::to_string(step % 5));
    if (step == 3) {
      // Show IDs relabels the points in the current layout, so the step count is unchanged and the
      // loop's next click still goes to layout 4.
      ASSERT_TRUE(ui::user::Click(dlg, kX8ShowIds));
      EXPECT_EQ(dlg.LayoutNumber(), 3) << "Show IDs lays out again without a step";
      EXPECT_EQ(dlg.GetItemText(kX8InputLabel + 4), "id 12 Inp 2:");
      EXPECT_EQ(dlg.GetItemText(kX8OutputLabel + 1), "id 10 Out 1:");
      testsupport::CheckReadableScreenshot(dlg, "monitor_2wrtu_x8_layout3_ids");
    }
  }
  int moved = 0;
  for (std::size_t i = 1; i < places.size(); ++i)
    moved += places[i].left != places[0].left || places[i].top != places[0].top;
  // At least three of the four other layouts must move output 2, which leaves room for one layout
  // that keeps it in place.
  EXPECT_GE(moved, 3) << "the layouts move the points";
  EXPECT_EQ(dlg.Item(kX8OutputValue + 2).GetRect().left, places[0].left) << "layout 0 again";
  EXPECT_EQ(dlg.Item(kX8OutputValue + 2).GetRect().top, places[0].top);
  ASSERT_TRUE(ui::user::Click(dlg, ui::IDOK));
}

// Closed from outside during its handshake: the window waits for the
// exchange in flight.
TEST_F(RtuMonitorDlgTest, ClosingDuringTheHandshakeWaitsForTheExchange) {
  rtu_.SetStatusLine("St=525,500,0,0A1F,10,0C");
  // Replies come at a real line's pace, so closing at "qqq" lands while that exchange is still in
  // flight.
  rtu_.Unit().SetLineTiming(true);
  Monitor2WRTUDlg dlg(nullptr, RtuMonitorOpening{0, "v1.60"});
  monitortest::RunAndCloseAtCommand(dlg, script_, "Monitor Two-wire RTU", rtu_.Unit(), "qqq",
                                    monitortest::CloseBy::kOutside, ui::IDOK);
  EXPECT_FALSE(dlg.Exchanging()) << "the exchange outlived the window";
}

}  // namespace
}  // namespace monitor
