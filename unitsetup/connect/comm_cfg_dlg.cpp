// "Connect a Device to your PC" over the rules of comm_cfg_logic.h
// (comm_cfg_dlg.h).
#include "unitsetup/connect/comm_cfg_dlg.h"

#include <algorithm>
#include <initializer_list>

#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_state.h"
#include "platform/profile.h"
#include "sysdef/state/model_slots.h"
#include "ui/interaction.h"

namespace unitsetup {

using devicelink::SystemKind;
using ui::ControlKind;
using ui::Ctl;

namespace {

// The step numbers are drawn large.
constexpr int kStepFontPixels = 72;

// What leaves the window with the advanced part, and with the modem part.
constexpr int kAdvancedPartIds[] = {kDebugLimitLabelId, kDebugLimitId};
// LayOut shows these only when ModemShown() holds, and shows kAdvancedPartIds only while advanced
// mode is chosen. The heights measured in OnInitDialog stand for these same two bands.
constexpr int kModemPartIds[] = {kModemGroupId,    kUseModemId,      kPhoneLabelId,  kPhoneId,
                                 kInitLabelId,     kInitId,          kInactivityLabelId, kInactivityId};

}  // namespace

// CheckRadio and GetCheckedRadio take a group's first button and an index, so the order of each
// group's buttons here decides which index means which choice. For example, index 1 of the
// Advanced group is "On".
ui::DialogTemplate CommCfgDlg::MakeTemplate() {
  ui::DialogTemplate t{kCommCfgDlgId, "Connect a Device to your PC", 8, 262, 276, {}};
  auto& c = t.controls;
  // 1: the system family.
  c.push_back(Ctl(kStepOneId, ControlKind::Static, "1", 2, 2, 30, 52, ui::kCenter));
  c.push_back(Ctl(-1, ControlKind::GroupBox, "System", 34, 4, 222, 48));
  c.push_back(Ctl(kFamilyFirstId, ControlKind::Radio, "Tavix System v1", 42, 18, 100, 11, ui::kGroup));
  c.push_back(Ctl(kFamily2Id, ControlKind::Radio, "Tavix System v3", 148, 18, 100, 11));
  c.push_back(Ctl(kFamily3Id, ControlKind::Radio, "Two-wire System", 42, 34, 100, 11));
  // The Kestrum family stays hidden and disabled unless OnInitDialog finds kestrumOption set in
  // the comms settings.
  c.push_back(Ctl(kFamilyKestrumId, ControlKind::Radio, "Kestrum", 148, 34, 100, 11, ui::kHidden | ui::kDisabled));
  // 2: the device.
  c.push_back(Ctl(kStepTwoId, ControlKind::Static, "2", 2, 56, 30, 52, ui::kCenter));
  c.push_back(Ctl(-1, ControlKind::GroupBox, "Device", 34, 58, 222, 48));
  c.push_back(Ctl(kDeviceFirstId, ControlKind::Radio, "Host unit", 42, 72, 100, 11, ui::kGroup));
  c.push_back(Ctl(kDevice2Id, ControlKind::Radio, "Radio unit", 148, 72, 100, 11));
  c.push_back(Ctl(kDevice3Id, ControlKind::Radio, "Surveyor", 42, 88, 100, 11));
  // The fourth device button starts hidden with no caption; ShowDeviceButtons shows it only for a
  // family whose DeviceCaption gives one.
  c.push_back(Ctl(kDevice4Id, ControlKind::Radio, "", 148, 88, 100, 11, ui::kHidden | ui::kDisabled));
  // 3: the port, with OK and Cancel beside it.
  c.push_back(Ctl(kStepThreeId, ControlKind::Static, "3", 2, 110, 30, 52, ui::kCenter));
  c.push_back(Ctl(-1, ControlKind::GroupBox, "COM Port", 34, 112, 138, 48));
  c.push_back(Ctl(kPortListId, ControlKind::Combo, "", 42, 130, 122, 14));
  c.push_back(Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 182, 118, 74, 16));
  c.push_back(Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 182, 140, 74, 16));
  // The row of immediate choices; the advanced part starts below it.
  c.push_back(Ctl(kAdvancedGroupId, ControlKind::GroupBox, "Advanced", 4, 166, 76, 28));
  c.push_back(Ctl(kAdvancedOffId, ControlKind::Radio, "Off", 10, 178, 32, 11, ui::kGroup));
  c.push_back(Ctl(kAdvancedOnId, ControlKind::Radio, "On", 44, 178, 32, 11));
  c.push_back(Ctl(-1, ControlKind::GroupBox, "Appearance", 84, 166, 100, 28));
  c.push_back(Ctl(kAppearanceStandardId, ControlKind::Radio, "Standard", 90, 178, 46, 11, ui::kGroup));
  c.push_back(Ctl(kAppearanceCustomerId, ControlKind::Radio, "Irrovan", 138, 178, 44, 11));
  c.push_back(Ctl(-1, ControlKind::GroupBox, "FW Filter", 188, 166, 68, 28));
  c.push_back(Ctl(kFwFilterOffId, ControlKind::Radio, "Off", 194, 178, 30, 11, ui::kGroup));
  c.push_back(Ctl(kFwFilterOnId, ControlKind::Radio, "On", 226, 178, 28, 11));
  // The advanced part: the debug limit, then the modem part.
  ui::AddLabelledEdit(t, kDebugLimitLabelId, "Debug files limit (MB):", kDebugLimitId, 8, 200, 96, 40, ui::kNumber);
  c.push_back(Ctl(kModemGroupId, ControlKind::GroupBox, "Modem", 4, 218, 252, 52));
  c.push_back(Ctl(kUseModemId, ControlKind::CheckBox, "Use Modem Connection", 10, 231, 110, 11));
  ui::AddLabelledEdit(t, kInitLabelId, "Initialisation:", kInitId, 124, 230, 56, 70);
  ui::AddLabelledEdit(t, kPhoneLabelId, "Phone number:", kPhoneId, 10, 248, 56, 80);
  ui::AddLabelledEdit(t, kInactivityLabelId, "Inactivity (s):", kInactivityId, 154, 248, 56, 40, ui::kNumber);
  return t;
}

