// The configuration tool's window: construction, the message map, opening
// (with the load job), the timers and what a job's worker asks of it.
#include "ioconfig/editor/window/io_config_dlg.h"

#include <sqlite3.h>

#include <algorithm>

#include "configdb/userdb/modbus_predef.h"
#include "configdb/sql_helpers.h"
#include "configdb/connections/sql_open.h"
#include "configdb/userdb/user_prepare.h"
#include "dialogs/prompt_dlg.h"
#include "ioconfig/addressing/ranges/address_list_builder.h"
#include "ioconfig/addressing/buses/modbus_alias_modes.h"
#include "ioconfig/addressing/ranges/range_tables.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/route/route_planning_link.h"
#include "ioconfig/editor/route/route_tab_page.h"
#include "ioconfig/editor/commands/settings_openers.h"
#include "ioconfig/editor/window/mapping_pages_link.h"
#include "ioconfig/editor/commands/structure_commands.h"
#include "ioconfig/editor/window/system_records.h"
#include "ioconfig/editor/tree/tree_labels.h"
#include "platform/paths.h"
#include "resources/icons/icons.h"
#include "sysdef/state/automation.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

// How long a connection of the editor waits for a lock another connection
// (the address-list builder's) holds on the user file.
constexpr int kEditorBusyTimeoutMs = 5000;
// Automation flag: work on the temporary user database.
constexpr unsigned kAutoFlagTempUserDb = 0x2;
// Automation step that tells the launcher the window did not open.
constexpr int kAutoStepNotOpened = 321;
// The route tree and the child list never get narrower than this.
constexpr int kRouteTreeMinimum = 100;
// Both minima go to Splitter(kSplitter).SetPanes in PrepareControls, the first for the route tree
// pane and the second for the route list pane.
constexpr int kRouteListMinimum = 200;

}  // namespace

// Members are built in the order they are declared, not the order of this list. progress_ comes
// before jobs_, so it already exists when jobs_ takes it. Each seam feature is made here and can
// later be replaced through its Set… method.
IoConfigDlg::IoConfigDlg(ui::Dialog* parent, IoConfigUse use)
    : Dialog(MakeTemplate(use), parent, "CTavixIOConfigDlg"),
      picker_(use == IoConfigUse::kPicker),
      progress_(this),
      jobs_(progress_, *this),
      mapping_(MakeMappingPages(*this)),
      route_(MakePlannedRoutePage(*this, *this)),
      files_(MakeSystemFiles(*this)),
      import_(MakeSystemImport(*this)),
      transcripts_(MakeTranscriptImporter(*this)),
      settings_(MakeSettingsDialogs()),
      routeUnits_(MakeRouteUnits(*this)),
      structure_(MakeTreeStructureCommands(*this)),
      mappingCommands_(MakeMappingCommands(*this)),
      launch_(MakeLaunchCommands(*this)),
      ioConfig_(MakeIoConfigDialogs()),
      aliasDialog_(MakeAliasModeDialog()),
      menu_(MakeTreePopup()) {
  // When progress_ was built, jobs_ did not exist yet, so the link back from progress_ to the
  // runner can only be made here, after both are built.
  progress_.SetRunner(&jobs_);
  builder_.SetBuilder(std::make_shared<BusAddressListBuilder>());
  db_.pickerMode = picker_;
  MapMessages();
}

// The destructor body runs before any member is destroyed, so Stop halts the builder while db_'s
// connections are still open.
IoConfigDlg::~IoConfigDlg() {
  // The builder works on the files of this window's connections.
  builder_.Stop();
}

