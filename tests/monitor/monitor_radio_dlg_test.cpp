// The radio unit monitor offscreen, its worker talking to a simulated radio
// on a pseudo-terminal: tabs and lists of a remote and of a base, test-mode
// output commands, the reset, closing, and a readable screenshot of each tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "devicelink/shared/command_ring.h"
#include "monitor/radio/monitor_radio_dlg.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/monitor/close_while_loading.h"
#include "tests/support/simunit/monitor_radio_rules.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace monitor {
namespace {

using devicelink::DeviceType;
using devicelink::UnitRole;

class MonitorRadioDlgTest : public devicelink::LinkTest {
protected:
  void OpenDialog(DeviceType type, UnitRole role, bool advanced = false) {
    unit_ = std::make_unique<testsupport::SimUnit>(
        testsupport::SimDialect::Radio().With(testsupport::MonitorRadioRules(radio_)));
    Open(*unit_, type);
    RadioMonitorSetup setup;
    setup.kind.deviceType = setup.kind.linkType = type;
    setup.kind.role = role;
    setup.displayName = "Radio";
    setup.unitVersion = "v2.30";
    setup.advancedMode = advanced;
    dlg_ = std::make_unique<CMonitorRadioDlg>(nullptr, setup);
    ASSERT_TRUE(dlg_->Create());
    dlg_->ShowWindow(true);
  }
  void CloseDialog() {
    if (!dlg_) return;
    ui::user::Click(*dlg_, ui::IDCANCEL);
    EXPECT_TRUE(ui::PumpUntil([&] { return dlg_->WorkerEnded(); }, 20000));
    dlg_.reset();
  }
  void TearDown() override {
    CloseDialog();
    unit_.reset();
    LinkTest::TearDown();
  }
  int RowOf(const std::string& first) {
    ui::ReportCtrl list = dlg_->Report(kRadList);
    for (int r = 0; r < list.GetItemCount(); ++r)
      if (list.GetItemText(r, 0) == first) return r;
    return -1;
  }
  void Screenshots(const std::string& name) {
    for (std::size_t t = 0; t < dlg_->TabTitles().size(); ++t) {
      ui::user::SelectTab(*dlg_, kRadTabs, static_cast<int>(t));
      ui::PumpUntil([] { return false; }, 150);  // one more refresh fills the list
      EXPECT_FALSE(testsupport::CheckReadableScreenshot(*dlg_, name + "_" + std::to_string(t)).empty())
          << dlg_->TabTitles()[t];
    }
  }

