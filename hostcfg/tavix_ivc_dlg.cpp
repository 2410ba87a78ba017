/*
 * Runs the host I/O mapping dialog: it builds the layout, picks a MapMode from the control-mode
 * words, reads the host's captured system into a monitor engine, and sets up the tabs and point
 * controls. The engine owns the system tree and the tree view items. MappingDesigner is pointed at
 * that tree through NewEngine, InsertTree and DropEngine, and it must be detached before the
 * engine goes. Program pushes the playback slots and the tree back to the host. An automatic
 * restore (state 9) programs on a timer and then closes.
 */
#include "hostcfg/tavix_ivc_dlg.h"

#include <algorithm>

#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_state.h"
#include "hostcfg/designer_views.h"
#include "hostcfg/logic/designer/live_base.h"
#include "platform/message_box.h"
#include "sysdef/state/control_mode.h"
#include "ui/interaction.h"

namespace hostcfg {

using ui::ControlKind;
using ui::Ctl;

// Shown through Warn: the card message when SetUpTabs finds neither parallel card, the other two
// while opening.
const char* const kInstallParallelCardsText =
    "You need to install parallel cards.\n\nParallel Controller requires at least\n a 737 card (to activate Douts) or\n a "
    "788 card (to playback Dins).";
const char* const kNoSystemDefinitionText =
    "You need to Load or Capture the system definition before you can setup mapping.";
const char* const kPlaybackNeedsInputsText =
    "Playback can only operate on mapped inputs.\n\nYou must set up mapping of controller Inputs\nbefore you can set up "
    "playback.";

namespace {
// Root label for a tree read from the host; trees loaded from files use a different label.
constexpr const char* kCapturedRoot = "Tavix System (Captured view)";
}  // namespace

// A function-local static shared by every dialog instance; Change View flips it between 0 and 2.
int& MappingViewState() {
  static int state = 0;
  return state;
}

// Coordinates are dialog units. Several controls start hidden and disabled. Both free lists share
// one rectangle, with the single-select one hidden, and the tree covers the point group and both
// lists.
ui::DialogTemplate TavixIVCDlg::MakeTemplate() {
  ui::DialogTemplate t{kIvcDlgId, "Tavix Host Mapping", 8, 400, 302, {}};
  t.controls = {
      Ctl(kIvcRead, ControlKind::PushButton, "&Read", 7, 7, 46, 14),
      Ctl(kIvcProgram, ControlKind::PushButton, "&Program", 57, 7, 46, 14),
      Ctl(kIvcLoad, ControlKind::PushButton, "&Load", 107, 7, 46, 14),
      Ctl(kIvcSave, ControlKind::PushButton, "&Save", 157, 7, 46, 14),
      Ctl(-1, ControlKind::Static, "Filename:", 210, 10, 36, 10),
      Ctl(kIvcFilename, ControlKind::Edit, "", 248, 7, 145, 13, ui::kReadOnly),
      Ctl(kIvcVerify, ControlKind::PushButton, "&Verify", 7, 7, 46, 14, ui::kHidden | ui::kDisabled),
      Ctl(kIvcUpdateMap, ControlKind::PushButton, "&Update Capture Map", 7, 7, 80, 14, ui::kHidden | ui::kDisabled),
      Ctl(kIvcDontDelete, ControlKind::CheckBox, "Don't Delete", 7, 7, 60, 10, ui::kHidden | ui::kDisabled),
      Ctl(kIvcGroupRadios, ControlKind::GroupBox, "", 7, 7, 60, 30, ui::kHidden | ui::kDisabled),
      Ctl(kIvcSetupOutputs, ControlKind::Radio, "Setup Outputs", 7, 7, 60, 10, ui::kHidden | ui::kDisabled | ui::kGroup),
      Ctl(kIvcSetupInputs, ControlKind::Radio, "Setup Inputs", 7, 17, 60, 10, ui::kHidden | ui::kDisabled),
      Ctl(kIvcRadio64, ControlKind::Radio, "IVC-64", 7, 7, 40, 10, ui::kHidden | ui::kDisabled | ui::kGroup),
      Ctl(kIvcRadioPro, ControlKind::Radio, "IVC-PRO", 7, 17, 40, 10, ui::kHidden | ui::kDisabled),
      Ctl(kIvcGroupElgal, ControlKind::GroupBox, "", 13, 42, 374, 50, ui::kHidden | ui::kDisabled),
      Ctl(kIvcField4645, ControlKind::Static, "", 300, 98, 1, 10, ui::kHidden | ui::kDisabled),
      Ctl(kIvcTabs, ControlKind::Tab, "", 7, 26, 386, 14),
      Ctl(kIvcPointGroup, ControlKind::GroupBox, "Controller point", 13, 42, 374, 50),
      Ctl(kIvcPointLabel, ControlKind::Static, "I/O Number:", 19, 56, 48, 10),
      Ctl(kIvcPoint, ControlKind::Combo, "", 70, 54, 50, 13, ui::kVScroll),
      Ctl(kIvcSpin, ControlKind::Spin, "", 122, 54, 30, 13),
      Ctl(kIvcMuxChannelLabel, ControlKind::Static, "Mux Channel:", 165, 56, 50, 10, ui::kHidden),
      Ctl(kIvcMuxChannel, ControlKind::Combo, "", 218, 54, 40, 13, ui::kHidden),
      Ctl(kIvcOneToOne, ControlKind::PushButton, "1:1", 300, 53, 40, 14),
      Ctl(kIvcNameLabel, ControlKind::Static, "Name:", 19, 74, 48, 10),
      Ctl(kIvcName, ControlKind::Edit, "", 70, 72, 188, 13),
      Ctl(kIvcElgalTree, ControlKind::Tree, "", 13, 42, 374, 50, ui::kHidden | ui::kHasButtons),
      Ctl(kIvcActivatedLabel, ControlKind::Static, "Outputs Activated:", 13, 98, 130, 10),
      Ctl(kIvcActivatedCount, ControlKind::Static, "0", 150, 98, 30, 10, ui::kRight),
      Ctl(kIvcActivated, ControlKind::ListBox, "", 13, 110, 170, 164, ui::kSorted | ui::kVScroll),
      Ctl(kIvcAttach, ControlKind::PushButton, "<", 189, 160, 22, 14),
      Ctl(kIvcDetach, ControlKind::PushButton, ">", 189, 180, 22, 14),
      Ctl(kIvcFreeLabel, ControlKind::Static, "Free Outputs:", 217, 98, 130, 10),
      Ctl(kIvcFreeCount, ControlKind::Static, "0", 353, 98, 34, 10, ui::kRight),
      Ctl(kIvcFreeMulti, ControlKind::ListBox, "", 217, 110, 170, 164, ui::kSorted | ui::kVScroll | ui::kMultiSelect),
      Ctl(kIvcFreeSingle, ControlKind::ListBox, "", 217, 110, 170, 164, ui::kSorted | ui::kVScroll | ui::kHidden),
      Ctl(kIvcTree, ControlKind::Tree, "", 13, 42, 374, 232, ui::kHidden | ui::kHasButtons),
      Ctl(kIvcClearSettings, ControlKind::PushButton, "&Clear Settings", 7, 281, 70, 14),
      Ctl(kIvcChangeView, ControlKind::PushButton, "Change &View", 82, 281, 70, 14),
      Ctl(ui::IDCANCEL, ControlKind::PushButton, "E&xit", 343, 281, 50, 14),
  };
  return t;
}

// Both free lists get the same handlers, so whichever one is showing responds. Read re-reads the
// host and then refreshes every control.
TavixIVCDlg::TavixIVCDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "TavixIVCDlg") {
  On(ui::BN_CLICKED, kIvcRead, [this] {
    ReadHost(false);
    RefreshAll();
  });
  On(ui::BN_CLICKED, kIvcProgram, [this] { Program(); });
  On(ui::BN_CLICKED, kIvcSave, [this] { Save(); });
  On(ui::BN_CLICKED, kIvcLoad, [this] { Load(); });
  OnNotify(ui::TCN_SELCHANGE, kIvcTabs, [this](ui::Notify& n) { OnTab(n.item); });
  On(ui::CBN_SELCHANGE, kIvcPoint, [this] { OnPointChanged(); });
  On(ui::CBN_SELCHANGE, kIvcMuxChannel, [this] { OnPointChanged(); });
  OnNotify(ui::UDN_DELTAPOS, kIvcSpin, [this](ui::Notify& n) { OnSpin(n.delta); });
  OnNotify(ui::TVN_SELCHANGED, kIvcElgalTree, [this](ui::Notify&) { OnElgalPoint(); });
  for (int list : {kIvcFreeMulti, kIvcFreeSingle}) {
    On(ui::LBN_SELCHANGE, list, [this] { RefreshButtons(); });
    On(ui::LBN_DBLCLK, list, [this] { Attach(); });
  }
  On(ui::LBN_DBLCLK, kIvcActivated, [this] { Detach(); });
  On(ui::BN_CLICKED, kIvcAttach, [this] { Attach(); });
  On(ui::BN_CLICKED, kIvcDetach, [this] { Detach(); });
  On(ui::BN_CLICKED, kIvcOneToOne, [this] { OneToOne(); });
  On(ui::BN_CLICKED, kIvcClearSettings, [this] { ClearSettings(); });
  On(ui::BN_CLICKED, kIvcChangeView, [this] {
    MappingViewState() = MappingViewState() == 0 ? 2 : 0;
    ShowView();
  });
  OnNotify(ui::NM_RCLICK, kIvcTree, [this](ui::Notify& n) { OnTreeRightClick(n); });
}

