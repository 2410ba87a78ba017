/*
 * Shows one system's radio compliance choices in seven combo boxes and passes each selection to
 * RadioComplianceModel, which holds every list and index. The constructor routes each combo's
 * selection events to Choose. OnInitDialog opens the model and fills all combos. Choose refills
 * them when a choice rebuilds dependent lists, and enables the save button on the first real
 * change. The save button runs the model's Save and closes the dialog according to its result.
 */
#include "ioconfig/settings/radio_compliance_dlg.h"

#include <string>
#include <vector>

#include "ioconfig/settings/design_layout.h"
#include "ui/interaction.h"

namespace ioconfig::settings {
namespace {

// Redraw is off while the combo is emptied and refilled, so it repaints once. `selected` is the
// model's index, which is -1 where its list is empty.
void Fill(ui::ComboCtrl combo, const std::vector<std::string>& texts, int selected) {
  combo.SetRedraw(false);
  combo.ResetContent();
  for (const std::string& text : texts) combo.AddString(text);
  combo.SetCurSel(selected);
  combo.SetRedraw(true);
}

}  // namespace

// Five rows in pixels, every control 20 high. No default button: Enter is
// then the OK command, which closes without saving.
ui::DialogTemplate RadioComplianceDlg::MakeTemplate() {
  using ui::ControlKind;
  using ui::Ctl;
  ui::DialogTemplate t{157, "Radio Compliance", 8, 410, 260, {
      Ctl(1341, ControlKind::Static, "Region", 20, 20, 60, 20),
      Ctl(kRcRegion, ControlKind::Combo, "", 80, 20, 120, 20),
      Ctl(1363, ControlKind::Static, "Band", 210, 20, 40, 20),
      Ctl(kRcBand, ControlKind::Combo, "", 250, 20, 140, 20),
      Ctl(1346, ControlKind::Static, "Channel:", 20, 60, 60, 20),
      Ctl(kRcChannel, ControlKind::Combo, "", 80, 60, 120, 20),
      Ctl(1347, ControlKind::Static, "Offset:", 210, 60, 40, 20),
      Ctl(kRcOffset, ControlKind::Combo, "", 250, 60, 140, 20),
      Ctl(1343, ControlKind::Static, "Frequency:", 20, 100, 60, 20),
      Ctl(kRcFrequency, ControlKind::Combo, "", 80, 100, 310, 20),
      Ctl(1344, ControlKind::Static, "Max Power:", 20, 140, 60, 20),
      Ctl(kRcPower, ControlKind::Combo, "", 80, 140, 310, 20),
      Ctl(1345, ControlKind::Static, "Netword ID:", 20, 180, 60, 20),
      Ctl(kRcNetwork, ControlKind::Combo, "", 80, 180, 310, 20),
      Ctl(kRcSave, ControlKind::PushButton, "OK", 230, 225, 75, 23),
      Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 315, 225, 75, 23)}};
  t.pixels = true;
  return t;
}

RadioComplianceDlg::RadioComplianceDlg(int systemId, sqlite3* user, sqlite3* catalogue, ui::Dialog* parent)
    : Dialog(MakeTemplate(), parent, "CRadioComplianceDlg"), model_(systemId, user, catalogue) {
  // Both selection change and close-up call Choose for the same combo. The second call, with the
  // same index, changes nothing, because the model's Choose calls reject the index they already
  // hold.
  for (int id : {kRcRegion, kRcBand, kRcChannel, kRcOffset, kRcFrequency, kRcPower, kRcNetwork}) {
    On(ui::CBN_SELCHANGE, id, [this, id] { Choose(id); });
    On(ui::CBN_CLOSEUP, id, [this, id] { Choose(id); });
  }
  On(ui::BN_CLICKED, kRcSave, [this] { OnSave(); });
}

bool RadioComplianceDlg::OnInitDialog() {
  PlaceAtDesignWidths(*this);
  // The frequency list is long: its dropped list shows what fits in 200 pixels.
  Combo(kRcFrequency).SetDroppedHeight(200);
  model_.Open();
  ShowLists();
  // Save stays disabled until Choose reports a real change, so opening and closing without
  // touching a combo offers nothing to save.
  Item(kRcSave).Enable(false);
  return true;
}

void RadioComplianceDlg::ShowLists() {
  Fill(Combo(kRcRegion), model_.RegionTexts(), model_.RegionIndex());
  Fill(Combo(kRcBand), model_.BandTexts(), model_.BandIndex());
  Fill(Combo(kRcChannel), model_.ChannelTexts(), model_.ChannelIndex());
  Fill(Combo(kRcOffset), model_.OffsetTexts(), model_.OffsetIndex());
  Fill(Combo(kRcFrequency), model_.FrequencyTexts(), model_.FrequencyIndex());
  Fill(Combo(kRcPower), model_.PowerTexts(), model_.PowerIndex());
  Fill(Combo(kRcNetwork), model_.NetworkTexts(), model_.NetworkIndex());
}

void RadioComplianceDlg::Choose(int id) {
  const int index = Combo(id).GetCurSel();
  bool changed = false;
  bool relist = false;
  // Region, band, channel and offset rebuild lists that other combos show, so only these ask for a
  // relist. Frequency, power and network move just their own index.
  switch (id) {
    case kRcRegion: relist = changed = model_.ChooseRegion(index); break;
    case kRcBand: relist = changed = model_.ChooseBand(index); break;
    case kRcChannel: relist = changed = model_.ChooseChannel(index); break;
    case kRcOffset: relist = changed = model_.ChooseOffset(index); break;
    case kRcFrequency: changed = model_.ChooseFrequency(index); break;
    case kRcPower: changed = model_.ChoosePower(index); break;
    case kRcNetwork: changed = model_.ChooseNetwork(index); break;
    default: break;
  }
  if (relist) ShowLists();
  if (changed) Item(kRcSave).Enable(true);
}

void RadioComplianceDlg::OnSave() {
  switch (model_.Save()) {
    case RadioComplianceModel::SaveResult::kSaved: EndDialog(ui::IDOK); break;
    // The model has already reported the failure and cleared its changed flag, so the dialog
    // closes as if cancelled.
    case RadioComplianceModel::SaveResult::kFailed: EndDialog(ui::IDCANCEL); break;
    // Some saved list has no chosen entry: the dialog stays open and nothing was written.
    case RadioComplianceModel::SaveResult::kIncomplete:
      ui::MessageBox("The catalogue offers no complete radio setting for this region; nothing was saved.",
                     "Radio Compliance", platform::kMbOk | platform::kMbIconError, this);
      break;
  }
}

bool EditRadioCompliance(int systemId, sqlite3* user, sqlite3* catalogue) {
  RadioComplianceDlg dlg(systemId, user, catalogue);
  dlg.DoModal();
  // Changed() is read however the dialog closed, so a choice made and then cancelled still returns
  // true.
  return dlg.Changed();
}

}  // namespace ioconfig::settings
