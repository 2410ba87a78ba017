/*
 * Adapts the monitor engine's tree and progress interfaces to a dialog's tree control and a busy
 * box. Each tree call looks the control up by its id. Each item carries its record pointer as item
 * data; the tree only stores that pointer.
 */
#include "hostcfg/designer_views.h"

#include <cstdint>

namespace hostcfg {

using monitor::ItemRecord;
using monitor::TreeItem;

TreeItem DesignerTreeView::Insert(TreeItem parent, const std::string& text, ItemRecord* record) {
  ui::TreeCtrl tree = dialog_.Tree(id_);
  const TreeItem item = tree.InsertItem(text, parent);
  tree.SetItemData(item, reinterpret_cast<std::intptr_t>(record));
  // Items stand in text order under their parent; the top level keeps the
  // order of insertion.
  if (parent != 0) tree.SortChildren(parent);
  return item;
}

void DesignerTreeView::Delete(TreeItem item) { dialog_.Tree(id_).DeleteItem(item); }
void DesignerTreeView::Expand(TreeItem item) { dialog_.Tree(id_).Expand(item, true); }
TreeItem DesignerTreeView::Parent(TreeItem item) { return dialog_.Tree(id_).GetParent(item); }
TreeItem DesignerTreeView::FirstChild(TreeItem item) { return dialog_.Tree(id_).GetChild(item); }
TreeItem DesignerTreeView::NextSibling(TreeItem item) { return dialog_.Tree(id_).GetNextSibling(item); }

ItemRecord* DesignerTreeView::Record(TreeItem item) {
  return reinterpret_cast<ItemRecord*>(dialog_.Tree(id_).GetItemData(item));
}

void DesignerProgress::Start(const std::string& caption, const std::string& text, int steps) {
  // The box is made on the first Start and reused by later calls until Finish destroys it.
  if (!box_) {
    box_ = std::make_unique<dialogs::BusyDlg>(&dialog_);
    box_->Create();
    box_->ShowWindow(true);
  }
  box_->Start(caption, text, steps);
}

void DesignerProgress::Step() {
  // Does nothing before Start or after Finish.
  if (box_) box_->Step();
}

void DesignerProgress::Finish() { box_.reset(); }

}  // namespace hostcfg
