// The host maintenance dialogs as a new user reaches them from the main
// dialog connected to simulated hosts on a pseudo-terminal: "&Select
// control mode" and "A&dvanced" on a two-wire host, the host id of the
// Kestrum mode and "S&ystem" on a radio host v1, and "S&ystem" on a v3 host
// with "EXPORT  SYSTEM TO  V3  DATABASE", its name prompt and the import
// that follows.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <thread>

#include "app/button_roles.h"
#include "app/corvane_dlg.h"
#include "app/host_maintenance_launch.h"
#include "devicelink/link/connection.h"
#include "devicelink/link/transcript.h"
#include "dialogs/text_entry_dlg.h"
#include "hostcfg/control_mode_dlg.h"
#include "hostcfg/host_settings_dlg.h"
#include "hostcfg/logic/host/host_transcript.h"
#include "hostcfg/misc_2wire_dlg.h"
#include "platform/files.h"
#include "sysdef/state/control_mode.h"
#include "sysdef/model/system_compiler.h"
#include "tests/app/host_main_dialog_fixture.h"
#include "tests/app/sim_host_unit.h"
#include "tests/support/fake_clock.h"
#include "devicelink/debug/debug_log.h"
#include "tests/support/simunit/host_action_rules.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_fieldbus_host.h"
#include "tests/support/simunit/sim_maintenance_host.h"
#include "tests/support/simunit/sim_unit.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace {

using namespace app;
using testsupport::SimMaintenanceHost;
using Strings = std::vector<std::string>;

// Every test here adds the profile's Comms "advanced" value of 1. It is written after the base
// SetUp has settled the folder and pointed Comms at the host unit on kUnitPort.
class HostMaintenance : public HostMainDialog {
protected:
  void SetUp() override {
    HostMainDialog::SetUp();
    profile_->WriteInt("Comms", "advanced", 1);
  }
};

