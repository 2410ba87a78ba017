/*
 * IVC-64 and IVC-PRO interface setup, built on FieldbusSetupOf. OnInitDialog takes the variant
 * from the control-mode words, fills the combos, and either gives a two-wire host its default
 * point names or shrinks the form for a radio host. When connected, it reads the host's settings
 * into read_ and edited_. When not connected, a host that is not v3 goes straight to Setup and the
 * dialog ends. The edits and radios keep edited_ and the OK button up to date. OK writes the
 * commands built from read_ and edited_. Auto-action state 9 writes, opens Setup and ends from a
 * timer.
 */
#include "hostcfg/ivc64_dlg.h"

#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_state.h"
#include "devicelink/link/transcript.h"
#include "devicelink/unit/unit_version.h"
#include "platform/message_box.h"
#include "sysdef/state/control_mode.h"
#include "ui/interaction.h"

namespace hostcfg {

using ui::ControlKind;
using ui::Ctl;

namespace {
constexpr int kAutoTimerStep = 43;
// The index is the host's network mode; a mode of 3 or more leaves no selection.
constexpr const char* kNetworks[3] = {"RS485", "RS232", "RS232 multi"};

// Top and bottom move separately: equal deltas move a control, and unequal ones also resize it.
// For example, −20 and −105 lift the top 20 and cut 85 off the height.
void Shift(ui::Dialog& d, int id, int top, int bottom) {
  ui::Rect r = d.Item(id).GetRect();
  r.top += top;
  r.bottom += bottom;
  d.Item(id).Move(r);
}
}  // namespace

ui::DialogTemplate IVC64Dlg::MakeTemplate() {
  ui::DialogTemplate t{kIvcSetDlgId, "IVC-64 / IVC-PRO Interface Setup", 8, 252, 250, {}};
  t.controls = {
      Ctl(kIvcSetIdLabel, ControlKind::Static, "IVC  Id :", 13, 11, 64, 10),
      Ctl(kIvcSetId, ControlKind::Edit, "", 80, 9, 40, 13),
      Ctl(kIvcSetIdRange, ControlKind::Static, "(1-247)", 125, 11, 40, 10),
      Ctl(kIvcSetControllerGroup, ControlKind::GroupBox, "IVC Controller", 168, 3, 77, 36, ui::kHidden | ui::kDisabled),
      Ctl(kIvcSet64, ControlKind::Radio, "IVC-64", 174, 13, 60, 10, ui::kHidden | ui::kDisabled | ui::kGroup),
      Ctl(kIvcSetPro, ControlKind::Radio, "IVC-PRO", 174, 25, 60, 10, ui::kHidden | ui::kDisabled),
      Ctl(kIvcSetCommsGroup, ControlKind::GroupBox, "Comms Info", 7, 42, 238, 104),
      Ctl(kIvcSetNetworkLabel, ControlKind::Static, "Network:", 13, 56, 64, 10),
      Ctl(kIvcSetNetwork, ControlKind::Combo, "", 80, 54, 80, 13, ui::kVScroll),
      Ctl(kIvcSetSpeedLabel, ControlKind::Static, "Speed :", 13, 74, 64, 10),
      Ctl(kIvcSetSpeed, ControlKind::Combo, "", 80, 72, 80, 13, ui::kVScroll),
      Ctl(kIvcSetParityLabel, ControlKind::Static, "Parity :", 13, 92, 64, 10),
      Ctl(kIvcSetParity, ControlKind::Combo, "", 80, 90, 80, 13, ui::kVScroll),
      Ctl(kIvcSetTxDelayLabel, ControlKind::Static, "Tx Delay :", 13, 110, 64, 10),
      Ctl(kIvcSetTxDelay, ControlKind::Edit, "", 80, 108, 40, 13),
      Ctl(kIvcSetTxDelayRange, ControlKind::Static, "(0-50 ms)", 125, 110, 40, 10),
      Ctl(kIvcSetLiveComms, ControlKind::PushButton, "Check Live Comms", 168, 107, 72, 14),
      Ctl(kIvcSetErrorTimeoutLabel, ControlKind::Static, "Error Timeout :", 13, 128, 64, 10),
      Ctl(kIvcSetErrorTimeout, ControlKind::Edit, "", 80, 126, 40, 13),
      Ctl(kIvcSetErrorTimeoutRange, ControlKind::Static, "(0-600 secs)", 125, 128, 60, 10),
      Ctl(kIvcSetAddressing, ControlKind::GroupBox, "Two-wire Addressing", 7, 150, 238, 70),
      Ctl(kIvcSetLinear, ControlKind::Radio, "Use Simple Linear Mapping", 13, 162, 130, 10, ui::kGroup),
      Ctl(kIvcSetNonLinear, ControlKind::Radio, "Use Non-Linear Mapping", 13, 175, 130, 10),
      Ctl(kIvcSetSetup, ControlKind::PushButton, "Setup", 180, 167, 56, 14),
      Ctl(kIvcSetOffsetLabel, ControlKind::Static, "Address Offset :", 13, 198, 64, 10),
      Ctl(kIvcSetOffset, ControlKind::Edit, "", 80, 196, 40, 13),
      Ctl(kIvcSetOffsetRange, ControlKind::Static, "(Range)", 125, 198, 60, 10),
      Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 130, 228, 54, 14),
      Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 191, 228, 54, 14),
  };
  return t;
}

