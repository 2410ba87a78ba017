#pragma once
// The IVC interface setup (dialog 448): the connected host's settings on an
// IVC controller's bus, read, checked and written back, and "Setup" into the
// address mapping. The rules and exchanges are hostcfg/logic/fieldbus/ivc_settings.h's.
#include <cstdint>

#include "hostcfg/fieldbus_setup_dlg.h"
#include "hostcfg/logic/fieldbus/ivc_settings.h"

namespace hostcfg {

enum Ivc64DlgIds : int {
  kIvcSetDlgId = 448,
  kIvcSetId = 3526,
  kIvcSetIdLabel = 3525,
  kIvcSetIdRange = 3527,
  kIvcSetControllerGroup = 3884,
  kIvcSet64 = 3885,
  kIvcSetPro = 3887,
  kIvcSetCommsGroup = 4024,
  kIvcSetNetwork = 3788,
  kIvcSetNetworkLabel = 4008,
  kIvcSetSpeed = 3765,
  kIvcSetSpeedLabel = 3764,
  kIvcSetParity = 3781,
  kIvcSetParityLabel = 3780,
  kIvcSetTxDelay = 3540,
  kIvcSetTxDelayLabel = 4809,
  kIvcSetTxDelayRange = 3842,
  kIvcSetLiveComms = 4622,
  kIvcSetErrorTimeout = 3827,
  kIvcSetErrorTimeoutLabel = 3881,
  kIvcSetErrorTimeoutRange = 3865,
  kIvcSetAddressing = 4026,
  kIvcSetLinear = 3848,
  kIvcSetNonLinear = 3861,
  kIvcSetOffset = 3547,
  kIvcSetOffsetLabel = 4022,
  kIvcSetOffsetRange = 3802,
  kIvcSetSetup = 3001,
};

class IVC64Dlg : public FieldbusSetupOf<IvcSettings> {
public:
  IVC64Dlg(ui::Dialog* parent, FieldbusContext context);
  static ui::DialogTemplate MakeTemplate();

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnTimer(int id) override;

private:
  void LayOutRadioHost();
  bool ReadSettings();
  void Show();
  void Validate();
  void OnMappingRadio();
  // false when the user kept IVC-PRO.
  bool OnVariantRadio(int chosen);
  void Write();
  void Setup();

  uint32_t maxOffset_ = 0;
  bool mux_ = false;
};

}  // namespace hostcfg
