/*
 * Drives a dialog's controls through the same widget calls, signals and synthetic mouse and key
 * events that a person's input produces, so the dialog's usual notification handlers run. Each
 * action first fetches its control through Usable, then narrows it by cast to the kind it handles,
 * and returns false on a mismatch or an out-of-range index before changing anything. Mouse and key
 * events go out synchronously with sendEvent, so their effects are done when the call returns.
 * Label editing and focus changes also pump the event loop until the asynchronous part has
 * finished. The last four functions work on whatever window has the keyboard, not on a given
 * dialog.
 */
#include "ui/user_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>

#include "ui/dialog.h"
#include "ui/interaction.h"
#include "ui/internal_widgets.h"

namespace ui::user {
namespace {

// Null for a missing, hidden or disabled widget, so that the action fails as a person's would.
// ChooseItemText reaches this through ChooseItem.
QWidget* Usable(Dialog& dialog, int id) {
  QWidget* w = dialog.Item(id).Widget();
  if (!w || w->isHidden() || !w->isEnabled()) return nullptr;
  return w;
}

// button is the button that changed and held is the set down after the event: a press passes the
// button in both, a release passes NoButton as held. The global position comes from mapToGlobal of
// the same local point.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

// The tree and its item, when a person could use them.
std::pair<TreeWidget*, TreeEntry*> TreeAndItem(Dialog& dialog, int id, TreeItem item) {
  // A non-tree control gives a null cast, and a stale or zero handle gives a null entry. The tree
  // is nulled whenever the entry is, so callers test only the first member.
  auto* tree = dynamic_cast<TreeWidget*>(Usable(dialog, id));
  TreeEntry* entry = tree ? tree->Resolve(item, "user input") : nullptr;
  return {entry ? tree : nullptr, entry};
}

void SendKey(QWidget* target, int qtKey, Qt::KeyboardModifiers modifiers) {
  QKeyEvent press(QEvent::KeyPress, qtKey, modifiers);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers);
  QCoreApplication::sendEvent(target, &release);
}

}  // namespace

// A picture gets a real press and release at its centre. Anything else must be a QAbstractButton,
// whose click() does what a click does, toggling a check box or radio.
bool Click(Dialog& dialog, int id) {
  QWidget* w = Usable(dialog, id);
  if (auto* picture = dynamic_cast<PictureWidget*>(w)) {
    const QPoint centre = picture->rect().center();
    SendMouse(picture, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    SendMouse(picture, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    return true;
  }
  auto* button = qobject_cast<QAbstractButton*>(w);
  if (!button) return false;
  button->click();
  return true;
}

// Replaces the whole text instead of typing it. A read-only edit and a non-editable combo refuse
// it, as they would refuse a person's typing.
bool TypeText(Dialog& dialog, int id, const std::string& text) {
  QWidget* w = Usable(dialog, id);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    if (edit->isReadOnly()) return false;
    edit->setText(ToQ(text));
    return true;
  }
  if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
    if (edit->isReadOnly()) return false;
    edit->setPlainText(ToQ(text));
    return true;
  }
  if (auto* combo = dynamic_cast<ComboWidget*>(w); combo && combo->isEditable()) {
    combo->setEditText(ToQ(text));
    return true;
  }
  return false;
}

// For a combo the steps follow a drop-down's use: CBN_DROPDOWN with the old index, then the new
// selection, then the activated signal, then CBN_CLOSEUP with the new index. activated is emitted
// even when the index was already current.
bool ChooseItem(Dialog& dialog, int id, int index) {
  QWidget* w = Usable(dialog, id);
  if (auto* combo = dynamic_cast<ComboWidget*>(w)) {
    if (index < 0 || index >= combo->count()) return false;
    RaiseNotify(combo, CBN_DROPDOWN, combo->currentIndex());
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    RaiseNotify(combo, CBN_CLOSEUP, index);
    return true;
  }
  if (auto* list = qobject_cast<QListWidget*>(w)) {
    // A list that only shows its items takes no choice.
    if (index < 0 || index >= list->count() || list->selectionMode() == QAbstractItemView::NoSelection) return false;
    // ClearAndSelect replaces any earlier selection with this row alone.
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    return true;
  }
  return false;
}

// Every index is checked before anything changes, so one bad index leaves the list as it was.
bool SelectItems(Dialog& dialog, int id, const std::vector<int>& indexes) {
  auto* list = qobject_cast<QListWidget*>(Usable(dialog, id));
  if (!list || indexes.empty()) return false;
  for (int index : indexes)
    if (index < 0 || index >= list->count()) return false;
  if (list->selectionMode() != QAbstractItemView::ExtendedSelection) {
    // Lists that are not ExtendedSelection take only the first index.
    list->setCurrentRow(indexes.front(), QItemSelectionModel::ClearAndSelect);
    return true;
  }
  QItemSelection selection;
  for (int index : indexes) {
    const QModelIndex at = list->model()->index(index, 0);
    selection.select(at, at);
  }
  // NoUpdate moves the current row without touching the selection. The single select call that
  // follows then replaces the whole selection at once. For {2, 5, 7}, row 7 becomes current and
  // rows 2, 5 and 7 are selected.
  list->setCurrentRow(indexes.back(), QItemSelectionModel::NoUpdate);
  list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  return true;
}

