// The tree control: items are TreeEntry objects handed out as serial-number
// handles, which the tree resolves through its table of live items, so a
// handle kept too long finds nothing instead of freed memory.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <atomic>
#include <set>

#include "ui/internal_widgets.h"
#include "ui/misuse.h"
#include "ui/tree_ctrl.h"

namespace ui {
namespace {

// One count for every tree of the run: a handle of one tree is never a
// handle of another.
std::atomic<TreeItem> g_nextHandle{1};

// Returns nullptr when the control's widget is not a TreeWidget; every TreeCtrl method then does
// nothing or returns an empty result.
TreeWidget* TreeOf(QWidget* w) { return dynamic_cast<TreeWidget*>(w); }

// The item behind a handle, or nullptr (reported as the named call refused
// when the handle is stale).
TreeEntry* EntryOf(QWidget* w, TreeItem item, const char* call) {
  TreeWidget* tree = TreeOf(w);
  return tree ? tree->Resolve(item, call) : nullptr;
}

// Where the label the user typed goes: to the dialog, which decides.
class LabelDelegate final : public QStyledItemDelegate {
public:
  // The tree is the delegate's QObject parent, so the delegate lives and dies with it.
  explicit LabelDelegate(TreeWidget* tree) : QStyledItemDelegate(tree), tree_(tree) {}
  // Runs when an edit is committed. The typed text goes to the dialog as TVN_ENDLABELEDIT, and the
  // label changes only when Raise reports the notification handled and the handler set a nonzero
  // result.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    TreeEntry* entry = tree_->EntryAt(index);
    if (!edit || !entry) return;
    Notify n;
    n.code = TVN_ENDLABELEDIT;
    n.treeItem = entry->handle;
    n.text = FromQ(edit->text());
    // The handle is copied before Raise because the handler may delete the entry, and only the
    // handle can be checked afterwards.
    const TreeItem handle = entry->handle;
    if (Raise(tree_, n) && n.result != 0) {
      // The handler may have rebuilt the tree meanwhile.
      if (TreeEntry* still = tree_->Resolve(handle, nullptr)) still->setText(0, edit->text());
    }
  }

private:
  TreeWidget* tree_;
};

// An empty key falls back to the current label, so unkeyed siblings with equal text share a key,
// and FollowPath takes the first of them.
std::string KeyOf(const TreeEntry* e) { return e->key.empty() ? FromQ(e->text(0)) : e->key; }

using KeyPath = std::vector<std::string>;

// Keys from just below top (nullptr: the top level) down to item; empty
// when the item is not below top.
KeyPath PathBelow(const QTreeWidgetItem* top, const TreeEntry* item) {
  KeyPath path;
  // Walks up from item collecting keys, then reverses them once top is met. With chain A > B > C
  // and top A, the path is [B, C]. If item is top itself, the path is empty. With top nullptr the
  // walk runs past the top level and yields the whole path.
  for (const QTreeWidgetItem* i = item; i; i = i->parent()) {
    if (i == top) {
      return KeyPath(path.rbegin(), path.rend());
    }
    path.push_back(KeyOf(static_cast<const TreeEntry*>(i)));
  }
  return top ? KeyPath() : KeyPath(path.rbegin(), path.rend());
}

// The deepest item along the path below top, and how many keys it matched.
QTreeWidgetItem* FollowPath(TreeWidget* tree, QTreeWidgetItem* top, const KeyPath& path, std::size_t* matched) {
  // Starts at top, where nullptr means the top-level list. For each key it takes the first child
  // with that key and stops at the first key with no match. With path [B, X] where B exists but
  // has no child X, it returns B with matched 1. With no match at all it returns top, which may be
  // nullptr.
  QTreeWidgetItem* at = top;
  *matched = 0;
  for (const std::string& key : path) {
    QTreeWidgetItem* next = nullptr;
    const int count = at ? at->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < count && !next; ++i) {
      QTreeWidgetItem* child = at ? at->child(i) : tree->topLevelItem(i);
      if (KeyOf(static_cast<TreeEntry*>(child)) == key) next = child;
    }
    if (!next) break;
    at = next;
    ++*matched;
  }
  return at;
}