// The click handlers keep choice_ in step with the radios. The Bind calls tie the modem checkbox
// and the edits to choice_ for UpdateData, which holds inactivity and the debug limit to their
// ranges.
CommCfgDlg::CommCfgDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CommCfgDlg") {
  for (int id : kFamilyButtonIds) On(ui::BN_CLICKED, id, [this] { OnFamilyChange(); });
  for (int id : kDeviceButtonIds) On(ui::BN_CLICKED, id, [this] { OnDeviceChange(); });
  On(ui::CBN_SELCHANGE, kPortListId, [this] { OnPortChange(); });
  On(ui::BN_CLICKED, kUseModemId, [this] { OnUseModem(); });
  for (int id : {kAdvancedOffId, kAdvancedOnId}) On(ui::BN_CLICKED, id, [this] { OnAdvancedChange(); });
  for (int id : {kAppearanceStandardId, kAppearanceCustomerId}) On(ui::BN_CLICKED, id, [this] { OnAppearanceChange(); });
  for (int id : {kFwFilterOffId, kFwFilterOnId}) On(ui::BN_CLICKED, id, [this] { OnFwFilterChange(); });
  BindCheck(kUseModemId, &choice_.modem);
  BindText(kPhoneId, &choice_.phone);
  BindText(kInitId, &choice_.init);
  BindInt(kInactivityId, &choice_.inactivity, 0, kMaxInactivitySeconds);
  BindInt(kDebugLimitId, &choice_.debugLimitMb, kMinDebugLimitMb, kMaxDebugLimitMb);
}

