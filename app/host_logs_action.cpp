// "System &Logs": the host logs dialog with the connected unit's ESN and
// version for the header lines of its log files.
#include "app/feature_launcher.h"
#include "app/identification.h"
#include "monitor/hostlogs/host_logs_dlg.h"

namespace app {

int RunHostLogs(ui::Dialog* parent) {
  monitor::HostLogsDlg dlg(parent, UnitInfo().unitEsn, UnitInfo().unitVersion);
  return dlg.DoModal();
}

}  // namespace app
