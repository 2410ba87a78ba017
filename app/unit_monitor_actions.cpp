// "&Monitor" of a radio and of a surveyor: the single-unit monitors with
// what the main dialog knows of the connected unit copied in.
#include "app/feature_launcher.h"
#include "app/identification.h"
#include "app/shell_state.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/dialect.h"
#include "devicelink/link/link_state.h"
#include "monitor/radio/monitor_radio_dlg.h"
#include "monitor/surveyor/monitor_surveyor_dlg.h"

namespace app {

int RunRadioMonitor(ui::Dialog* parent) {
  monitor::RadioMonitorSetup setup;
  setup.kind.deviceType = devicelink::LinkDeviceType();
  setup.kind.linkType = devicelink::LinkLinkType();
  setup.kind.role = devicelink::LinkUnitRole();
  setup.displayName = devicelink::DeviceDisplayName(setup.kind.linkType, devicelink::Comms().appearance);
  setup.unitVersion = UnitInfo().unitVersion;
  setup.advancedMode = devicelink::Comms().advancedMode;
  monitor::CMonitorRadioDlg dlg(parent, std::move(setup));
  return dlg.DoModal();
}

int RunSurveyorMonitor(ui::Dialog* parent) {
  monitor::MonitorSurveyorDlg dlg(parent, UnitInfo().unitVersion, ProgramFolderOfRun());
  return dlg.DoModal();
}

}  // namespace app
