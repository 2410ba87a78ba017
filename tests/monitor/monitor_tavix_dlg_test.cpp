// The v1 monitor dialog offscreen, its worker talking to the simulated v1
// host on a pseudo-terminal: buttons by mode, lists, test-mode commands,
// closing, and a readable screenshot of every tab.
#include <gtest/gtest.h>

#include "devicelink/shared/command_ring.h"
#include "monitor/v1/monitor_tavix_dlg.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/monitor/close_while_loading.h"
#include "tests/support/simunit/monitor_host_rules.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace monitor {
namespace {

class MonitorTavixDlgTest : public devicelink::LinkTest {
protected:
  void OpenDialog(bool advanced) {
    Open(unit_, devicelink::DeviceType::HostV1);
    MonitorContext c;
    c.unitVersion = "v1.86";
    c.controlMode = 4;
    dlg_ = std::make_unique<MonitorTavixDlg>(nullptr, c, advanced);
    ASSERT_TRUE(dlg_->Create());
    dlg_->ShowWindow(true);
    // Loaded: the units tab lists the three units of the host.
    ASSERT_TRUE(ui::PumpUntil([&] { return host_.Polls() >= 2 && dlg_->Report(kMonDetail).GetItemCount() == 3; }, 20000));
  }
  void CloseDialog() {
    if (!dlg_) return;
    ui::user::Click(*dlg_, kMonClose);
    EXPECT_TRUE(ui::PumpUntil([&] { return dlg_->WorkerEnded(); }, 20000));
    dlg_.reset();
  }
  void TearDown() override {
    CloseDialog();
    LinkTest::TearDown();
  }
  // The row whose first visible cell is `text`.
  int RowOf(const std::string& text) {
    ui::ReportCtrl list = dlg_->Report(kMonDetail);
    for (int r = 0; r < list.GetItemCount(); ++r)
      if (list.GetItemText(r, 1) == text) return r;
    return -1;
  }