// The host starts in "Mbs", so the control mode list opens on "Modbus". Advanced runs first and
// control mode second, each over the same connection.
TEST_F(HostMaintenance, ATwoWireHostsControlModeAndAdvancedSettings) {
  profile_->WriteString("Comms", "System", "Twowire");
  SimMaintenanceHost host(SimMaintenanceHost::Kind::TwoWire, "1.52");
  host.ctrl = "Mbs";
  testsupport::SimUnit unit(
      testsupport::SimDialect::TwoWireHost().With(testsupport::TwoWireHostIdentRules("1.52")).With(host.Rules()));
  ScopedPorts ports(unit.Path());
  ASSERT_TRUE(OpenMainConnected());
  CorvaneDlg& dlg = *dlg_;

  // Each ExpectDialog is registered before the click that opens the dialog, because the handler
  // runs inside that modal call. Here it checks the cycle and awol values read from the host, then
  // types 9.
  ui_.ExpectDialog("Advanced Two-wire Settings", [&](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(hostcfg::kM2Cycle), "40");
    EXPECT_EQ(d.GetItemText(hostcfg::kM2Awol), "5");
    ASSERT_TRUE(ui::user::TypeText(d, hostcfg::kM2Awol, "9"));
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  ASSERT_TRUE(ui::user::Click(dlg, RoleButton("A&dvanced")));
  // Sample reads awolMax through the unit, so the check sees what the dialog's write left in the
  // simulated host.
  EXPECT_EQ(unit.Sample([&] { return host.awolMax; }), 9);

  ui_.ExpectDialog("Select Control Mode", [&](ui::Dialog& d) {
    const auto& list = d.ListBox(hostcfg::kControlModeList);
    EXPECT_EQ(list.GetItemText(list.GetCurSel()), "Modbus");
    ASSERT_TRUE(ui::user::ChooseItemText(d, hostcfg::kControlModeList, "IVC PRO"));
    // Choosing IVC PRO over Modbus raises a yes/no box about losing the modbus mapping. It is
    // answered Yes, and it must be registered before OK is clicked.
    ui_.ExpectBox("lose any modbus mapping", platform::kIdYes);
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  ASSERT_TRUE(ui::user::Click(dlg, RoleButton("&Select control mode")));
  // Both the program's global control mode and the host's own ctrl value change, the host's to
  // "Ivc".
  EXPECT_EQ(sysdef::ControlModes().controlMode.load(), sysdef::kControlIvcPro);
  EXPECT_EQ(unit.Sample([&] { return host.ctrl; }), "Ivc");
}

// A reply the dialog cannot read releases the link; the main dialog shows
// the link as it is, whether a dialog or a worker released it.
TEST_F(HostMaintenance, AReleasedLinkShowsDisconnectedInTheMainDialog) {
  profile_->WriteString("Comms", "System", "Twowire");
  SimMaintenanceHost host(SimMaintenanceHost::Kind::TwoWire, "1.52");
  testsupport::SimUnit unit(
      testsupport::SimDialect::TwoWireHost().With(testsupport::TwoWireHostIdentRules("1.52")).With(host.Rules()));
  ScopedPorts ports(unit.Path());
  ASSERT_TRUE(OpenMainConnected());
  CorvaneDlg& dlg = *dlg_;
  const std::string connected = dlg.GetCaption();
  ASSERT_NE(connected.find(" - connected)"), std::string::npos) << connected;
  // A caption "A (B - connected)" gives "A (B - disconnected)". Only the text from " - connected)"
  // onward is swapped.
  const std::string disconnected = connected.substr(0, connected.find(" - connected)")) + " - disconnected)";

  // With garbage replies the Advanced dialog's read fails. The "Connection lost" box is answered
  // OK, and the dialog's handler does nothing.
  unit.SetGarbage(true);
  ui_.ExpectBox("Connection lost", platform::kIdOk);
  ui_.ExpectDialog("Advanced Two-wire Settings", [](ui::Dialog&) {});
  ASSERT_TRUE(ui::user::Click(dlg, RoleButton("A&dvanced")));
  EXPECT_FALSE(devicelink::CommsIsConnected());
  EXPECT_EQ(dlg.GetCaption(), disconnected);
  // After the release, the connect button reads "Co&nnect" again.
  EXPECT_EQ(dlg.GetItemText(kConnectId), "Co&nnect");

  unit.SetGarbage(false);
  ASSERT_TRUE(ui::user::Click(dlg, kConnectId));
  ASSERT_TRUE(devicelink::CommsIsConnected());
  EXPECT_EQ(dlg.GetCaption(), connected);
  // A release from another thread reaches the main dialog only as events are pumped, hence
  // PumpUntil rather than an immediate caption check.
  std::thread worker([] { devicelink::CommsRelease(true); });
  worker.join();
  EXPECT_TRUE(ui::PumpUntil([&] { return dlg.GetCaption() == disconnected; }, 5000)) << dlg.GetCaption();
  EXPECT_EQ(dlg.GetItemText(kConnectId), "Co&nnect");
}

// A v1 radio host asks to synchronise the date and time at connect, and that dialog is cancelled.
// kestrumOption is set directly after connecting, as "-sol" would set it.
TEST_F(HostMaintenance, TheKestrumHostIdAndTheSettingsOfARadioHostV1) {
  profile_->WriteString("Comms", "System", "TavixV1");
  SimMaintenanceHost host(SimMaintenanceHost::Kind::RadioV1, "v1.80");
  host.id = 5;
  host.refresh = 45;
  testsupport::HostIdentity identity;
  identity.version = "v1.80";
  testsupport::SimUnit unit(
      testsupport::SimDialect::Host().With(testsupport::RadioHostIdentRules(identity)).With(host.Rules()));
  ScopedPorts ports(unit.Path());
  CorvaneDlg& dlg = OpenMain();
  ui_.ExpectDialog("Synchronise date/time", [](ui::Dialog& d) { d.EndDialog(ui::IDCANCEL); });
  ASSERT_TRUE(ui::user::Click(dlg, kConnectId));
  ASSERT_TRUE(devicelink::CommsIsConnected());
  devicelink::Comms().kestrumOption = true;  // the command line's "-sol"

  ui_.ExpectDialog("Select Control Mode", [&](ui::Dialog& d) {
    ASSERT_TRUE(ui::user::ChooseItemText(d, hostcfg::kControlModeList, "Kestrum"));
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  ASSERT_TRUE(ui::user::Click(dlg, RoleButton("&Select control mode")));
  EXPECT_EQ(sysdef::ControlModes().controlMode.load(), sysdef::kControlKestrum);
  // Kestrum is written to the host as "W2m".
  EXPECT_EQ(unit.Sample([&] { return host.ctrl; }), "W2m");

  ui_.ExpectDialog("Enter Host Id", [&](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(hostcfg::kHostIdEdit), "5");
    ASSERT_TRUE(ui::user::TypeText(d, hostcfg::kHostIdEdit, "17"));
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  // In Kestrum mode "Con&figure Controller" opens the host id prompt. It shows the host's 5, and
  // 17 is typed. The host then holds 17 while the main dialog still reports the 5 it read.
  ASSERT_TRUE(ui::user::Click(dlg, RoleButton("Con&figure Controller")));
  EXPECT_EQ(unit.Sample([&] { return host.id; }), 17);
  EXPECT_EQ(dlg.KestrumHostId(), 5) << "the main dialog keeps the id the dialog read";

  // A main dialog left without a settings runner still opens the real dialog.
  dlg.SetHostSettingsRunner(nullptr);
  // The period field is hidden for this host, and refresh 45 shows as "45 min". Choosing "1 min"
  // for the delay leaves the host's delay at 4.
  ui_.ExpectDialog("System Settings", [&](ui::Dialog& d) {
    EXPECT_FALSE(d.Item(hostcfg::kHsPeriod).IsVisible());
    EXPECT_EQ(d.Combo(hostcfg::kHsRefresh).GetItemText(d.Combo(hostcfg::kHsRefresh).GetCurSel()), "45 min");
    ASSERT_TRUE(ui::user::ChooseItemText(d, hostcfg::kHsDelay, "1 min"));
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  ASSERT_TRUE(ui::user::Click(dlg, RoleButton("S&ystem")));
  EXPECT_EQ(unit.Sample([&] { return host.delay; }), 4);
}

// The maintenance rules are added only after connecting, so identification is answered by the
// SimHostUnit's own rules alone. The Options dialog at connect is cancelled.
TEST_F(HostMaintenance, AV3HostsSettingsExportTheSystemForTheImport) {
  profile_->WriteString("Comms", "System", "TavixV3");
  testsupport::HostIdentity identity;
  identity.version = "v3.20";
  SimHostUnit hostUnit(identity);
  SimMaintenanceHost host(SimMaintenanceHost::Kind::RadioV3, "v3.20");
  host.cfgExtraLines = {identity.checkLine};
  ScopedPorts ports(hostUnit.Path());
  CorvaneDlg& dlg = OpenMain();
  ui_.ExpectDialog("Options", [](ui::Dialog& d) { d.EndDialog(ui::IDCANCEL); });
  ASSERT_TRUE(ui::user::Click(dlg, kConnectId));
  ASSERT_TRUE(devicelink::CommsIsConnected());
  hostUnit.Unit().AddRules(host.Rules());

  unsigned trigger = 0;
  int importMode = 0;
  // The editor runner stands in for the configuration tool. It records the trigger and the
  // automation mode at the moment it is called, and returns an empty result.
  dlg.SetEditorRunner([&](ui::Dialog*, unsigned t) {
    trigger = t;
    importMode = sysdef::Automation().mode;
    return IoConfigToolResult{};
  });
  ui_.ExpectDialog("System Settings", [&](ui::Dialog& d) {
    EXPECT_TRUE(d.Item(hostcfg::kHsRadioDiag).IsVisible());
    EXPECT_TRUE(d.Item(hostcfg::kHsExport).IsVisible());
    // The name prompt is registered inside the settings handler, before Export is clicked, since
    // Export opens it from within the settings dialog.
    ui_.ExpectDialog("Enter Name for System", [&](ui::Dialog& p) {
      ASSERT_TRUE(ui::user::TypeText(p, dialogs::kTextEntryField, "North Farm"));
      ASSERT_TRUE(ui::user::Click(p, ui::IDOK));
    });
    ASSERT_TRUE(ui::user::Click(d, hostcfg::kHsExport));
  });
  ASSERT_TRUE(ui::user::Click(dlg, RoleButton("S&ystem")));
  // PumpUntil's result is not checked here; the next EXPECT reports a trigger that stayed 0.
  ui::PumpUntil([&] { return trigger != 0; }, 2000);
  EXPECT_EQ(trigger, 8u) << "the main dialog opens the configuration tool on the file";
  EXPECT_EQ(importMode, sysdef::kAutoImportTranscript);
  const std::string path = hostcfg::TranscriptPath();
  // The transcript path starts with the typed name followed by a dot, inside
  // "Tavix_Systems/expv1v3 files". The file opens with "ExportV3system" and holds "End of Export".
  EXPECT_EQ(path.rfind(home_ + "/Tavix_Systems/expv1v3 files/North Farm.", 0), 0u) << path;
  const std::string text = testsupport::ReadFileText(path);
  EXPECT_EQ(text.rfind("ExportV3system\r\n", 0), 0u);
  EXPECT_NE(text.find("End of Export\r\n"), std::string::npos);
}

// A v1 export taken from one simulated MODBUS host is restored into a
// second: the control mode, MODBUS setup and system settings dialogs run
// unattended over the played-back answers and write them to the second host.
TEST_F(HostMaintenance, AV1ExportOfOneHostIsRestoredIntoAnother) {
  // The test runs in two phases. The source phase sits in its own block so its SimUnit and
  // ScopedPorts are gone before the target's port is set up. identity.checkLine is emptied for
  // both hosts.
  profile_->WriteString("Comms", "System", "TavixV1");
  testsupport::HostIdentity identity;
  identity.version = "v1.80";
  identity.checkLine = "";
  SimMaintenanceHost source(SimMaintenanceHost::Kind::RadioV1, "v1.80");
  source.ctrl = "Mbs";
  source.delay = 9;
  source.refresh = 45;
  std::string exported;
  {
    testsupport::SimUnit unit(
        testsupport::SimDialect::Host().With(testsupport::RadioHostIdentRules(identity)).With(source.Rules()));
    ScopedPorts ports(unit.Path());
    CorvaneDlg& dlg = OpenMain();
    ui_.ExpectDialog("Synchronise date/time", [](ui::Dialog& d) { d.EndDialog(ui::IDCANCEL); });
    ASSERT_TRUE(ui::user::Click(dlg, kConnectId));
    ASSERT_TRUE(devicelink::CommsIsConnected());
    dlg.SetEditorRunner([](ui::Dialog*, unsigned) { return IoConfigToolResult{}; });
    ui_.ExpectDialog("System Settings", [&](ui::Dialog& d) {
      ui_.ExpectDialog("Enter Name for System", [&](ui::Dialog& p) {
        ASSERT_TRUE(ui::user::TypeText(p, dialogs::kTextEntryField, "Source"));
        ASSERT_TRUE(ui::user::Click(p, ui::IDOK));
      });
      ASSERT_TRUE(ui::user::Click(d, hostcfg::kHsExport));
    });
    ASSERT_TRUE(ui::user::Click(dlg, RoleButton("S&ystem")));
    exported = hostcfg::TranscriptPath();
    // The export from a v1 host must have ".expv1" in its path. The second Connect click
    // disconnects, and dlg_ is reset, before the block ends.
    ASSERT_NE(exported.find(".expv1"), std::string::npos) << exported;
    ASSERT_TRUE(ui::user::Click(dlg, kConnectId));
    dlg_.reset();
  }
  // This clears the automation state the export left before the restore starts.
  sysdef::EndAutomationSequence();

  // The host's restart is waited for on the program's clock; the debug
  // log's writer keeps the real one.
  devicelink::LogStop();
  // The clock runs in Auto mode and stays installed until the test ends.
  testsupport::FakeClock clock(testsupport::FakeClock::Mode::Auto);
  clock.SetRealPollSlice(100);
  testsupport::ScopedClock scopedClock(clock);
  SimMaintenanceHost target(SimMaintenanceHost::Kind::RadioV1, "v1.80");
  // The target starts in "Ps", matching its identity's "ps", so the restore has a mode to change
  // to "Mbs". HostRestartRules answer the restart with a v1.80 banner.
  target.ctrl = "Ps";
  testsupport::SimFieldbusHost fieldbus;  // takes the MODBUS setup's writes
  testsupport::HostIdentity targetIdentity = identity;
  targetIdentity.ctrl = "ps";
  testsupport::SimUnit unit(testsupport::SimDialect::Host()
                                .With(testsupport::RadioHostIdentRules(targetIdentity))
                                .With(fieldbus.Rules())
                                .With(target.Rules())
                                .With(testsupport::HostRestartRules(testsupport::RadioHostBanner("v1.80"))));
  ScopedPorts ports(unit.Path());
  CorvaneDlg& dlg = OpenMain();
  ui_.ExpectDialog("Synchronise date/time", [](ui::Dialog& d) { d.EndDialog(ui::IDCANCEL); });
  ASSERT_TRUE(ui::user::Click(dlg, kConnectId));
  ASSERT_TRUE(devicelink::CommsIsConnected());
  Strings unattended;
  // watch records the captions of the dialogs the restore runs by itself, in the order they open.
  auto watch = [&](ui::Dialog& d) { unattended.push_back(d.GetCaption()); };
  ui_.ExpectDialog("System Settings", [&](ui::Dialog& d) {
    // The order inside is what the restore meets. First come the Yes to restore, the Open file
    // returning the source export, and the Yes to confirm. Then come the three unattended dialogs,
    // the load-system box, and the cancelled mapping dialog.
    ui_.ExpectBox("Restore v1 system in Host from a v1 export file?", platform::kIdYes);
    ui_.ExpectFile("Open", exported);
    ui_.ExpectBox("Restore this v1 System?", platform::kIdYes);
    // The restore connects again over the file and runs each dialog by
    // itself; the MODBUS setup goes on into its mapping, which needs a
    // loaded system.
    ui_.ExpectDialog("Select Control Mode", watch);
    ui_.ExpectDialog("Modbus Setup", watch);
    ui_.ExpectBox("You need to Load or Capture the system definition", platform::kIdOk);
    ui_.ExpectDialog("Tavix Host with Modbus-2560", [](ui::Dialog& m) { m.EndDialog(ui::IDCANCEL); });
    ui_.ExpectDialog("System Settings", watch);
    ASSERT_TRUE(ui::user::Click(d, hostcfg::kHsRestoreV1));
  });
  // This final box is registered at the top level, beside the settings handler rather than inside
  // it.
  ui_.ExpectBox("Host has been restored to the specified v1 configuration.", platform::kIdOk);
  ASSERT_TRUE(ui::user::Click(dlg, RoleButton("S&ystem")));
  // The target now holds the source's mode, delay and refresh, and it received "host ctrl = Mbs".
  // Playback is closed and the automation mode is back at none.
  EXPECT_EQ(unattended, (Strings{"Select Control Mode", "Modbus Setup", "System Settings"}));
  EXPECT_EQ(target.ctrl, "Mbs");
  EXPECT_EQ(target.delay, 9);
  EXPECT_EQ(target.refresh, 45);
  const Strings writes = target.Writes();
  EXPECT_NE(std::find(writes.begin(), writes.end(), "host ctrl = Mbs"), writes.end());
  EXPECT_FALSE(devicelink::PlaybackIsOpen());
  EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoNone);
}

// The control mode dialog writes a v3 host's Elgal cards by the kinds of
// the loaded system's host record.
TEST(HostMaintenanceContext, ElgalCardKindsOfTheLoadedHostRecord) {
  using Names = std::array<std::string, 8>;
  // With no model all eight cards read "empty". With the model, types {1,4,0,3,2,9,255,0} give
  // digital, crtu, empty, analog, digital24, then "empty" for 9, 255 and 0.
  EXPECT_EQ(ElgalCardKindNames(nullptr), Names({"empty", "empty", "empty", "empty", "empty", "empty", "empty", "empty"}));
  auto model = std::make_unique<sysdef::SystemCompiler>();
  model->hostRecordCount = 1;
  model->host.elgalCardTypes = {1, 4, 0, 3, 2, 9, 255, 0};
  EXPECT_EQ(ElgalCardKindNames(model.get()),
            Names({"digital", "crtu", "empty", "analog", "digital24", "empty", "empty", "empty"}));
}

}  // namespace
