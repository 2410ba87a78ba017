// The surveyor monitor offscreen, its worker talking to a simulated
// surveyor on a pseudo-terminal: each tab's buttons as a user presses them,
// what each tab then shows, closing, and the loss of the link at the start.
#include <gtest/gtest.h>

#include "monitor/engine/common/named_event.h"
#include "monitor/engine/radio/radio_monitor_worker.h"
#include "monitor/surveyor/monitor_surveyor_dlg.h"
#include "platform/files.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/monitor/close_while_loading.h"
#include "tests/support/simunit/monitor_radio_rules.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace monitor {
namespace {

class MonitorSurveyorDlgTest : public devicelink::LinkTest {
protected:
  // Waits with the worker's rounds hurried, as a faster timer would: the
  // carrier-sense monitor is read only every few rounds.
  static bool Hurried(const std::function<bool()>& done, int timeoutMs = 15000) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
      if (ui::PumpUntil(done, 50)) return true;
      NamedEvent::Open(kOneSecondEvent)->Signal();
    }
    return done();
  }
  // The worker may be waiting for the window to take a refresh before it
  // sends the next command, so the wait keeps the window answering.
  bool Sent(const std::string& command) {
    return Hurried([&] { return unit_->CountCommand(command) > 0; }, 20000);
  }

  void OpenDialog() {
    unit_ = std::make_unique<testsupport::SimUnit>(
        testsupport::SimDialect::Radio().With(testsupport::MonitorSurveyorRules(surveyor_)));
    Open(*unit_, devicelink::DeviceType::Surveyor);
    CsPowerThreshold() = 0;
    dlg_ = std::make_unique<MonitorSurveyorDlg>(nullptr, "v2.20", temp_.Path());
    ASSERT_TRUE(dlg_->Create());
    dlg_->ShowWindow(true);
    ASSERT_TRUE(Hurried([&] { return dlg_->GetItemText(kSurBattery) == "6.125"; }));
  }
  void TearDown() override {
    if (dlg_) {
      ui::user::Click(*dlg_, ui::IDCANCEL);
      EXPECT_TRUE(ui::PumpUntil([&] { return dlg_->WorkerEnded(); }, 20000));
      dlg_.reset();
    }
    unit_.reset();
    LinkTest::TearDown();
  }

  testsupport::ScriptedUi script_;
  testsupport::TempFolder temp_;
  std::shared_ptr<testsupport::SimMonitorSurveyor> surveyor_ = std::make_shared<testsupport::SimMonitorSurveyor>();
  std::unique_ptr<testsupport::SimUnit> unit_;
  std::unique_ptr<MonitorSurveyorDlg> dlg_;
};