TavixIVCDlg::~TavixIVCDlg() = default;

bool TavixIVCDlg::OnInitDialog() {
  // 1. The mode fixed for this opening.
  devicelink::CommsAbortFlag().store(0);
  const sysdef::ControlModeWords& words = sysdef::ControlModes();
  // The mode words are read once, so the mode stays fixed for the dialog's whole life.
  designer_ = std::make_unique<MappingDesigner>(MakeMapMode(words.controlMode.load(), words.playbackSetupFlag.load(),
                                                            words.ivcVariant.load(), smallModbus));
  const MapMode& mode = designer_->Mode();
  SetCaption(mode.title);
  designer_->Elgal().Clear();
  // The tree view and the progress reporter must exist before ReadHost, because NewEngine hands
  // both to the engine.
  treeView_ = std::make_unique<DesignerTreeView>(*this, kIvcTree);
  progress_ = std::make_unique<DesignerProgress>(*this);

  // 2. Elgal's card tree where the point controls stand, or the point names.
  if (mode.ElgalCodes() && elgal) CopyElgalTree();
  if (mode.Elgal()) {
    for (int id : {kIvcPoint, kIvcSpin, kIvcName, kIvcNameLabel, kIvcPointLabel, kIvcOneToOne}) Item(id).Show(false);
    Item(kIvcElgalTree).Show(true);
  } else {
    Item(kIvcMuxChannel).Show(mode.Mux());
    Item(kIvcMuxChannelLabel).Show(mode.Mux());
    names_.FillDefaults(mode);
  }
  // 3. Playback keeps one view.
  if (mode.playback) Item(kIvcChangeView).Show(false);
  // 4.
  connected_ = devicelink::CommsIsConnected();
  Item(kIvcRead).Enable(connected_);
  Item(kIvcProgram).Enable(connected_);

  // 5. The system the host holds.
  if (!ReadHost(true)) {
    Close(ui::IDCANCEL);
    return true;
  }
  // The opening size becomes the minimum, and openHeight_ gives OnSize its baseline; until it is
  // set, OnSize does nothing.
  SetMinClientSize(GetClientRect().Width(), GetClientRect().Height());
  openHeight_ = GetClientRect().Height();
  // The tab here is a bar above the point group, which stays its size.
  for (int id : std::initializer_list<int>{kIvcClearSettings, kIvcChangeView, ui::IDCANCEL, kIvcActivated,
                                           kIvcFreeMulti, kIvcFreeSingle, kIvcTree})
    opened_.emplace_back(id, Item(id).GetRect());

  // 7. Tabs.
  if (!SetUpTabs()) {
    Close(ui::IDCANCEL);
    return true;
  }
  // 8.
  bool anyIo = false;
  // The callback only notes that at least one I/O exists in the system tree.
  if (sysdef::SystemTree* tree = System())
    ForEachIo(*tree, [&](auto&, auto&, auto&, auto&) { anyIo = true; });
  if (!anyIo) Warn(kNoSystemDefinitionText);

  // 9. The point combo and its spin.
  if (!mode.Elgal()) {
    ui::ComboCtrl combo = Combo(kIvcPoint);
    // With mode.n = 16, the combo holds "1" to "16" with item 0 selected, the spin range is 0 to
    // 17 and the designer point is 0. With mode.n = 0, there is no selection and the point is -1.
    for (int p = 1; p <= mode.n; ++p) combo.AddString(std::to_string(p));
    combo.SetCurSel(mode.n > 0 ? 0 : -1);
    for (int c = 1; c <= mode.channels; ++c) Combo(kIvcMuxChannel).AddString(std::to_string(c));
    if (mode.Mux()) Combo(kIvcMuxChannel).SetCurSel(0);
    // One past each end, so that a step there can wrap round.
    Spin(kIvcSpin).SetRange(0, mode.n + 1);
    Spin(kIvcSpin).SetPos(mode.n);
    designer_->SetPoint(mode.n > 0 ? 0 : -1);
  }
  OnTab(0);

  // 10. Playback needs mapped inputs.
  if (mode.playback && designer_->FreeList().empty() &&
      std::none_of(designer_->Playback().begin(), designer_->Playback().end(),
                   [](const PlaybackEntry& s) { return s.value != 0; })) {
    Warn(kPlaybackNeedsInputsText);
    Close(ui::IDCANCEL);
    return true;
  }
  // 11.
  if (connected_) ReadLiveBaseEsn();
  // 12.
  ShowView();
  // A one-shot timer; OnTimer programs the host and closes with IDOK.
  if (autoActionState == 9) timerId_ = StartTimerFrom(kAutoProgramTimerId, kAutoProgramDelayMs, kAutoProgramTimerStep);
  return true;
}

