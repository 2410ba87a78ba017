/*
 * Builds a FieldbusContext from the identification, the link state, the comms settings and the
 * automation record, and opens one of three field-bus dialogs with it. The context also carries
 * callbacks that the dialogs call later: the host restart, the modal comm-stats dialog and a
 * factory for the RTU presence source. LaunchFieldbusDialog builds a fresh context on every call,
 * so each dialog sees the state of that moment.
 */
#include "app/fieldbus_launch.h"


#include "app/identification.h"
#include "app/restart_host.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/link_state.h"
#include "hostcfg/ivc64_dlg.h"
#include "hostcfg/modbus_dlg.h"
#include "hostcfg/parallel_map_launcher.h"
#include "monitor/engine/twowire/two_wire_monitor_data.h"
#include "sysdef/state/automation.h"
#include "unitsetup/twowire/comm_stats_dlg.h"

namespace app {

hostcfg::FieldbusContext ConnectedFieldbusHost(ui::Dialog* parent) {
  hostcfg::FieldbusContext c;
  c.version = UnitInfo().unitVersion;
  c.twoWireCycle = Identity().routeCycle;
  c.ivcMuxSupported = Identity().muxCapable;
  // Identification's own firmware gates (v3 from 3.01, v1 past "v1.89", two-wire from 1.50).
  c.liveCommsCapable = Identity().hostIsV3;
  // The two-wire flag comes from LinkLinkType while the v3 flag comes from LinkDeviceType, so the
  // two are separate queries.
  c.twoWire = devicelink::LinkLinkType() == devicelink::DeviceType::TwoWireHost;
  c.v3 = devicelink::LinkDeviceType() == devicelink::DeviceType::HostV3;
  c.autoActionState = sysdef::Automation().mode;
  c.hostCardCodes = Identified().unit.unitCards;
  c.restart = [](dialogs::BusyDlg* box) { return RestartHostSystem(box, 0); };
  c.openCommStats = [](ui::Dialog* owner) {
    unitsetup::CommStatsDlg stats(owner);
    return stats.DoModal();
  };
  // "Only show Available/Used Units": the host's own list of the RTUs that
  // answer, read again on the dialog's timer.
  monitor::TwoWireHostInfo host{c.version, monitor::TwoWireFamilyName(devicelink::Comms().appearance)};
  // The host info is captured by value, so the factory stays valid after this function returns.
  // Each call loads new data with a null second argument.
  c.presence = [host]() -> std::unique_ptr<hostcfg::RtuPresenceSource> {
    return monitor::TwoWireMonitorData::Load(host, nullptr);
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
    // A choice naming any other dialog opens nothing and returns 0.
    default: return 0;
  }
}

}  // namespace app
