// The main dialog's actions: connecting with the follow-up each kind of unit
// needs, the editor's launch with the reload of the models afterwards, and
// the automatic sequences that advance on the dialog's timer.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/corvane_dlg.h"
#include "app/database_checks.h"
#include "app/host_maintenance_launch.h"
#include "app/host_archives.h"
#include "app/identification.h"
#include "app/restart_host.h"
#include "app/shell_state.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/binary_frame.h"
#include "devicelink/link/link_state.h"
#include "devicelink/link/port_lock.h"
#include "devicelink/shared/problem_table.h"
#include "devicelink/link/transcript.h"
#include "dialogs/action_choice_dlg.h"
#include "dialogs/progress_box.h"
#include "platform/profile.h"
#include "sysdef/state/activated_system.h"
#include "sysdef/state/automation.h"
#include "sysdef/state/control_mode.h"
#include "sysdef/state/model_slots.h"
#include "sysdef/model/system_compiler.h"
#include "ui/interaction.h"
#include "unitsetup/capture/dcp_unit_cards.h"
#include "unitsetup/connect/sync_time_dlg.h"

namespace app {

namespace {

using devicelink::DeviceType;

// The radio services used when the dialog has none of its own. Card ESNs are read over a fresh
// session, and the transcript is written through WriteConnectedRadioTranscript.
class ConnectedRadioServices final : public RadioUnitServices {
public:
  // The card check without display: an empty slot reads as 16 blanks.
  bool ReadCardEsns(std::array<std::string, 8>& esns) override {
    capture::CardCheck check;
    {
      devicelink::LinkSession link;
      // A failed card check returns false, and the caller then abandons its choice.
      if (!capture::ReadCardEsns(link, false, check)) return false;
    }
    // Copies kDcpCardSlots entries into the eight-element array; any slot beyond that count keeps
    // what the caller put there.
    for (int slot = 0; slot < capture::kDcpCardSlots; ++slot)
      esns[static_cast<std::size_t>(slot)] = check.slots[static_cast<std::size_t>(slot)].esnText;
    return true;
  }
  int WriteRadioUnitTranscript(const std::string& name, const std::array<std::string, 8>& esns, bool queue,
                               std::string& path) override {
    return WriteConnectedRadioTranscript(name, esns, queue, path);
  }
};

// One static instance, shared by every call.
RadioUnitServices& DefaultRadioServices() {
  static ConnectedRadioServices services;
  return services;
}

void RunSyncTimeDlg(ui::Dialog* parent) {
  unitsetup::SyncTimeOpening opening;
  // The date and time dialog calls this to identify the unit. A non-zero identification result
  // means failure, and only on success are the version and its code handed to the dialog.
  opening.identify = [](int option, unitsetup::SyncTimeUnit& unit) {
    if (IdentifyConnectedDevice(option) != 0) return false;
    unit.version = UnitInfo().unitVersion;
    unit.versionCode = static_cast<uint32_t>(UnitInfo().versionCode);
    return true;
  };
  unitsetup::RunSyncTime(parent, opening);
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes past each replacement, so text that a replacement inserted is never
  // searched again. For example, ReplaceAll("a(b", "(", " (from ") gives "a (from b".
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// "Some previous settings in the Host ..." for the host's pending changes.
std::string PendingSettingsQuestion(const std::string& pendingText) {
  std::string q =
      "Some previous settings in the Host have been made\nwhich will effect the interface with your controller,\n";
  // An empty pending text drops the "including changing to" line; otherwise each "(" in it becomes
  // " (from ".
  if (!pendingText.empty()) q += "including changing to " + ReplaceAll(pendingText, "(", " (from ") + "\n";
  q += "which will not come into force until the host is restarted.\n\nDo you want to restart the Tavix system "
       "now\nto allow those changes to be made?";
  return q;
}

}  // namespace

void CorvaneDlg::OnConnectDisconnect() {
  // connecting_ is set for the whole call and restored to its earlier value on every return, so
  // the timer skips FollowLink while a connect is in progress.
  struct Connecting {
    bool& flag;
    bool was;
    explicit Connecting(bool& f) : flag(f), was(f) { flag = true; }
    ~Connecting() { flag = was; }
  } connecting(connecting_);
  Identity().hostSystemStatus.clear();
  LogSystemDetails();
  devicelink::SetKeepFrame(false);
  // Connect and Disconnect share one handler: a connected link is dropped, and the handler returns
  // without any follow-up.
  if (devicelink::CommsIsConnected()) {
    devicelink::CommsDisconnect();
    UpdateConnectionState();
    UpdateCaption();
    return;
  }
  // The link counts as connected only when CommsConnect returns 0 and the link then reports
  // connected. A failed connect skips straight to the caption update.
  const bool connected = devicelink::CommsConnect() == 0 && devicelink::CommsIsConnected();
  if (connected) {
    Identity().v1CaptureNoticePending = true;
    devicelink::CommsAbortFlag().store(0);
    sysdef::AutomationRecord& a = sysdef::Automation();
    // A fresh connection clears the automation record and points the reload and the edit at the
    // host before identification.
    a.mode = sysdef::kAutoNone;
    a.flags = 0;
    sysdef::ReloadMask() = sysdef::kReloadHost;
    sysdef::EditSource() = sysdef::kEditHost;
    switch (devicelink::LinkLinkType()) {
      case DeviceType::HostV1:
      case DeviceType::Kestrum:
        // The date and time dialog identifies the unit itself.
        if (devicelink::PlaybackMode() == 1)
          IdentifyConnectedDevice();
        else
          RunSyncTimeDlg(this);
        break;
      case DeviceType::RadioV1:
      case DeviceType::Radio:
      case DeviceType::DcpRadio:
        // Radios load the activated system first, so that LookUpRadio in the identification finds
        // the unit against it.
        LoadActivatedOnConnect();
        IdentifyConnectedDevice();
        break;
      case DeviceType::TwoWireHost:
        IdentifyConnectedDevice();
        break;
      default:
        break;
    }
    if (HostLabelsShown()) {
      Item(kHostLabel1Id).Show(true);
      Item(kHostLabel2Id).Show(true);
    }
    const DeviceType identified = devicelink::LinkDeviceType();
    if (identified == DeviceType::DcpRadio || identified == DeviceType::HostV3) {
      // The system's control mode (the loaded files') wins over the host's.
      sysdef::ControlModeWords& m = sysdef::ControlModes();
      // Only a control mode still unset (negative) is replaced. It takes the host's when that is
      // set, and otherwise stays -1; for example, -1 with a host mode of 2 becomes 2.
      if (m.controlMode < 0) m.controlMode = m.hostControlMode >= 0 ? m.hostControlMode.load() : -1;
    }
    // The mode was cleared above, so a mode found here was set by something run since. It is
    // logged instead of running the follow-ups.
    if (a.mode != sysdef::kAutoNone) {
      char text[64];
      // Logs, for example, "CDsec=3.0 0 " followed by the sequence text and "! "; snprintf cuts
      // the numbers to the 64-character buffer.
      std::snprintf(text, sizeof text, "CDsec=%d.%d %u ", a.mode, a.step, a.flags);
      devicelink::LogText(text + a.text + "! ");
    } else {
      // Edit targets are reset only at step 0. The follow-up is chosen by the identified device
      // type, not the link type.
      if (a.step == 0) sysdef::ResetEditTargets();
      switch (devicelink::LinkDeviceType()) {
        case DeviceType::HostV3: FollowUpHostV3(); break;
        case DeviceType::Radio:
        case DeviceType::DcpRadio: FollowUpRadio(); break;
        case DeviceType::TwoWireRtu: IdentifyConnectedDevice(); break;
        default: break;
      }
    }
  }
  // Recorded on every path that reaches here, whether connected or not.
  deviceChoiceAtConnect_ = devicelink::Comms().deviceChoice;
  UpdateConnectionState();
  UpdateCaption();
}

void CorvaneDlg::FollowUpHostV3() {
  // The question is asked only when the host reports pending changes, with No as the default
  // button. A yes restarts and reconnects before the captures are rebuilt.
  if (Identity().pendingChanges != 0 &&
      ui::MessageBox(PendingSettingsQuestion(Identity().pendingText), "Corvane",
                     platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2, this) == ui::IDYES)
    RestartForPendingSettings();
  // The models' captures follow the host now connected.
  const sysdef::CaptureLink captureLink = CaptureLinkOfUnit();
  // Both the activated and the host models are rebuilt for the connected host's capture link,
  // skipping any that are not loaded. A failed rebuild is logged, not shown.
  for (int slot : {sysdef::kSlotActivated, sysdef::kSlotHost}) {
    sysdef::SystemCompiler* model = sysdef::ModelInSlot(slot);
    if (!model || model->loadState != sysdef::kLoaded) continue;
    if (model->RebuildCapture(captureLink) < 0)
      devicelink::LogText("((Capture of " + model->systemName + ": " + model->captureProblem + "))\r\n");
  }
  CheckHostCapture(0);
  if (sysdef::SystemCompiler* host = sysdef::ModelInSlot(sysdef::kSlotHost))
    devicelink::ProblemSet(0, 7, host->unalignedMapFlag ? 1 : 0);
}

void CorvaneDlg::RestartForPendingSettings() {
  {
    // The box, the progress and the session live in one block, so the link is released before the
    // reconnect and the identification that follow.
    dialogs::BusyDlg box(this);
    box.Create();
    BusyProgress progress(&box);
    devicelink::LinkSession link;
    devicelink::RestartForPendingSettings(link, progress);
  }
  devicelink::CommsConnect();
  devicelink::CommsAbortFlag().store(0);
  IdentifyConnectedDevice();
}

void CorvaneDlg::FollowUpRadio() {
  // Only Tavix v3 systems get the radio follow-up.
  if (devicelink::Comms().systemKind != devicelink::SystemKind::TavixV3) return;
  std::string message;
  if (sysdef::Activated().name.empty())
    message = "No system has been activated.";
  else if (!Shell().activatedInDatabase)
    message = "Activated system does not exist in your database.";
  if (!message.empty()) {
    // The hint is shown only while firstRunHint is set. Clearing it keeps later connects silent,
    // but the function still returns, so no unit choice is offered.
    if (Shell().firstRunHint) {
      Shell().firstRunHint = false;
      ui::MessageBox(message +
                         "\n\nIf you intend to use this radio unit as part of a system,\nyou need to use the database "
                         "editor\nto select or create the intended system\nand then Activate the system.",
                     "Corvane", platform::kMbOk | platform::kMbIconInformation, this);
    }
    return;
  }
  sysdef::SetCurrentSystemModel(sysdef::ModelInSlot(sysdef::kSlotActivated));
  if (Identity().unitNotInSystem) ChooseForUnlistedUnit();
}

void CorvaneDlg::ChooseForUnlistedUnit() {
  dialogs::ActionChoiceDlg choice(this);
  choice.caption = "Unknown Unit connected  -  Options";
  choice.situationTitle = "SITUATION";
  choice.situationText = "Radio unit " + UnitInfo().unitEsn + " is not a part of the current activated system.";
  choice.AddChoice("Use the unit to Replace another unit in the activated system", 0);
  choice.AddChoice("Add the unit to the activated system now", 1);
  choice.AddChoice("Put the unit into a Queue to add to the activated system later", 2);
  if (Shell().queuedUnits) choice.AddChoice("Add the unit and Queued units to the activated system now", 3);
  // A dialog that does not end with OK gives -1. That matches no branch, so the mode stays cleared
  // and the function returns at the mode check.
  const int value = choice.DoModal() == ui::IDOK ? choice.resultValue : -1;
  sysdef::AutomationRecord& a = sysdef::Automation();
  a.mode = sysdef::kAutoNone;
  RadioUnitServices& services = radioServices_ ? *radioServices_ : DefaultRadioServices();
  std::array<std::string, 8> esns;
  if (value == 0) {
    // Card ESNs are read first; on failure nothing has been set, since the mode was already
    // cleared above.
    if (!services.ReadCardEsns(esns)) return;
    a.mode = sysdef::kAutoReplaceUnit;
    a.flags = 9;
    a.step = 1;
    a.text = UnitInfo().unitEsn;
    // The second text names the radio's model in its first three digits.
    esns[1] = esns[1].substr(0, 3);
    a.unitNumber = std::atoi(esns[1].c_str());
    // The ESNs are kept in a member so that unitData points at storage that outlives this call.
    radioCardEsns_ = esns;
    a.unitData = &radioCardEsns_;
  } else if (value >= 1 && value <= 3) {
    // Add-now uses the temporary transcript name; queue and add-with-queue use the queue name and
    // write with queue set.
    const std::string text = value == 1 ? "{FakeTempExpv3Import}" : "{FakeQueueExpv3Import}";
    a.text = text;
    if (!services.ReadCardEsns(esns)) return;
    std::string path;
    // A write result of 0 or less ends the choice. Queue only records that units are waiting and
    // returns without launching the editor.
    if (services.WriteRadioUnitTranscript(text, esns, value != 1, path) <= 0) return;
    if (value == 2) {
      Shell().queuedUnits = true;
      return;
    }
    // For an add, the sequence text becomes the transcript's path, replacing the name set above.
    a.text = path;
    a.mode = sysdef::kAutoAddRadioUnit;
    a.step = 0;
    if (value == 3) Shell().queuedUnits = false;
  }
  if (a.mode == sysdef::kAutoNone) return;
  sysdef::ResetEditTargets();
  LaunchIoConfigTool(1);
  // A sequence still set when the editor returns is ended here and the capture is checked.
  if (a.mode != sysdef::kAutoNone) {
    a.mode = sysdef::kAutoNone;
    CheckHostCapture(1);
  }
  // The unit is identified again on every path that reached the editor.
  IdentifyConnectedDevice();
}

void CorvaneDlg::LoadActivatedOnConnect() {
  sysdef::SystemCompiler* activated = sysdef::ModelInSlot(sysdef::kSlotActivated);
  if (!activated) return;
  sysdef::SetCurrentSystemModel(activated);
  // Loads only when nothing is loaded; the slot is read again afterwards because the model there
  // is replaced.
  if (activated->loadState == sysdef::kNothingLoaded) {
    SelectAndLoadSystem(sysdef::Activated().name, sysdef::Activated().version);
    // The load puts a fresh model in the slot: the one above is gone.
    activated = sysdef::ModelInSlot(sysdef::kSlotActivated);
    devicelink::ProblemSet(0, 7, activated && activated->unalignedMapFlag ? 1 : 0);
  }
}

// --- The editor ---

void CorvaneDlg::LaunchIoConfigTool(unsigned trigger) {
  // editorOpen_ keeps the timer from running sequences while the editor is open. captureChecked is
  // cleared so that the check after the loop runs unless ActOnLoadResult already did one.
  editorOpen_ = true;
  Shell().captureChecked = false;
  sysdef::AutomationRecord& a = sysdef::Automation();
  for (;;) {
    const IoConfigToolResult result = editorRunner_(this, trigger);
    devicelink::LogText(EditorResultLogLine(trigger, result));
    bool acted = false;
    // Models reload when the editor found a system or named none. ActOnLoadResult runs only
    // outside a sequence, or when the sequence's flags ask to program the host.
    if (result.systemFound || result.requestedName.empty()) {
      int lastLoad = -1;
      ReloadModelsAfterEditor(result, &lastLoad);
      if (a.mode == sysdef::kAutoNone || (a.flags & sysdef::kAutoFlagProgramHost))
        acted = ActOnLoadResult(result, lastLoad);
    }
    // An auto update whose files loaded goes back to the editor for its next
    // steps; only then, so an editor that leaves the step alone cannot keep
    // the launcher going round.
    if (!(acted && a.mode == sysdef::kAutoUpdateFiles && a.step == 1)) break;
  }
  CheckActivatedInDatabase(false);
  if (sysdef::SystemCompiler* host = sysdef::ModelInSlot(sysdef::kSlotHost)) {
    HostArchives().ListHostArchives(*host);
    const int comparison = HostArchives().CheckHostArchive(*host);
    // The capture is checked here only if it was not checked during this launch, the comparison is
    // non-negative, and its 0x70 bits equal 0x60. An update sequence is then ended.
    if (!Shell().captureChecked && comparison >= 0 && (comparison & 0x70) == 0x60) {
      CheckHostCapture(1);
      if (a.mode == sysdef::kAutoUpdateFiles) a.mode = sysdef::kAutoNone;
    }
  }
  ApplyButtonRoles();
  editorOpen_ = false;
}

void CorvaneDlg::ReloadModelsAfterEditor(const IoConfigToolResult& result, int* lastLoad) {
  int& mask = sysdef::ReloadMask();
  // Only the three slot bits of the mask are kept, and the activated bit is added when the editor
  // asks for that slot's reload.
  mask &= sysdef::kReloadActivated | sysdef::kReloadHost | sysdef::kReloadThird;
  int working = mask | (result.reloadRequested[1] ? sysdef::kReloadActivated : 0);
  // Slot ids double as mask bits. Pass 0 marks the reload flags and refreshes the labels; pass 1
  // clears each slot's bit from working and loads. The third slot comes first and the activated
  // slot last.
  const int order[3] = {sysdef::kSlotThird, sysdef::kSlotHost, sysdef::kSlotActivated};
  for (int pass = 0; pass < 2; ++pass) {
    for (int slot : order) {
      if (!(working & slot)) continue;
      if (pass == 1) working &= ~slot;
      sysdef::SystemCompiler* model = sysdef::EnsureModelInSlot(slot);
      sysdef::SetCurrentSystemModel(model);
      // reloadFlag only accumulates: the editor's general request or a model that is not loaded
      // sets it, and a flag already set stays set. A slot without the flag is skipped in both
      // passes.
      model->reloadFlag |= static_cast<uint8_t>((result.reloadRequested[0] ? 1 : 0) |
                                                (model->loadState != sysdef::kLoaded ? 1 : 0));
      if (!model->reloadFlag) continue;
      model->systemName = result.requestedName;
      model->systemVersion = result.requestedVersion;
      int loaded = 0;
      if (pass == 1) {
        loaded = SelectAndLoadSystem(result.requestedName, result.requestedVersion);
        *lastLoad = loaded;
        devicelink::LogText("((Reload " + std::to_string(slot) + " " + result.requestedName + ":" +
                            result.requestedVersion + "=" + std::to_string(loaded) + "))\r\n");
        // Quiet loading is switched on after the first load, so later loads in the loop are quiet,
        // and it is switched off once the loop ends.
        sysdef::QuietModelLoad() = true;
      }
      if (slot == sysdef::kSlotHost) {
        ShowHostSystem();
      } else if (slot == sysdef::kSlotActivated) {
        if (pass == 0) {
          RefreshActivatedSystem(-1);
        } else {
          sysdef::Activated().selectResult = loaded;
          if (result.reloadRequested[0])
            for (uint16_t bit : {4, 5, 6}) devicelink::ProblemSet(4, bit, 0);
          RefreshActivatedSystem(1);
          // The profile keeps the requested name and version as the current system.
          platform::AppProfile().WriteString("TavixDCP", "CurrentSystem", result.requestedName);
          platform::AppProfile().WriteString("TavixDCP", "CurrentVersion", result.requestedVersion);
        }
      }
    }
  }
  sysdef::QuietModelLoad() = false;
}

bool CorvaneDlg::ActOnLoadResult(const IoConfigToolResult& result, int lastLoad) {
  // -1 means nothing was loaded in pass 1, so there is nothing to act on.
  if (lastLoad < 0) return false;
  int located = lastLoad;
  if (located == sysdef::kNoSystemsFolder) {
    ui::MessageBox("Cannot load specified tavix system because the Tavix systems repository has not yet been created.",
                   "Error", platform::kMbOk, this);
    return false;
  }
  // Below a found version folder, a requested name is reported as an error. With no name, the
  // activated system is selected instead, and its result decides.
  if (located < sysdef::kVersionFolderFound) {
    if (!result.requestedName.empty()) {
      ui::MessageBox("Can't find files to load the specified version of tavix system:\n\n" + result.requestedName +
                         "\n" + result.requestedVersion + "\n\nPlease Activate it again to regenerate the system files.",
                     "Error", platform::kMbOk, this);
      return false;
    }
    sysdef::SystemCompiler* activated = sysdef::ModelInSlot(sysdef::kSlotActivated);
    if (!activated) return false;
    located = activated->SelectSystem(sysdef::Activated().name, sysdef::Activated().version, false);
    if (located < sysdef::kVersionFolderFound) return false;
  }
  // Marking the capture as checked makes LaunchIoConfigTool skip its own check after the loop.
  Shell().captureChecked = true;
  CheckHostCapture(1);
  const DeviceType linkType = devicelink::LinkLinkType();
  if (linkType == DeviceType::Radio || linkType == DeviceType::DcpRadio) IdentifyConnectedDevice();
  // Moving an update sequence to step 1 is what sends LaunchIoConfigTool round again.
  if (sysdef::Automation().mode == sysdef::kAutoUpdateFiles) sysdef::Automation().step = 1;
  return true;
}

void CorvaneDlg::OnEditSystems() {
  sysdef::ResetEditTargets();
  sysdef::Automation().flags = 0;
  LaunchIoConfigTool(0);
  UpdateConnectionState();
}

void CorvaneDlg::OnReloadSystem() {
  sysdef::SystemCompiler* model = sysdef::CurrentSystemModel();
  if (!model || model->systemName.empty()) return;
  sysdef::SystemCompiler::Reload(CaptureLinkOfUnit());
  ApplyButtonRoles();
}

int CorvaneDlg::OnReopenEditor() {
  sysdef::AutomationRecord& a = sysdef::Automation();
  a.flags = 0;
  // A route-table sequence resumes the import at step 10; anything else starts at 0. The mode then
  // becomes transcript import.
  a.step = a.mode == sysdef::kAutoLoadRouteTable ? 10 : 0;
  a.mode = sysdef::kAutoImportTranscript;
  sysdef::EditSource() = 4;
  sysdef::ReloadMask() = sysdef::kReloadThird;
  LaunchIoConfigTool(8);
  return 0;
}

bool CorvaneDlg::CheckActivatedInDatabase(bool showMessage) {
  Shell().activatedInDatabase = false;
  // Problem bits 3 to 6 of group 4 are cleared before the check sets the one it reports. Bit 3 is
  // set again when the activated system's last select fell below a found version folder.
  for (uint16_t bit : {3, 4, 5, 6}) devicelink::ProblemSet(4, bit, 0);
  const ActivatedCheck check = CheckActivatedSystem(sysdef::Activated().name, sysdef::Activated().version);
  Shell().activatedInDatabase = check.inDatabase;
  if (check.problemBit >= 0) devicelink::ProblemSet(4, static_cast<uint16_t>(check.problemBit), 1);
  if (sysdef::Activated().selectResult < sysdef::kVersionFolderFound) devicelink::ProblemSet(4, 3, 1);
  if (showMessage && !check.message.empty())
    ui::MessageBox(check.message, "Corvane", platform::kMbOk | platform::kMbIconInformation, this);
  return check.inDatabase;
}

// --- The timer ---

void CorvaneDlg::OnTimer(int id) {
  if (id != timerId_) return;
  ++timerTicks_;
  // The link is followed only outside a connect and once a connection state has been shown
  // (shownConnected_ >= 0).
  if (!connecting_ && shownConnected_ >= 0) FollowLink();
  // The timer runs on inside modal loops. timerBusy_ keeps a later tick from re-entering the
  // switch while a step runs, and editorOpen_ does the same while the editor is open.
  if (timerBusy_ || editorOpen_) return;
  timerBusy_ = true;
  sysdef::AutomationRecord& a = sysdef::Automation();
  switch (a.mode) {
    case sysdef::kAutoProgramCapture:
      // A capture sequence at any step other than 0 or done is ended on the next tick.
      if (a.step != 0 && a.step != sysdef::kAutoStepCaptureDone) sysdef::EndAutomationSequence();
      break;
    case sysdef::kAutoUpdateFiles:
      if (a.step == 0) {
        // Step 1 is set before the editor launches, so a later tick does not launch it again.
        a.step = 1;
        // An empty reload mask falls back to the third slot.
        if (sysdef::ReloadMask() == 0) sysdef::ReloadMask() = sysdef::kReloadThird;
        LaunchIoConfigTool(6);
      } else if (a.step == 4) {
        AdvanceAutoUpdate();
      } else if (a.step == 6) {
        sysdef::EndAutomationSequence();
      }
      break;
    case sysdef::kAutoImportHostArchive:
      if (a.step == 0) {
        a.step = 1;
        sysdef::EditSource() = sysdef::kEditHost;
        sysdef::ReloadMask() = sysdef::kReloadThird;
        // The third model is marked unloaded so that ReloadModelsAfterEditor sets its reload flag.
        if (sysdef::SystemCompiler* third = sysdef::ModelInSlot(sysdef::kSlotThird))
          third->loadState = sysdef::kNothingLoaded;
        LaunchIoConfigTool(7);
      }
      break;
    case sysdef::kAutoLoadRouteTable:
      // The route table opens only once the sequence is past step 10.
      if (a.step > 10) launcher_(this, RoleAction::OpenRouteTable);
      break;
    default:
      break;
  }
  timerBusy_ = false;
}

// Any dialog or worker may release the link: the caption, Connect and the
// role buttons follow the state the link is really in. The timer runs on in
// a feature's modal loop, and a worker of that feature that holds the port
// may be closing and reopening it: its open flag says nothing about the link
// then, and taking it for a loss would reset the Kestrum mode of a link that
// is still up. So only a free port is asked, and it is kept while the window
// follows, so that no worker changes the link under it.
void CorvaneDlg::FollowLink() {
  const devicelink::FreePortGuard port;
  if (!port.Free()) return;
  // Only a mismatch between the link and what the window last showed triggers an update.
  if (devicelink::CommsIsConnected() != (shownConnected_ == 1)) UpdateConnectionState();
}

void CorvaneDlg::AdvanceAutoUpdate() {
  // Leaves step 4 first, so the timer does not take its step-4 branch again.
  sysdef::Automation().step = 5;
  sysdef::SystemCompiler* current = sysdef::CurrentSystemModel();
  if (!current || current->loadState != sysdef::kLoaded) {
    ui::MessageBox("Auto Update failed!\n\nUpdated files for system could not be found.\n", "Auto Update",
                   platform::kMbOk | platform::kMbIconWarning, this);
    sysdef::EndAutomationSequence();
    return;
  }
  // When problem bit 1 of group 4 is set, the activated system is reloaded quietly and the earlier
  // current model is restored.
  if (devicelink::ProblemTest(4, 1)) {
    sysdef::SetCurrentSystemModel(sysdef::EnsureModelInSlot(sysdef::kSlotActivated));
    sysdef::QuietModelLoad() = true;
    sysdef::Activated().selectResult = SelectAndLoadSystem(sysdef::Activated().name, sysdef::Activated().version);
    RefreshActivatedSystem(1);
    sysdef::SetCurrentSystemModel(current);
  }
  std::string message = "System files have been updated.";
  bool ask = false;
  if (devicelink::CommsIsConnected()) {
    // Reprogramming is offered when the activated system is the host's, or when the device is not
    // a v3 host; otherwise it is offered only when the reload covered just the activated slot.
    // Without a connection, only the plain message is shown.
    if (sysdef::Activated().name == Identity().hostSystemName ||
        devicelink::LinkDeviceType() != DeviceType::HostV3) {
      message += "\nCaptured system in the host should be reprogrammed for new version.\n\nUpdate now?\n";
      ask = true;
    } else if (sysdef::ReloadMask() == sysdef::kReloadActivated) {
      message += "\nWould you like to program the updated Activated system into the host?\n";
      ask = true;
    }
    if (ask) {
      if (ui::MessageBox(message, "Auto Update", platform::kMbYesNo | platform::kMbIconQuestion, this) == ui::IDYES) {
        sysdef::AutomationRecord& a = sysdef::Automation();
        a.mode = sysdef::kAutoProgramCapture;
        a.flags = 0;
        a.step = 0;
        // A yes starts the capture sequence at step 0 and programs the host at once; the sequence
        // is ended below on every path.
        ProgramHostCapture();
      }
    } else {
      ui::MessageBox(message, "Auto Update", platform::kMbOk | platform::kMbIconInformation, this);
    }
  } else {
    ui::MessageBox(message, "Auto Update", platform::kMbOk | platform::kMbIconInformation, this);
  }
  sysdef::EndAutomationSequence();
}

}  // namespace app
