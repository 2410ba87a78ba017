#pragma once
// The configuration tool's window ("TavixIOConfig"): it owns the tool's
// database connections, the address-list builder and the job runner, shows
// the systems list of the System tab, the system tree and the tab views, and
// runs the load job when it opens. It is used two ways: by the main
// dialog's launcher, and as a picker on another user database from which
// an import chooses one system.
//
// The views' lists are filled by the mapping workspace and the route
// planner, which plug in through editor_seams.h; until they do, each view
// shows its columns and no rows.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "configdb/userdb/address_list_job.h"
#include "configdb/connections/db_connections.h"
#include "ioconfig/editor/commands/command_seams.h"
#include "ioconfig/editor/window/editor_seams.h"
#include "ioconfig/editor/commands/new_system_rules.h"
#include "ioconfig/editor/commands/structure_edits.h"
#include "ioconfig/editor/window/job_progress_bridge.h"
#include "ioconfig/editor/window/systems_list.h"
#include "ioconfig/editor/window/tab_views.h"
#include "ioconfig/editor/tree/tree_identity.h"
#include "ioconfig/editor/transfer/transcript_importer.h"
#include "ioconfig/editor/tree/tree_menu.h"
#include "ioconfig/jobs/activate_job.h"
#include "ioconfig/jobs/job_owner.h"
#include "ioconfig/jobs/child_exchange.h"
#include "ioconfig/jobs/job_runner.h"
#include "ioconfig/jobs/load_systems_job.h"
#include "ioconfig/jobs/merge_systems.h"
#include "ioconfig/jobs/working_copy_save.h"
#include "ioconfig/transfer/import/import_job.h"
#include "ui/dialog.h"
#include "ui/menu.h"

namespace ioconfig {

enum class IoConfigUse { kLauncher, kPicker };

// The private message that runs the next step of an automatic sequence.
constexpr unsigned kWmAutomationStep = ui::WM_USER + 99;

class IoConfigDlg : public ui::Dialog, private JobOwner, private SaveServices {
public:
  explicit IoConfigDlg(ui::Dialog* parent = nullptr, IoConfigUse use = IoConfigUse::kLauncher);
  ~IoConfigDlg() override;
  static ui::DialogTemplate MakeTemplate(IoConfigUse use = IoConfigUse::kLauncher);

  // --- Set by the launcher before DoModal, read back afterwards ---
  CString requestedName;     // the system the main program has activated; on exit the one to load
  CString requestedVersion;
  CString programVersion;    // "3.26.52"
  CString programFolder;     // "" outside the launcher
  bool systemFound = false;  // the requested system is among the saved systems
  std::array<bool, 2> reloadRequested{};  // force the reload; reload the activated system too

  // --- Set for a picker before DoModal: the file to choose from ---
  CString pickerFolder;
  CString pickerFileName;
  bool IsPicker() const { return picker_; }