// Binds control notifications and the private job messages to their handlers. The kWmJob… messages
// are the ones a worker delivers through SendEndMessage or PostEndMessage.
void IoConfigDlg::MapMessages() {
  On(ui::TCN_SELCHANGE, kViewTabs, [this] { OnTabChange(); });
  On(ui::BN_CLICKED, kEditButton, [this] { OnEditOrManifest(); });
  On(ui::BN_CLICKED, kSaveButton, [this] { OnSave(); });
  On(ui::BN_CLICKED, kLoadButton, [this] { OnLoad(); });
  On(ui::BN_CLICKED, kMergeButton, [this] { OnMerge(); });
  On(ui::NM_CLICK, kSystemsList, [this] { OnSystemListClick(); });
  On(ui::NM_DBLCLK, kSystemsList, [this] { OnSystemListDoubleClick(); });
  // The list reports a 0-based subItem and the sort handler takes 1-based column numbers, so a
  // click on the first column sorts by column 1.
  OnNotify(ui::LVN_COLUMNCLICK, kSystemsList, [this](ui::Notify& n) { OnSystemListColumnClick(n.subItem + 1); });
  On(ui::TVN_SELCHANGED, kSystemTree, [this] { OnTreeSelChanged(); });
  OnNotify(ui::TVN_KEYDOWN, kSystemTree, [this](ui::Notify& n) { OnTreeKeyDown(n); });
  // Redrawing may have been switched off around a bulk expansion.
  On(ui::TVN_ITEMEXPANDED, kSystemTree, [this] { Tree(kSystemTree).SetRedraw(true); });
  OnNotify(ui::NM_RCLICK, kSystemTree, [this](ui::Notify& n) { OnTreeRightClick(n); });
  OnNotify(ui::NM_RCLICK, kSystemsList, [this](ui::Notify& n) { OnSystemListRightClick(n); });
  On(ui::NM_DBLCLK, kSystemTree, [this] { OnTreeDoubleClick(); });
  On(ui::TVN_SELCHANGED, kRouteTree, [this] { route_->OnRouteTreeSelChanged(); });
  On(ui::BN_CLICKED, kListAllUnits, [this] { route_->OnListAllUnits(); });
  OnNotify(ui::NM_RCLICK, kRouteList, [this](ui::Notify& n) {
    // The notification's result is set to 0 before the route page handles the click at the clicked
    // item and point.
    n.result = 0;
    route_->OnRouteListRightClick(n.item, n.point.x, n.point.y);
  });
  // The splitter keeps the panes' minimum widths; the tab is laid out again.
  OnNotify(ui::SPN_MOVED, kSplitter, [this](ui::Notify& n) {
    // The tree width is measured from the route area's left edge. For example, a splitter at x=350
    // with routeArea_.left=20 gives a width of 330, which LayoutControls then uses before the
    // route tab is refreshed.
    routeTreeWidth_ = n.item - routeArea_.left;
    LayoutControls();
    route_->RefreshRouteTab(true);
  });
  OnMessage(kWmJobLoaded, [this](ui::WParam w, ui::LParam) -> ui::LResult {
    // The load worker's result arrives in wParam and ends the load job.
    OnLoadSystemsDone(w);
    return 0;
  });
  OnMessage(kWmJobCanceled, [this](ui::WParam w, ui::LParam) -> ui::LResult {
    OnJobCanceled(w);
    return 0;
  });
  OnMessage(kWmJobSaved, [this](ui::WParam w, ui::LParam) -> ui::LResult {
    OnSaveSystemDone(w);
    return 0;
  });
  OnMessage(kWmJobSaveFailed, [this](ui::WParam w, ui::LParam) -> ui::LResult {
    OnSaveFailed(w);
    return 0;
  });
  OnMessage(kWmJobExportSaved, [this](ui::WParam, ui::LParam) -> ui::LResult {
    OnExportSaveDone();
    return 0;
  });
  OnMessage(kWmJobCopied, [this](ui::WParam w, ui::LParam) -> ui::LResult {
    OnCopyDone(w);
    return 0;
  });
  OnMessage(kWmJobMerged, [this](ui::WParam w, ui::LParam) -> ui::LResult {
    OnMergeDone(w);
    return 0;
  });
  OnMessage(kWmJobImported, [this](ui::WParam w, ui::LParam) -> ui::LResult {
    OnImportDone(w);
    return 0;
  });
  OnMessage(kWmAutomationStep, [this](ui::WParam, ui::LParam) -> ui::LResult {
    // Runs the same step that every poll-timer tick runs after checking the builder.
    OnAutomationStep();
    return 0;
  });
}

// --- Opening ---