TEST_F(MonitorSurveyorDlgTest, EachTabsButtonsMeasureAndShowTheirResults) {
  OpenDialog();
  EXPECT_EQ(dlg_->GetItemText(kSurTemperature), "21.4");
  EXPECT_EQ(dlg_->GetItemText(kSurButton1), "&Measure");
  EXPECT_FALSE(dlg_->Item(kSurButton4).IsVisible());
  EXPECT_FALSE(dlg_->Item(kSurThresholdGroup).IsVisible());
  ui::ReportCtrl list = dlg_->Report(kSurList);

  // RSSI Floor: one column per bin from -144 to -99 dBm, a count and a percent row.
  ui::user::Click(*dlg_, kSurButton1);
  ASSERT_TRUE(Hurried([&] { return list.GetItemCount() == 2; }));
  EXPECT_EQ(dlg_->GetItemText(kSurStatus), "RSSI from 4 samples.  Recommended CS threshold: -97 dBm");
  EXPECT_EQ(list.GetItemText(0, 1), "Count");
  EXPECT_EQ(list.GetColumnHeading(2), "-144");
  EXPECT_EQ(list.GetColumnHeading(list.GetColumnCount() - 1), "-99");
  EXPECT_EQ(list.GetItemText(1, 2), "25.0");
  EXPECT_FALSE(testsupport::CheckReadableScreenshot(*dlg_, "monitor_surveyor_rssi").empty());

  // Interference: the threshold shows the recommended one; "Start" sends it.
  ui::user::SelectTab(*dlg_, kSurTabs, 1);
  EXPECT_TRUE(dlg_->Item(kSurThresholdGroup).IsVisible());
  EXPECT_EQ(dlg_->GetItemText(kSurButton4), "Stop");
  EXPECT_EQ(dlg_->GetItemText(kSurThreshold), "-97");
  EXPECT_LT(dlg_->Item(kSurList).GetRect().Width(), dlg_->Item(kSurStatus).GetRect().Width());
  ui::user::Click(*dlg_, kSurButton1);
  ASSERT_TRUE(Sent("cs monitor -97"));
  ASSERT_TRUE(Hurried([&] { return list.GetItemCount() >= 1; }));
  EXPECT_EQ(dlg_->GetItemText(kSurStatus).rfind("Test at -97 dBm", 0), 0u) << dlg_->GetItemText(kSurStatus);
  EXPECT_EQ(list.GetItemText(0, 2), "2");  // the pulses since the first test line
  EXPECT_FALSE(testsupport::CheckReadableScreenshot(*dlg_, "monitor_surveyor_interference").empty());
  // Another start while it runs is refused.
  ui::user::Click(*dlg_, kSurButton1);
  EXPECT_EQ(dlg_->GetItemText(kSurStatus), "To restart test or change Power Threshold, press Stop first");
  ui::user::Click(*dlg_, kSurButton4);
  ASSERT_TRUE(Sent("cs monitor disable"));
  ASSERT_TRUE(Hurried([&] { return dlg_->GetItemText(kSurStatus) == "CS Monitor not running"; }));

  // Channel Quality: "BER 100 mW" tests at 20 dBm even with a maximum of 27.
  ui::user::SelectTab(*dlg_, kSurTabs, 2);
  EXPECT_EQ(dlg_->GetItemText(kSurButton3), "BER 100 mW");
  ui::user::Click(*dlg_, kSurButton3);
  ASSERT_TRUE(Sent("ber test 20")) << dlg_->GetItemText(kSurStatus);
  ASSERT_TRUE(Hurried([&] { return list.GetItemCount() == 21; }));
  EXPECT_EQ(list.GetItemText(0, 1), "100");  // the 20 dBm row, in mW
  EXPECT_EQ(list.GetItemText(0, 3), "-80");
  EXPECT_EQ(list.GetItemText(20, 1), "1");
  EXPECT_EQ(unit_->CountCommand("ber test 27"), 0);
  EXPECT_FALSE(testsupport::CheckReadableScreenshot(*dlg_, "monitor_surveyor_quality").empty());
  // What the surveyor reported went to the log in the folder given.
  EXPECT_TRUE(platform::FileExists(temp_.File("SurveyorLog.txt")));
}

TEST_F(MonitorSurveyorDlgTest, WithoutALinkTheWorkerSaysSoAndTheDialogCloses) {
  script_.ExpectBox("Not connected", ui::IDOK);
  script_.ExpectDialog("Monitor Tavix Surveyor", [](ui::Dialog&) {});  // it closes by itself
  MonitorSurveyorDlg dlg(nullptr, "v2.20", "");
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  EXPECT_TRUE(dlg.ConnectionLost());
  EXPECT_TRUE(dlg.WorkerEnded());
}

// Closed while its first commands are on their way at a real line's pace:
// the worker ends before the window goes.
TEST_F(MonitorSurveyorDlgTest, ClosingWhileStartingEndsTheWorkerBeforeTheWindowAtEveryStage) {
  unit_ = std::make_unique<testsupport::SimUnit>(
      testsupport::SimDialect::Radio().With(testsupport::MonitorSurveyorRules(surveyor_)));
  unit_->SetLineTiming(true);
  Open(*unit_, devicelink::DeviceType::Surveyor);
  CsPowerThreshold() = 0;
  int stage = 0;
  for (const char* command : {"temp", "esn 0", "get freq", "get dbm limit", "vbatt", "cs monitor"}) {
    const monitortest::CloseBy by = monitortest::CloseWayOfStage(stage++);
    SCOPED_TRACE(std::string(command) + ", " + monitortest::CloseByName(by));
    MonitorSurveyorDlg dlg(nullptr, "v2.20", temp_.Path());
    monitortest::RunAndCloseAtCommand(dlg, script_, "Monitor Tavix Surveyor", *unit_, command, by, ui::IDCANCEL);
    EXPECT_FALSE(dlg.WorkerRunning()) << "the worker still ran when the window went";
    EXPECT_TRUE(ui::PumpUntil([&] { return dlg.WorkerEnded(); }, 20000));
  }
}

}  // namespace
}  // namespace monitor
