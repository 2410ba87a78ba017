#pragma once
// Opens the feature dialog behind a role button or a main-dialog command.
// Features whose dialogs are not part of this build open a small dialog
// that names the feature; the dialog's caption is the feature dialog's class
// name, so tests and scripts find it the same way they will find the real one.
#include <array>
#include <string>

#include "app/button_roles.h"
#include "route/dialog/route_table_dlg.h"
#include "ui/dialog.h"

namespace app {

enum FeatureDlgIds : int { kFeatureDlgId = 499, kFeatureText = 4990 };

class FeatureDlg : public ui::Dialog {
public:
  FeatureDlg(ui::Dialog* parent, const std::string& dialogName, const std::string& actionName);
  static ui::DialogTemplate MakeTemplate(const std::string& dialogName);
  std::string Text() const { return text_; }

protected:
  bool OnInitDialog() override;

private:
  std::string text_;
};

// Runs the feature's dialog modally; returns what the dialog returned.
int LaunchFeature(ui::Dialog* parent, RoleAction action);
// The v1 system monitor (MonitorTavixDlg) on the connected v1 host.
int RunV1Monitor(ui::Dialog* parent);
// "System &Logs" (host_logs_action.cpp).
int RunHostLogs(ui::Dialog* parent);
// "&Monitor" of a radio (CMonitorRadioDlg) and of a surveyor
// (MonitorSurveyorDlg) (unit_monitor_actions.cpp).
int RunRadioMonitor(ui::Dialog* parent);
int RunSurveyorMonitor(ui::Dialog* parent);
int RunTwoWireRtuMonitor(ui::Dialog* parent);
// "&Monitor" and "&Voltages" of a two-wire host (two_wire_actions.cpp).
int RunTwoWireMonitor(ui::Dialog* parent);
int RunTwoWireVoltages(ui::Dialog* parent);
// "Tavix System in &Host" and "Chec&k Plug-in Cards && Config": the capture
// and unit setup dialog (setup_dcp_launch.cpp).
int OpenSetupDcpDlg(ui::Dialog* parent);
// The route table dialog's opening from the identification and the
// current model's folder.
routedlg::RouteTableOpening RouteOpeningOfMain();
// The same for commands that are not role buttons ("FirmwareManagerDlg").
int LaunchFeatureDialog(ui::Dialog* parent, const std::string& dialogName, const std::string& actionName);

// What the configuration tool reports when it closes: whether the system it
// was asked for exists, whether models are to be reloaded (forced; the
// activated system too), and the system chosen to load.
struct IoConfigToolResult {
  bool systemFound = false;
  std::array<bool, 2> reloadRequested{};
  std::string requestedName;
  std::string requestedVersion;
};

// The program's version from its first digit ("3.26.52").
std::string EditorProgramVersion();

// Runs the configuration tool on the model EditSource names (the host's
// system for 2, otherwise the activated one), in the program folder, and
// returns what it reported. The main dialog's launch writes that to the
// debug log with the trigger, which only names the caller there.
IoConfigToolResult LaunchIoConfigTool(ui::Dialog* parent, unsigned trigger);
// "\r\n((Trig=1 found=1 reload=0 name:version))\r\n".
std::string EditorResultLogLine(unsigned trigger, const IoConfigToolResult& result);

}  // namespace app
