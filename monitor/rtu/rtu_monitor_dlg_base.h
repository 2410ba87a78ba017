#pragma once
// What both monitors of a two-wire RTU connected to the PC share: the
// handshake on a worker once the window opens, then one poll a second while
// no reply is awaited, and the same ways to close. Each exchange runs in its
// own link session; the window only shows what a poll read.
#include <string>

#include "monitor/engine/rtu/rtu_monitor_poller.h"
#include "ui/dialog.h"
#include "ui/ui_calls.h"

namespace monitor {

// What the main dialog knows of the connected RTU.
struct RtuMonitorOpening {
  int appearance = 0;
  std::string unitVersion;
};

class RtuMonitorDlgBase : public ui::Dialog {
public:
  // The poll timer's id once the handshake succeeded (0 before).
  int Timer() const { return timer_; }
  // Polls that have come back and been shown.
  int PollsShown() const { return pollsShown_; }
  // The handshake or a poll is on its way.
  bool Exchanging() const { return worker_.Running(); }
  std::string PendingCommand() const { return poller_.Pending(); }

protected:
  void OnDestroy() override;
  RtuMonitorDlgBase(const ui::DialogTemplate& t, ui::Dialog* parent, const char* name, RtuMonitorOpening opening,
                    RtuKind kind, int timerStep);

  // Called last by OnInitDialog: a unit no longer connected closes the
  // window; otherwise the handshake starts and its success starts the polls.
  void StartMonitoring();
  void ConnectionLost();
  virtual void Show(const RtuPollResult& result) = 0;

  void OnOK() override;
  void OnCancel() override { OnOK(); }
  void OnClose() override;
  void OnTimer(int id) override;

  RtuMonitorOpening opening_;
  RtuMonitorPoller poller_;

private:
  void Opened(bool ok);
  void StopTimer();

  int timerStep_;
  int timer_ = 0;
  int pollsShown_ = 0;
  ui::WorkerThread worker_;  // last: joined before the poller goes
};

}  // namespace monitor
