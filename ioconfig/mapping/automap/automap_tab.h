#pragma once
// The AutoMap tab of the configuration tool's window: list 1123 with one row
// per group, the panel that edits the selected group, Up and Dn, "Perform
// AutoMap", Import and Export. It keeps the group table while a system is
// edited and wires the controls to the logic (automap_groups.h,
// automap_planner.h, automap_perform.h, automap_settings_file.h).
#include <string>

#include "ioconfig/mapping/automap/automap_planner.h"
#include "ioconfig/mapping/page/mapping_frame.h"

namespace ioconfig {

class MappingPage;

class AutoMapTab {
public:
  AutoMapTab(MappingFrame& frame, MappingPage& page);
  AutoMapTab(const AutoMapTab&) = delete;
  AutoMapTab& operator=(const AutoMapTab&) = delete;

  // --- Entries the window calls when the tab becomes current ---
  void SetupAutoMapColumns();
  void BuildAutoMapGroups();
  // Loads the panel from the group selected in list 1123.
  void ShowAutoMapGroup();
  // Stores the table as the system's settings (Save runs it first).
  void SaveAutoMapSettings(int systemId);
  // The edited system went back to the user database: built afresh next time.
  void ForgetGroups() { table_ = AutoMapGroupTable{}; }

  // --- Handlers ---
  void OnPanelChange();
  void OnUp();
  void OnDown();
  void OnPerform();
  void OnImport();
  void OnExport();
  // Import with use-defaults: "AutoMap Defaults.txt" of the program folder,
  // failures unreported. True when the file's settings were taken.
  bool ImportSettingsFile(const std::string& path, bool quiet);

  const AutoMapGroupTable& Table() const { return table_; }
  int SystemId() const { return systemId_; }

private:
  void MapMessages();
  ui::Dialog& Window() { return frame_.Window(); }
  int SelectedGroup();
  void SelectGroup(int position);
  void Replan();
  void MarkChanged();
  AutoMapGroupEdit ReadPanel();
  void EnablePanelEdits();

  MappingFrame& frame_;
  MappingPage& page_;
  AutoMapGroupTable table_;
  AutoMapRanges ranges_ = AutoMapRanges::Defaults();
  int systemId_ = 0;
  CString systemName_;
  bool filling_ = false;  // the panel is being loaded: its changes are not the user's
};

// What the system's bus offers of each AutoMap range and where its alias
// starts lie, as the Mapping Edit page's range combo would say.
AutoMapRanges AutoMapRangesForSystem(const Connections& db, int systemId, bool showByteRanges);

}  // namespace ioconfig
