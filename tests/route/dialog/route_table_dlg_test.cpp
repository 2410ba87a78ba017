// The route-table dialog offscreen, driven as a user drives it, against a
// base radio on the line and a Host v3 with its base, each a simulated unit
// on a real pseudo-terminal, on a fake clock.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>

#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/debug/debug_log_testing.h"
#include "devicelink/shared/problem_table.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "route/dialog/route_table_dlg.h"
#include "sysdef/state/automation.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/monitor/close_while_loading.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_base_radio.h"
#include "tests/support/simunit/sim_host_v3_base.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"

namespace routedlg {
namespace {

class RouteTableDlgTest : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    // Each poll waits only 5 ms of real time before it counts as silent on the fake clock.
    clock_.SetRealPollSlice(5);
    // The automation record is shared state that drives automatic loading; it is reset in SetUp
    // and TearDown so one test's mode cannot start another's sequence.
    sysdef::Automation() = sysdef::AutomationRecord{};
    devicelink::ProblemClearAll();
    // Bit (1,0) starts set so a successful programming can be seen clearing it.
    devicelink::ProblemSet(1, 0, 1);
  }
  void TearDown() override {
    sysdef::Automation() = sysdef::AutomationRecord{};
    devicelink::ProblemClearAll();
    LinkTest::TearDown();
  }
  // Copies a data layout to a fixed name in the temp folder; that path is what the scripted Open
  // box must be answered with.
  std::string Layout(const std::string& name) {
    const std::string path = folder_.File("Riverside_route.txt");
    std::filesystem::copy_file(std::string(ROUTE_TEST_DATA) + "/layouts/" + name, path,
                               std::filesystem::copy_options::overwrite_existing);
    return path;
  }
  // The opening for a base radio on the line: only the version text is given.
  static RouteTableOpening Direct(const std::string& version) {
    RouteTableOpening o;
    o.connectedVersion = version;
    return o;
  }
  // The opening for a Host v3: fileName names the layout an automatic run loads, and reconnect
  // reports whether the port is still open.
  static RouteTableOpening Host(const std::string& fileName = "") {
    RouteTableOpening o;
    o.hostV3 = true;
    o.connectedVersion = "v3.22.4";
    o.deviceFirmwareNumber = 204058;
    o.fileName = fileName;
    o.reconnect = [] { return devicelink::CommsPortIsOpen(); };
    return o;
  }
  static std::vector<std::string> NonEmpty(const std::vector<std::string>& commands) {
    std::vector<std::string> out;
    for (const std::string& c : commands)
      if (!c.empty()) out.push_back(c);
    return out;
  }

  testsupport::FakeClock clock_;
  testsupport::ScopedClock scoped_{clock_};
  testsupport::TempFolder folder_;
};

TEST_F(RouteTableDlgTest, ADirectBaseLoadsTheChosenLayoutAndProgramsIt) {
  testsupport::SimUnit unit(testsupport::SimDialect::Radio().With(testsupport::BaseRadioRules()));
  Open(unit, devicelink::DeviceType::Radio);
  const std::string layout = Layout("nine_units.txt");
  testsupport::ScriptedUi script;
  bool enabledBefore = true, enabledAfter = false;
  std::string status;
  // The script plays the user: it finds Program disabled before a load, picks the layout through
  // Load and the Open box, then clicks Program and Close.
  script.ExpectDialog("Route Table", [&](ui::Dialog& d) {
    enabledBefore = d.Item(kRouteProgram).IsEnabled();
    ASSERT_TRUE(ui::user::Click(d, kRouteLoad));
    status = d.GetItemText(kRouteStatus);
    enabledAfter = d.Item(kRouteProgram).IsEnabled();
    testsupport::CheckReadableScreenshot(d, "route_table_loaded");
    ASSERT_TRUE(ui::user::Click(d, kRouteProgram));
    ASSERT_TRUE(ui::user::Click(d, kRouteClose));
  });
  script.ExpectFile("Open", layout);
  // Programming shows its own progress dialog and ends with an outcome box, both answered by the
  // script.
  script.ExpectDialog("Programming Route Table", [](ui::Dialog&) {});
  script.ExpectBox("Route data programmed successfully", ui::IDOK);
  RouteTableDlg dlg(nullptr, Direct("v2.60"));
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  // The dialog derives 572 from v2.60 (2 × 256 + 60) as the base version.
  EXPECT_EQ(dlg.BaseVersion(), 572);
  EXPECT_FALSE(enabledBefore);
  EXPECT_TRUE(enabledAfter);
  // The status shows the compiled layout's totals: nine units, a depth of one and a four-second
  // cycle.
  EXPECT_EQ(status, "Units:9 (8,2), Max Depth:1, Cycle: 4s");
  const std::vector<std::string> commands = NonEmpty(unit.Commands());
  ASSERT_GE(commands.size(), 10u);
  // The first eight commands are the same preamble and first unit line that a direct
  // BaseProgrammer run sends; route unit 40 is the ninth unit's line.
  EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + 8),
            (std::vector<std::string>{"unsol 0", "clear units", "reset", "reset", "unsol 0", "debug 0", "timestamp 0",
                                      "add unit 1 7420"}));
  EXPECT_EQ(unit.CountCommand("route unit 40 0"), 1);
  EXPECT_EQ(unit.CountCommand("show cfg"), 1);
  EXPECT_EQ(devicelink::ProblemTest(1, 0), 0);
  EXPECT_EQ(devicelink::ProblemTest(1, 1), 0);
}

