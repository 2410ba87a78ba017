// The window's openers of the system settings dialogs (ioconfig/settings)
// (settings_openers.h).
#include "ioconfig/editor/commands/settings_openers.h"

#include "configdb/workingcopy/host_records.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/settings/elgal_cards_dlg.h"
#include "ioconfig/settings/host_config_dlg.h"
#include "ioconfig/settings/modbus_aliases_dlg.h"

namespace ioconfig {
namespace {

// Base of this file's trace codes.
constexpr unsigned kTrace = 45300;

// Adapts the AliasModeDialog seam to ChooseAliasMode, which needs only the catalogue; the user
// connection is ignored.
class SettingsAliasModeDialog final : public AliasModeDialog {
public:
  int Choose(sqlite3* catalogue, sqlite3* /*user*/, int currentMode) override {
    return ChooseAliasMode(catalogue, currentMode);
  }
};

}  // namespace

// Resolves the selected item's system by name, reads its bus type and system type, and makes sure
// the host row exists before the dialog opens. Only a run that reports a change rebuilds the tabs,
// stamps the system and enables Save.
void OnConfigureHost(IoConfigDlg& dialog) {
  sqlite3* user = dialog.Connections().CurrentUser();
  sqlite3* catalogue = dialog.Connections().Catalogue();
  const CString name = dialog.ItemSystemName(dialog.Tree(kSystemTree).GetSelected());
  HostConfigRequest request;
  request.user = user;
  request.catalogue = catalogue;
  request.systemId = configdb::GetSystemId(user, name);
  // No system matches the item's name, so no dialog is opened.
  if (request.systemId <= 0) return;
  request.busType = configdb::SqlQueryText(user, "SELECT BusType FROM TempSystems WHERE SystemID = ?", kTrace + 1,
                                           {configdb::IntToStr(request.systemId)})
                        .str();
  request.systemTypeId = configdb::GetSystemTypeId(user, request.systemId);
  // The row of the system's bus is there before the dialog copies from it.
  configdb::EnsureSystemHost(user, catalogue, name, CString(request.busType));
  // A false answer means nothing changed, so the tabs, the stamp and Save are left alone.
  if (!RunHostConfiguration(request, &dialog)) return;
  dialog.RebuildOptionalTabs(request.systemId);
  configdb::TouchSystemModified(user, request.systemId);
  dialog.Item(kSaveButton).Enable(true);
}

// The caller owns the returned dialog.
std::unique_ptr<AliasModeDialog> MakeAliasModeDialog() { return std::make_unique<SettingsAliasModeDialog>(); }

// Passes the arguments in the order EditElgalCardSlots takes them: user, catalogue, system.
bool EditElgalCardsOfSystem(int systemId, sqlite3* user, sqlite3* catalogue) {
  return EditElgalCardSlots(user, catalogue, systemId);
}

}  // namespace ioconfig
