#pragma once
// "Setup Tavix Remote" and its kin: the radio setup dialog. Mode 0 reads the
// connected radio, shows its settings within the default compliance and
// programs the changes (or, on factory-test firmware, is the factory test
// panel); modes 1 and 2 edit a unit's battery thresholds or open-circuit
// outputs for another dialog, which sets the inputs and reads the outputs.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "devicelink/unit/radio_outputs.h"
#include "ui/dialog.h"
#include "unitsetup/radio/radio_editing.h"
#include "unitsetup/radio/radio_setup_layout.h"
#include "unitsetup/radio/radio_settings.h"

namespace unitsetup {

enum BaseDlgIds : int {
  kBaseDlgId = 457,
  kBaseFrequencyId = 4570,
  kBaseChannelSpinId,
  kBaseBandId,
  kBaseNarrowId,  // 12.5 kHz; 25 kHz follows
  kBaseWideId,
  kBaseOffsetId,
  kBaseNetIdId,
  kBasePowerId,
  kBaseGoodId,  // each threshold edit is followed by its up-down control
  kBaseGoodSpinId,
  kBaseWarnId,
  kBaseWarnSpinId,
  kBaseLowId,
  kBaseLowSpinId,
  kBaseFailId,
  kBaseFailSpinId,
  kBaseFireId,
  kBaseFireSpinId,
  kBaseIdleId,
  kBaseIdleSpinId,
  kBaseOutOnId,
  kBaseOutOnSpinId,
  kBaseRepOverId,  // "Rate Increases"
  kBaseRepOverSpinId,
  kBaseRepUnderId,
  kBaseRepUnderSpinId,
  kBaseRepAfterId,
  kBaseRepAfterSpinId,
  kBaseDiOverId,  // "Rate Window"
  kBaseDiOverSpinId,
  kBaseRadioUpId,
  kBaseRadioTxId,
  kBaseRadioRxId,
  kBaseRxAverageId,
  kBaseRxPeakId,
  kBaseSafLevelId,
  kBaseCommissioningId,
  kBasePowerMwId,
  kBaseFirstDoutId = 4620,  // nine boxes, then their position numbers
  kBaseFirstDoutNumberId = 4630,
  kBaseFirstDinId = 4640,   // ten boxes, then their position numbers
  kBaseFirstDinNumberId = 4650,
  kBaseThresholdsGroupId = 4660,
  kBaseOcGroupId,
  kBaseAsapGroupId,
  kBaseCommGroupId,
  kBaseDinGroupId,
  kBaseFactoryGroupId,
};

constexpr int kFactoryTimerId = 50;

class CBaseDlg : public ui::Dialog {
public:
  explicit CBaseDlg(ui::Dialog* parent);

  // Inputs, set before DoModal.
  int setupMode = radio::kSetupRadio;
  devicelink::DeviceType linkType = devicelink::DeviceType::Radio;
  int unitRole = 2;
  int unitVariant = 0;
  int versionWord = 0;      // modes 1 and 2; mode 0 takes the unit's
  std::string versionText;  // the DCP radio's thresholds depend on it
  radio::Thresholds thresholds;  // mode 1: in and out
  uint32_t ocMask = 0;           // mode 2: in and out
  std::string doutNames, dinNames;  // NUL-separated, "" for the defaults
  radio::IoMasks masks;
  int appearance = 0;
  int productIndex = 3;
  // Mode 0: identifies the connected unit again and fills in its version;
  // false when it cannot. Without one the inputs stand.
  std::function<bool(radio::RadioKind&)> reidentify;

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnTimer(int id) override;

  bool Lost() const { return lost_; }
  bool Programmed() const { return programmed_; }
  bool FactoryMode() const { return read_.factoryMode; }
  const radio::RadioSettings& Reported() const { return read_; }
  uint32_t EditFrequency() const { return editFrequency_; }
  int FactoryTimer() const { return timerId_; }
  radio::RadioKind Kind() const { return kind_; }

private:
  bool InitRadio();
  void LayOut();
  void LayOutColumn(int firstBox, int firstNumber, int group, const std::vector<radio::CheckBoxSlot>& boxes,
                    uint32_t mask, int positions);
  void FillControls();
  void ShowFactoryPanel();
  void ConnectionLost();
  radio::ChannelPlan Plan() const;
  void UpdateFrequencySpin();
  void ShowFrequency();
  void ApplyChannel(int channel);
  void OnFrequencyChange();
  void OnFrequencyLeave();
  void OnChannelSpin();
  void OnSpacing();
  void OnOffset();
  radio::ThresholdValues SpinThresholds() const;
  void OnVoltageText(int editId);
  void OnVoltageLeave(int editId);
  void OnVoltageSet(int editId, int value);
  void OnTimeText(int editId);
  void OnTimeSpin(int editId);
  void OnRateText(int editId);
  void OnRateSpin(int editId);
  void OnPowerLeave();
  void OnRadioUp(bool tx);
  void OnRadioRx();
  void ResetTestCaptions();
  int SelectedPower() const;
  radio::RadioSettings Wanted() const;

  radio::RadioKind kind_;
  radio::RadioFeatures features_;
  radio::BatteryLimits limits_;
  radio::GroupsShown groups_;
  radio::RadioSettings read_;      // as shown, within the compliance
  radio::RadioSettings reported_;  // as the radio reported it
  radio::Thresholds shownBatt_;    // the thresholds as first shown
  std::vector<radio::CheckBoxSlot> douts_, dins_;
  uint32_t editFrequency_ = 434750000;
  bool offset_ = false;
  bool filling_ = false;
  bool closing_ = false;
  bool lost_ = false;
  bool programmed_ = false;
  int timerId_ = 0;
  bool testRunning_ = false;
  bool rxRunning_ = false;
  std::map<int, ui::Rect> original_;  // the template's places, in pixels
  int gap_ = 6;
  radio::RxStats rx_;
  radio::FactoryWatch watch_;
};

// Mode 0 on the connected radio, with the Dout names and hidden mask a
// data-collection radio listed (empty when it lists none).
int OpenRadioSetup(ui::Dialog* parent, const devicelink::RadioOutputList& outputs,
                   std::function<bool(radio::RadioKind&)> reidentify);

}  // namespace unitsetup
