// A Host v3's "S&ystem": the host settings dialog and, when it asks for it,
// the restore of a v1 configuration: the v1 file is played back in place of
// the host's answers while the control mode, controller and host settings
// dialogs run over it, then the host restarts keeping what they wrote.
#include "app/corvane_dlg.h"
#include "app/host_maintenance_launch.h"
#include "app/identification.h"
#include "app/restart_host.h"
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/transcript.h"
#include "sysdef/state/automation.h"
#include "ui/interaction.h"

namespace app {

namespace {

// Playback starts with the first command, without waiting to be switched on.
constexpr int kPlaybackImmediate = 1;

}  // namespace

void CorvaneDlg::OnHostSystemSettings() {
  const HostSettingsOutcome outcome = settingsRunner_ ? settingsRunner_(this) : RunHostSettingsDialog(this);
  if (outcome.captureCleared) {
    Identity().hostSystemName.clear();
    ForgetHostModelLocation();
    ShowHostSystem();
  }
  const sysdef::AutomationRecord& a = sysdef::Automation();
  // The settings dialogs run again inside a restore; they cannot start
  // another one.
  if (a.mode == sysdef::kAutoRestoreV1Host && a.step == 0 && !restoringV1_) RestoreV1Configuration(a.text);
  UpdateConnectionState();
}

void CorvaneDlg::RestoreV1Configuration(const std::string& file) {
  restoringV1_ = true;
  sysdef::AutomationRecord& a = sysdef::Automation();
  if (devicelink::CommsIsConnected()) OnConnectDisconnect();
  if (devicelink::PlaybackOpen(file, kPlaybackImmediate) != 0) {
    // Without the file the dialogs would configure the host from its own
    // answers and restart it for nothing.
    devicelink::LogText("((v1 restore: cannot open " + file + "))\r\n");
    sysdef::EndAutomationSequence();
    ui::MessageBox("Cannot open the v1 configuration file\n" + file + "\n\nThe Host has not been changed.", "Corvane",
                   platform::kMbOk | platform::kMbIconWarning, this);
    OnConnectDisconnect();
    restoringV1_ = false;
    return;
  }
  OnConnectDisconnect();
  a.mode = sysdef::kAutoRestoreV1Host;
  launcher_(this, RoleAction::SelectControlMode);
  launcher_(this, RoleAction::ConfigureController);
  OnHostSystemSettings();
  devicelink::PlaybackClose();
  a.mode = sysdef::kAutoNone;
  RestartHostSystem(nullptr, devicelink::kRestartKeepSettings);
  ui::MessageBox("Host has been restored to the specified v1 configuration.\n\nThe Route Table in Base may also need "
                 "to be restored.\nAfter changing the connection to access the Base\nyou can use the same v1 file or "
                 "a route file.",
                 "Route Table", platform::kMbOk | platform::kMbIconInformation, this);
  restoringV1_ = false;
}

}  // namespace app
