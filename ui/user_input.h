#pragma once
// Drives controls as a person would, so that the same notifications fire as
// with mouse and keyboard: for tests and for scripted runs. Each returns
// false when the control is missing, hidden or disabled (a person could not
// have done it).
#include <string>

#include "ui/types.h"

namespace ui {
class Dialog;
}

namespace ui::user {

bool Click(Dialog& dialog, int id);                       // button, check box, radio: BN_CLICKED
bool TypeText(Dialog& dialog, int id, const std::string& text);  // edit: EN_CHANGE; editable combo: CBN_EDITCHANGE
bool ChooseItem(Dialog& dialog, int id, int index);       // combo: CBN_SELCHANGE then CBN_CLOSEUP; list box: LBN_SELCHANGE
bool ChooseItemText(Dialog& dialog, int id, const std::string& text);
bool SelectTab(Dialog& dialog, int id, int index);        // TCN_SELCHANGE
bool ClickRow(Dialog& dialog, int id, int row);           // report list: selects the row, NM_CLICK
bool DoubleClickRow(Dialog& dialog, int id, int row);     // NM_DBLCLK
bool ClickColumn(Dialog& dialog, int id, int column);     // LVN_COLUMNCLICK
bool TypeSearch(Dialog& dialog, int id, const std::string& text);  // report list keyboard search
bool ClickTreeItem(Dialog& dialog, int id, TreeItem item);         // TVN_SELCHANGED, NM_CLICK
bool DoubleClickTreeItem(Dialog& dialog, int id, TreeItem item);   // NM_DBLCLK
bool RightClickTreeItem(Dialog& dialog, int id, TreeItem item);    // NM_RCLICK with the item drop-highlighted
bool PressCloseBox(Dialog& dialog);                                  // OnClose
bool PressEscape(Dialog& dialog);                                    // the Cancel command

}  // namespace ui::user
