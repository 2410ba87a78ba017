/*
 * Runs the "Modbus Setup" dialog for a fieldbus host on top of FieldbusSetupOf. On opening it lays
 * out rows from ModbusRowsFor, hiding and closing up rows the host lacks, reads the host's
 * settings and shows them; every edit then reruns ValidateModbusFields into edited_ and enables OK
 * only when all fields pass. OK copies the list choices and bit-order check into edited_ and Write
 * sends ModbusWriteCommands plus an optional bit-order step under a busy box, asking about
 * restarts when needed. Offline, only the mapping setup opens. In playback setup or auto action
 * state 9 a timer writes everything, opens setup and closes.
 */
#include "hostcfg/modbus_dlg.h"

#include <algorithm>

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
constexpr int kAutoTimerStep = 73;
// The position in this list is the mode number used for the network combo: index 3 is shown for
// every host that is not two-wire.
constexpr const char* kNetworks[4] = {"RS485", "RS232 pseudo", "RS232 multi", "RS485/232"};
// The position here is the variant number read from and written to the combo.
constexpr const char* kVariants[3] = {"Rapid Comms", "Address Filter", "Original"};

// The rows top to bottom; a hidden row gives its height to those below.
const std::vector<std::vector<int>>& Rows() {
  // The order must match the shown list in LayOutRows. The first id of each row gives its top, and
  // the last row (OK and Cancel) is always shown, so any hidden row has a next row to measure
  // against.
  static const std::vector<std::vector<int>> rows = {
      {kMbsIdLabel, kMbsId, kMbsIdRange},
      {kMbsSecondIdLabel, kMbsSecondId, kMbsSecondIdRange},
      {kMbsNetworkLabel, kMbsNetwork},
      {kMbsSpeedLabel, kMbsSpeed},
      {kMbsParityLabel, kMbsParity},
      {kMbsVariantLabel, kMbsVariant},
      {kMbsTxDelayLabel, kMbsTxDelay, kMbsTxDelayRange, kMbsLiveComms},
      {kMbsErrorTimeoutLabel, kMbsErrorTimeout, kMbsErrorTimeoutRange},
      {kMbsErrorReportLabel, kMbsErrorReport, kMbsErrorReportRange},
      {kMbsAddressing, kMbsCoilOffsetLabel, kMbsCoilOffset, kMbsCoilRange, kMbsInputOffsetLabel, kMbsInputOffset,
       kMbsInputRange},
      {kMbsLinear, kMbsNonLinear, kMbsSetup},
      {kMbsSecondCoilLabel, kMbsSecondCoil, kMbsSecondCoilRange, kMbsSecondInputLabel, kMbsSecondInput,
       kMbsSecondInputRange},
      {kMbsBitOrder},
      {ui::IDOK, ui::IDCANCEL},
  };
  return rows;
}

}  // namespace