  // --- The parts tests and other features reach ---
  configdb::DbConnectionSet& Connections() { return db_; }
  configdb::AddressListRunner& Builder() { return builder_; }
  JobRunner& Jobs() { return jobs_; }
  const TabPositions& Tabs() const { return tabs_; }
  int PollTimer() const { return pollTimer_; }
  int SettleTimer() const { return settleTimer_; }
  const CString& CurrentSystem() const { return currentSystem_; }
  const CString& CurrentBusType() const { return currentBusType_; }
  // The catalogue's v1-compatible MODBUS alias mode.
  int V1CompatMode() const { return v1CompatMode_; }
  EditorView CurrentView() const;
  // The features behind the seams; each replaces what the window made (a test puts its own in place).
  void SetMappingPages(std::unique_ptr<MappingPages> pages) { mapping_ = std::move(pages); }
  MappingPages& Mapping() { return *mapping_; }
  void SetRoutePage(std::unique_ptr<RoutePage> page) { route_ = std::move(page); }
  RoutePage& Route() { return *route_; }
  void SetSystemFiles(std::unique_ptr<SystemFiles> files) { files_ = std::move(files); }
  void SetSystemImport(std::unique_ptr<SystemImport> import) { import_ = std::move(import); }
  void SetSettingsDialogs(std::unique_ptr<SettingsDialogs> settings) { settings_ = std::move(settings); }
  SettingsDialogs& Settings() { return *settings_; }
  RoutePage& RouteTab() { return *route_; }
  SystemImport& Import() { return *import_; }
  void SetTranscriptImporter(std::unique_ptr<TranscriptImporter> importer) { transcripts_ = std::move(importer); }
  TranscriptImporter& Transcripts() { return *transcripts_; }
  // The automation mode a save or export reads: the sequence's own on the
  // user-interface thread, the copy taken when the running job began on its
  // worker.
  int ExportAutomationMode() const;
  void SetRouteUnits(std::unique_ptr<RouteUnits> route) { routeUnits_ = std::move(route); }
  RouteUnits& Routing() { return *routeUnits_; }
  void SetStructureCommands(std::unique_ptr<StructureCommands> commands) { structure_ = std::move(commands); }
  void SetMappingCommands(std::unique_ptr<MappingCommands> commands) { mappingCommands_ = std::move(commands); }
  void SetLaunchCommands(std::unique_ptr<LaunchCommands> commands) { launch_ = std::move(commands); }
  void SetIoConfigDialogs(std::unique_ptr<IoConfigDialogs> dialogs) { ioConfig_ = std::move(dialogs); }
  void SetAliasModeDialog(std::unique_ptr<AliasModeDialog> dialog) { aliasDialog_ = std::move(dialog); }
  const SaveState& Saving() const { return saveState_; }

  // The name check of the input box: not empty, not ending in ".", none of
  // < > : " / \ | ? *.
  static bool IsValidItemName(const CString& text);
  // Asks for one line of text ("Input box"); "" when cancelled.
  CString InputBox(const CString& prompt, const CString& defaultText);
  // One step of the running job's progress bar; 0 without a job.
  int StepProgress() { return jobs_.StepProgress(); }

  // --- The system tree ---
  int FillSystemTree(const CString& systemName, bool rebuild);
  ItemPath PathOf(ui::TreeItem item) const;
  int ItemDepth(ui::TreeItem item) const;
  int ItemNodeKind(ui::TreeItem item) const;
  CString ItemSystemName(ui::TreeItem item) const;
  int ItemUnitId(ui::TreeItem item) const;
  int ItemCardId(ui::TreeItem item) const;
  int ItemIOId(ui::TreeItem item) const;
  int ItemIONumber(ui::TreeItem item) const;
  CString EditTargetSystemName() const;
  int CountChildItems(ui::TreeItem item) const;
  void DeleteChildItems(ui::TreeItem item);
  void ExpandSubtree(ui::TreeItem item);
  // Rebuilds a card item's I/O items from the working copy.
  void AddIOItems(ui::TreeItem cardItem);
  void SyncSystemSelection();

  // --- The systems list ---
  void RefreshSystemsList(bool typeMissing);
  void BuildSystemsListOrder();
  int SystemsListSortColumn() const { return listOrder_.SortColumn(); }
  const CString& SystemsListOrderClause() const { return orderClause_; }

  // --- Views and layout ---
  void RebuildOptionalTabs(int systemId);
  void SwitchView();
  void LayoutControls();
  void HideTabControls();
  void ShowBanner(const CString& text);
  void UpdateTitle(int systemId);
  void ShowAutoMapControls(bool show);
  void ShowUnitTypeCounts(int systemId);

