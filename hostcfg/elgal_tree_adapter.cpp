/*
 * Puts Elgal card items on the dialog's tree control and owns one record per item in records_,
 * with each item's data holding that record's raw pointer. Deleting an item frees the records of
 * the item and all its descendants before the control deletes it. The read methods walk the live
 * control: up from an item through its parents, or down into a nested copy of texts and record
 * flags.
 */
#include "hostcfg/elgal_tree_adapter.h"

#include "resources/icons/icons.h"

namespace hostcfg {

ElgalItem ElgalTreeAdapter::InsertItem(const std::string& text, ElgalItem parent,
                                       std::unique_ptr<ElgalTreeRecord> record, bool sorted) {
  ui::TreeCtrl tree = Tree();
  const ui::TreeItem item = tree.InsertItem(text, static_cast<ui::TreeItem>(parent));
  // On failure 0 is returned and the record, still owned by the parameter, is destroyed on return.
  if (item == ui::kNoItem) return 0;
  // Every item shows the card picture, lit while selected.
  tree.SetItemImage(item, kElgalItemImage, kElgalSelectedImage);
  tree.SetItemData(item, reinterpret_cast<std::intptr_t>(record.get()));
  records_[item] = std::move(record);
  // Sorting reorders the new item among its parent's children.
  if (sorted) tree.SortChildren(static_cast<ui::TreeItem>(parent));
  return static_cast<ElgalItem>(item);
}

void ElgalTreeAdapter::LoadImages() {
  Tree().SetImageList({ui::Image(resources::ElgalItemPng(false)), ui::Image(resources::ElgalItemPng(true))});
}

void ElgalTreeAdapter::SetItemText(ElgalItem item, const std::string& text) {
  Tree().SetItemText(static_cast<ui::TreeItem>(item), text);
}

void ElgalTreeAdapter::FreeRecords(ui::TreeItem item) {
  ui::TreeCtrl tree = Tree();
  // Children first, so every descendant's record is erased, not only the item's.
  for (ui::TreeItem child = tree.GetChild(item); child != ui::kNoItem; child = tree.GetNextSibling(child))
    FreeRecords(child);
  tree.SetItemData(item, 0);
  records_.erase(item);
}

void ElgalTreeAdapter::DeleteItem(ElgalItem item) {
  const auto handle = static_cast<ui::TreeItem>(item);
  // A null handle, a closed window or an item already gone does nothing.
  if (handle == ui::kNoItem || !dialog_.HasWindow() || !Tree().Exists(handle)) return;
  FreeRecords(handle);
  Tree().DeleteItem(handle);
}

void ElgalTreeAdapter::DeleteAllItems() {
  if (dialog_.HasWindow()) {
    ui::TreeCtrl tree = Tree();
    // Each pass deletes the current first top-level item, so the loop reads the first child again
    // rather than a sibling of a deleted item.
    for (ui::TreeItem top = tree.GetChild(ui::kNoItem); top != ui::kNoItem; top = tree.GetChild(ui::kNoItem))
      DeleteItem(static_cast<ElgalItem>(top));
  }
  // Records are cleared even when the window is gone.
  records_.clear();
}

void ElgalTreeAdapter::SelectItem(ElgalItem item) { Tree().Select(static_cast<ui::TreeItem>(item)); }

const ElgalTreeRecord* ElgalTreeAdapter::Record(ui::TreeItem item) const {
  auto it = records_.find(item);
  return it == records_.end() ? nullptr : it->second.get();
}

std::vector<const ElgalTreeRecord*> ElgalTreeAdapter::Upwards(ui::TreeItem item) const {
  std::vector<const ElgalTreeRecord*> chain;
  ui::TreeCtrl tree = Tree();
  // Entries can be null for items without a record; the last entry belongs to the top-level item.
  for (; item != ui::kNoItem; item = tree.GetParent(item)) chain.push_back(Record(item));
  return chain;
}

std::vector<ElgalTreeItem> ElgalTreeAdapter::ItemsUnder(ui::TreeItem parent) const {
  std::vector<ElgalTreeItem> items;
  ui::TreeCtrl tree = Tree();
  for (ui::TreeItem item = tree.GetChild(parent); item != ui::kNoItem; item = tree.GetNextSibling(item)) {
    ElgalTreeItem copy;
    copy.text = tree.GetItemText(item);
    copy.hasData = Record(item) != nullptr;
    copy.children = ItemsUnder(item);
    items.push_back(std::move(copy));
  }
  return items;
}

std::vector<ElgalTreeItem> ElgalTreeAdapter::Items() const {
  if (!dialog_.HasWindow()) return {};
  return ItemsUnder(ui::kNoItem);
}

}  // namespace hostcfg
