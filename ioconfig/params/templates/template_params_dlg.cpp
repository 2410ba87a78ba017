// The "Template Params" viewer (template_params_dlg.h).
#include "ioconfig/params/templates/template_params_dlg.h"

#include "ioconfig/params/templates/template_viewer.h"
#include "ui/report_ctrl.h"

namespace ioconfig {

using ui::ControlKind;
using ui::Ctl;

// Only the frame is fixed here: the list's columns come from the catalogue in OnInitDialog.
ui::DialogTemplate TemplateParamsDlg::MakeTemplate() {
  return {kTemplateParamsDlgId,
          "Template Params",
          8,
          300,
          220,
          {Ctl(-1, ControlKind::Static, "Name:", 7, 9, 40, 10),
           Ctl(kParamsName, ControlKind::Edit, "", 50, 7, 243, 13, ui::kReadOnly),
           Ctl(-1, ControlKind::Static, "Description:", 7, 26, 42, 10),
           Ctl(kParamsDescription, ControlKind::Edit, "", 50, 24, 243, 13, ui::kReadOnly),
           Ctl(kParamsList, ControlKind::ReportList, "", 7, 43, 286, 150, ui::kShowSelAlways),
           Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 243, 199, 50, 14)}};
}

TemplateParamsDlg::TemplateParamsDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CTemplateParamsDlg") {}

// Headings, name and description are set before any rows are read, so a dialog without a template
// still shows them over an empty list.
bool TemplateParamsDlg::OnInitDialog() {
  ui::ReportCtrl list = Report(kParamsList);
  const std::vector<TemplateViewerColumn> columns = TemplateViewerColumns(user);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // The widths were measured on the classic dialog font; this platform's
    // is wider, and "Description/Comment" would lose its last letters.
    list.InsertColumn(static_cast<int>(i), columns[i].heading.str(), ui::ReportCtrl::kAlignLeft,
                      DesignWidth(columns[i].width));
  }
  SetItemText(kParamsName, name.str());
  SetItemText(kParamsDescription, description.str());
  // With no columns a row has nowhere to go, so the catalogue rows are not read.
  if (!haveTemplate || columns.empty()) return true;
  const int columnCount = static_cast<int>(columns.size());
  for (const TemplateViewerRow& row : TemplateViewerRows(user, templateId, templateType, version)) {
    const int at = list.InsertItem(list.GetItemCount(), row.name.str());
    const CString cells[] = {row.value, row.unit, row.description};
    // Column 0 holds the name from InsertItem; columns 1 to 3 take value, unit and description in
    // that order. Fewer catalogue columns cut them short: with 2 columns only the value is
    // written, and a fifth or later column stays blank.
    for (int column = 1; column < columnCount && column <= 3; ++column) {
      list.SetItemText(at, column, cells[column - 1].str());
    }
  }
  return true;
}

}  // namespace ioconfig
