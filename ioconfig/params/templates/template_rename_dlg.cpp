// The "Rename" dialog of the template manager (template_rename_dlg.h).
#include "ioconfig/params/templates/template_rename_dlg.h"

#include "ioconfig/params/templates/template_edits.h"
#include "ui/interaction.h"

namespace ioconfig {

using ui::ControlKind;
using ui::Ctl;

ui::DialogTemplate TemplateRenameDlg::MakeTemplate() {
  return {kRenameDlgId,
          "Rename",
          8,
          250,
          78,
          {Ctl(-1, ControlKind::Static, "Template Name:", 7, 9, 60, 10),
           Ctl(kRenameName, ControlKind::Edit, "", 70, 7, 173, 13),
           Ctl(-1, ControlKind::Static, "Description:", 7, 29, 60, 10),
           Ctl(kRenameDescription, ControlKind::Edit, "", 70, 27, 173, 13),
           Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 138, 57, 50, 14),
           Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 193, 57, 50, 14)}};
}

TemplateRenameDlg::TemplateRenameDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CTemplateRenameDlg") {}

// The edits open on the current name and description, with the name selected whole.
bool TemplateRenameDlg::OnInitDialog() {
  SetItemText(kRenameName, oldName.str());
  SetItemText(kRenameDescription, oldDescription.str());
  FocusWholeName();
  return true;
}

// The message is shown and the dialog stays open, with the name selected again for another try.
void TemplateRenameDlg::Refuse(const char* text, const char* caption) {
  ui::MessageBox(text, caption, platform::kMbIconInformation, this);
  FocusWholeName();
}

// A name is retyped whole more often than mended: typing replaces it.
void TemplateRenameDlg::FocusWholeName() {
  Item(kRenameName).SetFocus();
  Edit(kRenameName).SetSel(0, -1);
}

// RenameTemplate both checks and writes, so the dialog does no checks of its own, and the typed
// texts go to it as typed. An empty or taken name keeps the dialog open for another try, a failure
// closes it as cancelled, and only a finished rename sets renamed and closes with IDOK.
void TemplateRenameDlg::OnOK() {
  switch (RenameTemplate(user, systemId, oldName, GetItemText(kRenameName), GetItemText(kRenameDescription))) {
    case RenameResult::kEmptyName:
      Refuse("You must specify a name for the template!", "Invalid Name");
      return;
    case RenameResult::kNameTaken:
      Refuse("A template with same name already exists!", "Bad Name");
      return;
    case RenameResult::kFailed:
      // Nothing was renamed: say so, and leave the manager's list as it is.
      ui::MessageBox("Could not rename the template!", "DB Error", platform::kMbIconInformation, this);
      EndDialog(ui::IDCANCEL);
      return;
    case RenameResult::kRenamed:
      renamed = true;
      EndDialog(ui::IDOK);
      return;
  }
}

}  // namespace ioconfig