bool IoConfigDlg::OnInitDialog() {
  PrepareControls();
  // A false result means the dialog is already ending, so nothing here touches the controls or the
  // automation record.
  if (!OpenDatabases()) return true;
  sysdef::AutomationRecord& automation = sysdef::Automation();
  // A fetched-archive import stays open while its step is 0 or 1. At any later step OnCancel is
  // called, and the listing below still follows.
  if (automation.mode == sysdef::kAutoImportHostArchive) {
    // The poll timer goes on with the import of the fetched archive.
    if (automation.step <= 1) return true;
    OnCancel();
  }
  // The last listing, now that the database is prepared.
  Item(kBanner).Show(false);
  if (!picker_) RefreshSystemsList(false);
  // The hints appear only in the launcher, outside any automatic sequence, and when the requested
  // system was not found. Which hint shows depends on whether the list is empty and whether a name
  // was requested.
  if (!picker_ && sysdef::Automation().mode == sysdef::kAutoNone && !systemFound) {
    if (listRowCount_ == 0) {
      ui::MessageBox("Please right-click the mouse to create a New System or Import an existing System.",
                     "Empty database", platform::kMbOk | platform::kMbIconInformation, this);
    } else if (!requestedName.IsEmpty()) {
      ui::MessageBox("Couldn't find last specified tavix system in the database. Please activate or create a "
                     "different tavix system.",
                     "Error", platform::kMbOk | platform::kMbIconWarning, this);
    } else {
      ui::MessageBox("Please activate or create an tavix system.", "Choose a system",
                     platform::kMbOk | platform::kMbIconInformation, this);
    }
  }
  return true;
}

void IoConfigDlg::PrepareControls() {
  // "&List All Units" is sized by its caption in its own font, with room for
  // the frame; the status picture by its bitmap.
  ui::ButtonCtrl listAll = Button(kListAllUnits);
  // The width is the caption's text width plus 24 for the frame. The height is the font height
  // plus 8, but never under 22. A 13-pixel font gives 22, and a 16-pixel font gives 24.
  listAllUnitsSize_ = ui::Rect{0, 0, listAll.TextWidth("List All Units") + 24, std::max(22, listAll.FontHeight() + 8)};
  ShowListAllUnitsState(listAll);
  const ui::Image good(resources::RouteImagePng(resources::RouteImage::Good));
  int w = 0, h = 0;
  ui::ImageSize(good, &w, &h);
  routeStatusSize_ = ui::Rect{0, 0, w, h};
  Picture(kRouteStatus).SetImage(good);
  HideTabControls();

  tabs_ = InitialTabPositions();
  ui::TabCtrl tabs = Tab(kViewTabs);
  for (const std::string& text : TabTexts(tabs_)) tabs.InsertItem(tabs.GetItemCount(), text);
  currentBusType_ = "MODBUS";

  // The mapping buttons and the range-kind combo start hidden.
  for (int id : {kMapButton, kUnmapButton, kIoButton, kAutoMapRangeKindCombo}) Item(id).Show(false);
  Item(kMergeButton).Enable(false);
  if (picker_) {
    // The picker gets a smaller window than the launcher and may shrink down to its full 600×400.
    Resize(600, 400);
    SetMinClientSize(600, 400);
  } else {
    Resize(800, 600);
    SetMinClientSize(640, 480);
  }
  CenterWindow();

  // The tab strip, its frame, the tree and the systems list are hidden before the first
  // LayoutControls.
  for (int id : {kViewTabs, kTabPageFrame, kSystemTree, kSystemsList}) Item(id).Show(false);
  LayoutControls();
  Item(kSplitter).Move(ui::Rect{0, 0, 1, 1});
  // The width is taken after LayoutControls has run. A route area 700 wide gives a starting tree
  // width of 280, which is 40 percent.
  routeTreeWidth_ = routeArea_.Width() * 4 / 10;
  Splitter(kSplitter).SetPanes({kRouteTree}, {kRouteList}, kRouteTreeMinimum, kRouteListMinimum);

  // 12 points bold as designed, in this platform's wider font: the unit
  // counts and the Mapping Edit header keep to one line beside the tabs.
  Item(kStatusText).SetDesignFont(12, 700);
  Button(kReverseView).SetCheck(false);
  Button(kDisplayEsn).SetCheck(true);
  Button(kSupportedParams).SetCheck(true);
  // This mirrors the check box set just above, so the flag and the control agree from the start.
  supportedParamsOnly_ = true;
  Item(kIoFilter).Show(false);
  Button(kIoFilter).SetCheck(false);
  Button(kUsedAddressOnly).SetCheck(true);
  Button(kSortBy).SetCheck(false);
  Item(kShowAllInputs).Show(false);
  for (int id : {kRouteOption1, kRouteOption2, kRouteOption3}) {
    // Each route option combo gets the same three entries in this order: index 0 is OFF, 1 is ON
    // and 2 is Custom.
    for (const char* text : {"OFF", "ON", "Custom"}) Combo(id).AddString(text);
  }

  ui::TreeCtrl tree = Tree(kSystemTree);
  // The image list order fixes the image indices: 0 system, 1 unit, 2 card, 3 I/O. The root item
  // therefore uses 0.
  tree.SetImageList({ui::Image(resources::TreeImagePng(resources::TreeImage::System)),
                     ui::Image(resources::TreeImagePng(resources::TreeImage::Unit)),
                     ui::Image(resources::TreeImagePng(resources::TreeImage::Card)),
                     ui::Image(resources::TreeImagePng(resources::TreeImage::Io))});
  tree.SetItemImage(tree.InsertItem("Tavix Systems"), 0);

  // -1 marks "no combo entry" and "no remembered top row"; listSystem_ starts empty.
  systemsComboIndex_ = -1;
  listTopIndex_ = -1;
  listSystem_.Empty();
  saveState_ = SaveState();
  addressColumnState_ = -1;
  ui::ComboCtrl kinds = Combo(kAddressKindCombo);
  kinds.ResetContent();
  kinds.AddString("OSR Address");
  kinds.AddString("Modbus Address");
  // The address kind combo starts on OSR Address, index 0.
  kinds.SetCurSel(0);

  for (int id : {kHostSystemName, kHostSystemVersion, kHostSystemHeading}) Item(id).Show(false);
  SetItemText(kBanner, " ");
  configdb::SqlLogReset();
  // This stays the default until OpenDatabases reads the catalogue's actual mode.
  v1CompatMode_ = 1;
}

