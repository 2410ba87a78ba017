#pragma once
// What the configuration tool's frame needs of the features that fill its
// views, write and read systems' files and edit settings, as interfaces those
// features implement. The mapping workspace (mapping_pages_link.h) and the
// configuration files (generated_system_files.cpp) are real, as are the
// route planner, the imports and the settings dialogs behind the others.
#include <memory>

#include "ioconfig/editor/tree/tree_identity.h"
#include "platform/cstring.h"

struct sqlite3;

namespace route {
class RouteDialogLink;
}

namespace ioconfig {

class IoConfigDlg;

// The mapping workspace in the window (MappingPagesLink): the three mapping
// lists of Mapping Edit, Playback and AutoMap, the
// Mapping View and the Direct Mapping View in list 1004, the range and
// channel combos, and the first mapped row of a tree item.
class MappingPages {
public:
  virtual ~MappingPages() = default;
  virtual void ResetMappingEditLists() = 0;
  virtual void SetupPlaybackPage() = 0;
  virtual void SetupMappingViewColumns() = 0;
  virtual void BuildMappingView() = 0;
  virtual void SortMappingView() = 0;
  virtual void SetupDirectMappingColumns() = 0;
  virtual void RefreshDirectMappingView() = 0;
  virtual void SetupAutoMapColumns() = 0;
  virtual void BuildAutoMapGroups(const CString& busName) = 0;
  // Empties the Mapping View (list 1004 and LIST1) so that it is rebuilt
  // when next shown.
  virtual void ClearMappingView() = 0;
  // Refills the address-range combo for the current bus ("(Full Range)"
  // first); the name is the system an edit renamed, or "".
  virtual void FillAddressRangeCombo(const CString& systemName) = 0;
  virtual void FillChannelSlotFilter() = 0;
  // Refills the address-kind combo; with allKinds every kind is offered.
  virtual void SetAddressColumnHeader(bool allKinds) = 0;
  // The Mapping View row of the lowest mapped address of the item; -1 none.
  virtual int FindFirstMappedRow(const ItemPath& item) = 0;
  // The current mapping tab's lists again (after the keys settled).
  virtual void RefreshMappingPage() = 0;
  virtual void ResetIoFilterForBus() = 0;
  // The view switch: the lists are built afresh for the next view.
  virtual void ForgetBuiltLists() = 0;
  // Leaving a system or the tool: every mapping list is rebuilt when next shown.
  virtual void RequestListRebuild() = 0;
  // Tree commands: "Playback Support" of the selected item's system, "Config
  // Elgal Cards" of a system, and the playback links a change of bus type
  // drops.
  virtual void OnPlaybackSupport() = 0;
  virtual void OnConfigElgalCards(int systemId) = 0;
  virtual void ClearSystemPlayback(int systemId) = 0;
  // Stores the system's AutoMap settings before a save.
  virtual void SaveAutoMapSettings(int systemId) = 0;
  // Tree command "Convert Mapping to Modbus" of a system.
  virtual void ConvertMappingToModbus(int systemId, const CString& target) = 0;
};

// The Route tab's unit list, route tree, cycle summary and optimisation, and
// the route file. Its planner half (OptimiseRoute, MinRouteCycle,
// LoadRouteGroupTable) is route/'s planner (route_planning_link.h); the tab
// itself is route_tab_page.h.
class RoutePage {
public:
  virtual ~RoutePage() = default;
  virtual void RefreshRouteTab(bool rebuild) = 0;
  // 0 when the last group assignment succeeded.
  virtual int OptimiseRoute(int systemId) = 0;
  virtual void ShowRouteCycleStatus() = 0;
  virtual void RefreshRouteChildList() = 0;
  virtual void FillOptimiseCombo() = 0;
  virtual void FillCycleCombo() = 0;
  // The smallest route cycle (seconds) the system's route tree works with:
  // 4, 8, 16, 32, or 64 when none does; 0 when no route planner can say.
  virtual int MinRouteCycle(int systemId) = 0;
  // 0 when the route tree fits the stored cycle.
  virtual int LoadRouteGroupTable(int systemId) = 0;
  // Writes the system's route layout file into the folder and compiles it;
  // empty texts: the system of the systems combo, its default folder.
  virtual void ExportRouteFile(const CString& systemName, const CString& folder, const CString& text) = 0;
  // The route tree is built afresh when the Route tab is next shown.
  virtual void RequestTreeRebuild() = 0;
  // The tab's own events, which the window passes on (nothing by default):
  // the route tree's selection, "&List All Units", the cycle combo on the
  // Route tab, a right click on the child list, and "Goto" there.
  virtual void OnRouteTreeSelChanged() {}
  virtual void OnListAllUnits() {}
  virtual void OnRouteCycleChange() {}
  virtual void OnRouteListRightClick(int /*rowHit*/, int /*screenX*/, int /*screenY*/) {}
  virtual void ChangeParent() {}
  // The window's side of a planner running on a job's worker (its boxes and
  // combo reads go through the window's thread); null when there is none.
  virtual route::RouteDialogLink* DialogLink() { return nullptr; }
};

// Waits for the system definition: a saved system written out as its
// configuration files (with its route file, mappings, parameters and
// archive), and the manifest of the current system.
class SystemFiles {
public:
  virtual ~SystemFiles() = default;
  // The export of one saved system; its result text, kThreadCanceled when
  // the user cancelled it.
  virtual CString ExportSystemFiles(const CString& systemName) = 0;
  // The system's configuration files in a new version folder; that folder,
  // "" when nothing was generated.
  virtual CString GenerateSystemFiles(const CString& systemName) = 0;
  virtual void WriteManifest(const CString& busType, int limit) = 0;
};

// Waits for the import and export of systems.
class SystemImport {
public:
  virtual ~SystemImport() = default;
  // Imports a system from a user database, a transcript or an archive (kind
  // by the file's extension); asks for the file when the path names none.
  // 0 when the import ran.
  virtual int ImportSystem(const CString& path, const CString& text) = 0;
  // Makes the archive of the system's version folder when it has none;
  // kThreadCanceled when that was cancelled.
  virtual CString EnsureTvzBackup(const CString& baseFolder, const CString& systemName, const CString& stamp) = 0;
  // The two Elgal text files of an Elgal system.
  virtual void ExportElgalConfigText(const CString& systemName) = 0;
};

// Waits for the system and unit settings dialogs; each runs modally on the
// connections given and answers whether it changed the working copy.
class SettingsDialogs {
public:
  virtual ~SettingsDialogs() = default;
  virtual bool EditRadioCompliance(int systemId, sqlite3* user, sqlite3* catalogue) = 0;
  virtual bool EditUnitSetup(int unitId, sqlite3* scratch, sqlite3* user, sqlite3* catalogue) = 0;
  // The Elgal slots of a system (TempELGALCards), for "Config Elgal Cards":
  // true when a card changed, whichever button closed the dialog.
  virtual bool EditElgalCards(int systemId, sqlite3* user, sqlite3* catalogue) = 0;
};

// The configuration files of the generator (ioconfig/generator), the export
// of a saved system and the manifest (ioconfig/transfer).
std::unique_ptr<SystemFiles> MakeSystemFiles(IoConfigDlg& dialog);
// The archive before activation and the Elgal texts (ioconfig/transfer), and
// the import entry of the window (system_transfer.cpp).
std::unique_ptr<SystemImport> MakeSystemImport(IoConfigDlg& dialog);
// Radio compliance, unit setup and the Elgal slots (ioconfig/settings/).
std::unique_ptr<SettingsDialogs> MakeSettingsDialogs();

}  // namespace ioconfig
