#pragma once
// "Select Control Mode" (dialog 444) and "Enter Host Id" (dialog 445): the
// connected host's control mode and id. The rules and the host exchanges
// are hostcfg/logic/'s (control_mode_choice.h, host_id.h).
#include <vector>

#include "hostcfg/host_maintenance_context.h"
#include "ui/dialog.h"

namespace hostcfg {

enum ControlModeDlgIds : int { kControlModeDlgId = 444, kControlModeList = 3729, kHostIdDlgId = 445, kHostIdEdit = 3526 };

class CControlModeDlg : public ui::Dialog {
public:
  // `mode`: the control mode in force (-1 none).
  CControlModeDlg(ui::Dialog* parent, HostMaintenanceContext context, int mode);
  static ui::DialogTemplate MakeTemplate();

  int currentMode = -1;  // the mode to keep, however the dialog ends
  int writeErrors = 0;
  const std::vector<int>& EntryModes() const { return entryModes_; }

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

private:
  bool ReadMode();
  void WriteMode(bool restart);
  void SelectMode(int mode);

  HostMaintenanceContext context_;
  std::vector<int> entryModes_;
};

class CHostIdDlg : public ui::Dialog {
public:
  CHostIdDlg(ui::Dialog* parent, HostMaintenanceContext context);
  static ui::DialogTemplate MakeTemplate();

  int hostId = 0;  // the id read from the host
  int newId = 0;

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

private:
  void TestId();

  HostMaintenanceContext context_;
};

}  // namespace hostcfg
