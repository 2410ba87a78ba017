/*
 * Lays out the Host Configurations dialog in pixels and connects it to HostConfigModel and, when
 * the state says two-wire, to TwoWireSettings. OnInitDialog puts the model's state into the
 * controls. Lists marked as batched get their remaining entries through posted ContinueFill calls.
 * A change to a list, box or offset enables OK. OK reads the controls into HostConfigEntries, lets
 * the model validate them, and hands the two-wire statement to the model's save with the rest.
 * `modified` tells the caller whether that save succeeded. The request members must be set before
 * DoModal.
 */
#include "ioconfig/settings/host_config_dlg.h"

#include "configdb/sql_helpers.h"
#include "ioconfig/settings/host_config_ids.h"
#include "platform/message_box.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

using ui::ControlKind;
using ui::Ctl;

constexpr const char* kCaption = "Host Configurations";
// Entries a large list gains per turn of the UI thread's queue.
constexpr int kFillBatch = 2000;
constexpr int kListHeight = 22;

// A label, its drop-down list and, when it has one, its range label.
void AddRow(ui::DialogTemplate& t, int labelId, const char* label, int labelWidth, int listId, int listWidth,
            int rangeId, int x, int y) {
  // The list starts 2 pixels after its label, and the range label 6 pixels after the list. For
  // Host ID (x 12, label 70, list 60) the list starts at 84 and the range label at 148.
  t.controls.push_back(Ctl(labelId, ControlKind::Static, label, x, y + 3, labelWidth, 16));
  t.controls.push_back(Ctl(listId, ControlKind::Combo, "", x + labelWidth + 2, y, listWidth, kListHeight));
  // A rangeId of 0 means no range label, as for Speed and Parity.
  if (rangeId != 0) {
    t.controls.push_back(Ctl(rangeId, ControlKind::Static, "", x + labelWidth + listWidth + 6, y + 3, 80, 16));
  }
}

void AddOffset(ui::DialogTemplate& t, int labelId, const char* label, int editId, int x, int y) {
  t.controls.push_back(Ctl(labelId, ControlKind::Static, label, x, y + 3, 140, 16));
  t.controls.push_back(Ctl(editId, ControlKind::Edit, "", x + 142, y, 72, 21));
}

void AddTwoWireRow(ui::DialogTemplate& t, int labelId, const char* label, int listId, int y) {
  t.controls.push_back(Ctl(labelId, ControlKind::Static, label, 484, y, 134, 22));
  t.controls.push_back(Ctl(listId, ControlKind::Combo, "", 620, y, 84, kListHeight));
}

}  // namespace

