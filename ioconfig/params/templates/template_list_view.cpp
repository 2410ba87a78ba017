// The columns of a system's template list (template_list_view.h).
#include "ioconfig/params/templates/template_list_view.h"

namespace ioconfig {

void AddTemplateListColumns(ui::ReportCtrl list) {
  // The manager reads column 0 as the name, column 1 as the description and column 2 as the count
  // it tests against "0".
  list.InsertColumn(0, "Template Name", ui::ReportCtrl::kAlignLeft, 157);
  list.InsertColumn(1, "Description", ui::ReportCtrl::kAlignLeft, 170);
  list.InsertColumn(2, "Linked IOs", ui::ReportCtrl::kAlignCenter, 70);
}

void ShowTemplateRows(ui::ReportCtrl list, const std::vector<TemplateRow>& rows) {
  // Rows are appended in vector order, so list row i is rows[i].
  list.DeleteAllItems();
  for (const TemplateRow& row : rows) {
    const int at = list.InsertItem(list.GetItemCount(), row.name.str());
    list.SetItemText(at, 1, row.description.str());
    list.SetItemText(at, 2, row.linkedIos.str());
  }
}

}  // namespace ioconfig
