// The firmware manager as a user meets it: real widgets offscreen, a
// temporary program folder whose OSRFW holds the stand-in programmer under
// programmer names, run through the real relay.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/link_state.h"
#include "platform/profile.h"
#include "tests/support/own_processes.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/interaction.h"
#include "ui/user_input.h"
#include "resources/icons/icons.h"
#include "unitsetup/firmware_manager_dlg.h"

namespace unitsetup {
namespace {

// Caption that every ExpectDialog call in this file waits for, so each script runs on the firmware
// manager's own window.
constexpr const char* kCaption = "Corvane Firmware Manager";

// Reads each entry of a combo in list order, index 0 up to GetCount()-1. A combo with no items
// gives an empty vector, which the empty-folder test relies on.
std::vector<std::string> Items(ui::Dialog& d, int id) {
  std::vector<std::string> out;
  ui::ComboCtrl c = d.Combo(id);
  for (int i = 0; i < c.GetCount(); ++i) out.push_back(c.GetItemText(i));
  return out;
}

// Each test gets its own temporary home folder, a pseudo-terminal and a profile file. Every
// environment variable a test sets is cleared in TearDown, and TearDown also checks that no relay
// or programmer is still running from OSRFW.
class FirmwareManagerTest : public ::testing::Test {
protected:
  // CORVANE_PORTS maps port number 3 to the pseudo-terminal's slave path, which is why the dialog
  // lists "com3 = <slave path> ".
  void SetUp() override {
    ::setenv("CORVANE_HOME", home_.Path().c_str(), 1);
    ::setenv("CORVANE_PORTS", ("3=" + line_.SlavePath()).c_str(), 1);
    // OSRFW must exist before AddProgrammer or AddFile copy into it. The relay test replaces it
    // with a plain file.
    std::filesystem::create_directories(Osrfw());
    // The fixture owns the profile. TearDown unsets the app profile before profile_ is destroyed,
    // so the app never holds a dangling pointer.
    profile_ = std::make_unique<platform::Profile>(home_.File("Corvane.ini"));
    platform::SetAppProfile(profile_.get());
    // Link state and comms settings are reset, so appearance, systemKind or firmwareFilter set by
    // one test do not carry into the next.
    devicelink::ResetLinkState();
    devicelink::Comms() = devicelink::CommsSettings{};
  }
  void TearDown() override {
    // Includes every FAKE_PROGRAMMER_* knob used by any test here, so a hold, tick count or
    // go-ahead file cannot leak into a later test.
    for (const char* v : {"CORVANE_HOME", "CORVANE_PORTS", "FAKE_PROGRAMMER_RECORD", "FAKE_PROGRAMMER_TEXT",
                          "FAKE_PROGRAMMER_HOLD_MS", "FAKE_PROGRAMMER_TICKS", "FAKE_PROGRAMMER_DELAY_MS",
                          "FAKE_PROGRAMMER_EXIT", "FAKE_PROGRAMMER_GO_AHEAD"})
      ::unsetenv(v);
    platform::SetAppProfile(nullptr);
    devicelink::Comms() = devicelink::CommsSettings{};
    // Checked after every test, including the ones that stop or close mid-run.
    EXPECT_TRUE(testsupport::ProcessesRunningFrom(Osrfw()).empty()) << "a relay or programmer was left running";
  }
  std::string Osrfw() const { return home_.File("OSRFW"); }
  // Copies the fake_programmer binary under a programmer's name. If CORVANE_BIN_DIR is unset, the
  // source path becomes "/fake_programmer". With default options, copy_file fails if the target
  // already exists, so each name can be added only once per test.
  void AddProgrammer(const std::string& name) const {
    const char* bin = std::getenv("CORVANE_BIN_DIR");
    std::filesystem::copy_file(std::string(bin ? bin : "") + "/fake_programmer", Osrfw() + "/" + name);
    // owner_all gives the copy execute permission, so the relay can start it.
    std::filesystem::permissions(Osrfw() + "/" + name, std::filesystem::perms::owner_all);
  }
  // Writes a one-byte file. The tests that use it only check how names are listed and never start
  // a run from it.
  void AddFile(const std::string& name) const { std::ofstream(Osrfw() + "/" + name) << "x"; }
  // Idle means Program is enabled and Stop is disabled. During a run the tests see the opposite.
  static bool Idle(ui::Dialog& d) { return d.Item(kFwProgramId).IsEnabled() && !d.Item(kFwStopId).IsEnabled(); }
  // Pumps UI events until the dialog is idle, and returns false after 30000 ms.
  static bool WaitIdle(ui::Dialog& d) {
    return ui::PumpUntil([&] { return Idle(d); }, 30000);
  }
  // Casts to FirmwareManagerDlg to read the log, so it must only be given the firmware manager
  // dialog.
  static bool WaitLog(ui::Dialog& d, const std::string& text) {
    const auto& dlg = static_cast<FirmwareManagerDlg&>(d);
    return ui::PumpUntil([&] { return dlg.LogText().find(text) != std::string::npos; }, 30000);
  }

