// "Con&figure Controller" and "&Playback" as a new user meets them: the main
// dialog connected to the simulated v1 radio host of a parallel controller
// on a pseudo-terminal, the mapping designer in its list and tree views, an
// I/O edited, a map file with a unit the host lacks loaded; and the dialog
// each other control mode opens, "&Playback" with its flag set meanwhile.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/button_roles.h"
#include "app/corvane_dlg.h"
#include "devicelink/link/connection.h"
#include "dialogs/compatability_dlg.h"
#include "hostcfg/edit_list_name_dlg.h"
#include "hostcfg/tavix_ivc_dlg.h"
#include "platform/files.h"
#include "sysdef/state/control_mode.h"
#include "tests/app/host_main_dialog_fixture.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/monitor_host_rules.h"
#include "tests/support/simunit/sim_unit.h"
#include "ui/user_input.h"

namespace {

using namespace app;

constexpr const char* kEsnA = "0826000000000A01";
constexpr const char* kEsnD = "0753000000000D04";

class ControllerDesigner : public HostMainDialog {
protected:
  void SetUp() override {
    HostMainDialog::SetUp();
    profile_->WriteString("Comms", "System", "TavixV1");
  }
  void TearDown() override {
    devicelink::SetWorkOffline(false);
    hostcfg::MappingViewState() = 0;
    HostMainDialog::TearDown();
  }
};

// A v1 radio host of a parallel controller on a pseudo-terminal, reached as
// COM7: units A and B in network 1, D in network 2 behind A; the host maps
// A's first input.
struct ParallelHost {
  ParallelHost() {
    testsupport::SimMonitorUnit a, b, d;
    a.network = 1, a.id = 1, a.esn = kEsnA, a.cards = {826, 758, 0, 0, 0, 0};
    b.network = 1, b.id = 2, b.esn = "0848000000000B02", b.cards = {848, 776, 0, 0, 0, 0};
    d.network = 2, d.id = 1, d.esn = kEsnD, d.cards = {753, 848, 0, 0, 0, 0};
    host.SetSystem({{1, 0, ""}, {2, 1, kEsnA}}, {a, b, d});
    host.SetMapLines({std::string("Unit ") + kEsnA + " I/O 1.1 Parallel In5"});
    host.SetListing("show units", std::string("Net 1   Unit   1 FW=2.75      (") + kEsnA + ") state=128 f=0000 d=0\r\nok\r\n");
    testsupport::HostIdentity identity;
    identity.version = "v1.86";
    identity.ctrl = "ps";
    identity.cards = "Cards 737 788";
    unit = std::make_unique<testsupport::SimUnit>(host.Rules().Merge(testsupport::RadioHostIdentRules(identity)));
    ports = std::make_unique<ScopedPorts>(unit->Path());
  }
  testsupport::SimMonitorHost host;  // outlives the unit
  std::unique_ptr<testsupport::SimUnit> unit;
  std::unique_ptr<ScopedPorts> ports;
};

// A map file with a unit the host lacks: the alert's list 3200 names it.
std::string ExtraUnitFile() {
  return std::string("Tavix Parallel config\r\n\r\nNetwork 1\r\nUnit ") + kEsnA +
         "\r\nCard 0 - 826\r\nI/O 1 [DO] = Parallel Output 3\r\nUnit 0000000000000E05\r\nCard 0 - 826\r\n"
         "I/O 1 [DO] = Parallel Output 4\r\nEnd\r\n";
}

TEST_F(ControllerDesigner, ANewUserMapsAParallelHostAndSetsUpPlayback) {
  ParallelHost parallel;
  CorvaneDlg& dlg = OpenMain();

  // "Co&nnect".
  ASSERT_TRUE(ui::user::Click(dlg, kConnectId));
  ASSERT_TRUE(devicelink::CommsIsConnected());
  EXPECT_EQ(sysdef::ControlModes().controlMode.load(), sysdef::kControlParallel);

  // A file that holds a unit the host lacks.
  const std::string file = home_ + "/extra_unit.txt";
  ASSERT_TRUE(platform::WriteFileAtomic(file, ExtraUnitFile()));

  // "Con&figure Controller": the designer over the captured system.
  ui_.ExpectDialog("Tavix Host with Parallel Control", [&](ui::Dialog& m) {
    auto& designer = static_cast<hostcfg::TavixIVCDlg&>(m);
    EXPECT_EQ(m.Tab(hostcfg::kIvcTabs).GetItemCount(), 2);
    EXPECT_FALSE(sysdef::ControlModes().playbackSetupFlag.load());
    EXPECT_EQ(m.ListBox(hostcfg::kIvcFreeMulti).GetCount(), 7);
    EXPECT_FALSE(testsupport::CheckReadableScreenshot(m, "walk_designer_list").empty());

    // "Change &View", then "&Edit" on the DI the host maps.
    ASSERT_TRUE(ui::user::Click(m, hostcfg::kIvcChangeView));
    sysdef::TreeIoEntry* di = &designer.System()->FindNetwork(1)->FindUnitByEsnText(kEsnA)->FindCard(1)->Io(0);
    ASSERT_NE(di->item, 0u);
    EXPECT_EQ(m.Tree(hostcfg::kIvcTree).GetItemText(di->item), "I/O 1 [DI] = Parallel Out5");
    ui_.ExpectMenu("Edit");
    ui_.ExpectDialog(std::string("Edit I/O 1 on Card 1, unit ") + kEsnA, [](ui::Dialog& e) {
      ASSERT_TRUE(ui::user::ChooseItemText(e, hostcfg::kEditListChoice, "9"));
      EXPECT_EQ(e.GetItemText(hostcfg::kEditListName), "Parallel Out9");
      ui::user::Click(e, ui::IDOK);
    });
    ASSERT_TRUE(ui::user::RightClickTreeItem(m, hostcfg::kIvcTree, di->item));
    EXPECT_EQ(hostcfg::PointValue(*di), 9);
    EXPECT_FALSE(testsupport::CheckReadableScreenshot(m, "walk_designer_tree").empty());

    // "&Load" of the file: the alert names the extra unit; "&Yes" applies it.
    ui_.ExpectFile("", file);
    ui_.ExpectDialog("Compatability Alert", [](ui::Dialog& alert) {
      EXPECT_EQ(alert.ListBox(3200).GetItemText(0), "Unit 0000000000000E05");
      EXPECT_FALSE(testsupport::CheckReadableScreenshot(alert, "walk_compatability_alert").empty());
      ui::user::Click(alert, ui::IDOK);
    });
    ASSERT_TRUE(ui::user::Click(m, hostcfg::kIvcLoad));
    EXPECT_EQ(m.GetItemText(hostcfg::kIvcFilename), "extra_unit.txt");
    sysdef::UnitNode* unitA = designer.System()->FindNetwork(1)->FindUnitByEsnText(kEsnA);
    ASSERT_NE(unitA, nullptr);
    EXPECT_EQ(hostcfg::PointValue(unitA->FindCard(0)->Io(0)), 3);
    EXPECT_EQ(m.Tree(hostcfg::kIvcTree).GetItemText(unitA->FindCard(0)->Io(0).item), "I/O 1 [DO] = Parallel In3");
    EXPECT_EQ(hostcfg::PointValue(*di), 9);  // a card the file does not name keeps its mapping
    ui::user::Click(m, ui::IDCANCEL);
  });
  ASSERT_TRUE(ui::user::Click(dlg, RoleButton("Con&figure Controller")));

  // A v1 host replays through its parallel cards only in the other control
  // modes: in Parallel Controller "&Playback" is not offered.
  EXPECT_FALSE(dlg.Item(kRoleButtonIds[3]).IsVisible());
}

// An advanced user (the profile's "advanced") is offered "&Load Complete
// Tavix System" in the alert: "&No" leaves the designer's system as the host
// captured it, "&Load Complete Tavix System" replaces it by the file's.
TEST_F(ControllerDesigner, TheAlertsNoKeepsTheCapturedSystemAndLoadCompleteTakesTheFiles) {
  profile_->WriteInt("Comms", "advanced", 1);
  ParallelHost parallel;
  CorvaneDlg& dlg = OpenMain();
  ASSERT_TRUE(ui::user::Click(dlg, kConnectId));
  const std::string file = home_ + "/extra_unit.txt";
  ASSERT_TRUE(platform::WriteFileAtomic(file, ExtraUnitFile()));
  constexpr const char* kEsnE = "0000000000000E05";
  constexpr const char* kEsnB = "0848000000000B02";

  ui_.ExpectDialog("Tavix Host with Parallel Control", [&](ui::Dialog& m) {
    auto& designer = static_cast<hostcfg::TavixIVCDlg&>(m);
    const std::string shownName = m.GetItemText(hostcfg::kIvcFilename);
    ui_.ExpectFile("", file);
    ui_.ExpectDialog("Compatability Alert", [](ui::Dialog& alert) {
      EXPECT_TRUE(alert.Item(dialogs::kCompatLoadComplete).IsVisible());
      EXPECT_EQ(alert.ListBox(dialogs::kCompatFileOnly).GetItemText(0), "Unit 0000000000000E05");
      EXPECT_FALSE(ui::user::ChooseItem(alert, dialogs::kCompatFileOnly, 0)) << "the lists only show";
      ASSERT_TRUE(ui::user::Click(alert, ui::IDCANCEL));  // "&No"
    });
    ASSERT_TRUE(ui::user::Click(m, hostcfg::kIvcLoad));
    EXPECT_EQ(m.GetItemText(hostcfg::kIvcFilename), shownName);
    auto* captured = designer.System()->FindNetwork(1);
    ASSERT_NE(captured, nullptr);
    EXPECT_EQ(captured->FindUnitByEsnText(kEsnE), nullptr);
    EXPECT_NE(captured->FindUnitByEsnText(kEsnB), nullptr);
    EXPECT_EQ(hostcfg::PointValue(captured->FindUnitByEsnText(kEsnA)->FindCard(0)->Io(0)), 0) << "not the file's 3";

    ui_.ExpectFile("", file);
    ui_.ExpectDialog("Compatability Alert", [](ui::Dialog& alert) {
      EXPECT_FALSE(testsupport::CheckReadableScreenshot(alert, "walk_compatability_alert_advanced").empty());
      ASSERT_TRUE(ui::user::Click(alert, dialogs::kCompatLoadComplete));
    });
    ASSERT_TRUE(ui::user::Click(m, hostcfg::kIvcLoad));
    EXPECT_EQ(m.GetItemText(hostcfg::kIvcFilename), "extra_unit.txt");
    auto* loaded = designer.System()->FindNetwork(1);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->FindUnitByEsnText(kEsnE), nullptr) << "the file's system";
    EXPECT_EQ(loaded->FindUnitByEsnText(kEsnB), nullptr);
    EXPECT_EQ(designer.System()->FindNetwork(2), nullptr);
    EXPECT_EQ(hostcfg::PointValue(loaded->FindUnitByEsnText(kEsnE)->FindCard(0)->Io(0)), 4);
    ui::user::Click(m, ui::IDCANCEL);
  });
  ASSERT_TRUE(ui::user::Click(dlg, RoleButton("Con&figure Controller")));
}

