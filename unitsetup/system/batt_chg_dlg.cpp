// "Battery Charge %" of a Kestrum unit (batt_chg_dlg.h); the report's lines
// are read by battery_charge.h.
#include "unitsetup/system/batt_chg_dlg.h"

#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_state.h"
#include "ui/interaction.h"
#include "unitsetup/system/battery_charge.h"

namespace unitsetup {

using ui::ControlKind;
using ui::Ctl;

namespace {

ui::DialogTemplate BattChgTemplate() {
  ui::DialogTemplate t{kBattChgDlgId, "Battery Charge %", 8, 150, 150, {}};
  t.controls = {
      Ctl(kBattChgList, ControlKind::ListBox, "", 7, 7, 136, 116, ui::kVScroll),
      Ctl(ui::IDOK, ControlKind::DefPushButton, "&OK", 50, 129, 50, 14),
  };
  return t;
}

}  // namespace

BattChgDlg::BattChgDlg(ui::Dialog* parent) : ui::Dialog(BattChgTemplate(), parent, "BattChgDlg") {}

bool BattChgDlg::OnInitDialog() {
  devicelink::LogText("Dialog BattChgDlg");
  devicelink::CommsAbortFlag().store(0);
  // Without a connection, the dialog closes at once with Cancel and shows no message. The close is
  // posted because it cannot happen inside initialisation.
  if (devicelink::CommsCheckConnected() != 0) {
    Post([this] { EndDialog(ui::IDCANCEL); });
    return true;
  }
  std::vector<std::string> charges;
  devicelink::LinkResult read;
  {
    // The session is scoped so that it ends before the link is released or the list is filled.
    devicelink::LinkSession link;
    read = ReadBatteryCharges(link, charges);
  }
  // On a failed read, the charges gathered so far are dropped; the user sees the loss message and
  // the dialog closes.
  if (read != devicelink::LinkResult::Ok) {
    ConnectionLost();
    Post([this] { EndDialog(ui::IDCANCEL); });
    return true;
  }
  devicelink::CommsRelease(false);
  // Texts appear in the order the unit sent them.
  for (const std::string& text : charges) ListBox(kBattChgList).AddString(text);
  return true;
}

void BattChgDlg::ConnectionLost() {
  ui::MessageBox("Connection lost", "Battery Charge %", platform::kMbOk | platform::kMbIconWarning, this);
  devicelink::CommsRelease(true);
}

}  // namespace unitsetup
