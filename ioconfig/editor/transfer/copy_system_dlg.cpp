// "Copy system" (template 153) (copy_system_dlg.h).
#include "ioconfig/editor/transfer/copy_system_dlg.h"

#include "ioconfig/editor/transfer/system_copy_rules.h"
#include "ui/interaction.h"

namespace ioconfig {

using ui::ControlKind;
using ui::Ctl;

// The two check boxes sit at x 27, indented under the name row; only the name edit and the two
// check boxes carry ids that OnInitDialog and OnOK read.
ui::DialogTemplate CopySystemDlg::MakeTemplate() {
  return ui::DialogTemplate{kCopySystemDlgId,
                            "Copy system",
                            8,
                            220,
                            130,
                            {Ctl(1104, ControlKind::Static, "System Name:", 10, 22, 60, 10),
                             Ctl(kCopySystemName, ControlKind::Edit, "", 72, 20, 138, 13),
                             Ctl(kCopySystemMap, ControlKind::CheckBox, "Copy map setting", 27, 47, 120, 10),
                             Ctl(kCopySystemRoute, ControlKind::CheckBox, "Copy route setting", 27, 63, 120, 10),
                             Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 50, 104, 50, 14),
                             Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 120, 104, 50, 14)}};
}

CopySystemDlg::CopySystemDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CCopySystemDlg") {}

bool CopySystemDlg::OnInitDialog() {
  SetItemText(kCopySystemName, proposedName);
  Button(kCopySystemMap).SetCheck(true);
  Button(kCopySystemRoute).SetCheck(true);
  // A two-wire system (type 2) keeps the route box checked but disabled, so OnOK reads copyRoute
  // as true for it.
  Item(kCopySystemRoute).Enable(systemTypeId != 2);
  return true;
}

void CopySystemDlg::OnOK() {
  CString name(GetItemText(kCopySystemName));
  // The name is checked as typed. A refusal selects the whole text and keeps the dialog open for
  // another try.
  if (SystemCopyNameTaken(user, name)) {
    ui::MessageBox("The system name already exists!", "Existing system name",
                   platform::kMbOk | platform::kMbIconWarning, this);
    Edit(kCopySystemName).SetSel(0, -1);
    Item(kCopySystemName).SetFocus();
    return;
  }
  // Trimming comes after the check: "  Pump 2 " is stored as "Pump 2".
  name.Trim();
  resultName = name.str();
  // The check states are read only on OK; Cancel leaves both fields at their defaults of true.
  copyMap = Button(kCopySystemMap).GetCheck();
  copyRoute = Button(kCopySystemRoute).GetCheck();
  EndDialog(ui::IDOK);
}

}  // namespace ioconfig
