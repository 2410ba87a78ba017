/*
 * Shows a two-wire host's advanced line settings and writes back the ones changed. OnInitDialog
 * checks the connection, trims and enables rows by TwoWireGatesFor of the host version, reads the
 * settings into read_ over a LinkSession and fills the seven edits in kM2Fields order. OnOK checks
 * the typed fields into a copy of read_, closes without sending when nothing changed, and
 * otherwise sends the write commands, warning when not all got through. Any failure to connect or
 * read posts a cancel so the dialog closes once initialisation returns.
 */
#include "hostcfg/misc_2wire_dlg.h"

#include "devicelink/link/connection.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "platform/message_box.h"
#include "ui/data_exchange.h"
#include "ui/interaction.h"

namespace hostcfg {

using ui::ControlKind;
using ui::Ctl;

namespace {

void ConnectionLost(ui::Dialog* owner) {
  // Warns, then releases the comms link.
  ui::MessageBox("Connection lost", "Corvane", platform::kMbOk | platform::kMbIconWarning, owner);
  devicelink::CommsRelease(true);
}

}  // namespace

ui::DialogTemplate Misc2WireDlg::MakeTemplate() {
  ui::DialogTemplate t{kMisc2WireDlgId, "Advanced Two-wire Settings", 8, 250, 176, {}};
  // One row: label, right-aligned edit and range hint at fixed columns, y apart; -1 is used for
  // ids no code refers to.
  auto row = [&t](int labelId, const char* label, int id, const char* hint, int hintId, int y) {
    t.controls.push_back(Ctl(labelId, ControlKind::Static, label, 7, y + 2, 124, 10));
    t.controls.push_back(Ctl(id, ControlKind::Edit, "", 134, y, 34, 13, ui::kRight));
    t.controls.push_back(Ctl(hintId, ControlKind::Static, hint, 172, y + 2, 72, 10));
  };
  row(kM2CycleLabel, "Maximum RTU ID:", kM2Cycle, "(8-128)", kM2CycleHint, 7);
  row(-1, "Comm Slots:", kM2Slots, "(64)", -1, 25);
  row(-1, "Comm Bit Width:", kM2Width, "(82)", -1, 43);
  row(kM2AwolLabel, "Clear Inputs after RTUs absent for:", kM2Awol, "(2-60 minutes)", kM2AwolHint, 61);
  // This hidden box sits just below the absent-inputs row and marks where the dialog is cut when
  // the host has no stagger settings.
  t.controls.push_back(Ctl(kM2CutMark, ControlKind::GroupBox, "", 7, 78, 236, 4, ui::kHidden));
  t.controls.push_back(Ctl(kM2Stagger, ControlKind::CheckBox, "&Stagger Outputs", 7, 88, 90, 10));
  t.controls.push_back(Ctl(-1, ControlKind::Static, "Every:", 100, 88, 30, 10));
  t.controls.push_back(Ctl(kM2StaggerRate, ControlKind::Edit, "", 134, 86, 34, 13, ui::kRight));
  t.controls.push_back(Ctl(-1, ControlKind::Static, "seconds", 172, 88, 50, 10));
  row(-1, "Trip Current:", kM2TripCurrent, "(150-546 mA)", -1, 106);
  row(-1, "Trip Period:", kM2TripPeriod, "(30-240 seconds)", -1, 124);
  t.controls.push_back(Ctl(ui::IDOK, ControlKind::DefPushButton, "Update", 136, 152, 50, 14));
  t.controls.push_back(Ctl(ui::IDCANCEL, ControlKind::PushButton, "Close", 193, 152, 50, 14));
  return t;
}

Misc2WireDlg::Misc2WireDlg(ui::Dialog* parent, HostMaintenanceContext context)
    : Dialog(MakeTemplate(), parent, "Misc2WireDlg"), context_(std::move(context)), version_(context_.version) {}

void Misc2WireDlg::EnableByVersion(const std::string& version) {
  const TwoWireGates g = TwoWireGatesFor(version);
  for (int id : {kM2Awol, kM2AwolLabel, kM2AwolHint}) Item(id).Enable(g.awol);
  for (int id : {kM2Cycle, kM2CycleLabel, kM2CycleHint}) Item(id).Enable(g.cycle);
}

void Misc2WireDlg::CutShort(const std::string& version) {
  const TwoWireGates g = TwoWireGatesFor(version);
  // Hosts with trip settings keep the full layout.
  if (g.trip) return;
  // The rows the host does not have fall below the dialog's lower edge;
  // Update and Close come up to stay reachable.
  const int edge = g.stagger ? Item(kM2TripCurrent).GetRect().top : Item(kM2CutMark).GetRect().bottom;
  if (!g.stagger)
    for (int id : {kM2Stagger, kM2StaggerRate}) Item(id).Enable(false);
  for (int id : {kM2TripCurrent, kM2TripPeriod}) Item(id).Enable(false);
  const ui::Rect client = GetClientRect();
  const ui::Rect ok = Item(ui::IDOK).GetRect();
  // The gap from the top of Update to the client bottom is kept below the moved buttons.
  const int buttonHeight = client.bottom - ok.top;
  for (int id : {ui::IDOK, ui::IDCANCEL}) {
    ui::Rect r = Item(id).GetRect();
    // Both buttons move to six units below the cut edge.
    r.Offset(0, edge + 6 - r.top);
    Item(id).Move(r);
  }
  for (int id : {kM2Stagger, kM2StaggerRate, kM2TripCurrent, kM2TripPeriod})
    if (Item(id).GetRect().top >= edge) Item(id).Show(false);
  Resize(client.right - client.left, edge + 6 + buttonHeight);
}

bool Misc2WireDlg::OnInitDialog() {
  // Clears any abort left by an earlier cancel before talking to the host.
  devicelink::CommsAbortFlag().store(0);
  SetCaption(std::string("Advanced ") + (context_.appearance == 0 ? "Two-wire" : "Brevant") + " Settings");
  if (devicelink::CommsCheckConnected() != 0) {
    devicelink::CommsRelease(true);
    // Posted so the dialog ends after initialisation has returned.
    Post([this] { EndDialog(ui::IDCANCEL); });
    return true;
  }
  // Layout is set from the context's version first; EnableByVersion runs again after the read with
  // version_ as it then stands.
  CutShort(version_);
  EnableByVersion(version_);
  bool read = false;
  {
    // Scoped so the session ends before any message box is shown.
    devicelink::LinkSession link;
    read = ReadTwoWireSettings(link, read_, version_);
  }
  if (!version_.empty() && context_.setConnectedVersion) context_.setConnectedVersion(version_);
  if (!read) {
    ConnectionLost(this);
    Post([this] { EndDialog(ui::IDCANCEL); });
    return true;
  }
  EnableByVersion(version_);
  // The cycle is passed on only when the host version has that setting.
  if (TwoWireGatesFor(version_).cycle && context_.setTwoWireCycle) context_.setTwoWireCycle(read_.cycle);
  // This order must match kM2Fields so each value lands in its own edit.
  const std::array<int, 7> values = {read_.cycle,       read_.slots,       read_.width,     read_.awolMax,
                                     read_.staggerRate, read_.tripCurrent, read_.tripPeriod};
  for (std::size_t i = 0; i < kM2Fields.size(); ++i) SetItemText(kM2Fields[i], std::to_string(values[i]));
  Button(kM2Stagger).SetCheck(read_.stagger != 0);
  return true;
}

void Misc2WireDlg::OnOK() {
  std::array<std::string, 7> fields;
  for (std::size_t i = 0; i < kM2Fields.size(); ++i) fields[i] = GetItemText(kM2Fields[i]);
  TwoWireSettings edited = read_;
  if (const auto error = CheckTwoWireFields(fields, Button(kM2Stagger).GetCheck(), edited)) {
    ui::MessageBox(ui::IntegerRangeMessage(error->low, error->high), ui::kProgramCaption,
                   platform::kMbOk | platform::kMbIconWarning, this);
    // The error's field index picks the edit to focus.
    Item(kM2Fields[static_cast<std::size_t>(error->field)]).SetFocus();
    return;
  }
  // No commands are sent when nothing changed.
  if (edited == read_) {
    EndDialog(ui::IDOK);
    return;
  }
  bool failed = true;
  if (devicelink::CommsCheckConnected() == 0) {
    const TwoWireGates g = TwoWireGatesFor(version_);
    const std::vector<std::string> commands = TwoWireWriteCommands(edited, g);
    std::size_t sent = 0;
    {
      devicelink::LinkSession link;
      sent = WriteTwoWireSettings(link, commands);
    }
    failed = sent != commands.size();
    // The new cycle is passed on only if more than five commands were sent.
    if (g.cycle && sent > 5 && context_.setTwoWireCycle) context_.setTwoWireCycle(edited.cycle);
  }
  // Also reached when the link was not connected at Update time.
  if (failed) ConnectionLost(this);
  EndDialog(ui::IDOK);
}

void Misc2WireDlg::OnCancel() {
  // Raising the abort flag before closing.
  devicelink::CommsAbortFlag().store(1);
  EndDialog(ui::IDCANCEL);
}

}  // namespace hostcfg
