// "Setup Two-Wire R.T.U." (rtu_setup_dlg.h) over the rules of
// rtu_setup_rules.h and the unit's commands of rtu_setup_exchange.h.
#include "unitsetup/twowire/rtu_setup_dlg.h"

#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/dialect.h"
#include "devicelink/link/link_state.h"
#include "devicelink/unit/rtu_id_line.h"
#include "ui/interaction.h"
#include "unitsetup/twowire/rtu_setup_exchange.h"

namespace unitsetup {

using ui::ControlKind;
using ui::Ctl;

namespace {

constexpr const char* kCaption = "Setup Two-Wire R.T.U.";
// Eight rows of two boxes, so kButtonsY is 70 + 8 × 12 + 6 = 172 and the template is 192 high.
constexpr int kRows = kRtuOutputBoxes / 2;
constexpr int kFirstRowY = 70;
constexpr int kRowPitch = 12;
constexpr int kButtonsY = kFirstRowY + kRows * kRowPitch + 6;

// The template always holds all sixteen output boxes in eight rows; LayoutOutputRows later hides
// unused rows and shrinks the dialog.
ui::DialogTemplate RtuSetupTemplate() {
  ui::DialogTemplate t{kRtuSetupDlgId, kCaption, 8, 200, kButtonsY + 20, {}};
  t.controls = {
      Ctl(4963, ControlKind::Static, "RTU ID:", 7, 9, 60, 10),
      Ctl(kRtuIdEditId, ControlKind::Edit, "", 72, 7, 36, 13),
      Ctl(kRtuIdRangeId, ControlKind::Static, "0-127", 114, 9, 60, 10),
      Ctl(kRtuCountLabelId, ControlKind::Static, "Pre-empt:", 7, 26, 60, 10),
      Ctl(kRtuCountEditId, ControlKind::Edit, "", 72, 24, 36, 13),
      Ctl(kRtuCountRangeId, ControlKind::Static, "0-255", 114, 26, 60, 10),
      Ctl(kRtuUsedIdsId, ControlKind::Static, "", 7, 42, 186, 10),
      Ctl(kRtuDetectionLabelId, ControlKind::Static, "Open-circuit detection:", 7, 57, 150, 10),
  };
  // Even boxes go in the left column at x 17 and odd ones at x 100; box 5, for example, sits at x
  // 100 in row 2, y = 70 + 2 × 12 = 94.
  for (int box = 0; box < kRtuOutputBoxes; ++box)
    t.controls.push_back(Ctl(kRtuFirstOutputId + box, ControlKind::CheckBox, "Output " + std::to_string(box + 1),
                             box % 2 == 0 ? 17 : 100, kFirstRowY + (box / 2) * kRowPitch, 70, 10));
  t.controls.push_back(Ctl(ui::IDOK, ControlKind::DefPushButton, "&Update", 88, kButtonsY, 50, 14));
  t.controls.push_back(Ctl(ui::IDCANCEL, ControlKind::PushButton, "&Close", 143, kButtonsY, 50, 14));
  return t;
}

}  // namespace

Setup2WRTUDlg::Setup2WRTUDlg(ui::Dialog* parent, RtuSetupOpening opening)
    : ui::Dialog(RtuSetupTemplate(), parent, "Setup2WRTUDlg"), opening_(std::move(opening)) {
  On(ui::EN_CHANGE, kRtuIdEditId, [this] { OnIdChanged(); });
  On(ui::EN_CHANGE, kRtuCountEditId, [this] { OnCountChanged(); });
}

bool Setup2WRTUDlg::OnInitDialog() {
  devicelink::LogText("Dialog Setup2WRTUDlg");
  // Clears the abort flag that OnCancel sets, so a previous cancel does not stop this dialog's
  // exchanges.
  devicelink::CommsAbortFlag().store(0);
  // With no identify function, or a failed identification, the close is posted to run after
  // initialisation has returned.
  if (!opening_.identify || !opening_.identify(unit_)) {
    Post([this] { EndDialog(ui::IDCANCEL); });
    return true;
  }
  // While loading_ is set, OnIdChanged and OnCountChanged ignore any EN_CHANGE that the following
  // writes to the edits raise.
  loading_ = true;
  rtuId_ = unit_.rtuId;
  SetItemInt(kRtuIdEditId, rtuId_);
  openCircuit_ = HasOpenCircuitFeature(unit_);
  // An RTUx8 edits how many ids it uses (1 to idsFitted) and keeps its own in-use mask; a plain
  // RTU edits its pre-empt value and uses mask 1, so only row 0 can be shown.
  if (unit_.rtuX8) {
    SetCaption(std::string("Setup ") + devicelink::UnitRoleName(devicelink::UnitRole::RtuX8, opening_.appearance));
    SetItemText(kRtuCountLabelId, "Num IDs to use:");
    SetItemText(kRtuCountRangeId, "1-" + std::to_string(unit_.idsFitted));
    count_ = unit_.idsInUse;
    SetItemText(kRtuIdRangeId, "0-" + std::to_string(kHighestRtuId));
    inUseMask_ = unit_.inUseMask;
  } else {
    SetCaption(std::string("Setup ") +
               devicelink::DeviceDisplayName(devicelink::DeviceType::TwoWireRtu, opening_.appearance));
    count_ = unit_.preempt;
    inUseMask_ = 1;
  }
  SetItemInt(kRtuCountEditId, count_);
  if (unit_.rtuX8) ShowUsedIds();
  // Matches the template's full eight rows, so LayoutOutputRows measures its shift from the layout
  // that actually exists.
  rowsShown_ = kRows;
  LayoutOutputRows();
  // The link session lives only inside the inner block. Any failure drops the word, and every box
  // stays unticked.
  if (openCircuit_) {
    std::optional<unsigned> word;
    {
      devicelink::LinkSession link;
      if (ReadOpenCircuitWord(link, unit_.rtuX8, word) != devicelink::LinkResult::Ok) word.reset();
    }
    if (word) {
      // Only rows whose bit is set in inUseMask_ can come out ticked.
      const std::vector<bool> ticked = TickedOutputs(*word, unit_.rtuX8, inUseMask_);
      for (int box = 0; box < kRtuOutputBoxes; ++box)
        Button(kRtuFirstOutputId + box).SetCheck(ticked[static_cast<std::size_t>(box)]);
    }
  }
  loading_ = false;
  return true;
}

void Setup2WRTUDlg::ShowUsedIds() {
  if (!unit_.rtuX8) return;
  SetItemText(kRtuUsedIdsId, UsedIdsLabel(rtuId_, count_, unit_.idsFitted, inUseMask_));
}

// The pitch is measured between box 0 and box 2, which are one row apart. Going from 8 rows to 3
// with a 12-unit pitch gives a change of 12 × (3 − 8) = −60, so both buttons move up 60 and the
// client area shrinks by 60.
void Setup2WRTUDlg::LayoutOutputRows() {
  const int rows = OutputRows(openCircuit_, inUseMask_);
  if (rows != rowsShown_) {
    const int pitch = Item(kRtuFirstOutputId + 2).GetRect().top - Item(kRtuFirstOutputId).GetRect().top;
    const int change = pitch * (rows - rowsShown_);
    for (int id : {ui::IDOK, ui::IDCANCEL}) {
      ui::Rect r = Item(id).GetRect();
      r.Offset(0, change);
      Item(id).Move(r);
    }
    const ui::Rect client = GetClientRect();
    Resize(client.Width(), client.Height() + change);
    rowsShown_ = rows;
  }
  // The detection label and each row of boxes are shown only for rows OutputRows counts. A shown
  // box is enabled only when its row's bit is set in the in-use mask.
  Item(kRtuDetectionLabelId).Show(rows > 0);
  for (int box = 0; box < kRtuOutputBoxes; ++box) {
    const int row = box / 2;
    Item(kRtuFirstOutputId + box).Show(row < rows);
    Item(kRtuFirstOutputId + box).Enable((inUseMask_ & (1 << row)) != 0);
  }
}

void Setup2WRTUDlg::OnIdChanged() {
  if (loading_) return;
  // A new id changes only the used-ids label; the mask and the rows stay as they are.
  rtuId_ = GetItemInt(kRtuIdEditId);
  ShowUsedIds();
}

void Setup2WRTUDlg::OnCountChanged() {
  if (loading_) return;
  count_ = GetItemInt(kRtuCountEditId);
  // On an RTUx8 the mask becomes the lowest count_ fitted ids. For example, fitted 0b1011 with
  // count 2 gives 0b0011, and the rows are then laid out again.
  if (unit_.rtuX8) inUseMask_ = LowestSetBits(unit_.fittedMask, count_);
  ShowUsedIds();
  LayoutOutputRows();
}

void Setup2WRTUDlg::ConnectionLost() {
  ui::MessageBox("Connection lost", kCaption, platform::kMbOk | platform::kMbIconWarning, this);
  devicelink::CommsRelease(true);
}

void Setup2WRTUDlg::OnOK() {
  const std::string idText = GetItemText(kRtuIdEditId);
  const std::string countText = GetItemText(kRtuCountEditId);
  // A refusal shows its box and leaves the dialog open with the entries as typed.
  if (const auto refusal = CheckRtuEntries(unit_, idText, countText, inUseMask_)) {
    ui::MessageBox(refusal->text, refusal->caption, platform::kMbOk | platform::kMbIconWarning, this);
    return;
  }
  RtuSettingsToStore settings;
  settings.rtuX8 = unit_.rtuX8;
  settings.rtuId = GetItemInt(kRtuIdEditId);
  settings.inUseMask = inUseMask_;
  settings.preempt = GetItemInt(kRtuCountEditId);
  settings.openCircuit = openCircuit_;
  // All sixteen boxes are read; OutputWordsOf decides which rows go into which word.
  std::vector<bool> ticked(kRtuOutputBoxes);
  for (int box = 0; box < kRtuOutputBoxes; ++box)
    ticked[static_cast<std::size_t>(box)] = Button(kRtuFirstOutputId + box).GetCheck();
  settings.outputs = OutputWordsOf(ticked, unit_.rtuX8, inUseMask_);

  bool failed = true;
  // A non-zero result leaves failed set, which leads to the lost-connection box without any send.
  if (devicelink::CommsCheckConnected() == 0) {
    if (unit_.rtuX8) {
      // The connected RTU's id and layout are updated before the store is attempted, so they
      // change even when the store then fails.
      devicelink::ConnectedRtuState& rtu = devicelink::ConnectedRtu();
      rtu.rtuId = settings.rtuId;
      rtu.layout.idsInUse = GetItemInt(kRtuCountEditId);
      rtu.layout.inUseMask = inUseMask_;
    }
    devicelink::LinkSession link;
    failed = StoreRtuSettings(link, settings) != devicelink::LinkResult::Ok;
  }
  // Even after a failure the dialog ends with IDOK, once the warning has been shown.
  if (failed) ConnectionLost();
  EndDialog(ui::IDOK);
}

void Setup2WRTUDlg::OnCancel() {
  // The raised abort flag is cleared again by the next OnInitDialog.
  devicelink::CommsAbortFlag().store(1);
  EndDialog(ui::IDCANCEL);
}

// Copies the connected RTU's stored state; the link's unit variant alone decides whether it counts
// as an RTUx8.
RtuSetupUnit IdentifiedRtu(const std::string& versionText) {
  const devicelink::ConnectedRtuState& rtu = devicelink::ConnectedRtu();
  RtuSetupUnit unit;
  unit.rtuX8 = devicelink::LinkUnitVariant() == devicelink::kVariantRtuX8;
  unit.rtuId = rtu.rtuId;
  unit.preempt = rtu.record.preempt;
  unit.idsInUse = rtu.layout.idsInUse;
  unit.idsFitted = rtu.layout.idsFitted;
  unit.inUseMask = rtu.layout.inUseMask;
  unit.fittedMask = rtu.layout.fittedMask;
  unit.versionText = versionText;
  return unit;
}

int OpenRtuSetup(ui::Dialog* parent, RtuSetupOpening opening) {
  Setup2WRTUDlg dlg(parent, std::move(opening));
  return dlg.DoModal();
}

}  // namespace unitsetup
