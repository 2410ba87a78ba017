// The v3 system monitor dialog offscreen, its worker talking to the
// simulated v3 host on a pseudo-terminal: the title and buttons by mode, the
// tabs it opens with, the problems button, the stop that waits for the
// worker, and the limited mode's capture.
#include <gtest/gtest.h>

#include <algorithm>

#include "devicelink/shared/command_ring.h"
#include "devicelink/link/link_state.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "devicelink/shared/problem_table.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/dcp/dcp_worker.h"
#include "monitor/dcp/monitor_tavix_dcp_dlg.h"
#include "sysdef/state/automation.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/monitor/close_while_loading.h"
#include "tests/support/simunit/sim_host_v3_monitor.h"
#include "tests/support/temp_folder.h"
#include "tests/sysdef/sysdef_fixture.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace monitor {
namespace {

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<platform::FolderEntry> entries;
  std::vector<std::string> names;
  if (!platform::ListFolder(folder, "*", entries)) return names;
  for (const platform::FolderEntry& e : entries)
    if (!e.isFolder) names.push_back(e.name);
  return names;
}

// The menu command as the framework delivers it.
class CommandableDlg final : public MonitorTavixDCPDlg {
public:
  using MonitorTavixDCPDlg::MonitorTavixDCPDlg;
  using MonitorTavixDCPDlg::OnCommand;
};

