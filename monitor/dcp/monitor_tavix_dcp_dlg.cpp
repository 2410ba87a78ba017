// The live monitor of a v3 radio system (monitor_tavix_dcp_dlg.h): its
// controls, the worker's messages, the menus and the buttons.
#include "monitor/dcp/monitor_tavix_dcp_dlg.h"

#include <algorithm>

#include "devicelink/shared/command_ring.h"
#include "devicelink/link/link_state.h"
#include "devicelink/shared/problem_table.h"
#include "dialogs/edit_dialogs.h"
#include "dialogs/text_entry_dlg.h"
#include "hostcfg/host_transcript_export.h"
#include "hostcfg/logic/host/host_transcript.h"
#include "monitor/dcp/dcp_snapshot.h"
#include "monitor/dcp/dcp_engine_hold.h"
#include "monitor/engine/common/named_event.h"
#include "monitor/common/worker_messages.h"
#include "sysdef/state/automation.h"
#include "sysdef/model/system_compiler.h"
#include "ui/interaction.h"
#include "unitsetup/radiosetup/base_dlg.h"
#include "unitsetup/system/system_problems_dlg.h"

namespace monitor {

using ui::ControlKind;
using ui::Ctl;

namespace {

constexpr int kTimerPeriodMs = 1023;
constexpr int kFirstTimerId = 0xDB;
constexpr int kTimerIdStep = 29;
// The host transcript a limited-mode capture exports is a v3 host's.
constexpr unsigned kV3HostTranscript = 3;
// How long a snapshot waits for the worker to fill the shown list: the
// categories of a tab come in a few seconds even on a slow line.
constexpr int kSnapshotRefreshWaitMs = 30000;

// Walks the children of `item` depth first and expands each one that has children of its own,
// going `levels` deep. Leaves are skipped. From the root (kNoItem), levels 4 expands the items at
// depths one to four.
void ExpandLevels(ui::TreeCtrl tree, ui::TreeItem item, int levels) {
  if (levels <= 0) return;
  for (ui::TreeItem c = tree.GetChild(item); c != ui::kNoItem; c = tree.GetNextSibling(c)) {
    if (tree.GetChild(c) == ui::kNoItem) continue;
    tree.Expand(c, true);
    ExpandLevels(tree, c, levels - 1);
  }
}

// A null model counts as having no links, so the views open as they would for an empty link list.
bool HasDirectLinks(const sysdef::SystemCompiler* model) { return model && !model->links.empty(); }

}  // namespace

// Turns the worker's report callbacks into sent dialog messages. Each handler then runs on the
// dialog's thread while the worker waits, which is the only time the views may read the model.
class MonitorTavixDCPDlg::Sink final : public DialogSink<DcpReport> {
public:
  using DialogSink::DialogSink;
  void TreeChanged() override { dlg_.SendMessage(kMsgDcpRebuildTab); }
  void EventsChanged() override { dlg_.SendMessage(kMsgDcpEvents); }
  void TreesRebuilt() override { dlg_.SendMessage(kMsgDcpClearList); }
};

// The list and both trees share one rectangle, and ShowTab shows just the one that fits the tab's
// kind. The rates and names boxes, Problems and Capture start hidden, and OnSize moves everything
// from these starting places.
ui::DialogTemplate MonitorTavixDCPDlg::MakeTemplate() {
  ui::DialogTemplate t{kMonitorTavixDcpDlgId, "Monitor Live Tavix System", 8, 520, 340, {}};
  t.controls = {
      Ctl(kDcpSummary, ControlKind::ReportList, "", 7, 7, 300, 84, ui::kSingleSelect),
      Ctl(kDcpRecentGroup, ControlKind::GroupBox, "Recent contacts:", 314, 3, 199, 44),
      Ctl(kDcpRecentText, ControlKind::Static, "", 319, 13, 189, 31),
      Ctl(kDcpHailerGroup, ControlKind::GroupBox, "Hailer Reports", 314, 49, 199, 44),
      Ctl(kDcpHailerText, ControlKind::Static, "", 319, 59, 189, 31),
      Ctl(kDcpTabs, ControlKind::Tab, "", 7, 98, 506, 212),
      Ctl(kDcpShowRates, ControlKind::CheckBox, "Show DI &Rates", 290, 99, 70, 10, ui::kHidden),
      Ctl(kDcpShowNames, ControlKind::CheckBox, "Show Unit &Names", 362, 99, 74, 10, ui::kHidden),
      Ctl(kDcpIgnoreUnused, ControlKind::CheckBox, "&Ignore Unused I/Os", 438, 99, 74, 10),
      Ctl(kDcpList, ControlKind::ReportList, "", 10, 114, 500, 193, ui::kSingleSelect),
      Ctl(kDcpCapturedTree, ControlKind::Tree, "", 10, 114, 500, 193, ui::kHasButtons | ui::kHidden),
      Ctl(kDcpLiveTree, ControlKind::Tree, "", 10, 114, 500, 193, ui::kHasButtons | ui::kHidden),
      Ctl(kDcpTest, ControlKind::PushButton, "&Test", 7, 318, 50, 14),
      Ctl(kDcpProblems, ControlKind::PushButton, "&View System Problems", 160, 318, 96, 14, ui::kHidden),
      Ctl(kDcpSnapshot, ControlKind::PushButton, "&Snapshot", 262, 318, 50, 14),
      Ctl(kDcpCapture, ControlKind::PushButton, "C&apture", 406, 318, 50, 14, ui::kHidden),
      Ctl(kDcpClose, ControlKind::PushButton, "&Close", 463, 318, 50, 14),
  };
  return t;
}

// views_ and commands_ take list_ and params_, which are declared before them and so are already
// built when these initialisers run.
MonitorTavixDCPDlg::MonitorTavixDCPDlg(ui::Dialog* parent, DcpMonitorSetup setup)
    : Dialog(MakeTemplate(), parent, "MonitorTavixDCPDlg"),
      setup_(std::move(setup)),
      limitedMode_(setup_.limitedMode),
      capturedView_(*this, kDcpCapturedTree),
      liveView_(*this, kDcpLiveTree),
      progress_(*this),
      sink_(std::make_unique<Sink>(*this)),
      views_(list_, *this),
      commands_(params_, *this) {
  // Close only stops the worker. The dialog ends later, when the worker's end message arrives.
  On(ui::BN_CLICKED, kDcpClose, [this] { Stop(); });
  On(ui::BN_CLICKED, kDcpTest, [this] { OnTest(); });
  On(ui::BN_CLICKED, kDcpCapture, [this] { OnCapture(); });
  On(ui::BN_CLICKED, kDcpProblems, [this] { OnViewSystemProblems(); });
  On(ui::BN_CLICKED, kDcpSnapshot, [this] { OnSnapshot(); });
  // Ignore-unused and rates change which rows a tab holds, so the tab is rebuilt: its columns now,
  // its rows on the next sent refresh. Names change only row text, so a refresh request is enough.
  On(ui::BN_CLICKED, kDcpIgnoreUnused, [this] {
    ReadChecks();
    RebuildTab(false);
  });
  On(ui::BN_CLICKED, kDcpShowRates, [this] {
    ReadChecks();
    RebuildTab(false);
  });
  On(ui::BN_CLICKED, kDcpShowNames, [this] {
    ReadChecks();
    RequestRefresh();
  });
  OnNotify(ui::TCN_SELCHANGE, kDcpTabs, [this](ui::Notify&) { ShowTab(Tab(kDcpTabs).GetCurSel(), false); });
  OnNotify(ui::LVN_COLUMNCLICK, kDcpList, [this](ui::Notify& n) { views_.OnColumnClick(n.subItem); });
  // -1 tells OnRightClick the click came from the list, not from one of the trees.
  OnNotify(ui::NM_RCLICK, kDcpList, [this](ui::Notify& n) { OnRightClick(n, -1); });
  OnNotify(ui::NM_RCLICK, kDcpCapturedTree, [this](ui::Notify& n) { OnRightClick(n, kCapturedView); });
  OnNotify(ui::NM_RCLICK, kDcpLiveTree, [this](ui::Notify& n) { OnRightClick(n, kLiveView); });
  // The worker's refresh is sent: it waits while the views read the model.
  OnMessage(kMsgRefresh, [this](ui::WParam, ui::LParam) {
    // Once Stop has set the stop flag, the worker's sent messages are answered without touching
    // the views.
    if (params_.stop.load() == 0) OnSentRefresh();
    return ui::LResult{0};
  });
  // The end message is handled even after a stop, because it is what finally ends the dialog.
  OnMessage(kMsgWorkerEnded, [this](ui::WParam, ui::LParam) {
    OnWorkerEnded();
    return ui::LResult{0};
  });
  OnMessage(kMsgDcpRebuildTab, [this](ui::WParam, ui::LParam) {
    if (params_.stop.load() == 0) RebuildTab(true);
    return ui::LResult{0};
  });
  OnMessage(kMsgDcpEvents, [this](ui::WParam, ui::LParam) {
    if (params_.stop.load() == 0) OnEventsChanged();
    return ui::LResult{0};
  });
  OnMessage(kMsgDcpClearList, [this](ui::WParam, ui::LParam) {
    if (params_.stop.load() == 0) list_.DeleteAllRows();
    return ui::LResult{0};
  });
  OnMessage(0x0400 + 1, [](ui::WParam, ui::LParam) { return ui::LResult{0}; });
}

// The worker is also stopped here, so it has ended before the members it reads through params_ are
// destroyed after this body.
MonitorTavixDCPDlg::~MonitorTavixDCPDlg() { StopWorker(params_, kHurryUpEventDcp, worker_); }

// Returns -1 when the current tab table has no tab for the kind; the check comes before indexing
// positionOf.
int MonitorTavixDCPDlg::TabOfKind(int kind) const {
  return views_.Tabs().HasTab(kind) ? views_.Tabs().positionOf[static_cast<std::size_t>(kind)] : -1;
}

int MonitorTavixDCPDlg::ColumnWidth(const std::string& sample) const {
  return DcpColumnWidth(list_.TextWidth(sample));
}

// Stop sets the shared comms abort flag, so it is cleared here first; otherwise the new worker's
// link calls would see an abort that belongs to an earlier stop.
bool MonitorTavixDCPDlg::OnInitDialog() {
  devicelink::CommsAbortFlag() = 0;
  detailMode_ = false;

  std::string title = std::string("Monitor Live ") + (setup_.appearance == 1 ? "Veltrane" : "Tavix") + " System";
  // Any value from 0 up means limited mode. It is reset to 0 so that Capture can move it to 1 and
  // the worker's end can move it to 2.
  if (limitedMode_ >= 0) {
    title += " - LIMITED MODE";
    limitedMode_ = 0;
    // The host's capture is there but the database lacks it; a v1 capture
    // or a missing one is already reported for what it is.
    if (!(setup_.hostCheckFlags & 0x10) && !devicelink::ProblemTest(0, 0)) {
      devicelink::ProblemSet(0, 4, 1);
      devicelink::ProblemSet(0, 5, 0);
    }
    // A host system name that is empty or a single blank is left out of the title.
    if (!setup_.hostSystemName.empty() && setup_.hostSystemName != " ")
      title += " - " + setup_.hostSystemName + " - " + setup_.hostSystemVersion;
  }
  SetCaption(title);

  {
    const ui::Rect window = GetWindowRect();
    // The minimum keeps the current client width and three fifths of the window's height; a window
    // 400 high cannot shrink below 240.
    SetMinClientSize(GetClientRect().Width(), window.Height() * 3 / 5);
  }
  // The capture of a limited monitor is the way to a system the database
  // lacks: offered only with the advanced setting.
  if (!setup_.advanced) {
    Item(kDcpCapture).Show(false);
    // With Capture hidden, Close takes its rectangle, so no gap is left where Capture would be.
    Item(kDcpClose).Move(Item(kDcpCapture).GetRect());
  } else if (limitedMode_ >= 0) {
    Item(kDcpCapture).Show(true);
  }

  list_.Attach(Report(kDcpList));
  ui::ReportCtrl summary = Report(kDcpSummary);
  // The first column is right aligned and sized to "Hibernation". Columns 1 to 4 are centred and
  // sized to their own captions, and column 5 is a fixed 40.
  summary.InsertColumn(0, kDcpSummaryCaptions[0], ui::ReportCtrl::kAlignRight, ColumnWidth("Hibernation"));
  for (int column = 1; column < 5; ++column)
    summary.InsertColumn(column, kDcpSummaryCaptions[static_cast<std::size_t>(column)], ui::ReportCtrl::kAlignCenter,
                         ColumnWidth(kDcpSummaryCaptions[static_cast<std::size_t>(column)]));
  summary.InsertColumn(5, kDcpSummaryCaptions[5], ui::ReportCtrl::kAlignCenter, 40);
  // The options are pushed before views_.Open, so the views start with the check boxes' current
  // state.
  PushOptions();
  views_.Open(HasDirectLinks(setup_.model), limitedMode_ >= 0);
  devicelink::ProblemStore(3, 0);

  // params_ is filled completely before worker_.Start, because the worker reads it from its first
  // step. After that, the dialog reaches the worker through the stop flag, the engine pointer,
  // pending and DcpEngineHold.
  params_.keepAlive = 0;
  params_.capturedView = &capturedView_;
  params_.liveView = &liveView_;
  params_.tab = kDcpKindUnits;
  params_.captureRequest = 0;
  params_.hideUncaptured = 0;
  params_.report = sink_.get();
  params_.progress = &progress_;
  params_.model = setup_.model;
  // Without a model, the worker gets no loaded tree and a unit count of 0.
  params_.loadedTree = setup_.model ? setup_.model->systemTree.get() : nullptr;
  params_.loadedUnits = setup_.model ? static_cast<int>(setup_.model->units.size()) : 0;
  params_.systemIsV3 = setup_.systemIsV3;
  params_.unitVersionText = setup_.unitVersionText;
  params_.unitVersionWord = setup_.unitVersionWord;
  params_.unitVersionNumber = setup_.unitVersionNumber;
  params_.systemName = setup_.activatedName;
  params_.systemVersion = setup_.activatedVersion;
  params_.hostStatistics = setup_.hostStatistics;
  params_.controlMode = setup_.controlMode;
  worker_.Start([this] { DcpMonitorThread(params_); });

  // The Units tab is shown first. If the table has none, TabOfKind gives -1 and ShowTab returns
  // without doing anything.
  const int units = TabOfKind(kDcpKindUnits);
  Tab(kDcpTabs).SetCurSel(units);
  ShowTab(units, false);
  // The id is kept so that OnTimer can ignore other timers and Stop and OnWorkerEnded can kill
  // this one.
  timerId_ = StartTimerFrom(kFirstTimerId, kTimerPeriodMs, kTimerIdStep);
  const ui::Rect r = GetClientRect();
  // Lays the controls out for the real client size, since the template's positions are only a
  // start.
  OnSize(r.Width(), r.Height());
  return true;
}

// The boxes are read even while hidden, so the options keep their last state across tabs.
void MonitorTavixDCPDlg::ReadChecks() {
  ignoreUnused_ = Button(kDcpIgnoreUnused).GetCheck();
  showRates_ = Button(kDcpShowRates).GetCheck();
  showNames_ = Button(kDcpShowNames).GetCheck();
}

void MonitorTavixDCPDlg::PushOptions() {
  views_.options.showNames = showNames_;
  views_.options.showRates = showRates_;
  views_.options.detailMode = detailMode_;
  views_.ignoreUnused = ignoreUnused_;
}

void MonitorTavixDCPDlg::ShowTab(int position, bool insideSentRefresh, bool force) {
  const DcpTabTable& tabs = views_.Tabs();
  // A position outside the table, such as -1 from an empty selection, changes nothing.
  if (position < 0 || position >= tabs.count) return;
  const int kind = tabs.kindAt[static_cast<std::size_t>(position)];
  const DcpCheckBoxes boxes = DcpCheckBoxesOf(kind);
  Item(kDcpIgnoreUnused).Show(boxes.ignoreUnused);
  Item(kDcpShowRates).Show(boxes.showRates);
  Item(kDcpShowNames).Show(boxes.showNames);
  // The check boxes follow the tab even when its kind is unchanged. Without force, an unchanged
  // kind stops here, so reselecting a tab does not rebuild it.
  if (kind == views_.CurrentKind() && !force) return;
  params_.tab = kind;
  // Kinds below Routing show the list. System shows the captured tree and Routing the live tree.
  Item(kDcpList).Show(kind < kDcpKindRouting);
  Item(kDcpCapturedTree).Show(kind == kDcpKindSystem);
  Item(kDcpLiveTree).Show(kind == kDcpKindRouting);
  // Each tree is expanded only the first time its tab shows: the live tree 99 levels deep, the
  // captured tree 4. After that, the user's own expansion is kept.
  if (kind == kDcpKindRouting && expandLive_) {
    expandLive_ = false;
    ExpandLevels(Tree(kDcpLiveTree), ui::kNoItem, 99);
  }
  if (kind == kDcpKindSystem && expandCaptured_) {
    expandCaptured_ = false;
    ExpandLevels(Tree(kDcpCapturedTree), ui::kNoItem, 4);
  }
  PushOptions();
  if (insideSentRefresh) {
    // Inside a sent refresh the worker is waiting, so the engine's tree is passed straight to the
    // views.
    DcpMonitorEngine* engine = params_.engine.load();
    views_.ShowKind(kind, {engine, engine ? engine->Tree() : nullptr, setup_.model}, true, force);
    return;
  }
  {
    // The columns need no model; the rows wait for the worker's next sent
    // refresh, which the hold lets the views ask the engine for.
    DcpEngineHold hold(params_);
    views_.ShowKind(kind, {hold.Engine(), nullptr, setup_.model}, false, force);
  }
  RequestRefresh();
}

// Force makes ShowTab rebuild the current kind even though it has not changed.
void MonitorTavixDCPDlg::RebuildTab(bool insideSentRefresh) {
  ShowTab(Tab(kDcpTabs).GetCurSel(), insideSentRefresh, true);
}

// The model is the worker's between its sent refreshes: a view change asks
// for the categories the shown kind needs, whose reading ends in a refresh.
void MonitorTavixDCPDlg::RequestRefresh() {
  // Nothing is requested after Stop.
  if (params_.stop.load() != 0) return;
  const int kind = views_.CurrentKind();
  // pending collects category masks until the worker reads them. With no tab shown yet (kind -1),
  // the Units categories are asked for.
  params_.pending |= DcpTabMask(kind < 0 ? kDcpKindUnits : kind);
  {
    DcpEngineHold hold(params_);
    // refreshNow is set only when the hold yields an engine. The event below wakes the worker
    // either way.
    if (hold) hold->refreshNow = 1;
  }
  NamedEvent::Open(kHurryUpEventDcp)->Signal();
}

void MonitorTavixDCPDlg::OnSentRefresh() {
  // Runs while the worker waits on the sent refresh. A null engine passes a null tree too.
  DcpMonitorEngine* engine = params_.engine.load();
  PushOptions();
  views_.RefreshViews({engine, engine ? engine->Tree() : nullptr, setup_.model}, true);
}

void MonitorTavixDCPDlg::OnEventsChanged() {
  DcpMonitorEngine* engine = params_.engine.load();
  if (!engine) return;
  // The text is rewritten only when either count differs from the last one shown. The stored
  // counts start at -1.
  if (engine->hailerEvents == hailerEvents_ && engine->arecEvents == arecEvents_) return;
  hailerEvents_ = engine->hailerEvents;
  arecEvents_ = engine->arecEvents;
  SetItemText(kDcpHailerText, engine->EventList());
}

void MonitorTavixDCPDlg::OnTest() {
  testing_ = !testing_;
  // The test command is queued only when testing is switched on. keepAlive mirrors the state for
  // the worker.
  if (testing_) (void)devicelink::CommsQueueCommand("host ctrl=test");
  SetItemText(kDcpTest, testing_ ? "&Testing" : "&Test");
  params_.keepAlive = testing_ ? 1 : 0;
}

void MonitorTavixDCPDlg::Stop() {
  // The timer is killed first, then the abort flag ends any link call under way, and the stop flag
  // is set. The event wakes the worker so it sees the flag at once. The dialog itself stays until
  // the worker's end.
  if (timerId_) KillTimer(timerId_);
  timerId_ = 0;
  devicelink::CommsAbortFlag() = 1;
  params_.stop = 1;
  NamedEvent::Open(kHurryUpEventDcp)->Signal();
}

// Escape and the window's close stop the worker; the dialog goes when the
// worker says it has ended, never with the engine still in use.
void MonitorTavixDCPDlg::OnCancel() { Stop(); }
void MonitorTavixDCPDlg::OnClose() { Stop(); }

// The worker may still be loading (a close from outside does not wait for
// its end): it ends before any control or the loading box goes.
void MonitorTavixDCPDlg::OnDestroy() { StopWorker(params_, kHurryUpEventDcp, worker_); }

void MonitorTavixDCPDlg::OnCapture() {
  Stop();
  // Only limited mode (0) moves to 1. Full mode stays negative, and a second press leaves 1 as it
  // is. OnWorkerEnded then does the export.
  if (limitedMode_ == 0) limitedMode_ = 1;
}

// On the System tab there is no table to save: the button toggles the
// hidden detail mode instead.
void MonitorTavixDCPDlg::OnSnapshot() {
  if (views_.CurrentKind() == kDcpKindSystem) {
    // With no engine held, the toggle stays in detailMode_, and PushOptions passes it to the views
    // on the next refresh.
    detailMode_ = !detailMode_;
    DcpEngineHold hold(params_);
    if (hold) hold->monitorDetailMode = detailMode_ ? 1 : 0;
    return;
  }
  SaveSnapshot();
}

void MonitorTavixDCPDlg::SaveSnapshot() {
  // A list just shown (a tab change) holds its rows only from the worker's
  // next sent refresh: the file waits for it rather than keep the header.
  if (snapshotWaiting_) return;
  if (views_.RefreshPending() && params_.stop.load() == 0) {
    ui::WaitCursor busy;
    snapshotWaiting_ = true;
    RequestRefresh();
    // The wait ends when the rows arrive, on a stop, on the worker's end, or after 30 s. After the
    // end, the dialog may already be gone, hence the window check.
    ui::PumpUntil([&] { return !views_.RefreshPending() || params_.stop.load() != 0 || workerEnded_; },
                  kSnapshotRefreshWaitMs);
    snapshotWaiting_ = false;
    if (!HasWindow()) return;
  }
  DcpSummarySource summary(Report(kDcpSummary));
  DcpSnapshotInput input;
  input.tabKind = views_.CurrentKind();
  input.tabCaption = DcpKindCaption(input.tabKind);
  input.systemName = setup_.hostSystemName;
  input.systemVersion = setup_.hostSystemVersion;
  input.limitedMode = limitedMode_ >= 0;
  input.table = &list_;
  input.summary = &summary;
  // The report names bad cards from the tree only inside a sent refresh;
  // here it is built from the problem table alone.
  input.problemsReport = unitsetup::SystemProblemsDlg(nullptr, nullptr).BuildReport(0);
  (void)monitor::SaveSnapshot(input, params_);
}

void MonitorTavixDCPDlg::OnViewSystemProblems() {
  unitsetup::SystemProblemsDlg dlg(this, nullptr);
  dlg.DoModal();
}

void MonitorTavixDCPDlg::UpdateProblemsButton() {
  const int count = devicelink::ProblemCount();
  // The button changes only when the problem count differs from the last one shown, which is kept
  // as 16 bits. DcpProblemButton gives both the visibility and the caption.
  if (count == problemsShown_) return;
  problemsShown_ = static_cast<uint16_t>(count);
  std::string caption;
  const bool shown = DcpProblemButton(count, caption);
  if (shown) SetItemText(kDcpProblems, caption);
  Item(kDcpProblems).Show(shown);
}

DcpCommandState MonitorTavixDCPDlg::CommandState() const {
  DcpCommandState state;
  state.tabKind = views_.CurrentKind();
  state.testing = testing_;
  state.advanced = setup_.advanced;
  state.detailMode = detailMode_;
  return state;
}

namespace {

// An item with children becomes a submenu, built recursively. Id 0 with empty text becomes a
// separator. Anything else is a command, grayed when it is not enabled.
ui::Menu ToMenu(const std::vector<DcpMenuItem>& items) {
  ui::Menu menu;
  for (const DcpMenuItem& item : items) {
    if (!item.items.empty()) {
      menu.AppendSubmenu(item.text, ToMenu(item.items));
    } else if (item.id == 0 && item.text.empty()) {
      menu.AppendSeparator();
    } else {
      menu.Append(item.id, item.text);
      if (!item.enabled) menu.Gray(item.id);
    }
  }
  return menu;
}

}  // namespace

void MonitorTavixDCPDlg::OnRightClick(ui::Notify& notify, int view) {
  ReadChecks();
  // Menu and context are cleared first, so a click that offers nothing leaves LastMenu empty and a
  // later command finds no stale context.
  lastMenu_ = ui::Menu{};
  menuContext_ = {};
  if (view < 0) {
    ui::ReportCtrl list = Report(kDcpList);
    const int row = list.GetSelectionMark();
    if (row < 0 || !list.IsSelected(row)) return;
    // A list row's item data is an item of the captured view's tree. The last field is false for
    // the list and true for the trees.
    menuContext_ = {&capturedView_, static_cast<TreeItem>(list.GetItemData(row)), false};
  } else {
    if (notify.treeItem == ui::kNoItem) return;
    // The clicked item is selected, so the highlighted item is the one the menu acts on.
    Tree(view == kCapturedView ? kDcpCapturedTree : kDcpLiveTree).Select(notify.treeItem);
    menuContext_ = {view == kCapturedView ? &capturedView_ : &liveView_, static_cast<TreeItem>(notify.treeItem), true};
  }
  const DcpMenu menu = commands_.BuildMenu(menuContext_, CommandState());
  if (menu.Empty()) return;
  lastMenu_ = ToMenu(menu.items);
  TrackPopupMenu(lastMenu_, notify.point);
}

// Every command passes the menus' runner first; the dialog's own buttons
// lie outside its range and go on to the default handling.
bool MonitorTavixDCPDlg::OnCommand(int id, int code) {
  ReadChecks();
  // Ids in the command range go to the menu runner with the context saved at the right click.
  if (id >= kDcpFirstCommand && id <= kDcpLastCommand) {
    (void)commands_.Run(id, menuContext_, CommandState());
    return true;
  }
  return Dialog::OnCommand(id, code);
}

void MonitorTavixDCPDlg::InsertTab(int position, const std::string& caption) {
  Tab(kDcpTabs).InsertItem(position, caption);
}

void MonitorTavixDCPDlg::InsertSummaryRow(int row, const std::string& label) {
  Report(kDcpSummary).InsertItem(row, label);
}

void MonitorTavixDCPDlg::SetSummaryCell(int row, int column, const std::string& text) {
  Report(kDcpSummary).SetItemText(row, column, text);
}

void MonitorTavixDCPDlg::SetRecentContacts(const std::string& text) { SetItemText(kDcpRecentText, text); }

void MonitorTavixDCPDlg::ShowMessage(const std::string& text, unsigned style) {
  ui::MessageBox(text, "Corvane", style, this);
}

// The caller's text is overwritten only when the dialog ends with OK.
bool MonitorTavixDCPDlg::EnterText(const std::string& caption, const std::string& prompt, std::string& text) {
  dialogs::TextEntryDlg dlg(this);
  dlg.caption = caption;
  dlg.prompt = prompt;
  dlg.text = text;
  if (dlg.DoModal() != ui::IDOK) return false;
  text = dlg.text;
  return true;
}

// Value and limits pass through int. The value is written back only on OK.
bool MonitorTavixDCPDlg::ChooseValue(DcpValueRequest& request) {
  dialogs::EditValueDlg dlg(this);
  dlg.caption = request.title;
  dlg.labelAbove = request.label;
  dlg.labelAfter = request.rangeLabel;
  dlg.number = static_cast<int>(request.value);
  dlg.minimum = static_cast<int>(request.low);
  dlg.maximum = static_cast<int>(request.high);
  if (dlg.DoModal() != ui::IDOK) return false;
  request.value = static_cast<unsigned>(dlg.number);
  return true;
}

namespace {

// Both editors are filled with the same fields and differ only in setup mode; each copies back
// just the field it edits.
void FillRadioSetup(unitsetup::CBaseDlg& dlg, const DcpRadioSetupRequest& request, int mode) {
  dlg.setupMode = mode;
  dlg.linkType = static_cast<devicelink::DeviceType>(request.deviceType);
  dlg.unitRole = request.role;
  dlg.unitVariant = request.variant;
  dlg.versionWord = request.versionWord;
  dlg.thresholds = request.thresholds;
  dlg.ocMask = request.ocMask;
  dlg.doutNames = request.doutNames;
  dlg.masks = request.masks;
}

}  // namespace

bool MonitorTavixDCPDlg::EditThresholds(DcpRadioSetupRequest& request) {
  unitsetup::CBaseDlg dlg(this);
  FillRadioSetup(dlg, request, radio::kSetupBattery);
  if (dlg.DoModal() != ui::IDOK) return false;
  request.thresholds = dlg.thresholds;
  return true;
}

bool MonitorTavixDCPDlg::EditOpenCircuit(DcpRadioSetupRequest& request) {
  unitsetup::CBaseDlg dlg(this);
  FillRadioSetup(dlg, request, radio::kSetupOpenCircuit);
  if (dlg.DoModal() != ui::IDOK) return false;
  request.ocMask = dlg.ocMask;
  return true;
}

// The refresh keeps a Dig Out's state index in the entry (the "Information"
// text's); read as it left it.
int MonitorTavixDCPDlg::IoStateIndex(const sysdef::TreeIoEntry& entry) { return static_cast<int>(entry.monitor[1]); }

void MonitorTavixDCPDlg::OnTimer(int id) {
  // Other timers are ignored; this one only polls the problem count.
  if (id != timerId_) return;
  UpdateProblemsButton();
}

void MonitorTavixDCPDlg::OnWorkerEnded() {
  workerEnded_ = true;
  // Stop set the abort flag, so it is cleared for whatever runs after the monitor.
  devicelink::CommsAbortFlag() = 0;
  if (limitedMode_ == 1) {
    // Capture moves to 2 before the export. The transcript becomes the pending import, and the
    // main dialog is told, only when the export returns more than 0 and there is an owner.
    limitedMode_ = 2;
    ui::Dialog* owner = Parent();
    if (hostcfg::ExportHostTranscript(kV3HostTranscript, owner ? owner : this, setup_.unitVersionText,
                                      setup_.programFolder) > 0 &&
        owner) {
      sysdef::Automation().text = hostcfg::TranscriptPath();
      owner->PostMessage(kMsgReopenEditor);
    }
  }
  if (timerId_) KillTimer(timerId_);
  timerId_ = 0;
  // The dialog ends here, after the worker, as IDCANCEL whatever the mode.
  EndDialog(ui::IDCANCEL);
}

void MonitorTavixDCPDlg::OnSize(int width, int height) {
  // Sizing messages that come before the window and its controls exist are ignored.
  if (!HasWindow() || width <= 0 || !Item(kDcpSummary).IsValid()) return;
  const ui::Rect button = Item(kDcpTest).GetRect();
  const int bh = button.Height(), bw = button.Width();
  // The buttons' top sits one and a half button heights above the bottom: a height of 500 with
  // 23-pixel buttons gives 466.
  const int bottom = height - bh * 3 / 2;
  Item(kDcpTest).Move({6, bottom, 6 + bw, bottom + bh});
  Item(kDcpClose).Move({width - bw - 6, bottom, width - 6, bottom + bh});
  if (setup_.advanced) Item(kDcpCapture).Move({width - 2 * bw - 12, bottom, width - bw - 12, bottom + bh});
  const ui::Rect problems = Item(kDcpProblems).GetRect();
  const ui::Rect snapshot = Item(kDcpSnapshot).GetRect();
  const int pair = problems.Width() + 6 + snapshot.Width();
  // Problems and Snapshot are centred as a pair with a 6-pixel gap. At width 800 with widths 150
  // and 80, the pair spans 236 and starts at 282.
  const int left = (width - pair) / 2;
  Item(kDcpProblems).Move({left, bottom, left + problems.Width(), bottom + bh});
  Item(kDcpSnapshot).Move({left + problems.Width() + 6, bottom, left + pair, bottom + bh});
  const int top = Item(kDcpSummary).GetRect().bottom + 10;
  int right = width - 9;
  // The boxes are placed from the right edge leftwards, hidden ones too, each 6 pixels apart.
  // `right` ends at the left edge of the last one, so the tab strip stops there whichever boxes
  // show.
  for (int id : {kDcpIgnoreUnused, kDcpShowNames, kDcpShowRates}) {
    const ui::Rect check = Item(id).GetRect();
    Item(id).Move({right - check.Width(), top + 3, right, top + 3 + check.Height()});
    right -= check.Width() + 6;
  }
  // The check boxes share the tabs' strip: the tabs end before the first of
  // them (scrolling when they do not fit), or with ten tabs the boxes would
  // cover the last tabs' headers and take their clicks. The bar is the strip
  // alone, so that its scroll buttons stay on it; the page is below.
  constexpr int kStrip = 25;
  Item(kDcpTabs).Move({6, top, right, top + kStrip});
  // The list and trees fill the page from the strip's bottom to 9 pixels above the buttons.
  const ui::Rect page{9, top + kStrip, width - 9, bottom - 9};
  for (int id : {kDcpList, kDcpCapturedTree, kDcpLiveTree}) Item(id).Move(page);
}

}  // namespace monitor
