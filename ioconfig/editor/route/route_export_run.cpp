// The window's route export (button 1000 and the export pipeline)
// (route_export_run.h).
#include "ioconfig/editor/route/route_export_run.h"

#include <functional>

#include "ioconfig/editor/window/io_config_dlg.h"
#include "platform/paths.h"
#include "platform/thread_owner.h"
#include "route/route_export.h"
#include "sysdef/state/automation.h"

namespace ioconfig {

void RunRouteExport(IoConfigDlg& dialog, route::RouteDialogLink& link, const CString& systemName,
                    const CString& folder, const CString& fileName) {
  route::RouteExportRequest request;
  request.systemName = systemName;
  request.folder = folder;
  request.fileName = fileName;
  request.programFolder = dialog.programFolder.IsEmpty() ? platform::ProgramFolder() : dialog.programFolder.str();
  // Only the Route tab's Export asks for the combo's system; the system
  // exports name theirs and say nothing of the route file on their own.
  request.reportWritten = systemName.IsEmpty();
  // A route table extraction exports its route from the save job's worker
  // as the editor closes: the mode is the one the job began with, and the
  // record's text is read and written on the window's thread.
  const auto onUiThread = [&dialog](const std::function<void()>& call) {
    if (platform::OnUiThread()) {
      call();
    } else {
      dialog.Send(call);
    }
  };
  request.autoMode = dialog.ExportAutomationMode();
  if (request.autoMode == route::kAutoLoadRouteTableMode) {
    onUiThread([&request] { request.autoText = sysdef::Automation().text; });
  }
  configdb::DbConnectionSet& db = dialog.Connections();
  const route::RouteExportResult result = route::ExportRouteFile(db.CurrentUser(), db.Catalogue(), link, request);
  // The route table dialog finds the extracted layout through the record.
  if (result.storeAutoText) onUiThread([&result] { sysdef::Automation().text = result.layoutPath; });
}

}  // namespace ioconfig
