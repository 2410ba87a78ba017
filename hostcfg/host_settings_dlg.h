#pragma once
// "System Settings" (dialog 469): the connected host's system-wide
// settings, read when it opens and written on OK when one changed, and the
// host's maintenance actions (reset, clear drops, clear capture, leave
// Locked Safe mode, export a transcript, restore a v1 system). The rules
// and the host exchanges are hostcfg/logic/host/host_settings.h's.
#include <array>

#include "hostcfg/host_maintenance_context.h"
#include "hostcfg/logic/host/host_settings.h"
#include "ui/dialog.h"

namespace hostcfg {

enum HostSetDlgIds : int {
  kHostSetDlgId = 469,
  kHsRefresh = 4262,
  kHsRefreshLabel = 4263,
  kHsDelay = 4261,
  kHsDelayLabel = 4264,
  kHsPeriod = 4265,
  kHsPeriodLabel = 1418,
  kHsHiRes = 4483,
  kHsTotaliser = 4484,
  kHsEvents = 4486,
  kHsDiPeriods = 4488,
  kHsRadioDiag = 4500,
  kHsLogDiag = 4502,
  kHsExport = 4706,
  kHsReset = 3,
  kHsClearDrops = 4,
  kHsClearCapture = 5,
  kHsRestoreV1 = 6,
};
constexpr std::array<int, 6> kHsBoxes = {kHsHiRes, kHsTotaliser, kHsEvents, kHsDiPeriods, kHsRadioDiag, kHsLogDiag};

class HostSetDlg : public ui::Dialog {
public:
  HostSetDlg(ui::Dialog* parent, HostMaintenanceContext context);
  static ui::DialogTemplate MakeTemplate();

  bool captureCleared = false;  // the main dialog forgets the host's system
  const HostSettingsValues& Read() const { return read_; }

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnTimer(int id) override;

private:
  bool ReadSettings();
  void ShowValues();
  void LayOut();
  void Write(bool force);
  void AskLeaveLockedSafeMode(const std::string& warning);
  void OnReset();
  void OnClearDrops();
  void OnClearCapture();
  void OnExport();
  void OnRestoreV1();
  void Close();

  HostMaintenanceContext context_;
  HostSettingsGates gates_;
  HostSettingsValues read_;
  bool resetOnly_ = false;
  int timerId_ = 0;
};

}  // namespace hostcfg
