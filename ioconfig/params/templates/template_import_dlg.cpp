// The "Import Templates" dialog (template_import_dlg.h).
#include "ioconfig/params/templates/template_import_dlg.h"

#include "ioconfig/params/templates/template_import.h"
#include "ioconfig/params/templates/template_lists.h"
#include "ioconfig/params/templates/template_name_conflict_dlg.h"
#include "ioconfig/params/templates/template_params_dlg.h"
#include "ui/interaction.h"
#include "ui/report_ctrl.h"

namespace ioconfig {
namespace {

using ui::ControlKind;
using ui::Ctl;

// Column indices shared by InsertColumn and the item calls; OnView and OnOK read the name column
// back to look templates up by name, so it must hold the bare template name.
constexpr int kTypeColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kDescriptionColumn = 2;

// One Name Conflict dialog for the whole import.
class DialogConflicts final : public NameConflictResolver {
public:
  // The same NameConflictDlg object serves every conflict that one PlanTemplateImport call passes
  // to Resolve.
  explicit DialogConflicts(ui::Dialog* parent) : dialog_(parent) {}
  NameConflictAnswer Resolve(const CString& name) override {
    dialog_.name = name;
    // Cancelling the dialog skips only this name: skip true, empty name, repeat false, so later
    // conflicts still ask.
    if (dialog_.DoModal() != ui::IDOK) return {true, "", false};
    // Skip is true for any choice other than the new-name option; the name is whatever the
    // dialog's field holds after DoModal, and repeat is passed through as the user left it.
    return {dialog_.choice != kConflictNewName, dialog_.name, dialog_.repeat};
  }

private:
  NameConflictDlg dialog_;
};

}  // namespace

ui::DialogTemplate TemplateImportDlg::MakeTemplate() {
  return {kImportDlgId,
          "Import Templates",
          8,
          320,
          200,
          {Ctl(-1, ControlKind::Static, "Type of Template:", 7, 9, 66, 10),
           Ctl(kImportKindCombo, ControlKind::Combo, "", 76, 7, 160, 13, ui::kEditable),
           Ctl(kImportList, ControlKind::ReportList, "", 7, 25, 306, 150, ui::kShowSelAlways),
           Ctl(kImportView, ControlKind::PushButton, "View", 7, 180, 50, 14),
           Ctl(ui::IDOK, ControlKind::DefPushButton, "Import", 208, 180, 50, 14),
           Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 263, 180, 50, 14)}};
}

TemplateImportDlg::TemplateImportDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CImportTemplatesDlg") {
  // Refilling clears the rows and with them any selection, so Import and View go back to disabled
  // until the next click.
  On(ui::CBN_SELCHANGE, kImportKindCombo, [this] {
    FillList();
    Item(ui::IDOK).Enable(false);
    Item(kImportView).Enable(false);
  });
  On(ui::NM_CLICK, kImportList, [this] { OnListClick(); });
  // Double-clicking a row views it, the same as pressing View.
  On(ui::NM_DBLCLK, kImportList, [this] { OnView(); });
  On(ui::BN_CLICKED, kImportView, [this] { OnView(); });
}

bool TemplateImportDlg::OnInitDialog() {
  ui::ReportCtrl list = Report(kImportList);
  list.InsertColumn(kTypeColumn, "Type", ui::ReportCtrl::kAlignCenter, 170);
  list.InsertColumn(kNameColumn, "Name", ui::ReportCtrl::kAlignCenter, 130);
  list.InsertColumn(kDescriptionColumn, "Description", ui::ReportCtrl::kAlignCenter, 150);
  // kinds_ runs parallel to the combo: entry i of the combo is kinds_ entry i, with "All" at index
  // 0 selected first.
  kinds_ = CatalogueTemplateKinds(user);
  ui::ComboCtrl combo = Combo(kImportKindCombo);
  for (int i = 0; i < kinds_.Count(); ++i) combo.AddString(kinds_.Label(i).str());
  combo.SetCurSel(0);
  FillList();
  Item(ui::IDOK).Enable(false);
  Item(kImportView).Enable(false);
  return true;
}

void TemplateImportDlg::FillList() {
  const int selected = Combo(kImportKindCombo).GetCurSel();
  // A negative or out-of-range combo selection leaves the list as it is.
  if (!kinds_.Has(selected)) return;
  ui::ReportCtrl list = Report(kImportList);
  list.DeleteAllItems();
  // Index 0 is the "All" entry, so null is passed and every catalogue template is listed ordered
  // by kind; any other index filters on that kind, e.g. index 2 passes &kinds_.Kind(2).
  for (const CatalogueTemplateRow& row : ListCatalogueTemplates(user, selected == 0 ? nullptr : &kinds_.Kind(selected))) {
    const int at = list.InsertItem(list.GetItemCount(), row.kindLabel.str());
    list.SetItemText(at, kNameColumn, row.name.str());
    list.SetItemText(at, kDescriptionColumn, row.description.str());
  }
}

void TemplateImportDlg::OnListClick() {
  // Import needs at least one selected row, View exactly one.
  const std::size_t selected = Report(kImportList).GetSelectedRows().size();
  Item(ui::IDOK).Enable(selected >= 1);
  Item(kImportView).Enable(selected == 1);
}

void TemplateImportDlg::OnView() {
  ui::ReportCtrl list = Report(kImportList);
  // The selection mark, not the selected rows, picks the template; an out-of-range mark shows
  // nothing.
  const int row = list.GetSelectionMark();
  if (row < 0 || row >= list.GetItemCount()) return;
  const CString name = list.GetItemText(row, kNameColumn);
  const CatalogueTemplateRef ref = CatalogueTemplateByName(user, name);
  // A name the catalogue lacks gives id 0 and no view.
  if (ref.id <= 0) return;
  TemplateParamsDlg view(this);
  view.user = user;
  view.haveTemplate = true;
  view.templateId = ref.id;
  view.name = name;
  view.description = list.GetItemText(row, kDescriptionColumn);
  view.templateType = ref.type;
  view.version = ref.version;
  view.DoModal();
}

void TemplateImportDlg::OnOK() {
  ui::ReportCtrl list = Report(kImportList);
  std::vector<CString> names;
  // Names go to the plan in the order GetSelectedRows returns them, which is the order they are
  // copied in.
  for (int row : list.GetSelectedRows()) names.push_back(list.GetItemText(row, kNameColumn));
  DialogConflicts conflicts(this);
  const std::vector<configdb::IdText> plan = PlanTemplateImport(user, systemId, names, conflicts);
  // An empty plan covers both no selection reaching it and every name skipped or missing from the
  // catalogue.
  if (plan.empty()) {
    ui::MessageBox("No templates were copied!", "Not Copied", platform::kMbIconWarning, this);
  } else {
    const TemplateCopyResult copy = CopyTemplates(user, systemId, plan);
    // Templates copied before a failing one stay: the caller must offer Save for them.
    imported = copy.copied > 0;
    if (copy.errors != 0) {
      ui::MessageBox("Could not save to database!", "DB Error", platform::kMbIconInformation, this);
    }
  }
  // The dialog ends with IDOK whatever happened, so the caller has to read `imported`, not the
  // return code.
  EndDialog(ui::IDOK);
}

}  // namespace ioconfig
