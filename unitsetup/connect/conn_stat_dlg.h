#pragma once
// "Connected" (dialog 413): a small modeless window that shows how long a
// modem connection has been up. Its window is made on the first modem
// connection and afterwards only shown and hidden.
#include "devicelink/link/connection.h"
#include "ui/dialog.h"
#include "unitsetup/connect/connect_windows_logic.h"

namespace unitsetup {

enum ConnStatDlgIds : int {
  kConnStatDlgId = 413,
  kConnStatElapsedId = 3181,
};

ui::DialogTemplate ConnStatDlgTemplate();

class ConnStatDlg final : public ui::Dialog, public devicelink::ConnectedWindow {
public:
  ConnStatDlg();

  // devicelink::ConnectedWindow: creates the window the first time.
  void ShowAndReset() override;
  void Hide() override;
  void Tick() override;

  // Shows and restarts the clock; nothing before the window exists.
  void ShowAndResetIfCreated();
  bool IsCreated() const { return clock_.IsCreated(); }
  std::string ElapsedShown() const { return GetItemText(kConnStatElapsedId); }

  // The modem's one-second timer lives on this window (the UI thread).
  static constexpr int kModemTimerId = 1;

protected:
  bool OnInitDialog() override;
  void OnTimer(int id) override;
  void OnCancel() override { Hide(); }
  void OnOK() override {}

private:
  ConnectionClock clock_;
};

// The two windows of the whole run, registered with the device link.
void InstallConnectionWindows();
void RemoveConnectionWindows();

}  // namespace unitsetup
