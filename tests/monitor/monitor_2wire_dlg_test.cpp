// The two-wire host monitor offscreen, its worker talking to a simulated
// two-wire host on a pseudo-terminal: rows, colours and counters as units
// come and go, test-mode output commands, capture by host version, the two
// widths, and readable screenshots.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "devicelink/debug/debug_log.h"
#include "monitor/engine/twowire/two_wire_rows.h"
#include "monitor/twowire/monitor_2wire_dlg.h"
#include "platform/clock.h"
#include "sysdef/state/control_mode.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/monitor/close_while_loading.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_two_wire_host.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace monitor {
namespace {

using testsupport::SimTwoWireHost;

class Monitor2WireDlgTest : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    // A reply may take a while on a loaded machine: a silent poll counts as
    // the whole wait only after a real quarter of a second.
    clock_.SetRealPollSlice(250);
    ResetDailyDrops();
    sysdef::SetControlMode(sysdef::kControlNone);
  }
  void OpenDialog(const std::string& version, bool advanced = false) {
    host_.SetVersion(version);
    unit_ = std::make_unique<testsupport::SimUnit>(testsupport::SimDialect::TwoWireHost().With(host_.Rules()));
    Open(*unit_, devicelink::DeviceType::TwoWireHost);
    Monitor2WireSetup setup;
    setup.host = {version, "Two-wire"};
    setup.advancedMode = advanced;
    dlg_ = std::make_unique<Monitor2WireDlg>(nullptr, setup);
    ASSERT_TRUE(dlg_->Create());
    dlg_->ShowWindow(true);
  }
  void CloseDialog() {
    if (!dlg_) return;
    ui::user::Click(*dlg_, kM2wClose);
    EXPECT_TRUE(ui::PumpUntil([&] { return dlg_->WorkerEnded(); }, 20000));
    dlg_.reset();
  }
  void TearDown() override {
    CloseDialog();
    unit_.reset();
    sysdef::SetControlMode(sysdef::kControlNone);
    LinkTest::TearDown();
  }
  int RowOf(int id) {
    ui::ReportCtrl list = dlg_->Report(kM2wList);
    for (int r = 0; r < list.GetItemCount(); ++r)
      if (list.GetItemData(r) == id) return r;
    return -1;
  }
  std::string Cell(int id, int column) { return dlg_->Report(kM2wList).GetItemText(RowOf(id), column); }
  long Code(int id) { return std::strtol(Cell(id, kColCode).c_str(), nullptr, 10); }
  std::vector<int> Ids() {
    std::vector<int> ids;
    ui::ReportCtrl list = dlg_->Report(kM2wList);
    for (int r = 0; r < list.GetItemCount(); ++r) ids.push_back(static_cast<int>(list.GetItemData(r)));
    return ids;
  }
  std::vector<std::string> Counters() {
    return {dlg_->GetItemText(kM2wUnits), dlg_->GetItemText(kM2wOn), dlg_->GetItemText(kM2wMissing),
            dlg_->GetItemText(kM2wExtra)};
  }

  // The worker's one-second wait and a silent host's time-outs pass at once.
  testsupport::FakeClock clock_{testsupport::FakeClock::Mode::Auto};
  testsupport::ScopedClock scoped_{clock_};
  testsupport::ScriptedUi script_;
  SimTwoWireHost host_;
  std::unique_ptr<testsupport::SimUnit> unit_;
  std::unique_ptr<Monitor2WireDlg> dlg_;
};

