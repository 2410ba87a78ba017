// "Log listing options" and the listing worker it starts (log_list_dlg.h).
#include "monitor/hostlogs/log_list_dlg.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/exchange.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "devicelink/link/reply_scanner.h"
#include "monitor/hostlogs/log_upld_dlg.h"
#include "monitor/logs/log_list_text.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "ui/interaction.h"
#include "ui/ui_calls.h"

namespace monitor {

using ui::ControlKind;
using ui::Ctl;

namespace {

constexpr const char* kCaption = "Log listing options";

void Warn(ui::Dialog* dlg, const std::string& text) {
  ui::MessageBox(text, kCaption, platform::kMbOk | platform::kMbIconWarning, dlg);
}

}  // namespace

// Reads "LastList" from the profile's "log" section, defaulting to a single space. OnGo uses it
// only if IsValidListStamp accepts it.
std::string StoredListStamp() { return platform::AppProfile().GetString("log", "LastList", " "); }

ui::DialogTemplate LogListDlg::MakeTemplate() {
  ui::DialogTemplate t{kLogListDlgId, kCaption, 8, 246, 150, {}};
  t.controls = {
      Ctl(kListSinceLastRadio, ControlKind::Radio, "Since Last", 10, 10, 70, 10, ui::kGroup),
      Ctl(kListPeriodRadio, ControlKind::Radio, "Specified Period", 10, 24, 70, 10),
      Ctl(kListDateRadio, ControlKind::Radio, "Specified Date", 10, 38, 70, 10),
      Ctl(-1, ControlKind::GroupBox, "From/On", 90, 6, 74, 84),
      Ctl(-1, ControlKind::Static, "Date \n(dd/mm/yy)", 96, 18, 60, 18),
      Ctl(kListFromDate, ControlKind::Edit, "", 96, 38, 60, 12),
      Ctl(-1, ControlKind::Static, "Time", 96, 56, 60, 8),
      Ctl(kListFromTime, ControlKind::Edit, "", 96, 68, 60, 12),
      Ctl(-1, ControlKind::GroupBox, "To", 168, 6, 74, 84),
      Ctl(-1, ControlKind::Static, "Date \n(dd/mm/yy)", 174, 18, 60, 18),
      Ctl(kListToDate, ControlKind::Edit, "", 174, 38, 60, 12),
      Ctl(-1, ControlKind::Static, "Time", 174, 56, 60, 8),
      Ctl(kListToTime, ControlKind::Edit, "", 174, 68, 60, 12),
      Ctl(kListDigitalFile, ControlKind::PushButton, "&Digital...", 10, 100, 60, 14),
      Ctl(kListAnalogFile, ControlKind::PushButton, "&Analog...", 10, 120, 60, 14),
      Ctl(kListGo, ControlKind::DefPushButton, "&Go", 128, 126, 54, 14),
      Ctl(kListExit, ControlKind::PushButton, "E&xit", 186, 126, 54, 14),
  };
  return t;
}

LogListDlg::LogListDlg(ui::Dialog* parent, std::string unitVersion)
    : Dialog(MakeTemplate(), parent, "LogListDlg"), unitVersion_(std::move(unitVersion)) {
  // choice_ follows the radio group in its template order: 0 Since Last, 1 Specified Period, 2
  // Specified Date. Each radio click re-reads it and re-enables the fields.
  BindRadio(kListSinceLastRadio, &choice_);
  BindText(kListFromDate, &fromDate_);
  BindText(kListFromTime, &fromTime_);
  BindText(kListToDate, &toDate_);
  BindText(kListToTime, &toTime_);
  for (int id : {kListSinceLastRadio, kListPeriodRadio, kListDateRadio}) On(ui::BN_CLICKED, id, [this] {
      UpdateData(true);
      EnableRange();
    });
  for (int id : {kListFromDate, kListToDate}) On(ui::EN_KILLFOCUS, id, [this, id] { CheckDate(id); });
  for (int id : {kListFromTime, kListToTime}) On(ui::EN_KILLFOCUS, id, [this, id] { CheckTime(id); });
  On(ui::EN_SETFOCUS, kListFromTime, [this] { EnteringTime(kListFromTime, kListFromDate, fromTimeGuard_); });
  On(ui::EN_SETFOCUS, kListToTime, [this] { EnteringTime(kListToTime, kListToDate, toTimeGuard_); });
  On(ui::BN_CLICKED, kListDigitalFile, [this] { ChooseOutput(false); });
  On(ui::BN_CLICKED, kListAnalogFile, [this] { ChooseOutput(true); });
  On(ui::BN_CLICKED, kListGo, [this] { OnGo(); });
  On(ui::BN_CLICKED, kListExit, [this] { EndDialog(ui::IDCANCEL); });
}

bool LogListDlg::OnInitDialog() {
  devicelink::LogStamp("Dialog LogListDlg");
  devicelink::CommsAbortFlag() = 0;
  // "dd/mm/yy" and "hh:mm": the unit takes no longer forms in a range.
  for (int id : {kListFromDate, kListToDate}) Edit(id).SetLimitText(kListDateChars);
  for (int id : {kListFromTime, kListToTime}) Edit(id).SetLimitText(kListTimeChars);
  EnableRange();
  return true;
}

// Specified Period enables both From and To, while Specified Date enables From only.
void LogListDlg::EnableRange() {
  Item(kListFromDate).Enable(choice_ == 1 || choice_ == 2);
  Item(kListFromTime).Enable(choice_ == 1 || choice_ == 2);
  Item(kListToDate).Enable(choice_ == 1);
  Item(kListToTime).Enable(choice_ == 1);
}

void LogListDlg::CheckDate(int id) {
  UpdateData(true);
  const std::string text = GetItemText(id);
  uint8_t day, month, year;
  // An empty field is accepted. Otherwise the text is scanned with the "d3" format into day, month
  // and year, and a non-zero result means the date is invalid.
  if (text.empty() || devicelink::ScanReply(text, "d3", nullptr, {&day, &month, &year}) == 0) return;
  Warn(this, "Invalid Date");
  Item(id).SetFocus();
}

void LogListDlg::CheckTime(int id) {
  UpdateData(true);
  const std::string text = GetItemText(id);
  uint8_t hour, minute;
  if (text.empty() || devicelink::ScanReply(text, "t", nullptr, {&hour, &minute}) == 0) return;
  Warn(this, "Invalid Time");
  Item(id).SetFocus();
}

// When the time field gains focus while its date is empty, the user is warned and focus goes to
// the date. The guard lets the next focus event on that time field pass without a second warning.
void LogListDlg::EnteringTime(int, int dateId, bool& guard) {
  if (guard) {
    guard = false;
    return;
  }
  if (!GetItemText(dateId).empty()) return;
  guard = true;
  Warn(this, "Can't enter time without date");
  Item(dateId).SetFocus();
}

void LogListDlg::ChooseOutput(bool analog) {
  ui::FileRequest request;
  request.save = true;
  request.caption = analog ? "Analog" : "Digital";
  request.initialPath = analog ? "analog.csv" : "digital.csv";
  request.filter = "Comma Separated Text|*.csv";
  std::string path;
  if (!ui::ChooseFile(request, &path)) return;
  // Appends ".csv" when there is no dot after the last slash: "out/report" becomes
  // "out/report.csv", and so does "a.b/report", because its dot comes before the slash.
  if (path.find('.', path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/')) == std::string::npos)
    path += ".csv";
  (analog ? analog_ : digital_) = path;
}

void LogListDlg::OnGo() {
  UpdateData(true);
  // The date and time checks apply only to Specified Period.
  if (choice_ == 1) {
    if (fromDate_.empty() && toDate_.empty()) {
      Warn(this, "At least one date field must be filled");
      return Item(kListFromDate).SetFocus();
    }
    if (fromDate_.empty() && !fromTime_.empty()) {
      Warn(this, "Cannot have From Time without From Date");
      return Item(kListFromDate).SetFocus();
    }
  }
  if (devicelink::CommsCheckConnected() != 0) return;
  // Both files are opened for appending. Digital is tried only if analog opened, and the error
  // names the one that failed.
  std::FILE* analog = std::fopen(analog_.c_str(), "a");
  std::FILE* digital = analog ? std::fopen(digital_.c_str(), "a") : nullptr;
  if (!analog || !digital) {
    Warn(this, "Error opening file " + (analog ? digital_ : analog_));
    devicelink::CommsRelease(false);
    if (analog) std::fclose(analog);
    return;
  }
  hostlogs::LogListRequest request;
  request.unitVersion = unitVersion_;
  std::string stamp;
  if (choice_ == 1 || choice_ == 2) {
    request.mode = choice_;
    request.fromDate = fromDate_;
    request.fromTime = fromTime_;
    request.toDate = toDate_;
    request.toTime = toTime_;
  } else {
    // Since Last uses the stored stamp only when it is valid; otherwise it falls back to the mode
    // without a stamp.
    const std::string stored = StoredListStamp();
    stamp = stored;
    request.mode = !stored.empty() && hostlogs::IsValidListStamp(stored) ? hostlogs::kListSinceLast
                                                                          : hostlogs::kListSinceLastNoStamp;
  }
  hostlogs::SharedStatus status;
  // The progress window runs modal on this thread while the worker lists in the background. The
  // worker ends the modal loop through RequestClose.
  LogUpldDlg progress(status, nullptr);
  int result = -1;
  ui::WorkerThread worker;
  worker.Start([&] {
    // The progress window must exist before it can be asked to close.
    for (int waited = 0; !progress.Ready() && waited < 10000; waited += 10) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    devicelink::LinkSession link;
    hostlogs::LogListWorker list(link, digital, analog, progress.StopRequest(), status, timings_);
    result = list.Run(request, stamp);
    progress.RequestClose();
  });
  progress.DoModal();
  // The shared status is cleared after the modal loop returns and before the worker is joined.
  status.Set("");
  worker.Join();
  result_ = result;
  // A result of -1 is reported as a lost connection and releases the link with true; any other
  // result releases it with false.
  if (result == -1) {
    Warn(this, devicelink::kConnectionLost);
    devicelink::CommsRelease(true);
  } else {
    devicelink::CommsRelease(false);
  }
  // Only Since Last saves the stamp, holding whatever value it has after the run.
  if (choice_ == 0) platform::AppProfile().WriteString("log", "LastList", stamp);
  std::fclose(analog);
  std::fclose(digital);
  ui::MessageBox("Done", kCaption, platform::kMbOk | platform::kMbIconInformation, this);
}

}  // namespace monitor
