// The v3 system monitor dialog offscreen, its worker talking to the
// simulated v3 host on a pseudo-terminal: the title and buttons by mode, the
// tabs it opens with, the problems button, the stop that waits for the
// worker, and the limited mode's capture.
#include <gtest/gtest.h>

#include "devicelink/link_state.h"
#include "devicelink/problem_table.h"
#include "monitor/monitor_tavix_dcp_dlg.h"
#include "sysdef/automation.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/simunit/sim_host_v3_monitor.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace monitor {
namespace {

class MonitorTavixDcpDlgTest : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    devicelink::ProblemClearAll();
    host_.SetListing("show units", "Net 1 Unit 1 FW=3.29 state=129 ESN=0001000000000001\r\n");
    host_.Attach(unit_);
  }
  void TearDown() override {
    CloseDialog();
    devicelink::ProblemClearAll();
    LinkTest::TearDown();
  }
  DcpMonitorSetup Setup(int limited, bool advanced) {
    DcpMonitorSetup s;
    s.limitedMode = limited;
    s.advanced = advanced;
    s.hostSystemName = "North Farm";
    s.hostSystemVersion = "20240305_140709";
    s.unitVersionText = "v3.29";
    s.unitVersionWord = 0x031D;
    s.unitVersionNumber = 204033;
    s.programFolder = temp_.Path();
    return s;
  }
  void OpenDialog(DcpMonitorSetup setup) {
    Open(unit_, devicelink::DeviceType::HostV3);
    dlg_ = std::make_unique<MonitorTavixDCPDlg>(parent_.get(), std::move(setup));
    ASSERT_TRUE(dlg_->Create());
    dlg_->ShowWindow(true);
    ASSERT_TRUE(ui::PumpUntil([&] { return host_.Polls() >= 1; }, 20000));
  }
  void CloseDialog() {
    if (!dlg_) return;
    if (!dlg_->WorkerEnded()) {
      ui::user::Click(*dlg_, kDcpClose);
      EXPECT_TRUE(ui::PumpUntil([&] { return dlg_->WorkerEnded(); }, 20000));
    }
    dlg_.reset();
  }
  std::vector<std::string> TabCaptions() {
    std::vector<std::string> out;
    for (int kind = 0; kind < kDcpTabKinds; ++kind)
      if (dlg_->TabOfKind(kind) >= 0) out.push_back(DcpTabCaption(kind));
    return out;
  }

  testsupport::TempFolder temp_;
  testsupport::ScriptedUi script_;
  testsupport::SimHostV3Monitor host_;
  testsupport::SimUnit unit_{testsupport::HostRules()};
  std::unique_ptr<ui::Dialog> parent_;
  std::unique_ptr<MonitorTavixDCPDlg> dlg_;
};

TEST_F(MonitorTavixDcpDlgTest, TitleTabsAndButtonsFollowTheMode) {
  struct Case {
    int limited;
    bool advanced;
    int appearance;
    std::string title;
    bool capture;
  };
  for (const Case& c : {Case{-1, true, 0, "Monitor Live Tavix System", false},
                        Case{-1, false, 1, "Monitor Live Veltrane System", false},
                        Case{0, true, 0, "Monitor Live Tavix System - LIMITED MODE - North Farm - 20240305_140709", true},
                        Case{0, false, 0, "Monitor Live Tavix System - LIMITED MODE - North Farm - 20240305_140709", false}}) {
    SCOPED_TRACE(c.title);
    DcpMonitorSetup setup = Setup(c.limited, c.advanced);
    setup.appearance = c.appearance;
    OpenDialog(setup);
    EXPECT_EQ(dlg_->GetCaption(), c.title);
    EXPECT_EQ(dlg_->Item(kDcpCapture).IsVisible(), c.capture);
    EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"Networks", "Units", "Routing", "System"}));
    // The monitor opens on Units, with the summary of every listed kind.
    EXPECT_EQ(dlg_->CurrentKind(), kDcpTabUnits);
    EXPECT_EQ(dlg_->Tab(kDcpTabs).GetCurSel(), dlg_->TabOfKind(kDcpTabUnits));
    EXPECT_EQ(dlg_->Report(kDcpSummary).GetItemCount(), 2);
    EXPECT_EQ(dlg_->Report(kDcpSummary).GetItemText(1, 0), "Units");
    // Limited mode says the host's capture is not in the database.
    EXPECT_EQ(devicelink::ProblemTest(0, 4), c.limited >= 0 ? 1 : 0);
    if (!c.advanced) {
      const ui::Rect close = dlg_->Item(kDcpClose).GetRect();
      EXPECT_GT(close.left, dlg_->GetClientRect().Width() / 2) << "Close takes Capture's place at the right";
    }
    CloseDialog();
    devicelink::ProblemClearAll();
  }
}

