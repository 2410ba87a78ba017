// The "Name Conflict" dialog of the template import (template_name_conflict_dlg.h).
#include "ioconfig/params/templates/template_name_conflict_dlg.h"

namespace ioconfig {

using ui::ControlKind;
using ui::Ctl;

// Repeat sits under Skip and the name edit under New Name; which of the two is enabled is set by
// OnInitDialog and the radio handlers, not here.
ui::DialogTemplate NameConflictDlg::MakeTemplate() {
  return {kNameConflictDlgId,
          "Name Conflict",
          8,
          230,
          120,
          {Ctl(-1, ControlKind::Static,
               "This template name already exists in the system.\n Please choose a new name or You can skip copying.",
               7, 7, 216, 20),
           Ctl(kConflictNewNameRadio, ControlKind::Radio, "New Name", 7, 33, 60, 10, ui::kGroup),
           Ctl(kConflictSkip, ControlKind::Radio, "Skip This Template", 7, 67, 90, 10),
           Ctl(kConflictNameEdit, ControlKind::Edit, "", 17, 46, 206, 13),
           Ctl(kConflictRepeat, ControlKind::CheckBox, "Repeat", 17, 80, 60, 10),
           Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 173, 99, 50, 14)}};
}

NameConflictDlg::NameConflictDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CNameConflictDlg") {
  On(ui::BN_CLICKED, kConflictNewNameRadio, [this] { OnNewName(); });
  On(ui::BN_CLICKED, kConflictSkip, [this] { OnSkip(); });
}

// Every opening starts on New Name with the clashing name offered and Repeat cleared and disabled.
// It also resets choice and repeat, so answers left from an earlier conflict do not carry over.
bool NameConflictDlg::OnInitDialog() {
  Button(kConflictRepeat).SetCheck(false);
  Item(kConflictRepeat).Enable(false);
  CheckRadio(kConflictNewNameRadio, 0);
  Item(kConflictNameEdit).Enable(true);
  SetItemText(kConflictNameEdit, name.str());
  choice = kConflictNewName;
  repeat = false;
  FocusWholeName();
  return true;
}

// The name offered is the one that clashed: typing replaces it whole.
void NameConflictDlg::FocusWholeName() {
  Item(kConflictNameEdit).SetFocus();
  Edit(kConflictNameEdit).SetSel(0, -1);
}

// Clearing Repeat here means a tick made while Skip was chosen cannot survive a switch back to New
// Name.
void NameConflictDlg::OnNewName() {
  Button(kConflictRepeat).SetCheck(false);
  Item(kConflictRepeat).Enable(false);
  Item(kConflictNameEdit).Enable(true);
  FocusWholeName();
}

// Repeat is cleared each time Skip is picked, so skipping all further conflicts needs a fresh
// tick.
void NameConflictDlg::OnSkip() {
  Item(kConflictNameEdit).Enable(false);
  Button(kConflictRepeat).SetCheck(false);
  Item(kConflictRepeat).Enable(true);
}

// The radio's state, not the handlers, decides the answer. New Name always returns repeat false
// with the trimmed text in name, while Skip leaves name as it came in.
void NameConflictDlg::OnOK() {
  if (Button(kConflictNewNameRadio).GetCheck()) {
    choice = kConflictNewName;
    repeat = false;
    CString typed = GetItemText(kConflictNameEdit);
    typed.Trim();
    name = typed;
  } else {
    choice = kConflictSkipTemplate;
    repeat = Button(kConflictRepeat).GetCheck();
  }
  EndDialog(ui::IDOK);
}

}  // namespace ioconfig
