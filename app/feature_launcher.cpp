/*
 * Maps each role-button action to the dialog that serves it, and prepares what that dialog needs
 * from the link state, the identified unit and the loaded system models. LaunchFeature is the
 * dispatcher. The controller actions go through LaunchController, which asks the control-mode
 * words which dialog applies. An action whose dialog is not built opens FeatureDlg, a small
 * placeholder that names that dialog. LaunchIoConfigTool opens the configuration editor on the
 * model slot chosen by the edit source, with the program folder as the current folder while it
 * runs, and returns the editor's reload request.
 */
#include "app/feature_launcher.h"

#include "app/about_dlg.h"
#include "app/corvane_dlg.h"
#include "app/elgal_launch.h"
#include "app/fieldbus_launch.h"
#include "app/host_maintenance_launch.h"
#include "app/identification.h"
#include "app/shell_state.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_state.h"
#include "hostcfg/logic/host/controller_dispatch.h"
#include "hostcfg/seq_cfg_dlg.h"
#include "hostcfg/tavix_ivc_dlg.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "route/dialog/route_table_dlg.h"
#include "ui/interaction.h"
#include "sysdef/state/activated_system.h"
#include "sysdef/state/automation.h"
#include "sysdef/state/control_mode.h"
#include "sysdef/state/model_slots.h"
#include "sysdef/model/system_compiler.h"
#include "unitsetup/radiosetup/base_dlg.h"
#include "unitsetup/system/batt_chg_dlg.h"
#include "unitsetup/radiosetup/compliance_dlg.h"
#include "unitsetup/twowire/rtu_setup_dlg.h"
#include "unitsetup/radiosetup/surveyor_dlg.h"