TEST_F(RouteTableDlgTest, LoadingShowsTheCompilersOutcomeAndEnablesProgramOnlyWithoutError) {
  struct Case {
    const char* name;
    const char* version;
    std::string layout;  // a data layout, or the text of one
    const char* box;     // "" none
    std::string status;
    bool program;
  };
  // Each case gives the opening version, the layout as a file name or typed text, the box the load
  // raises, and the status and Program state that follow. Sub IDs are refused at v2.59 and
  // accepted at v2.60.
  const Case cases[] = {
      {"warning", "v2.60", "no_product_id.txt", "Product ID Recommended", "Warning in Route file", true},
      {"error", "v2.60", "12a\n", "Syntax Error", "Invalid Route file", false},
      {"sub ids at v2.59", "v2.59", "12:1\n", "Base must be upgraded to use Sub IDs", "Invalid Route file", false},
      {"sub ids at v2.60", "v2.60", "12:1\n", "Product ID Recommended", "Warning in Route file", true},
      {"clean", "v2.60", "sub_id.txt", "", "Units:1 (4,1), Max Depth:1, Cycle: 8s", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path;
    // Names ending in .txt are data layouts; anything else is written out as the layout's text.
    if (c.layout.ends_with(".txt")) {
      path = Layout(c.layout);
    } else {
      path = folder_.File("typed_route.txt");
      ASSERT_TRUE(platform::WriteFileAtomic(path, c.layout));
    }
    testsupport::ScriptedUi script;
    std::string status;
    // Starts opposite to the expected value, so a callback that never ran cannot pass by accident.
    bool program = !c.program;
    script.ExpectDialog("Route Table", [&](ui::Dialog& d) {
      ASSERT_TRUE(ui::user::Click(d, kRouteLoad));
      status = d.GetItemText(kRouteStatus);
      program = d.Item(kRouteProgram).IsEnabled();
      d.EndDialog(ui::IDCANCEL);
    });
    script.ExpectFile("Open", path);
    if (*c.box) script.ExpectBox(c.box, ui::IDOK);
    RouteTableDlg dlg(nullptr, Direct(c.version));
    dlg.DoModal();
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(program, c.program);
  }
}

TEST_F(RouteTableDlgTest, AnExportFileIsHandedToTheParentOrRefusedWithoutOne) {
  const std::string exportFile = folder_.File("Riverside.EXPv3");
  ASSERT_TRUE(platform::WriteFileAtomic(exportFile, "not read here"));
  // Without a parent there is nobody to extract the layout.
  {
    testsupport::ScriptedUi script;
    script.ExpectDialog("Route Table", [](ui::Dialog& d) {
      ASSERT_TRUE(ui::user::Click(d, kRouteLoad));
      EXPECT_FALSE(d.Item(kRouteProgram).IsEnabled());
      d.EndDialog(ui::IDCANCEL);
    });
    script.ExpectFile("Open", exportFile);
    // Even without a parent, the slow-process question is asked first; the refusal follows the
    // Yes, and automation stays off.
    script.ExpectBox("is a slow process", ui::IDYES);
    script.ExpectBox("Unable to attempt Extracting a Route Table from an Export file.\n", ui::IDOK);
    RouteTableDlg dlg(nullptr, Direct("v2.60"));
    dlg.DoModal();
    EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoNone);
  }
  // With one, Yes hands the file over and closes; No stays.
  ui::Dialog parent(ui::DialogTemplate{1, "Corvane", 8, 100, 40, {}}, nullptr, "Parent");
  ASSERT_TRUE(parent.Create());
  int extractions = 0;
  parent.OnMessage(kWmExtractRouteLayout, [&](ui::WParam, ui::LParam) -> ui::LResult {
    ++extractions;
    return 0;
  });
  for (const int answer : {ui::IDNO, ui::IDYES}) {
    testsupport::ScriptedUi script;
    script.ExpectDialog("Route Table", [](ui::Dialog& d) {
      ASSERT_TRUE(ui::user::Click(d, kRouteLoad));
      // If the dialog is still shown after the load, the script ends it with IDABORT, which tells
      // No (the dialog stays) apart from Yes (the dialog closed itself).
      if (d.HasWindow() && d.IsWindowVisible()) d.EndDialog(ui::IDABORT);
    });
    script.ExpectFile("Open", exportFile);
    script.ExpectBox("Confirm", answer);
    RouteTableDlg dlg(&parent, Direct("v2.60"));
    const int result = dlg.DoModal();
    // Pumps events so a message sent to the parent is handled before the count is checked.
    ui::PumpEvents(50);
    if (answer == ui::IDNO) {
      EXPECT_EQ(result, ui::IDABORT);
      EXPECT_EQ(extractions, 0);
      EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoNone);
    } else {
      // Yes closes the dialog with IDCANCEL, sends one extraction request and records the export
      // path for an automatic route-table load.
      EXPECT_EQ(result, ui::IDCANCEL);
      EXPECT_EQ(extractions, 1);
      EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoLoadRouteTable);
      EXPECT_EQ(sysdef::Automation().text, exportFile);
    }
  }
}

