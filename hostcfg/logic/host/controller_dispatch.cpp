// Which dialog "Con&figure Controller" and "&Playback" open, by the control
// mode and the link type of the connected device (controller_dispatch.h).
#include "hostcfg/logic/host/controller_dispatch.h"

namespace hostcfg {

const char* const kNoControlModeText = "You must specify the control mode\nbefore you can configure the controller.";

ControllerChoice ChooseControllerDialog(int controlMode, bool twoWireHost, bool playback) {
  ControllerChoice c;
  // A two-wire host replays and maps its parallel cards through its own launcher.
  if (twoWireHost && (playback || controlMode == 3)) {
    c.dialog = ControllerDialog::ParallelMapLauncher;
    c.name = "ParallelMapLauncher";
    c.launcherMode = playback ? 2 : 1;
    return c;
  }
  c.playbackFlag = playback;
  switch (controlMode) {
    case 0:
    case 1:
    case 2:
      c.dialog = ControllerDialog::IvcSetup;
      c.name = "IVC64Dlg";
      c.ivcVariant = 2 - controlMode;
      break;
    case 3:
      c.dialog = ControllerDialog::MappingDesigner;
      c.name = "TavixIVCDlg";
      break;
    case 4:
      c.dialog = ControllerDialog::ModbusSetup;
      c.name = "CModbusDlg";
      break;
    case 5:
      c.dialog = ControllerDialog::Elgal;
      c.name = "ElgalDlg";
      break;
    case 6:
      c.dialog = ControllerDialog::HostId;
      c.name = "CHostIdDlg";
      break;
    default:
      c.playbackFlag = false;
      break;
  }
  return c;
}

}  // namespace hostcfg
