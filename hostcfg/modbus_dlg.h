/*
 * Declares the MODBUS setup dialog's control ids and its class, which builds on FieldbusSetupOf
 * with ModbusSettings as the settings type it reads and writes. Each input control has its caption
 * id and, where it has one, its range-text id next to it in the enum, so a whole row can be found
 * from its input's name.
 */
#pragma once
// "Modbus Setup" (dialog 446): the connected host's MODBUS slave settings,
// read, checked and written back, and "Setup" into the address mapping.
// The rules and the host exchanges are hostcfg/logic/fieldbus/modbus_settings.h's.
#include <cstdint>
#include <string>

#include "hostcfg/fieldbus_setup_dlg.h"
#include "hostcfg/logic/fieldbus/modbus_settings.h"

namespace hostcfg {

// kMbsDlgId is the dialog's own id. The rest are its controls, grouped by row with each input
// first, then its label, then its range text.
enum ModbusDlgIds : int {
  kMbsDlgId = 446,
  kMbsId = 3526,
  kMbsIdLabel = 3525,
  kMbsIdRange = 3527,
  kMbsSecondId = 3866,
  kMbsSecondIdLabel = 3869,
  kMbsSecondIdRange = 3880,
  kMbsNetwork = 3806,
  kMbsNetworkLabel = 3805,
  kMbsSpeed = 3765,
  kMbsSpeedLabel = 3764,
  kMbsParity = 3781,
  kMbsParityLabel = 3780,
  kMbsVariant = 3784,
  kMbsVariantLabel = 4808,
  kMbsTxDelay = 3540,
  kMbsTxDelayLabel = 4809,
  kMbsTxDelayRange = 3842,
  kMbsLiveComms = 4622,
  kMbsErrorTimeout = 3883,
  kMbsErrorTimeoutLabel = 3881,
  kMbsErrorTimeoutRange = 3882,
  kMbsErrorReport = 3886,
  kMbsErrorReportLabel = 3884,
  kMbsErrorReportRange = 3888,
  kMbsAddressing = 3843,
  kMbsCoilOffset = 3544,
  kMbsCoilOffsetLabel = 3543,
  kMbsCoilRange = 3786,
  kMbsInputOffset = 3547,
  kMbsInputOffsetLabel = 3546,
  kMbsInputRange = 3802,
  kMbsLinear = 3848,
  kMbsNonLinear = 3861,
  kMbsSetup = 3001,
  kMbsSecondCoil = 3563,
  kMbsSecondCoilLabel = 3562,
  kMbsSecondCoilRange = 3564,
  kMbsSecondInput = 3567,
  kMbsSecondInputLabel = 3566,
  kMbsSecondInputRange = 3568,
  kMbsBitOrder = 3961,
};

class CModbusDlg : public FieldbusSetupOf<ModbusSettings> {
public:
  CModbusDlg(ui::Dialog* parent, FieldbusContext context);
  static ui::DialogTemplate MakeTemplate();

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnTimer(int id) override;

private:
  void LayOutRows(const ModbusRows& rows);
  bool ReadSettings();
  void Show();
  void Validate();
  void OnMappingRadio();
  void RefreshBitOrderCaption();
  void TakeLists();
  void Write();
  void Setup();

  // These start at zero and empty through default member initialisers, so they hold defined values
  // before any handler runs.
  uint8_t pendingBitOrder_ = 0;
  uint32_t maxCoil_ = 0, maxInput_ = 0;
  std::string bitOrderCaption_;
};

}  // namespace hostcfg