TEST_F(RouteTableDlgTest, AHandedOverLayoutLoadsAsTheDialogOpens) {
  const std::string layout = Layout("nine_units.txt");
  // A handed-over path loads as soon as the dialog opens, while an empty one shows an error;
  // either way the automatic mode is used up.
  for (const std::string& handed : {layout, std::string()}) {
    SCOPED_TRACE(handed);
    sysdef::Automation().mode = sysdef::kAutoLoadRouteTable;
    sysdef::Automation().text = handed;
    testsupport::ScriptedUi script;
    std::string fileName, status;
    script.ExpectDialog("Route Table", [&](ui::Dialog& d) {
      fileName = d.GetItemText(kRouteFileName);
      status = d.GetItemText(kRouteStatus);
      d.EndDialog(ui::IDCANCEL);
    });
    if (handed.empty()) script.ExpectBox("Error: no route file specified", ui::IDOK);
    RouteTableDlg dlg(nullptr, Direct("v2.60"));
    dlg.DoModal();
    EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoNone);
    EXPECT_EQ(fileName, handed);
    // An empty hand-over leaves the status as a single space.
    EXPECT_EQ(status, handed.empty() ? " " : "Units:9 (8,2), Max Depth:1, Cycle: 4s");
  }
}

class HostRouteTableDlgTest : public RouteTableDlgTest {
protected:
  void SetUp() override {
    RouteTableDlgTest::SetUp();
    host_.Attach(unit_);
    base_.Attach(unit_);
    Open(unit_, devicelink::DeviceType::HostV3);
  }
  // Declared ahead of unit_, so the unit and its answering thread are destroyed before the host
  // and base it answers for.
  testsupport::SimHostV3Monitor host_;
  testsupport::SimHostV3Base base_{host_};
  testsupport::SimUnit unit_{testsupport::HostRules()};
};

TEST_F(HostRouteTableDlgTest, AnOldBaseClosesTheDialogAfterTheCheckAlsoUnderTheAutomaticSequence) {
  const std::string layout = Layout("nine_units.txt");
  // A 2.56 base fails the version check, so the dialog closes with IDCANCEL before any task
  // reaches the base, whether it was opened by hand or by the automatic setup.
  base_.SetBase("2.56");
  for (const int mode : {sysdef::kAutoNone, sysdef::kAutoSetupDcpRadio}) {
    SCOPED_TRACE(mode);
    sysdef::Automation().mode = mode;
    testsupport::ScriptedUi script;
    script.ExpectDialog("Checking Base", [](ui::Dialog&) {});
    script.ExpectBox("You need to upgrade Base to at least v2.57\nbefore you can program route table via host.",
                     ui::IDOK);
    RouteTableDlg dlg(nullptr, Host(layout));
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    EXPECT_TRUE(base_.TextTasks().empty());
    // Closing turns host monitoring off; the command may still be in flight, hence the wait.
    EXPECT_TRUE(unit_.WaitForCommand("host monitor = 0", 2000));
  }
}

