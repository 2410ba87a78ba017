// The main dialog's host actions: the capture decision for a connected v3
// host and the choice the user makes there, programming and clearing the
// capture, and the setup of a DCP radio.
#include <cstdio>

#include "app/corvane_dlg.h"
#include "app/database_checks.h"
#include "app/host_archives.h"
#include "app/identification.h"
#include "app/shell_state.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "devicelink/shared/problem_table.h"
#include "dialogs/action_choice_dlg.h"
#include "sysdef/state/activated_system.h"
#include "sysdef/state/automation.h"
#include "sysdef/state/files_version_state.h"
#include "sysdef/host/host_capture_decision.h"
#include "sysdef/state/model_slots.h"
#include "sysdef/model/system_compiler.h"
#include "ui/interaction.h"

namespace app {

namespace {

// The archive import flags of each choice that fetches the host's archive.
unsigned ImportFlagsOf(int value) {
  // The four named choices get their own flags. Every other value gets 0x33, including
  // kCaptureLoadForMonitor and kCaptureLoadActivatedFiles, which RunCaptureChoice also sends here.
  switch (value) {
    case sysdef::kCaptureImportFromHost: return 0x21;
    case sysdef::kCaptureReplaceInDatabase: return 0x11;
    case sysdef::kCaptureImportActivated: return 0x19;
    case sysdef::kCaptureUpdateInHost: return 0x73;
    default: return 0x33;  // load data for monitoring, load the activated system's files
  }
}

// Keep leaves the bit in problem table 0 untouched. Set writes 1, and any other change writes 0.
void ApplyProblem(uint16_t bit, sysdef::ProblemChange change) {
  if (change != sysdef::ProblemChange::Keep)
    devicelink::ProblemSet(0, bit, change == sysdef::ProblemChange::Set ? 1 : 0);
}

}  // namespace

// Returns 0 when no v3 host is connected or the decision has no situation to show. Returns 1 when
// the automation flag programs the host or the user picks a value from 1 to 10. Returns -1 on
// cancel or for any other value.
int CorvaneDlg::CheckHostCapture(unsigned trigger) {
  if (devicelink::LinkDeviceType() != devicelink::DeviceType::HostV3 || !devicelink::CommsIsConnected()) return 0;
  const IdentityState& id = Identity();
  const sysdef::ActivatedSystem& activated = sysdef::Activated();
  sysdef::CaptureDecisionInput in;
  sysdef::SystemCompiler* activatedModel = sysdef::ModelInSlot(sysdef::kSlotActivated);
  // The select result is written back to Activated().selectResult. When the system is found but
  // its name differs from the host's, kLocatedOtherSystem is added to the result. `same` is set
  // only when the names match.
  if (!activated.name.empty() && activatedModel) {
    in.located = activatedModel->SelectSystem(activated.name, activated.version, false);
    sysdef::Activated().selectResult = in.located;
    if (in.located >= 0) {
      if (activated.name != id.hostSystemName)
        in.located += sysdef::kLocatedOtherSystem;
      else
        in.same = activated.version == id.hostSystemVersion;
    }
  }
  // The host slot is created if it is empty. hostFiles is true only when the select finds the
  // version folder with an archive.
  sysdef::SystemCompiler* host = sysdef::EnsureModelInSlot(sysdef::kSlotHost);
  in.hostFiles = host->SelectSystem(id.hostSystemName, id.hostSystemVersion, false) ==
                 sysdef::kVersionFolderWithArchive;
  in.hostHasSystem = !id.hostSystemName.empty();

  // The host's own archive list is preferred. When no list is read, the user database is searched
  // instead, and a failed search gives a comparison of -1.
  in.archiveListRead = HostArchives().ListHostArchives(*host) >= 0;
  if (in.archiveListRead) {
    in.comparison = HostArchives().CheckHostArchive(*host);
  } else {
    const DatabaseLookup found = FindHostSystemInDatabase(id.hostSystemName, id.hostSystemVersion, "", "");
    in.comparison = found.failed ? -1 : found.word;
  }
  in.archiveChosen = host->hostArchiveIndex >= 0;

  sysdef::AutomationRecord& a = sysdef::Automation();
  // This automation path programs at once without a dialog. Because it returns here, the problem
  // bits below are not updated on this path.
  if (a.flags & sysdef::kAutoFlagProgramHost) {
    devicelink::LogText("ProgHost");
    RunCaptureChoice(sysdef::EditSource() == sysdef::kEditHost ? sysdef::kCaptureUpdateInHost
                                                               : sysdef::kCaptureProgramDatabaseVersion);
    return 1;
  }

  in.activatedVersion = activated.version;
  in.hostVersion = id.hostSystemVersion;
  in.exportMatch = Shell().captureExportMatch;
  in.programMatch = Shell().captureProgramMatch;
  in.hostMatch = Shell().captureHostMatch;
  in.sequenceRunning = a.mode != sysdef::kAutoNone;
  in.v1Capture = (Health().checkFlags & 0x10) != 0;
  in.noCaptureProblemSet = devicelink::ProblemTest(0, 0) != 0;
  // The lambda holds `id` by reference, so it relies on Identity()'s state outliving the decision
  // call. When it is called, it makes the host model current before selecting.
  in.selectHostSystem = [host, &id] {
    sysdef::SetCurrentSystemModel(host);
    return host->SelectSystem(id.hostSystemName, id.hostSystemVersion, false);
  };
  const sysdef::CaptureDecision decision = sysdef::DecideHostCapture(in);
  // Problem bits 0 and 8 are applied before the situation check, so they change even when no
  // dialog follows.
  ApplyProblem(0, decision.noCapture);
  ApplyProblem(8, decision.outOfDate);
  if (decision.situation.empty()) return 0;

  devicelink::LogText(decision.situation);
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, " %d:%d %d.%d.%d.%X.%u %d ", host->locatedResult,
                activatedModel ? activatedModel->locatedResult : 0, in.hostHasSystem ? 1 : 0, in.located,
                in.hostFiles ? 1 : 0, static_cast<unsigned>(decision.comparison), trigger, decision.differences);
  devicelink::LogText("HvP " + id.hostSystemVersion + ":" + activated.version + numbers + id.hostSystemName + ":" +
                      activated.name + " ");

