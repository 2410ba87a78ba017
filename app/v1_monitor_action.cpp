// The v1 host's "&Monitor": the monitor dialog with what the worker needs
// of the main dialog's state copied in.
#include "app/feature_launcher.h"
#include "app/identification.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/link_state.h"
#include "monitor/v1/monitor_tavix_dlg.h"
#include "sysdef/state/automation.h"
#include "sysdef/state/control_mode.h"
#include "ui/ui_calls.h"

namespace app {

int RunV1Monitor(ui::Dialog* parent) {
  monitor::MonitorContext context;
  context.unitVersion = UnitInfo().unitVersion;
  context.controlMode = sysdef::ControlModes().controlMode.load();
  context.hostV3 = devicelink::LinkDeviceType() == devicelink::DeviceType::HostV3;
  // A capture taken here programs only the playback map while a playback
  // setup runs, and offers no restart while a v1 host is being restored.
  context.playbackConfigMode = sysdef::ControlModes().playbackSetupFlag.load();
  context.systemIsV3 = devicelink::Comms().isV3System;
  context.autoUpdateState = sysdef::Automation().mode;
  // The identification after a restart belongs to the UI thread; the worker
  // waits for it there.
  context.identifyAfterRestart = [] {
    int result = 1;
    ui::SendToUiThread([&result] { result = IdentifyConnectedDevice(); });
    return result;
  };
  monitor::MonitorTavixDlg dlg(parent, std::move(context), devicelink::Comms().advancedMode);
  return dlg.DoModal();
}

}  // namespace app