class MonitorTavixDcpDlgTest : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    devicelink::ProblemClearAll();
    host_.SetListing("show nets", "Network 2 Gateway\r\n");
    // The base last: its line rebuilds both trees.
    host_.SetListing("show units", "Net 2 Unit 4 FW=3.35 state=129 ESN=0776000000000123\r\n"
                                   "Net 2 Unit 5 FW=3.35 state=129 ESN=0776000000000045\r\n"
                                   "Net 1 Unit 1 FW=3.29 state=129 ESN=0001000000000001\r\n");
    // Unit commands' selections are answered, as a host does.
    host_.SetSelectOk(true);
    host_.Attach(unit_);
  }
  void TearDown() override {
    CloseDialog();
    devicelink::ProblemClearAll();
    LinkTest::TearDown();
  }
  DcpMonitorSetup SetupFor(int limited, bool advanced) {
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
    dlg_ = std::make_unique<CommandableDlg>(parent_.get(), std::move(setup));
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
  // What the views show, for a failure's message.
  std::string Shown() {
    std::string out = "units listed " + dlg_->Report(kDcpSummary).GetItemText(1, 1) + ", rows " +
                      std::to_string(dlg_->Report(kDcpList).GetItemCount()) + ", kind " +
                      std::to_string(dlg_->CurrentKind());
    ui::TreeCtrl tree = dlg_->Tree(kDcpCapturedTree);
    int items = 0;
    for (ui::TreeItem n = tree.GetChild(tree.GetChild(ui::kNoItem)); n != ui::kNoItem; n = tree.GetNextSibling(n))
      for (ui::TreeItem u = tree.GetChild(n); u != ui::kNoItem; u = tree.GetNextSibling(u)) ++items;
    return out + ", captured units " + std::to_string(items);
  }
  std::vector<std::string> TabCaptions() {
    std::vector<std::string> out;
    for (int kind = 0; kind < kDcpKinds; ++kind)
      if (dlg_->TabOfKind(kind) >= 0) out.push_back(DcpKindCaption(kind));
    return out;
  }

  testsupport::TempFolder temp_;
  sysdeftest::ProgramFolderScope programFolder_{temp_.Path()};
  testsupport::ScriptedUi script_;
  testsupport::SimHostV3Monitor host_;
  testsupport::SimUnit unit_{testsupport::HostRules()};
  std::unique_ptr<ui::Dialog> parent_;
  std::unique_ptr<CommandableDlg> dlg_;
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
    DcpMonitorSetup setup = SetupFor(c.limited, c.advanced);
    setup.appearance = c.appearance;
    OpenDialog(setup);
    EXPECT_EQ(dlg_->GetCaption(), c.title);
    EXPECT_EQ(dlg_->Item(kDcpCapture).IsVisible(), c.capture);
    EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"Networks", "Units", "Routing", "System"}));
    // The monitor opens on Units, with the summary of every listed kind.
    EXPECT_EQ(dlg_->CurrentKind(), kDcpKindUnits);
    EXPECT_EQ(dlg_->Tab(kDcpTabs).GetCurSel(), dlg_->TabOfKind(kDcpKindUnits));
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
  OpenDialog(SetupFor(-1, false));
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
    if (s.shown) {
      EXPECT_EQ(dlg_->GetItemText(kDcpProblems), s.text);
    }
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
  OpenDialog(SetupFor(-1, false));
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
  OpenDialog(SetupFor(-1, false));
  // The boxes sit on the tabs' strip: the tabs end before them, so that no
  // box covers a tab's header.
  for (int id : {kDcpIgnoreUnused, kDcpShowNames, kDcpShowRates})
    EXPECT_LE(dlg_->Item(kDcpTabs).GetRect().right, dlg_->Item(id).GetRect().left) << id;
  struct Case {
    int kind;
    bool ignoreUnused, rates, names, list, captured, live;
  };
  for (const Case& c : {Case{kDcpKindNetworks, false, false, false, true, false, false},
                        Case{kDcpKindUnits, false, false, true, true, false, false},
                        Case{kDcpKindRouting, false, false, false, false, false, true},
                        Case{kDcpKindSystem, true, false, false, false, true, false}}) {
    // The commands of the kind's categories, and how often the host had each.
    std::vector<std::pair<std::string, int>> asked;
    for (const DcpScheduleRow& row : kDcpSchedule) {
      if (row.bit & DcpTabMask(c.kind)) asked.emplace_back(DcpCategoryCommand(row.category), 0);
    }
    for (auto& [command, before] : asked) before = unit_.CountCommand(command);
    ui::user::SelectTab(*dlg_, kDcpTabs, dlg_->TabOfKind(c.kind));
    EXPECT_EQ(dlg_->CurrentKind(), c.kind);
    EXPECT_EQ(dlg_->Params().tab.load(), c.kind);
    EXPECT_EQ(dlg_->Item(kDcpIgnoreUnused).IsVisible(), c.ignoreUnused) << c.kind;
    EXPECT_EQ(dlg_->Item(kDcpShowRates).IsVisible(), c.rates) << c.kind;
    EXPECT_EQ(dlg_->Item(kDcpShowNames).IsVisible(), c.names) << c.kind;
    EXPECT_EQ(dlg_->Item(kDcpList).IsVisible(), c.list) << c.kind;
    EXPECT_EQ(dlg_->Item(kDcpCapturedTree).IsVisible(), c.captured) << c.kind;
    EXPECT_EQ(dlg_->Item(kDcpLiveTree).IsVisible(), c.live) << c.kind;
    // The shown kind's categories are read at once, not at the timed refresh
    // half a minute on. The worker takes the request as soon as it is made,
    // so the request itself is not there to be looked at.
    EXPECT_TRUE(ui::PumpUntil(
        [&] {
          return std::all_of(asked.begin(), asked.end(),
                             [&](const auto& a) { return unit_.CountCommand(a.first) > a.second; });
        },
        20000))
        << c.kind;
  }
  // A readable picture of each tab kind the monitor opens with.
  for (int kind : {kDcpKindNetworks, kDcpKindUnits, kDcpKindRouting, kDcpKindSystem}) {
    ui::user::SelectTab(*dlg_, kDcpTabs, dlg_->TabOfKind(kind));
    // The rows come with the worker's next sent refresh.
    if (kind < kDcpKindRouting) {
      EXPECT_TRUE(ui::PumpUntil([&] { return dlg_->Report(kDcpList).GetItemCount() > 0; }, 10000)) << Shown();
    }
    EXPECT_FALSE(testsupport::CheckReadableScreenshot(*dlg_, std::string("monitor_dcp_") + DcpKindCaption(kind)).empty())
        << kind;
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
  OpenDialog(SetupFor(0, true));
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

// The rows the worker's first refreshes bring: one per unit the host lists.
TEST_F(MonitorTavixDcpDlgTest, UnitRowsSortByTheClickedColumnAndShowNamesSwapsTheAddressColumns) {
  OpenDialog(SetupFor(-1, false));
  ui::ReportCtrl list = dlg_->Report(kDcpList);
  ASSERT_TRUE(ui::PumpUntil([&] { return list.GetItemCount() >= 2; }, 20000)) << Shown();
  auto column = [&](int c) {
    std::vector<std::string> cells;
    for (int r = 0; r < list.GetItemCount(); ++r) cells.push_back(list.GetItemText(r, c));
    return cells;
  };
  std::vector<std::string> ascending = column(1);
  std::sort(ascending.begin(), ascending.end());
  EXPECT_EQ(column(1), ascending) << "Units open sorted by Unit";
  EXPECT_EQ(dlg_->Report(kDcpSummary).GetItemText(1, 1), std::to_string(list.GetItemCount()));
  const std::string firstNet = list.GetItemText(0, 3);
  const std::intptr_t firstData = list.GetItemData(0);
  ui::user::ClickColumn(*dlg_, kDcpList, 1);
  EXPECT_EQ(column(1), std::vector<std::string>(ascending.rbegin(), ascending.rend()));
  // Each row keeps its own cells and item data through the sort.
  const int last = list.GetItemCount() - 1;
  EXPECT_EQ(list.GetItemText(last, 1), ascending.front());
  EXPECT_EQ(list.GetItemText(last, 3), firstNet);
  EXPECT_EQ(list.GetItemData(last), firstData);
  ui::user::ClickColumn(*dlg_, kDcpList, 1);
  EXPECT_EQ(column(1), ascending);

  const int unitWidth = list.GetColumnWidth(1);
  ASSERT_GT(unitWidth, 0);
  EXPECT_EQ(list.GetColumnWidth(2), 0);
  ui::user::Click(*dlg_, kDcpShowNames);
  // The swap is the refresh's: it comes with the worker's next one.
  ASSERT_TRUE(ui::PumpUntil([&] { return list.GetColumnWidth(2) > 0; }, 20000));
  EXPECT_EQ(list.GetColumnWidth(1), 0);
  EXPECT_EQ(list.GetColumnWidth(2), unitWidth);
}

// Every unit of a two-network host has its row once "show nets" names both
// networks; the base's line of a network the host never named is no unit
// (a listing line of a network that does not exist is skipped).
TEST_F(MonitorTavixDcpDlgTest, EveryUnitOfBothNetworksIsListedOnceShowNetsNamesThem) {
  struct Case {
    const char* nets;
    std::vector<std::string> esns;
  };
  for (const Case& c : {Case{"Network 1 Gateway\r\nNetwork 2 Gateway\r\n",
                             {"0001000000000001", "0776000000000045", "0776000000000123"}},
                        Case{"Network 2 Gateway\r\n", {"0776000000000045", "0776000000000123"}}}) {
    SCOPED_TRACE(c.nets);
    host_.SetListing("show nets", c.nets);
    const int listingsBefore = unit_.CountCommand("show units");
    OpenDialog(SetupFor(-1, false));
    ui::ReportCtrl list = dlg_->Report(kDcpList);
    // Two whole rounds of the listing, and the refresh after them.
    ASSERT_TRUE(ui::PumpUntil([&] { return unit_.CountCommand("show units") >= listingsBefore + 2; }, 30000))
        << Shown();
    ASSERT_TRUE(ui::PumpUntil([&] { return list.GetItemCount() >= static_cast<int>(c.esns.size()); }, 20000))
        << Shown();
    std::vector<std::string> esns;
    for (int r = 0; r < list.GetItemCount(); ++r) esns.push_back(list.GetItemText(r, 1));
    std::sort(esns.begin(), esns.end());
    EXPECT_EQ(esns, c.esns) << Shown();
    EXPECT_EQ(dlg_->Report(kDcpSummary).GetItemText(1, 1), std::to_string(c.esns.size()));
    CloseDialog();
  }
}

TEST_F(MonitorTavixDcpDlgTest, AUnitsMenuOnlyUnderTestAndItsPollQueuesTheSelection) {
  OpenDialog(SetupFor(-1, true));
  ui::ReportCtrl list = dlg_->Report(kDcpList);
  ASSERT_TRUE(ui::PumpUntil([&] { return list.GetItemCount() >= 2; }, 20000)) << Shown();
  int row = -1;
  for (int r = 0; r < list.GetItemCount(); ++r)
    if (list.GetItemText(r, 3) == "2") row = r;
  ASSERT_GE(row, 0) << Shown();
  // The tree offers nothing outside test mode.
  ui::user::SelectTab(*dlg_, kDcpTabs, dlg_->TabOfKind(kDcpKindSystem));
  ui::TreeCtrl tree = dlg_->Tree(kDcpCapturedTree);
  ASSERT_NE(tree.GetChild(ui::kNoItem), ui::kNoItem);
  ui::user::RightClickTreeItem(*dlg_, kDcpCapturedTree, tree.GetChild(ui::kNoItem));
  EXPECT_TRUE(dlg_->LastMenu().Items().empty());

  ui::user::SelectTab(*dlg_, kDcpTabs, dlg_->TabOfKind(kDcpKindUnits));
  ui::user::Click(*dlg_, kDcpTest);
  EXPECT_EQ(dlg_->GetItemText(kDcpTest), "&Testing");
  ASSERT_TRUE(ui::PumpUntil([] { return devicelink::CommandRingCount() == 0; }, 10000));
  for (int r = 0; r < list.GetItemCount(); ++r)
    if (list.GetItemText(r, 3) == "2") row = r;
  script_.ExpectMenu("Poll");
  ui::user::ClickRow(*dlg_, kDcpList, row);
  ui::user::RightClickRow(*dlg_, kDcpList, row);
  ASSERT_FALSE(dlg_->LastMenu().Items().empty());
  // The worker's refreshes wait on this thread: it keeps handling them.
  ASSERT_TRUE(ui::PumpUntil([&] { return unit_.CountCommand("rssi req") > 0; }, 10000));
  const std::vector<std::string> commands = unit_.Commands();
  const auto poll = std::find(commands.begin(), commands.end(), "rssi req");
  ASSERT_GE(poll - commands.begin(), 2);
  EXPECT_EQ(*(poll - 2), "net 2");
  EXPECT_EQ((poll - 1)->rfind("unit ", 0), 0u) << *(poll - 1);
}

// A menu command or a snapshot chosen while the monitor stops reaches no
// engine: the worker may be deleting it (the sanitizers watch this).
TEST_F(MonitorTavixDcpDlgTest, CommandsAndSnapshotsDuringTheStopDoNothing) {
  OpenDialog(SetupFor(-1, true));
  ui::ReportCtrl list = dlg_->Report(kDcpList);
  ASSERT_TRUE(ui::PumpUntil([&] { return list.GetItemCount() >= 2; }, 20000)) << Shown();
  ui::user::Click(*dlg_, kDcpTest);
  ASSERT_TRUE(ui::PumpUntil([] { return devicelink::CommandRingCount() == 0; }, 10000));
  script_.ExpectMenu("Poll");
  ui::user::ClickRow(*dlg_, kDcpList, 0);
  ui::user::RightClickRow(*dlg_, kDcpList, 0);
  ASSERT_TRUE(ui::PumpUntil([&] { return unit_.CountCommand("rssi req") > 0; }, 10000));
  // A snapshot while running names the host's system and holds the
  // engine's recent contacts.
  ui::user::Click(*dlg_, kDcpSnapshot);
  const std::string folder = temp_.File("Tavix_Systems/North Farm/Reports/Monitor");
  std::vector<std::string> files = FilesIn(folder);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].rfind("SaveUnits_", 0), 0u) << files[0];
  EXPECT_TRUE(script_.Transcribed("open [")) << "the file is shown in the viewer";
  platform::DeleteFileQuiet(platform::JoinPath(folder, files[0]));

  ui::user::Click(*dlg_, kDcpClose);
  // The worker is told to stop; these come before its end is handled.
  EXPECT_TRUE(dlg_->OnCommand(kDcpCmdUnitPoll, 0));
  ui::user::Click(*dlg_, kDcpSnapshot);
  EXPECT_EQ(devicelink::CommandRingCount(), 0) << "nothing queued after the stop";
  ASSERT_TRUE(ui::PumpUntil([&] { return dlg_->WorkerEnded(); }, 20000));
  files = FilesIn(folder);
  ASSERT_EQ(files.size(), 1u);
  const std::string text = testsupport::ReadFileText(platform::JoinPath(folder, files[0]));
  EXPECT_NE(text.find("North Farm"), std::string::npos);
}

