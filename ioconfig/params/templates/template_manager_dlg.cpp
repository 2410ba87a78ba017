// The "Select Template" dialog in manage and load mode (template_manager_dlg.h).
#include "ioconfig/params/templates/template_manager_dlg.h"

#include "ioconfig/params/templates/template_edits.h"
#include "ioconfig/params/templates/template_import_dlg.h"
#include "ioconfig/params/templates/template_linked_ios_dlg.h"
#include "ioconfig/params/templates/template_list_view.h"
#include "ioconfig/params/templates/template_lists.h"
#include "ioconfig/params/templates/template_rename_dlg.h"
#include "ioconfig/params/templates/template_texts.h"
#include "ui/interaction.h"
#include "ui/report_ctrl.h"

namespace ioconfig {

using ui::ControlKind;
using ui::Ctl;

ui::DialogTemplate TemplateManagerDlg::MakeTemplate() {
  return {kTemplateManagerDlgId,
          "Select Template",
          8,
          300,
          200,
          {Ctl(kManagerKindLabel, ControlKind::Static, "Type of Template:", 7, 9, 66, 10),
           Ctl(kManagerKindCombo, ControlKind::Combo, "", 76, 7, 150, 13),
           Ctl(kManagerList, ControlKind::ReportList, "", 7, 25, 286, 132, ui::kShowSelAlways),
           Ctl(kManagerViewLinked, ControlKind::PushButton, "View Linked IOs", 7, 162, 70, 14),
           Ctl(kManagerRename, ControlKind::PushButton, "Rename", 82, 162, 50, 14),
           Ctl(kManagerDelete, ControlKind::PushButton, "Delete", 137, 162, 50, 14),
           Ctl(kManagerImport, ControlKind::PushButton, "Import", 192, 162, 50, 14),
           Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 188, 180, 50, 14),
           Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 243, 180, 50, 14)}};
}

TemplateManagerDlg::TemplateManagerDlg(ui::Dialog* parent)
    : Dialog(MakeTemplate(), parent, "CTemplateManagerDlg") {
  On(ui::NM_CLICK, kManagerList, [this] { UpdateButtons(); });
  // Double-clicking a row loads it in load mode; in manage mode it does nothing.
  On(ui::NM_DBLCLK, kManagerList, [this] {
    if (!manageMode) OnOK();
  });
  On(ui::CBN_CLOSEUP, kManagerKindCombo, [this] { OnKindCloseUp(); });
  On(ui::BN_CLICKED, kManagerViewLinked, [this] { OnViewLinked(); });
  On(ui::BN_CLICKED, kManagerRename, [this] { OnRename(); });
  On(ui::BN_CLICKED, kManagerDelete, [this] { OnDelete(); });
  On(ui::BN_CLICKED, kManagerImport, [this] { OnImport(); });
}

bool TemplateManagerDlg::OnInitDialog() {
  AddTemplateListColumns(Report(kManagerList));
  kinds_.Clear();
  if (manageMode) {
    // Manage mode hides Cancel, so OK is the only way out, and it lists the system's kinds with
    // "All types" first.
    Item(ui::IDCANCEL).Show(false);
    SetCaption("Manage Templates");
    FillKindCombo();
    OnKindCloseUp();
  } else {
    SetCaption("Load & Manage Templates");
    // Load mode hides the kind combo: the list is filtered by the `kind` the caller set before
    // DoModal.
    Item(kManagerKindCombo).Show(false);
    Item(kManagerKindLabel).Show(false);
    FillList();
    SetItemText(ui::IDOK, "Load");
    SetItemText(ui::IDCANCEL, "Exit");
  }
  UpdateButtons();
  return true;
}

void TemplateManagerDlg::FillKindCombo() {
  // The "All types" entry is added only in manage mode.
  kinds_ = SystemTemplateKinds(user, systemId, manageMode);
  ui::ComboCtrl combo = Combo(kManagerKindCombo);
  combo.ResetContent();
  for (int i = 0; i < kinds_.Count(); ++i) combo.AddString(kinds_.Label(i).str());
  combo.SetCurSel(0);
}

void TemplateManagerDlg::OnKindCloseUp() {
  if (!manageMode) return;
  const int selected = Combo(kManagerKindCombo).GetCurSel();
  // An invalid combo selection keeps the previous kind as the filter.
  if (kinds_.Has(selected)) kind = kinds_.Kind(selected);
  FillList();
  UpdateButtons();
}

void TemplateManagerDlg::RefreshList() {
  if (manageMode) {
    OnKindCloseUp();
  } else {
    FillList();
    UpdateButtons();
  }
}