  testsupport::TempFolder home_;
  // The slave end of this pair is the device behind "com3".
  testsupport::PtyPair line_;
  std::unique_ptr<platform::Profile> profile_;
  // Handlers queued here run when a dialog with the given caption opens, in place of a user.
  testsupport::ScriptedUi script_;
};

TEST_F(FirmwareManagerTest, RemoteVersionsAndAProgramRunAtHighSpeedOnCom3) {
  // Two versions of TavixRemote and one TavixRemoteTot give one type (Tavix), two products
  // (Remote, RemoteTot) and versions listed newest first: 2.80, then 2.75.
  for (const char* name : {"TavixRemote_v275", "TavixRemote_v280", "TavixRemoteTot_v275"}) AddProgrammer(name);
  // The fake programmer writes its arguments here, one per line; they are checked after the dialog
  // closes.
  const std::string record = home_.File("args.txt");
  ::setenv("FAKE_PROGRAMMER_RECORD", record.c_str(), 1);
  ::setenv("FAKE_PROGRAMMER_TEXT", "Programming 50%\\r", 1);
  // The programmer ends only once its progress was shown: the log shows it
  // while the run is under way, not only with the result.
  const std::string goAhead = home_.File("go-ahead");
  ::setenv("FAKE_PROGRAMMER_GO_AHEAD", goAhead.c_str(), 1);
  script_.ExpectDialog(kCaption, [&](ui::Dialog& d) {
    // The preselected port text ends in a blank, although the caller passed only "com3".
    EXPECT_EQ(d.Combo(kFwPortListId).GetItemText(d.Combo(kFwPortListId).GetCurSel()),
              "com3 = " + line_.SlavePath() + " ");
    EXPECT_EQ(Items(d, kFwTypeListId), std::vector<std::string>{"Tavix"});
    EXPECT_EQ(Items(d, kFwProductListId), (std::vector<std::string>{"Remote", "RemoteTot"}));
    EXPECT_EQ(Items(d, kFwVersionListId), (std::vector<std::string>{"2.80", "2.75"}));
    EXPECT_EQ(d.GetItemText(kFwPlatformHintId), "Product Platform = 753");
    // The file hint adds ".exe" even though the files in OSRFW have no extension.
    EXPECT_EQ(d.GetItemText(kFwFileHintId), "File = TavixRemote_v280.exe");
    EXPECT_FALSE(d.Item(kFwStopId).IsEnabled());
    EXPECT_FALSE(d.Item(kFwCategoryListId).IsVisible());
    // The version written, and the speed taken back to High.
    ASSERT_TRUE(ui::user::ChooseItemText(d, kFwVersionListId, "2.75"));
    ASSERT_TRUE(ui::user::ChooseItemText(d, kFwVersionListId, "2.80"));
    // Choosing High again leads to FWSpeed 0 in the profile and to "-speed 38400" in the recorded
    // arguments.
    ASSERT_TRUE(ui::user::ChooseItemText(d, kFwSpeedListId, "Low"));
    ASSERT_TRUE(ui::user::ChooseItemText(d, kFwSpeedListId, "High"));
    // The window carries the firmware manager's own icon, not the program's.
    EXPECT_EQ(d.GetIcon().Png(), resources::FirmwareIconPng());
    EXPECT_TRUE(d.HasWindowIcon());
    testsupport::CheckReadableScreenshot(d, "firmware_manager_idle");
    // During a run Stop is enabled and Exit is disabled, but the speed list stays enabled.
    ASSERT_TRUE(ui::user::Click(d, kFwProgramId));
    EXPECT_TRUE(d.Item(kFwStopId).IsEnabled());
    EXPECT_FALSE(d.Item(kFwExitId).IsEnabled());
    EXPECT_TRUE(d.Item(kFwSpeedListId).IsEnabled());
    ASSERT_TRUE(WaitLog(d, "Programming 50%"));
    // Creating this file lets the programmer end. This only happens after WaitLog has seen the
    // progress line.
    std::ofstream(goAhead).close();
    ASSERT_TRUE(WaitIdle(d));
    const std::string log = static_cast<FirmwareManagerDlg&>(d).LogText();
    // Exact log: two blank-ish lines from the start of the run, the progress text as its own line,
    // the result, then an empty line.
    EXPECT_EQ(log, " \r\n \r\nProgramming 50%\r\nProgramming succeeded!\r\n\r\n");
    EXPECT_NE(d.GetItemText(kFwLogId).find("Programming succeeded!"), std::string::npos);
    // The relay is removed from OSRFW once the run ends.
    EXPECT_FALSE(std::filesystem::exists(Osrfw() + "/conrelay"));
    ASSERT_TRUE(ui::user::Click(d, kFwExitId));
  });
  FirmwareManagerDlg dlg;
  dlg.portText = "com3";
  dlg.productText = "TavixRemote";
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_EQ(testsupport::ReadFileText(record), "-port\ncom3\n-speed\n38400\n");
  // Reload reads what the dialog wrote to disk; without it the in-memory profile would be checked.
  profile_->Reload();
  // The stored port has lost the trailing blank that the list item carries.
  EXPECT_EQ(profile_->GetString("OstranaLabs", "Port"), "com3 = " + line_.SlavePath());
  EXPECT_EQ(profile_->GetString("OstranaLabs", "Product"), "TavixRemote");

  // Opened again without a port of the caller's, among two ports: the one
  // the profile keeps is chosen, though the profile dropped its trailing blank.
  testsupport::PtyPair other;
  ::setenv("CORVANE_PORTS", ("2=" + other.SlavePath() + ",3=" + line_.SlavePath()).c_str(), 1);
  std::string reopened;
  script_.ExpectDialog(kCaption, [&](ui::Dialog& d) {
    reopened = d.Combo(kFwPortListId).GetItemText(d.Combo(kFwPortListId).GetCurSel());
    ASSERT_TRUE(ui::user::Click(d, kFwExitId));
  });
  // No portText is set here, so the selection can only come from the profile's Port. With two
  // ports listed, com3 must still be matched despite the missing blank.
  FirmwareManagerDlg again;
  again.productText = "TavixRemote";
  again.DoModal();
  EXPECT_EQ(reopened, "com3 = " + line_.SlavePath() + " ");
  // The second dialog was closed at once with Exit, and the profile still holds the version and
  // speed chosen in the first.
  EXPECT_EQ(profile_->GetString("OstranaLabs", "Version"), "2.80");
  EXPECT_EQ(profile_->GetInt("OstranaLabs", "FWSpeed", -1), 0);
}

TEST_F(FirmwareManagerTest, CustomerAppearanceTwoWireAndUnknownPrefixes) {
  // conrelay is among the files but appears under no type. Qwerty has no known prefix, so it falls
  // under Miscellaneous.
  for (const char* name : {"r2aZAD_v101", "TavixHost_v19804", "Qwerty_v12", "conrelay"}) AddFile(name);
  // Appearance 1 with a two-wire system orders the types Brevant first and preselects it, with a
  // two-platform hint.
  devicelink::Comms().appearance = 1;
  devicelink::Comms().systemKind = devicelink::SystemKind::TwoWire;
  script_.ExpectDialog(kCaption, [&](ui::Dialog& d) {
    EXPECT_EQ(Items(d, kFwTypeListId), (std::vector<std::string>{"Brevant", "Veltrane", "Miscellaneous"}));
    EXPECT_EQ(d.Combo(kFwTypeListId).GetItemText(d.Combo(kFwTypeListId).GetCurSel()), "Brevant");
    EXPECT_EQ(d.GetItemText(kFwPlatformHintId), "Product Platform = 797 or 733");
    EXPECT_EQ(d.GetItemText(kFwFileHintId), "File = r2aZAD_v101.exe");
    ASSERT_TRUE(ui::user::ChooseItemText(d, kFwTypeListId, "Veltrane"));
    // The v19804 suffix is shown as version 1.98.04.
    EXPECT_EQ(Items(d, kFwProductListId), std::vector<std::string>{"Host v1"});
    EXPECT_EQ(Items(d, kFwVersionListId), std::vector<std::string>{"1.98.04"});
    EXPECT_EQ(d.GetItemText(kFwFileHintId), "File = TavixHost_v19804.exe");
    ASSERT_TRUE(ui::user::ChooseItemText(d, kFwTypeListId, "Miscellaneous"));
    EXPECT_EQ(Items(d, kFwProductListId), std::vector<std::string>{"Qwerty"});
    EXPECT_EQ(d.GetItemText(kFwPlatformHintId), "");
    testsupport::CheckReadableScreenshot(d, "firmware_manager_customer");
    // Escape on an idle dialog ends it with IDCANCEL, unlike Exit, which gives IDOK.
    ASSERT_TRUE(ui::user::PressEscape(d));
  });
  FirmwareManagerDlg dlg;
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
}

TEST_F(FirmwareManagerTest, WithoutTheFilterARadioProductStillFindsItsFiles) {
  AddFile("TavixRemote_v275");
  AddFile("r2aZAD_v101");
  // With the filter off the type list is hidden and the products appear in one list with display
  // names, "Two-wire  RTU" first.
  devicelink::Comms().firmwareFilter = 0;
  script_.ExpectDialog(kCaption, [&](ui::Dialog& d) {
    EXPECT_FALSE(d.Item(kFwTypeListId).IsVisible());
    EXPECT_EQ(Items(d, kFwProductListId), (std::vector<std::string>{"Two-wire  RTU", "Tavix  Remote"}));
    ASSERT_TRUE(ui::user::ChooseItemText(d, kFwProductListId, "Tavix  Remote"));
    EXPECT_EQ(Items(d, kFwVersionListId), std::vector<std::string>{"2.75"});
    EXPECT_EQ(d.GetItemText(kFwFileHintId), "File = TavixRemote_v275.exe");
    ASSERT_TRUE(ui::user::Click(d, kFwExitId));
  });
  FirmwareManagerDlg dlg;
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
}

// With nothing in OSRFW, the two hint lines become instructions.
TEST_F(FirmwareManagerTest, AnEmptyFolderKeepsTheHintsAndAProgramCannotStart) {
  script_.ExpectDialog(kCaption, [&](ui::Dialog& d) {
    EXPECT_TRUE(Items(d, kFwProductListId).empty());
    EXPECT_EQ(d.GetItemText(kFwPlatformHintId), "Please copy your desired firmware");
    EXPECT_EQ(d.GetItemText(kFwFileHintId), "files into the OSRFW folder.");
    // Both hint lines are read whole, inside their frame.
    testsupport::CheckTidyScreenshot(d, "firmware_manager_empty");
    for (int hint : {kFwPlatformHintId, kFwFileHintId}) {
      EXPECT_FALSE(d.Item(hint).CaptionClipped()) << d.GetItemText(hint);
      EXPECT_LE(d.Item(hint).TextWidth(d.GetItemText(hint)), d.Item(hint).GetRect().Width()) << "on one line";
    }
    // Program still does something: it clears the platform hint and logs that programming cannot
    // start, then returns to idle.
    ASSERT_TRUE(ui::user::Click(d, kFwProgramId));
    EXPECT_EQ(d.GetItemText(kFwPlatformHintId), "");
    ASSERT_TRUE(WaitIdle(d));
    EXPECT_NE(static_cast<FirmwareManagerDlg&>(d).LogText().find("Cannot start programming."), std::string::npos);
    ASSERT_TRUE(ui::user::Click(d, kFwExitId));
  });
  FirmwareManagerDlg dlg;
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
}

TEST_F(FirmwareManagerTest, ARelayThatCannotStartReturnsToIdleAtOnce) {
  // A file where OSRFW should be: the relay cannot be written out.
  std::filesystem::remove(Osrfw());
  // A plain file at the OSRFW path means the relay cannot be written there.
  std::ofstream(Osrfw()) << "x";
  script_.ExpectDialog(kCaption, [&](ui::Dialog& d) {
    ASSERT_TRUE(ui::user::Click(d, kFwProgramId));
    // Checked right after the click with no pumping, so the dialog must have returned to idle
    // inside the click handler itself.
    EXPECT_TRUE(Idle(d)) << "no run started that the timer could wait for";
    EXPECT_EQ(static_cast<FirmwareManagerDlg&>(d).LogText(), " \r\n \r\nCannot start programming.\r\n");
    ASSERT_TRUE(ui::user::Click(d, kFwExitId));
  });
  FirmwareManagerDlg dlg;
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  std::filesystem::remove(Osrfw());
}

TEST_F(FirmwareManagerTest, StopMidRunFailsTheRunAndFreesThePort) {
  AddProgrammer("TavixRemote_v275");
  ::setenv("FAKE_PROGRAMMER_TEXT", "Erasing\\r", 1);
  ::setenv("FAKE_PROGRAMMER_HOLD_MS", "-1", 1);
  script_.ExpectDialog(kCaption, [&](ui::Dialog& d) {
    ASSERT_TRUE(ui::user::Click(d, kFwProgramId));
    ASSERT_TRUE(WaitLog(d, "Erasing"));
    testsupport::CheckReadableScreenshot(d, "firmware_manager_running");
    ASSERT_TRUE(ui::user::Click(d, kFwStopId));
    ASSERT_TRUE(WaitIdle(d));
    const std::string log = static_cast<FirmwareManagerDlg&>(d).LogText();
    // Stop logs its own two lines before the run's result, and that result counts as a failure.
    EXPECT_NE(log.find("Stop Process\r\nTerminate application succeeded\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Programming failed."), std::string::npos);
    EXPECT_TRUE(testsupport::ProcessesRunningFrom(Osrfw()).empty());
    ASSERT_TRUE(ui::user::Click(d, kFwExitId));
  });
  FirmwareManagerDlg dlg;
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
}

TEST_F(FirmwareManagerTest, ClosingDuringARunClosesAfterTheNextOutput) {
  AddProgrammer("TavixRemote_v275");
  ::setenv("FAKE_PROGRAMMER_TICKS", "100", 1);
  ::setenv("FAKE_PROGRAMMER_DELAY_MS", "200", 1);
  // The close box, and Escape, which must not end a running dialog either.
  for (bool closeBox : {true, false}) {
    SCOPED_TRACE(closeBox ? "close box" : "Escape");
    // A new dialog and a new script for each way of closing, so one dialog's log cannot carry into
    // the other check.
    FirmwareManagerDlg dlg;
    script_.ExpectDialog(kCaption, [&](ui::Dialog& d) {
      ASSERT_TRUE(ui::user::Click(d, kFwProgramId));
      ASSERT_TRUE(WaitLog(d, "tick 1"));
      ASSERT_TRUE(closeBox ? ui::user::PressCloseBox(d) : ui::user::PressEscape(d));
      // Checked straight after the key or box is handled. The dialog closes only later, once the
      // reader ends.
      EXPECT_TRUE(d.HasWindow()) << "the dialog stays until the reader has ended";
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    const std::string log = dlg.LogText();
    const std::string tail = "\r\nProgramming aborted by user.\r\n";
    // This guards the substr below, which would throw if the log were shorter than the tail.
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
    EXPECT_FALSE(std::filesystem::exists(Osrfw() + "/conrelay"));
    EXPECT_TRUE(testsupport::ProcessesRunningFrom(Osrfw()).empty());
  }
}

// The reader marks the run ended after it posted its last lines; a timer
// that comes before the UI thread took those posts must not show the run as
// over, or an Exit at once loses the result line.
TEST_F(FirmwareManagerTest, TheRunIsOverOnlyOnceTheLogHasItsLastLines) {
  AddProgrammer("TavixRemote_v275");
  ::setenv("FAKE_PROGRAMMER_TEXT", "Erasing\\r", 1);
  // Exposes the protected OnTimer, so the test can fire the run timer at a moment of its choosing.
  struct TimerReachable : FirmwareManagerDlg {
    using FirmwareManagerDlg::OnTimer;
  } dlg;
  script_.ExpectDialog(kCaption, [&](ui::Dialog& d) {
    ASSERT_TRUE(ui::user::Click(d, kFwProgramId));
    // No events are handled meanwhile: the reader's posts stay queued.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls the run state without pumping events for up to 30 s. The reader can reach kRunEnded
    // while its posted lines are still unhandled.
    while (dlg.Runner().RunState() != firmware::kRunEnded && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(dlg.Runner().RunState(), firmware::kRunEnded);
    // A timer tick at this point must leave Program disabled or Stop enabled, because the result
    // line is not in the log yet.
    dlg.OnTimer(kFwRunTimerId);
    EXPECT_FALSE(Idle(d)) << "idle before the log had the result: " << dlg.LogText();
    // Pumping delivers the queued lines, and only then may the dialog become idle.
    ASSERT_TRUE(WaitIdle(d));
    EXPECT_EQ(dlg.LogText(), " \r\n \r\nErasing\r\nProgramming succeeded!\r\n\r\n");
    ASSERT_TRUE(ui::user::Click(d, kFwExitId));
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
}

}  // namespace
}  // namespace unitsetup
