// The capture and unit setup dialog, opened by "Tavix System in &Host" and
// "Chec&k Plug-in Cards && Config": it is handed what it needs of the main
// dialog, so unit setup never reaches back into the program.
#include "app/corvane_dlg.h"
#include "app/feature_launcher.h"
#include "app/host_archives.h"
#include "app/host_maintenance_launch.h"
#include "app/identification.h"
#include "app/shell_state.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/shared/problem_table.h"
#include "sysdef/state/model_slots.h"
#include "sysdef/model/system_compiler.h"
#include "unitsetup/system/setup_dcp_dlg.h"

namespace app {

// Fills the dialog's opening with callbacks into the main program's state and copies of the
// current identity, then runs the dialog modally and returns its result.
int OpenSetupDcpDlg(ui::Dialog* parent) {
  unitsetup::SetupDcpOpening opening;
  opening.showHostSystem = [](const std::string& name, const std::string& version) {
    Identity().hostSystemName = name;
    Identity().hostSystemVersion = version;
    if (CorvaneDlg* main = CorvaneDlg::Current()) main->ShowHostSystem();
  };
  // True only when both return 0; the identification is skipped when the connect fails.
  opening.reconnectAndIdentify = [] { return devicelink::CommsConnect() == 0 && IdentifyConnectedDevice() == 0; };
  opening.connectedEsn = [] { return UnitInfo().unitEsn; };
  opening.runControlModeDialog = [parent] { RunControlModeDialog(parent); };
  // Returns 0 without a host model, otherwise FetchHostArchive's result; only a result of 1 queues
  // the file's import and sets the problem entry.
  opening.fetchAndQueueArchive = [](unsigned flags) {
    sysdef::SystemCompiler* host = sysdef::ModelInSlot(sysdef::kSlotHost);
    if (!host) return 0;
    const std::string file = ImportArchiveFile();
    const int fetched = HostArchives().FetchHostArchive(*host, file);
    if (fetched == 1) {
      host->QueueArchiveImport(file, flags);
      devicelink::ProblemSet(0, 4, 0);
    }
    return fetched;
  };
  // These are copied when the dialog opens, so later changes reach the main program only through
  // the callbacks above.
  opening.hostSystemName = Identity().hostSystemName;
  opening.hostSystemVersion = Identity().hostSystemVersion;
  opening.unitVersion = UnitInfo().unitVersion;
  opening.captureLink = CaptureLinkOfUnit();
  opening.unitNotInSystem = Identity().unitNotInSystem;
  opening.health = Identified().health;
  opening.routeOpening = RouteOpeningOfMain();
  opening.programFolder = ProgramFolderOfRun();
  opening.advancedMode = devicelink::Comms().advancedMode;
  unitsetup::CSetupDCPDlg dlg(parent, std::move(opening));
  return dlg.DoModal();
}

}  // namespace app
