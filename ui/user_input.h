#pragma once
// Drives controls as a person would, so that the same notifications fire as
// with mouse and keyboard: for tests and for scripted runs. Each returns
// false when the control is missing, hidden or disabled (a person could not
// have done it).
#include <string>
#include <vector>

#include "ui/types.h"

namespace ui {
class Dialog;
}

namespace ui::user {

bool Click(Dialog& dialog, int id);                       // button, check box, radio: BN_CLICKED; picture: STN_CLICKED
bool TypeText(Dialog& dialog, int id, const std::string& text);  // edit: EN_CHANGE; editable combo: CBN_EDITCHANGE
bool ChooseItem(Dialog& dialog, int id, int index);       // combo: CBN_SELCHANGE then CBN_CLOSEUP; list box: LBN_SELCHANGE
bool ChooseItemText(Dialog& dialog, int id, const std::string& text);
// List box: the items as a control-click on each would select them (the
// first alone on a single-selection list); one LBN_SELCHANGE.
bool SelectItems(Dialog& dialog, int id, const std::vector<int>& indexes);
bool SelectTab(Dialog& dialog, int id, int index);        // TCN_SELCHANGE
bool ClickRow(Dialog& dialog, int id, int row);           // report list: selects the row, NM_CLICK
bool CtrlClickRow(Dialog& dialog, int id, int row);       // report list: toggles the row in a multi-row selection, NM_CLICK
bool DoubleClickRow(Dialog& dialog, int id, int row);     // NM_DBLCLK
// A right click on the row (-1: below the rows; false when the rows fill the
// list): the list's own selection change, then NM_RCLICK.
bool RightClickRow(Dialog& dialog, int id, int row);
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
// One-line edit: each character typed as its own key press at the caret
// (the edit's length limit and filter apply, unlike TypeText's whole
// text), and a text pasted at the caret as one insertion.
bool TypeKeys(Dialog& dialog, int id, const std::string& text);
bool PasteText(Dialog& dialog, int id, const std::string& text);
bool ToggleCheckItem(Dialog& dialog, int id, int index);           // check list: CLBN_CHKCHANGE
bool DragSplitter(Dialog& dialog, int id, int pos);                // SPN_MOVED
bool PressCloseBox(Dialog& dialog);                                  // OnClose; false when the window has no close box
bool PressEscape(Dialog& dialog);                                    // the Cancel command
bool MoveSlider(Dialog& dialog, int id, int pos);                    // TRBN_POSCHANGED (within the slider's range)
// Clicks an up-down control's arrows `steps` times (negative: down), one
// UDN_DELTAPOS each while the position moves; at the end of the range a
// click moves nothing and notifies nothing.
bool ClickSpin(Dialog& dialog, int id, int steps);
// Moves the keyboard focus to the control, as a click or Tab would: an
// edit left raises EN_KILLFOCUS, an edit entered EN_SETFOCUS.
bool FocusControl(Dialog& dialog, int id);

// The window that has the keyboard, whatever made it (a box of the program
// as well as a dialog): its caption, "" when no window has it.
std::string ActiveWindowCaption();
// The text of the control that has the keyboard focus ("" for none).
std::string FocusedControlText();
// A key as the keyboard gives it: to the control with the focus in the
// active window. False when no window has the keyboard.
bool PressKeyOnKeyboard(int virtualKey);
// Cancels the topmost modal window (a box or dialog) as its close box would;
// false when none is open.
bool CloseModalWindow();

}  // namespace ui::user
