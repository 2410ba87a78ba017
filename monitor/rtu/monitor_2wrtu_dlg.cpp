// The monitor of a plain two-wire RTU connected to the PC
// (monitor_2wrtu_dlg.h).
#include "monitor/rtu/monitor_2wrtu_dlg.h"

#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/dialect.h"
#include "monitor/engine/common/format_scaled.h"
#include "ui/interaction.h"

namespace monitor {

using ui::ControlKind;
using ui::Ctl;

namespace {

// Handed through the base constructor to StartTimerFrom together with the one-second poll period;
// the RTUx8 monitor passes 67 here instead.
constexpr int kTimerStep = 29;

// The status fields hold tenths of a volt, so FormatScaled is asked for one digit after the point
// before the unit is appended.
std::string Volts(int tenths) { return FormatScaled(tenths, 1) + " V"; }

}  // namespace

ui::DialogTemplate Monitor2WRTUDlg::MakeTemplate() {
  // Every value label starts empty and is filled only by Show; the state labels stay empty unless
  // the firmware check in Show passes.
  ui::DialogTemplate t{kMonitor2WRtuDlgId, "Monitor Two-Wire RTU", 8, 236, 150, {}};
  t.controls = {
      Ctl(-1, ControlKind::Static, "Line voltage:", 10, 10, 80, 10),
      Ctl(kRtuLineVolts, ControlKind::Static, "", 95, 10, 50, 10),
      Ctl(-1, ControlKind::Static, "Charge output 1:", 10, 24, 80, 10),
      Ctl(kRtuCharge1, ControlKind::Static, "", 95, 24, 50, 10),
      Ctl(-1, ControlKind::Static, "Charge output 2:", 10, 38, 80, 10),
      Ctl(kRtuCharge2, ControlKind::Static, "", 95, 38, 50, 10),
      Ctl(-1, ControlKind::Static, "Input count 1:", 10, 56, 80, 10),
      Ctl(kRtuInput1, ControlKind::Static, "", 95, 56, 40, 10),
      Ctl(-1, ControlKind::Static, "Input count 2:", 10, 70, 80, 10),
      Ctl(kRtuInput2, ControlKind::Static, "", 95, 70, 40, 10),
      Ctl(-1, ControlKind::Static, "Output 1:", 10, 90, 50, 10),
      Ctl(kRtuOutput1, ControlKind::Static, "", 62, 90, 14, 10),
      Ctl(kRtuState1, ControlKind::Static, "", 80, 90, 30, 10),
      Ctl(kRtuOut1On, ControlKind::PushButton, "On", 115, 88, 36, 14),
      Ctl(kRtuOut1Off, ControlKind::PushButton, "Off", 155, 88, 36, 14),
      Ctl(-1, ControlKind::Static, "Output 2:", 10, 108, 50, 10),
      Ctl(kRtuOutput2, ControlKind::Static, "", 62, 108, 14, 10),
      Ctl(kRtuState2, ControlKind::Static, "", 80, 108, 30, 10),
      Ctl(kRtuOut2On, ControlKind::PushButton, "On", 115, 106, 36, 14),
      Ctl(kRtuOut2Off, ControlKind::PushButton, "Off", 155, 106, 36, 14),
      Ctl(ui::IDOK, ControlKind::DefPushButton, "&Close", 176, 130, 50, 14),
  };
  return t;
}

Monitor2WRTUDlg::Monitor2WRTUDlg(ui::Dialog* parent, RtuMonitorOpening opening)
    : RtuMonitorDlgBase(MakeTemplate(), parent, "Monitor2WRTUDlg", std::move(opening), RtuKind::Plain, kTimerStep) {
  // Each button queues a command for its own output and state; the command waits in the poller
  // until a later poll on the worker takes it.
  On(ui::BN_CLICKED, kRtuOut1On, [this] { QueueOutputCommand(1, true); });
  On(ui::BN_CLICKED, kRtuOut1Off, [this] { QueueOutputCommand(1, false); });
  On(ui::BN_CLICKED, kRtuOut2On, [this] { QueueOutputCommand(2, true); });
  On(ui::BN_CLICKED, kRtuOut2Off, [this] { QueueOutputCommand(2, false); });
}

bool Monitor2WRTUDlg::OnInitDialog() {
  devicelink::LogText("Dialog Monitor2WRTUDlg");
  // The base's OnOK sets this shared flag to 1 when a monitor closes, so it is cleared here before
  // any exchange of this window starts.
  devicelink::CommsAbortFlag().store(0);
  SetCaption(std::string("Monitor ") +
             devicelink::DeviceDisplayName(devicelink::DeviceType::TwoWireRtu, opening_.appearance));
  // Kept last: if the unit is no longer connected it posts the window's end; otherwise the
  // handshake runs on the worker and its success starts the polls.
  StartMonitoring();
  return true;
}

void Monitor2WRTUDlg::Show(const RtuPollResult& result) {
  // A poll that brought no status leaves every label as the previous poll left it.
  if (!result.status) return;
  const RtuStatus& s = *result.status;
  // The wants record is told whether a command is still in play: either this poll sent one or
  // another is already waiting in the poller.
  wants_.Seen(s, !result.commandSent.empty() || !poller_.Pending().empty());
  SetItemText(kRtuLineVolts, Volts(s.lineTenths));
  SetItemText(kRtuCharge1, Volts(s.charge1Tenths));
  SetItemText(kRtuCharge2, Volts(s.charge2Tenths));
  SetItemText(kRtuInput1, std::to_string(s.input1));
  SetItemText(kRtuInput2, std::to_string(s.input2));
  SetItemText(kRtuOutput1, s.output1 ? "1" : "0");
  SetItemText(kRtuOutput2, s.output2 ? "1" : "0");
  // Both conditions must hold; otherwise the state labels keep their last text, which is empty
  // until a qualifying poll.
  if (s.hasStates && RtuFirmwareAtLeast(opening_.unitVersion, "v1.60")) {
    SetItemText(kRtuState1, RtuOutputStateText(s.state1));
    SetItemText(kRtuState2, RtuOutputStateText(s.state2));
  }
}

void Monitor2WRTUDlg::QueueOutputCommand(int output, bool on) {
  // Once the poller has failed, OnTimer no longer polls, so a click instead reports the lost
  // connection, releases the link and ends the dialog.
  if (poller_.Failed()) {
    ConnectionLost();
    return;
  }
  // The wants record turns the click into the command text the poller holds as pending.
  poller_.SetPending(wants_.Request(output, on));
  Item(ui::IDOK).SetFocus();
}

// Returns DoModal's result: IDOK from Close, IDCANCEL when the link is lost or the window is
// closed.
int OpenRtuMonitor(ui::Dialog* parent, RtuMonitorOpening opening) {
  Monitor2WRTUDlg dlg(parent, std::move(opening));
  return dlg.DoModal();
}

}  // namespace monitor
