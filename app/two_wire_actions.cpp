// A two-wire host's "&Monitor" and "&Voltages": the monitors with what the
// main dialog knows of the connected host copied in.
#include "app/feature_launcher.h"
#include "app/identification.h"
#include "devicelink/settings/comms_settings.h"
#include "monitor/twowire/monitor_2wire_dlg.h"
#include "unitsetup/twowire/voltages_2wire_dlg.h"

namespace app {

int RunTwoWireMonitor(ui::Dialog* parent) {
  monitor::Monitor2WireSetup setup;
  setup.host.version = UnitInfo().unitVersion;
  setup.host.familyName = monitor::TwoWireFamilyName(devicelink::Comms().appearance);
  setup.advancedMode = devicelink::Comms().advancedMode;
  monitor::Monitor2WireDlg dlg(parent, std::move(setup));
  return dlg.DoModal();
}

int RunTwoWireVoltages(ui::Dialog* parent) {
  unitsetup::Voltages2WireSetup setup;
  setup.version = UnitInfo().unitVersion;
  setup.familyName = monitor::TwoWireFamilyName(devicelink::Comms().appearance);
  unitsetup::Voltages2WireDlg dlg(parent, std::move(setup));
  return dlg.DoModal();
}

}  // namespace app
