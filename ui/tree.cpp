// The tree control: items are QTreeWidgetItems handed out as opaque handles.
#include <QMouseEvent>

#include "ui/controls.h"
#include "ui/internal_widgets.h"

namespace ui {
namespace {

QTreeWidgetItem* ItemOf(TreeItem item) { return reinterpret_cast<QTreeWidgetItem*>(item); }
TreeItem HandleOf(QTreeWidgetItem* item) { return reinterpret_cast<TreeItem>(item); }
TreeWidget* TreeOf(QWidget* w) { return dynamic_cast<TreeWidget*>(w); }

void RaiseTree(TreeWidget* tree, int code, QTreeWidgetItem* item, QPoint global = QPoint()) {
  Dialog* d = OwnerOf(tree);
  if (!d) return;
  Notify n;
  n.code = code;
  n.id = IdOf(tree);
  n.treeItem = HandleOf(item);
  n.point = Point{global.x(), global.y()};
  d->Dispatch(n);
}

}  // namespace

TreeWidget::TreeWidget(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
    const auto selected = selectedItems();
    RaiseTree(this, TVN_SELCHANGED, selected.isEmpty() ? nullptr : selected.first());
  });
  QObject::connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { RaiseTree(this, NM_CLICK, item); });
  QObject::connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { RaiseTree(this, NM_DBLCLK, item); });
  QObject::connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { RaiseTree(this, TVN_ITEMEXPANDED, item); });
  QObject::connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { RaiseTree(this, TVN_ITEMEXPANDED, item); });
  QObject::connect(this, &QTreeWidget::customContextMenuRequested, this,
                   [this](const QPoint& pos) { RightClick(itemAt(pos), pos); });
}

void TreeWidget::RightClick(QTreeWidgetItem* item, QPoint viewportPos) {
  // While the right click is handled the item under it is drop-highlighted;
  // the selection does not move.
  dropHilight = item;
  RaiseTree(this, NM_RCLICK, item, viewport()->mapToGlobal(viewportPos));
  dropHilight = nullptr;
}

void TreeWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  QTreeWidget::mousePressEvent(event);
}

TreeItem TreeCtrl::InsertItem(const std::string& text, TreeItem parent, TreeItem after) {
  TreeWidget* tree = TreeOf(w_);
  if (!tree) return kNoItem;
  auto* item = new QTreeWidgetItem(QStringList(ToQ(text)));
  QTreeWidgetItem* p = ItemOf(parent);
  int index = p ? p->childCount() : tree->topLevelItemCount();
  if (after == kFirst) {
    index = 0;
  } else if (after != kNoItem) {
    const int at = p ? p->indexOfChild(ItemOf(after)) : tree->indexOfTopLevelItem(ItemOf(after));
    if (at >= 0) index = at + 1;
  }
  if (p) p->insertChild(index, item);
  else tree->insertTopLevelItem(index, item);
  return HandleOf(item);
}

bool TreeCtrl::DeleteItem(TreeItem item) {
  if (!TreeOf(w_) || item == kNoItem) return false;
  delete ItemOf(item);
  return true;
}

void TreeCtrl::DeleteAllItems() {
  if (TreeWidget* tree = TreeOf(w_)) tree->clear();
}

std::string TreeCtrl::GetItemText(TreeItem item) const { return item ? FromQ(ItemOf(item)->text(0)) : std::string(); }

void TreeCtrl::SetItemText(TreeItem item, const std::string& text) {
  if (item) ItemOf(item)->setText(0, ToQ(text));
}

std::intptr_t TreeCtrl::GetItemData(TreeItem item) const {
  return item ? static_cast<std::intptr_t>(ItemOf(item)->data(0, Qt::UserRole).toLongLong()) : 0;
}

void TreeCtrl::SetItemData(TreeItem item, std::intptr_t data) {
  if (item) ItemOf(item)->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(data));
}

TreeItem TreeCtrl::GetRoot() const {
  TreeWidget* tree = TreeOf(w_);
  return tree && tree->topLevelItemCount() ? HandleOf(tree->topLevelItem(0)) : kNoItem;
}

TreeItem TreeCtrl::GetParent(TreeItem item) const { return item ? HandleOf(ItemOf(item)->parent()) : kNoItem; }

TreeItem TreeCtrl::GetChild(TreeItem item) const {
  if (item == kNoItem) return GetRoot();
  QTreeWidgetItem* i = ItemOf(item);
  return i->childCount() ? HandleOf(i->child(0)) : kNoItem;
}

namespace {
TreeItem Sibling(TreeWidget* tree, TreeItem item, int step) {
  if (!tree || !item) return kNoItem;
  QTreeWidgetItem* i = ItemOf(item);
  QTreeWidgetItem* p = i->parent();
  const int index = (p ? p->indexOfChild(i) : tree->indexOfTopLevelItem(i)) + step;
  const int count = p ? p->childCount() : tree->topLevelItemCount();
  if (index < 0 || index >= count) return kNoItem;
  return HandleOf(p ? p->child(index) : tree->topLevelItem(index));
}
}  // namespace

TreeItem TreeCtrl::GetNextSibling(TreeItem item) const { return Sibling(TreeOf(w_), item, 1); }
TreeItem TreeCtrl::GetPrevSibling(TreeItem item) const { return Sibling(TreeOf(w_), item, -1); }

TreeItem TreeCtrl::FindChild(TreeItem parent, const std::string& label) const {
  for (TreeItem child = GetChild(parent); child; child = GetNextSibling(child))
    if (GetItemText(child) == label) return child;
  return kNoItem;
}

TreeItem TreeCtrl::GetSelected() const {
  TreeWidget* tree = TreeOf(w_);
  if (!tree) return kNoItem;
  const auto selected = tree->selectedItems();
  return selected.isEmpty() ? kNoItem : HandleOf(selected.first());
}

void TreeCtrl::Select(TreeItem item) {
  TreeWidget* tree = TreeOf(w_);
  if (!tree) return;
  if (item) tree->setCurrentItem(ItemOf(item));
  else tree->clearSelection();
}

TreeItem TreeCtrl::GetDropHilight() const {
  TreeWidget* tree = TreeOf(w_);
  return tree ? HandleOf(tree->dropHilight) : kNoItem;
}

void TreeCtrl::Expand(TreeItem item, bool open) {
  if (item) ItemOf(item)->setExpanded(open);
}

bool TreeCtrl::IsExpanded(TreeItem item) const { return item && ItemOf(item)->isExpanded(); }

TreeItem TreeCtrl::HitTest(Point p) const {
  TreeWidget* tree = TreeOf(w_);
  return tree ? HandleOf(tree->itemAt(QPoint(p.x, p.y))) : kNoItem;
}

Rect TreeCtrl::GetItemRect(TreeItem item) const {
  TreeWidget* tree = TreeOf(w_);
  return tree && item ? FromQRect(tree->visualItemRect(ItemOf(item))) : Rect{};
}

int TreeCtrl::GetCount() const {
  TreeWidget* tree = TreeOf(w_);
  if (!tree) return 0;
  int count = 0;
  QTreeWidgetItemIterator it(tree);
  while (*it) {
    ++count;
    ++it;
  }
  return count;
}

}  // namespace ui