// An exact match comes first. Failing that, an item that has trailing blanks and equals the text
// without them, ignoring case, is chosen.
bool ChooseItemText(Dialog& dialog, int id, const std::string& text) {
  ComboCtrl combo = dialog.Combo(id);
  int index = combo.FindStringExact(text);
  // A script's line loses its trailing blanks; an item's own ("com7 =
  // /dev/ttyUSB0 ") do not keep it from being chosen.
  for (int i = 0; index < 0 && i < combo.GetCount(); ++i) {
    std::string item = combo.GetItemText(i);
    // For an item of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, which
    // empties the string.
    item.erase(item.find_last_not_of(' ') + 1);
    // Only items that lost blanks are compared here; the others were already tried by
    // FindStringExact.
    if (item != combo.GetItemText(i) &&
        QString::compare(QString::fromStdString(item), QString::fromStdString(text), Qt::CaseInsensitive) == 0)
      index = i;
  }
  // Goes through ChooseItem, so a hidden or disabled combo is refused and the same notifications
  // fire.
  return index >= 0 && ChooseItem(dialog, id, index);
}

bool SelectTab(Dialog& dialog, int id, int index) {
  auto* tabs = qobject_cast<QTabBar*>(Usable(dialog, id));
  if (!tabs || index < 0 || index >= tabs->count()) return false;
  tabs->setCurrentIndex(index);
  return true;
}

// Selects the whole row, makes it current and sets selectionMark to it. NM_CLICK is then raised
// directly with column 0, with no mouse event sent.
bool ClickRow(Dialog& dialog, int id, int row) {
  auto* view = dynamic_cast<ReportView*>(Usable(dialog, id));
  if (!view || row < 0 || row >= view->model.rowCount()) return false;
  const QModelIndex index = view->model.index(row, 0);
  view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view->selectionMark = row;
  RaiseNotify(view, NM_CLICK, row, 0);
  return true;
}

bool CtrlClickRow(Dialog& dialog, int id, int row) {
  auto* view = dynamic_cast<ReportView*>(Usable(dialog, id));
  if (!view || row < 0 || row >= view->model.rowCount()) return false;
  // A list that takes one row at a time treats the control key as a plain click.
  const bool many = view->selectionMode() == QAbstractItemView::ExtendedSelection ||
                    view->selectionMode() == QAbstractItemView::MultiSelection;
  const QModelIndex index = view->model.index(row, 0);
  // Toggle adds an unselected row to the selection or removes a selected one. A single-row list
  // clears and selects instead.
  view->selectionModel()->setCurrentIndex(
      index, (many ? QItemSelectionModel::Toggle : QItemSelectionModel::ClearAndSelect) | QItemSelectionModel::Rows);
  view->selectionMark = row;
  RaiseNotify(view, NM_CLICK, row, 0);
  return true;
}

