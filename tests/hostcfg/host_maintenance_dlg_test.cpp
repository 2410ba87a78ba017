// The host maintenance dialogs offscreen over simulated hosts on a
// pseudo-terminal (or offline), driven through their controls: the control
// mode and host id, the system settings with their maintenance buttons and
// the transcript export, and the advanced two-wire settings.
#include <gtest/gtest.h>

#include <functional>

#include "devicelink/link/connection.h"
#include "dialogs/text_entry_dlg.h"
#include "hostcfg/control_mode_dlg.h"
#include "hostcfg/host_settings_dlg.h"
#include "hostcfg/logic/host/control_mode_choice.h"
#include "hostcfg/logic/host/host_transcript.h"
#include "hostcfg/misc_2wire_dlg.h"
#include "platform/files.h"
#include "sysdef/state/automation.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_maintenance_host.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"

namespace hostcfg {
namespace {

using testsupport::SimMaintenanceHost;
using Strings = std::vector<std::string>;

// Collects the text of every row of list box `list`, top to bottom, so a test can compare the
// whole list at once.
Strings Entries(ui::Dialog& d, int list) {
  Strings out;
  for (int row = 0; row < d.ListBox(list).GetCount(); ++row) out.push_back(d.ListBox(list).GetItemText(row));
  return out;
}

// Each online test calls Connect to build a simulated host and the unit that answers from it, then
// opens a dialog on context_. The host's write log and restarts_ are what the tests check
// afterwards. The restart callback only records, so nothing is really restarted.
class HostMaintenanceDlg : public devicelink::LinkTest {
protected:
  // `setUp` changes the host before its unit's thread starts answering from it.
  void Connect(SimMaintenanceHost::Kind kind, const std::string& version,
               const std::function<void(SimMaintenanceHost&)>& setUp = {}) {
    // Connect can run more than once in one test, in the loops and the second halves below, so the
    // previous unit is dropped before its host is replaced.
    unit_.reset();
    host_ = std::make_unique<SimMaintenanceHost>(kind, version);
    if (setUp) setUp(*host_);
    // The kind picks both the dialect and the device type: TwoWire gives the two-wire pair,
    // RadioV3 gives HostV3, and RadioV1 falls through to HostV1.
    const bool twoWire = kind == SimMaintenanceHost::Kind::TwoWire;
    unit_ = std::make_unique<testsupport::SimUnit>(
        (twoWire ? testsupport::SimDialect::TwoWireHost() : testsupport::SimDialect::Host()).With(host_->Rules()));
    Open(*unit_, twoWire ? devicelink::DeviceType::TwoWireHost
                         : (kind == SimMaintenanceHost::Kind::RadioV3 ? devicelink::DeviceType::HostV3
                                                                       : devicelink::DeviceType::HostV1));
    // The context must agree with the kind: radioLink is always the opposite of twoWireLink, and
    // v3 is set only for RadioV3.
    context_.version = version;
    context_.twoWireLink = twoWire;
    context_.radioLink = !twoWire;
    context_.v3 = kind == SimMaintenanceHost::Kind::RadioV3;
    context_.ivcMuxSupported = true;
    // Files the dialogs write land under the temporary folder, which is why the export test builds
    // its expected path from folder_.Path().
    context_.programFolder = folder_.Path();
    // Records the flags and reports success; tests compare the whole list, e.g. {0x21} after a
    // control mode change.
    context_.restart = [this](dialogs::BusyDlg*, unsigned flags) {
      restarts_.push_back(flags);
      return true;
    };
  }
  // Automation state outlives a test, so any sequence a test began (restore, export) is ended and
  // its text cleared. The link base is torn down before the unit it was opened on is released.
  void TearDown() override {
    sysdef::EndAutomationSequence();
    sysdef::Automation().text.clear();
    LinkTest::TearDown();
    unit_.reset();
  }
  // Every command the host received, in order; a refused one is logged with a "refused: " prefix.
  Strings Writes() const { return host_->Writes(); }