// Depth-first over all descendants. An expanded item is recorded even when its own parent is
// collapsed, so its state comes back once the parent is opened.
void CollectExpanded(const QTreeWidgetItem* top, const QTreeWidgetItem* item, std::vector<KeyPath>* out) {
  for (int i = 0; i < item->childCount(); ++i) {
    const auto* child = static_cast<const TreeEntry*>(item->child(i));
    if (child->isExpanded()) out->push_back(PathBelow(top, child));
    CollectExpanded(top, child, out);
  }
}

// Builds the node's whole subtree recursively. Each TreeEntry gets a fresh handle in its
// constructor, and the children are attached in one addChildren call.
TreeEntry* MakeEntries(TreeWidget* tree, const TreeNode& node) {
  auto* entry = new TreeEntry(tree, node.text);
  entry->key = node.key;
  entry->userData = node.data;
  entry->image = node.image;
  entry->selectedImage = node.selectedImage;
  entry->bold = node.bold;
  QList<QTreeWidgetItem*> children;
  for (const TreeNode& child : node.children) children.append(MakeEntries(tree, child));
  entry->addChildren(children);
  return entry;
}

}  // namespace

// ---- TreeEntry ----

TreeEntry::TreeEntry(TreeWidget* t, const std::string& text)
    : QTreeWidgetItem(QStringList(ToQ(text))), tree(t), handle(g_nextHandle++) {
  // Editable so that editItem can open an editor; the tree's edit triggers are off, so only
  // StartLabelEdit opens one.
  setFlags(flags() | Qt::ItemIsEditable);
  // Registering at construction makes the handle resolvable at once; the destructor's Forget with
  // the same handle ends that.
  tree->Register(this);
}

// Qt deletes an item's children along with it, so deleting a subtree forgets every handle inside
// it.
TreeEntry::~TreeEntry() { tree->Forget(handle); }

QVariant TreeEntry::data(int column, int role) const {
  if (column == 0 && role == Qt::DecorationRole) {
    // The selected image shows only while the item is selected and selectedImage is 0 or more;
    // otherwise image is used. With image 2, selectedImage -1 and three pixmaps, pixmap 2 shows
    // either way. An index outside the list shows no icon.
    const int index = selectedImage >= 0 && isSelected() ? selectedImage : image;
    if (index >= 0 && index < static_cast<int>(tree->images.size())) return tree->images[static_cast<std::size_t>(index)];
    return {};
  }
  // Bold derives from the tree's current font, so it follows any font set on the tree.
  if (column == 0 && role == Qt::FontRole && bold) {
    QFont font = tree->font();
    font.setBold(true);
    return font;
  }
  return QTreeWidgetItem::data(column, role);
}

bool TreeEntry::operator<(const QTreeWidgetItem& other) const {
  const auto& o = static_cast<const TreeEntry&>(other);
  // sortLess is set only for the duration of SortChildren, so the caller's comparison sees
  // handles. Otherwise labels compare without regard to case.
  if (tree->sortLess) return tree->sortLess(handle, o.handle);
  return QString::compare(text(0), o.text(0), Qt::CaseInsensitive) < 0;
}

// ---- TreeWidget ----

TreeWidget::TreeWidget(QWidget* parent, unsigned style)
    : QTreeWidget(parent), editLabels((style & kEditLabels) != 0), dragDrop((style & kDragDrop) != 0) {
  setHeaderHidden(true);
  setColumnCount(1);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setContextMenuPolicy(Qt::CustomContextMenu);
  setEditTriggers(QAbstractItemView::NoEditTriggers);  // labels are edited only as the dialog allows
  setItemDelegate(new LabelDelegate(this));
  // quiet is set while code rebuilds, expands or sorts. Select does not set it, so selecting from
  // code notifies as the user's selection does.
  QObject::connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (quiet) return;
    const auto selected = selectedItems();
    RaiseItem(TVN_SELCHANGED, selected.isEmpty() ? nullptr : selected.first());
  });
  QObject::connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { RaiseItem(NM_CLICK, item); });
  QObject::connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { RaiseItem(NM_DBLCLK, item); });
  // One body serves both the expand and the collapse signals, with action telling which. It is
  // silent while quiet, so Expand, EnsureVisible and RebuildChildren raise nothing.
  auto expanded = [this](QTreeWidgetItem* item, int action) {
    if (quiet) return;
    Notify n;
    n.code = TVN_ITEMEXPANDED;
    n.treeItem = EntryOf(item)->handle;
    n.action = action;
    Raise(this, n);
  };
  QObject::connect(this, &QTreeWidget::itemExpanded, this, [expanded](QTreeWidgetItem* item) { expanded(item, kTreeExpand); });
  QObject::connect(this, &QTreeWidget::itemCollapsed, this, [expanded](QTreeWidgetItem* item) { expanded(item, kTreeCollapse); });
  QObject::connect(this, &QTreeWidget::customContextMenuRequested, this,
                   [this](const QPoint& pos) { RightClick(itemAt(pos), pos); });
}

