/*
 * Decides the caption, action, visibility and enabled state of the main window's six role buttons.
 * kTable gives each device type, in devicelink::Index order, six entries; an empty entry means
 * that position has no button for that type. ComputeRoleButtons starts from the table entry of
 * each position. It then applies overrides: the radio link position 2 caption, Host v3's
 * controller caption and Route Table version gate, and the playback button rules for Host v1 and
 * two-wire hosts. ResolveRoleAction turns the one run-time choice, RouteTableOrCapture, into a
 * concrete action. The same action values are used by the main dialog when a button is clicked.
 */
#include "app/button_roles.h"

#include <algorithm>

#include "devicelink/unit/unit_version.h"

namespace app {

namespace {

using A = RoleAction;
using devicelink::DeviceType;
using devicelink::UnitRole;

// One row per device type, in the order of devicelink::DeviceType.
const RoleRow kTable[devicelink::kDeviceTypeCount][kRoleButtons] = {
    // 0 Host v1
    {{"&Monitor", 1, A::OnMonitorHost},
     {"C&lear Capture", 2, A::ClearHostCapture},
     {"&Select control mode", 5, A::SelectControlMode},
     {"&Playback", 5, A::ConfigurePlayback},
     {"Con&figure Controller", 5, A::ConfigureController},
     {"S&ystem", 1, A::OnHostSystemSettings}},
    // 1 Radio V1
    {{"&Setup Tavix Radio", 1, A::OpenRadioSetup},
     {"C&ompliance", 5, A::OpenCompliance},
     {},
     {},
     {"&Monitor", 1, A::OpenRadioMonitor},
     {}},
    // 2 Radio
    {{"&Setup Tavix Radio", 1, A::OpenRadioSetup},
     {"Compl&iance", 5, A::OpenCompliance},
     {"Load &Route Table", 1, A::RouteTableOrCapture},
     {},
     {"&Monitor", 1, A::OpenRadioMonitor},
     {}},
    // 3 Surveyor
    {{"&Setup Tavix Surveyor", 1, A::OpenSurveyorSetup},
     {"Compl&iance", 5, A::OpenCompliance},
     {},
     {},
     {"&Monitor", 1, A::OpenSurveyorMonitor},
     {}},
    // 4 Kestrum
    {{"&Elgal Configuration", 1, A::OpenElgalCards},
     {},
     {"&Irrigator Setup", 1, A::OpenIrrigatorSequences},
     {},
     {},
     {"&Battery Check", 1, A::OpenBatteryCheck}},
    // 5 Two-wire Host
    {{"&Monitor", 1, A::OnMonitorHost},
     {"A&dvanced", 2, A::OpenAdvancedTwoWire},
     {"&Select control mode", 5, A::SelectControlMode},
     {"&Playback", 5, A::ConfigurePlayback},
     {"Con&figure Controller", 5, A::ConfigureController},
     {"&Voltages", 1, A::OpenTwoWireVoltages}},
    // 6 Two-wire RTU
    {{"&Setup RTU Configuration", 1, A::OpenTwoWireRtuSetup},
     {},
     {},
     {},
     {"&Monitor", 1, A::OpenTwoWireRtuMonitor},
     {}},
    // 7 DCP Radio
    {{"&Setup Tavix Radio", 1, A::OpenRadioSetup},
     {"Compl&iance", 5, A::OpenCompliance},
     {"Chec&k Plug-in Cards && Config", 1, A::ProgramHostCapture},
     {},
     {"&Monitor", 1, A::OpenRadioMonitor},
     {}},
    // 8 Host v3
    {{"&Monitor", 1, A::OnMonitorHost},
     {"&Route Table", 1, A::OpenRouteTable},
     {"Tavix System in &Host", 1, A::OnHostCaptureButton},
     {"System &Logs", 5, A::OpenSystemLogs},
     {"Con&figure Controller", 1, A::ConfigureController},
     {"S&ystem", 1, A::OnHostSystemSettings}},
};

// Returned for any lookup outside the table. Its None action makes ComputeRoleButtons hide the
// button and makes a click do nothing.
const RoleRow kNoRole{};

// The plug-in card a host needs for playback.
constexpr int kPlaybackCard = 788;

}  // namespace

// Any device type whose index falls outside the table, or any position outside 0 to 5, yields
// kNoRole instead of reading past the array.
const RoleRow& RoleFor(DeviceType deviceType, int position) {
  const int row = devicelink::Index(deviceType);
  if (row < 0 || row >= devicelink::kDeviceTypeCount || position < 0 || position >= kRoleButtons) return kNoRole;
  return kTable[row][position];
}

// Only the Radio row's position 2 carries RouteTableOrCapture. A Base unit gets the route table;
// every other role, None included, gets ProgramHostCapture.
RoleAction ResolveRoleAction(DeviceType deviceType, int position, UnitRole unitRole) {
  const RoleAction a = RoleFor(deviceType, position).action;
  if (a == A::RouteTableOrCapture) return unitRole == UnitRole::Base ? A::OpenRouteTable : A::ProgramHostCapture;
  return a;
}

// Gives the plain action name for each enumerator. None, and any value outside the enumeration,
// yields an empty string.
const char* RoleActionName(RoleAction a) {
  switch (a) {
    case A::None: return "";
    case A::OnMonitorHost: return "OnMonitorHost";
    case A::ClearHostCapture: return "ClearHostCapture";
    case A::SelectControlMode: return "SelectControlMode";
    case A::ConfigurePlayback: return "ConfigurePlayback";
    case A::ConfigureController: return "ConfigureController";
    case A::OnHostSystemSettings: return "OnHostSystemSettings";
    case A::OpenRadioSetup: return "OpenRadioSetup";
    case A::OpenCompliance: return "OpenCompliance";
    case A::OpenRadioMonitor: return "OpenRadioMonitor";
    case A::OpenRouteTable: return "OpenRouteTable";
    case A::ProgramHostCapture: return "ProgramHostCapture";
    case A::RouteTableOrCapture: return "RouteTableOrCapture";
    case A::OpenSurveyorSetup: return "OpenSurveyorSetup";
    case A::OpenSurveyorMonitor: return "OpenSurveyorMonitor";
    case A::OpenElgalCards: return "OpenElgalCards";
    case A::OpenIrrigatorSequences: return "OpenIrrigatorSequences";
    case A::OpenBatteryCheck: return "OpenBatteryCheck";
    case A::OpenAdvancedTwoWire: return "OpenAdvancedTwoWire";
    case A::OpenTwoWireVoltages: return "OpenTwoWireVoltages";
    case A::OpenTwoWireRtuSetup: return "OpenTwoWireRtuSetup";
    case A::OpenTwoWireRtuMonitor: return "OpenTwoWireRtuMonitor";
    case A::OnHostCaptureButton: return "OnHostCaptureButton";
    case A::OpenSystemLogs: return "OpenSystemLogs";
  }
  return "";
}

// Only the IVC MUX, IVC PRO, IVC 64 and Modbus modes have a caption; every other mode returns
// nullptr, which hides Host v3's position 4 button.
const char* ControllerCaption(devicelink::ControlModeKind controlMode) {
  switch (controlMode) {
    case devicelink::kControlIvcMux: return "Con&figure IVC MUX";
    case devicelink::kControlIvcPro: return "Con&figure IVC PRO";
    case devicelink::kControlIvc64: return "Con&figure IVC 64";
    case devicelink::kControlModbus: return "Con&figure Modbus";
    default: return nullptr;
  }
}

// Buttons left hidden keep the default RoleButtonState: invisible, disabled, empty caption and no
// action.
std::array<RoleButtonState, kRoleButtons> ComputeRoleButtons(const RoleContext& c) {
  std::array<RoleButtonState, kRoleButtons> out;
  const bool radioLink = c.linkType == DeviceType::Radio;
  for (int pos = 0; pos < kRoleButtons; ++pos) {
    const RoleRow& row = RoleFor(c.deviceType, pos);
    RoleButtonState& b = out[static_cast<std::size_t>(pos)];
    // A button is hidden when its entry has no action, or when it is advanced-only and advanced
    // mode is off. It is also hidden at position 2 on a Radio link for a non-Base unit outside a
    // v3 system.
    const bool hide = row.action == A::None || ((row.flags & kRoleAdvancedOnly) && !c.advancedMode) ||
                      (radioLink && pos == 2 && c.unitRole != UnitRole::Base && !c.isV3System);
    if (hide) continue;
    b.visible = true;
    b.caption = row.caption;
    b.action = ResolveRoleAction(c.deviceType, pos, c.unitRole);
    // Table flags of 5 are kRoleOrdinary | kRoleOffline, so those buttons stay enabled while
    // disconnected; flags of 1 or 2 need a connection.
    b.enabled = (row.flags & kRoleOffline) != 0 || c.connected;
  }
  // A non-Base unit in a v3 system on a Radio link gets the shorter caption at position 2. DCP
  // Radio keeps its own "Cards && Config" caption. The caption is still set on a hidden button.
  if (radioLink && c.unitRole != UnitRole::Base && c.isV3System && c.deviceType != DeviceType::DcpRadio)
    out[2].caption = "Chec&k Plug-in Cards";

  // For Host v3, the Configure Controller caption follows the control mode, or the button is
  // hidden. Route Table at position 1 is hidden for firmware below v3.01.
  if (c.deviceType == DeviceType::HostV3) {
    if (const char* caption = ControllerCaption(c.controlMode)) out[4].caption = caption;
    else out[4].visible = false;
    if (devicelink::VersionBelow(c.unitVersion, "v3.01")) out[1].visible = false;
  }

  // Position 3 is Playback on both host kinds.
  const bool twoWireHost = c.linkType == DeviceType::TwoWireHost;
  if (twoWireHost || c.deviceType == DeviceType::HostV1) {
    const bool has788 = std::find(c.unitCards.begin(), c.unitCards.end(), kPlaybackCard) != c.unitCards.end();
    // A connected host without plug-in card 788 loses the Playback button; while disconnected the
    // card list is not checked.
    if (c.connected && !has788) {
      out[3].visible = false;
    } else if (twoWireHost) {
      // The version of a unit is known only while one is connected.
      if (c.connected && devicelink::VersionBelow(c.unitVersion, "v1.42")) out[3].enabled = false;
    } else {
      // A Host v1 in parallel control mode hides Playback even offline. A connected Host v1 with
      // card 788 at v1.50 shows it disabled, because v1.50 is below v1.61.
      if (c.controlMode == devicelink::kControlParallel) out[3].visible = false;
      if (c.connected && devicelink::VersionBelow(c.unitVersion, "v1.61")) out[3].enabled = false;
    }
  }
  return out;
}

}  // namespace app
