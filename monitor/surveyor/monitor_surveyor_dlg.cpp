// The surveyor monitor's window (monitor_surveyor_dlg.h).
#include "monitor/surveyor/monitor_surveyor_dlg.h"

#include <algorithm>
#include <mutex>

#include "devicelink/link/link_state.h"
#include "monitor/engine/common/line_fields.h"
#include "monitor/engine/common/named_event.h"
#include "monitor/engine/radio/radio_monitor_worker.h"
#include "monitor/v1/monitor_tavix_dlg.h"
#include "monitor/common/worker_messages.h"
#include "unitsetup/radio/compliance.h"

namespace monitor {

using ui::ControlKind;
using ui::Ctl;

namespace {
// Sent by the sink from the worker's side; the handler set up in the constructor marks lost_ and
// runs OnCancel.
constexpr unsigned kMsgConnectionLost = 0x0400 + 1;  // WM_USER+1
constexpr int kListNarrowing = 150;                   // pixels the options take on "Interference"
}  // namespace

// Only ConnectionLost is overridden; the rest of the worker's reports come from DialogSink and
// reach OnRefresh through OnWorkerMessages.
class MonitorSurveyorDlg::Sink final : public DialogSink<SurveyorSink> {
public:
  using DialogSink::DialogSink;
  void ConnectionLost() override { dlg_.SendMessage(kMsgConnectionLost); }
};

ui::DialogTemplate MonitorSurveyorDlg::MakeTemplate() {
  // The option boxes, threshold group and buttons 2 to 4 start hidden; ShowTab reveals the ones
  // the chosen tab uses.
  ui::DialogTemplate t{kMonitorSurveyorDlgId, "Monitor Tavix Surveyor", 8, 380, 252, {}};
  t.controls = {
      Ctl(kSurTabs, ControlKind::Tab, "", 7, 7, 366, 16),
      Ctl(kSurStatus, ControlKind::Edit, "", 7, 26, 366, 12, ui::kReadOnly),
      Ctl(kSurList, ControlKind::ReportList, "", 7, 42, 366, 150, ui::kSingleSelect),
      Ctl(kSurBlank, ControlKind::CheckBox, "Show Blank Lines", 280, 44, 93, 10, ui::kHidden),
      Ctl(kSurLongTerm, ControlKind::CheckBox, "Show Long Term", 280, 58, 93, 10, ui::kHidden),
      Ctl(kSurTotals, ControlKind::CheckBox, "Show Totals", 280, 72, 93, 10, ui::kHidden),
      Ctl(kSurThresholdGroup, ControlKind::GroupBox, "CS Power Threshold", 278, 90, 95, 56, ui::kHidden),
      Ctl(kSurRecommended, ControlKind::Radio, "Use Recommended", 284, 102, 85, 10, ui::kHidden | ui::kGroup),
      Ctl(kSurSpecified, ControlKind::Radio, "Use Specified:", 284, 116, 85, 10, ui::kHidden),
      Ctl(kSurThreshold, ControlKind::Edit, "", 296, 129, 40, 12, ui::kHidden),
      Ctl(kSurThresholdSpin, ControlKind::Spin, "", 337, 129, 30, 12, ui::kHidden),
      Ctl(kSurButton1, ControlKind::PushButton, "&Measure", 7, 198, 60, 14),
      Ctl(kSurButton2, ControlKind::PushButton, "", 72, 198, 60, 14, ui::kHidden),
      Ctl(kSurButton3, ControlKind::PushButton, "", 137, 198, 60, 14, ui::kHidden),
      Ctl(kSurButton4, ControlKind::PushButton, "", 202, 198, 60, 14, ui::kHidden),
      Ctl(-1, ControlKind::Static, "Battery:", 7, 222, 32, 9),
      Ctl(kSurBattery, ControlKind::Static, "", 40, 222, 40, 9),
      Ctl(-1, ControlKind::Static, "Temperature:", 90, 222, 48, 9),
      Ctl(kSurTemperature, ControlKind::Static, "", 139, 222, 40, 9),
      Ctl(kSurHidden, ControlKind::Static, "", 190, 222, 10, 9, ui::kHidden),
      Ctl(ui::IDCANCEL, ControlKind::PushButton, "&Close", 323, 231, 50, 14),
  };
  return t;
}

MonitorSurveyorDlg::MonitorSurveyorDlg(ui::Dialog* parent, std::string unitVersion, std::string logFolder)
    : Dialog(MakeTemplate(), parent, "MonitorSurveyorDlg"),
      unitVersion_(std::move(unitVersion)),
      logFolder_(std::move(logFolder)),
      sink_(std::make_unique<Sink>(*this)) {
  On(ui::BN_CLICKED, kSurButton1, [this] { RunAction(1); });
  On(ui::BN_CLICKED, kSurButton2, [this] { RunAction(2); });
  On(ui::BN_CLICKED, kSurButton3, [this] { RunAction(3); });
  // The fourth button passes action number 5 to RunAction, not 4.
  On(ui::BN_CLICKED, kSurButton4, [this] { RunAction(5); });
  // The three boxes share one handler, which reads all three at once.
  for (int id : {kSurBlank, kSurLongTerm, kSurTotals}) On(ui::BN_CLICKED, id, [this] { OnOptions(); });
  On(ui::BN_CLICKED, kSurRecommended, [this] { OnThresholdChoice(); });
  On(ui::BN_CLICKED, kSurSpecified, [this] { OnThresholdChoice(); });
  // The notification's delta is not used; OnSpin reads the spin's position itself.
  OnNotify(ui::UDN_DELTAPOS, kSurThresholdSpin, [this](ui::Notify& n) { OnSpin(n.delta); });
  OnNotify(ui::TCN_SELCHANGE, kSurTabs, [this](ui::Notify&) { ShowTab(Tab(kSurTabs).GetCurSel()); });
  // params_ and workerEnded_ are handed over together, and each of the worker's refresh messages
  // leads to OnRefresh.
  OnWorkerMessages(*this, params_, workerEnded_, [this] { OnRefresh(); });
  OnMessage(kMsgConnectionLost, [this](ui::WParam, ui::LParam) {
    lost_ = true;
    OnCancel();
    return ui::LResult{0};
  });
}

// Both here and in OnDestroy the worker is stopped through params_ and the one-second event, so it
// ends whichever path removes the window first.
MonitorSurveyorDlg::~MonitorSurveyorDlg() { StopWorker(params_, kOneSecondEvent, worker_); }

// A close from outside does not wait for the worker's end: it ends before
// any control goes.
void MonitorSurveyorDlg::OnDestroy() { StopWorker(params_, kOneSecondEvent, worker_); }

bool MonitorSurveyorDlg::OnInitDialog() {
  // OnCancel sets this shared flag to 1, so it is cleared before the worker starts exchanging.
  devicelink::CommsAbortFlag() = 0;
  const ui::Rect window = GetClientRect();
  // The window's opening size is its smallest.
  SetMinClientSize(window.Width(), window.Height());
  ui::TabCtrl tabs = Tab(kSurTabs);
  tabs.InsertItem(0, "RSSI Floor");
  tabs.InsertItem(1, "Interference");
  tabs.InsertItem(2, "Channel Quality");
  list_.Attach(Report(kSurList));
  tabs.SetCurSel(0);

  Spin(kSurThresholdSpin).SetRange(kThresholdLowest, kThresholdHighest);
  // A stored threshold of 0 means "Use Recommended"; the spin then starts at the highest value
  // until OnThresholdChoice sets it.
  Spin(kSurThresholdSpin).SetPos(CsPowerThreshold() != 0 ? CsPowerThreshold() : kThresholdHighest);
  const bool specified = CsPowerThreshold() != 0;
  Button(kSurSpecified).SetCheck(specified);
  Button(kSurRecommended).SetCheck(!specified);
  if (specified) SetItemText(kSurThreshold, std::to_string(CsPowerThreshold()));
  params_.measurement = std::make_unique<SurveyorMeasurement>();
  // Without a log folder the measurement gets no log path.
  if (!logFolder_.empty()) params_.measurement->logPath = logFolder_ + "/SurveyorLog.txt";
  params_.measurement->ResetCsData();
  params_.csRequest = 1;
  params_.dbmLimit = 10;
  // The sink is owned by the dialog through sink_; the worker reaches it only through this
  // pointer.
  params_.sink = sink_.get();
  ShowTab(0);
  // Reset before the worker starts, so only this window's timer ticks and OnCancel's final signal
  // wake it.
  NamedEvent::Open(kOneSecondEvent)->Reset();
  // Everything in params_ above is set before this line, because the worker reads it from its
  // first step.
  worker_.Start([this] { SurveyorMonitorThread(params_); });
  timer_ = StartTimerFrom(86, 1000, 29);

  // Runs after the worker has started; with Recommended checked it reads the measurement's
  // recommended value under its lock.
  OnThresholdChoice();
  return true;
}

void MonitorSurveyorDlg::OnTimer(int id) {
  // Each tick wakes the worker once through the named event, pacing its work to about one step a
  // second.
  if (id == timer_) NamedEvent::Open(kOneSecondEvent)->Signal();
}

void MonitorSurveyorDlg::OnCancel() {
  // Nothing here ends the dialog: the timer stops, the abort and stop flags are set, and one last
  // signal wakes the worker so it can see them.
  if (timer_) KillTimer(timer_);
  timer_ = 0;
  devicelink::CommsAbortFlag() = 1;
  params_.stop = 1;
  NamedEvent::Open(kOneSecondEvent)->Signal();
}

void MonitorSurveyorDlg::ShowTab(int tab) {
  // Out-of-range tabs, the tab already shown, or a window that is no longer live leave everything
  // unchanged.
  if (tab < 0 || tab > 2 || tab == control_.tab || !Live()) return;
  control_.SetTab(tab);
  // 999 is above any bin, so the next refresh that reports bins rebuilds the bin columns.
  if (tab == SurveyorControl::kRssiFloor) lowBin_ = highBin_ = 999;
  const bool interference = tab == SurveyorControl::kInterference;
  // The RSSI floor tab shows only the first button, Interference the first and fourth, Channel
  // Quality all four.
  Item(kSurButton2).Show(tab == SurveyorControl::kChannelQuality);
  Item(kSurButton3).Show(tab == SurveyorControl::kChannelQuality);
  Item(kSurButton4).Show(tab != SurveyorControl::kRssiFloor);
  for (int id : {kSurBlank, kSurLongTerm, kSurTotals, kSurThresholdGroup, kSurRecommended, kSurSpecified, kSurThreshold,
                 kSurThresholdSpin})
    Item(id).Show(interference);
  const ui::Rect status = Item(kSurStatus).GetRect();
  ui::Rect list = Item(kSurList).GetRect();
  // On Interference the list ends 150 pixels short of the status line to leave room for the
  // options; on the other tabs it ends where the status line does.
  list.right = status.right - (interference ? kListNarrowing : 0);
  Item(kSurList).Move(list);

  ui::ReportCtrl report = Report(kSurList);
  report.DeleteAllItems();
  report.DeleteAllColumns();
  // Column 0 stays narrow and empty; each tab's data starts at column 1.
  report.InsertColumn(0, "", ui::ReportCtrl::kAlignLeft, DesignWidth(6));
  // Each column is at least 40 design units wide, or its sample text's width plus 12 pixels when
  // that is wider.
  auto width = [this](const char* sample) { return std::max(DesignWidth(40), list_.TextWidth(sample) + 12); };
  if (tab == SurveyorControl::kRssiFloor) {
    SetItemText(kSurButton1, "&Measure");
    report.InsertColumn(1, "", ui::ReportCtrl::kAlignLeft, width("Percent"));
  } else if (interference) {
    SetItemText(kSurButton1, "Start");
    SetItemText(kSurButton4, "Stop");
    report.InsertColumn(1, "Timestamp", ui::ReportCtrl::kAlignLeft, width("99999d23:59"));
    report.InsertColumn(2, "Pulses", ui::ReportCtrl::kAlignRight, width("Timestamp"));
    report.InsertColumn(3, "Over", ui::ReportCtrl::kAlignRight, width("99999d23:59"));
  } else {
    SetItemText(kSurButton1, "BER 1 mW");
    SetItemText(kSurButton2, "BER 10 mW");
    SetItemText(kSurButton3, "BER 100 mW");
    SetItemText(kSurButton4, "BER Cycle");
    report.InsertColumn(1, "mW", ui::ReportCtrl::kAlignRight, width("500"));
    report.InsertColumn(2, "Base Errors", ui::ReportCtrl::kAlignLeft, width("200x200(200=200..200)"));
    report.InsertColumn(3, "Base dBm", ui::ReportCtrl::kAlignLeft, width("-100(-100=-100..-100)"));
    report.InsertColumn(4, "Remote Errors", ui::ReportCtrl::kAlignLeft, width("200x200(200=200..200)"));
    report.InsertColumn(5, "Remote dBm", ui::ReportCtrl::kAlignLeft, width("-100(-100=-100..-100)"));
    SetItemText(kSurStatus, "");
  }
  RefreshView();
}

void MonitorSurveyorDlg::RefreshView() {
  if (!Live()) return;
  const SurveyorControl::View v = control_.Refresh(GetItemText(kSurThreshold));
  SetCaption(v.caption);
  ui::ReportCtrl report = Report(kSurList);
  // The count before this refresh tells below whether rows were added, which is when autoscroll is
  // reconsidered.
  const int before = report.GetItemCount();
  if (control_.tab == SurveyorControl::kRssiFloor) {
    if (v.listCleared) report.DeleteAllItems();
    // Columns are rebuilt only when the view reports bins (lowBin of 0 or more) and they differ
    // from those shown.
    if (v.lowBin >= 0 && (v.lowBin != lowBin_ || v.highBin != highBin_)) {
      // One column per bin from the lowest to the highest non-empty one.
      while (report.GetColumnCount() > 2) {
        // Deleting all columns and re-adding the first two with their widths brings the count to
        // 2, so the loop runs at most once.
        const int keep0 = report.GetColumnWidth(0), keep1 = report.GetColumnWidth(1);
        report.DeleteAllColumns();
        report.InsertColumn(0, "", ui::ReportCtrl::kAlignLeft, keep0);
        report.InsertColumn(1, "", ui::ReportCtrl::kAlignLeft, keep1);
      }
      // Bin b is headed b * 3 - 144, so bin 10 reads -114 and bin 20 reads -84.
      for (int b = v.lowBin; b <= v.highBin; ++b)
        report.InsertColumn(2 + b - v.lowBin, std::to_string(b * 3 - 144), ui::ReportCtrl::kAlignRight,
                            std::max(DesignWidth(40), list_.TextWidth("-100") + 12));
      lowBin_ = v.lowBin;
      highBin_ = v.highBin;
    }
    for (const SurveyorRow& r : v.rows) {
      const int row = report.InsertItem(report.GetItemCount(), "");
      for (std::size_t c = 0; c < r.cells.size(); ++c) report.SetItemText(row, 1 + static_cast<int>(c), r.cells[c]);
    }
    // A status beginning "RSSI from" reruns the threshold choice, so with Recommended checked the
    // new recommended value reaches the spin and edit box.
    if (v.status.rfind("RSSI from", 0) == 0) OnThresholdChoice();
  } else if (control_.tab == SurveyorControl::kInterference) {
    for (const SurveyorRow& r : v.rows) {
      const int row = report.InsertItem(report.GetItemCount(), "");
      // Cell 0 of an interference row is not shown; cell c goes to column c.
      for (std::size_t c = 1; c < r.cells.size(); ++c) report.SetItemText(row, static_cast<int>(c), r.cells[c]);
    }
    if (autoscroll_ && report.GetItemCount() > 0) report.EnsureVisible(report.GetItemCount() - 1);
  } else {
    const auto& labels = radio::RadioPowerLabels();
    for (const SurveyorRow& r : v.rows) {
      int row = -1;
      // Channel Quality rows are keyed by their level, stored as item data: a level already listed
      // is updated in place, a new one gets a row at the end.
      for (int i = 0; i < report.GetItemCount() && row < 0; ++i)
        if (report.GetItemData(i) == r.level) row = i;
      if (row < 0) {
        row = report.InsertItem(report.GetItemCount(), "");
        report.SetItemData(row, r.level);
      }
      // The power label is written only for a level inside the label table.
      if (r.level >= 0 && r.level < static_cast<int>(labels.size()))
        report.SetItemText(row, 1, labels[static_cast<std::size_t>(r.level)]);
      for (std::size_t c = 2; c < r.cells.size(); ++c) report.SetItemText(row, static_cast<int>(c), r.cells[c]);
    }
  }
  // An empty status leaves the previous text in place.
  if (!v.status.empty()) SetItemText(kSurStatus, v.status);
  // Autoscroll stays on while the last row is in view.
  const int count = report.GetItemCount();
  if (count > before) {
    const int top = report.GetTopIndex();
    // With top 10 and 15 rows per page, 25 rows keep autoscroll on (row 24 is in view) and 26 rows
    // turn it off.
    autoscroll_ = count - 1 >= top && count - 1 < top + std::max(1, report.GetCountPerPage());
  }
}

void MonitorSurveyorDlg::OnRefresh() {
  if (!Live()) return;
  {
    SurveyorMeasurement& m = *params_.measurement;
    // The worker writes these texts under the same lock; it is released before RefreshView runs.
    std::lock_guard<std::mutex> lock(m.Lock());
    SetItemText(kSurBattery, m.batteryText);
    SetItemText(kSurTemperature, m.temperatureText);
  }
  RefreshView();
}

void MonitorSurveyorDlg::RunAction(int button) {
  if (!Live()) return;
  // The tab is read before RunAction, which may change the control's state.
  const int tab = control_.tab;
  control_.RunAction(button, GetItemText(kSurThreshold), unitVersion_);
  const std::string& status = control_.Status();
  // A started Interference run (Start with no status) or a started BER test clears the list so the
  // new run fills it from the top.
  const bool started = (tab == SurveyorControl::kInterference && button == 1 && status.empty()) ||
                       (tab == SurveyorControl::kChannelQuality && status == "Starting BER test");
  if (started) Report(kSurList).DeleteAllItems();
  if (!status.empty()) SetItemText(kSurStatus, status);
}

void MonitorSurveyorDlg::OnOptions() {
  if (!Live()) return;
  // The list is cleared before the options change, so the refresh that follows fills it under the
  // new options only.
  Report(kSurList).DeleteAllItems();
  control_.SetOptions(Button(kSurBlank).GetCheck(), Button(kSurLongTerm).GetCheck(), Button(kSurTotals).GetCheck());
  RefreshView();
}

void MonitorSurveyorDlg::OnThresholdChoice() {
  // Recommended stores 0 as the threshold and shows the recommended value, or the highest value
  // when the window is no longer live.
  if (Button(kSurRecommended).GetCheck()) {
    int recommended = kThresholdHighest;
    if (Live()) {
      std::lock_guard<std::mutex> lock(params_.measurement->Lock());
      recommended = params_.measurement->recommended;
    }
    CsPowerThreshold() = 0;
    Spin(kSurThresholdSpin).SetPos(recommended);
    SetItemText(kSurThreshold, std::to_string(recommended));
  } else {
    // Specified stores the spin's position, clamped to the threshold range.
    CsPowerThreshold() = std::clamp(Spin(kSurThresholdSpin).GetPos(), kThresholdLowest, kThresholdHighest);
  }
}

void MonitorSurveyorDlg::OnSpin(int) {
  // The position is clamped first; with Recommended checked the spin changes neither the stored
  // threshold nor the edit box.
  const int value = std::clamp(Spin(kSurThresholdSpin).GetPos(), kThresholdLowest, kThresholdHighest);
  if (!Button(kSurSpecified).GetCheck()) return;
  CsPowerThreshold() = value;
  SetItemText(kSurThreshold, std::to_string(value));
}

}  // namespace monitor