TEST_F(ControllerDesigner, OtherControlModesOpenTheirOwnDialogs) {
  CorvaneDlg& dlg = OpenMain();
  const struct {
    int mode;
    const char* name;
    int variant;
  } cases[] = {{sysdef::kControlIvcMux, "Tavix Host with IVC-MUX", 2},
               {sysdef::kControlIvcPro, "Tavix Host with IVC", 1},
               {sysdef::kControlModbus, "Tavix Host with Modbus", -1},
               {sysdef::kControlElgal, "Configure Elgal Cards", -1}};
  devicelink::SetWorkOffline(true);
  for (const auto& c : cases) {
    sysdef::SetControlMode(c.mode);
    bool flagWhileOpen = true;
    // Offline the IVC and MODBUS setups of a v1 host go straight to the designer.
    if (c.mode != sysdef::kControlElgal) ui_.ExpectBox(hostcfg::kNoSystemDefinitionText, platform::kIdOk);
    ui_.ExpectDialog(c.name, [&](ui::Dialog& d) {
      flagWhileOpen = sysdef::ControlModes().playbackSetupFlag.load();
      d.EndDialog(ui::IDOK);
    });
    const int button = RoleButton("Con&figure Controller");
    if (button == 0) continue;
    ASSERT_TRUE(ui::user::Click(dlg, button)) << c.name;
    EXPECT_FALSE(flagWhileOpen) << c.name;
    if (c.variant >= 0) { EXPECT_EQ(sysdef::ControlModes().ivcVariant.load(), c.variant) << c.name; }
  }
  // "&Playback" sets the playback-setup flag only while its dialog is open;
  // in the Elgal mode that dialog goes straight on to the designer, whose
  // playback form says offline that it has no mapped inputs to replay.
  sysdef::SetControlMode(sysdef::kControlElgal);
  ui_.ExpectBox(hostcfg::kNoSystemDefinitionText, platform::kIdOk);
  ui_.ExpectBox(hostcfg::kPlaybackNeedsInputsText, platform::kIdOk);
  ASSERT_TRUE(ui::user::Click(dlg, RoleButton("&Playback")));
  EXPECT_FALSE(sysdef::ControlModes().playbackSetupFlag.load());
}

}  // namespace