  testsupport::ScriptedUi script_;
  testsupport::SimMonitorHost host_;
  testsupport::SimUnit unit_{host_.Rules()};
  std::unique_ptr<MonitorTavixDlg> dlg_;
};

TEST_F(MonitorTavixDlgTest, WithoutAdvancedModeThereIsNoCaptureAndCloseTakesItsPlace) {
  OpenDialog(false);
  EXPECT_FALSE(dlg_->Item(kMonCapture).IsVisible());
  const ui::Rect close = dlg_->Item(kMonClose).GetRect();
  const ui::Rect client = dlg_->GetClientRect();
  EXPECT_NEAR((close.left + close.right) / 2, client.Width() / 2, 2);
  // The units as the host listed them, with firmware type and version.
  const int row = RowOf("0848000000000101");
  ASSERT_GE(row, 0);
  ui::ReportCtrl list = dlg_->Report(kMonDetail);
  EXPECT_EQ(list.GetItemText(row, 3), "Yes");  // Present
  EXPECT_EQ(list.GetItemText(row, 16), "Base");
  EXPECT_EQ(list.GetItemText(row, 17), "2.75");
  EXPECT_EQ(list.GetItemText(RowOf("0753000000000201"), 16), "RTU");
  EXPECT_EQ(list.GetItemText(RowOf("0753000000000201"), 14), "-3.5C");
  EXPECT_EQ(dlg_->Report(kMonSummary).GetItemText(1, 1), "3");
}

TEST_F(MonitorTavixDlgTest, RightClicksOpenMenusOnlyInTestModeAndOnQueuesTheOutputsCommands) {
  OpenDialog(true);
  EXPECT_TRUE(dlg_->Item(kMonCapture).IsVisible());
  ui::user::SelectTab(*dlg_, kMonTabs, kTabDigOuts);
  const int row = RowOf("1:0848000000000101:0.1");
  ASSERT_GE(row, 0);
  ui::ReportCtrl list = dlg_->Report(kMonDetail);
  ui::user::ClickRow(*dlg_, kMonDetail, row);
  ui::Notify click;
  click.code = ui::NM_RCLICK;
  click.id = kMonDetail;
  click.item = row;
  dlg_->Dispatch(click);
  EXPECT_TRUE(dlg_->LastMenu().Items().empty());  // not in test mode

  ui::user::Click(*dlg_, kMonTest);
  EXPECT_EQ(dlg_->GetItemText(kMonTest), "&Testing");
  // The keep-alive the button queued goes out first; wait for the ring to empty.
  ASSERT_TRUE(ui::PumpUntil([] { return devicelink::CommandRingCount() == 0; }, 10000));
  ASSERT_EQ(list.GetItemText(row, 6), "Faulty S/C");  // F=0044 as the host reports it
  script_.ExpectMenu("On");
  ui::user::ClickRow(*dlg_, kMonDetail, row);
  dlg_->Dispatch(click);
  EXPECT_EQ(list.GetItemText(RowOf("1:0848000000000101:0.1"), 6), "Change to 1");
  ASSERT_TRUE(unit_.WaitForCommand("set 1", 10000));
  const std::vector<std::string> commands = unit_.Commands();
  const auto set = std::find(commands.begin(), commands.end(), "set 1");
  ASSERT_GE(set - commands.begin(), 3);
  EXPECT_EQ(std::vector<std::string>(set - 3, set + 1),
            (std::vector<std::string>{"net 1", "unit 1", "do 0.1", "set 1"}));
}

TEST_F(MonitorTavixDlgTest, ColumnsSortWithBlanksLastAndEveryTabIsReadable) {
  OpenDialog(true);
  ui::ReportCtrl list = dlg_->Report(kMonDetail);
  // "Drops" is blank for every unit; "Temperature" holds two values.
  ui::user::ClickColumn(*dlg_, kMonDetail, 14);
  EXPECT_EQ(list.GetItemText(0, 14), "-3.5C");
  ui::user::ClickColumn(*dlg_, kMonDetail, 14);
  EXPECT_EQ(list.GetItemText(0, 14), "21.0C");
  for (int tab = 0; tab < 6; ++tab) {
    ui::user::SelectTab(*dlg_, kMonTabs, tab);
    const std::string shot = testsupport::CheckReadableScreenshot(*dlg_, std::string("monitor_tavix_") + kTabTitles[tab]);
    EXPECT_FALSE(shot.empty()) << kTabTitles[tab];
  }
  // The routing tab shows the sub-network under its via unit.
  ui::TreeCtrl live = dlg_->Tree(kMonLiveTree);
  ui::TreeItem root = live.GetChild(ui::kNoItem);
  ui::TreeItem net1 = live.FindChild(root, "Network 1");
  ui::TreeItem via = live.FindChild(net1, "Unit 0753000000000102");
  EXPECT_NE(live.FindChild(via, "Network 2"), ui::kNoItem);
}

// The loading on a real line lasts long enough for a user to close the
// monitor at any of its stages; the worker then ends before the window goes.
TEST_F(MonitorTavixDlgTest, ClosingWhileLoadingEndsTheWorkerBeforeTheWindowAtEveryStage) {
  unit_.SetLineTiming(true);
  Open(unit_, devicelink::DeviceType::HostV1);
  int stage = 0;
  for (const char* command : {"show capture", "show map", "show nets", "show cards", "show units", "show rssi",
                              "show vbatt", "show temp", "show di", "show do"}) {
    const monitortest::CloseBy by = monitortest::CloseWayOfStage(stage++);
    SCOPED_TRACE(std::string(command) + ", " + monitortest::CloseByName(by));
    MonitorContext c;
    c.unitVersion = "v1.86";
    c.controlMode = 4;
    MonitorTavixDlg dlg(nullptr, c, true);
    monitortest::RunAndCloseAtCommand(dlg, script_, "Monitor Tavix System", unit_, command, by, kMonClose);
    EXPECT_EQ(dlg.Params().engine.load(), nullptr) << "the worker still ran when the window went";
  }
}

}  // namespace
}  // namespace monitor