ui::DialogTemplate HostConfigDlg::MakeTemplate() {
  ui::DialogTemplate t{kHostConfigDlgId, kCaption, 8, 720, 420, {}};
  // The coordinates here are pixels, not dialog units.
  t.pixels = true;
  auto& c = t.controls;
  // The network ids and offsets, side by side.
  c.push_back(Ctl(kHcNetworkGroup, ControlKind::GroupBox, "Network ID", 4, 4, 232, 98));
  AddRow(t, kHcHostIdLabel, "Host ID", 70, kHcHostId, 60, kHcHostIdRange, 12, 22);
  AddOffset(t, kHcCoilLabel, "Coil offset : (0-7680)", kHcCoil, 12, 48);
  AddOffset(t, kHcInputLabel, "Input offset : (0-7680)", kHcInput, 12, 73);
  c.push_back(Ctl(kHcSecondGroup, ControlKind::GroupBox, "Second Network ID", 240, 4, 232, 98));
  AddRow(t, kHcSecondIdLabel, "Second ID", 70, kHcSecondId, 60, kHcSecondIdRange, 248, 22);
  AddOffset(t, kHcCoil2Label, "Coil offset : (0-7680)", kHcCoil2, 248, 48);
  AddOffset(t, kHcInput2Label, "Input offset : (0-7680)", kHcInput2, 248, 73);
  // The controller interface.
  c.push_back(Ctl(kHcControllerGroup, ControlKind::GroupBox, "Controller Interface", 4, 106, 468, 70));
  AddRow(t, kHcSpeedLabel, "Speed", 60, kHcSpeed, 100, 0, 12, 124);
  AddRow(t, kHcParityLabel, "Parity", 60, kHcParity, 100, 0, 12, 149);
  AddRow(t, kHcTxDelayLabel, "Tx Delay", 86, kHcTxDelay, 56, kHcTxDelayRange, 248, 124);
  AddRow(t, kHcTimeOutLabel, "Error Time Out", 86, kHcTimeOut, 56, kHcTimeOutRange, 248, 149);
  // The options: the lists on the left, the switches on the right.
  c.push_back(Ctl(kHcOptionsGroup, ControlKind::GroupBox, "Options", 4, 180, 468, 166));
  const struct {
    int label, list, range, y;
    const char* text;
  } options[] = {{kHcRefreshLabel, kHcRefresh, kHcRefreshRange, 198, "Refresh Remotes"},
                 {kHcDoutLabel, kHcDout, kHcDoutRange, 246, "Dout Delay"},
                 {kHcPeriodLabel, kHcPeriod, kHcPeriodRange, 294, "Maximum Period"}};
  // Each option row has its label and list on one line and a range label 24 pixels below, spanning
  // both.
  for (const auto& o : options) {
    c.push_back(Ctl(o.label, ControlKind::Static, o.text, 12, o.y + 3, 100, 16));
    c.push_back(Ctl(o.list, ControlKind::Combo, "", 114, o.y, 110, kListHeight));
    c.push_back(Ctl(o.range, ControlKind::Static, "", 12, o.y + 24, 212, 16));
  }
  const struct {
    int id;
    const char* text;
  } boxes[] = {{kHcHiResBattery, "Use Hi-Res Battery for Refresh"},
               {kHcNoTotaliserLog, "Disable Totaliser Logging"},
               {kHcNoEventLog, "Disable Event Logging"},
               {kHcDinPeriods, "Report non-DCP Digital Input Periods"},
               {kHcReverseBits, "Reverse Bit Order for Register Reports"}};
  // The boxes stack 24 pixels apart from 198: 198, 222, 246, 270 and 294.
  int y = 198;
  for (const auto& b : boxes) {
    c.push_back(Ctl(b.id, ControlKind::CheckBox, b.text, 230, y, 240, 20));
    y += 24;
  }
  // Kept for the settings' sake, never shown.
  c.push_back(Ctl(kHcProtocolLabel, ControlKind::Static, "Protocol", 12, 330, 60, 16, ui::kHidden));
  c.push_back(Ctl(kHcProtocol, ControlKind::Combo, "", 80, 327, 130, kListHeight, ui::kHidden));
  // The errors-report list sits in the same place as Protocol; both stay hidden.
  c.push_back(Ctl(kHcErrorsReportId, ControlKind::Combo, "", 80, 327, 130, kListHeight, ui::kHidden));
  c.push_back(Ctl(kHcPlaybackGroup, ControlKind::GroupBox, "Playback", 230, 318, 200, 28, ui::kHidden));
  c.push_back(Ctl(kHcPlayback, ControlKind::CheckBox, "Playback Card Installed", 238, 322, 180, 20, ui::kHidden));
  // The two-wire group.
  c.push_back(Ctl(kTwGroup, ControlKind::GroupBox, "Two Wire Advance Settings", 478, 10, 234, 330));
  AddTwoWireRow(t, kTwMaxRtuLabel, "Maximum RTU ID:", kTwMaxRtu, 30);
  AddTwoWireRow(t, kTwSlotsLabel, "Comm Slots:", kTwSlots, 65);
  AddTwoWireRow(t, kTwBitWidthLabel, "Comm Bit Width:", kTwBitWidth, 100);
  c.push_back(Ctl(kTwClearLabel, ControlKind::Static, "Clear Input after", 484, 128, 134, 16));
  c.push_back(Ctl(kTwClearLabel2, ControlKind::Static, "RTUs absent (Minutes)", 484, 145, 134, 16));
  c.push_back(Ctl(kTwClearDelay, ControlKind::Combo, "", 620, 135, 84, kListHeight));
  AddTwoWireRow(t, kTwStaggerLabel, "Stagger Outputs:", kTwStagger, 170);
  AddTwoWireRow(t, kTwRateLabel, "Stagger Rate (Seconds):", kTwRate, 205);
  AddTwoWireRow(t, kTwTripCurrentLabel, "Trip Current (mA):", kTwTripCurrent, 240);
  AddTwoWireRow(t, kTwTripPeriodLabel, "Trip Period (Seconds):", kTwTripPeriod, 275);
  c.push_back(Ctl(kTwRestore, ControlKind::PushButton, "Restore Defaults", 540, 310, 112, 23));
  c.push_back(Ctl(kHcOk, ControlKind::DefPushButton, "OK", 178, 355, 75, 23));
  c.push_back(Ctl(kHcCancel, ControlKind::PushButton, "Cancel", 466, 355, 75, 23));
  return t;
}