ui::DialogTemplate CModbusDlg::MakeTemplate() {
  ui::DialogTemplate t{kMbsDlgId, "Modbus Setup", 8, 262, 344, {}};
  // Rows in the template sit 18 units apart.
  t.controls = {
      Ctl(kMbsIdLabel, ControlKind::Static, "Modbus Id:", 7, 9, 100, 10),
      Ctl(kMbsId, ControlKind::Edit, "", 110, 7, 40, 13),
      Ctl(kMbsIdRange, ControlKind::Static, "(1-247)", 155, 9, 60, 10),
      Ctl(kMbsSecondIdLabel, ControlKind::Static, "Phantom Id:", 7, 27, 100, 10),
      Ctl(kMbsSecondId, ControlKind::Edit, "", 110, 25, 40, 13),
      Ctl(kMbsSecondIdRange, ControlKind::Static, "(0-247)", 155, 27, 60, 10),
      Ctl(kMbsNetworkLabel, ControlKind::Static, "Network:", 7, 45, 100, 10),
      Ctl(kMbsNetwork, ControlKind::Combo, "", 110, 43, 80, 13, ui::kVScroll),
      Ctl(kMbsSpeedLabel, ControlKind::Static, "Speed :", 7, 63, 100, 10),
      Ctl(kMbsSpeed, ControlKind::Combo, "", 110, 61, 80, 13, ui::kVScroll),
      Ctl(kMbsParityLabel, ControlKind::Static, "Parity :", 7, 81, 100, 10),
      Ctl(kMbsParity, ControlKind::Combo, "", 110, 79, 80, 13, ui::kVScroll),
      Ctl(kMbsVariantLabel, ControlKind::Static, "Variant :", 7, 99, 100, 10),
      Ctl(kMbsVariant, ControlKind::Combo, "", 110, 97, 80, 13, ui::kVScroll),
      Ctl(kMbsTxDelayLabel, ControlKind::Static, "Tx Delay :", 7, 117, 100, 10),
      Ctl(kMbsTxDelay, ControlKind::Edit, "", 110, 115, 40, 13),
      Ctl(kMbsTxDelayRange, ControlKind::Static, "(0-50 ms)", 155, 117, 40, 10),
      Ctl(kMbsLiveComms, ControlKind::PushButton, "Check Live Comms", 186, 114, 70, 14),
      Ctl(kMbsErrorTimeoutLabel, ControlKind::Static, "Error Timeout :", 7, 135, 100, 10),
      Ctl(kMbsErrorTimeout, ControlKind::Edit, "", 110, 133, 40, 13),
      Ctl(kMbsErrorTimeoutRange, ControlKind::Static, "(0-600 secs)", 155, 135, 60, 10),
      Ctl(kMbsErrorReportLabel, ControlKind::Static, "Report Errors as Input Id:", 7, 153, 100, 10),
      Ctl(kMbsErrorReport, ControlKind::Edit, "", 110, 151, 40, 13),
      Ctl(kMbsErrorReportRange, ControlKind::Static, "(0=Off,1-256)", 155, 153, 70, 10),
      Ctl(kMbsAddressing, ControlKind::GroupBox, "Addressing", 7, 169, 248, 46),
      Ctl(kMbsCoilOffsetLabel, ControlKind::Static, "Coil offset :", 13, 182, 90, 10),
      Ctl(kMbsCoilOffset, ControlKind::Edit, "", 110, 180, 40, 13),
      Ctl(kMbsCoilRange, ControlKind::Static, "(0-0)", 155, 182, 70, 10),
      Ctl(kMbsInputOffsetLabel, ControlKind::Static, "Input offset :", 13, 199, 90, 10),
      Ctl(kMbsInputOffset, ControlKind::Edit, "", 110, 197, 40, 13),
      Ctl(kMbsInputRange, ControlKind::Static, "(0-0)", 155, 199, 70, 10),
      Ctl(kMbsLinear, ControlKind::Radio, "Use Simple Linear Mapping", 13, 221, 130, 10, ui::kGroup),
      Ctl(kMbsNonLinear, ControlKind::Radio, "Use Non-Linear Mapping", 13, 234, 130, 10),
      Ctl(kMbsSetup, ControlKind::PushButton, "Setup", 196, 226, 50, 14),
      Ctl(kMbsSecondCoilLabel, ControlKind::Static, "Second Coil offset :", 7, 252, 100, 10),
      Ctl(kMbsSecondCoil, ControlKind::Edit, "", 110, 250, 40, 13),
      Ctl(kMbsSecondCoilRange, ControlKind::Static, "(10-2550)", 155, 252, 60, 10),
      Ctl(kMbsSecondInputLabel, ControlKind::Static, "Second Input offset :", 7, 270, 100, 10),
      Ctl(kMbsSecondInput, ControlKind::Edit, "", 110, 268, 40, 13),
      Ctl(kMbsSecondInputRange, ControlKind::Static, "(10-2550)", 155, 270, 60, 10),
      Ctl(kMbsBitOrder, ControlKind::CheckBox, "Reverse Bit Order for Register Reports", 7, 288, 248, 26,
          ui::kMultiLine),
      Ctl(ui::IDOK, ControlKind::DefPushButton, "&OK", 140, 322, 54, 14),
      Ctl(ui::IDCANCEL, ControlKind::PushButton, "&Cancel", 201, 322, 54, 14),
  };
  return t;
}