  // --- Editing and leaving ---
  // Button 1000: "Edit" copies the selected system into the editing copy and
  // shows its tree and tabs; any other caption writes the current view's
  // output (configuration files, manifest, route file).
  void OnEditOrManifest();
  // Copies the system from the user database into a fresh editing copy (the
  // job "Loading System"); false when the editing copy does not hold it.
  bool ImportParent2Child(const CString& name);
  // Copies the edited system back into the user database and saves it there;
  // runs inside the save, on the save job's worker. True when it is there.
  bool ImportChild2Parent(const CString& name);
  void RestoreAutoRenamedSystems(bool inTemp);
  void MarkActiveSystem(const CString& name);
  // Button 1001: saves the working copy (the job "Saving System to
  // database"); in the systems list ("Activate", and the picker's "Import")
  // it takes the selected system.
  void OnSave();
  // The save itself, on the caller's thread (normally a job's worker).
  SaveOutcome SaveSystem(int systemId, const CString& name);
  SaveOutcome SaveWorkingCopy(const CString& name);
  // Tree commands: the radio compliance of the selected item's system, the
  // setup of the selected unit.
  void EditRadioCompliance();
  void EditUnitSetup();

  // --- The context menu and the structural commands ---
  // The working popup of both right-click handlers, as the last menu left it.
  const ui::Menu& ContextMenu() const { return menu_; }
  // 0 when the systems list is not the active view; else the number of
  // selected rows (-1 when none), the last selected one's name and row.
  int GetSelectedSystemRow(CString& name, int& row) const;
  void OnNewSystem();
  void OnEditSystem();
  // Button 1541: merges the two selected systems into a new one (job 106).
  void OnMerge();
  int RunMergeJob(const MergeRequest& request, int unitCount);
  const MergeOutcome& LastMerge() const { return mergeOutcome_; }
  // Empty name: the selected systems (asking first); a name: that system
  // alone, asking nothing, the list and the tree left alone (keepView).
  // The error count, -9 when the user declined.
  int DeleteSystems(const CString& name, bool keepView);
  bool SystemNameExists(const CString& name) const;
  // What a system may take: 0 or the needed cycle negated; 1..7 refusals.
  int CheckAddUnit(int systemId, const CString& unitType, const CString& esn, const CString& name);
  void OnDeleteUnit();
  void OnRenameUnit();
  void AddPartlyDefinedUnit();
  void OnConfigIO();
  // "Clear Map" on the selected tree item, or on the systems list's system.
  void OnClearMap();
  // A card item's I/O items from the catalogue (version "" finds it).
  void AddCatalogueIOItems(ui::TreeItem cardItem, const CString& version);
  // Expansion cards under a unit item; -1 for any other item.
  int CountUnitCards(ui::TreeItem unitItem, CString* typeList = nullptr) const;
  int ItemCardNumber(ui::TreeItem cardItem) const;
  CString UnitPlatformType(ui::TreeItem item) const;
  // The system's item rebuilt from the working copy (added, relabelled or
  // removed as the working copy says); oldName finds a renamed system's item.
  void RebuildSystemItem(const CString& name, const CString& oldName = CString());

  // --- Importing and copying systems ---
  // The import entry ("Import System" and the automatic sequences): asks
  // for the file when `path` names none, tells its kind, lets the user pick
  // the system of a user database or archive and imports it (job 103);
  // transcripts go to the transcript importer. 0 when the import ran or the
  // user stopped it before anything was done; -1 when nothing was imported
  // although something should have been (a host must not be programmed then).
  int ImportSystemFile(const CString& path, const CString& text);
  // The outcome of the last import job.
  const ImportJobOutcome& LastImport() const { return importOutcome_; }

  // --- Automatic sequences ---
  // The next step of the sequence the main program started; also run on
  // every tick of the poll timer.
  void OnAutomationStep();
  void FinishAutomationStep();

protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  void OnTimer(int id) override;
  void OnSize(int width, int height) override;
  bool PreTranslateKey(const ui::KeyPress& key) override;
  bool OnCommand(int id, int code) override;

private:
  friend class MappingPagesLink;
  friend class RouteTabPage;
  friend class SystemsListRows;
  friend class TreeStructureCommands;
  friend class TranscriptImportWindow;

