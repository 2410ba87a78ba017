// The modeless "Connected" window of a modem connection (conn_stat_dlg.h).
#include "unitsetup/connect/conn_stat_dlg.h"

#include <memory>

#include "platform/clock.h"
#include "unitsetup/connect/connect_dlg.h"

namespace unitsetup {

ui::DialogTemplate ConnStatDlgTemplate() {
  ui::DialogTemplate t;
  t.id = kConnStatDlgId;
  t.caption = "Connected";
  t.width = 90;
  t.height = 26;
  t.controls = {ui::Ctl(kConnStatElapsedId, ui::ControlKind::Static, "00:00:00", 8, 8, 74, 12, ui::kCenter)};
  return t;
}

ConnStatDlg::ConnStatDlg() : ui::Dialog(ConnStatDlgTemplate(), nullptr, "ConnStatDlg") {}

bool ConnStatDlg::OnInitDialog() {
  // IsCreated turns true here, which ShowAndReset and Tick rely on.
  clock_.Created(platform::GetClock().Now());
  SetItemText(kConnStatElapsedId, ElapsedText(0));
  // This one-second timer drives the modem's inactivity check through OnTimer.
  SetTimer(kModemTimerId, 1000);
  return true;
}

void ConnStatDlg::OnTimer(int id) {
  // Hangs up after the inactivity limit, otherwise refreshes the clock
  // through Tick().
  if (id == kModemTimerId && devicelink::ModemTimerRunning()) devicelink::ModemInactivityTimer();
}

void ConnStatDlg::ShowAndReset() {
  // Before the window exists, Create is tried; if it fails, nothing is shown.
  if (!clock_.IsCreated() && !Create()) return;
  ShowAndResetIfCreated();
}

void ConnStatDlg::ShowAndResetIfCreated() {
  if (!clock_.IsCreated()) return;
  ShowWindow(true);
  clock_.Reset(platform::GetClock().Now());
  SetItemText(kConnStatElapsedId, ElapsedText(0));
}

void ConnStatDlg::Hide() {
  // Before creation, or without a window, Hide does nothing.
  if (clock_.IsCreated() && HasWindow()) ShowWindow(false);
}

void ConnStatDlg::Tick() {
  if (!clock_.IsCreated() || !HasWindow()) return;
  SetItemText(kConnStatElapsedId, clock_.Text(platform::GetClock().Now()));
}

namespace {
// Both windows are owned here for the whole run; the device link only gets raw pointers.
std::unique_ptr<ConnectDlg> g_connectDlg;
std::unique_ptr<ConnStatDlg> g_connStatDlg;
}  // namespace

void InstallConnectionWindows() {
  // A repeated install keeps the windows already made.
  if (!g_connectDlg) g_connectDlg = std::make_unique<ConnectDlg>();
  if (!g_connStatDlg) g_connStatDlg = std::make_unique<ConnStatDlg>();
  devicelink::SetConnectWindows(g_connectDlg.get(), g_connStatDlg.get());
}

void RemoveConnectionWindows() {
  // The link is unregistered first, so it never holds pointers to destroyed windows.
  devicelink::SetConnectWindows(nullptr, nullptr);
  g_connStatDlg.reset();
  g_connectDlg.reset();
}

}  // namespace unitsetup
