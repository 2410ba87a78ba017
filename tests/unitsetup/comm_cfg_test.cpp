// "Connect a Device to your PC": its rules called directly, and the real
// dialog driven offscreen against the profile, the port table and a
// simulated unit on a pseudo-terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_state.h"
#include "platform/profile.h"
#include "sysdef/state/model_slots.h"
#include "sysdef/model/system_compiler.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_unit.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"
#include "unitsetup/connect/comm_cfg_dlg.h"
#include "unitsetup/connect/comm_cfg_logic.h"

namespace unitsetup {
namespace {

using devicelink::DeviceType;
using devicelink::SystemKind;

// Every scripted expectation below finds the dialog by this caption, so a changed title makes the
// scripts miss it.
constexpr const char* kCaption = "Connect a Device to your PC";

// These call the dialog's rules as plain functions, with no window, profile or port involved.
TEST(CommCfgLogicTest, CaptionsFallbackPortsAndHeights) {
  EXPECT_STREQ(FamilyCaption(SystemKind::TavixV1, 0), "Tavix System v1");
  EXPECT_STREQ(FamilyCaption(SystemKind::TwoWire, 1), "Brevant");
  EXPECT_STREQ(FamilyCaption(SystemKind::Kestrum, 1), "Kestrum");
  // A device index the family does not offer falls back to 0: index 2 in a two-wire family gives
  // 0, while index 1 is kept there but gives 0 for Kestrum.
  EXPECT_EQ(DeviceInFamily(SystemKind::TwoWire, 2), 0) << "no Surveyor in a two-wire system";
  EXPECT_EQ(DeviceInFamily(SystemKind::TwoWire, 1), 1);
  EXPECT_EQ(DeviceInFamily(SystemKind::Kestrum, 1), 0);

  // The entry keeps the description's text before "(COM3)" with its blank and drops the driver
  // lines; a description that is just "COM7" gives no "=" part, and one that never names the port,
  // or a null one, gives an empty entry.
  EXPECT_EQ(PortChoiceText(3, "usb-FTDI_FT232R (COM3)\r\nDriverDesc=ftdi_sio\r\n"), "com3 = usb-FTDI_FT232R ");
  EXPECT_EQ(PortChoiceText(7, "COM7\r\nDevicePath=/tmp/unit7\r\n"), "com7");
  EXPECT_EQ(PortChoiceText(9, "Modem on line nine\r\n"), "");
  EXPECT_EQ(PortChoiceText(9, nullptr), "");
  // Only digits right after "com" count, so "com" alone and "comX" give 0.
  EXPECT_EQ(PortNumberOfEntry("com12 = USB serial "), 12);
  EXPECT_EQ(PortNumberOfEntry("com"), 0);
  EXPECT_EQ(PortNumberOfEntry("comX"), 0);

  // With heights {500, 170, 130}: the first flag off gives 500 - 170 = 330 whatever the second
  // flag is; first on and second off gives 500 - 130 = 370; both on gives the full 500.
  const CommCfgHeights h{500, 170, 130};
  EXPECT_EQ(ClientHeight(h, false, true), 330);
  EXPECT_EQ(ClientHeight(h, false, false), 330);
  EXPECT_EQ(ClientHeight(h, true, false), 370);
  EXPECT_EQ(ClientHeight(h, true, true), 500);
  EXPECT_FALSE(ModemPartShown(SystemKind::TavixV3));
  EXPECT_TRUE(ModemPartShown(SystemKind::Kestrum));
}

TEST(CommCfgLogicTest, WhatOkAsksAndRefuses) {
  // The current state and the choice start identical, so each row's change alone decides the plan.
  CommCfgCurrent now;
  now.family = SystemKind::TavixV1;
  now.port = 3;
  now.phone = "0";
  CommCfgChoice c;
  c.family = SystemKind::TavixV1;
  c.port = 3;
  c.phone = "0";
  // The expected refusal text, whether OK asks before disconnecting, and both changed-flags, for
  // one edit applied to fresh copies.
  struct Case {
    const char* what;
    std::function<void(CommCfgChoice&, CommCfgCurrent&)> change;
    std::string refusal;
    bool ask, portChanged, familyChanged;
  } cases[] = {
      {"nothing changed", [](CommCfgChoice&, CommCfgCurrent&) {}, "", false, false, false},
      {"connected, same device", [](CommCfgChoice&, CommCfgCurrent& n) { n.connected = true; }, "", false, false, false},
      {"connected, other port",
       [](CommCfgChoice& k, CommCfgCurrent& n) {
         // Connected plus a different port both asks and marks the port changed.
         n.connected = true;
         k.port = 4;
       },
       "", true, true, false},
      {"disconnected, other family", [](CommCfgChoice& k, CommCfgCurrent&) { k.family = SystemKind::TwoWire; }, "",
       false, false, true},
      {"connected, other phone",
       [](CommCfgChoice& k, CommCfgCurrent& n) {
         // A new phone number while connected asks, yet marks neither the port nor the family as
         // changed.
         n.connected = true;
         k.phone = "5551234";
       },
       "", true, false, false},
      {"modem without a number",
       [](CommCfgChoice& k, CommCfgCurrent&) {
         // Turning the modem on with an empty number is refused before anything is asked.
         k.modem = true;
         k.phone = "";
       },
       "Missing phone number", false, false, false},
      {"phone number too long", [](CommCfgChoice& k, CommCfgCurrent&) { k.phone = std::string(16, '1'); },
       "Please enter no more than 15 characters.", false, false, false},
      {"init text too long", [](CommCfgChoice& k, CommCfgCurrent&) { k.init = std::string(128, 'a'); },
       "Please enter no more than 127 characters.", false, false, false},
  };
  // Each row edits its own copies of the baseline, so no edit leaks into the next row.
  for (const Case& t : cases) {
    CommCfgChoice choice = c;
    CommCfgCurrent current = now;
    t.change(choice, current);
    const OkPlan plan = PlanOk(choice, current);
    EXPECT_EQ(plan.refusal, t.refusal) << t.what;
    EXPECT_EQ(plan.askDisconnect, t.ask) << t.what;
    EXPECT_EQ(plan.portChanged, t.portChanged) << t.what;
    EXPECT_EQ(plan.familyOrDeviceChanged, t.familyChanged) << t.what;
  }
}

// Each test gets its own profile file and starts from reset link state, comms settings and a known
// log limit.
class CommCfgDlgTest : public ::testing::Test {
protected:
  void SetUp() override {
    profile_ = std::make_unique<platform::Profile>(temp_.File("Corvane.ini"));
    platform::SetAppProfile(profile_.get());
    devicelink::ResetLinkState();
    devicelink::Comms() = devicelink::CommsSettings{};
    // The modem test later reads back the limit the dialog set, so the start value has to be
    // known.
    devicelink::LogSetLimit(100000);
  }
  // The port is closed before the link state is reset, and the app profile pointer is cleared
  // before profile_ is destroyed after TearDown.
  void TearDown() override {
    devicelink::CommsClosePort();
    devicelink::ResetLinkState();
    devicelink::Comms() = devicelink::CommsSettings{};
    sysdef::DeleteAllModels();
    ::unsetenv("CORVANE_PORTS");
    platform::SetAppProfile(nullptr);
  }
  // The section "Comms" as the profile holds it: "key=value" in order.
  std::vector<std::string> CommsSection() {
    // The file is reloaded so the list shows what the dialog stored.
    profile_->Reload();
    std::vector<std::string> out;
    // The keys come in the profile's order, so the tests compare both the order and the contents
    // of the section.
    for (const std::string& key : profile_->Keys("Comms")) out.push_back(key + "=" + profile_->GetString("Comms", key));
    return out;
  }
  // temp_ is declared before profile_, so it is destroyed after the profile that writes into it.
  testsupport::TempFolder temp_;
  std::unique_ptr<platform::Profile> profile_;
  // Dialogs and message boxes are answered in the order they were queued.
  testsupport::ScriptedUi script_;
};

// The start is a Tavix v1 family with device 2, the Surveyor; switching to the third family must
// hide and disable that device and move the check to the first device.
TEST_F(CommCfgDlgTest, ASurveyorFallsBackToTheHostUnitInATwoWireSystem) {
  devicelink::Comms().systemKind = SystemKind::TavixV1;
  devicelink::Comms().deviceChoice = 2;
  script_.ExpectDialog(kCaption, [](ui::Dialog& d) {
    EXPECT_EQ(d.GetCheckedRadio(kFamilyFirstId), 0);
    EXPECT_EQ(d.GetCheckedRadio(kDeviceFirstId), 2);
    EXPECT_EQ(d.GetItemText(kDevice3Id), "Surveyor");
    ASSERT_TRUE(ui::user::Click(d, kFamily3Id));
    EXPECT_FALSE(d.Item(kDevice3Id).IsVisible());
    EXPECT_FALSE(d.Item(kDevice3Id).IsEnabled());
    EXPECT_EQ(d.GetCheckedRadio(kDeviceFirstId), 0);
    EXPECT_EQ(d.GetItemText(kDeviceFirstId), "Host unit");
    EXPECT_EQ(d.GetItemText(kDevice2Id), "RTU");
    EXPECT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  CommCfgDlg dlg;
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  // OK writes the whole section, including keys the user never touched.
  EXPECT_EQ(CommsSection(), (std::vector<std::string>{"System=Twowire", "Device=Host unit", "Port=1", "advanced=0",
                                                       "modem=0", "appearance=0", "FW_Filter=1"}));
  EXPECT_EQ(devicelink::Comms().systemKind, SystemKind::TwoWire);
  EXPECT_EQ(devicelink::Link().deviceType, DeviceType::TwoWireHost);
}

// Opening derives the link's types from the family and device again, even
// when the user then cancels.
TEST_F(CommCfgDlgTest, OpeningDerivesTheLinksTypesFromTheChoice) {
  using devicelink::UnitRole;
  // The family and device to open with, the link state beforehand, and the types and role expected
  // after Cancel.
  const struct {
    SystemKind family;
    int device;
    DeviceType before;
    UnitRole roleBefore;
    DeviceType deviceType, linkType;
    UnitRole role;
  } cases[] = {
      {SystemKind::TavixV3, 0, DeviceType::Radio, UnitRole::Remote, DeviceType::HostV3, DeviceType::HostV1,
       UnitRole::HostV3},
      {SystemKind::TavixV3, 1, DeviceType::DcpRadio, UnitRole::Remote, DeviceType::DcpRadio, DeviceType::Radio,
       UnitRole::Remote},
      {SystemKind::TavixV3, 2, DeviceType::DcpRadio, UnitRole::None, DeviceType::Surveyor, DeviceType::Surveyor,
       UnitRole::None},
      {SystemKind::TwoWire, 1, DeviceType::HostV3, UnitRole::Base, DeviceType::TwoWireRtu, DeviceType::TwoWireRtu,
       UnitRole::Base},
      {SystemKind::TavixV1, 0, DeviceType::HostV3, UnitRole::HostV3, DeviceType::HostV1, DeviceType::HostV1,
       UnitRole::HostV3},
  };
  // Example row: Tavix v3 with device 0 gives deviceType HostV3 but linkType HostV1, so the two
  // types are derived separately.
  for (const auto& c : cases) {
    devicelink::Comms().systemKind = c.family;
    devicelink::Comms().deviceChoice = c.device;
    devicelink::DeviceLinkState& link = devicelink::Link();
    link.deviceType = c.before;
    link.linkType = c.before;
    link.unitRole = c.roleBefore;
    script_.ExpectDialog(kCaption, [](ui::Dialog& d) { EXPECT_TRUE(ui::user::Click(d, ui::IDCANCEL)); });
    CommCfgDlg dlg;
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    // The row's index, taken from its position in the array, labels any failure.
    const int row = static_cast<int>(&c - cases);
    EXPECT_EQ(link.deviceType.load(), c.deviceType) << row;
    EXPECT_EQ(link.linkType.load(), c.linkType) << row;
    EXPECT_EQ(link.unitRole.load(), c.role) << row;
  }
}

// The Kestrum option makes the Kestrum family visible, which the modem part needs.
TEST_F(CommCfgDlgTest, TheAdvancedAndModemPartsComeAndGoWithTheWindowsHeight) {
  devicelink::Comms().kestrumOption = true;
  script_.ExpectDialog(kCaption, [](ui::Dialog& d) {
    auto& dlg = static_cast<CommCfgDlg&>(d);
    // The gap from an item's bottom to the bottom of the client area; a gap between 0 and 20 means
    // the window ends just under that item.
    auto below = [&](int id) { return d.GetClientRect().Height() - d.Item(id).GetRect().bottom; };
    // Advanced off: the window ends below the Advanced, Appearance and FW Filter row.
    EXPECT_FALSE(dlg.AdvancedShown());
    EXPECT_GT(below(kAdvancedGroupId), 0);
    EXPECT_LT(below(kAdvancedGroupId), 20);
    EXPECT_FALSE(d.Item(kDebugLimitId).IsVisible());
    EXPECT_FALSE(d.Item(kUseModemId).IsVisible());
    EXPECT_TRUE(d.Item(kFamilyKestrumId).IsVisible()) << "offered with the Kestrum option";

    ASSERT_TRUE(ui::user::Click(d, kAdvancedOnId));
    // The setting reaches the comms settings as soon as it is clicked, not only on OK.
    EXPECT_TRUE(devicelink::Comms().advancedMode) << "at once";
    EXPECT_TRUE(d.Item(kDebugLimitId).IsVisible());
    // The starting family has no modem part, so turning Advanced on adds only the debug row.
    EXPECT_FALSE(d.Item(kModemGroupId).IsVisible()) << "a Tavix v3 system has no modem";
    EXPECT_GT(below(kDebugLimitId), 0);
    EXPECT_LT(below(kDebugLimitId), 20);

    ASSERT_TRUE(ui::user::Click(d, kFamilyKestrumId));
    EXPECT_TRUE(dlg.ModemShown());
    EXPECT_TRUE(d.Item(kUseModemId).IsVisible());
    EXPECT_GT(below(kModemGroupId), 0);
    EXPECT_LT(below(kModemGroupId), 20);
    // The screenshot is taken with both parts shown, so the image covers the tallest layout.
    testsupport::CheckReadableScreenshot(d, "comm_cfg_dlg");

    // Going back to the first family hides the modem part and shrinks the window to end at the
    // debug row again.
    ASSERT_TRUE(ui::user::Click(d, kFamilyFirstId));
    EXPECT_FALSE(d.Item(kModemGroupId).IsVisible());
    EXPECT_LT(below(kDebugLimitId), 20);
    ASSERT_TRUE(ui::user::Click(d, kAdvancedOffId));
    EXPECT_LT(below(kAdvancedGroupId), 20);
    EXPECT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  CommCfgDlg dlg;
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  // Settings that changed at once are still not written to the profile when the user cancels.
  EXPECT_TRUE(CommsSection().empty()) << "Cancel stores nothing";
}

TEST_F(CommCfgDlgTest, TheCustomerAppearanceRenamesTheFamiliesAndDevicesAtOnce) {
  script_.ExpectDialog(kCaption, [](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kFamily2Id), "Tavix System v3");
    EXPECT_EQ(d.GetItemText(kDevice2Id), "Radio unit");
    // Choosing the customer appearance relabels the family and device radios while the dialog is
    // still open.
    ASSERT_TRUE(ui::user::Click(d, kAppearanceCustomerId));
    EXPECT_EQ(devicelink::Comms().appearance, 1) << "at once";
    EXPECT_EQ(d.GetItemText(kFamilyFirstId), "Veltrane v1");
    EXPECT_EQ(d.GetItemText(kFamily2Id), "Veltrane v3");
    EXPECT_EQ(d.GetItemText(kFamily3Id), "Brevant");
    EXPECT_EQ(d.GetItemText(kFamilyKestrumId), "Kestrum");
    EXPECT_EQ(d.GetItemText(kDeviceFirstId), "Host");
    EXPECT_EQ(d.GetItemText(kDevice2Id), "Base / RTU");
    // The firmware filter also changes in the comms settings at once.
    ASSERT_TRUE(ui::user::Click(d, kFwFilterOffId));
    EXPECT_EQ(devicelink::Comms().firmwareFilter, 0) << "at once";
    EXPECT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  CommCfgDlg dlg;
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  EXPECT_TRUE(CommsSection().empty());
}

TEST_F(CommCfgDlgTest, AModemWithoutAPhoneNumberStoresNothingAndTheSectionIsWrittenWhole) {
  devicelink::Comms().kestrumOption = true;
  devicelink::Comms().systemKind = SystemKind::Kestrum;
  devicelink::Comms().advancedMode = true;
  script_.ExpectDialog(kCaption, [&](ui::Dialog& d) {
    ASSERT_TRUE(ui::user::Click(d, kUseModemId));
    EXPECT_TRUE(d.Item(kPhoneId).IsEnabled());
    // An empty number with the modem on makes OK show the queued box and keep the dialog open.
    ASSERT_TRUE(ui::user::TypeText(d, kPhoneId, ""));
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
    EXPECT_TRUE(d.HasWindow()) << "the dialog stays";
    EXPECT_TRUE(CommsSection().empty()) << "nothing stored";
    ASSERT_TRUE(ui::user::TypeText(d, kPhoneId, "5551234"));
    ASSERT_TRUE(ui::user::TypeText(d, kInactivityId, "600"));
    ASSERT_TRUE(ui::user::TypeText(d, kDebugLimitId, "50"));
    EXPECT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  // The box is queued before DoModal because the script answers boxes in order as the dialog
  // raises them.
  script_.ExpectBox("Missing phone number", ui::IDOK);
  CommCfgDlg dlg;
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  // Init holds a value the script never typed, and all ten keys are written together.
  EXPECT_EQ(CommsSection(), (std::vector<std::string>{"System=Kestrum", "Device=Host unit", "Port=1", "advanced=1",
                                                       "modem=1", "appearance=0", "FW_Filter=1", "Number=5551234",
                                                       "Init=ate0x3&c1&d2", "Inactivity=600"}));
  // The 50 typed in the debug field is stored as 50000.
  EXPECT_EQ(devicelink::LogSetLimit(0), 50000) << "the debug limit in KB";
}

// CORVANE_PORTS maps ports 3 and 4 to two simulated host units, so the port list and the
// connection reach them.
TEST_F(CommCfgDlgTest, ConnectedOnOnePortAndOkWithAnotherAsksBeforeItDisconnects) {
  testsupport::SimUnit unit3(testsupport::SimDialect::Host());
  testsupport::SimUnit unit4(testsupport::SimDialect::Host());
  ::setenv("CORVANE_PORTS", ("3=" + unit3.Path() + ",4=" + unit4.Path()).c_str(), 1);
  devicelink::ConnectionSettings s;
  s.port = "COM3";
  devicelink::ApplyConnectionSettings(s);
  ASSERT_EQ(devicelink::CommsConnect(), 0);
  devicelink::Comms().systemKind = SystemKind::TavixV1;
  devicelink::Comms().comPort = 3;
  // A host model is put in its slot so the test can see whether disconnecting removes it.
  sysdef::EnsureModelInSlot(sysdef::kSlotHost);

  script_.ExpectDialog(kCaption, [&](ui::Dialog& d) {
    const auto& dlg = static_cast<CommCfgDlg&>(d);
    ASSERT_EQ(d.Combo(kPortListId).GetItemText(d.Combo(kPortListId).GetCurSel()), "com3 = " + unit3.Path() + " ")
        << "the port in use, shown with its device";
    // A script names the item without its trailing blank.
    ASSERT_TRUE(ui::user::ChooseItemText(d, kPortListId, "COM4 = " + unit4.Path()));
    EXPECT_EQ(dlg.Choice().port, 4);
    // The first box answers No, so the dialog stays and the connection, profile and host model are
    // kept.
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));  // No
    EXPECT_TRUE(d.HasWindow());
    EXPECT_TRUE(devicelink::CommsIsConnected());
    EXPECT_TRUE(CommsSection().empty());
    EXPECT_NE(sysdef::ModelInSlot(sysdef::kSlotHost), nullptr) << "a No keeps the host's system";
    // The second OK meets the box that answers Yes, which disconnects and stores the new port.
    EXPECT_TRUE(ui::user::Click(d, ui::IDOK));  // Yes
  });
  script_.ExpectBox("You are currently connected to a different device. Disconnect?", ui::IDNO);
  script_.ExpectBox("You are currently connected to a different device. Disconnect?", ui::IDYES);
  CommCfgDlg dlg;
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_FALSE(devicelink::CommsIsConnected());
  // The simulated unit on port 3 reports this value once the port has been closed.
  EXPECT_EQ(unit3.Pty().ProgramBaud(), 50u) << "the port was closed";
  EXPECT_EQ(profile_->GetInt("Comms", "Port", 0), 4);
  EXPECT_EQ(devicelink::Comms().comPort, 4);
  // Disconnecting from the old port also clears the host model that was loaded for it.
  EXPECT_EQ(sysdef::ModelInSlot(sysdef::kSlotHost), nullptr) << "the old port's host system is gone";
}

}  // namespace
}  // namespace unitsetup