CModbusDlg::CModbusDlg(ui::Dialog* parent, FieldbusContext context)
    : FieldbusSetupOf(MakeTemplate(), parent, "CModbusDlg", std::move(context), kMbsLiveComms) {
  // Each edit revalidates on every change, so OK's enabled state always reflects the current text.
  for (int id : {kMbsId, kMbsSecondId, kMbsTxDelay, kMbsErrorTimeout, kMbsErrorReport, kMbsCoilOffset,
                 kMbsInputOffset, kMbsSecondCoil, kMbsSecondInput})
    On(ui::EN_CHANGE, id, [this] { Validate(); });
  On(ui::BN_CLICKED, kMbsLinear, [this] { OnMappingRadio(); });
  On(ui::BN_CLICKED, kMbsNonLinear, [this] { OnMappingRadio(); });
  On(ui::BN_CLICKED, kMbsBitOrder, [this] {
    // Only the reversed-bit-order bit is replaced; the other mapping bits are kept.
    edited_.mapping = static_cast<uint8_t>((edited_.mapping & ~kReversedBitOrder) |
                                           (Button(kMbsBitOrder).GetCheck() ? kReversedBitOrder : 0));
    RefreshBitOrderCaption();
  });
  On(ui::BN_CLICKED, kMbsSetup, [this] { Setup(); });
}

void CModbusDlg::LayOutRows(const ModbusRows& r) {
  const std::vector<std::vector<int>>& rows = Rows();
  // One flag per entry of Rows(), in the same order.
  const std::vector<bool> shown = {true,          r.secondIdShown,   true,           true,
                                   true,          r.variantShown,    true,           true,
                                   true,          r.addressingShown, r.mappingShown, r.secondOffsetsShown,
                                   r.bitOrderShown, true};
  int lifted = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!shown[i]) {
      // Both rows are still at their template places here, since rows are moved only when a shown
      // row is reached; hiding the phantom row, for example, lifts by 45 - 27 = 18 template units.
      const int height = Item(rows[i + 1].front()).GetRect().top - Item(rows[i].front()).GetRect().top;
      for (int id : rows[i]) Item(id).Show(false);
      lifted += height;
      continue;
    }
    // Rows above any hidden row stay where they are.
    if (lifted == 0) continue;
    for (int id : rows[i]) {
      ui::Rect rect = Item(id).GetRect();
      rect.top -= lifted;
      rect.bottom -= lifted;
      Item(id).Move(rect);
    }
  }
  const ui::Rect client = GetClientRect();
  // The dialog shrinks by the total height of the hidden rows.
  Resize(client.Width(), client.Height() - lifted);
  SetItemText(kMbsSecondIdLabel, r.secondIdLabel);
  Item(kMbsSecondId).Enable(r.secondIdEnabled);
  Item(kMbsNetwork).Enable(r.networkEnabled);
  Item(kMbsErrorTimeout).Enable(r.errorTimeoutEnabled);
  Item(kMbsErrorReport).Enable(r.errorReportEnabled);
  Item(kMbsBitOrder).Enable(r.bitOrderEnabled);
  Item(kMbsLiveComms).Enable(context_.liveCommsCapable);
}

bool CModbusDlg::OnInitDialog() {
  devicelink::CommsAbortFlag().store(0);
  devicelink::LogText("Dialog CModbusDlg");
  // Linear mapping is selected until the host's pending flags are known.
  CheckRadio(kMbsLinear, 0);
  AddSpeedsAndParities(kMbsSpeed, kMbsParity);
  for (const char* s : kNetworks) Combo(kMbsNetwork).AddString(s);
  for (const char* s : kVariants) Combo(kMbsVariant).AddString(s);
  // Index 0 holds names for 256 outputs, index 1 for 256 inputs.
  for (std::size_t d = 0; d < 2; ++d)
    names_[d] = DefaultPointNames(d == 0 ? "Modbus Output" : "Modbus Input", 256);
  const bool connected = devicelink::CommsIsConnected();
  LayOutRows(ModbusRowsFor(host_, connected));
  // The caption is saved before any note is added, so RefreshBitOrderCaption always rebuilds from
  // the plain text.
  bitOrderCaption_ = GetItemText(kMbsBitOrder);
  if (!connected) {
    // Offline the mapping is all there is to edit.
    Setup();
    EndDialog(ui::IDCANCEL);
    return true;
  }
  // When the read fails, nothing is shown and no timer starts.
  if (!ReadSettings()) return true;
  Show();
  OnMappingRadio();
  Validate();
  RefreshBitOrderCaption();
  if (sysdef::ControlModes().playbackSetupFlag.load() || context_.autoActionState == 9)
    StartAutoTimer(kAutoTimerStep);
  return true;
}