HostConfigDlg::HostConfigDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CHostConfigDlg") {
  On(ui::BN_CLICKED, kHcOk, [this] { OnSave(); });
  On(ui::BN_CLICKED, kHcCancel, [this] { OnCancel(); });
  // Every box, including the hidden Playback, passes 0, which matches no pending fill and only
  // enables OK.
  for (int id : {kHcHiResBattery, kHcNoTotaliserLog, kHcNoEventLog, kHcDinPeriods, kHcReverseBits, kHcPlayback}) {
    On(ui::BN_CLICKED, id, [this] { OnSettingChanged(0); });
  }
  // kTwStagger is not in this list; its own handlers below also update the rate controls.
  for (int id : {kHcHostId, kHcSecondId, kHcProtocol, kHcSpeed, kHcParity, kHcTxDelay, kHcTimeOut, kHcErrorsReportId,
                 kHcRefresh, kHcDout, kHcPeriod, kTwMaxRtu, kTwSlots, kTwBitWidth, kTwClearDelay, kTwRate,
                 kTwTripCurrent, kTwTripPeriod}) {
    // Both a picked entry and typed text mark the list as chosen, so a running fill will not
    // replace its selection.
    On(ui::CBN_SELCHANGE, id, [this, id] { OnSettingChanged(id); });
    On(ui::CBN_EDITCHANGE, id, [this, id] { OnSettingChanged(id); });
  }
  // The offsets are written by OK, so their changes count too.
  for (int id : {kHcCoil, kHcInput, kHcCoil2, kHcInput2}) On(ui::EN_CHANGE, id, [this] { OnSettingChanged(0); });
  // Closing the drop-down acts only when the position really changed, while a selection change
  // always enables OK.
  On(ui::CBN_CLOSEUP, kTwStagger, [this] { OnStaggerChanged(); });
  On(ui::CBN_SELCHANGE, kTwStagger, [this] {
    OnStaggerChanged();
    Item(kHcOk).Enable(true);
  });
  On(ui::BN_CLICKED, kTwRestore, [this] { OnRestoreDefaults(); });
}

bool HostConfigDlg::OnInitDialog() {
  // The model is built from the members the caller set before DoModal.
  model_ = std::make_unique<HostConfigModel>(HostConfigRequest{user, catalogue, systemId, busType, systemTypeId});
  const HostConfigState state = model_->Load(kCaption);
  ApplyState(state);
  // The two-wire lists are filled after the host lists and before OK is disabled below, so the
  // enable from OpenTwoWire's stagger check is undone.
  if (state.twoWire) OpenTwoWire();
  // Setting the offsets' texts raised their change notes: the dialog opens unchanged.
  Item(kHcOk).Enable(false);
  modified = false;
  // The remaining entries of large lists arrive through queued calls once the dialog is running.
  if (!fills_.empty()) Post([this] { ContinueFill(); });
  return true;
}