  // JobOwner: what a job's worker asks of this window.
  int JobMessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
  void SetStatusText(const std::string& text) override;
  void SetMainStatusText(const std::string& text) override;
  void EnableControl(int id, bool enable) override;
  void SetControlText(int id, const std::string& text) override;
  void SetWindowCaption(const std::string& text) override;
  std::string ComboText(int id) override;
  int CurrentTab() override;
  int StartTimer(int id, int periodMs) override;
  void SendEndMessage(unsigned message, std::uintptr_t wParam) override;
  void PostEndMessage(unsigned message, std::uintptr_t wParam) override;

  // SaveServices: what a save asks of the system export and the route planner.
  CString ExportSystemFiles(const CString& systemName) override;
  int OptimiseRoute(int systemId) override;
  int LoadRouteGroupTable(int systemId) override;
  CString EnsureTvzBackup(const CString& baseFolder, const CString& systemName, const CString& stamp) override;

  void MapMessages();
  // Opening, in its parts.
  void PrepareControls();
  bool OpenDatabases();  // false: the dialog is closing already
  void RunLoad(int openStatus);
  void FailureEnding();
  // The poll timer: the builder's state, then the automatic sequence.
  void OnPollTimer();
  void OnLoadSystemsDone(std::uintptr_t result);
  void OnJobCanceled(std::uintptr_t wParam);
  void OnSaveSystemDone(std::uintptr_t refresh);
  void OnSaveFailed(std::uintptr_t refresh);
  void OnImportDone(std::uintptr_t kind);
  // Activating the row chosen in the systems list (job 101) and its end.
  void StartActivateJob();
  void OnExportSaveDone();
  void OnMergeDone(std::uintptr_t result);
  void OnCopyDone(std::uintptr_t result);
  void ShowRequestedSystem();
  void ShowAutoReplaceStep();
  void StartSaveExportJob(const CString& name);

  // Tree and list events.
  void OnTreeSelChanged();
  void OnTreeKeyDown(ui::Notify& n);
  void OnSystemListClick();
  void OnSystemListDoubleClick();
  void OnSystemListColumnClick(int column);
  void OnLoad();
  void OnTabChange();
  void OnMapListKeyReleased();
  void ReselectRememberedSystem();
  void RefreshSystemsCombo(const CString& name);

  // Layout helpers.
  void PlaceControl(int id, const ui::Rect& rect);
  void PlaceMappingLists(EditorView view);
  void PlaceBottomRow(EditorView view, bool mapModeShown);
  int LastTabRight() const;
  bool RangeIsDirectIo() const;
  void ApplyViewVisibility(EditorView view);
  void RunViewSteps(EditorView view);
  void SetCurrentMappingSystem(const CString& name);
  void UpdateCurrentBusType(ui::TreeItem item);
  bool IsPlaybackEnabled(int systemId) const;
  void LoadBusTypes();

  // Editing and saving.
  void ShowEditingView();
  void WriteViewOutput();
  bool CheckRouteCycle(int systemId);
  SaveContext MakeSaveContext(JobRunner* runner);
  ExchangeContext MakeExchangeContext(JobRunner* runner);
  // Adds a unit to the current system (kind 1: its base); 0 when added.
  int AddUnit(int kind);

  // The context menu and its commands.
  void OnTreeRightClick(ui::Notify& n);
  void OnSystemListRightClick(ui::Notify& n);
  TreeMenuFacts GatherMenuFacts(ui::TreeItem item);
  bool DispatchMenuCommand(int id);
  void OnTreeEnter();
  void OnTreeDoubleClick();
  void ToggleOrExpand(ui::TreeItem item);
  // After a committed structural edit: Save on, Edit off.
  void MarkEdited();
  // Leaves the systems list saved and rebuilt after a change made there.
  void SaveAndRefreshList();
  CString TreeSystemOfEditingView() const;
  // Runs the unit dialog; false when cancelled or without a name or ESN.
  bool AskForUnit(NewSystemMode mode, int systemId, NewUnitSpec& spec);
  // Shows why the unit cannot be added, if it cannot; `baseTaken`: "Base" is refused.
  bool RefuseUnit(const NewUnitSpec& spec, bool baseTaken);

