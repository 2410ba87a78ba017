// The two-wire host monitor's window (monitor_2wire_dlg.h).
#include "monitor/twowire/monitor_2wire_dlg.h"

#include <algorithm>
#include <cstdio>

#include "devicelink/shared/command_ring.h"
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/port_lock.h"
#include "devicelink/unit/unit_version.h"
#include "monitor/engine/twowire/two_wire_rows.h"
#include "monitor/v1/monitor_tavix_dlg.h"
#include "ui/interaction.h"

namespace monitor {

using ui::ControlKind;
using ui::Ctl;

namespace {

constexpr const char* kCaptureTooOld =
    "Capture requires Two-Wire Host version 1.34 or better.\nYou will need to upgrade your Two-Wire Host.";
constexpr const char* kCaptureQuestion =
    "Capture should only be done during commissioning.\nAre you sure you want to Capture units?";
constexpr const char* kCaptureDone = "Capture Complete.\nPlease check 'Capt' column for results.\nRepeat if necessary.";

struct ColumnSpec {
  const char* heading;
  ui::ReportCtrl::ColumnAlign align;
};
const ColumnSpec kColumns[kTwoWireColumns] = {
    {"Unit", ui::ReportCtrl::kAlignRight},  {"", ui::ReportCtrl::kAlignCenter},
    {"Out1", ui::ReportCtrl::kAlignCenter}, {"Out2", ui::ReportCtrl::kAlignCenter},
    {"In1", ui::ReportCtrl::kAlignRight},   {"In2", ui::ReportCtrl::kAlignRight},
    {"Def", ui::ReportCtrl::kAlignCenter},  {"Capt", ui::ReportCtrl::kAlignCenter},
    {"Avail", ui::ReportCtrl::kAlignCenter}, {"Drops", ui::ReportCtrl::kAlignRight},
};

}  // namespace

class Monitor2WireDlg::Sink final : public MonitorSink {
public:
  explicit Sink(Monitor2WireDlg& dlg) : dlg_(dlg) {}
  void RefreshViews() override { dlg_.SendMessage(kMsgRefresh); }
  void WorkerEnded() override { dlg_.PostMessage(kMsgWorkerEnded); }

private:
  Monitor2WireDlg& dlg_;
};

ui::DialogTemplate Monitor2WireDlg::MakeTemplate() {
  ui::DialogTemplate t{kMonitor2WireDlgId, "Two-Wire Monitor", 8, 300, 236, {}};
  t.controls = {
      Ctl(-1, ControlKind::Static, "Units:", 7, 8, 21, 9),
      Ctl(kM2wUnits, ControlKind::Static, "", 29, 8, 14, 9),
      Ctl(-1, ControlKind::Static, "On:", 46, 8, 13, 9),
      Ctl(kM2wOn, ControlKind::Static, "", 60, 8, 14, 9),
      Ctl(-1, ControlKind::Static, "Missing:", 77, 8, 30, 9),
      Ctl(kM2wMissing, ControlKind::Static, "", 108, 8, 14, 9),
      Ctl(-1, ControlKind::Static, "Extra:", 125, 8, 22, 9),
      Ctl(kM2wExtra, ControlKind::Static, "", 148, 8, 14, 9),
      // The narrowest the list gets: the counters above it still fit.
      Ctl(kM2wGuideList, ControlKind::GroupBox, "", 7, 22, 158, 180, ui::kHidden),
      Ctl(kM2wList, ControlKind::ReportList, "", 7, 22, 286, 180, ui::kSingleSelect | ui::kShowSelAlways),
      Ctl(kM2wGuideButtons, ControlKind::GroupBox, "", 7, 210, 286, 20, ui::kHidden),
      Ctl(kM2wTest, ControlKind::PushButton, "&Test", 7, 214, 50, 14),
      Ctl(kM2wCapture, ControlKind::PushButton, "C&apture", 62, 214, 50, 14),
      Ctl(kM2wClose, ControlKind::DefPushButton, "&Close", 180, 214, 50, 14),
      Ctl(kM2wExpand, ControlKind::PushButton, ">>", 235, 214, 20, 14),
  };
  return t;
}

Monitor2WireDlg::Monitor2WireDlg(ui::Dialog* parent, Monitor2WireSetup setup)
    : Dialog(MakeTemplate(), parent, "Monitor2WireDlg"),
      setup_(std::move(setup)),
      progress_(*this),
      sink_(std::make_unique<Sink>(*this)) {
  On(ui::BN_CLICKED, kM2wClose, [this] { OnCancel(); });
  On(ui::BN_CLICKED, kM2wExpand, [this] { OnExpand(); });
  On(ui::BN_CLICKED, kM2wTest, [this] { OnTest(); });
  On(ui::BN_CLICKED, kM2wCapture, [this] { OnCapture(); });
  OnNotify(ui::NM_RCLICK, kM2wList, [this](ui::Notify& n) { OnRightClick(n); });
  // Ignored once stop is set, so a refresh that arrives while the dialog is closing does not walk
  // the list or the monitor data.
  OnMessage(kMsgRefresh, [this](ui::WParam, ui::LParam) {
    if (params_.stop.load() == 0) RefreshList();
    return ui::LResult{0};
  });
  // Once the worker has started, this is the only path that ends the dialog. OnCancel raises the
  // abort flag and stop, and the poller returns and posts this message. The flag is then lowered
  // for the next link user.
  OnMessage(kMsgWorkerEnded, [this](ui::WParam, ui::LParam) {
    devicelink::CommsAbortFlag() = 0;
    workerEnded_ = true;
    EndDialog(ui::IDCANCEL);
    return ui::LResult{0};
  });
}

// Stops and joins again for the case where OnDestroy did not run, so the poller never outlives
// params_ and the sink it calls.
Monitor2WireDlg::~Monitor2WireDlg() {
  params_.stop = 1;
  worker_.Join();
}

// A close from outside does not wait for the poller's end: it ends before
// any control goes.
void Monitor2WireDlg::OnDestroy() {
  params_.stop = 1;
  worker_.Join();
}

// The connection is checked before anything is built; on failure the port is released under its
// lock and the dialog ends at once. Afterwards the columns, first layout, data load, first list
// and worker start run in that order.
bool Monitor2WireDlg::OnInitDialog() {
  devicelink::CommsAbortFlag() = 0;
  SetCaption(setup_.host.familyName + " Monitor");
  if (devicelink::CommsCheckConnected() != 0) {
    {
      std::lock_guard<devicelink::PortLock> lock(devicelink::CommsPortLock());
      devicelink::CommsRelease(true);
    }
    EndDialog(ui::IDCANCEL);
    return true;
  }
  if (!setup_.advancedMode) {
    Item(kM2wExpand).Show(false);
    Item(kM2wCapture).Show(false);
  }
  captureShown_ = devicelink::VersionAtLeast(setup_.host.version, "v1.34");
  // minHeight_ stays -1 until here, so layouts run during creation set no minimum size.
  minHeight_ = GetClientRect().Height() / 2;
  list_.Attach(Report(kM2wList));
  list_.colorCodeColumn = kColCode;
  // standardWidth_ is nonzero from here on, which lets LayoutControls run; earlier OnSize calls
  // return early.
  standardWidth_ = list_.TextWidth("Drops");
  ui::ReportCtrl list = Report(kM2wList);
  // The kColCode column is inserted with zero width, so its text is never seen and only carries
  // each row's colour code.
  for (int c = 0; c < kTwoWireColumns; ++c)
    list.InsertColumn(c, kColumns[c].heading, kColumns[c].align, c == kColCode ? 0 : standardWidth_);
  LayoutControls();

  params_.data = TwoWireMonitorData::Load(setup_.host, &progress_);
  if (params_.data) {
    mappingKnown_ = params_.data->mappingKnown;
    // The first layout ran with mappingKnown_ 0 and hid Def, so a second pass is needed to give it
    // width.
    if (mappingKnown_ == 1) LayoutControls();
  }
  params_.sink = sink_.get();
  params_.controlTest = 0;
  params_.measurementMode = 0;
  params_.version = setup_.host.version;
  testing_ = false;
  RefreshList();
  // OnCancel uses workerStarted_ to decide whether it must end the dialog itself.
  workerStarted_ = worker_.Start([this] { TwoWirePoller(params_); });
  return true;
}

// While the worker runs, nothing is ended here. The dialog closes only when the worker's end
// message arrives.
void Monitor2WireDlg::OnCancel() {
  devicelink::CommsAbortFlag() = 1;
  params_.stop = 1;
  // Without a worker nothing will post its end.
  if (!workerStarted_) EndDialog(ui::IDCANCEL);
}

// Rows stay sorted ascending by the unit id in their item data. One scan finds the unit's row and
// the slot after the last smaller id. For example, with ids 2, 5, 9 and id 7, row stays -1 and
// insertAt becomes 2.
void Monitor2WireDlg::RefreshRow(const TwoWireMonitorData& d, int id) {
  ui::ReportCtrl list = Report(kM2wList);
  int row = -1, insertAt = 0;
  for (int r = 0; r < list.GetItemCount(); ++r) {
    const std::intptr_t rowId = list.GetItemData(r);
    if (rowId == id) row = r;
    if (rowId < id) insertAt = r + 1;
  }
  const TwoWireUnitState& u = d.units[static_cast<std::size_t>(id)];
  if (!TwoWireUnitListed(u)) {
    if (row >= 0) list.DeleteItem(row);
    return;
  }
  if (row < 0) {
    row = list.InsertItem(insertAt, std::to_string(id));
    list.SetItemData(row, id);
    list.SetItemText(row, kColCode, "0");
  }
  // The previous code is read back from the hidden column so that TwoWireRowCode can build the new
  // one from it.
  const long previous = std::strtol(list.GetItemText(row, kColCode).c_str(), nullptr, 10);
  const long code = TwoWireRowCode(previous, u, mappingKnown_ == 1, captureShown_);
  list.SetItemText(row, kColCode, std::to_string(code));
  const auto texts = TwoWireRowTexts(u);
  for (int c = kColOut1; c < kTwoWireColumns; ++c) list.SetItemText(row, c, texts[static_cast<std::size_t>(c)]);
  // A row is repainted only when it has or had a nonzero code, so rows that were never coloured
  // skip the redraw.
  if (code != 0 || previous != 0) list.RedrawItems(row, row);
}

// dataLock is held for the whole pass because the poller writes the same units. Only units flagged
// changed are redrawn, and each flag is cleared before its row is rewritten.
void Monitor2WireDlg::RefreshList() {
  std::lock_guard<std::mutex> hold(params_.dataLock);
  TwoWireMonitorData* d = params_.data.get();
  if (!d) return;
  for (int id = 0; id < d->UnitsShown(); ++id) {
    TwoWireUnitState& u = d->units[static_cast<std::size_t>(id)];
    if (!u.changed) continue;
    u.changed = 0;
    RefreshRow(*d, id);
    // A unit shown online has been seen since the monitor opened.
    if (u.online) u.neverSeen = 0;
  }
  const TwoWireCounts n = CountTwoWireUnits(*d);
  SetItemText(kM2wUnits, std::to_string(n.units));
  SetItemText(kM2wOn, std::to_string(n.on));
  SetItemText(kM2wExtra, std::to_string(n.extra));
  SetItemText(kM2wMissing, std::to_string(n.missing));
  ui::ReportCtrl list = Report(kM2wList);
  // More rows than fit means a scrollbar. LayoutControls then adds 20 instead of 4 to the list
  // width, and it is rerun only when this state flips.
  const bool overflows = list.GetItemCount() > list.GetCountPerPage();
  if (overflows != scrollBar_) {
    scrollBar_ = overflows;
    LayoutControls();
  }
}

// laidOut_ stops reentry, because the Resize below calls OnSize, which calls this again. The list
// is as wide as its visible columns plus a margin, and the dialog follows it. For example, 9
// columns of 40 plus 4 gives 364, and a margin of 10 gives a dialog width of 364+20+6=390.
void Monitor2WireDlg::LayoutControls() {
  if (!HasWindow() || standardWidth_ == 0 || laidOut_) return;
  laidOut_ = true;  // the resize below comes back through OnSize
  const ui::Rect client = GetClientRect();
  const ui::Rect close = Item(kM2wClose).GetRect();
  const int bh = close.Height();
  // Buttons sit one and a half button heights above the bottom. With bh 20, rowTop is bottom-30
  // and the list ends at bottom-40.
  const int rowTop = client.bottom - bh * 3 / 2;
  ui::ReportCtrl list = Report(kM2wList);
  list.SetColumnWidth(kColDef, mappingKnown_ == 1 ? standardWidth_ : 0);
  list.SetColumnWidth(kColCapt, captureShown_ ? standardWidth_ : 0);
  list.SetColumnWidth(kColDrops, expanded_ ? standardWidth_ : 0);
  int width = 0;
  for (int c = 0; c < kTwoWireColumns; ++c) width += list.GetColumnWidth(c);
  width += scrollBar_ ? 20 : 4;
  // The hidden guide box sets the narrowest the list may get.
  width = std::max(width, Item(kM2wGuideList).GetRect().Width());
  ui::Rect listRect = Item(kM2wList).GetRect();
  const int margin = listRect.left;
  listRect.right = listRect.left + width;
  listRect.bottom = rowTop - 10;
  Item(kM2wList).Move(listRect);
  const int dialogWidth = width + 2 * margin + 6;
  auto place = [&](int id, int left) {
    const ui::Rect r = Item(id).GetRect();
    Item(id).Move({left, rowTop, left + r.Width(), rowTop + bh});
  };
  place(kM2wTest, Item(kM2wTest).GetRect().left);
  place(kM2wCapture, Item(kM2wCapture).GetRect().left);
  const int expandWidth = Item(kM2wExpand).GetRect().Width();
  // Close is right-aligned. In advanced mode it leaves room for the expand button plus a 5-unit
  // gap.
  const int closeLeft = dialogWidth - margin - close.Width() - (setup_.advancedMode ? expandWidth + 5 : 0);
  place(kM2wClose, closeLeft);
  if (setup_.advancedMode) {
    place(kM2wExpand, dialogWidth - margin - expandWidth);
    SetItemText(kM2wExpand, expanded_ ? "<<" : ">>");
  }
  minWidth_ = dialogWidth;
  // The old minimum would keep the window from narrowing.
  if (minHeight_ > 0) SetMinClientSize(minWidth_, minHeight_);
  if (client.Width() != dialogWidth) Resize(dialogWidth, client.Height());
  laidOut_ = false;
}

void Monitor2WireDlg::OnSize(int, int) { LayoutControls(); }

// Expanding marks every unit changed, so the RefreshList below rewrites all rows and not only
// those the poller touched. The lock is held because the poller writes the same flags.
void Monitor2WireDlg::OnExpand() {
  expanded_ = !expanded_;
  if (expanded_) {
    std::lock_guard<std::mutex> hold(params_.dataLock);
    if (params_.data)
      for (TwoWireUnitState& u : params_.data->units) u.changed = 1;
  }
  LayoutControls();
  RefreshList();
}

// The poller reads controlTest, and OnRightClick offers output commands only while testing_ is
// set.
void Monitor2WireDlg::OnTest() {
  testing_ = !testing_;
  params_.controlTest = testing_ ? 1 : 0;
  SetItemText(kM2wTest, testing_ ? "&Testing" : "&Test");
}

// lastMenu_ is cleared first, so LastMenu is empty whenever no menu is offered.
void Monitor2WireDlg::OnRightClick(ui::Notify& notify) {
  lastMenu_.Clear();
  ui::ReportCtrl list = Report(kM2wList);
  const int row = list.GetSelectionMark();
  if (!testing_ || row < 0 || !list.IsSelected(row)) return;
  lastMenu_ = ui::Menu{{kCmdOut1On, "Out1 On"}, {kCmdOut1Off, "Out1 Off"}, {kCmdOut2On, "Out2 On"}, {kCmdOut2Off, "Out2 Off"}};
  TrackPopupMenu(lastMenu_, notify.point);
}

// The unit id comes from the selected row's item data. For example, unit 12 with Out2 Off queues
// "w2s do 12,2 = 0". Command ids outside the four do nothing.
void Monitor2WireDlg::QueueOutputCommand(int command) {
  int output = 0, state = 0;
  switch (command) {
    case kCmdOut1On: output = 1, state = 1; break;
    case kCmdOut1Off: output = 1, state = 0; break;
    case kCmdOut2On: output = 2, state = 1; break;
    case kCmdOut2Off: output = 2, state = 0; break;
    default: return;
  }
  ui::ReportCtrl list = Report(kM2wList);
  const int row = list.GetSelectionMark();
  if (row < 0) return;
  char text[48];
  std::snprintf(text, sizeof text, "w2s do %d,%d = %d", static_cast<int>(list.GetItemData(row)), output, state);
  (void)devicelink::CommsQueueCommand(text);
}

// The selection is checked again because it may have changed between the menu opening and the
// command arriving. The four ids are consumed even when nothing is queued.
bool Monitor2WireDlg::OnCommand(int id, int code) {
  if (HasWindow() && id >= kCmdOut1On && id <= kCmdOut2Off) {
    ui::ReportCtrl list = Report(kM2wList);
    const int row = list.GetSelectionMark();
    if (row >= 0 && list.IsSelected(row)) QueueOutputCommand(id);
    return true;
  }
  return Dialog::OnCommand(id, code);
}

// The data is checked under the lock before asking, then the lock is released so the poller is not
// held during the question. It is retaken for the capture, where a nonzero CaptureUnits result
// counts as failure. Both outcomes are logged, but only success is shown.
void Monitor2WireDlg::OnCapture() {
  if (!captureShown_) {
    ui::MessageBox(kCaptureTooOld, "Corvane", platform::kMbOk | platform::kMbIconWarning, this);
    return;
  }
  {
    std::lock_guard<std::mutex> hold(params_.dataLock);
    if (!params_.data) return;
  }
  if (ui::MessageBox(kCaptureQuestion, "Corvane", platform::kMbYesNo | platform::kMbIconQuestion, this) != ui::IDYES)
    return;
  bool failed;
  {
    std::lock_guard<std::mutex> hold(params_.dataLock);
    failed = !params_.data || params_.data->CaptureUnits();
  }
  if (!failed) {
    ui::MessageBox(kCaptureDone, "Corvane", platform::kMbOk | platform::kMbIconWarning, this);
    devicelink::LogText("[Captured]");
  } else {
    devicelink::LogText("[*Capture failed]");
  }
}

}  // namespace monitor