bool IoConfigDlg::OpenDatabases() {
  sysdef::AutomationRecord& automation = sysdef::Automation();
  if (picker_) {
    db_.programFolder = platform::ProgramFolder().c_str();
    db_.pickerFolder = pickerFolder;
  }
  db_.programVersion = programVersion;
  db_.requestedSystem = requestedName;
  // 0 goes on. -1 (catalogue in use) ends the dialog and returns false. -3 and any other failure
  // leave the window open with only Exit usable, and -3 also reports the error and enables Load.
  switch (db_.OpenSystemDatabase()) {
    case 0:
      break;
    case -1:
      // The catalogue is in use by another instance: the window does not open.
      automation.step = kAutoStepNotOpened;
      EndDialog(ui::IDCANCEL);
      return false;
    case -3:
      configdb::ReportError("Database not found!", 0, __FILE__, __LINE__);
      Item(kLoadButton).Enable(true);
      FailureEnding();
      return true;
    default:
      FailureEnding();
      return true;
  }

  v1CompatMode_ = FindV1CompatMode(db_.Catalogue());
  configdb::EnsureModbusPredefModes(db_.Catalogue());
  LoadBusTypes();

  // With the temporary-database flag, the usual user database name is wrapped as {temp_…}. A
  // picker always uses its own folder and file instead.
  const bool tempUserDb = (automation.flags & kAutoFlagTempUserDb) != 0;
  CString folder;
  CString name;
  if (picker_) {
    folder = pickerFolder;
    name = pickerFileName;
  } else {
    folder = db_.programFolder;
    name = tempUserDb ? CString("{temp_") + configdb::kUserDatabaseFileName + "}" : CString(configdb::kUserDatabaseFileName);
  }
  CString path = platform::JoinPath(folder.str(), name.str());
  // Backslashes become forward slashes before the path is opened.
  path.Replace('\\', '/');
  // The picker reads another installation's file: opened read-only, so that
  // choosing from it never changes a byte of it.
  int openStatus = db_.OpenUserDatabase(path, picker_ ? SQLITE_OPEN_READONLY : configdb::kOpenReadWrite);
  // A picker that cannot open its file closes and leaves the not-opened step. The launcher retries
  // with create, giving status 0 on success and 4 otherwise.
  if (openStatus != 0) {
    if (picker_) {
      ui::MessageBox("Could not open specified database", "Open failed", platform::kMbOk | platform::kMbIconError, this);
      Item(kBanner).Show(false);
      Item(kLoadButton).Enable(true);
      Item(kLoadButton).Show(false);
      OnCancel();
      automation.step = kAutoStepNotOpened;
      return false;
    }
    openStatus = db_.OpenUserDatabase(path, configdb::kOpenReadWriteCreate) == 0 ? 0 : 4;
  }
  // sqlite3_busy_timeout makes a locked database wait up to 5000 ms before the call fails as busy.
  if (db_.CurrentUser() != nullptr) sqlite3_busy_timeout(db_.CurrentUser(), kEditorBusyTimeoutMs);
  // A user file written by a newer program turns the status into 2, which reaches the load job
  // through RunLoad.
  if (!picker_ && openStatus == 0 && db_.IsUserDbNewer(db_.CurrentUser())) {
    ui::MessageBox("The database has been modified by a newer version of Corvane!\nPlease use Corvane version " +
                       db_.recordedProgramVersion.str() + " or newer.",
                   "Incorrect version", platform::kMbOk | platform::kMbIconError, this);
    openStatus = 2;
  }

  // Order matters here: the selection is synced first, then the working databases are opened and
  // given their busy timeout, and only after that are the renamed systems restored and the list
  // order built before the first listing.
  SyncSystemSelection();
  db_.UseParentDatabases();
  db_.OpenWorkingDatabases();
  // The scratch database reads the user file (attached) too.
  if (db_.CurrentScratch() != nullptr) sqlite3_busy_timeout(db_.CurrentScratch(), kEditorBusyTimeoutMs);
  // Only our own database is repaired; a picker's file is read, never written.
  if (!tempUserDb && !picker_) RestoreAutoRenamedSystems(false);
  BuildSystemsListOrder();
  // Activation runs only on the launcher's own, non-temporary database.
  if (!tempUserDb && !picker_) ActivateRequestedSystem(db_.CurrentUser(), requestedName);
  RefreshSystemsList(true);

  // Banner redraw is off for the rest of the opening and switched back on before returning.
  Item(kBanner).SetRedraw(false);
  if (!picker_) {
    // The launcher always runs the load job, even when the open status is not 0. The job receives
    // the status in loadParams_.openStatus.
    RunLoad(openStatus);
  } else if (openStatus == 0) {
    db_.UseParentDatabases();
    configdb::PrepareUserDb(db_, builder_, true);
    caption_ = "Import System";
    SetCaption(caption_.str());
    // The picker counts its rows directly, since no load job runs for it.
    listRowCount_ = configdb::SqlQueryInt(db_.CurrentUser(), "SELECT COUNT(*) FROM Systems", 41010);
    // Nothing is built for a picker: it is ready at once.
    Item(kExitButton).Enable(true);
    Item(kSystemsList).Enable(true);
  } else {
    db_.CloseUserConnection(configdb::DbPair::kParent);
    Item(kLoadButton).Enable(true);
    FailureEnding();
  }
  Item(kBanner).SetRedraw(true);
  return true;
}

