#pragma once
// "Connecting" (dialog 414): the modal window under which the connect worker
// runs. It animates an icon, shows the worker's status text and offers
// Cancel; it shows the boxes the worker asks for and closes only once the
// worker has ended.
#include "devicelink/link/connection.h"
#include "ui/dialog.h"

namespace unitsetup {

enum ConnectDlgIds : int {
  kConnectDlgId = 414,
  kConnectIconId = 3147,
  kConnectStatusId = 3221,
  kConnectCancelId = 3226,
};

ui::DialogTemplate ConnectDlgTemplate();

class ConnectDlg final : public ui::Dialog, public devicelink::ConnectWindow {
public:
  ConnectDlg();

  // devicelink::ConnectWindow: runs modally until the session's worker ends.
  void Run(devicelink::ConnectSession& session) override;

  // Whether Cancel was pressed during the last run.
  bool Cancelled() const { return cancelled_; }
  int TimerId() const { return timerId_; }
  int CurrentIcon() const { return icon_; }

protected:
  bool OnInitDialog() override;
  void OnTimer(int id) override;
  // Enter and Escape do nothing: the window must not go before the worker.
  void OnOK() override {}
  void OnCancel() override {}

private:
  void ShowIcon();
  void CancelClicked();
  // The session woke the window: its questions, then its end.
  void OnWorkerNews();

  devicelink::ConnectSession* session_ = nullptr;
  bool cancelled_ = false;
  int timerId_ = 0;
  int icon_ = 0;
};

}  // namespace unitsetup