bool CommCfgDlg::OnInitDialog() {
  // Any comms abort still pending is cleared when the dialog opens.
  devicelink::CommsAbortFlag().store(0);
  for (int id : {kStepOneId, kStepTwoId, kStepThreeId}) Item(id).SetFontPixels(kStepFontPixels, 700);
  const devicelink::CommsSettings& comms = devicelink::Comms();
  const devicelink::DeviceLinkState& link = devicelink::Link();

  // The heights are taken from the full template before OnFamilyChange calls LayOut, which hides
  // parts and resizes. Measured after that, they would come from the shrunk window.
  heights_.full = GetClientRect().Height();
  const int modemBottom = Item(kModemGroupId).GetRect().bottom;
  heights_.advancedPart = modemBottom - Item(kAdvancedGroupId).GetRect().bottom;
  heights_.modemPart = modemBottom - Item(kDebugLimitId).GetRect().bottom;

  // A port of 0 or less in the settings falls back to port 1.
  choice_.port = comms.comPort > 0 ? comms.comPort : 1;
  ports_ = ListPortChoices();
  ui::ComboCtrl list = Combo(kPortListId);
  for (const PortChoice& p : ports_) {
    const int row = list.AddString(p.text);
    // Only a row whose number equals the port is selected; when none matches, the list starts with
    // no selection.
    if (static_cast<int>(p.number) == choice_.port) list.SetCurSel(row);
  }

  if (comms.kestrumOption) {
    Item(kFamilyKestrumId).Show(true);
    Item(kFamilyKestrumId).Enable(true);
  }

  choice_.family = comms.systemKind;
  choice_.device = comms.deviceChoice;
  choice_.advanced = comms.advancedMode;
  // Any appearance other than 1 is shown as standard.
  choice_.appearance = comms.appearance == 1 ? 1 : 0;
  choice_.fwFilter = comms.firmwareFilter ? 1 : 0;
  choice_.modem = comms.modemMode;
  choice_.phone = link.phoneNumber;
  choice_.init = link.modemInit;
  choice_.inactivity = comms.inactivityLimit;
  // The limit is read with LogSetLimit(0) and shown in MB as the result divided by 1000; OnOK sets
  // it with the MB figure times 1000.
  choice_.debugLimitMb = devicelink::LogSetLimit(0) / 1000;

  CheckRadio(kFamilyFirstId, devicelink::Index(choice_.family));
  CheckRadio(kAdvancedOffId, choice_.advanced ? 1 : 0);
  CheckRadio(kAppearanceStandardId, choice_.appearance);
  CheckRadio(kFwFilterOffId, choice_.fwFilter);
  ShowFamilyCaptions();
  // OnFamilyChange reads the checked family radio, fills the device buttons for that family and
  // lays the window out.
  OnFamilyChange();
  // Whatever changed the link's types since (an identification, another
  // dialog), they start again from what the dialog shows.
  ApplyTypesOfChoice(choice_.family, choice_.device);
  // Enables phone and initialisation to match the modem checkbox; the inactivity edit stays
  // enabled either way.
  OnUseModem();
  return true;
}

void CommCfgDlg::ShowFamilyCaptions() {
  // The last system kind is left out, so its button keeps the caption from the template.
  for (int k = 0; k < devicelink::kSystemKindCount - 1; ++k)
    SetItemText(kFamilyButtonIds[k], FamilyCaption(static_cast<SystemKind>(k), choice_.appearance));
}

void CommCfgDlg::ShowDeviceButtons() {
  for (int d = 0; d < devicelink::kFamilyDevices; ++d) {
    const char* caption = devicelink::DeviceCaption(choice_.family, d, choice_.appearance);
    ui::Control button = Item(kDeviceButtonIds[d]);
    // A null caption hides and disables the button; a shown button takes the caption for the
    // current family and appearance.
    if (caption) button.SetText(caption);
    button.Show(caption != nullptr);
    button.Enable(caption != nullptr);
  }
  // The kept device choice passes through DeviceInFamily for the new family before its radio is
  // checked.
  choice_.device = DeviceInFamily(choice_.family, choice_.device);
  CheckRadio(kDeviceFirstId, choice_.device);
}

void CommCfgDlg::OnFamilyChange() {
  const int checked = GetCheckedRadio(kFamilyFirstId);
  // When no radio is checked (-1), the previous family stays.
  if (checked >= 0) choice_.family = static_cast<SystemKind>(checked);
  ShowDeviceButtons();
  LayOut();
}

void CommCfgDlg::OnDeviceChange() {
  const int checked = GetCheckedRadio(kDeviceFirstId);
  if (checked >= 0) choice_.device = checked;
}

void CommCfgDlg::OnPortChange() {
  const ui::ComboCtrl list = Combo(kPortListId);
  const int row = list.GetCurSel();
  if (row < 0) return;
  // An entry whose number cannot be read still gives at least port 1.
  choice_.port = std::max(1, PortNumberOfEntry(list.GetItemText(row)));
}

