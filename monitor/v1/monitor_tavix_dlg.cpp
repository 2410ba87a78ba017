// The v1 system monitor's window (monitor_tavix_dlg.h).
#include "monitor/v1/monitor_tavix_dlg.h"

#include <algorithm>
#include <numeric>

#include "devicelink/shared/command_ring.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_state.h"
#include "monitor/engine/common/line_fields.h"
#include "monitor/engine/common/named_event.h"
#include "platform/message_box.h"
#include "ui/interaction.h"
#include "ui/menu.h"

namespace monitor {

using ui::ControlKind;
using ui::Ctl;

// The question shown before a capture; the capture goes ahead only on "Yes".
constexpr const char* kCaptureQuestion =
    "WARNING !\n\nYou should only Capture when your system has changed.\n\nPlease be sure all desired units are "
    "currently Present before proceeding,\notherwise their I/O will be inaccessible.\n\n\nAre you sure you want to "
    "Capture the Tavix system?";

// The dialog's receiver for worker reports, handed to the worker through params_.sink in
// OnInitDialog.
class MonitorTavixDlg::Sink final : public DialogSink<MonitorSink> {
  using DialogSink::DialogSink;
};

namespace {

// The window's hold on the worker's engine: none once the worker has
// deleted it, or once the stop word is set (the trees are being cleared).
class EngineHold {
public:
  // The lock over engineData is taken before stop and engine are read, so the pointer cannot be
  // deleted or cleared while this hold lives. The lock lasts as long as the hold, so holds are
  // kept to short scopes.
  explicit EngineHold(MonitorThreadParams& params) : lock_(ui::LockPumpingEvents(params.engineData)) {
    if (params.stop.load() == 0) engine_ = params.engine.load();
  }
  SystemMonitorEngine* operator->() const { return engine_; }
  SystemMonitorEngine& operator*() const { return *engine_; }
  // False when the stop word was set or no engine exists; callers must test this before using ->
  // or *.
  explicit operator bool() const { return engine_ != nullptr; }

private:
  std::unique_lock<std::mutex> lock_;
  SystemMonitorEngine* engine_ = nullptr;
};

}  // namespace

ui::DialogTemplate MonitorTavixDlg::MakeTemplate() {
  ui::DialogTemplate t{kMonitorTavixDlgId, "Monitor Tavix System (Live and Captured View)", 8, 470, 300, {}};
  t.controls = {
      Ctl(kMonSummary, ControlKind::ReportList, "", 7, 7, 300, 60, ui::kSingleSelect),
      Ctl(kMonMissingTitle, ControlKind::Static, "MISSING UNITS", 320, 7, 60, 10, ui::kHidden),
      Ctl(kMonShowMissing, ControlKind::PushButton, "Show Missing Units", 320, 20, 70, 14, ui::kHidden),
      Ctl(kMonExtraTitle, ControlKind::Static, "EXTRA UNITS", 395, 7, 60, 10, ui::kHidden),
      Ctl(kMonShowExtra, ControlKind::PushButton, "Show Extra Units", 395, 20, 70, 14, ui::kHidden),
      Ctl(kMonTabs, ControlKind::Tab, "", 7, 74, 456, 198),
      Ctl(kMonDetail, ControlKind::ReportList, "", 10, 90, 450, 178, ui::kSingleSelect),
      Ctl(kMonCapturedTree, ControlKind::Tree, "", 10, 90, 450, 178, ui::kHasButtons),
      Ctl(kMonLiveTree, ControlKind::Tree, "", 10, 90, 450, 178, ui::kHasButtons),
      Ctl(kMonIgnoreUnused, ControlKind::CheckBox, "Ignore Unused I/Os", 370, 75, 90, 10),
      Ctl(kMonTest, ControlKind::PushButton, "&Test", 7, 279, 50, 14),
      Ctl(kMonCapture, ControlKind::PushButton, "C&apture", 210, 279, 50, 14),
      Ctl(kMonClose, ControlKind::PushButton, "&Close", 413, 279, 50, 14),
  };
  return t;
}

// Only wires the handlers; the worker starts in OnInitDialog, once params_ has been filled.
MonitorTavixDlg::MonitorTavixDlg(ui::Dialog* parent, MonitorContext context, bool advancedMode)
    : Dialog(MakeTemplate(), parent, "MonitorTavixDlg"),
      context_(std::move(context)),
      advancedMode_(advancedMode),
      capturedView_(*this, kMonCapturedTree),
      liveView_(*this, kMonLiveTree),
      progress_(*this),
      sink_(std::make_unique<Sink>(*this)) {
  // Close also raises the comms abort flag, while OnCancel does not. Neither destroys the window
  // directly: the dialog closes once the worker has ended.
  On(ui::BN_CLICKED, kMonClose, [this] { RequestStop(true); });
  On(ui::BN_CLICKED, kMonTest, [this] { OnTestClicked(); });
  On(ui::BN_CLICKED, kMonCapture, [this] { OnCaptureClicked(); });
  On(ui::BN_CLICKED, kMonIgnoreUnused, [this] {
    // The engine's copy is updated only if the hold finds an engine, and that hold ends before
    // SelectTab. Re-selecting the same tab then rebuilds its columns and refills its rows with the
    // new setting.
    ignoreUnused_ = Button(kMonIgnoreUnused).GetCheck();
    if (EngineHold engine{params_}) engine->ignoreUnused = ignoreUnused_ ? 1 : 0;
    const int tab = tab_;
    tab_ = -1;
    SelectTab(tab);
  });
  On(ui::BN_CLICKED, kMonShowMissing, [] {});
  On(ui::BN_CLICKED, kMonShowExtra, [] {});
  OnNotify(ui::TCN_SELCHANGE, kMonTabs, [this](ui::Notify&) { SelectTab(Tab(kMonTabs).GetCurSel()); });
  // -1 marks the detail list, whose rows carry captured-tree items as their item data.
  OnNotify(ui::NM_RCLICK, kMonDetail, [this](ui::Notify& n) { OnRightClick(n, -1); });
  OnNotify(ui::NM_RCLICK, kMonCapturedTree, [this](ui::Notify& n) { OnRightClick(n, kCapturedView); });
  OnNotify(ui::NM_RCLICK, kMonLiveTree, [this](ui::Notify& n) { OnRightClick(n, kLiveView); });
  // subItem counts the hidden column 0, so it matches sortColumn_ and the bit numbers in
  // descending_.
  OnNotify(ui::LVN_COLUMNCLICK, kMonDetail, [this](ui::Notify& n) { SortBy(n.subItem); });
  // Every worker message refills the summary and, on list tabs, the detail rows.
  OnWorkerMessages(*this, params_, workerEnded_, [this] { FillLists(); });
  OnMessage(0x0400 + 1, [](ui::WParam, ui::LParam) { return ui::LResult{0}; });
}

// Stopping here covers the worker when OnDestroy has not run.
MonitorTavixDlg::~MonitorTavixDlg() { StopWorker(params_, kHurryUpEvent, worker_); }

bool MonitorTavixDlg::OnInitDialog() {
  // Clears the flag that a previous Close (RequestStop(true)) left at 1.
  devicelink::CommsAbortFlag() = 0;
  // Without advanced mode, Capture is hidden and Close takes its place; OnSize keeps Close in that
  // centre slot.
  if (!advancedMode_) {
    Item(kMonCapture).Show(false);
    Item(kMonClose).Move(Item(kMonCapture).GetRect());
  }
  ui::ReportCtrl summary = Report(kMonSummary);
  summary.InsertColumn(0, "", ui::ReportCtrl::kAlignRight, DesignWidth(70));
  int column = 1;
  for (const char* title : {"Listed", "Present", "Missing", "Extra"})
    summary.InsertColumn(column++, title, ui::ReportCtrl::kAlignCenter, std::max(DesignWidth(40), DesignWidth(8 * 6) + 12));
  summary.InsertColumn(column, "On", ui::ReportCtrl::kAlignCenter, DesignWidth(40));
  ui::TabCtrl tabs = Tab(kMonTabs);
  for (int i = 0; i < 6; ++i) tabs.InsertItem(i, kTabTitles[i]);
  // The summary's four rows reuse the first four tab titles: Networks, Units, Dig Ins, Dig Outs.
  for (int i = 0; i < 4; ++i) summary.InsertItem(i, kTabTitles[i]);
  detail_.Attach(Report(kMonDetail));

  // Everything the worker reads is set before worker_.Start; tab 1 matches the Units tab selected
  // below, and keepAlive follows testMode_.
  params_.capturedView = &capturedView_;
  params_.liveView = &liveView_;
  params_.tab = 1;
  params_.keepAlive = testMode_ ? 1 : 0;
  params_.ignoreUnused = 0;
  params_.captureRequest = 0;
  params_.unitFilterMask = 0;
  params_.unitFilterValue = 0;
  params_.sink = sink_.get();
  params_.progress = &progress_;
  params_.context = context_;
  worker_.Start([this] { SystemMonitorThread(params_); });

  // SelectTab also calls FillLists, which returns early while the hold finds no engine.
  tabs.SetCurSel(kTabUnits);
  SelectTab(kTabUnits);
  const ui::Rect r = GetClientRect();
  // Lays the controls out once for the real client size, since the template positions are design
  // units.
  OnSize(r.Width(), r.Height());
  return true;
}

// The worker may still be loading (a close from outside does not wait for
// its end): it ends before any control or the loading box goes.
void MonitorTavixDlg::OnDestroy() { StopWorker(params_, kHurryUpEvent, worker_); }

// Signalling the hurry-up event wakes the worker to see the stop word promptly. From then on every
// EngineHold finds no engine, so refills and menu commands do nothing.
void MonitorTavixDlg::RequestStop(bool abortLink) {
  if (abortLink) devicelink::CommsAbortFlag() = 1;
  params_.stop = 1;
  NamedEvent::Open(kHurryUpEvent)->Signal();
}

void MonitorTavixDlg::OnCancel() { RequestStop(false); }
void MonitorTavixDlg::OnClose() { RequestStop(true); }

// Tabs 0..3 show the detail list, 4 the live tree and 5 the captured tree; the checkbox shows on
// 2, 3 and 5. Columns are rebuilt on every call. Column 0 has width 0 and only carries the row's
// tree-item key.
void MonitorTavixDlg::SelectTab(int tab) {
  if (tab < 0 || tab > 5) return;
  tab_ = tab;
  params_.tab = tab;
  Item(kMonIgnoreUnused).Show(tab == kTabDigIns || tab == kTabDigOuts || tab == kTabSystem);
  Item(kMonDetail).Show(tab <= kTabDigOuts);
  Item(kMonCapturedTree).Show(tab == kTabSystem);
  Item(kMonLiveTree).Show(tab == kTabRouting);
  ui::ReportCtrl list = Report(kMonDetail);
  list.DeleteAllItems();
  list.DeleteAllColumns();
  list.InsertColumn(0, "", ui::ReportCtrl::kAlignLeft, 0);
  int column = 1;
  for (const ColumnSpec& spec : TabColumns(tab))
    list.InsertColumn(column++, spec.title, spec.right ? ui::ReportCtrl::kAlignRight : ui::ReportCtrl::kAlignLeft,
                      std::max(DesignWidth(40), std::max(detail_.TextWidth(spec.sample), detail_.TextWidth(spec.title))));
  // Only the first visit to Routing expands the live tree. The walk starts at kNoItem to reach the
  // top level and recurses into every item, expanding those that have children.
  if (tab == kTabRouting && expandLiveOnce_) {
    expandLiveOnce_ = false;
    ui::TreeCtrl live = Tree(kMonLiveTree);
    std::function<void(ui::TreeItem)> expand = [&](ui::TreeItem item) {
      for (ui::TreeItem c = live.GetChild(item); c != ui::kNoItem; c = live.GetNextSibling(c)) {
        if (live.GetChild(c) != ui::kNoItem) live.Expand(c, true);
        expand(c);
      }
    };
    expand(ui::kNoItem);
  }
  FillLists();
}

void MonitorTavixDlg::FillLists() {
  // The hold is kept for the whole fill, so the counts and the detail rows come from one engine
  // state.
  if (filling_) return;
  EngineHold engine(params_);
  if (!engine) return;
  const SummaryCounts counts = CountSummary(*engine);
  ui::ReportCtrl summary = Report(kMonSummary);
  for (int row = 0; row < 4; ++row) {
    const std::vector<std::string> cells = SummaryCells(counts, row);
    // Only cells whose text differs are written, so unchanged rows are not repainted.
    for (std::size_t c = 0; c < cells.size(); ++c)
      if (summary.GetItemText(row, static_cast<int>(c) + 1) != cells[c])
        summary.SetItemText(row, static_cast<int>(c) + 1, cells[c]);
  }
  if (tab_ >= 0 && tab_ <= kTabDigOuts) FillDetail(*engine);
}

void MonitorTavixDlg::FillDetail(SystemMonitorEngine& engine) {
  std::vector<DetailRow> rows = DetailRows(engine, tab_, ignoreUnused_);
  const std::vector<ColumnSpec>& columns = TabColumns(tab_);
  // sortColumn_ holds a 1-based list column, while the cells skip the hidden column. For column 3,
  // sort is 2, so cells[2] is compared and bit 3 of descending_[tab_] gives the direction.
  // stable_sort keeps DetailRows' own order among equal cells.
  const int sort = sortColumn_[static_cast<std::size_t>(tab_)] - 1;
  if (sort >= 0 && sort < static_cast<int>(columns.size())) {
    const bool number = columns[static_cast<std::size_t>(sort)].number;
    const bool down = (descending_[static_cast<std::size_t>(tab_)] >> (sort + 1)) & 1;
    std::stable_sort(rows.begin(), rows.end(), [&](const DetailRow& a, const DetailRow& b) {
      return CellLess(a.cells[static_cast<std::size_t>(sort)], b.cells[static_cast<std::size_t>(sort)], number, down);
    });
  }
  ui::ReportCtrl list = Report(kMonDetail);
  bool redrawOff = false;
  while (list.GetItemCount() > static_cast<int>(rows.size())) list.DeleteItem(list.GetItemCount() - 1);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int row = static_cast<int>(r);
    if (row >= list.GetItemCount()) list.InsertItem(row, "");
    // The key stored here is what OnRightClick reads back to find the row's record.
    if (list.GetItemData(row) != static_cast<std::intptr_t>(rows[r].key)) list.SetItemData(row, static_cast<std::intptr_t>(rows[r].key));
    for (std::size_t c = 0; c < rows[r].cells.size(); ++c) {
      if (list.GetItemText(row, static_cast<int>(c) + 1) == rows[r].cells[c]) continue;
      if (!redrawOff) {
        redrawOff = true;
        SetRedraw(false);
      }
      list.SetItemText(row, static_cast<int>(c) + 1, rows[r].cells[c]);
    }
  }
  if (redrawOff) SetRedraw(true);
  // True (ascending) when the column's direction bit is clear.
  list.SetSortIndicator(sort + 1, !((descending_[static_cast<std::size_t>(tab_)] >> (sort + 1)) & 1));
}