  testsupport::ScriptedUi script_;
  testsupport::TempFolder folder_;
  std::unique_ptr<SimMaintenanceHost> host_;
  std::unique_ptr<testsupport::SimUnit> unit_;
  HostMaintenanceContext context_;
  std::vector<unsigned> restarts_;
};

// The host starts in Elgal, the sixth of six entries, so the selection is index 5. Picking IVC MUX
// raises a warning. No leaves the selection and sends nothing, and Yes sends three commands and
// asks for one restart.
TEST_F(HostMaintenanceDlg, ControlModeChangeAsksAboutTheMappingWritesAndRestarts) {
  Connect(SimMaintenanceHost::Kind::TwoWire, "1.52", [](SimMaintenanceHost& host) {
    host.ctrl = "Elgal";
  });
  script_.ExpectDialog("Select Control Mode", [&](ui::Dialog& d) {
    EXPECT_EQ(Entries(d, kControlModeList),
              (Strings{"IVC MUX", "IVC PRO", "IVC 64", "Parallel Controller", "Modbus", "Elgal"}));
    EXPECT_EQ(d.ListBox(kControlModeList).GetCurSel(), 5) << "the host's mode is selected";
    EXPECT_FALSE(testsupport::CheckReadableScreenshot(d, "control_mode_dlg").empty());
    // No keeps the dialog open on the mode in force.
    ASSERT_TRUE(ui::user::ChooseItem(d, kControlModeList, 0));
    script_.ExpectBox("If you continue you will lose any IVC, modbus and Elgal mapping\nwhich may have been stored in "
                      "the host.\nDo you want to Continue?",
                      platform::kIdNo);
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
    EXPECT_EQ(d.ListBox(kControlModeList).GetCurSel(), 5);
    EXPECT_TRUE(Writes().empty());
    ASSERT_TRUE(ui::user::ChooseItem(d, kControlModeList, 0));
    // The second box is matched by a fragment of the same warning text.
    script_.ExpectBox("IVC, modbus and Elgal", platform::kIdYes);
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  // Online tests pass -1 as the starting mode; the offline test passes a real mode.
  CControlModeDlg dlg(nullptr, context_, -1);
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_EQ(dlg.currentMode, kModeIvcMux);
  EXPECT_EQ(Writes(), (Strings{"w2s ctrl = Ivc", "ivc control=Pro", "ivc mux=1"}));
  EXPECT_EQ(restarts_, std::vector<unsigned>{0x21});
}

// The host refuses the Elgal write, so the dialog reports an error, stays modal and still restarts
// once. A second OK with no change in selection writes again because the last write failed, and
// Cancel then closes it.
TEST_F(HostMaintenanceDlg, AFailedControlModeWriteStaysOpenAndOkRetries) {
  Connect(SimMaintenanceHost::Kind::TwoWire, "1.51", [](SimMaintenanceHost& host) {
    host.ctrl = "Mbs";
    host.Refuse("w2s ctrl = Elgal");
  });
  script_.ExpectDialog("Select Control Mode", [&](ui::Dialog& d) {
    ASSERT_TRUE(ui::user::ChooseItemText(d, kControlModeList, "Elgal"));
    script_.ExpectBox("Control mode update error", platform::kIdOk);
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
    EXPECT_TRUE(d.IsModal()) << "the dialog stays open";
    EXPECT_EQ(restarts_.size(), 1u) << "the host restarts after a failed write too";
    // Unchanged now, but the last write failed: OK tries again.
    script_.ExpectBox("Control mode update error", platform::kIdOk);
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
    ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  CControlModeDlg dlg(nullptr, context_, -1);
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  EXPECT_EQ(Writes(), (Strings{"refused: w2s ctrl = Elgal", "refused: w2s ctrl = Elgal"}));
  // After Cancel the dialog still holds the chosen mode and the error flag kCtrlNoOk for its
  // caller.
  EXPECT_EQ(dlg.currentMode, kModeElgal) << "the caller keeps the mode chosen";
  EXPECT_EQ(dlg.writeErrors, kCtrlNoOk);
}

// There is no Connect here: the context is filled by hand, so the dialog has no host to read from
// or write to and only records the choice in currentMode.
TEST_F(HostMaintenanceDlg, OfflineTheModeIsOnlyRecorded) {
  context_.radioLink = true;
  context_.version = "v1.80";
  context_.kestrumOption = true;
  script_.ExpectDialog("Select Control Mode", [&](ui::Dialog& d) {
    // kestrumOption is set, yet six entries appear, the same count as the online list.
    EXPECT_EQ(Entries(d, kControlModeList).size(), 6u) << "no Kestrum offline";
    ASSERT_TRUE(ui::user::ChooseItemText(d, kControlModeList, "Parallel Controller"));
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  // The starting mode, kModeModbus, is passed in because there is no host to read it from.
  CControlModeDlg dlg(nullptr, context_, kModeModbus);
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_EQ(dlg.currentMode, kModeParallel);
}

TEST_F(HostMaintenanceDlg, HostIdRefusesIdsPastTheRangeAndSendsOnlyAChange) {
  // Runs once per host kind. Each Connect starts a fresh host with id 5, so Writes() holds only
  // that pass's commands.
  for (const auto kind : {SimMaintenanceHost::Kind::RadioV3, SimMaintenanceHost::Kind::TwoWire}) {
    Connect(kind, kind == SimMaintenanceHost::Kind::TwoWire ? "1.52" : "v3.20", [](SimMaintenanceHost& host) {
      host.id = 5;
    });
    script_.ExpectDialog("Enter Host Id", [&](ui::Dialog& d) {
      EXPECT_EQ(d.GetItemText(kHostIdEdit), "5");
      EXPECT_TRUE(d.Item(ui::IDOK).IsEnabled());
      // Each TypeText replaces the field's text. OK is disabled while the text is out of range and
      // enabled again for "1 7" and "17".
      ASSERT_TRUE(ui::user::TypeText(d, kHostIdEdit, "250"));
      EXPECT_FALSE(d.Item(ui::IDOK).IsEnabled()) << "250 is no id on any host";
      ASSERT_TRUE(ui::user::TypeText(d, kHostIdEdit, "1 7"));
      EXPECT_TRUE(d.Item(ui::IDOK).IsEnabled());
      ASSERT_TRUE(ui::user::TypeText(d, kHostIdEdit, "17"));
      if (kind == SimMaintenanceHost::Kind::RadioV3) {
        EXPECT_FALSE(testsupport::CheckReadableScreenshot(d, "host_id_dlg").empty());
      }
      ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
    });
    CHostIdDlg dlg(nullptr, context_);
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    // hostId keeps the id read when the dialog opened, 5, not the one typed and sent.
    EXPECT_EQ(dlg.hostId, 5);
    // Only the command prefix differs between kinds: "w2s Id" for two-wire and "host Id" for the
    // radio host.
    EXPECT_EQ(Writes(), Strings{kind == SimMaintenanceHost::Kind::TwoWire ? "w2s Id = 17" : "host Id = 17"});
  }
  // The host left by the last pass is the two-wire one and now holds 17, so OK on the untouched
  // field changes nothing.
  script_.ExpectDialog("Enter Host Id", [&](ui::Dialog& d) { ASSERT_TRUE(ui::user::Click(d, ui::IDOK)); });
  CHostIdDlg same(nullptr, context_);
  same.DoModal();
  EXPECT_EQ(same.hostId, 17);
  EXPECT_EQ(Writes().size(), 1u) << "an unchanged id sends nothing";
}

// fullHeight is set on the v3.20 pass, which runs first, so the v2.19 comparison depends on this
// order. version[1] == '3' sends "v3.20" to RadioV3 and both other versions to RadioV1.
TEST_F(HostMaintenanceDlg, SystemSettingsRowsByFirmwareAndOkWritesOnlyAChange) {
  int fullHeight = 0;
  for (const char* version : {"v3.20", "v2.19", "v1.80"}) {
    Connect(version[1] == '3' ? SimMaintenanceHost::Kind::RadioV3 : SimMaintenanceHost::Kind::RadioV1, version, [](SimMaintenanceHost& host) {
      host.refresh = 50;
      host.periodShifts = 8;
      // Hi-Res set: the box shows it ticked as always, so nothing differs.
      host.cfg = 0x0007;
    });
    // advancedMode stays set across passes because Connect never resets it.
    context_.advancedMode = true;
    script_.ExpectDialog("System Settings", [&](ui::Dialog& d) {
      const std::string v = version;
      // The host's refresh of 50 has no entry of its own and the combo shows "45 min"; OK without
      // touching it still sends nothing.
      EXPECT_EQ(d.Combo(kHsRefresh).GetItemText(d.Combo(kHsRefresh).GetCurSel()), "45 min") << v;
      EXPECT_TRUE(d.Button(kHsHiRes).GetCheck());
      EXPECT_FALSE(d.Item(kHsHiRes).IsEnabled());
      // The client area's bottom is the dialog height, which shrinks as firmware rows are hidden.
      const int height = d.GetClientRect().bottom;
      if (v == "v3.20") {
        fullHeight = height;
        EXPECT_TRUE(d.Item(kHsRadioDiag).IsVisible());
        EXPECT_TRUE(d.Item(kHsClearCapture).IsVisible());
        // periodShifts of 8 is shown as "2 min" on this firmware.
        EXPECT_EQ(d.Combo(kHsPeriod).GetItemText(d.Combo(kHsPeriod).GetCurSel()), "2 min");
        // Bold 18-pixel Arial, drawn in an installed family of Arial's metrics.
        EXPECT_EQ(d.Item(kHsReset).FontPixelSize(), 18);
        EXPECT_EQ(d.Item(kHsReset).FontWeight(), 700);
        EXPECT_EQ(d.Item(kHsReset).FontFamily(), ui::FontFamilyFor("Arial"));
        EXPECT_NE(ui::FontFamilyFor("Arial"), "") << "no family with Arial's metrics is installed";
        EXPECT_FALSE(testsupport::CheckReadableScreenshot(d, "host_settings_v320").empty());
      } else if (v == "v2.19") {
        EXPECT_TRUE(d.Item(kHsPeriod).IsVisible());
        EXPECT_FALSE(d.Item(kHsRadioDiag).IsVisible());
        EXPECT_FALSE(d.Item(kHsClearDrops).IsVisible());
        EXPECT_FALSE(d.Item(kHsRestoreV1).IsVisible());
        EXPECT_LT(height, fullHeight);
      } else {
        EXPECT_FALSE(d.Item(kHsPeriod).IsVisible());
        EXPECT_FALSE(d.Item(kHsDiPeriods).IsVisible());
        EXPECT_FALSE(d.Item(kHsTotaliser).IsVisible());
        EXPECT_TRUE(d.Item(kHsRestoreV1).IsVisible());
        // The buttons close up under the last row that stays.
        EXPECT_LT(d.Item(kHsExport).GetRect().top, d.Item(kHsHiRes).GetRect().bottom + 20);
        EXPECT_FALSE(testsupport::CheckReadableScreenshot(d, "host_settings_v180").empty());
      }
      ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
    });
    HostSetDlg dlg(nullptr, context_);
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    // Each pass has its own host, so an empty log means that firmware's dialog sent nothing.
    EXPECT_TRUE(Writes().empty()) << version << ": no change, nothing sent";
  }
}

// cfg 0x0200 shows as a ticked diagnostics log box. Ticking the digital input periods box changes
// the configuration, so OK writes the settings and asks about a restart.
TEST_F(HostMaintenanceDlg, TickingDigitalInputPeriodsAsksForARestart) {
  Connect(SimMaintenanceHost::Kind::RadioV3, "v3.20", [](SimMaintenanceHost& host) {
    host.cfg = 0x0200;
    host.refresh = 50;
  });
  script_.ExpectDialog("System Settings", [&](ui::Dialog& d) {
    EXPECT_TRUE(d.Button(kHsLogDiag).GetCheck());
    ASSERT_TRUE(ui::user::Click(d, kHsDiPeriods));
    script_.ExpectBox("Restart the Tavix system now?", platform::kIdNo);
    // Answering No still leaves the writes sent; only the restart is skipped, as restarts_ shows.
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  HostSetDlg dlg(nullptr, context_);
  dlg.DoModal();
  // The refresh time that is no choice goes back as it was.
  EXPECT_EQ(Writes(), (Strings{"delay do 0", "host refresh = 50", "host cfg = 529", "period shifts = 3"}));
  EXPECT_TRUE(restarts_.empty());
}

// A non-empty warning from lockedSafeModeWarning makes the dialog ask before it opens. Yes sends
// factory def, writes every setting back, requests restart flags 0x8, and closes with IDCANCEL
// without any user action.
TEST_F(HostMaintenanceDlg, LeavingLockedSafeModeWritesEverythingAndResetRestartsOnly) {
  Connect(SimMaintenanceHost::Kind::RadioV3, "v3.20", [](SimMaintenanceHost& host) {
    host.cfg = 0x0007;
  });
  int asked = 0;
  context_.lockedSafeModeWarning = [&] {
    ++asked;
    return std::string("Host is in Locked Safe mode.");
  };
  // The box text begins with the warning string the context returned.
  script_.ExpectBox("Host is in Locked Safe mode.\nThe best and safest way to exit Locked Safe mode", platform::kIdYes);
  script_.ExpectDialog("System Settings", [](ui::Dialog&) {});
  HostSetDlg locked(nullptr, context_);
  EXPECT_EQ(locked.DoModal(), ui::IDCANCEL);
  EXPECT_EQ(asked, 1);
  // The host forgot its settings: all of them go back, changed or not.
  EXPECT_EQ(Writes(), (Strings{"factory def", "delay do 0", "host refresh = 30", "host cfg = 7", "period shifts = 3"}));
  EXPECT_EQ(restarts_, std::vector<unsigned>{0x8});

  // An empty warning means the host is not locked, so no box comes before the dialog.
  context_.lockedSafeModeWarning = [] { return std::string(); };
  script_.ExpectDialog("System Settings", [&](ui::Dialog& d) {
    script_.ExpectBox("Reset Host and restart whole System.", platform::kIdYes);
    script_.ExpectBox("Host has been reset", platform::kIdOk);
    // Reset asks, reports, and restarts with flags 0. The host is the same one as above, so its
    // log still holds the first part's five commands.
    ASSERT_TRUE(ui::user::Click(d, kHsReset));
  });
  HostSetDlg reset(nullptr, context_);
  EXPECT_EQ(reset.DoModal(), ui::IDCANCEL);
  EXPECT_EQ(Writes().size(), 5u) << "a reset writes no setting";
  EXPECT_EQ(restarts_, (std::vector<unsigned>{0x8, 0}));
}

// Three archive entries are listed, one named corrupt; clearing the capture sends two flash erases
// and then the capture clear.
TEST_F(HostMaintenanceDlg, ClearCaptureErasesTheSoundArchivesAndTheCapture) {
  Connect(SimMaintenanceHost::Kind::RadioV3, "v3.18", [](SimMaintenanceHost& host) {
    host.tvz = {"TVZ 0[16-100] 20260301_101010= Farm, 20260301_100000",
                "TVZ 1[800-900] 20260302_101010= corrupt, 20260302_100000",
                "TVZ 2[1600-1700] 20260303_101010= Farm, 20260303_100000"};
  });
  context_.advancedMode = true;
  script_.ExpectDialog("System Settings", [&](ui::Dialog& d) {
    script_.ExpectBox("Clear the Captured System in host and Restart host.\n\nAre you sure?", platform::kIdYes);
    ASSERT_TRUE(ui::user::Click(d, kHsClearCapture));
  });
  HostSetDlg dlg(nullptr, context_);
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  EXPECT_TRUE(dlg.captureCleared);
  // The capture clear arrives after the dialog has closed, so the test waits for it, up to 2000,
  // before reading the log.
  ASSERT_TRUE(unit_->WaitForCommand("host capture clear", 2000));
  EXPECT_EQ(Writes(), (Strings{"flash erase 2", "flash erase 200", "host capture clear"}));
}

// Two confirmations and a file choice start a v1 restore. The dialog sends nothing itself and only
// leaves the automation sequence at step 0 with the chosen file.
TEST_F(HostMaintenanceDlg, RestoreFromAV1ExportSetsTheRestoreUnderWay) {
  Connect(SimMaintenanceHost::Kind::RadioV1, "v1.80");
  context_.advancedMode = true;
  const std::string file = folder_.File("site.expv1");
  script_.ExpectDialog("System Settings", [&](ui::Dialog& d) {
    script_.ExpectBox("Restore v1 system in Host from a v1 export file?", platform::kIdYes);
    script_.ExpectFile("Open", file);
    script_.ExpectBox("Restore this v1 System?", platform::kIdYes);
    ASSERT_TRUE(ui::user::Click(d, kHsRestoreV1));
  });
  HostSetDlg dlg(nullptr, context_);
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoRestoreV1Host);
  EXPECT_EQ(sysdef::Automation().step, 0);
  EXPECT_EQ(sysdef::Automation().text, file);

  // Opened again inside the restore, it writes what it read, changed or not.
  script_.ExpectDialog("System Settings", [&](ui::Dialog& d) {
    // Reopened during the sequence, the dialog has moved it to step 1; firing timer 50 lets it
    // finish and close with IDOK.
    EXPECT_EQ(sysdef::Automation().step, 1);
    d.FireTimer(50);
  });
  HostSetDlg again(nullptr, context_);
  EXPECT_EQ(again.DoModal(), ui::IDOK);
  EXPECT_EQ(Writes(), (Strings{"delay do 0", "host refresh = 30"}));
}

// The fake clock and a UTC zone fix the time stamped into the export name, so the full path below
// can be predicted. The previous TZ is put back at the end.
TEST_F(HostMaintenanceDlg, ExportRefusesNamesThatLeaveTheFolderAndNamesIncompleteAnswers) {
  testsupport::FakeClock clock(testsupport::FakeClock::Mode::Auto, 1783000000);
  clock.SetRealPollSlice(5);
  testsupport::ScopedClock scoped(clock);
  const char* zone = std::getenv("TZ");
  const std::string savedZone = zone ? zone : "";
  setenv("TZ", "UTC0", 1);
  Connect(SimMaintenanceHost::Kind::RadioV3, "v3.20", [](SimMaintenanceHost& host) {
    // The host never answers "show map", so the export's answers are incomplete and a box naming
    // that command is expected.
    host.Silence("show map");
  });
  context_.advancedMode = true;
  // A real owner window receives the WM_USER + 10 message the export sends it, and reopened
  // records that it came.
  ui::Dialog owner(ui::DialogTemplate{1, "Owner", 8, 100, 50, {}}, nullptr, "Owner");
  ASSERT_TRUE(owner.Create());
  bool reopened = false;
  owner.OnMessage(ui::WM_USER + 10, [&](ui::WParam, ui::LParam) -> ui::LResult {
    reopened = true;
    return 0;
  });
  script_.ExpectDialog("System Settings", [&](ui::Dialog& d) {
    script_.ExpectDialog("Enter Name for System", [&](ui::Dialog& p) {
      EXPECT_EQ(p.GetItemText(dialogs::kTextEntryPrompt), "Name for system to be exported:");
      EXPECT_FALSE(testsupport::CheckReadableScreenshot(p, "text_entry_dlg").empty());
      // A name with "../" would leave the export folder, so it is refused with a "cannot hold" box
      // and the prompt comes back.
      ui::user::TypeText(p, dialogs::kTextEntryField, "../Farm");
      ui::user::Click(p, ui::IDOK);
    });
    script_.ExpectBox("cannot hold", platform::kIdOk);
    script_.ExpectDialog("Enter Name for System", [&](ui::Dialog& p) {
      ui::user::TypeText(p, dialogs::kTextEntryField, "Farm");
      ui::user::Click(p, ui::IDOK);
    });
    script_.ExpectBox("show map", platform::kIdOk);
    ASSERT_TRUE(ui::user::Click(d, kHsExport));
  });
  HostSetDlg dlg(&owner, context_);
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  // The file name is the typed name plus the clock's UTC time as yymmdd_hhmmss, in the expv1v3
  // files folder under the program folder.
  const std::string path = folder_.Path() + "/Tavix_Systems/expv1v3 files/Farm.260702_134640.expv3";
  EXPECT_EQ(TranscriptPath(), path);
  EXPECT_TRUE(platform::FileExists(path));
  EXPECT_EQ(sysdef::Automation().text, path);
  // The owner's message is not yet handled when DoModal returns, so the test pumps messages for up
  // to 1000 until it arrives.
  ui::PumpUntil([&] { return reopened; }, 1000);
  EXPECT_TRUE(reopened) << "the main dialog is asked to import the file";
  owner.DestroyWindow();
  if (zone)
    setenv("TZ", savedZone.c_str(), 1);
  else
    unsetenv("TZ");
}

// On firmware 1.27 the cycle and AWOL fields are disabled and trip current is hidden. A slots
// value outside 32 to 70 is refused before anything is sent.
TEST_F(HostMaintenanceDlg, AdvancedTwoWireSettingsByFirmware) {
  Connect(SimMaintenanceHost::Kind::TwoWire, "1.27");
  std::string version;
  // The dialog hands the version it read to the context, and the test captures it.
  context_.setConnectedVersion = [&](const std::string& v) { version = v; };
  script_.ExpectDialog("Advanced Two-wire Settings", [&](ui::Dialog& d) {
    EXPECT_FALSE(d.Item(kM2Cycle).IsEnabled());
    EXPECT_FALSE(d.Item(kM2Awol).IsEnabled());
    EXPECT_FALSE(d.Item(kM2TripCurrent).IsVisible());
    EXPECT_EQ(d.GetItemText(kM2Slots), "64");
    // Refused before anything is sent.
    ASSERT_TRUE(ui::user::TypeText(d, kM2Slots, "71"));
    script_.ExpectBox("Please enter an integer between 32 and 70.", platform::kIdOk);
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
    EXPECT_TRUE(Writes().empty());
    ASSERT_TRUE(ui::user::TypeText(d, kM2Slots, "70"));
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  Misc2WireDlg old(nullptr, context_);
  EXPECT_EQ(old.DoModal(), ui::IDOK);
  EXPECT_EQ(version, "1.27");
  // Changing slots alone sends slots and a width.
  EXPECT_EQ(Writes(), (Strings{"man slots = 70", "man width = 82"}));

  // Connect replaces the host with a fresh 1.52 one, so the log starts empty again.
  Connect(SimMaintenanceHost::Kind::TwoWire, "1.52");
  int cycle = 0;
  context_.appearance = 0;
  // The cycle the dialog reads, 40, is handed out through setTwoWireCycle before the dialog shows.
  context_.setTwoWireCycle = [&](int c) { cycle = c; };
  script_.ExpectDialog("Advanced Two-wire Settings", [&](ui::Dialog& d) {
    EXPECT_EQ(cycle, 40) << "the cycle read is shared";
    EXPECT_TRUE(d.Item(kM2TripPeriod).IsVisible());
    EXPECT_FALSE(testsupport::CheckReadableScreenshot(d, "misc_2wire_dlg").empty());
    // Each field gets an out-of-range value, is refused with a box, then gets its old text back so
    // the next field's check is the only failure.
    for (const auto& [field, text] : std::vector<std::pair<int, const char*>>{{kM2TripCurrent, "149"}, {kM2Cycle, "7"}}) {
      const std::string before = d.GetItemText(field);
      ASSERT_TRUE(ui::user::TypeText(d, field, text));
      script_.ExpectBox("Please enter an integer between", platform::kIdOk);
      ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
      ASSERT_TRUE(ui::user::TypeText(d, field, before));
    }
    EXPECT_TRUE(Writes().empty());
    ASSERT_TRUE(ui::user::TypeText(d, kM2TripPeriod, "200"));
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  Misc2WireDlg full(nullptr, context_);
  EXPECT_EQ(full.DoModal(), ui::IDOK);
  // A single changed field sends all eight settings, with the changed one last.
  EXPECT_EQ(Writes().size(), 8u) << "one change sends the whole list";
  EXPECT_EQ(Writes().back(), "trip period = 200");
}

}  // namespace
}  // namespace hostcfg
