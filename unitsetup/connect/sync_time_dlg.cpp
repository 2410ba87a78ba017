// "Synchronise date/time", shown after connecting to a host or a Kestrum
// unit (sync_time_dlg.h).
#include "unitsetup/connect/sync_time_dlg.h"

#include <cstdio>

#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "platform/clock.h"
#include "ui/interaction.h"

namespace unitsetup {

using ui::ControlKind;
using ui::Ctl;

namespace {

constexpr const char* kCaption = "Synchronise date/time";

ui::DialogTemplate SyncTimeTemplate() {
  ui::DialogTemplate t{kSyncTimeDlgId, kCaption, 8, 212, 96, {}};
  // "&Yes" carries IDOK, so it runs OnOK and sets the clock. "&No" is the default button, with
  // IDCANCEL.
  t.controls = {
      Ctl(-1, ControlKind::Static, "Synchronise unit time with PC?", 7, 7, 198, 10),
      Ctl(kSyncPcGroup, ControlKind::GroupBox, " PC ", 7, 22, 96, 46),
      Ctl(kSyncPcDate, ControlKind::Static, "", 14, 35, 82, 10),
      Ctl(kSyncPcTime, ControlKind::Static, "", 14, 50, 82, 10),
      Ctl(4730, ControlKind::GroupBox, " Unit ", 109, 22, 96, 46),
      Ctl(kSyncUnitDate, ControlKind::Static, "", 116, 35, 82, 10),
      Ctl(kSyncUnitTime, ControlKind::Static, "", 116, 50, 82, 10),
      Ctl(ui::IDOK, ControlKind::PushButton, "&Yes", 100, 76, 50, 14),
      Ctl(ui::IDCANCEL, ControlKind::DefPushButton, "&No", 155, 76, 50, 14),
  };
  return t;
}

std::string DateText(int year, int month, int day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d", year, month, day);
  return text;
}

std::string TimeText(int hour, int minute, int second) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
  return text;
}

}  // namespace

SyncTimeDlg::SyncTimeDlg(ui::Dialog* parent, SyncTimeReading reading)
    : ui::Dialog(SyncTimeTemplate(), parent, "SyncTimeDlg"), reading_(std::move(reading)) {}

bool SyncTimeDlg::OnInitDialog() {
  // The PC group's caption says so when the PC time shown was taken as standard time.
  if (reading_.asStandardTime) SetItemText(kSyncPcGroup, " PC (as Standard Time) ");
  const UnitClock& u = reading_.unitClock;
  SetItemText(kSyncUnitDate, DateText(u.year, u.month, u.day));
  SetItemText(kSyncUnitTime, TimeText(u.hour, u.minute, u.second));
  const std::tm& pc = reading_.pc;
  // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
  SetItemText(kSyncPcDate, DateText(pc.tm_year + 1900, pc.tm_mon + 1, pc.tm_mday));
  SetItemText(kSyncPcTime, TimeText(pc.tm_hour, pc.tm_min, pc.tm_sec));
  return true;
}

void SyncTimeDlg::OnOK() {
  // The commands use the PC's standard time at the moment Yes is pressed, not the time shown in
  // the dialog.
  const std::vector<std::string> commands =
      ClockSetCommands(reading_.kestrum, reading_.unit.version, reading_.unit.versionCode, PcStandardTimeNow());
  bool lost = false;
  {
    // The session is scoped so it has ended before the message box and CommsRelease.
    devicelink::LinkSession link;
    for (const std::string& command : commands) {
      // The first command that fails stops the loop; the remaining commands are not sent.
      if (link.Send(command) != devicelink::LinkResult::Ok) {
        lost = true;
        break;
      }
      // The flush result is ignored; only a failed Send counts as a lost connection.
      static_cast<void>(link.Flush());
    }
  }
  if (lost) {
    ui::MessageBox("Connection lost", kCaption, platform::kMbOk | platform::kMbIconWarning, this);
    devicelink::CommsRelease(true);
  }
  // The dialog closes with IDOK even after a lost connection.
  EndDialog(ui::IDOK);
}

int RunSyncTime(ui::Dialog* parent, const SyncTimeOpening& opening) {
  devicelink::LogText("Dialog SyncTimeDlg");
  // The abort flag is cleared before any reading, so an earlier abort does not stop this one.
  devicelink::CommsAbortFlag().store(0);
  SyncTimeReading reading;
  reading.kestrum = devicelink::LinkLinkType() == devicelink::DeviceType::Kestrum;
  // Without an identify callback, the link is never touched and no dialog is shown.
  if (!opening.identify) return ui::IDCANCEL;
  if (reading.kestrum) {
    // For Kestrum, the PC time is taken before identification and the clock read.
    const std::time_t pcTime = platform::GetClock().Now();
    // Option 0 identifies a Kestrum unit; the host path below uses option 1.
    if (!opening.identify(0, reading.unit)) return ui::IDCANCEL;
    devicelink::LinkSession link;
    if (ReadKestrumClock(link, reading.unitClock) != devicelink::LinkResult::Ok) return ui::IDCANCEL;
    reading.pc = platform::LocalTime(pcTime);
  } else {
    if (!opening.identify(1, reading.unit)) return ui::IDCANCEL;
    std::time_t pcTime = 0;
    {
      devicelink::LinkSession link;
      // The host read also returns the PC time that the comparison uses.
      if (ReadHostClock(link, reading.unitClock, pcTime) != devicelink::LinkResult::Ok) return ui::IDCANCEL;
    }
    const ClockComparison comparison = CompareClocks(reading.unitClock, pcTime);
    const std::string record = ClockDifferenceText(comparison);
    devicelink::LogText(record);
    devicelink::ConsoleWrite(record);
    // A host clock close enough to the PC's is not asked about.
    if (ClockCloseEnough(comparison.difference)) return ui::IDCANCEL;
    reading.pc = comparison.pc;
    reading.asStandardTime = comparison.asStandardTime;
  }
  SyncTimeDlg dlg(parent, std::move(reading));
  return dlg.DoModal();
}

}  // namespace unitsetup
