// The "Save As" dialog of the IO Configuration dialog's templates (template_save_as_dlg.h).
#include "ioconfig/params/templates/template_save_as_dlg.h"

#include "ioconfig/params/templates/template_list_view.h"
#include "ioconfig/params/templates/template_lists.h"
#include "ioconfig/params/templates/template_texts.h"
#include "ui/interaction.h"
#include "ui/report_ctrl.h"

namespace ioconfig {

using ui::ControlKind;
using ui::Ctl;

ui::DialogTemplate TemplateSaveAsDlg::MakeTemplate() {
  return {kSaveAsDlgId,
          "Save As",
          8,
          300,
          214,
          {// One group: the two radios stand next to each other in the template.
           Ctl(kSaveAsUpdate, ControlKind::Radio, "Update Existing Template", 7, 7, 120, 10, ui::kGroup),
           Ctl(kSaveAsCreate, ControlKind::Radio, "Create New Template", 7, 127, 120, 10),
           Ctl(kSaveAsList, ControlKind::ReportList, "", 7, 20, 286, 100, ui::kShowSelAlways),
           Ctl(-1, ControlKind::Static, "Template Name:", 17, 143, 60, 10),
           Ctl(kSaveAsName, ControlKind::Edit, "", 80, 141, 150, 13),
           Ctl(-1, ControlKind::Static, "Description:", 17, 161, 60, 10),
           Ctl(kSaveAsDescription, ControlKind::Edit, "", 80, 159, 213, 13),
           Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 188, 193, 50, 14),
           Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 243, 193, 50, 14)}};
}

// The radios only switch the mode; OnOK reads mode to pick the create or update path.
TemplateSaveAsDlg::TemplateSaveAsDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CTemplateSaveAsDlg") {
  On(ui::BN_CLICKED, kSaveAsUpdate, [this] { SetMode(0); });
  On(ui::BN_CLICKED, kSaveAsCreate, [this] { SetMode(1); });
}

// The dialog opens in update mode with the caller's name prefilled but read only, and the list
// holds the system's templates of the I/O's kind.
bool TemplateSaveAsDlg::OnInitDialog() {
  SetItemText(kSaveAsName, name.str());
  CheckRadio(kSaveAsUpdate, 0);
  SetMode(0);
  AddTemplateListColumns(Report(kSaveAsList));
  ShowTemplateRows(Report(kSaveAsList), ListSystemTemplates(user, systemId, &kind));
  return true;
}

// Mode 0 locks name and description and enables the list; mode 1 does the reverse. The update path
// still passes back the description as it is shown.
void TemplateSaveAsDlg::SetMode(int newMode) {
  mode = newMode;
  Edit(kSaveAsName).SetReadOnly(mode == 0);
  Edit(kSaveAsDescription).SetReadOnly(mode == 0);
  Item(kSaveAsList).Enable(mode == 0);
}

void TemplateSaveAsDlg::OnOK() {
  if (mode == 1) {
    OnCreateOk();
  } else {
    OnUpdateOk();
  }
}

// The trimmed name is stored before the checks, so name holds it even when the dialog stays open.
// An empty or existing name keeps the dialog open, the latter with the name selected for retyping.
// The description is returned untrimmed.
void TemplateSaveAsDlg::OnCreateOk() {
  CString typed = GetItemText(kSaveAsName);
  typed.Trim();
  name = typed;
  if (name.IsEmpty()) {
    ui::MessageBox("You must specify a template name", "Invalid Name", platform::kMbIconInformation, this);
    return;
  }
  if (TemplateNameExists(user, systemId, name)) {
    ui::MessageBox("This template name already exists!", "Invalid Name", platform::kMbIconInformation, this);
    Item(kSaveAsName).SetFocus();
    Edit(kSaveAsName).SetSel(0, -1);
    return;
  }
  // result is set only on this successful path.
  result = kTemplateSaveCreate;
  description = GetItemText(kSaveAsDescription);
  EndDialog(ui::IDOK);
}

// Exactly one row must be selected, and its first column gives the name. Other I/Os linked to that
// template, this one excluded, are counted, and when there are any the user must agree. With 2 the
// question starts "This template is linked to  2  other IOs.", and No keeps the dialog open with
// focus on the list.
void TemplateSaveAsDlg::OnUpdateOk() {
  ui::ReportCtrl list = Report(kSaveAsList);
  const std::vector<int> selected = list.GetSelectedRows();
  if (selected.size() != 1) {
    ui::MessageBox("You must select existing template to update!", "Select One", platform::kMbIconInformation, this);
    return;
  }
  name = list.GetItemText(selected[0], 0);
  description = GetItemText(kSaveAsDescription);
  const int others = CountOtherLinkedIos(user, TemplateIdByName(user, systemId, name), ioId);
  if (others != 0 &&
      ui::MessageBox(LinkedIosQuestion(CString(std::to_string(others)), kUpdateConsequence).str(),
                     "Settings Will be Changed", platform::kMbYesNo | platform::kMbIconQuestion, this) != ui::IDYES) {
    Item(kSaveAsList).SetFocus();
    return;
  }
  result = kTemplateSaveUpdate;
  EndDialog(ui::IDOK);
}

// Name and description are cleared so a caller reading them after cancel finds them empty; result
// keeps its value.
void TemplateSaveAsDlg::OnCancel() {
  name = "";
  description = "";
  EndDialog(ui::IDCANCEL);
}

}  // namespace ioconfig