TEST_F(Monitor2WireDlgTest, RowsFollowTheUnitsAndTestModeSwitchesAnOutput) {
  sysdef::SetControlMode(sysdef::kControlModbus);
  host_.SetCycle(12);
  SimTwoWireHost::Rtu extra;
  extra.online = true;
  host_.SetRtu(2, extra);
  SimTwoWireHost::Rtu alert = extra;
  alert.out1 = '-';
  alert.captured = true;
  host_.SetRtu(5, alert);
  host_.SetCaptured(7, true);  // expected, never answers
  SimTwoWireHost::Rtu leaving = extra;
  leaving.captured = true;
  host_.SetRtu(4, leaving);
  OpenDialog("v1.50");
  EXPECT_EQ(dlg_->GetCaption(), "Two-wire Monitor");
  // The outputs read "On" once the worker's first pass has run.
  ASSERT_TRUE(ui::PumpUntil([&] { return RowOf(7) >= 0 && Cell(5, kColOut1) == "On"; }, 20000));
  EXPECT_EQ(Ids(), (std::vector<int>{2, 4, 5, 7}));  // 9: neither online, mapped nor captured
  EXPECT_EQ(Cell(7, kColAvail), "No");
  EXPECT_EQ(CellColourOf(Code(7), kColUnit), kRed);
  EXPECT_EQ(CellColourOf(Code(7), kColAvail), kRed);
  EXPECT_EQ(CellColourOf(Code(2), kColUnit), kBlue);  // outside the capture
  EXPECT_EQ(Cell(5, kColOut1), "On");
  EXPECT_EQ(CellColourOf(Code(5), kColOut1), kRed);
  EXPECT_EQ(Cell(5, kColCapt), "Yes");
  EXPECT_EQ(Counters(), (std::vector<std::string>{"4", "1", "1", "1"}));
  EXPECT_EQ(dlg_->Report(kM2wList).GetColumnWidth(kColDef), 0);  // Modbus: no mapping read

  host_.SetOnline(4, false);
  host_.SetOnline(9, true);
  ASSERT_TRUE(ui::PumpUntil([&] { return RowOf(9) >= 0 && Cell(4, kColAvail) == "Lost"; }, 20000));
  EXPECT_EQ(Ids(), (std::vector<int>{2, 4, 5, 7, 9}));
  EXPECT_EQ(Counters(), (std::vector<std::string>{"5", "1", "2", "2"}));
  // The cells are drawn in their own colours past the hidden code column.
  std::map<std::pair<int, int>, ui::Color> drawn;
  dlg_->List().onCellDrawn = [&](const dialogs::CListCtrlEx::DrawnCell& c) { drawn[{c.row, c.column}] = c.color; };
  (void)dlg_->Report(kM2wList).Grab();
  dlg_->List().onCellDrawn = nullptr;
  EXPECT_EQ(drawn[std::make_pair(RowOf(4), static_cast<int>(kColAvail))], dialogs::CellCodeColor(kRed));
  EXPECT_EQ(drawn[std::make_pair(RowOf(4), static_cast<int>(kColUnit))], dialogs::CellCodeColor(kRed));
  EXPECT_EQ(drawn[std::make_pair(RowOf(2), static_cast<int>(kColCapt))], dialogs::CellCodeColor(kBlue));
  EXPECT_EQ(drawn[std::make_pair(RowOf(2), static_cast<int>(kColDrops))], dialogs::CellCodeColor(kBlack));

  // No menu outside test mode, nor without a selected row.
  ui::user::RightClickRow(*dlg_, kM2wList, RowOf(5));
  EXPECT_TRUE(dlg_->LastMenu().Items().empty());
  ui::user::Click(*dlg_, kM2wTest);
  EXPECT_EQ(dlg_->GetItemText(kM2wTest), "&Testing");
  ASSERT_TRUE(ui::user::ClickRow(*dlg_, kM2wList, RowOf(5)));
  script_.ExpectMenu("Out1 On");
  const std::size_t beforeClick = unit_->Commands().size();
  ASSERT_TRUE(ui::user::RightClickRow(*dlg_, kM2wList, RowOf(5)));
  ASSERT_TRUE(ui::PumpUntil([&] { return unit_->CountCommand("w2s do 5,1 = 1") == 1; }, 20000));
  const std::vector<std::string> sent = unit_->Commands();
  const auto doAt = std::find(sent.begin(), sent.end(), "w2s do 5,1 = 1");
  EXPECT_EQ(*(doAt - 1), "w2s ctrl = test");
  // The command goes out at the end of the cycle it was queued in: the units
  // are listed at most once between the click and the command. (A cycle's
  // length is the machine's: on a busy one it is no measure of the worker.)
  ASSERT_LE(beforeClick, static_cast<std::size_t>(doAt - sent.begin()));
  EXPECT_LE(std::count(sent.begin() + static_cast<std::ptrdiff_t>(beforeClick), doAt, std::string("w2s list")), 1);
  EXPECT_FALSE(testsupport::CheckReadableScreenshot(*dlg_, "monitor_2wire_standard").empty());
  CloseDialog();
  // The worker has written its Ctrl-C when it ends; the unit's thread reads
  // it from the line in its own time.
  EXPECT_TRUE(unit_->WaitForReceived("\x03", 10000));
}