// Clicking the current column toggles its bit. Clicking another column makes it current, with
// whatever direction its bit last had. Clicking column 2 twice on a fresh tab leaves bit 2 set, so
// the list sorts descending.
void MonitorTavixDlg::SortBy(int column) {
  if (tab_ < 0 || tab_ > kTabDigOuts || column < 1) return;
  int& current = sortColumn_[static_cast<std::size_t>(tab_)];
  if (column == current)
    descending_[static_cast<std::size_t>(tab_)] ^= 1u << column;
  else
    current = column;
  FillLists();
}

void MonitorTavixDlg::OnTestClicked() {
  testMode_ = !testMode_;
  // "host ctrl=test" is queued only when test mode turns on; turning it off just clears keepAlive.
  if (testMode_) (void)devicelink::CommsQueueCommand("host ctrl=test");
  SetItemText(kMonTest, testMode_ ? "&Testing" : "&Test");
  params_.keepAlive = testMode_ ? 1 : 0;
}

void MonitorTavixDlg::OnCaptureClicked() {
  {
    // The hold ends before the message box, so the worker is not kept waiting on the lock while
    // the question is open.
    EngineHold engine(params_);
    if (!engine || !engine->Tree()) return;
  }
  if (ui::MessageBox(kCaptureQuestion, "Capture", platform::kMbYesNo | platform::kMbIconQuestion, this) != ui::IDYES)
    return;
  // The worker works out the capture's size before it prunes anything
  // (RunCaptureRequest): a capture too big for the host leaves the tree whole.
  params_.captureRequest = 1;
  NamedEvent::Open(kHurryUpEvent)->Signal();
  // The rows' keys are captured-tree items, which the capture may prune.
  if (tab_ >= 0 && tab_ <= kTabDigOuts) Report(kMonDetail).DeleteAllItems();
}

