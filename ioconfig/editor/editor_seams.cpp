#include "ioconfig/editor/editor_seams.h"

#include "ioconfig/editor/io_config_dlg.h"
#include "ioconfig/editor/io_config_ids.h"
#include "ioconfig/settings/radio_compliance_dlg.h"
#include "ioconfig/settings/unit_setup_dlg.h"
#include "ioconfig/editor/settings_openers.h"

namespace ioconfig {
// Least form: replaced by the import and export of systems. Nothing is
// imported: an automatic import reads as failed, so the host is never
// programmed after it.
class LeastSystemImport final : public SystemImport {
public:
  int ImportSystem(const CString& /*path*/, const CString& /*text*/) override { return -1; }
  CString EnsureTvzBackup(const CString& /*baseFolder*/, const CString& /*systemName*/,
                          const CString& /*stamp*/) override {
    return CString();
  }
  void ExportElgalConfigText(const CString& /*systemName*/) override {}
};

// The system and unit settings dialogs of ioconfig/settings/.
class WindowSettingsDialogs final : public SettingsDialogs {
public:
  bool EditRadioCompliance(int systemId, sqlite3* user, sqlite3* catalogue) override {
    return settings::EditRadioCompliance(systemId, user, catalogue);
  }
  bool EditUnitSetup(int unitId, sqlite3* scratch, sqlite3* user, sqlite3* catalogue) override {
    return settings::EditUnitSetup(unitId, Connections{catalogue, user, scratch});
  }
  bool EditElgalCards(int systemId, sqlite3* user, sqlite3* catalogue) override {
    return EditElgalCardsOfSystem(systemId, user, catalogue);
  }
};

std::unique_ptr<SystemImport> MakeLeastSystemImport() { return std::make_unique<LeastSystemImport>(); }
std::unique_ptr<SettingsDialogs> MakeSettingsDialogs() { return std::make_unique<WindowSettingsDialogs>(); }

}  // namespace ioconfig
