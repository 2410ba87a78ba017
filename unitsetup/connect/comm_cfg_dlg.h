#pragma once
// "Connect a Device to your PC" (dialog 406): the system family, the device
// and the serial port the user works with, and in its advanced part the
// size limit of the debug files, the modem connection, the appearance and
// the firmware filter. The main dialog reads the profile section "Comms"
// back after it closed, so Cancel restores what was stored.
#include <vector>

#include "ui/dialog.h"
#include "unitsetup/connect/comm_cfg_logic.h"

namespace unitsetup {

enum CommCfgDlgIds : int {
  kCommCfgDlgId = 406,
  kFamilyFirstId = 3167,  // 3167, 3183, 3189, 3204
  kFamily2Id = 3183,
  kFamily3Id = 3189,
  kFamilyKestrumId = 3204,
  kDeviceFirstId = 3180,  // 3180, 3186, 3202, 3206
  kDevice2Id = 3186,
  kDevice3Id = 3202,
  kDevice4Id = 3206,
  kPortListId = 4444,
  kUseModemId = 3145,
  kPhoneId = 3148,
  kInitId = 3149,
  kInactivityId = 3150,
  kDebugLimitId = 3151,
  kAdvancedOffId = 3003,
  kAdvancedOnId = 4623,
  kAppearanceStandardId = 3005,
  kAppearanceCustomerId = 4629,
  kFwFilterOffId = 3007,
  kFwFilterOnId = 4641,
  kStepOneId = 4624,
  kStepTwoId = 4625,
  kStepThreeId = 4626,
  kAdvancedGroupId = 4627,
  kModemGroupId = 4628,
  kDebugLimitLabelId = 4630,
  kPhoneLabelId = 4631,
  kInitLabelId = 4632,
  kInactivityLabelId = 4633,
};

constexpr int kFamilyButtonIds[devicelink::kSystemKindCount] = {kFamilyFirstId, kFamily2Id, kFamily3Id,
                                                                kFamilyKestrumId};
constexpr int kDeviceButtonIds[devicelink::kFamilyDevices] = {kDeviceFirstId, kDevice2Id, kDevice3Id, kDevice4Id};

class CommCfgDlg : public ui::Dialog {
public:
  explicit CommCfgDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  const CommCfgChoice& Choice() const { return choice_; }
  const std::vector<PortChoice>& Ports() const { return ports_; }
  // The window's parts as they are now.
  bool AdvancedShown() const { return choice_.advanced; }
  bool ModemShown() const { return choice_.advanced && ModemPartShown(choice_.family); }

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  void OnFamilyChange();
  void OnDeviceChange();
  void OnPortChange();
  void OnUseModem();
  void OnAdvancedChange();
  void OnAppearanceChange();
  void OnFwFilterChange();
  void ShowFamilyCaptions();
  void ShowDeviceButtons();
  void LayOut();

  CommCfgChoice choice_;
  std::vector<PortChoice> ports_;
  CommCfgHeights heights_;
};

}  // namespace unitsetup
