/*
 * A dialog that monitors a live system. A worker thread running DcpMonitorThread reads the system
 * over the link into an engine, and this window shows the results in a summary list,
 * recent-contact and hailer texts, and one tab per kind of entry. The dialog and the worker share
 * params_: the dialog sets the tab shown, the pending category bits and the stop flag, then
 * signals the named hurry-up event to wake the worker. The worker answers through Sink messages
 * and a sent refresh, during which the views may read the model. Closing only sets stop; the
 * dialog ends in OnWorkerEnded, which also exports a limited-mode capture.
 */
#include "monitor/monitor_tavix_dcp_dlg.h"

#include <algorithm>

#include "devicelink/command_ring.h"
#include "devicelink/link_state.h"
#include "devicelink/problem_table.h"
#include "hostcfg/host_transcript_export.h"
#include "hostcfg/logic/host_transcript.h"
#include "monitor/engine/named_event.h"
#include "monitor/worker_messages.h"
#include "sysdef/automation.h"
#include "sysdef/system_compiler.h"
#include "unitsetup/system_problems_dlg.h"

namespace monitor {

using ui::ControlKind;
using ui::Ctl;

namespace {

// The named event the worker waits on, so a signal wakes it before its period is up.
constexpr const char* kHurryUpEventDcp = "HurryUpEventDCP";
constexpr int kTimerPeriodMs = 1023;
constexpr int kFirstTimerId = 0xDB;
constexpr int kTimerIdStep = 29;
// The host transcript a limited-mode capture exports is a v3 host's.
constexpr unsigned kV3HostTranscript = 3;

// Indexed by tab kind, so the order must follow the kDcpTab numbering: DcpTabCaption, AddTab and
// the summary rows all look captions up by kind.
constexpr const char* kTabCaptions[kDcpTabKinds] = {
    "Networks", "Units",  "Dig Ins", "Dig Outs",  "An Ins",  "An Outs", "Internals",
    "Virtuals", "Serial", "Scripts", "Direct IO", "Routing", "System",
};
// The kinds a monitor may open with; the I/O kinds among them get their tab
// only when the refresh meets their first entry.
constexpr int kStartKinds[] = {0, 1, 2, 3, 4, 8, 9, 10, 11, 12};

// Walks the children of item, with kNoItem meaning the top level. Only items that have children
// are expanded, and levels limits the depth: 4 opens the top four levels.
void ExpandLevels(ui::TreeCtrl tree, ui::TreeItem item, int levels) {
  if (levels <= 0) return;
  for (ui::TreeItem c = tree.GetChild(item); c != ui::kNoItem; c = tree.GetNextSibling(c)) {
    if (tree.GetChild(c) == ui::kNoItem) continue;
    tree.Expand(c, true);
    ExpandLevels(tree, c, levels - 1);
  }
}

// A null model counts as having no direct links.
bool HasDirectLinks(const sysdef::SystemCompiler* model) { return model && !model->links.empty(); }

}  // namespace

// A kind out of range gives "" rather than reading past the table.
const char* DcpTabCaption(int kind) { return kind >= 0 && kind < kDcpTabKinds ? kTabCaptions[kind] : ""; }

// Each engine notification becomes a message sent to the dialog, so the handlers run on the
// dialog's thread while the worker waits for them.
class MonitorTavixDCPDlg::Sink final : public DialogSink<DcpReport> {
public:
  using DialogSink::DialogSink;
  void TreeChanged() override { dlg_.SendMessage(kMsgDcpRebuildTab); }
  void EventsChanged() override { dlg_.SendMessage(kMsgDcpEvents); }
  void TreesRebuilt() override { dlg_.SendMessage(kMsgDcpClearList); }
};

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

MonitorTavixDCPDlg::MonitorTavixDCPDlg(ui::Dialog* parent, DcpMonitorSetup setup)
    : Dialog(MakeTemplate(), parent, "MonitorTavixDCPDlg"),
      setup_(std::move(setup)),
      limitedMode_(setup_.limitedMode),
      capturedView_(*this, kDcpCapturedTree),
      liveView_(*this, kDcpLiveTree),
      progress_(*this),
      sink_(std::make_unique<Sink>(*this)) {
  // -1 marks an empty slot in both tables.
  tabKinds_.fill(-1);
  summaryKinds_.fill(-1);
  // Close only stops the worker; the dialog ends when the worker reports its end.
  On(ui::BN_CLICKED, kDcpClose, [this] { Stop(); });
  On(ui::BN_CLICKED, kDcpTest, [this] { OnTest(); });
  On(ui::BN_CLICKED, kDcpCapture, [this] { OnCapture(); });
  On(ui::BN_CLICKED, kDcpProblems, [this] { OnViewSystemProblems(); });
  On(ui::BN_CLICKED, kDcpSnapshot, [this] { OnSnapshot(); });
  On(ui::BN_CLICKED, kDcpIgnoreUnused, [this] {
    // The refresh leaves unused entries out by the dialog's own copy.
    ReadChecks();
    RebuildTab();
  });
  On(ui::BN_CLICKED, kDcpShowRates, [this] {
    ReadChecks();
    RebuildTab();
  });
  On(ui::BN_CLICKED, kDcpShowNames, [this] {
    // Unlike the other two checkboxes, this one asks the worker for new data instead of only
    // rebuilding the tab.
    ReadChecks();
    RequestRefresh();
  });
  OnNotify(ui::TCN_SELCHANGE, kDcpTabs, [this](ui::Notify&) { ShowTab(Tab(kDcpTabs).GetCurSel()); });
  // The worker's refresh is sent: it waits while the views read the model.
  OnMessage(kMsgRefresh, [this](ui::WParam, ui::LParam) {
    // Every handler checks stop, so nothing redraws from the model once closing has begun.
    if (params_.stop.load() == 0) RefreshViews();
    return ui::LResult{0};
  });
  OnMessage(kMsgWorkerEnded, [this](ui::WParam, ui::LParam) {
    OnWorkerEnded();
    return ui::LResult{0};
  });
  OnMessage(kMsgDcpRebuildTab, [this](ui::WParam, ui::LParam) {
    if (params_.stop.load() == 0) RebuildTab();
    return ui::LResult{0};
  });
  OnMessage(kMsgDcpEvents, [this](ui::WParam, ui::LParam) {
    if (params_.stop.load() == 0) OnEventsChanged();
    return ui::LResult{0};
  });
  OnMessage(kMsgDcpClearList, [this](ui::WParam, ui::LParam) {
    if (params_.stop.load() == 0) Report(kDcpList).DeleteAllItems();
    return ui::LResult{0};
  });
  OnMessage(0x0400 + 1, [](ui::WParam, ui::LParam) { return ui::LResult{0}; });
}

// The worker is stopped and joined before the members it uses are destroyed.
MonitorTavixDCPDlg::~MonitorTavixDCPDlg() { StopWorker(params_, kHurryUpEventDcp, worker_); }

// A linear search over the tabs shown; -1 when the kind has no tab yet.
int MonitorTavixDCPDlg::TabOfKind(int kind) const {
  for (int i = 0; i < tabCount_; ++i)
    if (tabKinds_[static_cast<std::size_t>(i)] == kind) return i;
  return -1;
}

int MonitorTavixDCPDlg::ColumnWidth(const std::string& sample) const {
  // At least 40 wide, with 12 of padding: a 30-wide sample gives 42.
  return std::max(40, list_.TextWidth(sample) + 12);
}

bool MonitorTavixDCPDlg::OnInitDialog() {
  // The abort flag is cleared so link calls do not fail on an abort left over from an earlier
  // close.
  devicelink::CommsAbortFlag() = 0;
  detailMode_ = false;

  std::string title = std::string("Monitor Live ") + (setup_.appearance == 1 ? "Veltrane" : "Tavix") + " System";
  // limitedMode_ >= 0 means limited mode. It is reset to 0 here, meaning limited but not
  // capturing; OnCapture raises it to 1 and OnWorkerEnded to 2.
  if (limitedMode_ >= 0) {
    title += " - LIMITED MODE";
    limitedMode_ = 0;
    // The host's capture is there but the database lacks it; a v1 capture
    // or a missing one is already reported for what it is.
    if (!(setup_.hostCheckFlags & 0x10) && !devicelink::ProblemTest(0, 0)) {
      devicelink::ProblemSet(0, 4, 1);
      devicelink::ProblemSet(0, 5, 0);
    }
    // A single space counts as no name.
    if (!setup_.hostSystemName.empty() && setup_.hostSystemName != " ")
      title += " - " + setup_.hostSystemName + " - " + setup_.hostSystemVersion;
  }
  SetCaption(title);

  for (int kind : kStartKinds)
    if (kind < 2 || kind > 10 || (kind == kDcpTabDirectIo && HasDirectLinks(setup_.model))) AddTab(kind);

  {
    const ui::Rect window = GetWindowRect();
    // The width cannot shrink below the initial client width, and the height cannot shrink below
    // three fifths of the initial window height.
    SetMinClientSize(GetClientRect().Width(), window.Height() * 3 / 5);
  }
  // The capture of a limited monitor is the way to a system the database
  // lacks: offered only with the advanced setting.
  if (!setup_.advanced) {
    Item(kDcpCapture).Show(false);
    // The Close button takes the place of the hidden Capture button.
    Item(kDcpClose).Move(Item(kDcpCapture).GetRect());
  } else if (limitedMode_ >= 0) {
    Item(kDcpCapture).Show(true);
  }

  list_.Attach(Report(kDcpList));
  ui::ReportCtrl summary = Report(kDcpSummary);
  // The first column is sized for its widest label, "Hibernation".
  summary.InsertColumn(0, "", ui::ReportCtrl::kAlignRight, ColumnWidth("Hibernation"));
  int column = 1;
  for (const char* caption : {"Listed", "Present", "Missing", "Extra"})
    summary.InsertColumn(column++, caption, ui::ReportCtrl::kAlignCenter, ColumnWidth(caption));
  summary.InsertColumn(column, "On", ui::ReportCtrl::kAlignCenter, 40);
  // Only tabs present at this point get a summary row, and Routing and System get none.
  // summaryKinds_ maps each row to its kind.
  for (int i = 0; i < tabCount_; ++i) {
    const int kind = tabKinds_[static_cast<std::size_t>(i)];
    if (kind == kDcpTabRouting || kind == kDcpTabSystem) continue;
    const int row = summary.GetItemCount();
    summary.InsertItem(row, kTabCaptions[kind]);
    summaryKinds_[static_cast<std::size_t>(row)] = kind;
  }
  devicelink::ProblemStore(3, 0);

  // params_ must be filled before the worker starts, because the thread reads it from its first
  // step.
  params_.keepAlive = 0;
  params_.capturedView = &capturedView_;
  params_.liveView = &liveView_;
  params_.tab = kDcpTabUnits;
  params_.captureRequest = 0;
  params_.hideUncaptured = 0;
  params_.report = sink_.get();
  params_.progress = &progress_;
  params_.model = setup_.model;
  // Without a model, the loaded tree is null and the unit count is 0.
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

  // -1 forces ShowTab to build the tab. The Units tab always exists, because kind 1 passes the
  // kind < 2 test above.
  currentKind_ = -1;
  const int units = TabOfKind(kDcpTabUnits);
  Tab(kDcpTabs).SetCurSel(units);
  ShowTab(units);
  timerId_ = StartTimerFrom(kFirstTimerId, kTimerPeriodMs, kTimerIdStep);
  const ui::Rect r = GetClientRect();
  // Lays the controls out once for the initial client size.
  OnSize(r.Width(), r.Height());
  return true;
}

void MonitorTavixDCPDlg::AddTab(int kind) {
  // Out-of-range kinds, kinds that already have a tab, and a full table are all ignored.
  if (kind < 0 || kind >= kDcpTabKinds || TabOfKind(kind) >= 0 || tabCount_ >= kDcpTabKinds) return;
  // Tabs keep the order of their kinds whenever one is added.
  int position = 0;
  while (position < tabCount_ && tabKinds_[static_cast<std::size_t>(position)] < kind) ++position;
  for (int i = tabCount_; i > position; --i)
    tabKinds_[static_cast<std::size_t>(i)] = tabKinds_[static_cast<std::size_t>(i - 1)];
  tabKinds_[static_cast<std::size_t>(position)] = kind;
  ++tabCount_;
  Tab(kDcpTabs).InsertItem(position, kTabCaptions[kind]);
}

void MonitorTavixDCPDlg::ReadChecks() {
  ignoreUnused_ = Button(kDcpIgnoreUnused).GetCheck();
  showRates_ = Button(kDcpShowRates).GetCheck();
  showNames_ = Button(kDcpShowNames).GetCheck();
}

void MonitorTavixDCPDlg::ShowTab(int position) {
  // Checkbox visibility is set on every call, but the list and trees are rebuilt only when the
  // kind changes.
  if (position < 0 || position >= tabCount_) return;
  const int kind = tabKinds_[static_cast<std::size_t>(position)];
  // Because && binds tighter than ||, Ignore Unused shows for kinds 2 to 9 and for System.
  Item(kDcpIgnoreUnused).Show(kind > kDcpTabUnits && kind < kDcpTabDirectIo || kind == kDcpTabSystem);
  Item(kDcpShowRates).Show(kind == kDcpTabDigIns || kind == kDcpTabScripts);
  Item(kDcpShowNames).Show(kind >= kDcpTabUnits && kind <= kDcpTabDirectIo);
  if (kind == currentKind_) return;
  currentKind_ = kind;
  params_.tab = kind;
  // The list, the captured tree and the live tree share one rectangle, so exactly one of them is
  // shown for each kind.
  Item(kDcpList).Show(kind < kDcpTabRouting);
  Item(kDcpCapturedTree).Show(kind == kDcpTabSystem);
  Item(kDcpLiveTree).Show(kind == kDcpTabRouting);
  ui::ReportCtrl list = Report(kDcpList);
  list.DeleteAllItems();
  list.DeleteAllColumns();
  // Column 0 carries the rows' colour word: no room, no caption.
  list.InsertColumn(0, "", ui::ReportCtrl::kAlignCenter, 0);
  // The tree is expanded only once each time its flag is set, so later visits keep the user's
  // collapsed branches.
  if (kind == kDcpTabRouting && expandLive_) {
    expandLive_ = false;
    ExpandLevels(Tree(kDcpLiveTree), ui::kNoItem, 99);
  }
  if (kind == kDcpTabSystem && expandCaptured_) {
    expandCaptured_ = false;
    ExpandLevels(Tree(kDcpCapturedTree), ui::kNoItem, 4);
  }
  RequestRefresh();
}

void MonitorTavixDCPDlg::RebuildTab() {
  // Forgetting the current kind makes ShowTab rebuild the current tab's columns and request new
  // data.
  currentKind_ = -1;
  ShowTab(Tab(kDcpTabs).GetCurSel());
}

// The model is the worker's between its sent refreshes: a view change asks
// for the categories the shown kind needs, whose reading ends in a refresh.
void MonitorTavixDCPDlg::RequestRefresh() {
  // No requests are made once stop is set. The bits are OR-ed in, so requests pile up until the
  // worker takes them, and Units is asked for before any tab has been shown.
  if (params_.stop.load() != 0) return;
  params_.pending |= DcpTabMask(currentKind_ < 0 ? kDcpTabUnits : currentKind_);
  NamedEvent::Open(kHurryUpEventDcp)->Signal();
}

void MonitorTavixDCPDlg::RefreshViews() {
  DcpMonitorEngine* engine = params_.engine.load();
  if (!engine) return;
  // exchange clears the engine's change flag as it reads it, so each change is shown once.
  if (engine->recentContactsChanged.exchange(0) != 0) SetItemText(kDcpRecentText, engine->RecentContacts());
}

void MonitorTavixDCPDlg::OnEventsChanged() {
  DcpMonitorEngine* engine = params_.engine.load();
  if (!engine) return;
  // The hailer text is rewritten only when either event count has changed.
  if (engine->hailerEvents == hailerEvents_ && engine->arecEvents == arecEvents_) return;
  hailerEvents_ = engine->hailerEvents;
  arecEvents_ = engine->arecEvents;
  SetItemText(kDcpHailerText, engine->EventList());
}

void MonitorTavixDCPDlg::OnTest() {
  testing_ = !testing_;
  // The test command is queued only when testing is switched on, and keepAlive follows the toggle
  // either way.
  if (testing_) (void)devicelink::CommsQueueCommand("host ctrl=test");
  SetItemText(kDcpTest, testing_ ? "&Testing" : "&Test");
  params_.keepAlive = testing_ ? 1 : 0;
}

void MonitorTavixDCPDlg::Stop() {
  if (timerId_) KillTimer(timerId_);
  timerId_ = 0;
  // Setting the abort flag ends link calls in progress. The stop flag and the event then let the
  // worker leave its loop; the dialog itself stays open.
  devicelink::CommsAbortFlag() = 1;
  params_.stop = 1;
  NamedEvent::Open(kHurryUpEventDcp)->Signal();
}

// Escape and the window's close stop the worker; the dialog goes when the
// worker says it has ended, never with the engine still in use.
void MonitorTavixDCPDlg::OnCancel() { Stop(); }
void MonitorTavixDCPDlg::OnClose() { Stop(); }

void MonitorTavixDCPDlg::OnDestroy() {
  params_.stop = 1;
  NamedEvent::Open(kHurryUpEventDcp)->Signal();
}

void MonitorTavixDCPDlg::OnCapture() {
  Stop();
  // Outside limited mode (-1) the value is left alone, so a capture is exported only from limited
  // mode.
  if (limitedMode_ == 0) limitedMode_ = 1;
}

void MonitorTavixDCPDlg::OnSnapshot() {
  // On the System tab the button toggles the engine's detail mode; on every other tab it does
  // nothing.
  if (currentKind_ == kDcpTabSystem) {
    detailMode_ = !detailMode_;
    if (DcpMonitorEngine* engine = params_.engine.load()) engine->monitorDetailMode = detailMode_ ? 1 : 0;
    return;
  }
}

void MonitorTavixDCPDlg::OnViewSystemProblems() {
  unitsetup::SystemProblemsDlg dlg(this, nullptr);
  dlg.DoModal();
}

void MonitorTavixDCPDlg::UpdateProblemsButton() {
  const int count = devicelink::ProblemCount();
  if (count == problemsShown_) return;
  // The button is changed only when the count changes. It is hidden at zero, and 3 problems read
  // "View 3 System Problems".
  problemsShown_ = static_cast<uint16_t>(count);
  ui::Control button = Item(kDcpProblems);
  if (count <= 0) {
    button.Show(false);
    return;
  }
  button.SetText(count == 1 ? std::string("View System Problem") : "View " + std::to_string(count) + " System Problems");
  button.Show(true);
}

void MonitorTavixDCPDlg::OnTimer(int id) {
  // Ticks of any other timer are ignored.
  if (id != timerId_) return;
  UpdateProblemsButton();
}

void MonitorTavixDCPDlg::OnWorkerEnded() {
  workerEnded_ = true;
  // The abort flag is cleared so later link use is not cut short.
  devicelink::CommsAbortFlag() = 0;
  // Moving from 1 to 2 makes the export run once. On success, with a parent present, the
  // transcript path goes to Automation and the parent is asked to reopen its editor.
  if (limitedMode_ == 1) {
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
  // The dialog always ends with IDCANCEL, whether or not a capture was exported.
  EndDialog(ui::IDCANCEL);
}

void MonitorTavixDCPDlg::OnSize(int width, int height) {
  // Calls that arrive before the window and its controls exist are skipped.
  if (!HasWindow() || width <= 0 || !Item(kDcpSummary).IsValid()) return;
  const ui::Rect button = Item(kDcpTest).GetRect();
  const int bh = button.Height(), bw = button.Width();
  // The button row sits one and a half button heights above the bottom: a height of 500 with
  // 24-high buttons gives 464.
  const int bottom = height - bh * 3 / 2;
  Item(kDcpTest).Move({6, bottom, 6 + bw, bottom + bh});
  Item(kDcpClose).Move({width - bw - 6, bottom, width - 6, bottom + bh});
  if (setup_.advanced) Item(kDcpCapture).Move({width - 2 * bw - 12, bottom, width - bw - 12, bottom + bh});
  const ui::Rect problems = Item(kDcpProblems).GetRect();
  const ui::Rect snapshot = Item(kDcpSnapshot).GetRect();
  const int pair = problems.Width() + 6 + snapshot.Width();
  // The Problems and Snapshot buttons are centred as a pair with 6 between them.
  const int left = (width - pair) / 2;
  Item(kDcpProblems).Move({left, bottom, left + problems.Width(), bottom + bh});
  Item(kDcpSnapshot).Move({left + problems.Width() + 6, bottom, left + pair, bottom + bh});
  const int top = Item(kDcpSummary).GetRect().bottom + 10;
  Item(kDcpTabs).Move({6, top, width - 6, bottom - 6});
  // The page sits inside the tab control, 25 below its top to clear the tab headers.
  const ui::Rect page{9, top + 25, width - 9, bottom - 9};
  for (int id : {kDcpList, kDcpCapturedTree, kDcpLiveTree}) Item(id).Move(page);
  int right = width - 9;
  // The checkboxes are placed right to left in this order, and hidden ones still take up their
  // width.
  for (int id : {kDcpIgnoreUnused, kDcpShowNames, kDcpShowRates}) {
    const ui::Rect check = Item(id).GetRect();
    Item(id).Move({right - check.Width(), top + 3, right, top + 3 + check.Height()});
    right -= check.Width() + 6;
  }
}

}  // namespace monitor
