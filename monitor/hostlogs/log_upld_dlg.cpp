// The progress window of a log listing (log_upld_dlg.h).
#include "monitor/hostlogs/log_upld_dlg.h"

#include "devicelink/debug/debug_log.h"
#include "resources/icons/icons.h"

namespace monitor {

using ui::ControlKind;
using ui::Ctl;

ui::DialogTemplate LogUpldDlg::MakeTemplate() {
  ui::DialogTemplate t{kLogUpldDlgId, "Log Upload", 8, 200, 74, {}};
  t.controls = {
      Ctl(kUpldIcon, ControlKind::Picture, "", 10, 10, 20, 20),
      Ctl(-1, ControlKind::Static, "Please wait while log is being uploaded to the PC.", 38, 10, 154, 18),
      Ctl(kUpldStatus, ControlKind::Static, "status", 38, 32, 154, 10),
      Ctl(kUpldCancel, ControlKind::PushButton, "Cancel", 75, 52, 50, 14),
  };
  return t;
}

LogUpldDlg::LogUpldDlg(hostlogs::SharedStatus& status, ui::Dialog* parent)
    : Dialog(MakeTemplate(), parent, "LogUpldDlg"), status_(status) {
  On(ui::BN_CLICKED, kUpldCancel, [this] { stop_ = 1; });
}

int& LogUpldDlg::IconStep() {
  static int step = 1;
  return step;
}

bool LogUpldDlg::OnInitDialog() {
  devicelink::LogStamp("Dialog LogUpldDlg");
  timer_ = StartTimerFrom(100, 100, 29);
  stop_ = 0;
  ready_ = true;
  return true;
}

void LogUpldDlg::OnTimer(int) {
  int& s = IconStep();
  // Four frames, a blank tick, then five ticks of rest before it starts over.
  if (s > 9) {
    s = 0;
    return;
  }
  if (s < 4)
    Picture(kUpldIcon).SetImage(ui::Image(resources::UploadFramePng(s)));
  else if (s == 4)
    Picture(kUpldIcon).Clear();
  ++s;
  SetItemText(kUpldStatus, status_.Get());
}

void LogUpldDlg::RequestClose() {
  Post([this] { EndDialog(ui::IDOK); });
}

// Escape closes the window; the worker sees the stop request.
void LogUpldDlg::OnCancel() {
  stop_ = 1;
  EndDialog(ui::IDCANCEL);
}

// Closed from outside, nobody can press Cancel any more and the listing
// dialog waits for the worker: the listing stops with the window.
void LogUpldDlg::OnDestroy() {
  stop_ = 1;
  if (timer_) KillTimer(timer_);
  timer_ = 0;
  ready_ = false;
}

}  // namespace monitor
