// The radio unit monitor's window (monitor_radio_dlg.h).
#include "monitor/radio/monitor_radio_dlg.h"

#include <algorithm>
#include <functional>
#include <mutex>

#include "devicelink/shared/command_ring.h"
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_state.h"
#include "devicelink/link/port_lock.h"
#include "monitor/engine/common/line_fields.h"
#include "monitor/engine/common/named_event.h"
#include "monitor/v1/monitor_tavix_dlg.h"
#include "monitor/common/worker_messages.h"

namespace monitor {

using ui::ControlKind;
using ui::Ctl;

namespace {
// These titles are also the keys that SelectTab, FillList and OnRightClick compare tab_ against.
constexpr const char* kTabIo = "Ins && Outs";
constexpr const char* kTabCards = "Cards";
constexpr const char* kTabAllowed = "Allowed Units";
constexpr const char* kTabRoute = "Route";
}  // namespace

// The sink adds nothing to DialogSink; the worker's messages reach the dialog through
// OnWorkerMessages.
class CMonitorRadioDlg::Sink final : public DialogSink<MonitorSink> {
  using DialogSink::DialogSink;
};

ui::DialogTemplate CMonitorRadioDlg::MakeTemplate() {
  ui::DialogTemplate t{kMonitorRadioDlgId, "Radio Monitor", 8, 330, 236, {}};
  t.controls = {
      Ctl(kRadTabs, ControlKind::Tab, "", 7, 7, 316, 180),
      Ctl(kRadList, ControlKind::ReportList, "", 11, 24, 308, 159, ui::kSingleSelect),
      Ctl(kRadAllowed, ControlKind::ReportList, "", 11, 24, 308, 159, ui::kSingleSelect | ui::kHidden),
      Ctl(kRadRoute, ControlKind::Tree, "", 11, 24, 308, 159, ui::kHasButtons | ui::kHidden),
      Ctl(-1, ControlKind::Static, "Battery:", 7, 194, 34, 9),
      Ctl(kRadBattery, ControlKind::Static, "", 42, 194, 40, 9),
      Ctl(-1, ControlKind::Static, "RSSI:", 90, 194, 24, 9),
      Ctl(kRadRssi, ControlKind::Static, "", 115, 194, 40, 9),
      Ctl(-1, ControlKind::Static, "Temperature:", 163, 194, 48, 9),
      Ctl(kRadTemperature, ControlKind::Static, "", 212, 194, 40, 9),
      Ctl(kRadRemotes, ControlKind::Static, "", 258, 194, 65, 9, ui::kHidden),
      Ctl(kRadTest, ControlKind::PushButton, "&Test", 7, 215, 50, 14),
      Ctl(kRadReset, ControlKind::PushButton, "&Reset", 140, 215, 50, 14),
      Ctl(ui::IDCANCEL, ControlKind::PushButton, "&Close", 273, 215, 50, 14),
  };
  return t;
}

CMonitorRadioDlg::CMonitorRadioDlg(ui::Dialog* parent, RadioMonitorSetup setup)
    : Dialog(MakeTemplate(), parent, "CMonitorRadioDlg"),
      setup_(std::move(setup)),
      progress_(*this),
      sink_(std::make_unique<Sink>(*this)) {
  On(ui::BN_CLICKED, kRadTest, [this] {
    testMode_ = !testMode_;
    SetItemText(kRadTest, testMode_ ? "&Testing" : "&Test");
    // Only first-generation units are sent the dsched command; for other units the button only
    // changes its caption.
    if (setup_.kind.IsFirstGeneration()) Queue(Format("dsched %d", testMode_ ? 1 : 0));
  });
  On(ui::BN_CLICKED, kRadReset, [this] {
    (void)devicelink::CommsQueueCommand("reset");
    (void)devicelink::CommsQueueCommand("reset");
    // The reset command is queued twice, and the worker is asked to reconnect and woken at once.
    params_.reconnect = 1;
    NamedEvent::Open(kOneSecondEvent)->Signal();
  });
  OnNotify(ui::TCN_SELCHANGE, kRadTabs, [this](ui::Notify&) { SelectTab(Tab(kRadTabs).GetCurSel()); });
  OnNotify(ui::NM_RCLICK, kRadList, [this](ui::Notify& n) { OnRightClick(n); });
  // The worker's refresh messages lead to OnRefresh, and its end sets workerEnded_.
  OnWorkerMessages(*this, params_, workerEnded_, [this] { OnRefresh(); });
}

CMonitorRadioDlg::~CMonitorRadioDlg() { StopWorker(params_, kOneSecondEvent, worker_); }

// The worker may still be loading (a close from outside does not wait for
// its end): it ends before any control or the loading box goes.
void CMonitorRadioDlg::OnDestroy() { StopWorker(params_, kOneSecondEvent, worker_); }

// The dialog ends before any worker starts, so workerStarted_ stays false and OnCancel ends the
// dialog directly.
bool CMonitorRadioDlg::OnInitDialog() {
  devicelink::CommsAbortFlag() = 0;
  SetCaption(setup_.displayName + " Monitor");
  // Nothing to watch without the link: give it up before any worker starts.
  if (devicelink::CommsCheckConnected() != 0) {
    {
      std::lock_guard<devicelink::PortLock> lock(devicelink::CommsPortLock());
      // The port is released while its lock is held, so no other user of the link can take it
      // mid-release.
      devicelink::CommsRelease(true);
    }
    EndDialog(ui::IDCANCEL);
    return true;
  }
  // Base units get the remotes text and two extra tabs and lose the Test button; Reset is shown
  // only in advanced mode.
  const bool base = setup_.kind.IsBase();
  Item(kRadTest).Show(!base);
  Item(kRadRemotes).Show(base);
  Item(kRadReset).Show(setup_.advancedMode);
  tabTitles_ = {kTabIo, kTabCards};
  if (base) {
    tabTitles_.push_back(kTabAllowed);
    tabTitles_.push_back(kTabRoute);
  }
  ui::TabCtrl tabs = Tab(kRadTabs);
  for (std::size_t i = 0; i < tabTitles_.size(); ++i) tabs.InsertItem(static_cast<int>(i), tabTitles_[i]);
  list_.Attach(Report(kRadList));
  allowed_.Attach(Report(kRadAllowed));
  // Columns 0 and 2 are zero-width. Column 2 holds the id, so each row carries its id without
  // showing it.
  Report(kRadAllowed).InsertColumn(0, "", ui::ReportCtrl::kAlignLeft, 0);
  Report(kRadAllowed).InsertColumn(1, "Allowed Units", ui::ReportCtrl::kAlignLeft, allowed_.TextWidth("8888888888888888") + 7);
  Report(kRadAllowed).InsertColumn(2, "ID", ui::ReportCtrl::kAlignLeft, 0);
  // A base unit opens on the Route tab (index 3), and any other unit opens on Ins && Outs.
  const int first = base ? 3 : 0;
  tabs.SetCurSel(first);
  SelectTab(first);

  // The data must exist before the worker starts, because both sides read it through params_.
  params_.data = std::make_unique<RadioMonitorData>();
  params_.kind = setup_.kind;
  params_.sink = sink_.get();
  params_.progress = &progress_;
  // workerStarted_ records whether a worker will later post its end.
  workerStarted_ = worker_.Start([this] { RadioMonitorThread(params_); });
  return true;
}

void CMonitorRadioDlg::OnCancel() {
  devicelink::CommsAbortFlag() = 1;
  params_.stop = 1;
  NamedEvent::Open(kOneSecondEvent)->Signal();
  // Without a worker nothing will post its end.
  if (!workerStarted_) EndDialog(ui::IDCANCEL);
}

void CMonitorRadioDlg::SelectTab(int index) {
  // rows_ is cleared along with the list, so a right-click cannot use rows from the previous tab.
  if (index < 0 || index >= static_cast<int>(tabTitles_.size())) return;
  tab_ = tabTitles_[static_cast<std::size_t>(index)];
  Item(kRadList).Show(tab_ == kTabIo || tab_ == kTabCards);
  Item(kRadAllowed).Show(tab_ == kTabAllowed);
  Item(kRadRoute).Show(tab_ == kTabRoute);
  if (tab_ != kTabIo && tab_ != kTabCards) return;
  ui::ReportCtrl list = Report(kRadList);
  list.DeleteAllItems();
  list.DeleteAllColumns();
  rows_.clear();
  struct Column {
    const char* title;
    const char* sample;
    bool right;
  };
  // Each width is the larger of 30 design units and the wider of sample and title plus 12.
  const std::vector<Column> columns =
      tab_ == kTabIo ? std::vector<Column>{{"IO", "DO888", false},   {"Addr", "8.88", false},
                                           {"State", "State", false}, {"Count", "Count", true},
                                           {"Period", "15888888", true}, {"Information", "Information", false}}
                     : std::vector<Column>{{"Card", "Card", false}, {"Type", "Empty", false}, {"ESN", "8888888888888888", false}};
  int c = 0;
  for (const Column& col : columns)
    list.InsertColumn(c++, col.title, col.right ? ui::ReportCtrl::kAlignRight : ui::ReportCtrl::kAlignLeft,
                      std::max(DesignWidth(30), std::max(list_.TextWidth(col.sample), list_.TextWidth(col.title)) + 12));
}

void CMonitorRadioDlg::OnRefresh() {
  RadioMonitorData* d = params_.data.get();
  if (!d) return;
  // The allowed list and the route tree are rebuilt only when the worker has flagged a change, and
  // the flags are then cleared. The list and the readings are refreshed on every call.
  if (params_.updateFlags & kRadioAllowedChanged) {
    FillAllowed(*d);
    SetItemText(kRadRemotes, params_.remotesText);
  }
  if (params_.updateFlags & kRadioRouteChanged) FillRoute(*d);
  params_.updateFlags = 0;
  FillList(*d);
  SetItemText(kRadBattery, d->batteryText);
  SetItemText(kRadRssi, d->rssiText);
  SetItemText(kRadTemperature, d->temperatureText);
  // A negative lineState leaves the caption as it is; above zero reads "Online" and zero reads
  // "Offline".
  if (d->lineState >= 0)
    SetCaption(setup_.displayName + " Monitor  (" + (d->lineState > 0 ? "On" : "Off") + "line)");
}

// Rows follow allowedOrder. An ESN that does not start with a nonzero number, such as "0", is
// skipped.
void CMonitorRadioDlg::FillAllowed(const RadioMonitorData& d) {
  ui::ReportCtrl list = Report(kRadAllowed);
  list.DeleteAllItems();
  for (uint8_t id : d.allowedOrder) {
    const std::string& esn = d.allowedEsn[id];
    const std::optional<long> number = NumberAt(esn, 0);
    if (!number || *number == 0) continue;
    const int row = list.InsertItem(list.GetItemCount(), "");
    list.SetItemText(row, 1, esn);
    list.SetItemText(row, 2, std::to_string(id));
  }
}

void CMonitorRadioDlg::FillRoute(const RadioMonitorData& d) {
  std::vector<std::string> unallowed;
  const RouteTreeNode root = BuildRouteTree(d, &unallowed);
  // Lines for units that are routed but not allowed go to the debug log rather than the tree.
  for (const std::string& line : unallowed) devicelink::LogText(line);
  ui::TreeCtrl tree = Tree(kRadRoute);
  tree.DeleteAllItems();
  // Inserts the node and then its children recursively, so the tree mirrors BuildRouteTree's
  // nesting.
  std::function<ui::TreeItem(const RouteTreeNode&, ui::TreeItem)> add = [&](const RouteTreeNode& n, ui::TreeItem parent) {
    const ui::TreeItem item = tree.InsertItem(n.text, parent);
    for (const RouteTreeNode& c : n.children) add(c, item);
    return item;
  };
  const ui::TreeItem top = add(root, ui::kNoItem);
  std::function<void(ui::TreeItem)> expandAll = [&](ui::TreeItem item) {
    if (tree.GetChild(item) == ui::kNoItem) return;
    tree.Expand(item, true);
    for (ui::TreeItem c = tree.GetChild(item); c != ui::kNoItem; c = tree.GetNextSibling(c)) expandAll(c);
  };
  // The whole tree is expanded only the first time. After that, only the top item and "Not routed"
  // are expanded, and other branches keep the state the user left them in.
  if (!routeExpandedOnce_) {
    routeExpandedOnce_ = true;
    expandAll(top);
  }
  tree.Expand(top, true);
  const ui::TreeItem notRouted = tree.FindChild(top, "Not routed");
  if (notRouted != ui::kNoItem) tree.Expand(notRouted, true);
}

void CMonitorRadioDlg::FillList(const RadioMonitorData& d) {
  if (tab_ != kTabIo && tab_ != kTabCards) return;
  rows_ = tab_ == kTabIo ? IoRows(d, setup_.unitVersion) : CardRows(d);
  ui::ReportCtrl list = Report(kRadList);
  while (list.GetItemCount() > static_cast<int>(rows_.size())) list.DeleteItem(list.GetItemCount() - 1);
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    const int row = static_cast<int>(r);
    if (row >= list.GetItemCount()) list.InsertItem(row, "");
    for (std::size_t c = 0; c < rows_[r].cells.size(); ++c)
      if (list.GetItemText(row, static_cast<int>(c)) != rows_[r].cells[c])
        list.SetItemText(row, static_cast<int>(c), rows_[r].cells[c]);
  }
}

