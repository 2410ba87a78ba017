// What both two-wire RTU monitors share: the handshake, the polls and the
// ways to close (rtu_monitor_dlg_base.h).
#include "monitor/rtu/rtu_monitor_dlg_base.h"

#include "devicelink/link/connection.h"
#include "ui/interaction.h"

namespace monitor {

namespace {

constexpr int kTimerId = 99;
constexpr int kPollMs = 1000;

}  // namespace

RtuMonitorDlgBase::RtuMonitorDlgBase(const ui::DialogTemplate& t, ui::Dialog* parent, const char* name,
                                     RtuMonitorOpening opening, RtuKind kind, int timerStep)
    : ui::Dialog(t, parent, name), opening_(std::move(opening)), poller_(kind), timerStep_(timerStep) {}

void RtuMonitorDlgBase::StartMonitoring() {
  if (devicelink::CommsCheckConnected() != 0) {
    devicelink::CommsRelease(true);
    Post([this] { EndDialog(ui::IDCANCEL); });
    return;
  }
  worker_.Start([this, channel = Channel()] {
    bool ok = false;
    {
      devicelink::LinkSession link;
      ok = poller_.Handshake(link);
    }
    channel.Post([this, ok] { Opened(ok); });
  });
}

void RtuMonitorDlgBase::Opened(bool ok) {
  if (!ok) {
    ConnectionLost();
    return;
  }
  timer_ = StartTimerFrom(kTimerId, kPollMs, timerStep_);
}

void RtuMonitorDlgBase::ConnectionLost() {
  ui::MessageBox("Connection lost", GetCaption(), platform::kMbOk | platform::kMbIconWarning, this);
  devicelink::CommsRelease(true);
  EndDialog(ui::IDCANCEL);
}

void RtuMonitorDlgBase::OnTimer(int id) {
  if (id != timer_ || poller_.Failed()) return;
  // A poll still waiting for its reply lets this tick pass.
  worker_.Start([this, channel = Channel()] {
    RtuPollResult result;
    {
      devicelink::LinkSession link;
      result = poller_.Poll(link);
    }
    channel.Post([this, result] {
      ++pollsShown_;
      Show(result);
    });
  });
}

// The handshake or a poll in flight ends before the window goes.
void RtuMonitorDlgBase::OnDestroy() { worker_.Join(); }

void RtuMonitorDlgBase::StopTimer() {
  if (timer_) KillTimer(timer_);
  timer_ = 0;
}

void RtuMonitorDlgBase::OnOK() {
  devicelink::CommsAbortFlag().store(1);
  StopTimer();
  EndDialog(ui::IDOK);
}

void RtuMonitorDlgBase::OnClose() {
  StopTimer();
  EndDialog(ui::IDCANCEL);
}

}  // namespace monitor
