// The v1 host's "&Monitor" from the main dialog, connected to the simulated
// v1 radio host on a pseudo-terminal: the monitor learns what the program is
// doing meanwhile (a playback setup, a v3 system, an automatic v1 restore),
// which decides what its capture programs and whether it offers a restart.
#include <gtest/gtest.h>

#include "app/button_roles.h"
#include "app/corvane_dlg.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "monitor/v1/monitor_tavix_dlg.h"
#include "sysdef/state/automation.h"
#include "sysdef/state/control_mode.h"
#include "tests/app/host_main_dialog_fixture.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/monitor_host_rules.h"
#include "tests/support/simunit/sim_unit.h"
#include "ui/user_input.h"

namespace {

using namespace app;

// Each test connects to a v1 host, so the fixture writes "TavixV1" as the Comms system once the
// base SetUp has run. It also puts back the process-wide playback flag and automation record that
// the test changes, so a later test does not start with a leftover setup or automation mode.
class V1MonitorContext : public HostMainDialog {
protected:
  void SetUp() override {
    HostMainDialog::SetUp();
    profile_->WriteString("Comms", "System", "TavixV1");
  }
  void TearDown() override {
    // Cleared before the base TearDown, while the rest of the fixture still exists.
    sysdef::ControlModes().playbackSetupFlag.store(false);
    sysdef::Automation() = sysdef::AutomationRecord{};
    HostMainDialog::TearDown();
  }
};

TEST_F(V1MonitorContext, TheMonitorKnowsThePlaybackSetupTheSystemAndTheRestore) {
  testsupport::SimMonitorHost host;
  host.SetTwoNetworks();
  testsupport::HostIdentity identity;
  identity.version = "v1.86";
  // The host's monitor rules and the identification rules answer on one simulated line; the
  // version given here is the one each case expects the monitor's context to report.
  testsupport::SimUnit unit(host.Rules().Merge(testsupport::RadioHostIdentRules(identity)));
  ScopedPorts ports(unit.Path());
  CorvaneDlg& dlg = OpenMain();
  // A failed connection stops the test at once, because the monitor takes its context from the
  // connected unit.
  ASSERT_TRUE(ui::user::Click(dlg, kConnectId));
  ASSERT_TRUE(devicelink::CommsIsConnected());

  // The first case is the baseline; each other case changes exactly one of the three inputs, so a
  // wrong field in the context points to its own source.
  const struct {
    const char* what;
    bool playback, v3System;
    int automation;
  } cases[] = {
      {"nothing else running", false, false, sysdef::kAutoNone},
      {"a playback setup", true, false, sysdef::kAutoNone},
      {"a v3 system chosen", false, true, sysdef::kAutoNone},
      {"an automatic v1 restore", false, false, sysdef::kAutoRestoreV1Host},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All three values are set before the click, because the monitor reads them when it opens and
    // not afterwards.
    sysdef::ControlModes().playbackSetupFlag.store(c.playback);
    devicelink::Comms().isV3System = c.v3System;
    sysdef::Automation().mode = c.automation;
    monitor::MonitorContext seen;
    bool opened = false;
    // The handler is registered before the click that opens the dialog. It copies the context and
    // then presses close, so the click can return; "opened" proves that the handler ran at all.
    ui_.ExpectDialog("Monitor Tavix System (Live and Captured View)", [&](ui::Dialog& d) {
      opened = true;
      seen = static_cast<monitor::MonitorTavixDlg&>(d).Params().context;
      ASSERT_TRUE(ui::user::Click(d, monitor::kMonClose));
    });
    ASSERT_TRUE(ui::user::Click(dlg, RoleButton("&Monitor")));
    ASSERT_TRUE(opened);
    EXPECT_EQ(seen.unitVersion, "v1.86");
    EXPECT_EQ(seen.playbackConfigMode, c.playback);
    EXPECT_EQ(seen.systemIsV3, c.v3System);
    EXPECT_EQ(seen.autoUpdateState, c.automation);
  }
}

}  // namespace