void CMonitorRadioDlg::OnRightClick(ui::Notify& notify) {
  lastMenu_.Clear();
  clickedGroup_ = -1;
  // A menu appears only in test mode, on the Ins && Outs tab, for a selected row that rows_ still
  // covers.
  if (!testMode_ || tab_ != kTabIo) return;
  ui::ReportCtrl list = Report(kRadList);
  const int row = list.GetSelectionMark();
  if (row < 0 || !list.IsSelected(row) || row >= static_cast<int>(rows_.size())) return;
  clickedGroup_ = rows_[static_cast<std::size_t>(row)].group;
  // Column 1 is Addr; it becomes the address in the do and ai commands.
  clickedAddr_ = rows_[static_cast<std::size_t>(row)].cells[1];
  if (clickedGroup_ == kRadioDi) lastMenu_ = ui::Menu{{kCmdRadioDiPoll, "&Poll"}};
  else if (clickedGroup_ == kRadioDo)
    lastMenu_ = ui::Menu{{kCmdRadioDoPoll, "&Poll"}, {kCmdRadioDoOn, "O&n"}, {kCmdRadioDoOff, "O&ff"}};
  else if (clickedGroup_ == kRadioAi) lastMenu_ = ui::Menu{{kCmdRadioAiRead, "&Read"}};
  // Groups other than DI, DO and AI get no menu.
  if (!lastMenu_.Items().empty()) TrackPopupMenu(lastMenu_, notify.point);
}

void CMonitorRadioDlg::Queue(const std::string& command) {
  (void)devicelink::CommsQueueCommand(command);
  // The worker is woken so the queued command goes out without waiting for the next second.
  NamedEvent::Open(kOneSecondEvent)->Signal();
}

bool CMonitorRadioDlg::OnCommand(int id, int code) {
  // The menu ids are treated as one range; any id outside it goes to the base dialog.
  if (id < kCmdRadioDiPoll || id > kCmdRadioAiRead) return Dialog::OnCommand(id, code);
  // A menu command is swallowed unless test mode is still on and a row was clicked.
  if (!testMode_ || clickedGroup_ < 0) return true;
  switch (id) {
    case kCmdRadioDiPoll: Queue("dins"); break;
    case kCmdRadioDoPoll: Queue("douts"); break;
    case kCmdRadioDoOn: Queue("do set " + clickedAddr_); break;
    case kCmdRadioDoOff: Queue("do clr " + clickedAddr_); break;
    case kCmdRadioAiRead: Queue("ai get " + clickedAddr_); break;
    default: break;
  }
  return true;
}

}  // namespace monitor
