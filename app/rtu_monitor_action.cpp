// "&Monitor" of a two-wire RTU connected to the PC: an RTUx8 has a monitor
// of its own, every other RTU the plain one.
#include "app/feature_launcher.h"
#include "app/identification.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/dialect.h"
#include "devicelink/link/link_state.h"
#include "monitor/rtu/monitor_2wrtu_dlg.h"
#include "monitor/rtu/monitor_2wrtu_x8_dlg.h"

namespace app {

int RunTwoWireRtuMonitor(ui::Dialog* parent) {
  monitor::RtuMonitorOpening opening;
  opening.appearance = devicelink::Comms().appearance;
  opening.unitVersion = UnitInfo().unitVersion;
  if (devicelink::LinkUnitVariant() == devicelink::kVariantRtuX8)
    return monitor::OpenRtuX8Monitor(parent, std::move(opening));
  return monitor::OpenRtuMonitor(parent, std::move(opening));
}

}  // namespace app
