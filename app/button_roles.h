#pragma once
// The six role buttons of the main dialog: for each device type and button
// position a caption, flags and the feature it opens, and the rules that
// show, caption and enable the buttons from the state of the program.
#include <array>
#include <string>
#include <vector>

#include "devicelink/control_mode.h"
#include "devicelink/dialect.h"

namespace app {

enum class RoleAction {
  None,
  OnMonitorHost,
  ClearHostCapture,
  SelectControlMode,
  ConfigurePlayback,
  ConfigureController,
  OnHostSystemSettings,
  OpenRadioSetup,
  OpenCompliance,
  OpenRadioMonitor,
  OpenRouteTable,
  ProgramHostCapture,
  RouteTableOrCapture,  // a Tavix Radio: route table for a Base, else the capture
  OpenSurveyorSetup,
  OpenSurveyorMonitor,
  OpenElgalCards,
  OpenIrrigatorSequences,
  OpenBatteryCheck,
  OpenAdvancedTwoWire,
  OpenTwoWireVoltages,
  OpenTwoWireRtuSetup,
  OpenTwoWireRtuMonitor,
  OnHostCaptureButton,
  OpenSystemLogs,
};

enum RoleFlags : int { kRoleOrdinary = 1, kRoleAdvancedOnly = 2, kRoleOffline = 4 };

struct RoleRow {
  const char* caption = nullptr;
  int flags = 0;
  RoleAction action = RoleAction::None;
};

constexpr int kRoleButtons = 6;
// The control ids of positions 0 to 5.
constexpr std::array<int, kRoleButtons> kRoleButtonIds = {3028, 3025, 3006, 3009, 3020, 3023};

const RoleRow& RoleFor(devicelink::DeviceType deviceType, int position);
// What a click runs: only a Tavix Radio decides at run time.
RoleAction ResolveRoleAction(devicelink::DeviceType deviceType, int position, devicelink::UnitRole unitRole);
// The name of the action as the program knows it ("OnMonitorHost").
const char* RoleActionName(RoleAction action);
// Caption of a Host v3's Configure Controller button by control mode; nullptr
// hides the button.
const char* ControllerCaption(devicelink::ControlModeKind controlMode);

struct RoleContext {
  devicelink::DeviceType deviceType = devicelink::DeviceType::HostV3;
  devicelink::DeviceType linkType = devicelink::DeviceType::HostV1;
  devicelink::UnitRole unitRole = devicelink::UnitRole::None;
  bool isV3System = true;
  bool advancedMode = false;
  bool connected = false;
  devicelink::ControlModeKind controlMode = devicelink::kControlNone;
  std::string unitVersion;
  std::vector<int> unitCards;
};

struct RoleButtonState {
  bool visible = false;
  bool enabled = false;
  std::string caption;
  RoleAction action = RoleAction::None;
};

std::array<RoleButtonState, kRoleButtons> ComputeRoleButtons(const RoleContext& context);

}  // namespace app