// Takes a raw tree pointer that the engine's constructor receives. The layout callbacks are
// installed only in Elgal-code mode with an Elgal context. The designer is pointed at the same
// tree.
void TavixIVCDlg::NewEngine(sysdef::SystemTree* tree) {
  monitor::MonitorContext context;
  context.unitVersion = unitVersion;
  context.controlMode = designer_->Mode().controlMode;
  context.playbackConfigMode = designer_->Mode().playback;
  context.autoUpdateState = autoActionState;
  engine_ = std::make_unique<monitor::SystemMonitorEngine>(tree, context);
  engine_->SetViews(treeView_.get(), nullptr);
  engine_->SetProgress(progress_.get());
  if (designer_->Mode().ElgalCodes() && elgal) engine_->SetLayout(this);
  designer_->SetSystem(tree);
}

void TavixIVCDlg::DropEngine() {
  // The designer is detached before the engine and its tree are released.
  designer_->SetSystem(nullptr);
  if (!engine_) return;
  engine_->ClearSystemTree(monitor::kCapturedView);
  engine_.reset();
}

// Rebuilds the captured-view items under rootText and re-points the designer at the engine's tree.
void TavixIVCDlg::InsertTree(const std::string& rootText) {
  if (!engine_) return;
  engine_->ClearSystemTree(monitor::kCapturedView);
  engine_->InsertSystemTree(monitor::kCapturedView, rootText);
  designer_->SetSystem(engine_->Tree());
}

