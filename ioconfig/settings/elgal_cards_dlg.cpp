/*
 * Runs the card-slot dialog. OnInitDialog builds an ElgalSlots model from the members and fills an
 * eight-row list from it. A double click prompts for a card type, asks before dropping a mapped
 * card's mapping, and records the choice in the model and the list only. OK saves every slot as
 * one change and sets `modified`. Cancel just closes, so the pending choices are dropped with the
 * model.
 */
#include "ioconfig/settings/elgal_cards_dlg.h"

#include <string>

#include "configdb/sql_helpers.h"
#include "dialogs/prompt_dlg.h"
#include "platform/message_box.h"
#include "ui/interaction.h"

namespace ioconfig {

using ui::ControlKind;
using ui::Ctl;

ui::DialogTemplate ElgalCardsDlg::MakeTemplate() {
  ui::DialogTemplate t{kElgalCardsDlgId, "Config Elgal Cards", 8, 186, 160, {}};
  t.controls.push_back(Ctl(kElgalSlotList, ControlKind::ReportList, "", 8, 8, 170, 122, ui::kSingleSelect | ui::kShowSelAlways));
  t.controls.push_back(Ctl(kElgalOk, ControlKind::DefPushButton, "OK", 36, 138, 50, 14));
  t.controls.push_back(Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 100, 138, 50, 14));
  return t;
}

// The double-click handler answers the notification with 0.
ElgalCardsDlg::ElgalCardsDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CElgalCardsDlg") {
  OnNotify(ui::NM_DBLCLK, kElgalSlotList, [this](ui::Notify& n) {
    OnSlotDoubleClick(n.item);
    n.result = 0;
  });
  On(ui::BN_CLICKED, kElgalOk, [this] { OnSaveSlots(); });
}

bool ElgalCardsDlg::OnInitDialog() {
  // user, catalogue and systemId must be set before DoModal, because the model is built from them
  // here; EditElgalCardSlots sets them.
  slots_ = std::make_unique<ElgalSlots>(user, catalogue, systemId);
  slots_->Load();
  ui::ReportCtrl list = Report(kElgalSlotList);
  list.SetGridLines(true);
  list.InsertColumn(0, "Card");
  list.InsertColumn(1, "Card Type");
  list.SetColumnWidthsFromClient({50, 50});
  for (int slot = 1; slot <= kElgalSlots; ++slot) {
    list.InsertItem(slot - 1, "Card " + std::to_string(slot));
    list.SetItemText(slot - 1, 1, slots_->TypeOf(slot));
  }
  // OK stays disabled until a choice has been recorded, so an untouched dialog can only be left.
  Item(kElgalOk).Enable(false);
  modified = false;
  return true;
}

void ElgalCardsDlg::OnSlotDoubleClick(int row) {
  // A double click outside the rows (a negative item) is ignored. Row 0 is slot 1.
  if (row < 0 || row >= kElgalSlots) return;
  const int slot = row + 1;
  dialogs::PromptDlg prompt(this);
  prompt.prompt = "Please select the card:";
  prompt.caption = "Card " + std::to_string(slot);
  prompt.choices = slots_->Choices();
  prompt.defaultText = slots_->TypeOf(slot);
  prompt.DoModal();
  CString answer(prompt.choiceText);
  answer.Trim(" ");
  // An empty or all-blank answer changes nothing. Choosing "Empty slot" is how a slot is cleared,
  // since ChosenType maps it to "".
  if (answer.IsEmpty()) return;
  const std::string type = ElgalSlots::ChosenType(answer.str());
  // The warning is shown only when NeedsMappingQuestion says the mapping would be lost. Any answer
  // other than Yes keeps the slot's current type.
  if (slots_->NeedsMappingQuestion(slot, type) &&
      ui::MessageBox("This card has been mapped, all mapped info will be lost if the card type been changed. "
                     "\r\nDo you really want to change the card?",
                     "Change Card Type", platform::kMbYesNo | platform::kMbIconWarning, this) != ui::IDYES) {
    return;
  }
  slots_->Choose(slot, type);
  Report(kElgalSlotList).SetItemText(row, 1, type);
  Item(kElgalOk).Enable(true);
}

void ElgalCardsDlg::OnSaveSlots() {
  bool changed = false;
  // A failed change was undone and reported; the opener is told nothing changed.
  if (!slots_->Save(&changed)) {
    configdb::ReportError("Errors occurred, no changes commited to database. ", 1, __FILE__, __LINE__);
  }
  // Stays false when the save failed, and also when it succeeded but wrote no row.
  modified = changed;
  EndDialog(ui::IDOK);
}

bool EditElgalCardSlots(sqlite3* user, sqlite3* catalogue, int systemId, ui::Dialog* parent) {
  ElgalCardsDlg dlg(parent);
  dlg.user = user;
  dlg.catalogue = catalogue;
  dlg.systemId = systemId;
  dlg.DoModal();
  return dlg.modified;
}

}  // namespace ioconfig