// With quiet set, clearing the items during destruction raises no selection notifications from a
// widget that is going away.
TreeWidget::~TreeWidget() {
  // The items go while the table they leave still exists.
  quiet = true;
  clear();
}

TreeEntry* TreeWidget::Resolve(TreeItem handle, const char* call) const {
  // kNoItem resolves to nullptr without a report. An unknown handle is reported only when a call
  // name is given, so probes such as Exists and re-checks after a handler pass nullptr.
  if (handle == kNoItem) return nullptr;
  auto it = entries.find(handle);
  if (it != entries.end()) return it->second;
  if (call)
    ReportMisuse("tree " + std::to_string(IdOf(this)) + ": " + call + " refused: no item " + std::to_string(handle) +
                 " (it was deleted or its subtree rebuilt)");
  return nullptr;
}

void TreeWidget::RaiseItem(int code, QTreeWidgetItem* item, QPoint global) {
  Notify n;
  n.code = code;
  // A click on empty space notifies with kNoItem.
  n.treeItem = item ? EntryOf(item)->handle : kNoItem;
  n.point = Point{global.x(), global.y()};
  Raise(this, n);
}

void TreeWidget::RightClick(QTreeWidgetItem* item, QPoint viewportPos) {
  // While the right click is handled the item under it is drop-highlighted;
  // the selection does not move.
  dropHilight = item ? EntryOf(item)->handle : kNoItem;
  RaiseItem(NM_RCLICK, item, viewport()->mapToGlobal(viewportPos));
  dropHilight = kNoItem;
}

bool TreeWidget::StartLabelEdit(TreeEntry* entry) {
  // Refused when there is no entry or an edit is already open.
  if (!entry || IsEditing()) return false;
  Notify n;
  n.code = TVN_BEGINLABELEDIT;
  n.treeItem = entry->handle;
  const TreeItem handle = entry->handle;
  if (Raise(this, n) && n.result != 0) return false;
  // The TVN_BEGINLABELEDIT handler may have deleted the item, so it is looked up again before the
  // editor opens. The return value tells whether an editor really opened.
  entry = Resolve(handle, nullptr);
  if (!entry) return false;
  scrollToItem(entry);
  editItem(entry, 0);
  return IsEditing();
}

void TreeWidget::FinishEdit(bool cancel) {
  if (!IsEditing()) return;
  // The open editor is the current index's widget. Committing first sends the text through
  // LabelDelegate::setModelData, which raises TVN_ENDLABELEDIT, before the editor closes.
  // Cancelling reverts without any notification.
  QWidget* editor = indexWidget(currentIndex());
  if (!editor) return;
  if (!cancel) commitData(editor);
  closeEditor(editor, cancel ? QAbstractItemDelegate::RevertModelCache : QAbstractItemDelegate::NoHint);
}

void TreeWidget::mousePressEvent(QMouseEvent* event) {
  // Right presses are swallowed so that they neither select nor move the current item; the
  // context-menu signal reports the click instead.
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  QTreeWidget::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) {
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    // A left press remembers the item and the point as a possible drag start.
    pressed_ = item ? EntryOf(item)->handle : kNoItem;
    pressPos_ = event->position().toPoint();
  }
}

void TreeWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  // During a drag only the highlight follows the cursor, repainting only when it changes, and
  // default handling is skipped.
  if (dragged_ != kNoItem) {
    QTreeWidgetItem* over = itemAt(pos);
    const TreeItem hilight = over ? EntryOf(over)->handle : kNoItem;
    if (hilight != dropHilight) {
      dropHilight = hilight;
      viewport()->update();
    }
    return;
  }
  // Example: a press at (10,10) and a move to (13,12) give Manhattan length 5, which starts a drag
  // when the platform's start distance is 5 or less.
  if (dragDrop && pressed_ != kNoItem && (event->buttons() & Qt::LeftButton) &&
      (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
    Notify n;
    n.code = TVN_BEGINDRAG;
    n.treeItem = pressed_;
    // pressed_ is cleared first so that one press makes at most one drag attempt, even if
    // TVN_BEGINDRAG vetoes it with a nonzero result.
    pressed_ = kNoItem;
    if (!Raise(this, n) || n.result == 0) dragged_ = n.treeItem;
    return;
  }
  QTreeWidget::mouseMoveEvent(event);
}