namespace app {

using ui::ControlKind;
using ui::Ctl;

ui::DialogTemplate FeatureDlg::MakeTemplate(const std::string& dialogName) {
  // The placeholder is a 220 by 66 box with one static text area above a default OK button.
  ui::DialogTemplate t{kFeatureDlgId, dialogName, 8, 220, 66, {}};
  t.controls.push_back(Ctl(kFeatureText, ControlKind::Static, "", 7, 7, 206, 30));
  t.controls.push_back(Ctl(ui::IDOK, ControlKind::DefPushButton, "&OK", 163, 45, 50, 14));
  return t;
}

// The text is built once here and put into the static control by OnInitDialog; it names both the
// action that asked and the dialog that would have opened.
FeatureDlg::FeatureDlg(ui::Dialog* parent, const std::string& dialogName, const std::string& actionName)
    : Dialog(MakeTemplate(dialogName), parent, dialogName),
      text_("This is where " + actionName + " opens " + dialogName +
            ".\nThat feature is not part of this build yet.") {}

bool FeatureDlg::OnInitDialog() {
  SetItemText(kFeatureText, text_);
  return true;
}

int LaunchFeatureDialog(ui::Dialog* parent, const std::string& dialogName, const std::string& actionName) {
  FeatureDlg dlg(parent, dialogName, actionName);
  return dlg.DoModal();
}

namespace {

// The radio setup on the connected radio: the main dialog read a
// data-collection radio's output names before; the unit is identified again
// as the dialog opens, for its firmware version.
int OpenRadioSetupDlg(ui::Dialog* parent) {
  devicelink::RadioOutputList outputs;
  // Only a parent that is the main dialog can supply the output list; any other parent opens the
  // setup with an empty list.
  if (const auto* main = dynamic_cast<const CorvaneDlg*>(parent)) outputs = main->LastRadioOutputs();
  return unitsetup::OpenRadioSetup(parent, outputs, [](radio::RadioKind& kind) {
    // A failed identification (non-zero) returns false before any field of the kind is written.
    if (IdentifyConnectedDevice() != 0) return false;
    kind.versionWord = UnitInfo().versionNumber;
    kind.versionText = UnitInfo().unitVersion;
    kind.linkType = devicelink::LinkLinkType();
    kind.role = devicelink::Index(devicelink::LinkUnitRole());
    // Role index 1 counts as a base radio, and twoByTwo is set from the 2x2 bit of the unit
    // variant.
    kind.base = kind.role == 1;
    kind.twoByTwo = (devicelink::LinkUnitVariant() & devicelink::kVariant2x2) != 0;
    return true;
  });
}

// The two-wire RTU setup identifies the unit afresh as it opens.
int OpenTwoWireRtuSetup(ui::Dialog* parent) {
  unitsetup::RtuSetupOpening opening;
  opening.appearance = devicelink::Comms().appearance;
  opening.identify = [](unitsetup::RtuSetupUnit& unit) {
    // As with the radio setup, a failed identification returns false and leaves the unit
    // untouched; on success the RTU description comes from the unit version text alone.
    if (IdentifyConnectedDevice() != 0) return false;
    unit = unitsetup::IdentifiedRtu(UnitInfo().unitVersion);
    return true;
  };
  return unitsetup::OpenRtuSetup(parent, std::move(opening));
}

// "Con&figure Controller" and "&Playback": the dialog of the control mode,
// with the playback-setup flag set while "&Playback" has it open.
int LaunchController(ui::Dialog* parent, RoleAction action) {
  // Both actions share one chooser; only ConfigurePlayback asks for playback, and the two-wire
  // host test uses the link type.
  const bool playback = action == RoleAction::ConfigurePlayback;
  sysdef::ControlModeWords& words = sysdef::ControlModes();
  const hostcfg::ControllerChoice choice = hostcfg::ChooseControllerDialog(
      words.controlMode.load(), devicelink::LinkLinkType() == devicelink::DeviceType::TwoWireHost, playback);
  // With no control mode the warning is shown and 0 is returned, before any control word or flag
  // is touched.
  if (choice.dialog == hostcfg::ControllerDialog::NoMode) {
    ui::MessageBox(hostcfg::kNoControlModeText, "Corvane", platform::kMbOk | platform::kMbIconWarning, parent);
    return 0;
  }
  // A negative ivcVariant leaves the stored variant as it is.
  if (choice.ivcVariant >= 0) words.ivcVariant.store(choice.ivcVariant);
  // The guard holds the playback-setup flag at the choice's value while any dialog below is open,
  // and clears it on every return path, including the placeholder's.
  struct FlagWhileOpen {
    std::atomic<bool>& flag;
    FlagWhileOpen(std::atomic<bool>& f, bool on) : flag(f) { flag.store(on); }
    ~FlagWhileOpen() { flag.store(false); }
  } flag(words.playbackSetupFlag, choice.playbackFlag);
  if (choice.dialog == hostcfg::ControllerDialog::MappingDesigner) {
    hostcfg::TavixIVCDlg designer(parent);
    designer.hostCardCodes = Identified().unit.unitCards;
    designer.unitVersion = Identified().unit.unitVersion;
    designer.autoActionState = sysdef::Automation().mode;
    return designer.DoModal();
  }
  // These three dialogs share the fieldbus launcher, which gets the whole choice.
  if (choice.dialog == hostcfg::ControllerDialog::IvcSetup || choice.dialog == hostcfg::ControllerDialog::ModbusSetup ||
      choice.dialog == hostcfg::ControllerDialog::ParallelMapLauncher)
    return LaunchFieldbusDialog(parent, choice);
  if (choice.dialog == hostcfg::ControllerDialog::Elgal) return LaunchElgalDialog();
  if (choice.dialog == hostcfg::ControllerDialog::HostId) return RunHostIdDialog(parent);
  // Any other dialog kind falls to the placeholder under the choice's name.
  return LaunchFeatureDialog(parent, choice.name, RoleActionName(action));
}

}  // namespace

// "&Route Table" of a Host v3 and "Load &Route Table" of a base radio: the
// identification and the system folder, when located, are handed in here.
routedlg::RouteTableOpening RouteOpeningOfMain() {
  routedlg::RouteTableOpening opening;
  // A Host v3 is reached over a host's link type: the device type tells it apart.
  opening.hostV3 = devicelink::LinkDeviceType() == devicelink::DeviceType::HostV3;
  opening.tavixV3System = devicelink::Comms().systemKind == devicelink::SystemKind::TavixV3;
  opening.connectedVersion = Identified().unit.unitVersion;
  opening.deviceFirmwareNumber = static_cast<uint32_t>(Identified().unit.versionNumber);
  // The route file is named only when a model is loaded, has a name and its version folder was
  // located: the file-safe form of the name plus "_route.txt" inside the system folder; otherwise
  // the name is left as the opening's default.
  if (const sysdef::SystemCompiler* model = sysdef::CurrentSystemModel();
      model && !model->systemName.empty() && model->locatedResult >= sysdef::kVersionFolderFound)
    opening.fileName =
        platform::JoinInside(model->systemFolder, platform::MakeFileNameSafe(model->systemName) + "_route.txt");
  // After "reset now" the host is connected and identified again. Both
  // belong to the UI thread: the connection shows its "Connecting" window,
  // and a window made on the worker's thread never gets its events.
  opening.reconnect = [] {
    bool identified = false;
    // identified is written inside the UI-thread call and read once that call returns.
    ui::SendToUiThread([&identified] {
      // Identification runs only when the connect returned 0; if either step fails, the result
      // stays false.
      identified = devicelink::CommsConnect() == 0 && IdentifyConnectedDevice() == 0;
    });
    return identified;
  };
  return opening;
}

namespace {

int OpenRouteTableDlg(ui::Dialog* parent) {
  routedlg::RouteTableDlg dlg(parent, RouteOpeningOfMain());
  return dlg.DoModal();
}

}  // namespace

int LaunchFeature(ui::Dialog* parent, RoleAction action) {
  // None returns 0 without a log line; an action that matches no branch also returns 0, but is
  // logged by name.
  if (action == RoleAction::None) return 0;
  if (action == RoleAction::ConfigureController || action == RoleAction::ConfigurePlayback)
    return LaunchController(parent, action);
  if (action == RoleAction::OnMonitorHost) return RunV1Monitor(parent);
  if (action == RoleAction::OpenSystemLogs) return RunHostLogs(parent);
  if (action == RoleAction::OpenRadioMonitor) return RunRadioMonitor(parent);
  if (action == RoleAction::OpenSurveyorMonitor) return RunSurveyorMonitor(parent);
  if (action == RoleAction::OpenTwoWireRtuMonitor) return RunTwoWireRtuMonitor(parent);
  if (action == RoleAction::OpenTwoWireVoltages) return RunTwoWireVoltages(parent);
  if (action == RoleAction::OpenCompliance) {
    unitsetup::ComplianceDlg dlg(parent, ProgramFolderOfRun());
    return dlg.DoModal();
  }
  if (action == RoleAction::OpenSurveyorSetup) return unitsetup::OpenSurveyorSetup(parent);
  if (action == RoleAction::OpenRadioSetup) return OpenRadioSetupDlg(parent);
  if (action == RoleAction::OpenTwoWireRtuSetup) return OpenTwoWireRtuSetup(parent);
  if (action == RoleAction::OpenBatteryCheck) {
    unitsetup::BattChgDlg battery(parent);
    return battery.DoModal();
  }
  if (action == RoleAction::OpenRouteTable) return OpenRouteTableDlg(parent);
  // Both capture actions open the same setup dialog.
  if (action == RoleAction::ProgramHostCapture || action == RoleAction::OnHostCaptureButton)
    return OpenSetupDcpDlg(parent);
  if (action == RoleAction::OpenElgalCards) return LaunchElgalDialog();
  if (action == RoleAction::SelectControlMode) return RunControlModeDialog(parent);
  if (action == RoleAction::OpenAdvancedTwoWire) return RunAdvancedTwoWireDialog(parent);
  if (action == RoleAction::OpenIrrigatorSequences) {
    hostcfg::SeqCfgDlg sequences(parent);
    return sequences.DoModal();
  }
  // The other actions (clearing the capture, the host's settings) are the
  // main dialog's own and never reach the launcher.
  devicelink::LogText(std::string("((no dialog for ") + RoleActionName(action) + "))\r\n");
  return 0;
}

std::string EditorProgramVersion() {
  const std::string line = kProgramVersion;
  // The version is everything from the first digit of kProgramVersion on, so a line such as
  // "Corvane 4.2" gives "4.2"; a line with no digit gives an empty string.
  const std::size_t digit = line.find_first_of("0123456789");
  return digit == std::string::npos ? std::string() : line.substr(digit);
}

std::string EditorResultLogLine(unsigned trigger, const IoConfigToolResult& result) {
  // Only the first reload flag is written: trigger 3, system found, no reload, name A and version
  // 1 give "((Trig=3 found=1 reload=0 A:1))" between line breaks.
  return "\r\n((Trig=" + std::to_string(trigger) + " found=" + (result.systemFound ? "1" : "0") +
         " reload=" + (result.reloadRequested[0] ? "1" : "0") + " " + result.requestedName + ":" +
         result.requestedVersion + "))\r\n";
}

IoConfigToolResult LaunchIoConfigTool(ui::Dialog* parent, unsigned) {
  ioconfig::IoConfigDlg editor(parent);
  editor.programVersion = EditorProgramVersion();
  // The model the editor works on, made when missing (and then loaded
  // again afterwards).
  const bool hostModel = sysdef::EditSource() == sysdef::kEditHost;
  // An edit of the host uses the host slot, an edit of the activated system uses the activated
  // slot, and any other edit source uses the third slot.
  const int slot = hostModel ? sysdef::kSlotHost
                             : (sysdef::EditSource() == sysdef::kEditActivated ? sysdef::kSlotActivated : sysdef::kSlotThird);
  // A missing activated model is logged before EnsureModelInSlot makes one.
  if (slot == sysdef::kSlotActivated && sysdef::ModelInSlot(slot) == nullptr) devicelink::LogText("((No ASP!))");
  sysdef::SystemCompiler* model = sysdef::EnsureModelInSlot(slot);
  // The model of the chosen slot, made if it was missing, becomes the current compiler for the
  // editor.
  sysdef::SetCurrentSystemCompiler(model);
  // An edit of the host asks for the host model's own name and version; the other edits ask for
  // the activated system's.
  if (hostModel) {
    editor.requestedName = model->systemName;
    editor.requestedVersion = model->systemVersion;
  } else {
    editor.requestedName = sysdef::Activated().name;
    editor.requestedVersion = sysdef::Activated().version;
  }

  // The previous folder is saved so the program folder is current only while the editor is open.
  const std::string previousFolder = platform::CurrentFolder();
  const std::string programFolder = platform::ProgramFolder();
  platform::SetCurrentFolder(programFolder);
  editor.programFolder = programFolder;
  // The abort flag is cleared both before and after the editor, so a stop set during one run does
  // not carry into the next link work.
  devicelink::CommsAbortFlag().store(0);
  editor.DoModal();
  platform::SetCurrentFolder(previousFolder);
  devicelink::CommsAbortFlag().store(0);

  IoConfigToolResult result;
  // The name and version are read back after the editor closes, so they carry whatever the editor
  // left there rather than what was handed in.
  result.systemFound = editor.systemFound;
  result.reloadRequested = editor.reloadRequested;
  result.requestedName = editor.requestedName.str();
  result.requestedVersion = editor.requestedVersion.str();
  return result;
}

}  // namespace app
