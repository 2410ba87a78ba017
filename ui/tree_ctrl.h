#pragma once
// The tree control. Items are addressed by handles that never dangle: a
// handle kept after its item was deleted or its subtree rebuilt is refused
// as "no item" (an empty result, nothing changed) and reported
// (ui/misuse.h). Changes made from code (expanding, sorting, rebuilding)
// notify nothing, except selecting, which notifies as the user's does.
#include <functional>
#include <string>
#include <vector>

#include "ui/controls.h"

namespace ui {

// An item as the data describe it, for rebuilding a subtree.
struct TreeNode {
  std::string text;
  std::intptr_t data = 0;
  int image = -1;          // index in the tree's image list; -1 none
  int selectedImage = -1;  // shown while selected; -1 the same as image
  bool bold = false;
  // What identifies it among its siblings from one rebuild to the next
  // ("" = its text): the selection and the expansion stay with it.
  std::string key = {};
  std::vector<TreeNode> children = {};
};

class TreeCtrl : public Control {
public:
  using Control::Control;
  // after: kNoItem appends (kLast), kFirst puts it first.
  static constexpr TreeItem kFirst = ~TreeItem{0};
  TreeItem InsertItem(const std::string& text, TreeItem parent = kNoItem, TreeItem after = kNoItem);
  bool DeleteItem(TreeItem item);  // with its subtree
  void DeleteAllItems();
  // True while the item exists (never reports).
  bool Exists(TreeItem item) const;
  std::string GetItemText(TreeItem item) const;
  bool SetItemText(TreeItem item, const std::string& text);
  std::intptr_t GetItemData(TreeItem item) const;
  bool SetItemData(TreeItem item, std::intptr_t data);

  // Item pictures, by index in the list (for example from the program's
  // resources). False when one of them is no image; the list is then empty.
  bool SetImageList(const std::vector<Image>& images);
  int GetImageCount() const;
  // selectedImage -1 shows image while selected too.
  bool SetItemImage(TreeItem item, int image, int selectedImage = -1);
  int GetItemImage(TreeItem item) const;  // -1 when none
  bool SetItemBold(TreeItem item, bool bold);
  bool IsItemBold(TreeItem item) const;

  TreeItem GetRoot() const;
  TreeItem GetParent(TreeItem item) const;
  TreeItem GetChild(TreeItem item) const;  // kNoItem: the first top-level item
  TreeItem GetNextSibling(TreeItem item) const;
  TreeItem GetPrevSibling(TreeItem item) const;
  TreeItem FindChild(TreeItem parent, const std::string& label) const;  // exact label; kNoItem parent = top level
  TreeItem GetSelected() const;
  bool Select(TreeItem item);  // notifies (TVN_SELCHANGED) as the user's selection does; kNoItem clears
  TreeItem GetDropHilight() const;  // the item under a right click or a drag
  bool Expand(TreeItem item, bool open);  // no notification
  bool IsExpanded(TreeItem item) const;
  // Expands its ancestors and scrolls it into view.
  bool EnsureVisible(TreeItem item);
  // Orders the children (kNoItem: the top level) by their labels without
  // regard to case, or by less. Handles, selection and expansion stay.
  bool SortChildren(TreeItem parent, std::function<bool(TreeItem a, TreeItem b)> less = nullptr);
  // Replaces the children of parent (kNoItem: the whole tree) with the
  // nodes. The old children's handles are refused from now on; the
  // selection and the expanded items are kept where an item with the same
  // key path exists again (else the selection goes to the nearest ancestor
  // that does, with TVN_SELCHANGED), and so is the scroll position.
  bool RebuildChildren(TreeItem parent, const std::vector<TreeNode>& nodes);

  // Label editing: TVN_BEGINLABELEDIT may refuse it; a label typed and
  // confirmed comes as TVN_ENDLABELEDIT, and the tree takes it only when the
  // handler sets result. F2 starts it in trees made with kEditLabels.
  bool EditLabel(TreeItem item);
  bool IsEditingLabel() const;
  void EndEditLabelNow(bool cancel);

  TreeItem HitTest(Point clientPoint) const;
  Rect GetItemRect(TreeItem item) const;  // in the tree's own pixels
  int GetCount() const;
};

}  // namespace ui
