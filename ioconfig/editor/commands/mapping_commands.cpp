// The tree's mapping, playback and template commands: the mapping
// workspace's own (reached through the window's mapping pages, so that the
// Playback tab, Save and the layout follow), the fixed map entries of the
// bus address model and the template commands of the parameter dialogs.
#include "configdb/lookups/record_lookups.h"
#include "ioconfig/addressing/buses/fixed_map_entries.h"
#include "ioconfig/editor/commands/command_seams.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/mapping/playback/playback_links.h"
#include "ioconfig/params/templates/template_commands.h"

namespace ioconfig {
namespace {

class WindowMappingCommands final : public MappingCommands {
public:
  explicit WindowMappingCommands(IoConfigDlg& dialog) : dialog_(dialog) {}
  bool IsPlaybackEnabled(int systemId) override { return ioconfig::IsPlaybackEnabled(User(), systemId); }
  void ClearSystemPlayback(int systemId) override { dialog_.Mapping().ClearSystemPlayback(systemId); }
  void PlaybackSupport() override { dialog_.Mapping().OnPlaybackSupport(); }
  void MapFixedBlockParams(int systemId, int aliasMode) override {
    ioconfig::MapFixedBlockParams(User(), systemId, aliasMode, dialog_.V1CompatMode());
  }
  void ClearMap(const CString&) override { dialog_.OnClearMap(); }
  void ConfigElgalCards(int systemId) override { dialog_.Mapping().OnConfigElgalCards(systemId); }
  void ConvertMappingToModbus(int systemId, const CString& target) override {
    dialog_.Mapping().ConvertMappingToModbus(systemId, target);
  }
  void ManageTemplates() override { RunForSelectedSystem(ManageSystemTemplates); }
  void ImportTemplates() override { RunForSelectedSystem(ImportSystemTemplates); }

private:
  sqlite3* User() { return dialog_.Connections().CurrentUser(); }
  // The system of combo 1086; Save is offered when the templates changed.
  void RunForSelectedSystem(bool (*run)(sqlite3*, int, ui::Dialog*)) {
    ui::ComboCtrl systems = dialog_.Combo(kSystemsCombo);
    const int selected = systems.GetCurSel();
    const CString name = selected >= 0 ? CString(systems.GetItemText(selected)) : CString();
    if (run(User(), configdb::GetSystemId(User(), name), &dialog_)) dialog_.Item(kSaveButton).Enable(true);
  }
  IoConfigDlg& dialog_;
};

}  // namespace

std::unique_ptr<MappingCommands> MakeMappingCommands(IoConfigDlg& dialog) {
  return std::make_unique<WindowMappingCommands>(dialog);
}

}  // namespace ioconfig
