/*
 * Runs the main window: connection controls, the activated system group, the unit group with host
 * system labels and six role buttons, and About, Firmware and Exit. The constructor registers
 * click handlers and the user database lookup used by the loader. OnInitDialog sets up comms, the
 * profile's connection settings, a 100-period timer, the layout measurements, the user database,
 * the compliance scheme and the activated system model, in that order. After each settings change
 * or feature run the dialog calls UpdateConnectionState, which refreshes the caption, the Connect
 * text and, through ApplyButtonRoles, the role buttons. g_current points at the live dialog from
 * the end of layout until OnDestroy or the destructor.
 */
#include "app/corvane_dlg.h"

#include "app/about_dlg.h"
#include "app/database_checks.h"
#include "app/feature_launcher.h"
#include "app/host_maintenance_launch.h"
#include "app/shell_state.h"
#include "app/systems_info.h"
#include "app/identification.h"
#include "configdb/connections/country_table.h"
#include "configdb/connections/db_connections.h"
#include "configdb/connections/main_services.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_state.h"
#include "devicelink/settings/port_list.h"
#include "devicelink/link/port_lock.h"
#include "devicelink/shared/problem_table.h"
#include "devicelink/unit/product_table.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "sysdef/state/activated_system.h"
#include "sysdef/state/automation.h"
#include "sysdef/state/control_mode.h"
#include "sysdef/loader/host_system_lookup.h"
#include "sysdef/model/system_compiler.h"
#include "ui/interaction.h"
#include "unitsetup/connect/comm_cfg_dlg.h"
#include "unitsetup/radiosetup/compliance_dlg.h"
#include "unitsetup/firmware_manager_dlg.h"