IVC64Dlg::IVC64Dlg(ui::Dialog* parent, FieldbusContext context)
    : FieldbusSetupOf(MakeTemplate(), parent, "IVC64Dlg", std::move(context), kIvcSetLiveComms) {
  for (int id : {kIvcSetId, kIvcSetTxDelay, kIvcSetErrorTimeout, kIvcSetOffset})
    On(ui::EN_CHANGE, id, [this] { Validate(); });
  On(ui::BN_CLICKED, kIvcSetLinear, [this] { OnMappingRadio(); });
  On(ui::BN_CLICKED, kIvcSetNonLinear, [this] { OnMappingRadio(); });
  On(ui::BN_CLICKED, kIvcSet64, [this] {
    // If the user refuses to drop the points above 64, the selection goes back to IVC-PRO, index 1
    // of the group.
    if (!OnVariantRadio(0)) CheckRadio(kIvcSet64, 1);
  });
  On(ui::BN_CLICKED, kIvcSetPro, [this] { OnVariantRadio(1); });
  On(ui::BN_CLICKED, kIvcSetSetup, [this] { Setup(); });
}

void IVC64Dlg::LayOutRadioHost() {
  // Pixel shifts of the radio host's shorter form.
  for (int id : {kIvcSetNetworkLabel, kIvcSetNetwork, kIvcSetOffset, kIvcSetOffsetLabel, kIvcSetOffsetRange,
                 kIvcSetLinear, kIvcSetNonLinear})
    Item(id).Show(false);
  for (int id : {kIvcSetSpeedLabel, kIvcSetSpeed, kIvcSetParityLabel, kIvcSetParity, kIvcSetTxDelayLabel,
                 kIvcSetTxDelay, kIvcSetTxDelayRange, kIvcSetLiveComms, kIvcSetErrorTimeoutLabel,
                 kIvcSetErrorTimeout, kIvcSetErrorTimeoutRange})
    Shift(*this, id, -20, -20);
  Shift(*this, kIvcSetCommsGroup, 0, -20);
  SetItemText(kIvcSetAddressing, "Mapping of IVC Addresses:");
  Shift(*this, kIvcSetAddressing, -20, -105);
  Shift(*this, kIvcSetSetup, -105, -105);
  // The form loses 165 for a v3 host outside playback setup, and 105 otherwise; the buttons always
  // move up 105.
  const int shorter = host_.v3 && !sysdef::ControlModes().playbackSetupFlag.load() ? 165 : 105;
  Shift(*this, ui::IDOK, -105, -105);
  Shift(*this, ui::IDCANCEL, -105, -105);
  const ui::Rect client = GetClientRect();
  Resize(client.Width(), client.Height() - shorter);
}

