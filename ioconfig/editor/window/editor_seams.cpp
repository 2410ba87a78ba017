// What the configuration tool's frame needs of the features that fill its
// views, write and read systems' files and edit settings, as interfaces those
// features implement (editor_seams.h).
#include "ioconfig/editor/window/editor_seams.h"

#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/settings/radio_compliance_dlg.h"
#include "ioconfig/settings/unit_setup_dlg.h"
#include "ioconfig/editor/commands/settings_openers.h"

namespace ioconfig {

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

std::unique_ptr<SettingsDialogs> MakeSettingsDialogs() { return std::make_unique<WindowSettingsDialogs>(); }

}  // namespace ioconfig