void MonitorTavixDlg::OnRightClick(ui::Notify& notify, int view) {
  // Both are reset first, so a menu command after a failed right-click finds no item.
  lastMenu_.Clear();
  clicked_ = {};
  if (!testMode_) return;
  {
    EngineHold engine(params_);
    if (!engine) return;
    if (view < 0) {
      // A row counts only if the selection mark is actually selected. Its item data is read as a
      // captured-tree item.
      const int row = Report(kMonDetail).GetSelectionMark();
      if (row < 0 || !Report(kMonDetail).IsSelected(row)) return;
      clicked_ = {kCapturedView, static_cast<TreeItem>(Report(kMonDetail).GetItemData(row))};
    } else {
      ui::TreeCtrl tree = Tree(view == kCapturedView ? kMonCapturedTree : kMonLiveTree);
      if (notify.treeItem == ui::kNoItem) return;
      tree.Select(notify.treeItem);
      clicked_ = {view, static_cast<TreeItem>(notify.treeItem)};
    }
    const ItemRecord* record = engine->RecordOf(clicked_.view, clicked_.item);
    if (!record) return;
    // Units get Poll and readings, DIs (kind 0) get Poll, and DOs (kind 1) get Poll, On and Off.
    // On and Off are grayed unless the node carries kNodeLive. Other records get no menu.
    if (record->kind == kItemUnit) {
      lastMenu_ = ui::Menu{{kCmdUnitPoll, "&Poll"}, {kCmdUnitReadings, "&Get Voltage,RSSI,Temp"}};
    } else if (record->kind == kItemIo) {
      const auto& entry = *static_cast<sysdef::TreeIoEntry*>(record->node);
      if (entry.kind == 0) {
        lastMenu_ = ui::Menu{{kCmdDiPoll, "&Poll"}};
      } else if (entry.kind == 1) {
        lastMenu_ = ui::Menu{{kCmdDoPoll, "&Poll"}, {kCmdDoOn, "O&n"}, {kCmdDoOff, "O&ff"}};
        const bool live = (entry.flags & sysdef::kNodeLive) != 0;
        lastMenu_.Gray(kCmdDoOn, !live);
        lastMenu_.Gray(kCmdDoOff, !live);
      }
    }
  }
  // Not while holding the engine: the worker would wait for the person.
  if (!lastMenu_.Items().empty()) TrackPopupMenu(lastMenu_, notify.point);
}

