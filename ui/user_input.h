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

bool Click(Dialog& dialog, int id);                       // button, check box, radio: BN_CLICKED; picture: STN_CLICKED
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
bool ExpandTreeItem(Dialog& dialog, int id, TreeItem item, bool open);  // TVN_ITEMEXPANDED with its action
// Presses the mouse on item, moves onto target and lets go: TVN_BEGINDRAG,
// then TVN_DROPITEM (trees made with kDragDrop).
bool DragTreeItem(Dialog& dialog, int id, TreeItem item, TreeItem target);
// Selects the item, presses F2, types the label and presses Enter (trees
// made with kEditLabels); false when editing did not start.
bool EditTreeLabel(Dialog& dialog, int id, TreeItem item, const std::string& label);
// A key pressed while the control has the focus (0: the dialog itself):
// the dialog's key filter first, then the control (LVN_KEYDOWN, TVN_KEYDOWN).
bool PressKey(Dialog& dialog, int id, int virtualKey, bool shift = false, bool control = false);
bool ToggleCheckItem(Dialog& dialog, int id, int index);           // check list: CLBN_CHKCHANGE
bool DragSplitter(Dialog& dialog, int id, int pos);                // SPN_MOVED
bool PressCloseBox(Dialog& dialog);                                  // OnClose; false when the window has no close box
bool PressEscape(Dialog& dialog);                                    // the Cancel command
bool MoveSlider(Dialog& dialog, int id, int pos);                    // TRBN_POSCHANGED (within the slider's range)
// Moves the keyboard focus to the control, as a click or Tab would: an
// edit left raises EN_KILLFOCUS, an edit entered EN_SETFOCUS.
bool FocusControl(Dialog& dialog, int id);

}  // namespace ui::user
