#pragma once
// The host maintenance dialogs as the main dialog opens them: "&Select
// control mode", "Con&figure Controller" in Kestrum mode, "S&ystem" and
// "A&dvanced", handed the connected host as the last identification found
// it, the restart, and the identification values they refresh.
#include <array>
#include <string>

#include "app/corvane_dlg.h"
#include "hostcfg/host_maintenance_context.h"
#include "ui/dialog.h"

namespace app {

hostcfg::HostMaintenanceContext ConnectedHostMaintenance();
// The Elgal card kinds of the loaded system's host record by name, slot by
// slot ("empty" without a system, or for a kind the cards do not have).
std::array<std::string, 8> ElgalCardKindNames(const sysdef::SystemCompiler* model);
// The control mode dialog; the control mode afterwards is the dialog's,
// however it ended.
int RunControlModeDialog(ui::Dialog* parent);
// The host id dialog; the main dialog keeps the id it read.
int RunHostIdDialog(ui::Dialog* parent);
int RunAdvancedTwoWireDialog(ui::Dialog* parent);
// The host settings dialog, and what the main dialog needs of its end.
HostSettingsOutcome RunHostSettingsDialog(ui::Dialog* parent);
// The made-up transcript of the connected stand-alone radio for the import.
int WriteConnectedRadioTranscript(const std::string& name, const std::array<std::string, 8>& esns, bool queue,
                                  std::string& path);

}  // namespace app