// Always starts a fresh engine on an empty tree. When connected, it reads the capture and then the
// map, and capturedMapped_ changes only if both succeed. On failure the progress is closed and the
// port released. Outside opening, the dialog then carries on with whatever tree the engine holds.
bool TavixIVCDlg::ReadHost(bool opening) {
  DropEngine();
  NewEngine(new sysdef::SystemTree());
  progress_->Start("Loading", "Loading Mapping data", 3);
  bool ok = true;
  if (devicelink::CommsIsConnected()) {
    if (engine_->ReadCapture() != 0) {
      ok = false;
    } else {
      const int mapped = engine_->ReadMap();
      if (mapped < 0) ok = false;
      else capturedMapped_ = mapped;
    }
    progress_->Step();
  }
  if (!ok) {
    progress_->Finish();
    devicelink::CommsRelease(true);
    if (opening) return false;
  }
  // Copies the engine's playback slots into the designer's table.
  for (std::size_t s = 0; s < kPlaybackPoints; ++s) {
    const monitor::PlaybackSlot& from = engine_->playback[s];
    designer_->Playback()[s] = PlaybackEntry{from.network, from.esn, from.card, from.io, from.value};
  }
  InsertTree(kCapturedRoot);
  engine_->SelectUnitStateTable();
  progress_->Finish();
  return true;
}

// Pages run from firstPage_ up to but not including lastPage_, and tab index = page - firstPage_.
// A connected parallel host starts at 1..1: a 737 card opens page 0 and a 788 card extends to 2.
// With only a 737 the range is 0..1, giving one tab; with neither card it is 1..1, which warns and
// fails. Elgal mode has no tabs.
bool TavixIVCDlg::SetUpTabs() {
  const MapMode& mode = designer_->Mode();
  if (mode.Elgal()) return true;
  firstPage_ = 0;
  lastPage_ = mode.playback ? 1 : 2;
  if (connected_ && mode.controlMode == sysdef::kControlParallel) {
    firstPage_ = 1;
    lastPage_ = 1;
    if (std::count(hostCardCodes.begin(), hostCardCodes.end(), 737)) firstPage_ = 0;
    if (std::count(hostCardCodes.begin(), hostCardCodes.end(), 788)) lastPage_ = 2;
    if (firstPage_ >= lastPage_) {
      Warn(kInstallParallelCardsText);
      return false;
    }
  }
  ui::TabCtrl tabs = Tab(kIvcTabs);
  for (int page = firstPage_; page < lastPage_; ++page)
    tabs.InsertItem(page - firstPage_, page == kPageOutputs ? "Outputs" : "Inputs");
  tabs.SetCurSel(0);
  return true;
}