bool RightClickRow(Dialog& dialog, int id, int row) {
  auto* view = dynamic_cast<ReportView*>(Usable(dialog, id));
  // Only the upper bound is checked, because any negative row means a click below the rows.
  if (!view || row >= view->model.rowCount()) return false;
  // Below the last row when none is named: a click that hits no row.
  QPoint at(4, view->viewport()->height() - 2);
  if (row >= 0) {
    // Scrolled into view first, so visualRect gives an on-screen point.
    view->scrollTo(view->model.index(row, 0));
    at = view->visualRect(view->model.index(row, 0)).center();
  } else if (view->model.rowCount() > 0 &&
             view->visualRect(view->model.index(view->model.rowCount() - 1, 0)).bottom() >= at.y()) {
    return false;
  }
  // A real right-button press and release go to the viewport, so the view's own mouse handling
  // makes the selection change and the notification.
  SendMouse(view->viewport(), QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
  SendMouse(view->viewport(), QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
  return true;
}

bool DoubleClickRow(Dialog& dialog, int id, int row) {
  // The click comes first, so the selection and NM_CLICK precede NM_DBLCLK, as with a real double
  // click.
  if (!ClickRow(dialog, id, row)) return false;
  RaiseNotify(dialog.Item(id).Widget(), NM_DBLCLK, row, 0);
  return true;
}

bool ClickColumn(Dialog& dialog, int id, int column) {
  auto* view = dynamic_cast<ReportView*>(Usable(dialog, id));
  if (!view || column < 0 || column >= view->model.columnCount()) return false;
  // Emits the header's sectionClicked signal, as a click on that header section would.
  emit view->header()->sectionClicked(column);
  return true;
}

bool TypeSearch(Dialog& dialog, int id, const std::string& text) {
  auto* view = dynamic_cast<ReportView*>(Usable(dialog, id));
  if (!view) return false;
  // Hands the text to the view's keyboard search, as letters typed on the list would.
  view->keyboardSearch(ToQ(text));
  return true;
}

bool ClickTreeItem(Dialog& dialog, int id, TreeItem item) {
  auto [tree, entry] = TreeAndItem(dialog, id, item);
  if (!tree) return false;
  // The item is made current before the click is emitted, so the selection change comes before the
  // click.
  tree->setCurrentItem(entry);
  emit tree->itemClicked(entry, 0);
  return true;
}

bool DoubleClickTreeItem(Dialog& dialog, int id, TreeItem item) {
  auto [tree, entry] = TreeAndItem(dialog, id, item);
  if (!tree) return false;
  tree->setCurrentItem(entry);
  emit tree->itemDoubleClicked(entry, 0);
  return true;
}

bool RightClickTreeItem(Dialog& dialog, int id, TreeItem item) {
  auto [tree, entry] = TreeAndItem(dialog, id, item);
  if (!tree) return false;
  tree->RightClick(entry, tree->visualItemRect(entry).center());
  return true;
}

bool ExpandTreeItem(Dialog& dialog, int id, TreeItem item, bool open) {
  auto [tree, entry] = TreeAndItem(dialog, id, item);
  // An item with no children is refused, since there is nothing to open or close.
  if (!tree || entry->childCount() == 0) return false;
  if (open) tree->expandItem(entry);
  else tree->collapseItem(entry);
  return true;
}

bool DragTreeItem(Dialog& dialog, int id, TreeItem item, TreeItem target) {
  auto [tree, from] = TreeAndItem(dialog, id, item);
  if (!tree) return false;
  TreeEntry* to = tree->Resolve(target, "user input");
  if (!to) return false;
  // The source is scrolled into view so that its centre is on screen before the press.
  tree->scrollToItem(from);
  const QPoint start = tree->visualItemRect(from).center();
  QWidget* port = tree->viewport();
  SendMouse(port, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  // Moving one pixel beyond startDragDistance is what makes the tree treat the press as a drag.
  // With a distance of 10, the pointer moves 11 pixels down before heading for the target.
  const QPoint nudge = start + QPoint(0, QApplication::startDragDistance() + 1);
  SendMouse(port, QEvent::MouseMove, nudge, Qt::NoButton, Qt::LeftButton);
  const QPoint end = tree->visualItemRect(to).center();
  SendMouse(port, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
  SendMouse(port, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
  return true;
}

bool EditTreeLabel(Dialog& dialog, int id, TreeItem item, const std::string& label) {
  auto [tree, entry] = TreeAndItem(dialog, id, item);
  if (!tree) return false;
  tree->setCurrentItem(entry);
  // F2 starts editing only in a tree that allows it; otherwise IsEditing stays false.
  SendKey(tree, Qt::Key_F2, Qt::NoModifier);
  if (!tree->IsEditing()) return false;
  auto* editor = qobject_cast<QLineEdit*>(tree->indexWidget(tree->currentIndex()));
  if (!editor) return false;
  editor->setText(ToQ(label));
  // Return commits the text in the editor.
  SendKey(editor, Qt::Key_Return, Qt::NoModifier);
  // The editor hands its text over from the event loop.
  return PumpUntil([tree = tree] { return !tree->IsEditing(); }, 5000);
}

bool PressKey(Dialog& dialog, int id, int virtualKey, bool shift, bool control) {
  // Id 0 sends the key to the dialog's window, which is not checked for being shown or enabled.
  QWidget* target = id == 0 ? dialog.Window() : Usable(dialog, id);
  const int qtKey = QtKeyOf(virtualKey);
  // A zero from QtKeyOf means the virtual key has no Qt key, and nothing is sent.
  if (!target || qtKey == 0) return false;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  if (shift) modifiers |= Qt::ShiftModifier;
  if (control) modifiers |= Qt::ControlModifier;
  SendKey(target, qtKey, modifiers);
  return true;
}

bool TypeKeys(Dialog& dialog, int id, const std::string& text) {
  auto* edit = qobject_cast<QLineEdit*>(Usable(dialog, id));
  if (!edit || edit->isReadOnly()) return false;
  for (const QChar c : ToQ(text)) {
    // Key code 0 with the character as its text makes the edit insert it through its normal key
    // handling. One event pair is sent per UTF-16 unit.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &release);
  }
  return true;
}

bool PasteText(Dialog& dialog, int id, const std::string& text) {
  auto* edit = qobject_cast<QLineEdit*>(Usable(dialog, id));
  if (!edit || edit->isReadOnly()) return false;
  // One insertion at the caret that replaces any selected text.
  edit->insert(ToQ(text));
  return true;
}

bool ToggleCheckItem(Dialog& dialog, int id, int index) {
  auto* list = dynamic_cast<ListWidget*>(Usable(dialog, id));
  if (!list || !list->checkList || index < 0 || index >= list->count()) return false;
  QListWidgetItem* item = list->item(index);
  // Any state other than Checked, a partial check included, becomes Checked.
  item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  return true;
}

bool DragSplitter(Dialog& dialog, int id, int pos) {
  auto* bar = dynamic_cast<SplitterWidget*>(Usable(dialog, id));
  if (!bar) return false;
  const QPoint grab(bar->width() / 2, bar->height() / 2);
  SendMouse(bar, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
  // pos is in the parent's coordinates. For a bar at x 100 that is 6 wide, the grab point is at x
  // 3, and a pos of 160 moves the pointer to x 63 in the bar, 60 pixels right of the grab.
  const QPoint to = bar->Vertical() ? QPoint(pos - bar->x() + grab.x(), grab.y()) : QPoint(grab.x(), pos - bar->y() + grab.y());
  SendMouse(bar, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  // The bar has moved under the pointer: it lets go where it was grabbed.
  SendMouse(bar, QEvent::MouseButtonRelease, grab, Qt::LeftButton, Qt::NoButton);
  return true;
}

bool PressCloseBox(Dialog& dialog) {
  QWidget* window = dialog.Window();
  if (!window) return false;
  // A window that chose its own caption-bar buttons has a close box only
  // when it asked for one.
  const Qt::WindowFlags flags = window->windowFlags();
  // Such a window gets no close request at all.
  if ((flags & Qt::CustomizeWindowHint) && !(flags & Qt::WindowCloseButtonHint)) return false;
  // close() sends the window a close event, as the caption-bar box would.
  window->close();
  return true;
}

bool PressEscape(Dialog& dialog) {
  QWidget* window = dialog.Window();
  if (!window) return false;
  // Only a press is sent, to the window itself rather than to the focused control.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &press);
  return true;
}

bool MoveSlider(Dialog& dialog, int id, int pos) {
  auto* slider = qobject_cast<QSlider*>(Usable(dialog, id));
  // A position outside the range is refused instead of clamped.
  if (!slider || pos < slider->minimum() || pos > slider->maximum()) return false;
  slider->setValue(pos);
  return true;
}

bool ClickSpin(Dialog& dialog, int id, int steps) {
  auto* spin = qobject_cast<QSpinBox*>(Usable(dialog, id));
  if (!spin) return false;
  // One stepBy per step, so each step is its own change. For -3 this calls stepBy(-1) three times,
  // and 0 does nothing but still returns true.
  for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) spin->stepBy(steps < 0 ? -1 : 1);
  return true;
}

bool FocusControl(Dialog& dialog, int id) {
  QWidget* w = Usable(dialog, id);
  if (!w) return false;
  QWidget* window = dialog.Window();
  // A control takes the keyboard focus only in the active window, so the window is activated
  // first, with up to a second of pumping.
  if (window && !window->isActiveWindow()) {
    window->activateWindow();
    PumpUntil([window] { return window->isActiveWindow(); }, 1000);
  }
  // TabFocusReason makes the focus change look like a Tab. PumpEvents then delivers the focus
  // events, and hasFocus reports whether the control really took the focus.
  w->setFocus(Qt::TabFocusReason);
  PumpEvents(0);
  return w->hasFocus();
}

std::string ActiveWindowCaption() {
  QWidget* window = QApplication::activeWindow();
  return window ? FromQ(window->windowTitle()) : std::string();
}

std::string FocusedControlText() {
  QWidget* focus = QApplication::focusWidget();
  // Only buttons and one-line edits give their text; any other focused widget, or none, gives "".
  if (auto* button = qobject_cast<QAbstractButton*>(focus)) return FromQ(button->text());
  if (auto* edit = qobject_cast<QLineEdit*>(focus)) return FromQ(edit->text());
  return std::string();
}

bool PressKeyOnKeyboard(int virtualKey) {
  QWidget* window = QApplication::activeWindow();
  if (!window) return false;
  QWidget* target = QApplication::focusWidget();
  // The focus widget is used only when it lies in the active window; otherwise the window gets the
  // key.
  if (!target || target->window() != window) target = window;
  const int key = QtKeyOf(virtualKey);
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
  QCoreApplication::sendEvent(target, &release);
  return true;
}

bool CloseModalWindow() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return false;
  // The result is true once the close is asked for, whether or not the window accepts it.
  modal->close();
  return true;
}

}  // namespace ui::user
