// The "Linked IOs" dialog (template_linked_ios_dlg.h).
#include "ioconfig/params/templates/template_linked_ios_dlg.h"

#include "ioconfig/params/templates/template_lists.h"
#include "ui/report_ctrl.h"

namespace ioconfig {

using ui::ControlKind;
using ui::Ctl;

ui::DialogTemplate LinkedIosDlg::MakeTemplate() {
  return {kLinkedIosDlgId,
          "Linked IOs",
          8,
          250,
          200,
          {Ctl(-1, ControlKind::Static, "Template", 7, 9, 36, 10),
           Ctl(kLinkedTemplateName, ControlKind::Edit, "", 46, 7, 197, 13, ui::kReadOnly | ui::kCenter),
           Ctl(kLinkedList, ControlKind::ReportList, "", 7, 26, 236, 146, ui::kSingleSelect | ui::kShowSelAlways),
           Ctl(kLinkedDisplayEsn, ControlKind::CheckBox, "Display ESN", 7, 180, 70, 12),
           Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 193, 179, 50, 14)}};
}

LinkedIosDlg::LinkedIosDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CLinkedIOsDlg") {
  // Ticking or unticking the box refills the list by ESN or by the unit's description.
  On(ui::BN_CLICKED, kLinkedDisplayEsn, [this] { FillLinkedIos(Button(kLinkedDisplayEsn).GetCheck()); });
}

bool LinkedIosDlg::OnInitDialog() {
  ui::ReportCtrl list = Report(kLinkedList);
  list.DeleteAllItems();
  // Columns are removed before being added, so a second OnInitDialog does not double them.
  list.DeleteAllColumns();
  // The box starts ticked to match FillLinkedIos(true) below.
  Button(kLinkedDisplayEsn).SetCheck(true);
  list.InsertColumn(0, "Unit", ui::ReportCtrl::kAlignLeft, 120);
  list.InsertColumn(1, "Card", ui::ReportCtrl::kAlignCenter, 70);
  list.InsertColumn(2, "IO", ui::ReportCtrl::kAlignCenter, 50);
  list.InsertColumn(3, "IO Name", ui::ReportCtrl::kAlignLeft, 100);
  SetItemText(kLinkedTemplateName, templateName.str());
  FillLinkedIos(true);
  return true;
}

void LinkedIosDlg::FillLinkedIos(bool byEsn) {
  ui::ReportCtrl list = Report(kLinkedList);
  // Rows come back ordered by the chosen unit column, so toggling also reorders the list.
  list.DeleteAllItems();
  for (const LinkedIoRow& row : ListLinkedIos(user, templateId, byEsn)) {
    const int at = list.InsertItem(list.GetItemCount(), row.unit.str());
    list.SetItemText(at, 1, row.card.str());
    list.SetItemText(at, 2, row.io.str());
    list.SetItemText(at, 3, row.ioName.str());
  }
}

}  // namespace ioconfig
