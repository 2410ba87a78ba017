#include "app/fieldbus_launch.h"

#include <set>

#include "app/identification.h"
#include "app/restart_host.h"
#include "devicelink/link_state.h"
#include "hostcfg/ivc64_dlg.h"
#include "hostcfg/modbus_dlg.h"
#include "hostcfg/parallel_map_launcher.h"
#include "sysdef/automation.h"
#include "unitsetup/comm_stats_dlg.h"

namespace app {

hostcfg::FieldbusContext ConnectedFieldbusHost(ui::Dialog* parent) {
  hostcfg::FieldbusContext c;
  c.version = UnitInfo().unitVersion;
  c.twoWireCycle = Identity().routeCycle;
  c.ivcMuxSupported = Identity().muxCapable;
  // Identification's own firmware gates (v3 from 3.01, v1 past "v1.89", two-wire from 1.50).
  c.liveCommsCapable = Identity().hostIsV3;
  c.twoWire = devicelink::LinkLinkType() == devicelink::DeviceType::TwoWireHost;
  c.v3 = devicelink::LinkDeviceType() == devicelink::DeviceType::HostV3;
  c.autoActionState = sysdef::Automation().mode;
  c.hostCardCodes = Identified().unit.unitCards;
  c.restart = [](dialogs::BusyDlg* box) { return RestartHostSystem(box, 0); };
  c.openCommStats = [](ui::Dialog* owner) {
    unitsetup::CommStatsDlg stats(owner);
    return stats.DoModal();
  };
  // Least form of the presence source until the two-wire monitor data
  // exists: every RTU of the cycle counts as present.
  const int cycle = c.twoWireCycle;
  c.presence = [cycle]() -> std::unique_ptr<hostcfg::RtuPresenceSource> {
    auto least = std::make_unique<hostcfg::LeastRtuPresence>();
    std::set<int> rtus;
    for (int r = 0; r < cycle && r < hostcfg::kMappingRtus; ++r) rtus.insert(r);
    least->SetPresent(std::move(rtus));
    return least;
  };
  (void)parent;
  return c;
}

int LaunchFieldbusDialog(ui::Dialog* parent, const hostcfg::ControllerChoice& choice) {
  const hostcfg::FieldbusContext context = ConnectedFieldbusHost(parent);
  switch (choice.dialog) {
    case hostcfg::ControllerDialog::ParallelMapLauncher: {
      hostcfg::ParallelMapLauncher launcher(choice.launcherMode);
      return launcher.Configure(parent, context);
    }
    case hostcfg::ControllerDialog::ModbusSetup: {
      hostcfg::CModbusDlg dlg(parent, context);
      return dlg.DoModal();
    }
    case hostcfg::ControllerDialog::IvcSetup: {
      hostcfg::IVC64Dlg dlg(parent, context);
      return dlg.DoModal();
    }
    default: return 0;
  }
}

}  // namespace app