namespace app {

namespace {

using ui::ControlKind;
using ui::Ctl;

// Set at the end of OnInitDialog's layout; cleared by OnDestroy and the destructor only when it
// still points at this dialog.
CorvaneDlg* g_current = nullptr;

// Open flags of the first creation of the user database: read-write, create,
// and close again once the file exists.
constexpr int kCreateUserDbFlags = static_cast<int>(0x80000006u);

// Several countries share a telephone code (1: the United States and
// Canada): their rows are read together and the user's own country wins.
constexpr int kSchemesPerCountryCode = 16;

// Returns the row whose country name matches, otherwise the first row, which is the highest scheme
// id because of the DESC ordering. Callers pass it only when at least one row was loaded.
int SchemeOfCountry(const std::vector<configdb::CountryScheme>& rows, const std::string& countryName) {
  for (const configdb::CountryScheme& row : rows)
    if (row.countryName.str() == countryName) return row.countrySchemeId;
  return rows.front().countrySchemeId;
}

}  // namespace

// A unit with a role is named by its role; otherwise the device type's name is used. Either way
// the caption ends in "connected)" or "disconnected)".
std::string MainCaption(devicelink::DeviceType deviceType, devicelink::UnitRole unitRole, int appearance,
                        bool connected) {
  const char* who = unitRole != devicelink::UnitRole::None ? devicelink::UnitRoleName(unitRole, appearance)
                                                           : devicelink::DeviceDisplayName(deviceType, appearance);
  return std::string("Corvane (") + who + " - " + (connected ? "" : "dis") + "connected)";
}

// The captions given here are placeholders until ApplyButtonRoles replaces them. The role buttons
// fill two columns at x 14 and 122, 18 apart from y 115: position 0 sits at (14,115) and position
// 5 at (122,151).
ui::DialogTemplate CorvaneDlgTemplate() {
  ui::DialogTemplate t{kMainDlgId, "Corvane Interface", 8, 240, 204, {}};
  auto& c = t.controls;
  c.push_back(Ctl(kConfigureConnectionId, ControlKind::PushButton, "&Configure Connection", 7, 5, 110, 14));
  c.push_back(Ctl(kConnectId, ControlKind::PushButton, "Co&nnect", 123, 5, 110, 14));
  c.push_back(Ctl(kActivatedGroupId, ControlKind::GroupBox, "Activated System in Corvane", 7, 24, 226, 48));
  c.push_back(Ctl(kActivatedSystemId, ControlKind::Static, "System: ", 14, 35, 212, 9));
  c.push_back(Ctl(kActivatedVersionId, ControlKind::Static, "Version: ", 14, 45, 212, 9));
  c.push_back(Ctl(kEditSystemsId, ControlKind::PushButton, "Edi&t Systems in Corvane", 14, 56, 110, 13));
  c.push_back(Ctl(kButton2Id, ControlKind::PushButton, "&Button2", 130, 56, 96, 13, ui::kHidden));
  c.push_back(Ctl(kUnitGroupId, ControlKind::GroupBox, "", 7, 76, 226, 102));
  c.push_back(Ctl(kHostLabel1Id, ControlKind::Static, "", 14, 92, 212, 9));
  c.push_back(Ctl(kHostLabel2Id, ControlKind::Static, "", 14, 102, 212, 9));
  const char* roleCaptions[6] = {"&Elgal", "A&dvanced", "&Irrigator", "Config &Log", "&Retrieve Log", "&Battery Check"};
  for (int pos = 0; pos < 6; ++pos)
    c.push_back(Ctl(kRoleButtonIds[static_cast<std::size_t>(pos)], ControlKind::PushButton, roleCaptions[pos],
                    pos % 2 == 0 ? 14 : 122, 115 + 18 * (pos / 2), 104, 14));
  c.push_back(Ctl(kAboutId, ControlKind::PushButton, "&About", 7, 184, 70, 14));
  c.push_back(Ctl(kFirmwareId, ControlKind::PushButton, "&Firmware", 85, 184, 70, 14));
  c.push_back(Ctl(kExitId, ControlKind::DefPushButton, "E&xit", 163, 184, 70, 14));
  // Tavix Systems and Configure start hidden at the same places as Firmware and About.
  c.push_back(Ctl(kReloadSystemId, ControlKind::PushButton, "T&avix Systems", 85, 184, 70, 14, ui::kHidden));
  c.push_back(Ctl(kConfigureId, ControlKind::PushButton, "&Configure", 7, 184, 70, 14, ui::kHidden | ui::kDisabled));
  const int hints[6] = {3682, 3463, 3500, 3505, 3506, 3527};
  const char* hintTexts[6] = {"Configure Elgal Cards", "Configure Irrigator Sequences", "Configure Logging",
                              "Retrieve Logs to a comma separated file (CSV)",
                              "Reads Battery Charge of all connected units", "Advanced Settings"};
  // The six hint texts are stacked at one spot, each hidden and disabled.
  for (int i = 0; i < 6; ++i)
    c.push_back(Ctl(hints[i], ControlKind::Static, hintTexts[i], 14, 115, 10, 8, ui::kHidden | ui::kDisabled));
  return t;
}

// The feature launcher, editor runner and host settings runner are held as callables; OnRoleButton
// calls launcher_ for the actions this dialog does not handle itself.
CorvaneDlg::CorvaneDlg() : Dialog(CorvaneDlgTemplate(), nullptr, "CCorvaneDlg"), launcher_(LaunchFeature), editorRunner_(app::LaunchIoConfigTool), settingsRunner_(RunHostSettingsDialog) {
  // The loader and the host-archive check ask the user database through the
  // main dialog's lookup.
  sysdef::SetHostSystemLookup(&UserDatabaseSystemLookup());
  On(ui::BN_CLICKED, kConfigureConnectionId, [this] { OnConfigureConnection(); });
  On(ui::BN_CLICKED, kConnectId, [this] { OnConnectDisconnect(); });
  On(ui::BN_CLICKED, kAboutId, [this] { OnAbout(); });
  On(ui::BN_CLICKED, kFirmwareId, [this] { OnFirmware(); });
  On(ui::BN_CLICKED, kEditSystemsId, [this] { OnEditSystems(); });
  On(ui::BN_CLICKED, kConfigureId, [this] {
    LaunchFeatureDialog(this, "PropertiesDlg", "OnConfigure");
    UpdateConnectionState();
  });
  On(ui::BN_CLICKED, kReloadSystemId, [this] { OnReloadSystem(); });
  // The handler's result is returned as the message result.
  OnMessage(kWmReopenEditor, [this](ui::WParam, ui::LParam) { return static_cast<ui::LResult>(OnReopenEditor()); });
  for (int pos = 0; pos < kRoleButtons; ++pos)
    On(ui::BN_CLICKED, kRoleButtonIds[static_cast<std::size_t>(pos)], [this, pos] { OnRoleButton(pos); });
}

// Clears the lookup set in the constructor, so the loader cannot reach a destroyed dialog.
CorvaneDlg::~CorvaneDlg() {
  sysdef::SetHostSystemLookup(nullptr);
  if (g_current == this) g_current = nullptr;
}

CorvaneDlg* CorvaneDlg::Current() { return g_current; }

bool CorvaneDlg::OnInitDialog() {
  devicelink::CommsAbortFlag().store(0);
  // Both flags start true to match the template, where both groups are visible; LayoutSystemGroups
  // then hides and shifts relative to that state.
  activatedShown_ = true;
  hostLabelsShown_ = true;
  devicelink::CommsInitLock();
  // A line speed of 0 selects the device type's default baud.
  ReadConnectionSettings(0);
  UpdateCaption();
  UpdateConnectionState();
  sysdef::ControlModes().ivcVariant.store(sysdef::kIvcVariantPro);
  timerId_ = StartTimer(kMainTimerId, 100);

  const std::tm now = platform::LocalTimeNow();
  // A clock year before 2000 shows a warning and ends the dialog with IDCANCEL.
  if (now.tm_year + 1900 < 2000) {
    ui::MessageBox("Invalid system date (year < 2000)", "Corvane", platform::kMbOk | platform::kMbIconWarning, this);
    EndDialog(ui::IDCANCEL);
  }
  CenterWindow();
  // Measured before any layout change: in template units, 76 - 24 = 52 for the activated group and
  // 115 - 92 = 23 for the host labels.
  activatedGroupHeight_ = Item(kUnitGroupId).GetRect().top - Item(kActivatedGroupId).GetRect().top;
  hostLabelHeight_ = Item(kRoleButtonIds[0]).GetRect().top - Item(kHostLabel1Id).GetRect().top;
  LayoutSystemGroups(false);
  ApplyButtonRoles();
  g_current = this;

  bool existed = true;
  // existed is false when this run creates the database, which keeps the activated-system database
  // check off.
  EnsureUserDatabase(&existed);
  LookUpComplianceScheme();
  unitsetup::ApplyDefaultCompliance(ProgramFolderOfRun());

  platform::Profile& profile = platform::AppProfile();
  // The activated system comes from the profile's TavixDCP keys, and empty values are allowed.
  sysdef::Activated().name = profile.GetString("TavixDCP", "CurrentSystem", "");
  sysdef::Activated().version = profile.GetString("TavixDCP", "CurrentVersion", "");
  ShowActivatedSystem(false);

  sysdef::ResetEditTargets();
  sysdef::SystemCompiler* activated = sysdef::EnsureModelInSlot(sysdef::kSlotActivated);
  // The select result is kept in the activated record as well as applied to the model.
  sysdef::Activated().selectResult =
      activated->SelectSystem(sysdef::Activated().name, sysdef::Activated().version, false);
  // A positive mode also copies the model's file state into problem bits.
  RefreshActivatedSystem(1);
  CheckActivatedInDatabase(existed && devicelink::Comms().systemKind == devicelink::SystemKind::TavixV3);
  Shell().firstRunHint = true;
  return true;
}

// Returns at once when the file is already there; otherwise the user is told, then the database is
// created by opening it with the create flags.
void CorvaneDlg::EnsureUserDatabase(bool* existed) {
  const std::string path = platform::JoinPath(ProgramFolderOfRun(), configdb::kUserDatabaseFileName);
  *existed = platform::FileExists(path);
  if (*existed) return;
  ui::MessageBox("User database has not been created yet.\n\nClick 'OK' to create the database.", "Corvane",
                 platform::kMbOk | platform::kMbIconInformation, this);
  configdb::DbConnectionSet set;
  set.programFolder = ProgramFolderOfRun();
  set.OpenDefaultUserDatabase(kCreateUserDbFlags);
}

// Runs only while the profile has no scheme, i.e. a stored value of 0 or more is kept. The result,
// 0 when nothing is found, is always written back, so the lookup happens on one run only.
void CorvaneDlg::LookUpComplianceScheme() {
  platform::Profile& profile = platform::AppProfile();
  int scheme = profile.GetInt("Radio", "Compliance", -1);
  if (scheme >= 0) return;
  scheme = 0;
  configdb::DbConnectionSet set;
  set.programFolder = ProgramFolderOfRun();
  // The countries are the catalogue's own, so every scheme it has for a
  // country can be reached from that country's locale.
  std::vector<devicelink::Country> countries;
  for (const configdb::CountryTerritory& c : configdb::LoadCountryTerritories(set))
    countries.push_back({c.territory.str(), c.phone, c.name.str()});
  int code = devicelink::GetCountryCode(countries);
  if (code != 0) {
    // A negative country code counts the same as its absolute value.
    if (code < 0) code = -code;
    const std::string name = devicelink::CountryName();
    configdb::CountrySchemeResult found;
    // Up to 16 rows for the phone code are read first; if none match, a single row by country name
    // is tried.
    int rows = configdb::LoadCountrySchemes(set, "WHERE CountryPhone = ? ORDER BY CountrySchemeID DESC",
                                            {std::to_string(code)}, kSchemesPerCountryCode, found);
    if (rows <= 0)
      rows = configdb::LoadCountrySchemes(set, "WHERE CountryName = ? ORDER BY CountrySchemeID DESC", {name}, 1,
                                          found);
    if (rows > 0) scheme = SchemeOfCountry(found.rows, name);
  }
  profile.WriteInt("Radio", "Compliance", scheme);
}

void CorvaneDlg::ReadConnectionSettings(uint32_t lineSpeed) {
  devicelink::CommsSettings& s = devicelink::Comms();
  const devicelink::CommsProfile c = devicelink::ReadCommsProfile(platform::AppProfile());
  s.comPort = c.comPort;
  s.advancedMode = c.advancedMode;
  s.appearance = c.appearance;
  s.firmwareFilter = c.firmwareFilter;
  s.modemMode = c.modemMode;
  s.inactivityLimit = c.inactivityLimit;
  auto& link = devicelink::Link();
  // The device selection from the profile is applied only while disconnected, so a connected
  // unit's identified type and role are not overwritten.
  if (!devicelink::CommsIsConnected()) {
    const devicelink::DeviceSelection d =
        devicelink::SelectDevice(c.system.c_str(), c.device.c_str(), devicelink::IsKestrumOptionSet());
    s.systemKind = d.systemKind;
    s.deviceChoice = d.deviceChoice;
    link.deviceType = d.device.deviceType;
    link.linkType = d.device.linkType;
    link.unitRole = d.device.unitRole;
    s.unitProductIndex = d.unitProductIndex;
    s.isV3System = d.systemKind == devicelink::SystemKind::TavixV3;
    // A non-zero device choice blanks both host labels until the host is read again.
    if (s.deviceChoice != 0) {
      SetItemText(kHostLabel1Id, " ");
      SetItemText(kHostLabel2Id, " ");
    }
    UpdateUnitGroupCaption();
  }
  const devicelink::Dialect& dialect = devicelink::DialectOf(link.linkType);
  s.quietAllowed = dialect.quietOnConnect;
  // A dialect that does not allow a modem forces modem mode off whatever the profile says.
  if (!dialect.modemAllowed) s.modemMode = false;
  lineSpeed_ = lineSpeed ? lineSpeed : devicelink::DefaultBaud(link.deviceType);
  devicelink::LogText("\r\n[[init comms for device " + std::to_string(devicelink::Index(link.linkType.load())) + " (" +
                      devicelink::DeviceTypeName(link.deviceType) + ") on COM" + std::to_string(s.comPort) + " at " +
                      std::to_string(lineSpeed_) + "]]");
  devicelink::ConnectionSettings settings;
  settings.port = "COM" + std::to_string(s.comPort);
  settings.deviceType = link.deviceType;
  settings.linkType = link.linkType;
  settings.baud = lineSpeed_;
  settings.modem = s.modemMode;
  settings.phoneNumber = c.modemNumber;
  settings.modemInit = c.modemInit;
  settings.inactivitySeconds = s.inactivityLimit;
  const devicelink::UnitRole role = link.unitRole;  // the settings below keep the role the profile gave
  devicelink::ApplyConnectionSettings(settings);
  link.unitRole = role;
  UpdateCaption();
  ApplyButtonRoles();
}

// A hidden button is only hidden; its text and enabled state are set again when it next becomes
// visible.
void CorvaneDlg::ApplyButtonRoles() {
  UpdateUnitGroupCaption();
  RoleContext ctx;
  ctx.deviceType = devicelink::LinkDeviceType();
  ctx.linkType = devicelink::LinkLinkType();
  ctx.unitRole = devicelink::LinkUnitRole();
  ctx.isV3System = devicelink::Comms().isV3System;
  ctx.advancedMode = devicelink::Comms().advancedMode;
  ctx.connected = devicelink::CommsIsConnected();
  ctx.controlMode = GetControlMode();
  ctx.unitVersion = UnitInfo().unitVersion;
  ctx.unitCards = UnitInfo().unitCards;
  const auto states = ComputeRoleButtons(ctx);
  for (int pos = 0; pos < kRoleButtons; ++pos) {
    const RoleButtonState& b = states[static_cast<std::size_t>(pos)];
    ui::Control button = Item(kRoleButtonIds[static_cast<std::size_t>(pos)]);
    if (!b.visible) {
      button.Show(false);
      continue;
    }
    button.SetText(b.caption);
    button.Show(true);
    button.Enable(b.enabled);
  }
}

// A connected unit always passes. When disconnected the question is asked only if offline work is
// not already on, and the result is the offline state after the answer, so a No keeps the action
// from running.
bool CorvaneDlg::ConfirmWorkOffline() {
  if (devicelink::CommsIsConnected()) return true;
  if (!devicelink::WorkOffline() &&
      ui::MessageBox("You are currently not connected to a unit.\nDo you want to work Offline?", "Corvane",
                     platform::kMbYesNo | platform::kMbIconQuestion, this) == ui::IDYES)
    devicelink::SetWorkOffline(true);
  return devicelink::WorkOffline();
}

// The abort flag is cleared before the action and again after it, so an abort raised during one
// feature does not affect the next.
void CorvaneDlg::OnRoleButton(int position) {
  devicelink::CommsAbortFlag().store(0);
  sysdef::ResetEditTargets();
  const RoleAction action = ResolveRoleAction(devicelink::LinkDeviceType(), position, devicelink::LinkUnitRole());
  bool run = action != RoleAction::None && launcher_;
  // These three actions need a connection or the user's consent to work offline.
  if (run && (action == RoleAction::SelectControlMode || action == RoleAction::ConfigureController ||
              action == RoleAction::ConfigurePlayback))
    run = ConfirmWorkOffline();
  // Configuring the controller also needs a control mode; without one the user is told and nothing
  // runs.
  if (run && action == RoleAction::ConfigureController && GetControlMode() == devicelink::kControlNone) {
    ui::MessageBox("You must specify the control mode\nbefore you can configure the controller.", "Corvane",
                   platform::kMbOk | platform::kMbIconWarning, this);
    run = false;
  }
  if (run) {
    // Six actions run this dialog's own methods; all the others go to the injected launcher.
    if (action == RoleAction::ClearHostCapture)
      ClearHostCapture();
    else if (action == RoleAction::ProgramHostCapture)
      ProgramHostCapture();
    else if (action == RoleAction::OpenRadioSetup)
      OpenRadioSetup();
    else if (action == RoleAction::OnHostCaptureButton)
      OnHostCaptureButton();
    else if (action == RoleAction::OnMonitorHost)
      OnMonitorHost();
    else if (action == RoleAction::OnHostSystemSettings)
      OnHostSystemSettings();
    else
      launcher_(this, action);
  }
  // Every action except the battery check refreshes the connection state afterwards.
  if (action != RoleAction::None && action != RoleAction::OpenBatteryCheck) UpdateConnectionState();
  devicelink::CommsAbortFlag().store(0);
}

void CorvaneDlg::LogSystemDetails() {
  devicelink::LogText("SysDetails=" + sysdef::Activated().name + ":" + sysdef::Activated().version + "!\r\n");
}

void CorvaneDlg::UpdateCaption() {
  SetCaption(MainCaption(devicelink::LinkDeviceType(), devicelink::LinkUnitRole(), devicelink::Comms().appearance,
                         devicelink::CommsIsConnected()));
}

void CorvaneDlg::UpdateUnitGroupCaption() {
  SetItemText(kUnitGroupId, devicelink::ProductGroupCaption(devicelink::Comms().unitProductIndex, devicelink::Comms().appearance));
}

void CorvaneDlg::UpdateConnectionState() {
  const bool connected = devicelink::CommsIsConnected();
  shownConnected_ = connected ? 1 : 0;
  UpdateCaption();
  if (connected) {
    SetItemText(kConnectId, "Disco&nnect");
  } else {
    SetItemText(kConnectId, "Co&nnect");
    // A Kestrum control mode does not outlast the connection; it drops back to none, and the
    // Kestrum host id is cleared.
    if (sysdef::ControlModes().controlMode == sysdef::kControlKestrum) sysdef::ControlModes().controlMode = sysdef::kControlNone;
    kestrumHostId_ = -1;
  }
  ApplyButtonRoles();
}

// A positive dy moves the control down.
void CorvaneDlg::ShiftControl(int id, int dy) {
  ui::Control c = Item(id);
  ui::Rect r = c.GetRect();
  r.Offset(0, dy);
  c.Move(r);
}

void CorvaneDlg::LayoutSystemGroups(bool afterSettings) {
  const devicelink::CommsSettings& s = devicelink::Comms();
  const devicelink::DeviceType type = devicelink::LinkDeviceType();
  const bool v3System = s.systemKind == devicelink::SystemKind::TavixV3;
  // The host labels are wanted for a Host v3 device or any v3 system, but never for a Surveyor.
  // The activated group is wanted only for a v3 system.
  const bool hostWanted = (type == devicelink::DeviceType::HostV3 || v3System) && type != devicelink::DeviceType::Surveyor;
  const bool activatedWanted = v3System;
  int activatedShift = 0;
  if (activatedWanted && !activatedShown_) {
    // Button2 is hidden along with the group but is not shown again when the group returns.
    for (int id : std::initializer_list<int>{kActivatedGroupId, kEditSystemsId, kActivatedSystemId, kActivatedVersionId}) Item(id).Show(true);
    activatedShift = activatedGroupHeight_;
    activatedShown_ = true;
  } else if (!activatedWanted && activatedShown_) {
    for (int id : std::initializer_list<int>{kActivatedGroupId, kEditSystemsId, kButton2Id, kActivatedSystemId, kActivatedVersionId})
      Item(id).Show(false);
    activatedShift = -activatedGroupHeight_;
    activatedShown_ = false;
  }
  int hostShift = 0;
  if (hostWanted != hostLabelsShown_) {
    hostLabelsShown_ = hostWanted;
    // A host label change stretches or shrinks only the unit group's bottom edge; the group's top
    // moves only with the activated group.
    hostShift = hostWanted ? hostLabelHeight_ : -hostLabelHeight_;
    if (!hostWanted) {
      Item(kHostLabel1Id).Show(false);
      Item(kHostLabel2Id).Show(false);
    }
  }
  if (hostLabelsShown_) {
    // The labels are shown only while the current device choice equals the choice recorded at
    // connect.
    const bool visible = deviceChoiceAtConnect_ == s.deviceChoice;
    Item(kHostLabel1Id).Show(visible);
    Item(kHostLabel2Id).Show(visible);
  }
  // Example: hiding the activated group (52) and the host labels (23) gives total -75, so every
  // control below moves up 75 and the window loses 75 in height.
  const int total = activatedShift + hostShift;
  if (activatedShift != 0) {
    for (int id : std::initializer_list<int>{kUnitGroupId, kHostLabel1Id, kHostLabel2Id}) ShiftControl(id, activatedShift);
  }
  if (hostShift != 0) {
    ui::Control group = Item(kUnitGroupId);
    ui::Rect r = group.GetRect();
    r.bottom += hostShift;
    group.Move(r);
  }
  if (total != 0) {
    // The role button ids are written out here in a different order from kRoleButtonIds; all six
    // are moved.
    for (int id : std::initializer_list<int>{3028, 3006, 3009, 3020, 3025, 3023, kAboutId, kFirmwareId, kExitId, kReloadSystemId, kConfigureId})
      ShiftControl(id, total);
    const ui::Rect client = GetClientRect();
    Resize(client.Width(), client.Height() + total);
  }
  (void)afterSettings;
}

void CorvaneDlg::ShowActivatedSystem(bool emptyAsNotLoaded) {
  const sysdef::ActivatedSystem& s = sysdef::Activated();
  SetItemText(kActivatedGroupId, "Activated System in Corvane");
  // "(No Tavix System loaded)" is shown only when the name is empty and the caller asked for it;
  // otherwise the name and version are shown as they are, even empty.
  if (s.name.empty() && emptyAsNotLoaded) {
    SetItemText(kActivatedSystemId, "System: (No Tavix System loaded)");
    SetItemText(kActivatedVersionId, "Version: ");
  } else {
    SetItemText(kActivatedSystemId, "System: " + s.name);
    SetItemText(kActivatedVersionId, "Version: " + s.version);
  }
  // Each display update rewrites the systems info file with both the activated and the host
  // system.
  WriteSystemsInfoFile();
}

// Nothing happens without an activated model. A negative mode always shows an empty name as not
// loaded, as does a locatedResult above 3. A positive mode also maps file state bits 2, 4 and 8
// onto problem bits 1 to 3 of group 4.
void CorvaneDlg::RefreshActivatedSystem(int mode) {
  sysdef::SystemCompiler* model = sysdef::ModelInSlot(sysdef::kSlotActivated);
  if (!model) return;
  sysdef::Activated().name = model->systemName;
  sysdef::Activated().version = model->systemVersion;
  ShowActivatedSystem(model->locatedResult > 3 || mode < 0);
  if (mode > 0) {
    devicelink::ProblemSet(4, 1, (model->fileStateBits & 2) ? 1 : 0);
    devicelink::ProblemSet(4, 2, (model->fileStateBits & 4) ? 1 : 0);
    devicelink::ProblemSet(4, 3, (model->fileStateBits & 8) ? 1 : 0);
  }
}

void CorvaneDlg::ShowHostSystem() {
  const IdentityState& id = Identity();
  if (!id.hostSystemName.empty()) {
    SetItemText(kHostLabel1Id, "System: " + id.hostSystemName);
    SetItemText(kHostLabel2Id, "Version: " + id.hostSystemVersion);
  } else {
    SetItemText(kHostLabel1Id, "System: (No Tavix System loaded)");
    SetItemText(kHostLabel2Id, "Version: ");
  }
  WriteSystemsInfoFile();
}

void CorvaneDlg::ShowHostLabels(const std::string& first, const std::string& second) {
  SetItemText(kHostLabel1Id, first);
  SetItemText(kHostLabel2Id, second);
}

void CorvaneDlg::WriteSystemsInfoFile() {
  const sysdef::ActivatedSystem& s = sysdef::Activated();
  WriteSystemsInfo(ProgramFolderOfRun(), s.name, s.version, Identity().hostSystemName,
                   Identity().hostSystemVersion);
}

// Returns 0 when no current model exists. After selecting, a result of 4 or 5 reloads the model
// through the unit's capture link, and the quiet-load flag is cleared whatever the result.
int CorvaneDlg::SelectAndLoadSystem(const std::string& name, const std::string& version) {
  sysdef::SystemCompiler* model = sysdef::CurrentSystemModel();
  if (!model) return 0;
  const int result = model->SelectSystem(name, version, false);
  ApplyButtonRoles();
  if (result == 4 || result == 5) sysdef::SystemCompiler::Reload(CaptureLinkOfUnit());
  sysdef::QuietModelLoad() = false;
  return result;
}

int CorvaneDlg::StartTimer(int id, int periodMs) { return StartTimerFrom(id, periodMs, 29); }

// After the settings dialog closes, the groups are laid out and the settings are reread. Unless
// the link was Host v1 before the change, the activated slot becomes the current model again. The
// system details are logged before and after.
void CorvaneDlg::OnConfigureConnection() {
  const devicelink::DeviceType previousLinkType = devicelink::LinkLinkType();
  LogSystemDetails();
  {
    unitsetup::CommCfgDlg settings(this);
    settings.DoModal();
  }
  LayoutSystemGroups(true);
  ReadConnectionSettings(0);
  UpdateConnectionState();
  if (previousLinkType != devicelink::DeviceType::HostV1) {
    sysdef::SetCurrentSystemModel(sysdef::ModelInSlot(sysdef::kSlotActivated));
    RefreshActivatedSystem(0);
  }
  LogSystemDetails();
}

void CorvaneDlg::OnAbout() {
  AboutDlg about(this);
  about.DoModal();
  UpdateConnectionState();
}

void CorvaneDlg::OnFirmware() {
  unitsetup::FirmwareManagerDlg firmware(this);
  const devicelink::CommsSettings& comms = devicelink::Comms();
  firmware.portText = "com" + std::to_string(comms.comPort);
  // A known product index gives the product's firmware file prefix; otherwise the device type's
  // dialect gives it.
  firmware.productText = comms.unitProductIndex >= 0 ? devicelink::ProductAt(comms.unitProductIndex).filePrefix
                                                      : devicelink::DialectOf(devicelink::LinkDeviceType()).firmwarePrefix;
  firmware.connected = devicelink::CommsIsConnected();
  firmware.DoModal();
  UpdateConnectionState();
}

// The timer is killed before the dialog ends, and only a modem connection is dropped on exit.
void CorvaneDlg::OnOK() {
  if (timerId_ != 0) {
    KillTimer(timerId_);
    timerId_ = 0;
  }
  if (devicelink::Comms().modemMode) devicelink::CommsDisconnect();
  EndDialog(ui::IDOK);
}

// Cancel and closing the window end the same way as Exit, with IDOK.
void CorvaneDlg::OnCancel() { OnOK(); }

void CorvaneDlg::OnDestroy() {
  // Raises the abort flag that the handlers clear before their own comms work.
  devicelink::CommsAbortFlag().store(1);
  if (g_current == this) g_current = nullptr;
}

}  // namespace app