// Walks up from the clicked item to its network and queues its address one level per command, then
// the text, then wakes the worker. IO numbers are sent 1-based: a DO with number 4 on card 3
// queues "do 3.5". An item with no network queues nothing.
void MonitorTavixDlg::QueueFor(const ItemRecord& clicked, const std::string& text) {
  const sysdef::NetNode* net = nullptr;
  const sysdef::UnitNode* unit = nullptr;
  const sysdef::CardNode* card = nullptr;
  const sysdef::TreeIoEntry* io = nullptr;
  switch (clicked.kind) {
    case kItemNetwork: net = static_cast<sysdef::NetNode*>(clicked.node); break;
    case kItemUnit: unit = static_cast<sysdef::UnitNode*>(clicked.node); break;
    case kItemCard: card = static_cast<sysdef::CardNode*>(clicked.node); break;
    case kItemIo:
      io = static_cast<sysdef::TreeIoEntry*>(clicked.node);
      card = clicked.card;
      break;
    default: return;
  }
  // An IO takes its card from the record, so the unit and network are always derived from the card
  // when there is one.
  if (card) unit = card->Owner();
  if (unit) net = unit->Owner();
  if (!net) return;
  (void)devicelink::CommsQueueCommand(Format("net %d", net->id));
  if (unit) (void)devicelink::CommsQueueCommand(Format("unit %d", unit->id));
  if (io && card) {
    static constexpr const char* kKinds[4] = {"di", "do", "ai", "ao"};
    if (io->kind >= 0 && io->kind < 4)
      (void)devicelink::CommsQueueCommand(Format("%s %d.%d", kKinds[io->kind], card->number, io->number + 1));
  }
  (void)devicelink::CommsQueueCommand(text);
  NamedEvent::Open(kHurryUpEvent)->Signal();
}

