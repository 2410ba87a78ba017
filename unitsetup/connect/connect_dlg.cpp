// The modal "Connecting" window the connect worker runs under
// (connect_dlg.h).
#include "unitsetup/connect/connect_dlg.h"

#include "devicelink/link/link_state.h"
#include "resources/icons/icons.h"
#include "unitsetup/connect/connect_windows_logic.h"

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
      Ctl(kConnectIconId, ControlKind::Picture, "", 80, 6, 20, 20),
      Ctl(kConnectStatusId, ControlKind::Static, "", 8, 30, 164, 12, ui::kCenter),
      Ctl(kConnectCancelId, ControlKind::PushButton, "Cancel", 65, 52, 50, 16),
  };
  return t;
}

namespace {
// Posted by the connect worker's session: a question waits, or it has ended.
constexpr unsigned kWorkerNewsMessage = ui::WM_APP + 414;
}  // namespace

ConnectDlg::ConnectDlg() : ui::Dialog(ConnectDlgTemplate(), nullptr, "ConnectDlg") {
  On(ui::BN_CLICKED, kConnectCancelId, [this] { CancelClicked(); });
  OnMessage(kWorkerNewsMessage, [this](ui::WParam, ui::LParam) -> ui::LResult {
    OnWorkerNews();
    return 0;
  });
}

bool ConnectDlg::OnInitDialog() {
  devicelink::CommsAbortFlag().store(0);
  timerId_ = StartTimerFrom(kConnectTimerFirstId, kConnectTimerPeriodMs, kConnectTimerStep);
  // The window opens with its template's icon; only the ticks move the
  // program-wide counter on, so the animation goes on where it stopped.
  icon_ = kFirstConnectIcon;
  ShowIcon();
  SetItemText(kConnectStatusId, devicelink::ConnectStatus());
  cancelled_ = false;
  if (session_) session_->WindowShown();
  // The worker may have ended or asked before the window was up.
  OnWorkerNews();
  return true;
}

void ConnectDlg::OnTimer(int id) {
  if (id != timerId_) return;
  icon_ = NextConnectIcon();
  ShowIcon();
  SetItemText(kConnectStatusId, devicelink::ConnectStatus());
}

void ConnectDlg::ShowIcon() {
  Picture(kConnectIconId).SetImage(ui::Image(resources::ConnectingFramePng(ConnectIconFrame(icon_))));
}

void ConnectDlg::CancelClicked() {
  if (timerId_ != 0) KillTimer(timerId_);
  timerId_ = 0;
  cancelled_ = true;
  if (session_) session_->Cancel();
}

void ConnectDlg::OnWorkerNews() {
  if (!session_ || !HasWindow()) return;
  session_->AnswerQuestions();
  if (session_->Finished()) EndDialog(ui::IDOK);
}

void ConnectDlg::Run(devicelink::ConnectSession& session) {
  session_ = &session;
  session.SetWake([this] { PostMessage(kWorkerNewsMessage); });
  DoModal();
  session.SetWake(nullptr);
  session_ = nullptr;
}

}  // namespace unitsetup