bool CModbusDlg::ReadSettings() {
  // Besides the read, the pending bit order and the two offset maxima are kept; Validate and the
  // range labels use the maxima.
  const std::optional<ModbusRead> read = ReadFromHost(ReadModbusSettings);
  if (!read) return false;
  pendingBitOrder_ = read->pendingBitOrder;
  maxCoil_ = read->maxCoilOffset;
  maxInput_ = read->maxInputOffset;
  return true;
}

void CModbusDlg::Show() {
  SetItemInt(kMbsId, read_.id);
  SetItemInt(kMbsSecondId, read_.secondId);
  SetItemInt(kMbsTxDelay, read_.txDelay);
  SetItemInt(kMbsErrorTimeout, read_.errorTimeout);
  SetItemInt(kMbsErrorReport, read_.errorReport);
  SetItemInt(kMbsCoilOffset, read_.coilOffset);
  SetItemInt(kMbsInputOffset, read_.inputOffset);
  SetItemInt(kMbsSecondCoil, read_.secondCoilOffset);
  SetItemInt(kMbsSecondInput, read_.secondInputOffset);
  // Two-wire hosts show their mode, or no selection when it is 4 or more; other hosts always show
  // "RS485/232".
  Combo(kMbsNetwork).SetCurSel(host_.twoWire ? (read_.mode < 4 ? read_.mode : -1) : 3);
  Combo(kMbsSpeed).SetCurSel(read_.speed);
  Combo(kMbsParity).SetCurSel(read_.parity);
  Combo(kMbsVariant).SetCurSel(read_.variant);
  SetItemText(kMbsCoilRange, "(0-" + std::to_string(maxCoil_) + ")");
  SetItemText(kMbsInputRange, "(0-" + std::to_string(maxInput_) + ")");
  SetItemText(kMbsErrorReportRange, "(0=Off,1-" + std::to_string(ModbusErrorReportMax(host_)) + ")");
  // The pending flags are what the host will run with.
  CheckRadio(kMbsLinear, (pendingBitOrder_ & kNonLinearMapping) ? 1 : 0);
  Button(kMbsBitOrder).SetCheck((pendingBitOrder_ & kReversedBitOrder) != 0);
}

void CModbusDlg::Validate() {
  ModbusFields f{GetItemText(kMbsId),          GetItemText(kMbsSecondId),   GetItemText(kMbsTxDelay),
                 GetItemText(kMbsErrorTimeout), GetItemText(kMbsErrorReport), GetItemText(kMbsCoilOffset),
                 GetItemText(kMbsInputOffset),  GetItemText(kMbsSecondCoil), GetItemText(kMbsSecondInput)};
  const bool ok = ValidateModbusFields(f, host_, maxCoil_, maxInput_, edited_);
  Item(ui::IDOK).Enable(ok);
  // The second offsets can be edited only with a non-zero phantom id.
  const bool second = edited_.secondId != 0;
  Item(kMbsSecondCoil).Enable(second);
  Item(kMbsSecondInput).Enable(second);
}

void CModbusDlg::OnMappingRadio() {
  // On two-wire hosts before 1.50 the radios change neither edited_ nor any enabled state.
  if (host_.twoWire && !devicelink::VersionAtLeast(host_.version, "1.50")) return;
  // Radio 1 of the group starting at kMbsLinear is the non-linear one.
  const bool nonLinear = GetCheckedRadio(kMbsLinear) == 1;
  edited_.mapping = static_cast<uint8_t>((edited_.mapping & ~kNonLinearMapping) | (nonLinear ? kNonLinearMapping : 0));
  Item(kMbsSetup).Enable(nonLinear);
  Item(kMbsCoilOffset).Enable(!nonLinear);
  Item(kMbsInputOffset).Enable(!nonLinear);
}