void TreeWidget::mouseReleaseEvent(QMouseEvent* event) {
  pressed_ = kNoItem;
  // Releasing the left button during a drag ends it over the item under the cursor, or over
  // nothing.
  if (dragged_ != kNoItem && event->button() == Qt::LeftButton) {
    EndDrag(itemAt(event->position().toPoint()));
    return;
  }
  QTreeWidget::mouseReleaseEvent(event);
}

void TreeWidget::EndDrag(QTreeWidgetItem* target) {
  // The drag state is cleared before any check, so the highlight disappears even when the source
  // was deleted during the drag. A nullptr target, from Escape or a release over empty space,
  // simply ends the drag.
  TreeEntry* source = Resolve(dragged_, nullptr);
  dragged_ = kNoItem;
  dropHilight = kNoItem;
  viewport()->update();
  if (!source || !target) return;
  // An item never lands on itself or inside its own subtree.
  for (QTreeWidgetItem* i = target; i; i = i->parent())
    if (i == source) return;
  // The tree moves nothing itself; the TVN_DROPITEM handler receives the source and the target and
  // decides.
  Notify n;
  n.code = TVN_DROPITEM;
  n.treeItem = source->handle;
  n.dropTarget = EntryOf(target)->handle;
  Raise(this, n);
}

void TreeWidget::keyPressEvent(QKeyEvent* event) {
  // While a label is edited, every key goes to the editor.
  if (IsEditing()) return QTreeWidget::keyPressEvent(event);
  if (dragged_ != kNoItem && event->key() == Qt::Key_Escape) {
    EndDrag(nullptr);
    return;
  }
  // TVN_KEYDOWN comes first, with the current item. A nonzero result consumes the key, before F2
  // or default navigation.
  Notify n;
  n.code = TVN_KEYDOWN;
  n.key = VirtualKeyOf(event->key());
  QTreeWidgetItem* current = currentItem();
  n.treeItem = current ? EntryOf(current)->handle : kNoItem;
  if (Raise(this, n) && n.result != 0) {
    event->accept();
    return;
  }
  if (editLabels && event->key() == Qt::Key_F2 && !event->modifiers()) {
    // The handler may have deleted the current item; Resolve then gives nullptr, and
    // StartLabelEdit refuses.
    StartLabelEdit(Resolve(n.treeItem, nullptr));
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void TreeWidget::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (dropHilight != kNoItem) {
    TreeEntry* entry = EntryAt(index);
    if (entry && entry->handle == dropHilight) {
      QColor mark = palette().color(QPalette::Highlight);
      // Alpha 90 out of 255 lets the row's text and selection show through the drop mark.
      mark.setAlpha(90);
      painter->fillRect(option.rect, mark);
    }
  }
  QTreeWidget::drawRow(painter, option, index);
}

// ---- TreeCtrl ----

TreeItem TreeCtrl::InsertItem(const std::string& text, TreeItem parent, TreeItem after) {
  TreeWidget* tree = TreeOf(w_);
  if (!tree) return kNoItem;
  // A parent or after handle that no longer resolves refuses the insert and is reported.
  TreeEntry* p = tree->Resolve(parent, "InsertItem");
  if (parent != kNoItem && !p) return kNoItem;
  // By default the item goes at the end. Given after, it goes right behind that sibling: with
  // children [a, b, c] and after b, the index is 2, giving [a, b, new, c]. An after item that is
  // not a child of parent leaves it at the end.
  int index = p ? p->childCount() : tree->topLevelItemCount();
  if (after == kFirst) {
    index = 0;
  } else if (after != kNoItem) {
    TreeEntry* a = tree->Resolve(after, "InsertItem");
    if (!a) return kNoItem;
    const int at = p ? p->indexOfChild(a) : tree->indexOfTopLevelItem(a);
    if (at >= 0) index = at + 1;
  }
  auto* item = new TreeEntry(tree, text);
  if (p) p->insertChild(index, item);
  else tree->insertTopLevelItem(index, item);
  return item->handle;
}

bool TreeCtrl::DeleteItem(TreeItem item) {
  TreeEntry* entry = EntryOf(w_, item, "DeleteItem");
  if (!entry) return false;
  // Qt takes the item out of its parent and deletes its subtree, and each destructor forgets its
  // handle.
  delete entry;
  return true;
}

void TreeCtrl::DeleteAllItems() {
  // Every item goes, and with it every handle handed out so far.
  if (TreeWidget* tree = TreeOf(w_)) tree->clear();
}

bool TreeCtrl::Exists(TreeItem item) const {
  TreeWidget* tree = TreeOf(w_);
  return tree && tree->Resolve(item, nullptr);
}

std::string TreeCtrl::GetItemText(TreeItem item) const {
  TreeEntry* entry = EntryOf(w_, item, "GetItemText");
  return entry ? FromQ(entry->text(0)) : std::string();
}

bool TreeCtrl::SetItemText(TreeItem item, const std::string& text) {
  TreeEntry* entry = EntryOf(w_, item, "SetItemText");
  if (!entry) return false;
  entry->setText(0, ToQ(text));
  return true;
}

std::intptr_t TreeCtrl::GetItemData(TreeItem item) const {
  TreeEntry* entry = EntryOf(w_, item, "GetItemData");
  return entry ? entry->userData : 0;
}

bool TreeCtrl::SetItemData(TreeItem item, std::intptr_t data) {
  TreeEntry* entry = EntryOf(w_, item, "SetItemData");
  if (!entry) return false;
  entry->userData = data;
  return true;
}

bool TreeCtrl::SetImageList(const std::vector<Image>& images) {
  TreeWidget* tree = TreeOf(w_);
  if (!tree) return false;
  std::vector<QPixmap> pixmaps;
  // All images are converted before any is kept. A null pixmap empties the tree's list, so items
  // show no icons, and the call returns false.
  for (const Image& image : images) {
    QPixmap pixmap = PixmapOf(image);
    if (pixmap.isNull()) {
      tree->images.clear();
      tree->viewport()->update();
      return false;
    }
    pixmaps.push_back(pixmap);
  }
  tree->images = std::move(pixmaps);
  // The icon size follows the first image.
  if (!tree->images.empty()) tree->setIconSize(tree->images.front().size());
  tree->viewport()->update();
  return true;
}

int TreeCtrl::GetImageCount() const {
  TreeWidget* tree = TreeOf(w_);
  return tree ? static_cast<int>(tree->images.size()) : 0;
}

bool TreeCtrl::SetItemImage(TreeItem item, int image, int selectedImage) {
  TreeEntry* entry = EntryOf(w_, item, "SetItemImage");
  if (!entry) return false;
  // Indices are not checked here; data() shows no icon for an index outside the image list.
  entry->image = image;
  entry->selectedImage = selectedImage;
  entry->Changed();
  return true;
}

int TreeCtrl::GetItemImage(TreeItem item) const {
  TreeEntry* entry = EntryOf(w_, item, "GetItemImage");
  return entry ? entry->image : -1;
}

bool TreeCtrl::SetItemBold(TreeItem item, bool bold) {
  TreeEntry* entry = EntryOf(w_, item, "SetItemBold");
  if (!entry) return false;
  entry->bold = bold;
  entry->Changed();
  return true;
}

bool TreeCtrl::IsItemBold(TreeItem item) const {
  TreeEntry* entry = EntryOf(w_, item, "IsItemBold");
  return entry && entry->bold;
}

TreeItem TreeCtrl::GetRoot() const {
  TreeWidget* tree = TreeOf(w_);
  return tree && tree->topLevelItemCount() ? tree->EntryOf(tree->topLevelItem(0))->handle : kNoItem;
}

TreeItem TreeCtrl::GetParent(TreeItem item) const {
  TreeEntry* entry = EntryOf(w_, item, "GetParent");
  return entry && entry->parent() ? entry->tree->EntryOf(entry->parent())->handle : kNoItem;
}

TreeItem TreeCtrl::GetChild(TreeItem item) const {
  // kNoItem asks for the first top-level item, so FindChild can walk the top level.
  if (item == kNoItem) return GetRoot();
  TreeEntry* entry = EntryOf(w_, item, "GetChild");
  return entry && entry->childCount() ? entry->tree->EntryOf(entry->child(0))->handle : kNoItem;
}

namespace {
TreeItem Sibling(TreeWidget* tree, TreeItem item, int step) {
  TreeEntry* entry = tree ? tree->Resolve(item, "GetNextSibling/GetPrevSibling") : nullptr;
  if (!entry) return kNoItem;
  QTreeWidgetItem* p = entry->parent();
  // The index among the siblings, or among the top-level items when there is no parent, is moved
  // by step. For the third of three children with step 1, the index is 3, equal to count, so the
  // result is kNoItem.
  const int index = (p ? p->indexOfChild(entry) : tree->indexOfTopLevelItem(entry)) + step;
  const int count = p ? p->childCount() : tree->topLevelItemCount();
  if (index < 0 || index >= count) return kNoItem;
  return tree->EntryOf(p ? p->child(index) : tree->topLevelItem(index))->handle;
}
}  // namespace

TreeItem TreeCtrl::GetNextSibling(TreeItem item) const { return Sibling(TreeOf(w_), item, 1); }
TreeItem TreeCtrl::GetPrevSibling(TreeItem item) const { return Sibling(TreeOf(w_), item, -1); }

TreeItem TreeCtrl::FindChild(TreeItem parent, const std::string& label) const {
  TreeWidget* tree = TreeOf(w_);
  if (!tree || (parent != kNoItem && !tree->Resolve(parent, "FindChild"))) return kNoItem;
  // Labels compare exactly, so the first of several equal labels wins.
  for (TreeItem child = GetChild(parent); child; child = GetNextSibling(child))
    if (GetItemText(child) == label) return child;
  return kNoItem;
}

TreeItem TreeCtrl::GetSelected() const {
  TreeWidget* tree = TreeOf(w_);
  if (!tree) return kNoItem;
  const auto selected = tree->selectedItems();
  return selected.isEmpty() ? kNoItem : tree->EntryOf(selected.first())->handle;
}

bool TreeCtrl::Select(TreeItem item) {
  TreeWidget* tree = TreeOf(w_);
  if (!tree) return false;
  if (item == kNoItem) {
    tree->clearSelection();
    return true;
  }
  TreeEntry* entry = tree->Resolve(item, "Select");
  if (!entry) return false;
  // In single selection, making the item current also selects it. itemSelectionChanged then raises
  // TVN_SELCHANGED because quiet is not set.
  tree->setCurrentItem(entry);
  return true;
}

TreeItem TreeCtrl::GetDropHilight() const {
  TreeWidget* tree = TreeOf(w_);
  // dropHilight can name an item deleted meanwhile, so it is returned only while it still
  // resolves.
  return tree && tree->Resolve(tree->dropHilight, nullptr) ? tree->dropHilight : kNoItem;
}

bool TreeCtrl::Expand(TreeItem item, bool open) {
  TreeEntry* entry = EntryOf(w_, item, "Expand");
  if (!entry) return false;
  // quiet around the change keeps TVN_ITEMEXPANDED from being raised.
  entry->tree->quiet = true;
  entry->setExpanded(open);
  entry->tree->quiet = false;
  return true;
}

bool TreeCtrl::IsExpanded(TreeItem item) const {
  TreeEntry* entry = EntryOf(w_, item, "IsExpanded");
  return entry && entry->isExpanded();
}

bool TreeCtrl::EnsureVisible(TreeItem item) {
  TreeEntry* entry = EntryOf(w_, item, "EnsureVisible");
  if (!entry) return false;
  entry->tree->quiet = true;
  // Ancestors are opened quietly, and then the item is scrolled into view.
  for (QTreeWidgetItem* p = entry->parent(); p; p = p->parent()) p->setExpanded(true);
  entry->tree->quiet = false;
  entry->tree->scrollToItem(entry);
  return true;
}

bool TreeCtrl::SortChildren(TreeItem parent, std::function<bool(TreeItem, TreeItem)> less) {
  TreeWidget* tree = TreeOf(w_);
  if (!tree) return false;
  TreeEntry* entry = tree->Resolve(parent, "SortChildren");
  if (parent != kNoItem && !entry) return false;
  QTreeWidgetItem* p = entry ? entry : tree->invisibleRootItem();
  // The comparison lives on the tree only for this call, where operator< reads it; it is cleared
  // afterwards so later sorts compare labels.
  tree->sortLess = std::move(less);
  tree->quiet = true;
  p->sortChildren(0, Qt::AscendingOrder);
  tree->quiet = false;
  tree->sortLess = nullptr;
  return true;
}

bool TreeCtrl::RebuildChildren(TreeItem parent, const std::vector<TreeNode>& nodes) {
  TreeWidget* tree = TreeOf(w_);
  if (!tree) return false;
  TreeEntry* top = tree->Resolve(parent, "RebuildChildren");
  if (parent != kNoItem && !top) return false;
  QTreeWidgetItem* root = top ? static_cast<QTreeWidgetItem*>(top) : tree->invisibleRootItem();

  // What to keep, by key path below the rebuilt item.
  std::vector<KeyPath> expanded;
  // Records the expanded items' key paths, the selection's key path and the scroll value before
  // the old children are deleted.
  CollectExpanded(top, root, &expanded);
  KeyPath selectedPath;
  const auto selectedNow = tree->selectedItems();
  // A selection outside the rebuilt subtree yields an empty path under a non-null top, so it is
  // left untouched.
  if (!selectedNow.isEmpty()) selectedPath = PathBelow(top, tree->EntryOf(selectedNow.first()));
  const int scroll = tree->verticalScrollBar()->value();

  // quiet and disabled updates keep the teardown and rebuild from notifying or repainting midway.
  tree->quiet = true;
  tree->setUpdatesEnabled(false);
  // Deleting the old entries forgets their handles, so any handle kept from before is refused from
  // now on.
  qDeleteAll(root->takeChildren());
  QList<QTreeWidgetItem*> made;
  for (const TreeNode& node : nodes) made.append(MakeEntries(tree, node));
  root->addChildren(made);
  for (const KeyPath& path : expanded) {
    std::size_t matched = 0;
    QTreeWidgetItem* item = FollowPath(tree, top, path, &matched);
    // Only a full match is expanded; a partial match leaves its ancestor as it is.
    if (matched == path.size() && item) item->setExpanded(true);
  }
  bool moved = false;
  if (!selectedPath.empty()) {
    std::size_t matched = 0;
    QTreeWidgetItem* item = FollowPath(tree, top, selectedPath, &matched);
    // Example: old selection path [A, B, C] when the new tree has A > B but no C gives matched 2,
    // so B is selected and moved is true. If not even A exists, FollowPath returns top: the
    // rebuilt item gets selected, or at the top level the selection is cleared.
    moved = matched != selectedPath.size();
    if (item) tree->setCurrentItem(item);
    else tree->clearSelection();
  }
  tree->quiet = false;
  tree->setUpdatesEnabled(true);
  // The scroll value is restored after updates are back on, once the new rows are in place.
  tree->verticalScrollBar()->setValue(scroll);
  if (moved) {
    const auto selected = tree->selectedItems();
    // TVN_SELCHANGED is raised only when the selection landed somewhere else, and only after quiet
    // ends.
    tree->RaiseItem(TVN_SELCHANGED, selected.isEmpty() ? nullptr : selected.first());
  }
  return true;
}

bool TreeCtrl::EditLabel(TreeItem item) {
  TreeEntry* entry = EntryOf(w_, item, "EditLabel");
  return entry && entry->tree->StartLabelEdit(entry);
}

bool TreeCtrl::IsEditingLabel() const {
  TreeWidget* tree = TreeOf(w_);
  return tree && tree->IsEditing();
}

void TreeCtrl::EndEditLabelNow(bool cancel) {
  if (TreeWidget* tree = TreeOf(w_)) tree->FinishEdit(cancel);
}

TreeItem TreeCtrl::HitTest(Point p) const {
  TreeWidget* tree = TreeOf(w_);
  // itemAt takes viewport coordinates, so the point is used as given.
  QTreeWidgetItem* item = tree ? tree->itemAt(QPoint(p.x, p.y)) : nullptr;
  return item ? tree->EntryOf(item)->handle : kNoItem;
}

Rect TreeCtrl::GetItemRect(TreeItem item) const {
  TreeEntry* entry = EntryOf(w_, item, "GetItemRect");
  return entry ? FromQRect(entry->tree->visualItemRect(entry)) : Rect{};
}

int TreeCtrl::GetCount() const {
  TreeWidget* tree = TreeOf(w_);
  // The handle table holds every live item at every depth, so this counts them all, not just the
  // top level.
  return tree ? static_cast<int>(tree->entries.size()) : 0;
}

}  // namespace ui
