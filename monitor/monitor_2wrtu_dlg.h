#pragma once
// "Monitor Two-Wire RTU": the line and charge voltages, input counts and
// outputs of a plain two-wire RTU connected to the PC, polled once a second,
// with On and Off for its two outputs. The exchanges run on a worker, one
// link session each; the window only shows what a poll read.
#include <string>

#include "monitor/engine/rtu_monitor_poller.h"
#include "ui/dialog.h"
#include "ui/ui_calls.h"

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

// What the main dialog knows of the connected RTU.
struct RtuMonitorOpening {
  int appearance = 0;
  std::string unitVersion;
};

class Monitor2WRTUDlg : public ui::Dialog {
public:
  Monitor2WRTUDlg(ui::Dialog* parent, RtuMonitorOpening opening);
  static ui::DialogTemplate MakeTemplate();

  // The poll timer's id once the handshake succeeded (0 before).
  int Timer() const { return timer_; }
  bool BytePolling() const { return poller_.BytePolling(); }
  std::string PendingCommand() const { return poller_.Pending(); }
  // Polls that have come back and been shown.
  int PollsShown() const { return pollsShown_; }

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override { OnOK(); }
  void OnClose() override;
  void OnTimer(int id) override;

private:
  void Opened(bool ok);
  void ConnectionLost();
  void Show(const RtuPollResult& result);
  void QueueOutputCommand(int output, bool on);

  RtuMonitorOpening opening_;
  RtuMonitorPoller poller_{RtuKind::Plain};
  RtuOutputWants wants_;
  int timer_ = 0;
  int pollsShown_ = 0;
  ui::WorkerThread worker_;  // last: joined before the poller goes
};

int OpenRtuMonitor(ui::Dialog* parent, RtuMonitorOpening opening);

}  // namespace monitor
