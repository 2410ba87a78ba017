/*
 * Keeps the "Connecting" window and a caller on another thread in step. RunModal clears shown_
 * around DoModal; OnInitDialog sets it and wakes shownChanged_. WaitUntilShown blocks until the
 * window is up or Cancel was pressed, and End closes it. cancelled_ and shown_ are only touched
 * under mutex_. Cancel stops the animation timer and also raises the comms abort flag. Each timer
 * tick swaps the icon glyph text and refreshes the status.
 */
#include "unitsetup/connect_dlg.h"

#include "devicelink/link_state.h"
#include "unitsetup/connect_windows_logic.h"

namespace unitsetup {

ui::DialogTemplate ConnectDlgTemplate() {
  using ui::Ctl;
  using ui::ControlKind;
  ui::DialogTemplate t;
  t.id = kConnectDlgId;
  t.caption = "Connecting";
  t.width = 180;
  t.height = 76;
  t.controls = {
      Ctl(kConnectIconId, ControlKind::Static, ConnectIconGlyph(kFirstConnectIcon), 78, 6, 24, 20, ui::kCenter),
      Ctl(kConnectStatusId, ControlKind::Static, "", 8, 30, 164, 12, ui::kCenter),
      Ctl(kConnectCancelId, ControlKind::PushButton, "Cancel", 65, 52, 50, 16),
  };
  return t;
}

ConnectDlg::ConnectDlg() : ui::Dialog(ConnectDlgTemplate(), nullptr, "ConnectDlg") {
  On(ui::BN_CLICKED, kConnectCancelId, [this] { CancelClicked(); });
}

bool ConnectDlg::OnInitDialog() {
  devicelink::CommsAbortFlag().store(0);
  // The period is 100 ms; the id is the first of 100, 129, 158, ... the system accepts.
  timerId_ = StartTimerFrom(kConnectTimerFirstId, kConnectTimerPeriodMs, kConnectTimerStep);
  // The window opens with its template's icon; only the ticks move the
  // program-wide counter on, so the animation goes on where it stopped.
  icon_ = kFirstConnectIcon;
  SetItemText(kConnectStatusId, devicelink::ConnectStatus());
  {
    std::lock_guard lock(mutex_);
    cancelled_ = false;
    shown_ = true;
  }
  // The notify comes after the lock is released, so woken waiters do not block on mutex_ at once.
  shownChanged_.notify_all();
  return true;
}

void ConnectDlg::OnTimer(int id) {
  if (id != timerId_) return;
  icon_ = NextConnectIcon();
  SetItemText(kConnectIconId, ConnectIconGlyph(icon_));
  SetItemText(kConnectStatusId, devicelink::ConnectStatus());
}

void ConnectDlg::CancelClicked() {
  if (timerId_ != 0) KillTimer(timerId_);
  timerId_ = 0;
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  // The flag lets the connect work see the abort; the notify releases a WaitUntilShown still
  // waiting.
  devicelink::CommsAbortFlag().store(1);
  shownChanged_.notify_all();
}

// Only the flag is cleared; the comms abort flag raised by Cancel stays as it is.
void ConnectDlg::ClearCancelled() {
  std::lock_guard lock(mutex_);
  cancelled_ = false;
}

void ConnectDlg::RunModal() {
  {
    std::lock_guard lock(mutex_);
    shown_ = false;
  }
  DoModal();
  std::lock_guard lock(mutex_);
  // Cleared after the window closes, so a later WaitUntilShown waits for the next run.
  shown_ = false;
}

bool ConnectDlg::WaitUntilShown() {
  std::unique_lock lock(mutex_);
  shownChanged_.wait(lock, [this] { return shown_ || cancelled_; });
  // False when Cancel came before or while the window was shown.
  return !cancelled_;
}

void ConnectDlg::End() { EndDialog(ui::IDOK); }

bool ConnectDlg::Cancelled() {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

}  // namespace unitsetup