void IoConfigDlg::RunLoad(int openStatus) {
  // The parameters are reset for each load. The worker fills them through the reference it gets to
  // loadParams_.
  loadParams_ = LoadJobParams();
  loadParams_.folder = db_.userFolder;
  loadParams_.fileName = db_.userFileName;
  loadParams_.openStatus = openStatus;
  LoadJobContext context;
  context.set = &db_;
  context.builder = &builder_;
  context.runner = &jobs_;
  context.loadButtonId = kLoadButton;
  // The worker can start the poll timer under this id. StartTimer then records the granted id in
  // pollTimer_.
  context.pollTimerId = kPollTimerAsk;
  context.restoreAutoRenamedSystems = [this] { RestoreAutoRenamedSystems(true); };
  // The context is captured by value, but its pointers still point into this window.
  const int result = jobs_.Run(SpecOfJob(kJobLoadSystems), [this, context] { RunLoadSystemsWorker(context, loadParams_); });
  if (result != 0) {
    FailureEnding();
  } else {
    // These are copied from what the worker wrote, and only after Run returns 0.
    listRowCount_ = loadParams_.systemCount;
    saveState_.exportAllOnSave = loadParams_.exportAllOnSave;
  }
}

// Leaves the window with Load hidden and Edit, the tree and the tabs disabled.
void IoConfigDlg::FailureEnding() {
  Item(kLoadButton).Show(false);
  for (int id : {kEditButton, kSystemTree, kViewTabs}) Item(id).Enable(false);
  SyncSystemSelection();
  // Whatever failed, the window can be left.
  Item(kExitButton).Enable(true);
}

// The worker's result, passed as wParam, is narrowed back to an int for EndJob.
void IoConfigDlg::OnLoadSystemsDone(std::uintptr_t result) { jobs_.EndJob(static_cast<int>(result)); }

void IoConfigDlg::OnJobCanceled(std::uintptr_t wParam) {
  ui::MessageBox("Operation was canceled", "Canceled", platform::kMbOk, this);
  jobs_.EndJob(ui::IDOK);
  // A wParam of 1 also restores the systems renamed during the job and relists.
  if (wParam == 1) {
    RestoreAutoRenamedSystems(false);
    RefreshSystemsList(false);
  }
}

