#pragma once
// "Connecting" (dialog 414): the modal window under which the connect worker
// runs. It animates an icon, shows the worker's status text and offers
// Cancel; only the worker ends it.
#include <condition_variable>
#include <mutex>

#include "devicelink/connection.h"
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

  // devicelink::ConnectWindow
  void ClearCancelled() override;
  void RunModal() override;
  bool WaitUntilShown() override;
  void End() override;
  bool Cancelled() override;

  int TimerId() const { return timerId_; }
  int CurrentIcon() const { return icon_; }

protected:
  bool OnInitDialog() override;
  void OnTimer(int id) override;
  // Enter and Escape do nothing: the window must not go before the worker.
  void OnOK() override {}
  void OnCancel() override {}

private:
  void CancelClicked();

  std::mutex mutex_;
  std::condition_variable shownChanged_;
  bool shown_ = false;
  bool cancelled_ = false;
  int timerId_ = 0;
  int icon_ = 0;
};

}  // namespace unitsetup