  dialogs::ActionChoiceDlg choice(this);
  choice.caption = decision.caption;
  choice.situationTitle = decision.title;
  choice.situationText = decision.situation;
  for (const auto& [value, text] : decision.choices) choice.AddChoice(text.c_str(), value);
  choice.defaultValue = decision.preselected;
  choice.showCancel = decision.showCancel;
  // Any close other than OK returns -1 and runs no choice.
  if (choice.DoModal() != ui::IDOK) return -1;
  const int value = choice.resultValue;
  devicelink::LogText("=" + std::to_string(static_cast<unsigned>(value)) + "\r\n");
  RunCaptureChoice(value);
  return value >= 1 && value <= 10 ? 1 : -1;
}

void CorvaneDlg::RunCaptureChoice(int value) {
  sysdef::SystemCompiler* host = sysdef::EnsureModelInSlot(sysdef::kSlotHost);
  // Sets the edit source and the reload mask, starts the program-capture sequence with its flags
  // and step cleared, and opens blackbox 1. ProgramHostCapture closes that blackbox on both of its
  // paths.
  auto program = [&](int editSource, int reloadMask) {
    sysdef::EditSource() = editSource;
    sysdef::ReloadMask() = reloadMask;
    sysdef::AutomationRecord& a = sysdef::Automation();
    a.mode = sysdef::kAutoProgramCapture;
    a.flags = 0;
    a.step = 0;
    devicelink::BlackboxCreate(1, "Crash while Writing to Host");
    ProgramHostCapture();
  };
  switch (value) {
    case sysdef::kCaptureImportFromHost:
    case sysdef::kCaptureReplaceInDatabase:
    case sysdef::kCaptureImportActivated:
    case sysdef::kCaptureLoadForMonitor:
    case sysdef::kCaptureLoadActivatedFiles:
      FetchAndQueueHostArchive(this, *host, ImportFlagsOf(value));
      break;
    case sysdef::kCaptureProgramDatabaseVersion:
      // A non-empty candidate stamp replaces the host model's version before the host is
      // programmed.
      if (!LastCandidateStamp().empty()) host->systemVersion = LastCandidateStamp();
      program(sysdef::kEditHost, sysdef::kReloadHost);
      break;
    case sysdef::kCaptureUpdateInHost:
      // The host is programmed directly only when its files are this version's folder with an
      // archive. Otherwise the archive is fetched with flags 0x73, as the imports are.
      if (host->locatedResult == sysdef::kVersionFolderWithArchive &&
          sysdef::FilesVersionState() == sysdef::kFilesThisVersion)
        program(sysdef::kEditHost, sysdef::kReloadHost);
      else
        FetchAndQueueHostArchive(this, *host, ImportFlagsOf(value));
      break;
    case sysdef::kCaptureStoreActivated:
      program(sysdef::kEditActivated, sysdef::kReloadHost);
      break;
    // Both the activated and the host models are marked for reload, and the configuration tool
    // runs with trigger 3.
    case sysdef::kCaptureActivateHostSystem: {
      sysdef::AutomationRecord& a = sysdef::Automation();
      a.mode = sysdef::kAutoActivateHostSystem;
      a.flags = 9;
      sysdef::EditSource() = sysdef::kEditHost;
      sysdef::ReloadMask() = sysdef::kReloadActivated | sysdef::kReloadHost;
      LaunchIoConfigTool(3);
      break;
    }
    case sysdef::kCaptureOpenEditor:
      sysdef::ResetEditTargets();
      sysdef::Automation().flags = 0;
      LaunchIoConfigTool(4);
      break;
    default:
      break;
  }
}

