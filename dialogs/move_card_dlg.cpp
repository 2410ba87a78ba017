/*
 * A radio choice of up to eight options, labelled as card slots by default. The caller sets the
 * caption, group title, texts, optionCount and selection. OnInitDialog relabels the options and
 * hides the unused ones. OnOK copies the bound radio value back into selection and sets changed
 * only when it moved.
 */
#include "dialogs/move_card_dlg.h"

#include <string>

namespace dialogs {

using ui::ControlKind;
using ui::Ctl;

ui::DialogTemplate RadioDlg::MakeTemplate() {
  ui::DialogTemplate t{434, "Move Card", 8, 150, 160, {}};
  t.controls.push_back(Ctl(kRadioGroupBox, ControlKind::GroupBox, "Move Card to:", 7, 5, 136, 126));
  // Only the first radio carries the group style, so all eight form one group behind the single
  // binding on the first.
  for (int i = 0; i < 8; ++i)
    t.controls.push_back(Ctl(kRadioOptionIds[static_cast<std::size_t>(i)], ControlKind::Radio, "Card Slot " + std::to_string(i), 16,
                             18 + 13 * i, 118, 10, i == 0 ? ui::kGroup : ui::kNoStyle));
  t.controls.push_back(Ctl(ui::IDOK, ControlKind::DefPushButton, "&OK", 16, 139, 50, 14));
  t.controls.push_back(Ctl(ui::IDCANCEL, ControlKind::PushButton, "&Cancel", 84, 139, 50, 14));
  return t;
}

RadioDlg::RadioDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "RadioDlg") {
  BindRadio(kRadioOptionIds[0], &radioValue_);
}

bool RadioDlg::OnInitDialog() {
  if (caption) SetCaption(caption);
  if (groupTitle) SetItemText(kRadioGroupBox, groupTitle);
  // optionCount is clamped to 0..8; e.g. 11 shows all eight and -1 hides them all.
  const int count = optionCount < 0 ? 0 : optionCount > 8 ? 8 : optionCount;
  // A null first text keeps every template label; otherwise each null entry keeps its own.
  if (optionTexts[0])
    for (int i = 0; i < count; ++i)
      if (const char* text = optionTexts[static_cast<std::size_t>(i)]) SetItemText(kRadioOptionIds[static_cast<std::size_t>(i)], text);
  for (int i = count; i < 8; ++i) Item(kRadioOptionIds[static_cast<std::size_t>(i)]).Show(false);
  // The incoming selection becomes the bound value, so OK with the same choice leaves changed at
  // 0.
  radioValue_ = selection;
  return true;
}

void RadioDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (radioValue_ != selection) {
    selection = radioValue_;
    changed = 1;
  }
  EndDialog(ui::IDOK);
}

}  // namespace dialogs
