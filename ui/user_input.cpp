#include "ui/user_input.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>

#include "ui/dialog.h"
#include "ui/internal_widgets.h"

namespace ui::user {
namespace {

QWidget* Usable(Dialog& dialog, int id) {
  QWidget* w = dialog.Item(id).Widget();
  if (!w || w->isHidden() || !w->isEnabled()) return nullptr;
  return w;
}

QTreeWidgetItem* ItemOf(TreeItem item) { return reinterpret_cast<QTreeWidgetItem*>(item); }

}  // namespace

bool Click(Dialog& dialog, int id) {
  auto* button = qobject_cast<QAbstractButton*>(Usable(dialog, id));
  if (!button) return false;
  button->click();
  return true;
}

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
    if (index < 0 || index >= list->count()) return false;
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    return true;
  }
  return false;
}

bool ChooseItemText(Dialog& dialog, int id, const std::string& text) {
  const int index = dialog.Combo(id).FindStringExact(text);
  return index >= 0 && ChooseItem(dialog, id, index);
}

bool SelectTab(Dialog& dialog, int id, int index) {
  auto* tabs = qobject_cast<QTabBar*>(Usable(dialog, id));
  if (!tabs || index < 0 || index >= tabs->count()) return false;
  tabs->setCurrentIndex(index);
  return true;
}

bool ClickRow(Dialog& dialog, int id, int row) {
  auto* view = dynamic_cast<ReportView*>(Usable(dialog, id));
  if (!view || row < 0 || row >= view->model.rowCount()) return false;
  const QModelIndex index = view->model.index(row, 0);
  view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view->selectionMark = row;
  RaiseNotify(view, NM_CLICK, row, 0);
  return true;
}

bool DoubleClickRow(Dialog& dialog, int id, int row) {
  if (!ClickRow(dialog, id, row)) return false;
  RaiseNotify(dialog.Item(id).Widget(), NM_DBLCLK, row, 0);
  return true;
}

bool ClickColumn(Dialog& dialog, int id, int column) {
  auto* view = dynamic_cast<ReportView*>(Usable(dialog, id));
  if (!view || column < 0 || column >= view->model.columnCount()) return false;
  emit view->header()->sectionClicked(column);
  return true;
}

bool TypeSearch(Dialog& dialog, int id, const std::string& text) {
  auto* view = dynamic_cast<ReportView*>(Usable(dialog, id));
  if (!view) return false;
  view->keyboardSearch(ToQ(text));
  return true;
}

bool ClickTreeItem(Dialog& dialog, int id, TreeItem item) {
  auto* tree = dynamic_cast<TreeWidget*>(Usable(dialog, id));
  if (!tree || !item) return false;
  tree->setCurrentItem(ItemOf(item));
  emit tree->itemClicked(ItemOf(item), 0);
  return true;
}

bool DoubleClickTreeItem(Dialog& dialog, int id, TreeItem item) {
  auto* tree = dynamic_cast<TreeWidget*>(Usable(dialog, id));
  if (!tree || !item) return false;
  tree->setCurrentItem(ItemOf(item));
  emit tree->itemDoubleClicked(ItemOf(item), 0);
  return true;
}

bool RightClickTreeItem(Dialog& dialog, int id, TreeItem item) {
  auto* tree = dynamic_cast<TreeWidget*>(Usable(dialog, id));
  if (!tree || !item) return false;
  tree->RightClick(ItemOf(item), tree->visualItemRect(ItemOf(item)).center());
  return true;
}

bool PressCloseBox(Dialog& dialog) {
  QWidget* window = dialog.Window();
  if (!window) return false;
  window->close();
  return true;
}

bool PressEscape(Dialog& dialog) {
  QWidget* window = dialog.Window();
  if (!window) return false;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &press);
  return true;
}

}  // namespace ui::user
