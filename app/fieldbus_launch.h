#pragma once
// The field-bus dialogs of the controller dispatch (the MODBUS and IVC
// setups, the two-wire host's parallel launcher), opened with what the last
// identification found about the connected host.
#include "hostcfg/fieldbus_context.h"
#include "hostcfg/logic/host/controller_dispatch.h"
#include "ui/dialog.h"

namespace app {

// The host as the field-bus dialogs need it, with the restart, the live
// comms opener and the presence source installed.
hostcfg::FieldbusContext ConnectedFieldbusHost(ui::Dialog* parent);
// The dialog of `choice` (IvcSetup, ModbusSetup or ParallelMapLauncher);
// what it returned.
int LaunchFieldbusDialog(ui::Dialog* parent, const hostcfg::ControllerChoice& choice);

}  // namespace app
