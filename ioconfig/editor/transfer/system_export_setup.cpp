// The export pipeline (ioconfig/transfer) on the window's connections, folders
// and job (system_export_setup.h).
#include "ioconfig/editor/transfer/system_export_setup.h"

#include "ioconfig/editor/window/editor_seams.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/generator/system_files.h"
#include "sysdef/state/automation.h"

namespace ioconfig {

ExportSetup MakeExportSetup(IoConfigDlg& dialog, GeneratorWorker* worker) {
  configdb::DbConnectionSet& db = dialog.Connections();
  ExportSetup setup;
  // The catalogue, user and scratch connections, in that order, from the window's set.
  setup.db = {db.Catalogue(), db.CurrentUser(), db.CurrentScratch()};
  setup.systemsFolder = SystemsFolder();
  setup.userFolder = db.userFolder.str();
  setup.userFileName = db.userFileName.str();
  setup.worker = worker;
  // Route extraction is on only when the window's export automation mode is kAutoLoadRouteTable.
  setup.routeExtraction = dialog.ExportAutomationMode() == sysdef::kAutoLoadRouteTable;
  // Both callbacks hold the dialog by reference, so the returned setup is usable only while that
  // dialog lives; the route export passes an empty third argument.
  setup.exportRoute = [&dialog](const CString& name, const CString& folder) {
    dialog.RouteTab().ExportRouteFile(name, folder, CString());
  };
  setup.exportElgalTexts = [&dialog](const CString& name) { dialog.Import().ExportElgalConfigText(name); };
  return setup;
}

}  // namespace ioconfig