// "&Snapshot" pressed straight after a tab change: the new tab's rows come
// with the worker's next refresh, which the file waits for.
TEST_F(MonitorTavixDcpDlgTest, ASnapshotStraightAfterATabChangeHoldsTheNewTabsRows) {
  OpenDialog(SetupFor(-1, false));
  ui::ReportCtrl list = dlg_->Report(kDcpList);
  ASSERT_TRUE(ui::PumpUntil([&] { return list.GetItemCount() >= 2; }, 20000)) << Shown();
  const std::string folder = temp_.File("Tavix_Systems/North Farm/Reports/Monitor");
  struct Step {
    int kind;
    const char* prefix;
  };
  for (const Step& s : {Step{kDcpKindNetworks, "SaveNetworks_"}, Step{kDcpKindUnits, "SaveUnits_"}}) {
    SCOPED_TRACE(s.prefix);
    for (const std::string& name : FilesIn(folder)) platform::DeleteFileQuiet(platform::JoinPath(folder, name));
    ui::user::SelectTab(*dlg_, kDcpTabs, dlg_->TabOfKind(s.kind));
    ui::user::Click(*dlg_, kDcpSnapshot);
    const std::vector<std::string> files = FilesIn(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind(s.prefix, 0), 0u) << files[0];
    const std::string text = testsupport::ReadFileText(platform::JoinPath(folder, files[0]));
    ASSERT_GT(list.GetItemCount(), 0);
    for (int r = 0; r < list.GetItemCount(); ++r) {
      const std::size_t at = text.find("\r\n" + std::to_string(r) + "\t");
      ASSERT_NE(at, std::string::npos) << "row " << r << " missing:\n" << text;
      EXPECT_NE(text.find(list.GetItemText(r, 1), at), std::string::npos) << text;
    }
  }
}

// Closed at each stage of its loading at a real line's pace: the worker
// ends (and deletes its engine) before the window goes.
TEST_F(MonitorTavixDcpDlgTest, ClosingWhileLoadingEndsTheWorkerBeforeTheWindowAtEveryStage) {
  unit_.SetLineTiming(true);
  Open(unit_, devicelink::DeviceType::HostV3);
  int stage = 0;
  for (const char* command :
       {"show nets", "show cards", "show units", "show rssi", "show vbatt", "show temp", "show di"}) {
    const monitortest::CloseBy by = monitortest::CloseWayOfStage(stage++);
    SCOPED_TRACE(std::string(command) + ", " + monitortest::CloseByName(by));
    MonitorTavixDCPDlg dlg(nullptr, SetupFor(-1, false));
    monitortest::RunAndCloseAtCommand(dlg, script_, "Monitor Live Tavix System", unit_, command, by, kDcpClose);
    EXPECT_EQ(dlg.Params().engine.load(), nullptr) << "the worker still ran when the window went";
  }
}

}  // namespace
}  // namespace monitor