bool MonitorTavixDlg::OnCommand(int id, int code) {
  // Ids from kCmdUnitPoll to kCmdDoPoll are this dialog's menu commands; all others go to the base
  // dialog.
  if (id < kCmdUnitPoll || id > kCmdDoPoll) return Dialog::OnCommand(id, code);
  if (!testMode_) return true;
  {
    EngineHold engine(params_);
    // clicked_ is looked up again because the worker may have changed the tree since the
    // right-click.
    ItemRecord* clicked = engine ? engine->RecordOf(clicked_.view, clicked_.item) : nullptr;
    if (!clicked) return true;
    IoStatus* status = clicked->io.get();
    switch (id) {
      case kCmdUnitPoll:
      case kCmdUnitReadings: QueueFor(*clicked, "rssi req"); return true;
      case kCmdDiPoll:
      case kCmdDoPoll: QueueFor(*clicked, "get"); return true;
      case kCmdDoOn:
        QueueFor(*clicked, "set 1");
        if (status) {
          uint16_t& w = status->outputWord;
          // Updates the shown word before the worker reports. When a 0xC0 bit is set, bits 0xC3
          // are cleared and 0x02 is set; otherwise only 0x02 is set. For example, 0x41 becomes
          // 0x02.
          w = (w & 0xC0) ? static_cast<uint16_t>((w & ~0x00C3) | 0x02) : static_cast<uint16_t>(w | 0x02);
        }
        break;
      case kCmdDoOff:
        QueueFor(*clicked, "set 0");
        if (status) {
          uint16_t& w = status->outputWord;
          // When a 0xC0 bit is set, bits 0xC3 are cleared and 0x01 is set; otherwise only 0x02 is
          // cleared. For example, 0x83 becomes 0x01.
          w = (w & 0xC0) ? static_cast<uint16_t>((w & ~0x00C3) | 0x01) : static_cast<uint16_t>(w & ~0x02);
        }
        break;
      default: return true;
    }
  }
  // Called after the block ends, because FillLists takes its own EngineHold on the same mutex.
  FillLists();
  return true;
}

