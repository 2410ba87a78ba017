// "Con&figure Controller" and "&Playback" on a two-wire host as a new user
// meets them: the main dialog connected to the simulated two-wire host on a
// pseudo-terminal, the parallel interface's mapping, the MODBUS and IVC MUX
// setups with their "Setup" into the mapping.
#include <gtest/gtest.h>

#include <string>

#include "app/button_roles.h"
#include "app/corvane_dlg.h"
#include "devicelink/link/connection.h"
#include "hostcfg/ivc64_dlg.h"
#include "hostcfg/modbus_dlg.h"
#include "hostcfg/parallel_2wire_dlg.h"
#include "sysdef/state/control_mode.h"
#include "tests/app/host_main_dialog_fixture.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_fieldbus_host.h"
#include "tests/support/simunit/sim_unit.h"
#include "ui/user_input.h"
#include "unitsetup/twowire/comm_stats_dlg.h"

namespace {

using namespace app;

class FieldbusLaunch : public HostMainDialog {
protected:
  void SetUp() override {
    HostMainDialog::SetUp();
    profile_->WriteString("Comms", "System", "Twowire");
  }
  void TearDown() override {
    sysdef::ControlModes().ivcVariant.store(sysdef::kIvcVariantPro);
    hostcfg::InterfaceViewState() = 0;
    HostMainDialog::TearDown();
  }
};

TEST_F(FieldbusLaunch, ANewUserConfiguresEachInterfaceOfATwoWireHost) {
  testsupport::SimFieldbusHost host;
  host.SetVersion("v1.60");
  host.SetCycle(40);
  host.SetCfgText(" ctrl=ps", {"cycle=40"});
  host.SetModbusLines({"mbs speed=19.2", "mbs parity=none", "mbs mode=RS485", "mbs mapping=on"});
  host.SetIvcLines({"ivc speed=19.2", "ivc parity=none", "ivc mode=RS485", "ivc mapping=on", "ivc control=IVC-PRO"});
  testsupport::SimFieldbusHost::Table out{};
  out[2][0] = 5;
  host.Store("w2s ps", 0, out);
  testsupport::SimUnit unit(
      testsupport::SimDialect::TwoWireHost().With(testsupport::TwoWireHostIdentRules("v1.60", "ps")).With(host.Rules()));
  ScopedPorts ports(unit.Path());
  ASSERT_TRUE(OpenMainConnected());
  CorvaneDlg& dlg = *dlg_;
  EXPECT_EQ(sysdef::ControlModes().controlMode.load(), sysdef::kControlParallel);

  // Parallel Controller: the interface mapping read from the host.
  ui_.ExpectDialog("Configure Two-Wire Parallel Interface", [&](ui::Dialog& m) {
    ASSERT_TRUE(ui::user::ChooseItem(m, hostcfg::kP2wPoint, 4));
    EXPECT_EQ(m.ListBox(hostcfg::kP2wActivated).GetItemText(0), "  Unit   2, 1");
    EXPECT_FALSE(testsupport::CheckReadableScreenshot(m, "walk_parallel_interface").empty());
    ui::user::Click(m, ui::IDCANCEL);
  });
  ASSERT_TRUE(ui::user::Click(dlg, RoleButton("Con&figure Controller")));
  ui_.ExpectDialog("Configure Playback", [&](ui::Dialog& m) {
    EXPECT_FALSE(testsupport::CheckReadableScreenshot(m, "walk_parallel_playback").empty());
    ui::user::Click(m, ui::IDCANCEL);
  });
  ASSERT_TRUE(ui::user::Click(dlg, RoleButton("&Playback")));

  // Modbus: the setup and its "Setup".
  sysdef::SetControlMode(sysdef::kControlModbus);
  ui_.ExpectDialog("Modbus Setup", [&](ui::Dialog& s) {
    EXPECT_EQ(s.GetItemText(hostcfg::kMbsId), "5");
    EXPECT_FALSE(testsupport::CheckReadableScreenshot(s, "walk_modbus_setup").empty());
    ui_.ExpectDialog("Configure Modbus Address Mapping", [](ui::Dialog& m) { ui::user::Click(m, ui::IDCANCEL); });
    ASSERT_TRUE(ui::user::Click(s, hostcfg::kMbsSetup));
    // "Check Live Comms": the host's statistics, on a two-wire host in
    // Modbus mode with row 6 named for it.
    ui_.ExpectDialog("Check Live Comms", [](ui::Dialog& c) {
      EXPECT_EQ(c.ClassName(), "CommStatsDlg");
      EXPECT_EQ(c.GetItemText(unitsetup::kCommStatsRow6Label), "Messages attempted to receive");
      ui::user::Click(c, ui::IDOK);
    });
    ASSERT_TRUE(ui::user::Click(s, hostcfg::kMbsLiveComms));
    ui::user::Click(s, ui::IDCANCEL);
  });
  ASSERT_TRUE(ui::user::Click(dlg, RoleButton("Con&figure Controller")));

  // IVC MUX: the setup keeps its caption; "Setup" opens the mux mapping.
  sysdef::SetControlMode(sysdef::kControlIvcMux);
  ui_.ExpectDialog("IVC-MUX Interface Setup", [&](ui::Dialog& s) {
    EXPECT_FALSE(testsupport::CheckReadableScreenshot(s, "walk_ivc_mux_setup").empty());
    ui_.ExpectDialog("Address Mapping", [](ui::Dialog& m) {
      EXPECT_TRUE(m.Item(hostcfg::kP2wMuxChannel).IsVisible());
      EXPECT_FALSE(testsupport::CheckReadableScreenshot(m, "walk_ivc_mux_mapping").empty());
      ui::user::Click(m, ui::IDCANCEL);
    });
    ASSERT_TRUE(ui::user::Click(s, hostcfg::kIvcSetSetup));
    ui::user::Click(s, ui::IDCANCEL);
  });
  ASSERT_TRUE(ui::user::Click(dlg, RoleButton("Con&figure Controller")));
}

}  // namespace
