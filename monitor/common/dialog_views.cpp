// The engine's views, progress box and sink over a monitor dialog's
// controls, every call made on the UI thread (dialog_views.h).
#include "monitor/common/dialog_views.h"

namespace monitor {

TreeItem DialogTreeView::Insert(TreeItem parent, const std::string& text, ItemRecord* record) {
  TreeItem item = 0;
  dialog_.Send([&] {
    ui::TreeCtrl tree = dialog_.Tree(id_);
    item = tree.InsertItem(text, parent);
    tree.SetItemData(item, reinterpret_cast<std::intptr_t>(record));
    // Items stand in text order under their parent; the top level keeps
    // the order of insertion.
    if (parent != 0) tree.SortChildren(parent);
  });
  return item;
}

void DialogTreeView::Delete(TreeItem item) {
  dialog_.Send([&] { dialog_.Tree(id_).DeleteItem(item); });
}

void DialogTreeView::Expand(TreeItem item) {
  dialog_.Send([&] { dialog_.Tree(id_).Expand(item, true); });
}

TreeItem DialogTreeView::Parent(TreeItem item) {
  TreeItem out = 0;
  dialog_.Send([&] { out = dialog_.Tree(id_).GetParent(item); });
  return out;
}

TreeItem DialogTreeView::FirstChild(TreeItem item) {
  TreeItem out = 0;
  dialog_.Send([&] { out = dialog_.Tree(id_).GetChild(item); });
  return out;
}

TreeItem DialogTreeView::NextSibling(TreeItem item) {
  TreeItem out = 0;
  dialog_.Send([&] { out = dialog_.Tree(id_).GetNextSibling(item); });
  return out;
}

ItemRecord* DialogTreeView::Record(TreeItem item) {
  ItemRecord* out = nullptr;
  dialog_.Send([&] { out = reinterpret_cast<ItemRecord*>(dialog_.Tree(id_).GetItemData(item)); });
  return out;
}

void DialogProgress::Start(const std::string& caption, const std::string& text, int steps) {
  dialog_.Send([&] {
    if (!box_) {
      box_ = std::make_unique<dialogs::BusyDlg>(&dialog_);
      box_->Create();
      box_->ShowWindow(true);
    }
    box_->Start(caption, text, steps);
  });
}

void DialogProgress::Step() {
  dialog_.Send([&] {
    if (box_) box_->Step();
  });
}

void DialogProgress::Finish() {
  dialog_.Send([&] { box_.reset(); });
}

}  // namespace monitor
