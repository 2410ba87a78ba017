/*
 * Builds a small modal dialog for picking one entry from a combo filled with the caller's choices.
 * Outside Elgal mode it also shows the chosen entry's name, read-only, beside the combo. The
 * caller fills the public fields before the dialog opens. OnInitDialog fills the combo and, in
 * Elgal mode, hides the name and widens the combo up to OK. Each selection change reruns ShowName,
 * and OnOK stores the selected choice's value in chosenValue.
 */
#include "hostcfg/edit_list_name_dlg.h"

namespace hostcfg {

using ui::ControlKind;
using ui::Ctl;

ui::DialogTemplate EditListNameDlg::MakeTemplate() {
  ui::DialogTemplate t{kEditListDlgId, "Edit I/O", 8, 230, 62, {}};
  t.controls = {
      Ctl(kEditListLabel, ControlKind::Static, "", 7, 5, 100, 10),
      Ctl(kEditListChoice, ControlKind::Combo, "", 7, 16, 60, 13, ui::kVScroll),
      Ctl(kEditListNameLabel, ControlKind::Static, "Name:", 74, 18, 24, 10),
      Ctl(kEditListName, ControlKind::Edit, "", 100, 16, 123, 13, ui::kReadOnly),
      Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 117, 41, 50, 14),
      Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 173, 41, 50, 14),
  };
  return t;
}

EditListNameDlg::EditListNameDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "EditListNameDlg") {
  On(ui::CBN_SELCHANGE, kEditListChoice, [this] { ShowName(); });
}

bool EditListNameDlg::OnInitDialog() {
  SetCaption(caption);
  ui::ComboCtrl combo = Combo(kEditListChoice);
  for (const EditChoice& c : choices) combo.AddString(c.text);
  // An out-of-range current falls back to the first entry: current 5 with 3 choices selects entry
  // 0.
  combo.SetCurSel(current >= 0 && current < static_cast<int>(choices.size()) ? current : 0);
  if (elgal) {
    // No names: the combo takes their room and OK moves up beside it.
    Item(kEditListName).Show(false);
    Item(kEditListNameLabel).Show(false);
    ui::Rect r = Item(kEditListChoice).GetRect();
    const ui::Rect ok = Item(ui::IDOK).GetRect();
    r.right = ok.left - 6;
    Item(kEditListChoice).Move(r);
    Item(ui::IDOK).Move(ui::Rect{ok.left, r.top, ok.right, r.top + ok.Height()});
    SetItemText(kEditListLabel, relay ? "Elgal Relay" : "Elgal Din");
  }
  ShowName();
  return true;
}

void EditListNameDlg::ShowName() {
  const int at = Combo(kEditListChoice).GetCurSel();
  // Entry 0 never shows a name, nor does any entry past the end of names, so the field is left
  // blank for them.
  const bool named = !elgal && at > 0 && at < static_cast<int>(names.size());
  SetItemText(kEditListName, named ? names[static_cast<std::size_t>(at)] : std::string());
}

void EditListNameDlg::OnOK() {
  const int at = Combo(kEditListChoice).GetCurSel();
  chosenValue = at >= 0 && at < static_cast<int>(choices.size()) ? choices[static_cast<std::size_t>(at)].value : 0;
  EndDialog(ui::IDOK);
}

}  // namespace hostcfg
