#pragma once
// "Battery Charge %": the charge of a connected Kestrum unit and of the
// remotes reporting to it, read once as the dialog opens.
#include <string>
#include <vector>

#include "ui/dialog.h"

namespace unitsetup {

enum BattChgIds : int { kBattChgDlgId = 421, kBattChgList = 3205 };

class BattChgDlg : public ui::Dialog {
public:
  explicit BattChgDlg(ui::Dialog* parent);
  bool OnInitDialog() override;

private:
  void ConnectionLost();
};

}  // namespace unitsetup
