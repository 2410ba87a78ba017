/*
 * Builds a route export request from the window's paths and runs the export against the working
 * copy and the catalogue. The automation record is read for its mode and text only on the window's
 * thread. Afterwards, when the result asks for it, the layout path it returns is written back into
 * that record.
 */
#include "ioconfig/editor/route_export_run.h"

#include "ioconfig/editor/io_config_dlg.h"
#include "platform/paths.h"
#include "platform/thread_owner.h"
#include "route/route_export.h"
#include "sysdef/automation.h"

namespace ioconfig {

void RunRouteExport(IoConfigDlg& dialog, route::RouteDialogLink& link, const CString& systemName,
                    const CString& folder, const CString& fileName) {
  route::RouteExportRequest request;
  request.systemName = systemName;
  request.folder = folder;
  request.fileName = fileName;
  // An empty folder set on the window falls back to the platform's program folder.
  request.programFolder = dialog.programFolder.IsEmpty() ? platform::ProgramFolder() : dialog.programFolder.str();
  // Off the window's thread the request keeps its default automation values, and nothing is
  // written back.
  const bool onUi = platform::OnUiThread();
  if (onUi) {
    const sysdef::AutomationRecord& record = sysdef::Automation();
    request.autoMode = record.mode;
    request.autoText = record.text;
  }
  configdb::DbConnectionSet& db = dialog.Connections();
  const route::RouteExportResult result = route::ExportRouteFile(db.CurrentUser(), db.Catalogue(), link, request);
  // The route table dialog finds the extracted layout through the record.
  if (onUi && result.storeAutoText) sysdef::Automation().text = result.layoutPath;
}

}  // namespace ioconfig