// The buttons sit 6 pixels above the bottom edge: Test on the left, the centre slot taken by
// Capture or Close, and Close on the right in advanced mode. The tab fills the space between the
// summary and the buttons. All three page controls share one rectangle, and visibility picks which
// one is seen.
void MonitorTavixDlg::OnSize(int width, int height) {
  if (!HasWindow() || width <= 0) return;
  const ui::Rect button = Item(kMonTest).GetRect();
  const int bh = button.Height(), bw = button.Width();
  const int bottom = height - bh - 6;
  Item(kMonTest).Move({6, bottom, 6 + bw, bottom + bh});
  Item(advancedMode_ ? kMonCapture : kMonClose).Move({(width - bw) / 2, bottom, (width + bw) / 2, bottom + bh});
  if (advancedMode_) Item(kMonClose).Move({width - bw - 6, bottom, width - 6, bottom + bh});
  const ui::Rect summary = Item(kMonSummary).GetRect();
  const int top = summary.bottom + 10;
  Item(kMonTabs).Move({6, top, width - 6, bottom - 6});
  const ui::Rect page{9, top + 25, width - 9, bottom - 9};
  for (int id : {kMonDetail, kMonCapturedTree, kMonLiveTree}) Item(id).Move(page);
  const ui::Rect check = Item(kMonIgnoreUnused).GetRect();
  Item(kMonIgnoreUnused).Move({width - 9 - check.Width(), top + 3, width - 9, top + 3 + check.Height()});
}

}  // namespace monitor