// A capture that could not be built is never sent: says why instead and
// returns true.
bool CorvaneDlg::RefuseUnbuiltCapture(const sysdef::SystemCompiler* model) {
  // A null model or one without capture packets is refused. The message uses the model's own
  // captureProblem when it has one.
  if (model && !model->capturePackets.empty()) return false;
  const std::string why = model && !model->captureProblem.empty() ? model->captureProblem
                                                                   : std::string("No capture has been built for the system.");
  devicelink::LogText("((ProgramHostCapture refused: " + why + "))\r\n");
  ui::MessageBox("Cannot program capture into host.\n\n" + why, "Error", platform::kMbOk | platform::kMbIconWarning,
                 this);
  return true;
}

void CorvaneDlg::ProgramHostCapture() {
  // The model is taken from the host slot when EditSource is kEditHost, and from the activated
  // slot otherwise.
  sysdef::SystemCompiler* model = sysdef::ModelInSlot(
      sysdef::EditSource() == sysdef::kEditHost ? sysdef::kSlotHost : sysdef::kSlotActivated);
  sysdef::SetCurrentSystemModel(model);
  if (RefuseUnbuiltCapture(model)) {
    devicelink::BlackboxClose(1);
    // Nothing will be programmed: the sequence that waited for it ends.
    if (sysdef::Automation().mode == sysdef::kAutoProgramCapture) sysdef::EndAutomationSequence();
    UpdateConnectionState();
    return;
  }
  // Marks 1 and 2 record in blackbox 1 that the launch started and that it returned, before the
  // blackbox is closed.
  devicelink::BlackboxMark(1, 1);
  launcher_(this, RoleAction::ProgramHostCapture);
  devicelink::BlackboxMark(1, 2);
  devicelink::BlackboxClose(1);
  // The abort flag is cleared after the launch so that a later link operation does not start
  // aborted.
  devicelink::CommsAbortFlag().store(0);
  UpdateConnectionState();
}

void CorvaneDlg::OnHostCaptureButton() {
  // Hosts other than v3 get the clear action instead of programming.
  if (devicelink::LinkDeviceType() != devicelink::DeviceType::HostV3) {
    ClearHostCapture();
    return;
  }
  std::string question;
  sysdef::SystemCompiler* activated = sysdef::ModelInSlot(sysdef::kSlotActivated);
  if (!activated || activated->locatedResult < sysdef::kVersionFolderFound) {
    question = "Cannot program capture into host because no tavix system is loaded in Corvane.\n\nChoose a system "
               "from the database now?";
  } else if (activated->loadState != sysdef::kLoaded) {
    // One load attempt is made, then the slot is read again because the load can replace its
    // model.
    LoadActivatedOnConnect();
    activated = sysdef::ModelInSlot(sysdef::kSlotActivated);
    if (!activated || activated->loadState != sysdef::kLoaded)
      question = "Cannot program capture into host because Corvane failed to loaded it.\n\nUpdate it or Choose "
                 "another system from the database now?";
  }
  if (!question.empty()) {
    if (ui::MessageBox(question, "Error", platform::kMbYesNo | platform::kMbIconQuestion, this) == ui::IDYES) {
      sysdef::ResetEditTargets();
      sysdef::Automation().flags = 0;
      LaunchIoConfigTool(5);
    } else if (!devicelink::Comms().advancedMode) {
      return;
    }
  }
  // A loaded system whose capture could not be built has nothing to program.
  activated = sysdef::ModelInSlot(sysdef::kSlotActivated);
  if (activated && activated->loadState == sysdef::kLoaded && RefuseUnbuiltCapture(activated)) return;
  launcher_(this, RoleAction::ProgramHostCapture);
}

int CorvaneDlg::ClearHostCapture() {
  // A non-zero result from the connection check is returned unchanged. A non-Yes answer is also
  // returned, and No is the default button.
  if (const int refused = devicelink::CommsCheckConnected(); refused != 0) return refused;
  const int answer = ui::MessageBox("Delete capture in Host\nAre you sure?", "Confirm",
                                    platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2, this);
  if (answer != ui::IDYES) return answer;
  {
    devicelink::LinkSession link;
    static_cast<void>(link.Flush());
    static_cast<void>(link.WriteChar('\r'));
    if (link.Send("host capture clear", devicelink::SendFlag::Echo) == devicelink::LinkResult::Ok)
      static_cast<void>(link.WaitOk(2500));
  }
  UpdateConnectionState();
  return 0;
}

void CorvaneDlg::OpenRadioSetup() {
  LogSystemDetails();
  devicelink::CommsAbortFlag().store(0);
  // The output list is cleared first, so a link that is not a DCP radio, or one older than
  // kFirstVersionWithOutputList, opens the setup with an empty list. System details are logged
  // before and after the setup.
  radioOutputs_ = devicelink::RadioOutputList{};
  if (devicelink::LinkLinkType() == devicelink::DeviceType::DcpRadio &&
      UnitInfo().versionNumber >= devicelink::kFirstVersionWithOutputList) {
    devicelink::LinkSession link;
    radioOutputs_ = devicelink::ReadRadioOutputs(link);
  }
  launcher_(this, RoleAction::OpenRadioSetup);
  UpdateConnectionState();
  LogSystemDetails();
}

}  // namespace app