bool IVC64Dlg::OnInitDialog() {
  devicelink::LogText("Dialog IVC64Dlg");
  devicelink::CommsAbortFlag().store(0);
  sysdef::ControlModeWords& words = sysdef::ControlModes();
  mux_ = words.controlMode.load() == sysdef::kControlIvcMux;
  // Under the multiplexer control mode the variant is set to the mux value before the caption is
  // chosen from it.
  if (mux_) words.ivcVariant.store(sysdef::kIvcVariantMux);
  SetCaption(IvcSetupCaption(words.ivcVariant.load()));
  AddSpeedsAndParities(kIvcSetSpeed, kIvcSetParity);
  for (const char* s : kNetworks) Combo(kIvcSetNetwork).AddString(s);
  if (host_.twoWire) {
    // Direction 0 gets 256 output names and direction 1 gets 256 input names.
    for (std::size_t d = 0; d < 2; ++d) names_[d] = DefaultPointNames(d == 0 ? "IVC Output" : "IVC Input", 256);
  } else {
    LayOutRadioHost();
  }
  // The multiplexer owns the link, so its comms fields are read-only here.
  if (mux_)
    for (int id : {kIvcSetNetwork, kIvcSetSpeed, kIvcSetParity, kIvcSetId, kIvcSetTxDelay, kIvcSetLiveComms,
                   kIvcSetErrorTimeout})
      Item(id).Enable(false);
  // Disabled when the context lacks Live Comms, or when a two-wire host is older than 1.53.
  if (!context_.liveCommsCapable || (host_.twoWire && !devicelink::VersionAtLeast(host_.version, "1.53")))
    Item(kIvcSetLiveComms).Enable(false);
  SetItemText(kIvcSetErrorTimeoutRange, IvcErrorTimeoutLabel(host_.version));

  if (devicelink::CommsIsConnected()) {
    // A failed read means the dialog is already ending.
    if (!ReadSettings()) return true;
    Show();
    // Syncs the mapping flag and the Setup and Offset buttons with the shown radio. OnVariantRadio
    // runs after it, so its Offset state wins.
    OnMappingRadio();
    OnVariantRadio((read_.flags & kIvcProController) ? 1 : 0);
    Validate();
    // In playback setup, a host that is not v3 skips this form for the mapping and ends with OK.
    if (words.playbackSetupFlag.load() && !host_.v3) {
      Setup();
      EndDialog(ui::IDOK);
      return true;
    }
  } else if (!host_.v3) {
    Setup();
    EndDialog(ui::IDCANCEL);
    return true;
  }
  if (context_.autoActionState == 9) StartAutoTimer(kAutoTimerStep);
  return true;
}

bool IVC64Dlg::ReadSettings() {
  const std::optional<IvcRead> read = ReadFromHost(ReadIvcSettings);
  if (!read) return false;
  // Kept for the offset range label and for ValidateIvcFields.
  maxOffset_ = read->maxOffset;
  return true;
}

void IVC64Dlg::Show() {
  SetItemInt(kIvcSetId, read_.id);
  SetItemInt(kIvcSetTxDelay, read_.txDelay);
  SetItemInt(kIvcSetErrorTimeout, read_.errorTimeout);
  SetItemInt(kIvcSetOffset, read_.ioOffset);
  // With no selection shown, OnOK keeps read_.mode.
  Combo(kIvcSetNetwork).SetCurSel(read_.mode < 3 ? read_.mode : -1);
  Combo(kIvcSetSpeed).SetCurSel(read_.speed);
  Combo(kIvcSetParity).SetCurSel(read_.parity);
  SetItemText(kIvcSetOffsetRange, "(0-" + std::to_string(maxOffset_) + ")");
  // Index 1 is the non-linear radio, checked when the host's flag has the non-linear bit.
  CheckRadio(kIvcSetLinear, (read_.flags & kIvcNonLinear) ? 1 : 0);
  CheckRadio(kIvcSet64, (read_.flags & kIvcProController) ? 1 : 0);
}