void TavixIVCDlg::ReadLiveBaseEsn() {
  std::vector<std::string> log;
  monitor::SystemMonitorEngine* engine = engine_.get();
  // The callback reports 0 progress when there is no engine; the collected log lines go to the
  // debug log.
  liveBase_ = ReadLiveBase([engine](int state) { return engine ? engine->UnitStateProgress(state) : 0; }, log);
  for (const std::string& line : log) devicelink::LogText(line);
}

void TavixIVCDlg::Program() {
  if (!engine_) return;
  sysdef::SystemTree* tree = engine_->Tree();
  PlaybackTable& slots = designer_->Playback();
  for (std::size_t s = 0; s < kPlaybackPoints; ++s) {
    PlaybackEntry& slot = slots[s];
    // Outside playback mode, each non-zero slot is looked up through network, ESN text, card and
    // I/O index. Any failed lookup or an out-of-range index stores 0. In playback mode the
    // designer's values are sent unchanged.
    if (!designer_->Mode().playback && slot.value != 0) {
      // The slot replays whatever its I/O maps now, or nothing once it went.
      int value = 0;
      if (sysdef::NetNode* net = tree ? tree->FindNetwork(slot.network) : nullptr)
        if (sysdef::UnitNode* unit = net->FindUnitByEsnText(slot.esn))
          if (sysdef::CardNode* card = unit->FindCard(slot.card))
            if (slot.io >= 0 && slot.io < card->IoCount()) value = PointValue(card->Io(slot.io));
      slot.value = value;
    }
    engine_->playback[s] = monitor::PlaybackSlot{slot.network, slot.esn, slot.card, slot.io, slot.value};
  }
  // Every slot is copied into the engine first, so ProgramCapture sends the current table with the
  // tree.
  engine_->ProgramCapture(tree);
}

void TavixIVCDlg::OnTimer(int id) {
  // The timer is one-shot: it is killed and cleared, and the state is checked again before
  // programming.
  if (id != timerId_) return;
  KillTimer(id);
  timerId_ = 0;
  if (autoActionState != 9) return;
  Program();
  Close(ui::IDOK);
}

void TavixIVCDlg::Close(int result) {
  // The engine is dropped while the window and tree control still exist.
  DropEngine();
  EndDialog(result);
}

void TavixIVCDlg::OnCancel() {
  // Raises the shared abort flag that OnInitDialog cleared, then closes.
  devicelink::CommsAbortFlag().store(1);
  Close(ui::IDCANCEL);
}

void TavixIVCDlg::OnDestroy() {
  // The tree control goes with the window: the engine is deleted without
  // taking its items out one by one.
  if (designer_) designer_->SetSystem(nullptr);
  engine_.reset();
}

// For example, a window 40 units taller than at opening moves the three bottom buttons down 40 and
// stretches the lists and tree by 40. Shrinking below the opening height counts as 0.
void TavixIVCDlg::OnSize(int, int height) {
  if (openHeight_ == 0) return;
  const int grown = std::max(0, height - openHeight_);
  for (const auto& [id, opened] : opened_) {
    ui::Rect r = opened;
    if (id == kIvcClearSettings || id == kIvcChangeView || id == ui::IDCANCEL) r.top += grown;
    r.bottom += grown;
    Item(id).Move(r);
  }
}

void TavixIVCDlg::Warn(const std::string& text) {
  ui::MessageBox(text, "Corvane", platform::kMbOk | platform::kMbIconWarning, this);
}

int TavixIVCDlg::SlotPosition(int slot) const {
  // Only slots 0 to 7 are answered: this returns -1, and SlotKind returns 0, without an Elgal
  // context or for any other slot.
  return elgal && slot >= 0 && slot < 8 ? elgal->editSlotMarks[static_cast<std::size_t>(slot)] : -1;
}

int TavixIVCDlg::SlotKind(int slot) const {
  return elgal && slot >= 0 && slot < 8 ? elgal->slotKinds[static_cast<std::size_t>(slot)] : 0;
}

// mappingValue is ignored; the point is simply marked as used.
void TavixIVCDlg::MarkPointUsed(const sysdef::TreeIoEntry& entry, int) { designer_->MarkPointUsed(entry, true); }

}  // namespace hostcfg
