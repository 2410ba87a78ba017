#pragma once
// "Monitor Two-Wire RTU": the line and charge voltages, input counts and
// outputs of a plain two-wire RTU connected to the PC, polled once a second,
// with On and Off for its two outputs. The exchanges run on a worker, one
// link session each; the window only shows what a poll read.
// Template 443, opened by the main dialog's "&Monitor" for a plain RTU.
#include <string>

#include "monitor/rtu/rtu_monitor_dlg_base.h"

namespace monitor {

enum Monitor2WRtuIds : int {
  kMonitor2WRtuDlgId = 443,
  kRtuLineVolts = 3585,
  kRtuCharge1 = 3588,
  kRtuCharge2 = 3601,
  kRtuInput1 = 3605,
  kRtuInput2 = 3621,
  kRtuOutput1 = 3626,
  kRtuOutput2 = 3643,
  kRtuState1 = 4969,
  kRtuState2 = 4980,
  kRtuOut1On = 3720,
  kRtuOut1Off = 3728,
  kRtuOut2On = 3747,
  kRtuOut2Off = 3764,
};

class Monitor2WRTUDlg : public RtuMonitorDlgBase {
public:
  Monitor2WRTUDlg(ui::Dialog* parent, RtuMonitorOpening opening);
  static ui::DialogTemplate MakeTemplate();

  bool BytePolling() const { return poller_.BytePolling(); }

protected:
  bool OnInitDialog() override;
  void Show(const RtuPollResult& result) override;

private:
  void QueueOutputCommand(int output, bool on);

  RtuOutputWants wants_;
};

int OpenRtuMonitor(ui::Dialog* parent, RtuMonitorOpening opening);

}  // namespace monitor
