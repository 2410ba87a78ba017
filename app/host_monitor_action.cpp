// The hosts' "&Monitor": the two-wire and v1 monitors as they are, and for a
// v3 host the model that full monitoring needs, or the user's way round its
// absence (import the host's archive, or monitor in limited mode).
#include "app/corvane_dlg.h"
#include "app/host_archives.h"
#include "app/identification.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_state.h"
#include "devicelink/shared/problem_table.h"
#include "dialogs/action_choice_dlg.h"
#include "monitor/dcp/monitor_tavix_dcp_dlg.h"
#include "platform/paths.h"
#include "app/shell_state.h"
#include "sysdef/state/activated_system.h"
#include "sysdef/state/automation.h"
#include "sysdef/state/control_mode.h"
#include "sysdef/host/host_capture_decision.h"
#include "sysdef/state/model_slots.h"
#include "sysdef/model/system_compiler.h"
#include "ui/interaction.h"

namespace app {

namespace {

// These are the values of run.mode, which the monitor receives as limitedMode: full is the
// starting value, and it drops to limited only when the user agrees below.
constexpr int kMonitorFull = -1;
constexpr int kMonitorLimited = 0;

// The monitor options' values.
enum MonitorChoice : int { kImportHost = 0, kLoadForMonitor = 1, kLimited = 2, kNothing = 3, kReplaceInDatabase = 4 };

// Maps the chosen option to the flags of the queued archive import. Load-for-monitor and replace
// each have their own value; import and any other option get 0.
unsigned MonitorImportFlags(int value) {
  switch (value) {
    case kLoadForMonitor: return 0x13;
    case kReplaceInDatabase: return 0x10;
    default: return 0;
  }
}

}  // namespace

// The v3 monitor with what it needs of the main dialog's state copied in;
// the detail mode it closes with is the switch the host settings follow.
void RunDcpMonitor(ui::Dialog* parent, HostMonitorRun& run) {
  // Values are copied into the setup before the dialog opens; the model goes in as the current
  // model pointer.
  monitor::DcpMonitorSetup setup;
  setup.limitedMode = run.mode;
  setup.hostSystemName = run.systemName;
  setup.hostSystemVersion = run.systemVersion;
  setup.model = sysdef::CurrentSystemModel();
  setup.systemIsV3 = devicelink::Comms().isV3System;
  setup.unitVersionText = UnitInfo().unitVersion;
  setup.unitVersionWord = UnitInfo().versionNumber;
  setup.unitVersionNumber = static_cast<uint32_t>(UnitInfo().versionCode);
  setup.hostCheckFlags = Health().checkFlags;
  setup.appearance = devicelink::Comms().appearance;
  setup.advanced = devicelink::Comms().advancedMode;
  // A host that passes the identification's v3 test has the controller
  // statistics ("show stats") the monitor reads.
  setup.hostStatistics = Identity().hostIsV3;
  setup.controlMode = sysdef::ControlModes().controlMode.load();
  setup.activatedName = sysdef::Activated().name;
  setup.activatedVersion = sysdef::Activated().version;
  // An empty program folder in the shell state falls back to the platform's.
  setup.programFolder = Shell().programFolder.empty() ? platform::ProgramFolder() : Shell().programFolder;
  monitor::MonitorTavixDCPDlg dlg(parent, std::move(setup));
  dlg.DoModal();
  // DetailMode is read after the dialog has closed; the caller writes it to the comms settings.
  run.extendedOptions = dlg.DetailMode();
}

// Makes the host slot's model current and sets the quiet-load flag before loading the identified
// system. OnMonitorHost ignores the returned value and reads the host slot again after each call.
int CorvaneDlg::LoadHostModelForMonitor() {
  sysdef::SetCurrentSystemModel(sysdef::EnsureModelInSlot(sysdef::kSlotHost));
  sysdef::QuietModelLoad() = true;
  return SelectAndLoadSystem(Identity().hostSystemName, Identity().hostSystemVersion);
}

void CorvaneDlg::OnMonitorHost() {
  const devicelink::DeviceType linkType = devicelink::LinkLinkType();
  const devicelink::DeviceType deviceType = devicelink::LinkDeviceType();
  // Two-wire hosts, and v1 links to v1 devices, have their own monitors and skip every model check
  // below. Any other device that is not a v3 returns at once.
  if (linkType == devicelink::DeviceType::TwoWireHost ||
      (linkType == devicelink::DeviceType::HostV1 && deviceType == devicelink::DeviceType::HostV1)) {
    if (linkType == devicelink::DeviceType::TwoWireHost)
      RunTwoWireMonitor(this);
    else
      launcher_(this, RoleAction::OnMonitorHost);
    UpdateConnectionState();
    return;
  }
  if (deviceType != devicelink::DeviceType::HostV3) return;

  int mode = kMonitorFull;
  // The reload mask and the edit source point at the host before any load below.
  sysdef::ReloadMask() = sysdef::kReloadHost;
  sysdef::EditSource() = sysdef::kEditHost;
  sysdef::SystemCompiler* host = sysdef::EnsureModelInSlot(sysdef::kSlotHost);
  sysdef::SetCurrentSystemModel(host);
  // A model that is not located to a version folder, or not loaded, is loaded once up front. The
  // slot is read again afterwards, since a load puts a fresh model in the slot.
  if (host->locatedResult < sysdef::kVersionFolderFound || host->loadState != sysdef::kLoaded)
    LoadHostModelForMonitor();
  host = sysdef::ModelInSlot(sysdef::kSlotHost);

  // There are three cases. If the version folder was found, with or without an archive, only a
  // missing system tree needs another load. If there is no folder and no host archive, the user
  // may accept limited mode. If the host holds an archive, the options dialog offers import, load
  // or limited mode.
  if (host->locatedResult == sysdef::kVersionFolderFound || host->locatedResult == sysdef::kVersionFolderWithArchive) {
    if (!host->systemTree) {
      LoadHostModelForMonitor();
      // A load that leaves an automatic sequence running ends this action without opening the
      // monitor.
      if (sysdef::Automation().mode != sysdef::kAutoNone) return;
    }
  } else if (host->hostArchiveIndex < 0) {
    if (ui::MessageBox("Cannot find information needed for detailed monitoring of system in host.\n\nYou may need to "
                       "import or re-activate the system in the database\nor Read Capture from host into the "
                       "database.\n\nWould you like to monitor the system in Limited mode instead?",
                       "Warning", platform::kMbYesNo | platform::kMbIconQuestion, this) != ui::IDYES)
      return;
    mode = kMonitorLimited;
  } else {
    // backupOnly holds when the identification has no system name or no version. It drops the load
    // option and replaces the situation text.
    const bool backupOnly = Identity().hostSystemName.empty() || Identity().hostSystemVersion.empty();
    // v1Capture, set when 0x10 is in the check flags, changes only the texts; the option values
    // stay the same.
    const bool v1Capture = (Health().checkFlags & 0x10) != 0;
    const bool inDatabase = (host->hostArchiveComparison & sysdef::kComparisonInDatabase) != 0;
    dialogs::ActionChoiceDlg choice(this);
    choice.caption = "Monitor Host  -  Options";
    choice.situationTitle = "PROBLEM";
    choice.showCancel = true;
    choice.situationText = "Corvane cannot find the information needed for detailed monitoring of the system in host.";
    if (v1Capture)
      choice.situationText +=
          "\nHost was last operating using a v1 capture, but it also contains a backup of an older v3 system.";
    else if (backupOnly)
      choice.situationText = "Host does not have a valid system capture, but it contains a backup of a system.";
    if (inDatabase)
      choice.AddChoice(v1Capture ? "Replace version in the Database with v3 backup version"
                                 : "Replace version in the Database with version from Host",
                       kReplaceInDatabase);
    else
      choice.AddChoice(v1Capture ? "Import the v3 backup system from Host into Database" : "Import Host system into Database",
                       kImportHost);
    if (!backupOnly)
      choice.AddChoice(v1Capture ? "Load data from Host's v3 backup and use it to try to Monitor"
                                 : "Load data from Host so can Monitor without Limited mode",
                       kLoadForMonitor);
    choice.AddChoice("Monitor in Limited mode (without access to I/Os)", kLimited);
    choice.AddChoice("Don't do anything now", kNothing);
    // Anything but OK returns with nothing done.
    if (choice.DoModal() != ui::IDOK) return;
    const int value = choice.resultValue;
    // Logs the problem text and the chosen value, for example "((Prob: ...=>2))" when limited mode
    // is chosen.
    devicelink::LogText("\r\n((Prob: " + choice.situationText + "=>" + std::to_string(value) + "))\r\n");
    if (value == kNothing || value < 0) return;
    if (value == kLimited) {
      mode = kMonitorLimited;
    } else {
      // Import, load and replace all fetch the host's archive first. When the fetch returns 1, the
      // import is queued with the option's flags, the problem bit is set, and the action ends
      // without monitoring. Any other fetch result goes on to load the host model.
      if (HostArchives().FetchHostArchive(*host, ImportArchiveFile()) == 1) {
        host->QueueArchiveImport(ImportArchiveFile(), MonitorImportFlags(value));
        devicelink::ProblemSet(0, 4, 0);
        return;
      }
      LoadHostModelForMonitor();
      host = sysdef::ModelInSlot(sysdef::kSlotHost);
      // Only a model located with its archive counts as loaded. Otherwise the failed option's text
      // is found by its value among the choices and shown in the question.
      if (host->locatedResult != sysdef::kVersionFolderWithArchive) {
        std::string chosen;
        for (int i = 0; i < choice.choiceCount; ++i)
          if (choice.choiceValues[static_cast<std::size_t>(i)] == value)
            chosen = choice.choiceTexts[static_cast<std::size_t>(i)];
        if (ui::MessageBox("Failed in attempt to\n" + chosen +
                               "\n\nWould you like to monitor the system in Limited mode instead?",
                           "Warning", platform::kMbYesNo | platform::kMbIconWarning, this) != ui::IDYES)
          return;
        mode = kMonitorLimited;
      }
    }
  }

  // The problem bit follows the host model's unaligned-map flag before the monitor runs.
  if (sysdef::SystemCompiler* model = sysdef::ModelInSlot(sysdef::kSlotHost))
    devicelink::ProblemSet(0, 7, model->unalignedMapFlag ? 1 : 0);
  HostMonitorRun run;
  run.mode = mode;
  run.systemName = Identity().hostSystemName;
  run.systemVersion = Identity().hostSystemVersion;
  run.extendedOptions = devicelink::Comms().extendedHostOptions;
  // A runner set on the dialog replaces the default monitor; either way, run.extendedOptions holds
  // the switch afterwards.
  if (monitorRunner_)
    monitorRunner_(this, run);
  else
    RunDcpMonitor(this, run);
  // The host settings dialog offers the extended settings by the switch the
  // monitor closed with.
  devicelink::Comms().extendedHostOptions = run.extendedOptions;
  // Only a full monitor makes the host model current again; limited mode leaves the current model
  // as it was.
  if (mode == kMonitorFull) sysdef::SetCurrentSystemModel(sysdef::ModelInSlot(sysdef::kSlotHost));
  UpdateConnectionState();
}

}  // namespace app