void CommCfgDlg::OnUseModem() {
  const bool on = Button(kUseModemId).GetCheck();
  Item(kPhoneId).Enable(on);
  Item(kInitId).Enable(on);
}

void CommCfgDlg::OnAdvancedChange() {
  // The setting goes into Comms at once, not at OK, so it stays even when the dialog is cancelled;
  // appearance and the firmware filter behave the same way.
  choice_.advanced = GetCheckedRadio(kAdvancedOffId) == 1;
  devicelink::Comms().advancedMode = choice_.advanced;
  LayOut();
}

void CommCfgDlg::OnAppearanceChange() {
  choice_.appearance = GetCheckedRadio(kAppearanceStandardId) == 1 ? 1 : 0;
  devicelink::Comms().appearance = choice_.appearance;
  ShowFamilyCaptions();
  ShowDeviceButtons();
}

void CommCfgDlg::OnFwFilterChange() {
  choice_.fwFilter = GetCheckedRadio(kFwFilterOffId) == 1 ? 1 : 0;
  devicelink::Comms().firmwareFilter = choice_.fwFilter;
}

void CommCfgDlg::LayOut() {
  const bool modem = ModemShown();
  for (int id : kAdvancedPartIds) Item(id).Show(choice_.advanced);
  for (int id : kModemPartIds) Item(id).Show(modem);
  // Only the height changes; the width stays as it is.
  Resize(GetClientRect().Width(), ClientHeight(heights_, choice_.advanced, modem));
}

void CommCfgDlg::OnOK() {
  // When a bound field fails its check or range, the dialog stays open.
  if (!UpdateData(true)) return;
  devicelink::CommsSettings& comms = devicelink::Comms();
  CommCfgCurrent now;
  now.family = comms.systemKind;
  now.device = comms.deviceChoice;
  now.port = comms.comPort;
  now.modem = comms.modemMode;
  now.phone = devicelink::Link().phoneNumber;
  now.connected = devicelink::CommsIsConnected();
  // PlanOk compares the choice with the live settings and connection. A non-empty refusal stops OK
  // before any setting changes.
  const OkPlan plan = PlanOk(choice_, now);
  if (!plan.refusal.empty()) {
    ui::MessageBox(plan.refusal, "Corvane", platform::kMbOk | platform::kMbIconWarning, this);
    return;
  }
  // Answering No leaves every setting as it was and keeps the dialog open.
  if (plan.askDisconnect) {
    if (ui::MessageBox("You are currently connected to a different device. Disconnect?", "Corvane",
                       platform::kMbYesNo | platform::kMbIconQuestion, this) != ui::IDYES)
      return;
    devicelink::CommsDisconnect();
    devicelink::Link().unitRole = devicelink::UnitRole::None;
  }
  // The system found in the host of the old port is no longer the host's.
  if (plan.portChanged) sysdef::SetModelInSlot(sysdef::kSlotHost, nullptr);
  comms.comPort = choice_.port;
  devicelink::DeviceLinkState& link = devicelink::Link();
  // A new family or device sets the link's device type, link type and role from DeriveDevice.
  // Otherwise a DCP radio device has its link type set back to DCP radio.
  if (plan.familyOrDeviceChanged) {
    comms.systemKind = choice_.family;
    comms.deviceChoice = choice_.device;
    const devicelink::DeviceChoice d = devicelink::DeriveDevice(choice_.family, choice_.device);
    link.deviceType = d.deviceType;
    link.linkType = d.linkType;
    link.unitRole = d.unitRole;
    comms.isV3System = choice_.family == SystemKind::TavixV3;
  } else if (link.deviceType == devicelink::DeviceType::DcpRadio) {
    link.linkType = devicelink::DeviceType::DcpRadio;
  }
  // The profile section is written before the debug limit is applied.
  WriteCommsSection(platform::AppProfile(), choice_);
  // The edit is refreshed with the limit that LogSetLimit returns, in MB.
  choice_.debugLimitMb = devicelink::LogSetLimit(choice_.debugLimitMb * 1000) / 1000;
  SetItemInt(kDebugLimitId, choice_.debugLimitMb);
  EndDialog(ui::IDOK);
}

}  // namespace unitsetup
