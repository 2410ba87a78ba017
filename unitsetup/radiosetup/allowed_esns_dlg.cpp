// "Allowed ESNs" (allowed_esns_dlg.h), which no menu reaches yet.
#include "unitsetup/radiosetup/allowed_esns_dlg.h"

namespace unitsetup {

using ui::ControlKind;
using ui::Ctl;

namespace {

// Builds the dialog's layout: the list with the entry below it on the left, and Clear All, Close
// and Add on the right.
ui::DialogTemplate AllowedEsnsTemplate() {
  ui::DialogTemplate t{kAllowedEsnsDlgId, "Allowed ESNs", 8, 186, 170, {}};
  t.controls = {
      Ctl(kAllowedList, ControlKind::ReportList, "", 7, 7, 120, 130, ui::kSingleSelect | ui::kShowSelAlways),
      Ctl(kAllowedEntry, ControlKind::Edit, "", 7, 143, 120, 13),
      Ctl(kAllowedAdd, ControlKind::PushButton, "&Add", 131, 142, 48, 14),
      Ctl(kAllowedClearAll, ControlKind::PushButton, "Clear All", 131, 7, 48, 14),
      Ctl(ui::IDOK, ControlKind::DefPushButton, "Close", 131, 25, 48, 14),
  };
  return t;
}

}  // namespace

// network_ is only stored here and handed back by Network().
CAllowedESNsDlg::CAllowedESNsDlg(ui::Dialog* parent, int network)
    : ui::Dialog(AllowedEsnsTemplate(), parent, "CAllowedESNsDlg"), network_(network) {
  On(ui::BN_CLICKED, kAllowedAdd, [this] { OnAdd(); });
  On(ui::BN_CLICKED, kAllowedClearAll, [this] { OnClearAll(); });
  OnNotify(ui::NM_RCLICK, kAllowedList, [this](ui::Notify& n) { OnRightClick(n); });
}

bool CAllowedESNsDlg::OnInitDialog() {
  list_.Attach(Report(kAllowedList));
  const ui::Rect entry = Item(kAllowedEntry).GetRect();
  // The column width is taken from the entry edit's rectangle (right - left + 1), so the column
  // lines up with the entry below it.
  list_.List().InsertColumn(0, "Allowed Units", ui::ReportCtrl::kAlignLeft, entry.right - entry.left + 1);
  return true;
}

void CAllowedESNsDlg::OnAdd() {
  const std::string esn = GetItemText(kAllowedEntry);
  ui::ReportCtrl list = list_.List();
  // Text is compared exactly, so a duplicate is dropped and the entry keeps its text; an empty
  // entry is added once, like any other text.
  for (int row = 0; row < list.GetItemCount(); ++row)
    if (list.GetItemText(row, 0) == esn) return;
  const int row = list.InsertItem(list.GetItemCount(), esn);
  // Every added row carries kAllowedRowData as its item data.
  list.SetItemData(row, kAllowedRowData);
  SetItemText(kAllowedEntry, "");
}

// Does what its caption says: the list is emptied.
void CAllowedESNsDlg::OnClearAll() {
  list_.List().DeleteAllItems();
  // Reset so a Delete command still pending cannot point at a row.
  clickedRow_ = -1;
}

void CAllowedESNsDlg::OnRightClick(ui::Notify& notify) {
  lastMenu_.Clear();
  clickedRow_ = -1;
  ui::ReportCtrl list = list_.List();
  const int row = list.GetSelectionMark();
  // A menu appears only when the selection mark is a row in range that is still selected;
  // otherwise clickedRow_ stays -1 and lastMenu_ stays cleared.
  if (row < 0 || row >= list.GetItemCount() || !list.IsSelected(row)) return;
  clickedRow_ = row;
  // Kept in lastMenu_, so LastMenu() reports the last menu shown.
  lastMenu_ = ui::Menu{{kAllowedDeleteCmd, "Delete"}};
  TrackPopupMenu(lastMenu_, notify.point);
}

bool CAllowedESNsDlg::OnCommand(int id, int code) {
  if (id == kAllowedDeleteCmd) {
    // The row is checked again, since the list may have changed between the menu and the command.
    if (clickedRow_ >= 0 && clickedRow_ < list_.List().GetItemCount()) list_.List().DeleteItem(clickedRow_);
    clickedRow_ = -1;
    return true;
  }
  // Every other command, including OK and Cancel, goes to the base dialog.
  return Dialog::OnCommand(id, code);
}

}  // namespace unitsetup