TEST_F(MonitorTavixDcpDlgTest, TheProblemsButtonCountsTheProblemCategoriesOnTheTimer) {
  OpenDialog(Setup(-1, false));
  ASSERT_NE(dlg_->TimerId(), 0);
  EXPECT_EQ(dlg_->TimerId(), 0xDB);
  struct Step {
    std::vector<uint16_t> categories;
    bool shown;
    std::string text;
  };
  for (const Step& s : {Step{{}, false, ""}, Step{{1}, true, "View System Problem"},
                        Step{{1, 2, 5}, true, "View 3 System Problems"}, Step{{}, false, ""}}) {
    devicelink::ProblemClearAll();
    for (uint16_t category : s.categories) devicelink::ProblemSet(category, 1, 1);
    dlg_->FireTimer(dlg_->TimerId());
    EXPECT_EQ(dlg_->Item(kDcpProblems).IsVisible(), s.shown) << s.categories.size();
    if (s.shown) EXPECT_EQ(dlg_->GetItemText(kDcpProblems), s.text);
  }
  // The button opens the report.
  devicelink::ProblemSet(1, 1, 1);
  dlg_->FireTimer(dlg_->TimerId());
  bool reportShown = false;
  script_.ExpectBox("", platform::kIdOk);
  script_.ExpectDialog("System Problems", [&](ui::Dialog& d) {
    reportShown = true;
    d.EndDialog(ui::IDOK);
  });
  ui::user::Click(*dlg_, kDcpProblems);
  EXPECT_TRUE(reportShown);
}

TEST_F(MonitorTavixDcpDlgTest, EscapeStopsTheWorkerButTheDialogWaitsForItsEnd) {
  OpenDialog(Setup(-1, false));
  ASSERT_TRUE(ui::PumpUntil([&] { return dlg_->Params().engine.load() != nullptr; }, 20000));
  ui::user::PressEscape(*dlg_);
  EXPECT_EQ(dlg_->Params().stop.load(), 1);
  EXPECT_EQ(dlg_->TimerId(), 0) << "the timer goes with the stop";
  EXPECT_TRUE(dlg_->HasWindow()) << "still open: the worker may be using the engine";
  EXPECT_FALSE(dlg_->WorkerEnded());
  ASSERT_TRUE(ui::PumpUntil([&] { return dlg_->WorkerEnded(); }, 20000));
  EXPECT_EQ(dlg_->Params().engine.load(), nullptr);
  EXPECT_EQ(devicelink::CommsAbortFlag().load(), 0) << "the monitor's own abort is cleared when it ends";
}

TEST_F(MonitorTavixDcpDlgTest, CheckBoxesFollowTheShownKindAndTheTrees) {
  OpenDialog(Setup(-1, false));
  struct Case {
    int kind;
    bool ignoreUnused, rates, names, list, captured, live;
  };
  for (const Case& c : {Case{kDcpTabNetworks, false, false, false, true, false, false},
                        Case{kDcpTabUnits, false, false, true, true, false, false},
                        Case{kDcpTabRouting, false, false, false, false, false, true},
                        Case{kDcpTabSystem, true, false, false, false, true, false}}) {
    ui::user::SelectTab(*dlg_, kDcpTabs, dlg_->TabOfKind(c.kind));
    EXPECT_EQ(dlg_->CurrentKind(), c.kind);
    EXPECT_EQ(dlg_->Params().tab.load(), c.kind);
    EXPECT_EQ(dlg_->Item(kDcpIgnoreUnused).IsVisible(), c.ignoreUnused) << c.kind;
    EXPECT_EQ(dlg_->Item(kDcpShowRates).IsVisible(), c.rates) << c.kind;
    EXPECT_EQ(dlg_->Item(kDcpShowNames).IsVisible(), c.names) << c.kind;
    EXPECT_EQ(dlg_->Item(kDcpList).IsVisible(), c.list) << c.kind;
    EXPECT_EQ(dlg_->Item(kDcpCapturedTree).IsVisible(), c.captured) << c.kind;
    EXPECT_EQ(dlg_->Item(kDcpLiveTree).IsVisible(), c.live) << c.kind;
    // The shown kind's categories are asked for at once.
    EXPECT_EQ(dlg_->Params().pending.load() & DcpTabMask(c.kind), DcpTabMask(c.kind)) << c.kind;
  }
  // On System, Snapshot toggles the hidden detail mode, which the engine
  // follows.
  EXPECT_FALSE(dlg_->DetailMode());
  ui::user::Click(*dlg_, kDcpSnapshot);
  EXPECT_TRUE(dlg_->DetailMode());
  ASSERT_NE(dlg_->Params().engine.load(), nullptr);
  EXPECT_EQ(dlg_->Params().engine.load()->monitorDetailMode.load(), 1);
  ui::user::Click(*dlg_, kDcpSnapshot);
  EXPECT_FALSE(dlg_->DetailMode());
}

TEST_F(MonitorTavixDcpDlgTest, CaptureInLimitedModeStopsTheMonitorAndAsksForTheTranscriptsName) {
  OpenDialog(Setup(0, true));
  ASSERT_TRUE(dlg_->Item(kDcpCapture).IsVisible());
  sysdef::Automation().text = "before";
  bool asked = false;
  script_.ExpectDialog("Enter Name for System", [&](ui::Dialog& d) {
    asked = true;
    EXPECT_TRUE(dlg_->WorkerEnded()) << "the export has the link to itself";
    d.EndDialog(ui::IDCANCEL);
  });
  ui::user::Click(*dlg_, kDcpCapture);
  EXPECT_EQ(dlg_->LimitedMode(), 1);
  ASSERT_TRUE(ui::PumpUntil([&] { return dlg_->WorkerEnded(); }, 20000));
  EXPECT_TRUE(asked);
  EXPECT_EQ(dlg_->LimitedMode(), 2);
  EXPECT_EQ(sysdef::Automation().text, "before") << "a cancelled export leaves no pending import";
}

}  // namespace
}  // namespace monitor