  testsupport::ScriptedUi script_;
  std::shared_ptr<testsupport::SimMonitorRadio> radio_ = std::make_shared<testsupport::SimMonitorRadio>();
  std::unique_ptr<testsupport::SimUnit> unit_;
  std::unique_ptr<CMonitorRadioDlg> dlg_;
};

TEST_F(MonitorRadioDlgTest, ARemoteShowsItsIosAndCardsAndSwitchesAnOutputInTestMode) {
  radio_->cards[2] = "7530000000001234";
  radio_->dins = {"Din2.1 = 1.4 (2048)"};
  radio_->douts = {"Dout2.1 = 0 (0100)"};
  OpenDialog(DeviceType::Radio, UnitRole::Remote);
  EXPECT_EQ(dlg_->TabTitles(), (std::vector<std::string>{"Ins && Outs", "Cards"}));
  EXPECT_EQ(dlg_->Tab(kRadTabs).GetCurSel(), 0);
  EXPECT_TRUE(dlg_->Item(kRadTest).IsVisible());
  EXPECT_FALSE(dlg_->Item(kRadReset).IsVisible());
  ASSERT_TRUE(ui::PumpUntil([&] { return RowOf("DO1") >= 0 && dlg_->GetItemText(kRadTemperature) == "25.5"; }, 20000));
  ui::ReportCtrl list = dlg_->Report(kRadList);
  EXPECT_EQ(list.GetItemText(RowOf("DI1"), 4), "1000");
  EXPECT_EQ(list.GetItemText(RowOf("DO1"), 5), "Override");
  EXPECT_EQ(dlg_->GetCaption(), "Radio Monitor  (Online)");

  // Outside test mode a right click opens nothing.
  ui::user::RightClickRow(*dlg_, kRadList, RowOf("DO1"));
  EXPECT_TRUE(dlg_->LastMenu().Items().empty());
  ui::user::Click(*dlg_, kRadTest);
  EXPECT_EQ(dlg_->GetItemText(kRadTest), "&Testing");
  script_.ExpectMenu("On");
  ASSERT_TRUE(ui::user::RightClickRow(*dlg_, kRadList, RowOf("DO1")));
  // The dialog hurries the worker: the command follows the poll round in
  // progress at once, without the worker's one-second wait. That round's
  // length is the machine's, so the wait is measured from the last command
  // before ours, as this thread first saw each arrive.
  using Clock = std::chrono::steady_clock;
  std::size_t seen = unit_->Commands().size();
  Clock::time_point lastArrival = Clock::now();
  Clock::duration waited{};
  ASSERT_TRUE(ui::PumpUntil(
      [&] {
        const std::vector<std::string> sent = unit_->Commands();
        const Clock::time_point now = Clock::now();
        const auto at = std::find(sent.begin(), sent.end(), "do set 2.1");
        if (at != sent.end()) {
          // The command before ours arrived since the last look: no wait.
          waited = static_cast<std::size_t>(at - sent.begin()) > seen ? Clock::duration{} : now - lastArrival;
          return true;
        }
        if (sent.size() != seen) {
          seen = sent.size();
          lastArrival = now;
        }
        return false;
      },
      20000));
  EXPECT_LT(waited, std::chrono::milliseconds(800));

  ui::user::SelectTab(*dlg_, kRadTabs, 1);
  ASSERT_TRUE(ui::PumpUntil([&] { return list.GetItemCount() == 1; }, 5000));
  EXPECT_EQ(list.GetItemText(0, 0), "2");
  EXPECT_EQ(list.GetItemText(0, 1), "753");
  Screenshots("monitor_radio_remote");
  // Close: the worker's stop sequence, then the dialog ends.
  CloseDialog();
  EXPECT_EQ(unit_->CountCommand("show units"), 0);
  EXPECT_EQ(unit_->CountCommand("show route"), 0);
  // The worker has written its Ctrl-C when it ends; the unit's thread reads
  // it from the line in its own time.
  EXPECT_TRUE(unit_->WaitForReceived("\x03", 10000));
}

TEST_F(MonitorRadioDlgTest, ABaseStartsOnItsRouteTreeAndListsItsAllowedUnits) {
  radio_->kind = testsupport::SimMonitorRadio::Kind::Base;
  radio_->units = {{1, "7530000000000101"}, {2, "8480000000000102"}, {3, "7640000000000103"}, {5, "7530000000000105"}};
  // Unit 4 is routed but not allowed: it is logged, not shown; 5 is allowed but not routed.
  radio_->routeRows = {"00 < M : 01 02 FF FF FF FF FF FF", "08 < 00 : 03 04 FF FF FF FF FF FF"};
  OpenDialog(DeviceType::Radio, UnitRole::Base, true);
  EXPECT_EQ(dlg_->TabTitles(), (std::vector<std::string>{"Ins && Outs", "Cards", "Allowed Units", "Route"}));
  EXPECT_EQ(dlg_->Tab(kRadTabs).GetCurSel(), 3);
  EXPECT_FALSE(dlg_->Item(kRadTest).IsVisible());
  EXPECT_TRUE(dlg_->Item(kRadReset).IsVisible());
  EXPECT_TRUE(dlg_->Item(kRadRoute).IsVisible());
  ui::TreeCtrl tree = dlg_->Tree(kRadRoute);
  ASSERT_TRUE(ui::PumpUntil([&] { return tree.GetChild(ui::kNoItem) != ui::kNoItem; }, 20000));
  const ui::TreeItem root = tree.GetChild(ui::kNoItem);
  EXPECT_EQ(tree.GetItemText(root), "Base  (cycle = 8)");
  // Leaves first, then the unit with children.
  ui::TreeItem first = tree.GetChild(root);
  EXPECT_EQ(tree.GetItemText(first), "Unit 8480000000000102");
  const ui::TreeItem parent = tree.GetNextSibling(first);
  EXPECT_EQ(tree.GetItemText(parent), "Unit 7530000000000101");
  EXPECT_EQ(tree.GetItemText(tree.GetChild(parent)), "Unit 7640000000000103");
  EXPECT_EQ(tree.GetNextSibling(tree.GetChild(parent)), ui::kNoItem);  // 4 is not shown
  const ui::TreeItem notRouted = tree.FindChild(root, "Not routed");
  ASSERT_NE(notRouted, ui::kNoItem);
  EXPECT_EQ(tree.GetItemText(tree.GetChild(notRouted)), "Unit 7530000000000105");
  EXPECT_EQ(dlg_->GetItemText(kRadRemotes), "4  Remotes");

  ui::user::SelectTab(*dlg_, kRadTabs, 2);
  ui::ReportCtrl allowed = dlg_->Report(kRadAllowed);
  ASSERT_EQ(allowed.GetItemCount(), 4);
  EXPECT_EQ(allowed.GetItemText(0, 1), "8480000000000102");
  EXPECT_EQ(allowed.GetItemText(0, 2), "2");
  EXPECT_EQ(allowed.GetItemText(3, 1), "7530000000000101");
  Screenshots("monitor_radio_base");

  // "&Reset": two resets, then the worker makes the link again.
  const int polls = unit_->CountCommand("vbatt");
  ui::user::Click(*dlg_, kRadReset);
  ASSERT_TRUE(ui::PumpUntil([&] { return unit_->CountCommand("reset") == 2 && dlg_->Params().reconnect == 0; }, 10000));
  EXPECT_EQ(devicelink::CommandRingCount(), 0);
  ASSERT_TRUE(ui::PumpUntil([&] { return unit_->CountCommand("vbatt") > polls + 1; }, 10000));
}

TEST_F(MonitorRadioDlgTest, WithoutALinkTheDialogReleasesItAndClosesBeforeAnyWorker) {
  RadioMonitorSetup setup;
  setup.displayName = "Radio";
  script_.ExpectBox("Not connected", ui::IDOK);
  CMonitorRadioDlg dlg(nullptr, setup);
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  EXPECT_FALSE(dlg.WorkerStarted());
}

// A remote and a data-collection radio closed at each stage of loading on
// a real line's pace, and of their first poll: the worker ends before the
// window (and the loading box over it) goes.
TEST_F(MonitorRadioDlgTest, ClosingWhileLoadingEndsTheWorkerBeforeTheWindowAtEveryStage) {
  radio_->cards[2] = "7530000000001234";
  radio_->dins = {"Din2.1 = 1.4 (2048)"};
  radio_->douts = {"Dout2.1 = 0 (0100)"};
  struct Case {
    DeviceType type;
    std::vector<std::string> stages;
  };
  for (const Case& c : {Case{DeviceType::Radio, {"esn 0", "esn 2", "esn 4", "esn 5", "dins"}},
                        Case{DeviceType::DcpRadio, {"esn 0", "esn 3", "esn 5", "dins", "ains"}}}) {
    unit_ = std::make_unique<testsupport::SimUnit>(
        testsupport::SimDialect::Radio().With(testsupport::MonitorRadioRules(radio_)));
    unit_->SetLineTiming(true);
    Open(*unit_, c.type);
    int stage = 0;
    for (const std::string& command : c.stages) {
      const monitortest::CloseBy by = monitortest::CloseWayOfStage(stage++);
      SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + " " + command + ", " + monitortest::CloseByName(by));
      RadioMonitorSetup setup;
      setup.kind.deviceType = setup.kind.linkType = c.type;
      setup.kind.role = UnitRole::Remote;
      setup.displayName = "Radio";
      setup.unitVersion = "v2.30";
      CMonitorRadioDlg dlg(nullptr, setup);
      monitortest::RunAndCloseAtCommand(dlg, script_, "Radio Monitor", *unit_, command, by, ui::IDCANCEL);
    EXPECT_FALSE(dlg.WorkerRunning()) << "the worker still ran when the window went";
      EXPECT_TRUE(ui::PumpUntil([&] { return dlg.WorkerEnded(); }, 20000));
    }
    devicelink::CommsClosePort();
  }
}

}  // namespace
}  // namespace monitor