void HostConfigDlg::ApplyState(const HostConfigState& state) {
  SetCaption(state.caption);
  Resize(state.width, state.height);
  PlaceButtons(state.width);
  for (const HostListState& list : state.lists) {
    // Entries later reads back exactly these lists.
    listIds_.push_back(list.listId);
    ui::ComboCtrl combo = Combo(list.listId);
    combo.ResetContent();
    for (const std::string& entry : list.entries) combo.AddString(entry);
    combo.SetCurSel(list.selected);
    // A batched list starts with the entries the state already holds; ContinueFill adds the rest
    // later.
    if (list.batches) fills_.push_back({list.listId, *list.batches});
  }
  for (const auto& [id, ticked] : state.boxes) Button(id).SetCheck(ticked);
  for (const auto& [id, text] : state.texts) SetItemText(id, text);
  for (int id : state.disabled) Item(id).Enable(false);
  for (int id : state.hidden) Item(id).Show(false);
  Button(kHcPlayback).SetCheck(state.playback);
}

void HostConfigDlg::PlaceButtons(int width) {
  // The buttons are 75 pixels wide, centred near 30% and 70% of the width. At 720 pixels, OK
  // starts at 216 - 38 = 178 and Cancel at 504 - 38 = 466, the template's places.
  Item(kHcOk).Move({width * 3 / 10 - 38, 355, width * 3 / 10 - 38 + 75, 378});
  Item(kHcCancel).Move({width * 7 / 10 - 38, 355, width * 7 / 10 - 38 + 75, 378});
}

void HostConfigDlg::OpenTwoWire() {
  twoWire_ = std::make_unique<TwoWireSettings>(user, catalogue, systemId);
  // A failed Open is reported, and the dialog still fills whatever lists Lists returns.
  if (!twoWire_->Open()) configdb::ReportError("Errors occurred, no changes commited to database. ", 1, __FILE__, __LINE__);
  for (const TwoWireList& list : twoWire_->Lists()) {
    // A list marked not present keeps its template content and is left out of TwoWireSelections.
    if (!list.present) continue;
    ui::ComboCtrl combo = Combo(list.listId);
    combo.ResetContent();
    for (const std::string& entry : list.entries) combo.AddString(entry);
    combo.SetCurSel(list.selected);
  }
  // Forgetting first makes OnStaggerChanged treat the loaded position as a change, so the rate
  // label and list are enabled to match it. The second Forget clears what that call remembered.
  stagger_.Forget();
  OnStaggerChanged();
  stagger_.Forget();
}

void HostConfigDlg::ContinueFill() {
  // A queued call can arrive after the dialog has closed; then there is no window to fill.
  if (!HasWindow()) return;
  for (auto it = fills_.begin(); it != fills_.end();) {
    ui::ComboCtrl combo = Combo(it->listId);
    // Each turn adds up to kFillBatch entries to every pending list. A list of 5000 entries needs
    // three turns: 2000, 2000 and 1000.
    for (const std::string& entry : it->fill.NextBatch(kFillBatch)) combo.AddString(entry);
    if (!it->fill.Done()) {
      ++it;
      continue;
    }
    // When the list is complete, the loaded value is selected, unless the user has already picked
    // one.
    if (!it->chosen) combo.SetCurSel(static_cast<int>(it->fill.CurrentIndex()));
    it = fills_.erase(it);
  }
  if (!fills_.empty()) Post([this] { ContinueFill(); });
}

// With no pending fills, a queued ContinueFill adds nothing and queues no further call.
void HostConfigDlg::StopFill() { fills_.clear(); }

void HostConfigDlg::OnCancel() {
  StopFill();
  EndDialog(ui::IDCANCEL);
}

void HostConfigDlg::OnSettingChanged(int listId) {
  for (PendingFill& pending : fills_) {
    // Only the matching list is marked. Boxes and offsets pass 0 and mark none.
    if (pending.listId == listId) pending.chosen = true;
  }
  Item(kHcOk).Enable(true);
}