TEST_F(Monitor2WireDlgTest, CaptureByHostVersionAndTheTwoWidths) {
  // The capture reads its replies on the window's thread while the poller
  // waits for its next round on the worker's. On the fixture's self-advancing
  // clock that wait moved time for both, so the capture's echo often timed
  // out after a few real milliseconds ("[*USE:show capture]"); time here is
  // the real one, as a user's is.
  platform::SetClock(nullptr);
  testsupport::TempFolder folder;
  devicelink::LogSetPaths(folder.Path() + "/debug.txt", folder.Path() + "/debug_prev.txt");
  devicelink::LogStart();
  sysdef::SetControlMode(sysdef::kControlModbus);
  host_.SetCycle(8);
  host_.SetOnline(3, true);
  OpenDialog("v1.33", true);
  ASSERT_TRUE(ui::PumpUntil([&] { return RowOf(3) >= 0; }, 20000));
  EXPECT_EQ(dlg_->Report(kM2wList).GetColumnWidth(kColCapt), 0);
  EXPECT_EQ(CellColourOf(Code(3), kColUnit), kBlack);  // no capture to be outside of
  script_.ExpectBox("Capture requires Two-Wire Host version 1.34 or better.", ui::IDOK);
  ui::user::Click(*dlg_, kM2wCapture);
  EXPECT_EQ(unit_->CountCommand("w2s capture"), 0);
  CloseDialog();
  unit_.reset();
  devicelink::CommsClosePort();

  sysdef::SetControlMode(sysdef::kControlNone);  // no controller: nothing mapped, the mapping is known
  OpenDialog("v1.50", true);
  ASSERT_TRUE(ui::PumpUntil([&] { return RowOf(3) >= 0; }, 20000));
  ui::ReportCtrl list = dlg_->Report(kM2wList);
  EXPECT_GT(list.GetColumnWidth(kColCapt), 0);
  EXPECT_GT(list.GetColumnWidth(kColDef), 0);
  EXPECT_EQ(Cell(3, kColCapt), "No");
  script_.ExpectBox("Are you sure you want to Capture units?", ui::IDYES);
  script_.ExpectBox("Capture Complete.", ui::IDOK);
  ui::user::Click(*dlg_, kM2wCapture);
  ASSERT_TRUE(ui::PumpUntil([&] { return Cell(3, kColCapt) == "Yes"; }, 20000));
  host_.SetCaptureSilent(true);
  script_.ExpectBox("Are you sure you want to Capture units?", ui::IDYES);
  ui::user::Click(*dlg_, kM2wCapture);  // times out: the debug log only

  // Advanced mode: ">>" hides and shows the Drops column, the window follows.
  EXPECT_EQ(dlg_->GetItemText(kM2wExpand), "<<");
  EXPECT_GT(list.GetColumnWidth(kColDrops), 0);
  EXPECT_FALSE(testsupport::CheckReadableScreenshot(*dlg_, "monitor_2wire_expanded").empty());
  const int wide = dlg_->GetClientRect().Width();
  ui::user::Click(*dlg_, kM2wExpand);
  EXPECT_EQ(dlg_->GetItemText(kM2wExpand), ">>");
  EXPECT_EQ(list.GetColumnWidth(kColDrops), 0);
  EXPECT_LT(dlg_->GetClientRect().Width(), wide);
  EXPECT_FALSE(testsupport::CheckReadableScreenshot(*dlg_, "monitor_2wire_narrow").empty());
  CloseDialog();
  devicelink::LogStop();
  std::ifstream in(folder.Path() + "/debug.txt");
  std::stringstream text;
  text << in.rdbuf();
  const std::string log = text.str();
  EXPECT_NE(log.find("[Captured]"), std::string::npos);
  EXPECT_NE(log.find("[*Capture failed]"), std::string::npos);
}

// The loading box comes and goes on the window's own thread; the poller
// then runs until it is closed, at any of its first exchanges: it ends
// before the window goes.
TEST_F(Monitor2WireDlgTest, ClosingWhileThePollerStartsEndsItBeforeTheWindow) {
  host_.SetVersion("v1.40");
  unit_ = std::make_unique<testsupport::SimUnit>(testsupport::SimDialect::TwoWireHost().With(host_.Rules()));
  Open(*unit_, devicelink::DeviceType::TwoWireHost);
  int stage = 0;
  for (const char* command : {"w2s list", "w2s di list", "w2s list", "w2s di list"}) {
    const monitortest::CloseBy by = monitortest::CloseWayOfStage(stage++);
    SCOPED_TRACE(std::string(command) + ", " + monitortest::CloseByName(by));
    Monitor2WireSetup setup;
    setup.host = {"v1.40", "Two-wire"};
    Monitor2WireDlg dlg(nullptr, setup);
    monitortest::RunAndCloseAtCommand(dlg, script_, "Two-wire Monitor", *unit_, command, by, kM2wClose);
    EXPECT_FALSE(dlg.WorkerRunning()) << "the worker still ran when the window went";
    EXPECT_TRUE(ui::PumpUntil([&] { return dlg.WorkerEnded(); }, 20000));
  }
}

}  // namespace
}  // namespace monitor
