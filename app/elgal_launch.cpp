#include "app/elgal_launch.h"

#include "app/identification.h"
#include "app/restart_host.h"
#include "devicelink/unit/host_restart.h"
#include "devicelink/link/link_state.h"
#include "hostcfg/elgal_dlg.h"

namespace app {

int LaunchElgalDialog() {
  hostcfg::ElgalOpening opening;
  opening.linkType = devicelink::LinkLinkType();
  opening.deviceType = devicelink::LinkDeviceType();
  // After the unlock the settings are kept and the two-wire host's banner awaited.
  opening.restart = [](dialogs::BusyDlg* box) {
    return RestartHostSystem(box, devicelink::kRestartKeepSettings | devicelink::kRestartTwoWireHost);
  };
  opening.hostCardCodes = Identified().unit.unitCards;
  opening.unitVersion = Identified().unit.unitVersion;
  // No parent: the dialog stands on its own beside the main dialog.
  hostcfg::ElgalDlg dlg(std::move(opening));
  return dlg.DoModal();
}

}  // namespace app