HostConfigEntries HostConfigDlg::Entries() const {
  HostConfigEntries entries;
  for (int id : listIds_) {
    const ui::ComboCtrl combo = Combo(id);
    const int selected = combo.GetCurSel();
    entries.selections[id] = selected;
    // A list with no selection gives -1 and an empty text.
    entries.texts[id] = selected >= 0 ? combo.GetItemText(selected) : std::string();
  }
  // The offsets are taken as typed; Validate decides whether they are acceptable.
  for (int id : {kHcCoil, kHcInput, kHcCoil2, kHcInput2}) entries.texts[id] = GetItemText(id);
  for (int id : {kHcHiResBattery, kHcNoTotaliserLog, kHcNoEventLog, kHcDinPeriods, kHcReverseBits}) {
    entries.boxes[id] = Button(id).GetCheck();
  }
  entries.playback = Button(kHcPlayback).GetCheck();
  return entries;
}

std::map<int, int> HostConfigDlg::TwoWireSelections() const {
  std::map<int, int> selections;
  if (!twoWire_) return selections;
  for (const TwoWireList& list : twoWire_->Lists()) {
    if (list.present) selections[list.listId] = Combo(list.listId).GetCurSel();
  }
  return selections;
}

void HostConfigDlg::OnSave() {
  const HostConfigEntries entries = Entries();
  if (const std::optional<HostFieldFailure> failure = model_->Validate(entries)) {
    ui::MessageBox(failure->message, failure->caption, platform::kMbOk | platform::kMbIconWarning, this);
    Item(failure->focusId).SetFocus();
    return;
  }
  std::vector<BoundStatement> more;
  // The two-wire statement goes into the same model Save as the host settings.
  if (twoWire_) more.push_back(twoWire_->SaveStatement(TwoWireSelections()));
  // Entries were read above, so a list still being filled saves the selection it had then.
  StopFill();
  // A failed change was undone and reported: the opener is told nothing changed.
  modified = model_->Save(entries, more);
  EndDialog(modified ? ui::IDOK : ui::IDCANCEL);
}

void HostConfigDlg::OnStaggerChanged() {
  const int position = Combo(kTwStagger).GetCurSel();
  // A position equal to the remembered one changes nothing and leaves OK as it is.
  if (!stagger_.Changed(position)) return;
  Item(kHcOk).Enable(true);
  const bool rate = TwoWireSettings::StaggerRateEnabled(position);
  Item(kTwRateLabel).Enable(rate);
  Item(kTwRate).Enable(rate);
}

void HostConfigDlg::OnRestoreDefaults() {
  if (ui::MessageBox("Are you sure to restore all settings to default value?", "Restore",
                     platform::kMbYesNo | platform::kMbDefButton2, this) != ui::IDYES) {
    return;
  }
  // Without two-wire settings, confirming does nothing.
  if (!twoWire_) return;
  for (const auto& [listId, index] : twoWire_->Defaults()) {
    const TwoWireList* list = twoWire_->Find(listId);
    // Lists that are unknown, not present or without a default index (negative) keep their
    // selection.
    if (list == nullptr || !list->present || index < 0) continue;
    Combo(listId).SetCurSel(index);
    // For a list flagged `option`, OnStaggerChanged runs so the rate controls follow the restored
    // position.
    if (list->option) OnStaggerChanged();
  }
}

bool RunHostConfiguration(const HostConfigRequest& request, ui::Dialog* parent) {
  HostConfigDlg dlg(parent);
  // The request is copied into the members before DoModal because OnInitDialog builds the model
  // from them.
  dlg.systemTypeId = request.systemTypeId;
  dlg.user = request.user;
  dlg.catalogue = request.catalogue;
  dlg.systemId = request.systemId;
  dlg.busType = request.busType;
  dlg.DoModal();
  return dlg.modified;
}

}  // namespace ioconfig