TEST_F(HostRouteTableDlgTest, TheAutomaticSequenceChecksLoadsProgramsAndCloses) {
  const std::string layout = Layout("comments_and_wakeup.txt");
  // With a single ready state, every state read sees a base with nothing pending.
  base_.SetStates({"0000 0,"});
  sysdef::Automation().mode = sysdef::kAutoSetupDcpRadio;
  testsupport::ScriptedUi script;
  script.ExpectDialog("Checking Base", [](ui::Dialog&) {});
  // Loading this layout raises a #wk warning box, which is answered before programming starts.
  script.ExpectBox("#wk only valid", ui::IDOK);
  script.ExpectDialog("Programming Route Table", [](ui::Dialog&) {});
  script.ExpectBox("Route data programmed successfully", ui::IDOK);
  RouteTableDlg dlg(nullptr, Host(layout));
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  // The sequence uses up its mode and moves its step to 1 once the dialog has closed itself.
  EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoNone);
  EXPECT_EQ(sysdef::Automation().step, 1);
  std::vector<std::string> seen;
  for (const auto& t : base_.TextTasks()) seen.push_back(t.word + "|" + t.argument);
  EXPECT_EQ(seen, (std::vector<std::string>{"clear units|", "add unit|6 7420", "route unit|28 0", "wakeup|28",
                                            "cycle|8"}));
  EXPECT_EQ(devicelink::ProblemTest(1, 1), 0);
}

// With the blackbox trace of a capture write open, the run leaves its phase
// marks behind it; an opening that runs nothing by itself marks -6.
TEST_F(HostRouteTableDlgTest, TheRunMarksItsPhasesInTheBlackboxTrace) {
  const std::string previous = platform::CurrentFolder();
  platform::SetCurrentFolder(folder_.Path());
  // Collects, as integers, the words after the Blackbox trace 1 header that end in a digit: these
  // are the phase marks.
  const auto marks = [&] {
    std::vector<int> out;
    const std::string trace = testsupport::ReadFileText(folder_.File("bbox.txt"));
    std::istringstream words(trace.substr(trace.find("Blackbox trace 1")));
    std::string word;
    while (words >> word)
      if (std::isdigit(static_cast<unsigned char>(word.back()))) out.push_back(std::stoi(word));
    return out;
  };
  // Starts from a clean blackbox and opens trace 1 in the current folder, switched above to the
  // temp folder so bbox.txt is written there.
  devicelink::BlackboxResetForTests();
  ASSERT_EQ(devicelink::BlackboxCreate(1, "Crash while Writing to Host"), 1);
  const std::string layout = Layout("comments_and_wakeup.txt");
  base_.SetStates({"0000 0,"});
  sysdef::Automation().mode = sysdef::kAutoSetupDcpRadio;
  {
    testsupport::ScriptedUi script;
    script.ExpectDialog("Checking Base", [](ui::Dialog&) {});
    script.ExpectBox("#wk only valid", ui::IDOK);
    script.ExpectDialog("Programming Route Table", [](ui::Dialog&) {});
    script.ExpectBox("Route data programmed successfully", ui::IDOK);
    RouteTableDlg dlg(nullptr, Host(layout));
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  }
  // The opening, the base check inside it, the automatic load and compile,
  // the programming's steps, the wait for the base and the verification.
  EXPECT_EQ(marks(), (std::vector<int>{133, 134, 140, 141, 143, 144, 145, 135, 136, 147, 148, 152, 153, 150, 137,
                                       155, 158, 159, 170, 171, 160, 173, 174, 161, 176, 179, 162, 163, 140, 142,
                                       164, 173, 174, 165, 181, 182, 184, 176, 179, 186, 188, 190, 166, 167, 156,
                                       138}));
  // Every mark of the full run lies between 133 and 190; -6 appears only for an opening that runs
  // nothing.
  for (int mark : marks()) {
    EXPECT_GE(mark, 133);
    EXPECT_LE(mark, 190);
  }

  // Opened by the user, without a layout to load: nothing automatic.
  ASSERT_EQ(devicelink::BlackboxCreate(1, "Crash while Writing to Host"), 1);
  {
    testsupport::ScriptedUi script;
    script.ExpectDialog("Checking Base", [](ui::Dialog&) {});
    script.ExpectDialog("Route Table", [](ui::Dialog& d) { ASSERT_TRUE(ui::user::Click(d, kRouteClose)); });
    RouteTableDlg dlg(nullptr, Host());
    // Leaving by the Close button ends the dialog with IDOK.
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  }
  EXPECT_EQ(marks(), (std::vector<int>{133, 134, 140, 141, 143, 144, 145, 135, -6}));
  devicelink::BlackboxClose(1);
  platform::SetCurrentFolder(previous);
}

