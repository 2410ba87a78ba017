// The system tree's "Manage Templates" and "Import Templates" (template_commands.h).
#include "ioconfig/params/templates/template_commands.h"

#include "ioconfig/params/templates/template_import_dlg.h"
#include "ioconfig/params/templates/template_manager_dlg.h"

namespace ioconfig {

// The fields are set before DoModal; the answer is the dialog's `changed` flag read after it
// closes.
bool ManageSystemTemplates(sqlite3* user, int systemId, ui::Dialog* parent) {
  TemplateManagerDlg manager(parent);
  manager.systemId = systemId;
  manager.user = user;
  manager.manageMode = true;
  manager.DoModal();
  return manager.changed;
}

// The answer is the dialog's `imported` flag, read once the modal dialog has closed.
bool ImportSystemTemplates(sqlite3* user, int systemId, ui::Dialog* parent) {
  TemplateImportDlg import(parent);
  import.user = user;
  import.systemId = systemId;
  import.DoModal();
  return import.imported;
}

}  // namespace ioconfig