  // Leaving.
  void DiscardWorkingCopy();
  void CloseDialog();
  void ReturnToSystemsList();

  bool picker_;
  configdb::DbConnectionSet db_;
  configdb::AddressListRunner builder_;
  JobProgressBridge progress_;
  JobRunner jobs_;
  LoadJobParams loadParams_;
  std::unique_ptr<MappingPages> mapping_;
  std::unique_ptr<RoutePage> route_;
  std::unique_ptr<SystemFiles> files_;
  std::unique_ptr<SystemImport> import_;
  std::unique_ptr<TranscriptImporter> transcripts_;
  ImportJobOutcome importOutcome_;
  std::unique_ptr<SettingsDialogs> settings_;
  std::unique_ptr<ui::RowSource> listRows_;
  std::unique_ptr<RouteUnits> routeUnits_;
  std::unique_ptr<StructureCommands> structure_;
  std::unique_ptr<MappingCommands> mappingCommands_;
  std::unique_ptr<LaunchCommands> launch_;
  std::unique_ptr<IoConfigDialogs> ioConfig_;
  std::unique_ptr<AliasModeDialog> aliasDialog_;

  // The context menu and the choices the next new unit starts from.
  ui::Menu menu_;
  CString lastPlatformChoice_;
  CString lastFirmwareChoice_;

  // Frame state.
  CString caption_ = "TavixIOConfig";
  CString currentSystem_;
  CString listSystem_;
  SaveState saveState_;
  SaveOutcome saveOutcome_;     // of the last save job
  ActivateRequest activateRequest_;  // of the last activation job
  ActivateOutcome activateOutcome_;
  MergeOutcome mergeOutcome_;   // of the last merge job
  int saveAutomationMode_ = 0;  // the sequence's mode when the running save began
  int listTopIndex_ = -1;
  int saveForExit_ = 0;
  bool activateRequested_ = false;
  int pollTimer_ = 0;
  int refreshTimer_ = 0;
  int settleTimer_ = 0;
  bool rangeTablesFilled_ = false;
  int v1CompatMode_ = 1;

  // Views.
  TabPositions tabs_;
  CString currentBusType_ = "MODBUS";
  int showByteRanges_ = 1;
  int routeTreeWidth_ = 0;
  ui::Rect routeArea_;
  ui::Rect splitterRect_{0, 0, 1, 1};
  int layoutHeight_ = 0;
  ui::Point editFilterPos_;
  ui::Point routeFilterPos_;
  int keyDownRow_ = -1;
  CString titleSystem_;
  CString mapViewSortOrder_;
  ui::Rect listAllUnitsSize_;
  ui::Rect routeStatusSize_;
  int addressColumnState_ = -1;
  int outputRangeKind_ = 0;
  bool supportedParamsOnly_ = true;
  bool mappingViewBuilt_ = false;
  int systemsComboIndex_ = -1;

  // The system the mapping tabs work on.
  struct MappingSystem {
    CString name;
    int systemId = 0;
    CString busType;
    CString busStem;
    int busIndex = -1;
    int preDef = 0;
    bool v1Compat = false;
  } mappingSystem_;
  std::vector<CString> busTypes_;
  int modbusBusIndex_ = -1;

  // Systems list.
  SystemsListOrder listOrder_;
  CString orderClause_;
  CString rememberedSystem_;
  bool reselectPending_ = false;
  int listRowCount_ = 0;
};

}  // namespace ioconfig
