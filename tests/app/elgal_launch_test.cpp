// The Elgal configuration as a new user reaches it: "Co&nnect" to the
// simulated Kestrum unit, then "&Elgal Configuration" and a point's port;
// a two-wire host in the Elgal control mode through "Con&figure Controller".
#include <gtest/gtest.h>

#include <memory>

#include "app/corvane_dlg.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "hostcfg/edit_port_ext_dlg.h"
#include "hostcfg/elgal_dlg.h"
#include "hostcfg/tavix_ivc_dlg.h"
#include "sysdef/state/control_mode.h"
#include "tests/app/host_main_dialog_fixture.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/monitor_host_rules.h"
#include "tests/support/simunit/sim_elgal_host.h"
#include "ui/user_input.h"

namespace {

using namespace app;

using ElgalLaunch = HostMainDialog;

// Kestrum flow: connect, then edit an unset relay point through the tree's context menu and
// program it to the host.
TEST_F(ElgalLaunch, ConnectToAKestrumUnitThenElgalConfigurationThenAPointsPort) {
  profile_->WriteString("Comms", "System", "Kestrum");
  // Without this option the Kestrum system is not offered for connection.
  devicelink::Comms().kestrumOption = true;
  testsupport::SimElgalHost host(testsupport::SimElgalHost::Flavour::Kestrum);
  // The card in slot 3 shows in the tree as "Card 3 - digital", the parent of the relay node
  // searched below.
  host.SetCard(3, "digital");
  testsupport::SimUnit unit(testsupport::SimDialect::Host().With(testsupport::KestrumIdentRules()).With(host.Rules()));
  ScopedPorts ports(unit.Path());
  OpenMain();
  // Connecting asks to synchronise the clock; cancelling keeps the date and still leaves the link
  // connected.
  ui_.ExpectDialog("Synchronise date/time", [](ui::Dialog& d) { d.EndDialog(ui::IDCANCEL); });
  ASSERT_TRUE(ui::user::Click(*dlg_, kConnectId));
  ASSERT_TRUE(devicelink::CommsIsConnected());

  ui_.ExpectDialog("Configure Elgal Cards", [&](ui::Dialog& d) {
    // Template 429 opened with no parent window.
    EXPECT_EQ(d.Template().id, 429);
    EXPECT_EQ(d.Parent(), nullptr);
    ui::TreeCtrl tree = d.Tree(hostcfg::kElgalTree);
    const ui::TreeItem relays = tree.FindChild(tree.FindChild(ui::kNoItem, "Card 3 - digital"), "relay");
    // A point that has not been set shows "---" after its name.
    const ui::TreeItem sixth = tree.FindChild(relays, "3-6 = ---");
    ASSERT_NE(sixth, ui::kNoItem);
    // The context menu's "Edit" item is what opens the port dialog when the tree item is
    // right-clicked.
    ui_.ExpectMenu("Edit");
    ui_.ExpectDialog("Edit relay port 4:6", [](ui::Dialog& p) {
      EXPECT_EQ(p.Template().id, 437);
      // Local, the lowest network, is checked when the dialog opens.
      EXPECT_TRUE(p.Button(3361).GetCheck()) << "an unset point opens on the lowest network, Local";
      ASSERT_TRUE(ui::user::Click(p, 3362));  // Radio
      // Choosing Radio, list item 10 and the first port button makes the tree show "Rad:12:1" for
      // this point.
      ASSERT_TRUE(ui::user::ChooseItem(p, hostcfg::kPortUnitList, 10));
      ASSERT_TRUE(ui::user::Click(p, hostcfg::kPortButtonIds[0]));
      ASSERT_TRUE(ui::user::Click(p, ui::IDOK));
    });
    ASSERT_TRUE(ui::user::RightClickTreeItem(d, hostcfg::kElgalTree, sixth));
    EXPECT_EQ(tree.GetItemText(sixth), "3-6 = Rad:12:1");
    // Programming writes once; the cancel that follows does not undo that write.
    ASSERT_TRUE(ui::user::Click(d, hostcfg::kElgalProgram));
    ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  ASSERT_TRUE(ui::user::Click(*dlg_, RoleButton("&Elgal Configuration")));
  // The host stores the edited point under its own name and numbering, checked here as relay 3-5
  // holding "2:12:0".
  EXPECT_EQ(host.Point("relay 3-5"), "2:12:0");
  EXPECT_EQ(host.ElgalWrites(), 1);
  // Closing the Elgal dialog leaves the link connected.
  EXPECT_TRUE(devicelink::CommsIsConnected());
}

// A two-wire host that reports the "elgal" control identifies in Elgal mode, so "Con&figure
// Controller" opens the Elgal dialog.
TEST_F(ElgalLaunch, ATwoWireHostInElgalModeThroughConfigureController) {
  profile_->WriteString("Comms", "System", "Twowire");
  testsupport::SimElgalHost host(testsupport::SimElgalHost::Flavour::TwoWire);
  host.SetCard(0, "crtu");
  host.SetBanner("Corvane 2-Wire Host v1.60");
  testsupport::SimUnit unit(
      testsupport::SimDialect::TwoWireHost().With(testsupport::TwoWireHostIdentRules("v1.60", "elgal")).With(host.Rules()));
  ScopedPorts ports(unit.Path());
  ASSERT_TRUE(OpenMainConnected());
  EXPECT_EQ(sysdef::ControlModes().controlMode.load(), sysdef::kControlElgal);
  std::string first;
  ui_.ExpectDialog("Configure Elgal Cards", [&](ui::Dialog& d) {
    ui::TreeCtrl tree = d.Tree(hostcfg::kElgalTree);
    first = tree.GetItemText(tree.GetChild(ui::kNoItem));
    ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  // The dialog reads the crtu card before it shows, so the first tree item is already filled when
  // captured.
  ASSERT_TRUE(ui::user::Click(*dlg_, RoleButton("Con&figure Controller")));
  EXPECT_EQ(first, "Card 0 - crtu");
  // The crtu card's points are read with one command covering 0-63, sent once.
  EXPECT_EQ(unit.CountCommand("elgal show crtu 0-63"), 1);
}

// A radio host in Elgal mode gets a mapping button that passes the card tree on to the mapping
// designer.
TEST_F(ElgalLaunch, ARadioHostsElgalCardsGoOnToTheMappingDesigner) {
  profile_->WriteString("Comms", "System", "TavixV1");
  testsupport::SimMonitorHost monitor;
  testsupport::SimMonitorUnit a;
  a.network = 1, a.id = 1, a.esn = "0826000000000A01", a.cards = {826, 758, 0, 0, 0, 0};
  monitor.SetSystem({{1, 0, ""}}, {a});
  // The monitor's unit listing, answered as the host answers, with its closing "ok".
  monitor.SetListing("show units", "Net 1   Unit   1 FW=2.75      (0826000000000A01) state=128 f=0000 d=0\r\nok\r\n");
  testsupport::SimElgalHost host(testsupport::SimElgalHost::Flavour::Radio);
  host.SetCard(2, "digital");
  testsupport::HostIdentity identity;
  identity.version = "v1.86";
  // Identifying with the "elgal" control sets the Elgal control mode on connect.
  identity.ctrl = "elgal";
  testsupport::SimUnit unit(monitor.Rules().Merge(testsupport::RadioHostIdentRules(identity)).Merge(host.Rules()));
  ScopedPorts ports(unit.Path());
  ASSERT_TRUE(OpenMainConnected());
  ASSERT_EQ(sysdef::ControlModes().controlMode.load(), sysdef::kControlElgal);
  std::vector<std::string> designerRelays;
  ui_.ExpectDialog("Configure Elgal Cards", [&](ui::Dialog& d) {
    EXPECT_TRUE(d.Item(hostcfg::kElgalMapping).IsVisible());
    ui::TreeCtrl tree = d.Tree(hostcfg::kElgalTree);
    const ui::TreeItem relays = tree.FindChild(tree.FindChild(ui::kNoItem, "Card 2 - digital"), "relay");
    // Unlike the Kestrum tree's "3-6 = ---", a radio host's point names carry no value.
    EXPECT_NE(tree.FindChild(relays, "2-1"), ui::kNoItem) << "a radio host's points are shown bare";
    ui_.ExpectDialog("Tavix Host with Elgal", [&](ui::Dialog& m) {
      // The mapping dialog is a TavixIVCDlg, and the cast reaches its designer.
      auto& designer = static_cast<hostcfg::TavixIVCDlg&>(m);
      // Only the number of relays the designer took over is kept, as empty strings.
      designerRelays.assign(designer.Designer()->Elgal().relay.size(), "");
      ui::user::Click(m, ui::IDCANCEL);
    });
    ASSERT_TRUE(ui::user::Click(d, hostcfg::kElgalMapping));
    ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  ASSERT_TRUE(ui::user::Click(*dlg_, RoleButton("Con&figure Controller")));
  EXPECT_EQ(designerRelays.size(), 16u) << "the designer took the card tree's 16 relays";
}

}  // namespace