void CModbusDlg::RefreshBitOrderCaption() {
  // The restart note appears only on hosts that are not two-wire, at 3.00 or later, when the
  // edited bit order differs from the one read.
  const bool later = !host_.twoWire && devicelink::VersionAtLeast(host_.version, "3.00") &&
                     ((edited_.mapping ^ read_.mapping) & kReversedBitOrder) != 0;
  SetItemText(kMbsBitOrder, later ? bitOrderCaption_ + "\n(Will take effect when host is restarted)" : bitOrderCaption_);
}

void CModbusDlg::TakeLists() {
  edited_.speed = Combo(kMbsSpeed).GetCurSel();
  edited_.parity = Combo(kMbsParity).GetCurSel();
  edited_.mode = Combo(kMbsNetwork).GetCurSel();
  // With no selection the read mode and variant are kept; speed and parity are taken as they
  // stand.
  if (edited_.mode < 0) edited_.mode = read_.mode;
  edited_.variant = Combo(kMbsVariant).GetCurSel();
  if (edited_.variant < 0) edited_.variant = read_.variant;
  edited_.mapping = static_cast<uint8_t>((edited_.mapping & ~kReversedBitOrder) |
                                         (Button(kMbsBitOrder).GetCheck() ? kReversedBitOrder : 0));
}

void CModbusDlg::OnOK() {
  // Validate refills edited_ from the current text, and OK returns early if any field is invalid.
  Validate();
  if (!Item(ui::IDOK).IsEnabled()) return;
  TakeLists();
  Write();
  EndDialog(ui::IDOK);
}

void CModbusDlg::Write() {
  // With no connection nothing is written, and OnOK still closes with OK.
  if (devicelink::CommsCheckConnected() != 0) return;
  const bool auto9 = context_.autoActionState == 9;
  const std::vector<std::string> commands = ModbusWriteCommands(read_, edited_, host_);
  BitOrderStep bitOrder = ModbusBitOrderStep(read_, edited_, pendingBitOrder_, host_, auto9);
  bool send = bitOrder.gate, restart = false;
  // Here the bit-order commands are sent only when the user agrees, and agreeing also means a
  // restart; No is the default.
  if (bitOrder.gate && bitOrder.ask == BitOrderStep::Ask::RestartToChange) {
    const bool yes = ui::MessageBox(kBitOrderRestartQuestion, "Corvane",
                                    platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2,
                                    this) == platform::kIdYes;
    if (!yes) ui::MessageBox(kBitOrderUnchangedText, "Corvane", platform::kMbOk | platform::kMbIconInformation, this);
    send = restart = yes;
  } else if (bitOrder.gate && bitOrder.ask == BitOrderStep::Ask::RestartLater) {
    restart = ui::MessageBox(kBitOrderLaterQuestion, "Corvane",
                             platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2,
                             this) == platform::kIdYes;
    if (!restart) ui::MessageBox(kBitOrderLaterText, "Corvane", platform::kMbOk | platform::kMbIconInformation, this);
  }
  WriteUnderBusyBox("Updating modbus info", 14, commands, send ? bitOrder.commands : std::vector<std::string>{},
                    "Host update error", [&](dialogs::BusyDlg* box) {
                      // The restart runs inside the busy box, only when chosen and when the
                      // context provides it.
                      if (restart && context_.restart) context_.restart(box);
                    });
}

void CModbusDlg::Setup() {
  // Hosts that are neither two-wire nor v3 get the designer; the rest get the mapping dialog.
  if (!host_.twoWire && !host_.v3) OpenDesigner();
  else OpenMapping(ModbusInterface(), ModbusDirections());
  // Clears the abort flag again once the setup window has closed.
  devicelink::CommsAbortFlag().store(0);
}

void CModbusDlg::OnTimer(int id) {
  // Timers other than the auto timer are ignored.
  if (!TakeAutoTimer(id)) return;
  if (!sysdef::ControlModes().playbackSetupFlag.load() && context_.autoActionState != 9) return;
  TakeLists();
  // read_ is replaced by a copy that differs from edited_, so Write sends every setting.
  read_ = Differing(edited_);
  Write();
  Setup();
  EndDialog(ui::IDOK);
}

}  // namespace hostcfg