void IVC64Dlg::Validate() {
  IvcFields f{GetItemText(kIvcSetId), GetItemText(kIvcSetTxDelay), GetItemText(kIvcSetOffset),
              GetItemText(kIvcSetErrorTimeout)};
  // OK is enabled only while ValidateIvcFields accepts the four texts, and OnOK depends on that.
  Item(ui::IDOK).Enable(ValidateIvcFields(f, host_, maxOffset_, edited_));
}

void IVC64Dlg::OnMappingRadio() {
  // Index 1 of the group starting at kIvcSetLinear is Non-Linear. A v3 host is always treated as
  // non-linear.
  const bool nonLinear = GetCheckedRadio(kIvcSetLinear) == 1 || host_.v3;
  edited_.flags = (edited_.flags & ~kIvcNonLinear) | (nonLinear ? kIvcNonLinear : 0);
  // Setup is available for non-linear mapping and always for a radio host; the offset is editable
  // only with linear mapping.
  Item(kIvcSetSetup).Enable(nonLinear || !host_.twoWire);
  Item(kIvcSetOffset).Enable(!nonLinear);
}

bool IVC64Dlg::OnVariantRadio(int chosen) {
  std::atomic<int>& variant = sysdef::ControlModes().ivcVariant;
  if (chosen == 1) {
    edited_.flags |= kIvcProController;
  } else {
    // The check applies only when leaving a nonzero variant. It counts the points above 64 in this
    // dialog's current tables.
    if (variant.load() != 0) {
      MappingDirections directions = IvcDirections(variant.load());
      for (std::size_t d = 0; d < 2; ++d) directions[d].table = &tables_[d];
      const int above = CountAbove64(directions);
      if (above > 0) {
        if (ui::MessageBox(SwitchToIvc64Question(above), "Corvane",
                           platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2,
                           this) != platform::kIdYes)
          return false;
        ClearAbove64(directions);
      }
    }
    edited_.flags &= ~kIvcProController;
  }
  // The shared variant follows the PRO bit: 1 for PRO and 0 for IVC-64.
  variant.store((edited_.flags & kIvcProController) ? 1 : 0);
  Item(kIvcSetOffset).Enable(chosen == 0);
  return true;
}

void IVC64Dlg::OnOK() {
  Validate();
  // With invalid fields the dialog stays open.
  if (!Item(ui::IDOK).IsEnabled()) return;
  edited_.speed = Combo(kIvcSetSpeed).GetCurSel();
  edited_.parity = Combo(kIvcSetParity).GetCurSel();
  const int mode = Combo(kIvcSetNetwork).GetCurSel();
  // A network of −1 (no selection) falls back to the mode the host sent.
  edited_.mode = mode < 0 ? read_.mode : mode;
  Write();
  EndDialog(ui::IDOK);
}

void IVC64Dlg::Write() {
  if (devicelink::CommsCheckConnected() != 0) return;
  // Eight box steps; the commands come from read_, edited_ and host_, with no further commands and
  // no callback.
  WriteUnderBusyBox("Updating IVC interface info", 8, IvcWriteCommands(read_, edited_, host_), {},
                    "Host Id update error");
}

void IVC64Dlg::Setup() {
  if (!host_.twoWire) {
    OpenDesigner();
    return;
  }
  const int variant = sysdef::ControlModes().ivcVariant.load();
  // A two-wire host maps the interface of the current shared variant.
  OpenMapping(IvcInterface(variant), IvcDirections(variant));
}

void IVC64Dlg::OnTimer(int id) {
  // Runs once, and only under the automatic action state 9.
  if (!TakeAutoTimer(id) || context_.autoActionState != 9) return;
  edited_.speed = Combo(kIvcSetSpeed).GetCurSel();
  edited_.parity = Combo(kIvcSetParity).GetCurSel();
  // read_ is replaced by IvcDiffering(edited_) before Write, so the commands are built against
  // that value and not against what the host sent.
  read_ = IvcDiffering(edited_);
  Write();
  Setup();
  EndDialog(ui::IDOK);
}

}  // namespace hostcfg