// --- What a job's worker asks of this window ---

int IoConfigDlg::JobMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  // -1 comes back when the window is gone. The lambda captures locals by reference, so it relies
  // on Send having run it before returning.
  int answer = -1;
  Send([this, &answer, &text, &caption, flags] {
    if (HasWindow()) answer = ui::MessageBox(text, caption, flags, this);
  });
  return answer;
}

void IoConfigDlg::SetStatusText(const std::string& text) {
  Send([this, &text] {
    if (!HasWindow()) return;
    ui::Control status = Item(kStatusText);
    status.SetText(text);
    status.Show(true);
    // Forces an immediate repaint so the text shows while the worker keeps the job busy.
    status.UpdateNow();
  });
}

void IoConfigDlg::SetMainStatusText(const std::string& text) {
  Send([this, &text] {
    if (!HasWindow()) return;
    SetItemText(kBanner, text);
    Item(kBanner).Show(true);
  });
}

void IoConfigDlg::EnableControl(int id, bool enable) {
  Send([this, id, enable] {
    if (HasWindow()) Item(id).Enable(enable);
  });
}

void IoConfigDlg::SetControlText(int id, const std::string& text) {
  Send([this, id, &text] {
    if (HasWindow()) SetItemText(id, text);
  });
}

void IoConfigDlg::SetWindowCaption(const std::string& text) {
  Send([this, &text] { SetCaption(text); });
}

// Returns "" when there is no window or no selection, that is when GetCurSel gives -1.
std::string IoConfigDlg::ComboText(int id) {
  std::string text;
  Send([this, id, &text] {
    if (!HasWindow()) return;
    ui::ComboCtrl combo = Combo(id);
    const int selected = combo.GetCurSel();
    if (selected >= 0) text = combo.GetItemText(selected);
  });
  return text;
}

int IoConfigDlg::CurrentTab() {
  // Returns -1 when there is no window.
  int tab = -1;
  Send([this, &tab] {
    if (HasWindow()) tab = Tab(kViewTabs).GetCurSel();
  });
  return tab;
}

// Returns 0 when there is no window. OnTimer ignores id 0, so a timer that never started is never
// matched.
int IoConfigDlg::StartTimer(int id, int periodMs) {
  int granted = 0;
  Send([this, id, periodMs, &granted] {
    if (!HasWindow()) return;
    granted = StartTimerFrom(id, periodMs, kTimerIdStep);
    // Only the poll timer's granted id is kept, so that OnTimer can route its ticks to
    // OnPollTimer.
    if (id == kPollTimerAsk) pollTimer_ = granted;
  });
  return granted;
}

// SendMessage waits until the handler has run; PostEndMessage below only queues the message and
// returns.
void IoConfigDlg::SendEndMessage(unsigned message, std::uintptr_t wParam) { SendMessage(message, wParam); }

void IoConfigDlg::PostEndMessage(unsigned message, std::uintptr_t wParam) { PostMessage(message, wParam); }

// --- Small things ---

bool IoConfigDlg::IsValidItemName(const CString& text) {
  // For example, "Unit." fails at once, while "Unit.1" goes on to the forbidden-character check.
  if (text.IsEmpty() || text[text.GetLength() - 1] == '.') return false;
  return !dialogs::HasForbiddenNameChar(text.str());
}

CString IoConfigDlg::InputBox(const CString& prompt, const CString& defaultText) {
  // The prompt is shown again for as long as the user answers Yes to re-entering after an invalid
  // character.
  for (;;) {
    dialogs::PromptDlg dlg(this);
    dlg.caption = "Input box";
    dlg.prompt = prompt.str();
    dlg.defaultText = defaultText.str();
    if (dlg.DoModal() != ui::IDOK) return CString();
    // Whether the text comes from the entry field or the choice depends on the kind of prompt
    // shown.
    CString answer = dialogs::PromptDlg::IsTextEntry(dlg.prompt) ? dlg.entryText : dlg.choiceText;
    if (!answer.IsEmpty() && dialogs::HasForbiddenNameChar(answer.str())) {
      if (ui::MessageBox("Contains invalid character, re-enter?", "Invalid character",
                         platform::kMbYesNo | platform::kMbIconQuestion, this) == ui::IDYES) {
        continue;
      }
      return CString();
    }
    // Surrounding blanks are trimmed only after the check, so "  Pump 1 " returns "Pump 1".
    return answer.Trim();
  }
}

}  // namespace ioconfig