// A mismatch found by the verification leaves the dialog open; a base that
// stops answering closes it with the link released.
TEST_F(HostRouteTableDlgTest, AFailedRunClosesTheDialogOnlyWhenTheLinkWasLost) {
  struct Case {
    const char* name;
    bool lineDrops;
    std::string box;
    bool staysOpen;
  };
  const Case cases[] = {
      {"unit missing", false, "Failed to program Route Table properly!", true},
      {"line lost", true, "Lost comms with base", false},
  };
  const std::string layout = Layout("comments_and_wakeup.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::SimHostV3Monitor host;
    testsupport::SimHostV3Base base(host);
    testsupport::SimUnit unit(testsupport::HostRules());
    host.Attach(unit);
    base.Attach(unit);
    // Unit 28 is dropped in both cases, so the verification fails even when the line stays up.
    base.Drop(28);
    base.SetStates({"0000 0,"});
    Open(unit, devicelink::DeviceType::HostV3);
    testsupport::ScriptedUi script;
    bool open = !c.staysOpen;
    script.ExpectDialog("Checking Base", [](ui::Dialog&) {});
    script.ExpectDialog("Route Table", [&](ui::Dialog& d) {
      ASSERT_TRUE(ui::user::Click(d, kRouteLoad));
      // The line is set to die on show cfg only after loading, so the check and the load still get
      // their answers.
      if (c.lineDrops) unit.DropLineOn("show cfg");
      ASSERT_TRUE(ui::user::Click(d, kRouteProgram));
      // Lets the dialog handle the end of programming before checking whether its window is still
      // shown.
      ui::PumpEvents(20);
      open = d.HasWindow() && d.IsWindowVisible();
      if (open) d.EndDialog(ui::IDABORT);
    });
    script.ExpectFile("Open", layout);
    script.ExpectBox("#wk only valid", ui::IDOK);
    script.ExpectDialog("Programming Route Table", [](ui::Dialog&) {});
    script.ExpectBox(c.box, ui::IDOK);
    RouteTableDlg dlg(nullptr, Host());
    EXPECT_EQ(dlg.DoModal(), c.staysOpen ? ui::IDABORT : ui::IDCANCEL);
    EXPECT_EQ(open, c.staysOpen);
    // The port is released only when the link was lost, while problem bit (1,1) ends set in both
    // cases.
    EXPECT_EQ(devicelink::CommsPortIsOpen(), c.staysOpen);
    EXPECT_EQ(devicelink::ProblemTest(1, 1), 1);
    // Closes the port left open by the mismatch case before the next case opens a new unit.
    devicelink::CommsClosePort();
  }
}

// The window closed from outside while its programming runs behind the
// Saving box (which refuses Escape: a route table cut short leaves the base
// without one): the programming finishes, its worker ends with the box,
// and nothing is shown or closed afterwards for a window that has gone.
TEST_F(HostRouteTableDlgTest, ClosedWhileProgrammingNothingFollowsTheClose) {
  const std::string layout = Layout("comments_and_wakeup.txt");
  base_.SetStates({"0000 0,"});
  // Bytes are paced as on a real line, so the programming is still running when the close arrives.
  unit_.SetLineTiming(true);
  // Paced bytes take real time: a poll waits long enough for them before it
  // counts as silent on the fake clock.
  clock_.SetRealPollSlice(250);
  testsupport::ScriptedUi script;
  RouteTableDlg dlg(nullptr, Host(layout));
  script.ExpectDialog("Checking Base", [](ui::Dialog&) {});
  script.ExpectBox("#wk only valid", ui::IDOK);
  script.ExpectDialog("Route Table", [](ui::Dialog& d) { ui::user::Click(d, kRouteProgram); });
  {
    // Closes the programming window from outside once the base has seen two text tasks; the
    // message callback says what went wrong if that never happens.
    monitortest::CloseWhen close(
        script, "Programming Route Table", [&] { return base_.TextTasks().size() >= 2; },
        [] { return std::string("the programming sent no second task"); }, monitortest::CloseBy::kOutside, 0,
        nullptr, &dlg);
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  }
  // The dialog's window is gone once DoModal returns.
  EXPECT_FALSE(dlg.HasWindow());
  // All five tasks still reach the base after the close.
  EXPECT_EQ(base_.TextTasks().size(), 5u) << "the programming was cut short";
}

}  // namespace
}  // namespace routedlg