void TemplateManagerDlg::FillList() {
  ShowTemplateRows(Report(kManagerList), ListSystemTemplates(user, systemId, &kind));
}

int TemplateManagerDlg::SingleSelection() const {
  const std::vector<int> selected = Report(kManagerList).GetSelectedRows();
  // -1 unless exactly one row is selected.
  return selected.size() == 1 ? selected[0] : -1;
}

int TemplateManagerDlg::SelectionOrComplain(const char* complaint) {
  const int row = SingleSelection();
  if (row < 0) ui::MessageBox(complaint, kSelectTemplateCaption, platform::kMbIconInformation, this);
  return row;
}

void TemplateManagerDlg::UpdateButtons() {
  const int row = SingleSelection();
  const bool one = row >= 0;
  // In manage mode OK only closes, so it stays enabled without a selection.
  Item(ui::IDOK).Enable(one || manageMode);
  Item(kManagerRename).Enable(one);
  Item(kManagerDelete).Enable(one);
  // With no single selection `one` is false, so the item text is never read with row -1.
  Item(kManagerViewLinked).Enable(one && Report(kManagerList).GetItemText(row, 2) != "0");
}

void TemplateManagerDlg::OnOK() {
  if (manageMode) {
    EndDialog(ui::IDOK);
    return;
  }
  const int row = SelectionOrComplain("You have not selected a template!");
  if (row < 0) return;
  selectedName = Report(kManagerList).GetItemText(row, 0);
  EndDialog(ui::IDOK);
}

void TemplateManagerDlg::OnViewLinked() {
  const int row = SelectionOrComplain("You must select a template to view linked IOs!");
  if (row < 0) return;
  LinkedIosDlg linked(this);
  linked.user = user;
  linked.templateName = Report(kManagerList).GetItemText(row, 0);
  // The id is looked up by the name shown in the list.
  linked.templateId = TemplateIdByName(user, systemId, linked.templateName);
  linked.DoModal();
  Item(kManagerList).SetFocus();
}

void TemplateManagerDlg::OnRename() {
  const int row = SelectionOrComplain("You must select a template to rename!");
  if (row < 0) return;
  TemplateRenameDlg rename(this);
  rename.oldName = Report(kManagerList).GetItemText(row, 0);
  rename.oldDescription = Report(kManagerList).GetItemText(row, 1);
  rename.systemId = systemId;
  rename.user = user;
  rename.DoModal();
  // The list and `changed` are updated only when the rename took effect.
  if (rename.renamed) {
    RefreshList();
    Item(kManagerList).SetFocus();
    changed = true;
  }
}

void TemplateManagerDlg::OnDelete() {
  const int row = SelectionOrComplain("You must select a template to delete!");
  if (row < 0) return;
  ui::ReportCtrl list = Report(kManagerList);
  const CString name = list.GetItemText(row, 0);
  const CString count = list.GetItemText(row, 2);
  const int templateId = TemplateIdByName(user, systemId, name);
  // A template already gone (id 0) stops the delete silently.
  if (templateId <= 0) return;
  // Linked I/Os change the question so the user sees how many I/Os are affected.
  const CString question = count != "0" ? LinkedIosQuestion(count, kDeleteConsequence)
                                        : CString("Do you really want to delete this template?");
  if (ui::MessageBox(question.str(), "Delete Template", platform::kMbYesNo | platform::kMbIconQuestion, this) !=
      ui::IDYES) {
    Item(kManagerList).SetFocus();
    return;
  }
  // Only a return of 0 refreshes the list and marks the change.
  if (DeleteTemplate(user, templateId) == 0) {
    if (manageMode) {
      const int former = Combo(kManagerKindCombo).GetCurSel();
      // Deleting a kind's last template removes that kind, so the combo is rebuilt and the former
      // index clamped, e.g. former 3 with 3 entries left selects 2.
      FillKindCombo();
      const int count = Combo(kManagerKindCombo).GetCount();
      Combo(kManagerKindCombo).SetCurSel(former < count ? former : count - 1);
    }
    RefreshList();
    changed = true;
  }
  UpdateButtons();
}

void TemplateManagerDlg::OnImport() {
  TemplateImportDlg import(this);
  import.user = user;
  import.systemId = systemId;
  import.DoModal();
  if (import.imported) {
    // An import can bring new kinds, so the combo is rebuilt; this resets it to its first entry,
    // which in manage mode is "All types" once RefreshList reads it.
    FillKindCombo();
    RefreshList();
    Item(kManagerList).SetFocus();
    changed = true;
  }
  UpdateButtons();
}

}  // namespace ioconfig
