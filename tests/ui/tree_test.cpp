// The tree control as the system tree uses it: handles that never dangle,
// pictures and bold items, sorting, expanding and collapsing told apart,
// keys, label editing, drag and drop decided by the dialog, and rebuilding a
// subtree from data while the selection and the expansion stay.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/icons/icons.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/dialog.h"
#include "ui/user_input.h"

namespace {

using namespace ui;

constexpr int kTree = 20;

DialogTemplate TreeTemplate() {
  return DialogTemplate{910, "System Tree", 8, 200, 160,
                        {Ctl(kTree, ControlKind::Tree, "", 5, 5, 190, 130, kHasButtons | kEditLabels | kDragDrop),
                         Ctl(IDOK, ControlKind::DefPushButton, "OK", 40, 140, 50, 14),
                         Ctl(IDCANCEL, ControlKind::PushButton, "Cancel", 110, 140, 50, 14)}};
}

// A dialog that records the tree's notifications.
class TreeDlg : public Dialog {
public:
  TreeDlg() : Dialog(TreeTemplate(), nullptr, "TreeDlg") {
    // Every tree notification the tests look at goes to one handler, which logs a copy and, when
    // answer is set, passes the dialog's reply back through n.result.
    for (int code : {TVN_SELCHANGED, TVN_ITEMEXPANDED, TVN_KEYDOWN, TVN_BEGINLABELEDIT, TVN_ENDLABELEDIT, TVN_BEGINDRAG, TVN_DROPITEM})
      OnNotify(code, kTree, [this](Notify& n) {
        // The copy is pushed before the reply is written into n.result, so entries in seen do not
        // carry the answer.
        seen.push_back(n);
        if (answer) n.result = answer(n);
      });
  }
  TreeCtrl Tree() const { return Dialog::Tree(kTree); }
  // Filters the log by code in arrival order, so a test can count or index one kind of
  // notification.
  std::vector<Notify> Seen(int code) const {
    std::vector<Notify> out;
    for (const Notify& n : seen)
      if (n.code == code) out.push_back(n);
    return out;
  }
  std::vector<Notify> seen;
  // When this is empty, n.result is left untouched; tests install a lambda to keep keys, refuse
  // edits or carry out a drop.
  std::function<LResult(const Notify&)> answer;
};

// The order fixes the image indices used below: 0 for the system, 1 for a unit, 2 for a card and 3
// for an I/O point.
std::vector<Image> TreeImages() {
  return {Image(resources::TreeImagePng(resources::TreeImage::System)), Image(resources::TreeImagePng(resources::TreeImage::Unit)),
          Image(resources::TreeImagePng(resources::TreeImage::Card)), Image(resources::TreeImagePng(resources::TreeImage::Io))};
}

TEST(Tree, HandlesOfDeletedItemsAreRefusedNotRead) {
  TreeDlg d;
  ASSERT_TRUE(d.Create());
  TreeCtrl tree = d.Tree();
  const TreeItem system = tree.InsertItem("System");
  const TreeItem unit = tree.InsertItem("Unit 1", system);
  const TreeItem card = tree.InsertItem("Card 2", unit);
  // Deleting an item takes its whole subtree with it, so the card's handle goes stale too.
  ASSERT_TRUE(tree.DeleteItem(unit));  // with its card
  EXPECT_FALSE(tree.Exists(unit));
  EXPECT_FALSE(tree.Exists(card));
  EXPECT_TRUE(tree.Exists(system));
  // Each call with a stale handle is refused and reported; none of them may
  // reach the freed item (the sanitizer build would stop here).
  std::string text = "x";
  // The refused call still returns, with an empty string, which overwrites the x placed in text
  // beforehand.
  EXPECT_NONFATAL_FAILURE(text = tree.GetItemText(card), "GetItemText refused: no item");
  EXPECT_EQ(text, "");
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(tree.SetItemText(unit, "again")), "no item");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(tree.InsertItem("orphan", card), kNoItem), "InsertItem refused");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(tree.GetChild(unit), kNoItem), "no item");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(tree.GetParent(card), kNoItem), "no item");
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(tree.DeleteItem(card)), "no item");
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(tree.Select(card)), "no item");
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(user::ClickTreeItem(d, kTree, card)), "no item");
  // Only System is left, so none of the refused calls created or removed anything.
  EXPECT_EQ(tree.GetCount(), 1);
  // Handles are never given out twice, whatever is inserted later.
  const TreeItem next = tree.InsertItem("Unit 1", system);
  // Reinserting the same label under the same parent yields a fresh handle, so a kept copy of unit
  // cannot quietly point at the new item.
  EXPECT_NE(next, unit);
  EXPECT_NE(next, card);
  tree.DeleteAllItems();
  // After DeleteAllItems even the newest handle is stale; GetItemData reports it and yields 0.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(tree.GetItemData(next), 0), "no item");
}

TEST(Tree, PicturesBoldAndEnsureVisible) {
  TreeDlg d;
  ASSERT_TRUE(d.Create());
  TreeCtrl tree = d.Tree();
  ASSERT_TRUE(tree.SetImageList(TreeImages()));
  EXPECT_EQ(tree.GetImageCount(), 4);
  // A list holding an unreadable image fails as a whole and leaves the tree with no images at all
  // rather than the previous four, so the good list is set again.
  EXPECT_FALSE(tree.SetImageList({Image("not a picture")}));
  EXPECT_EQ(tree.GetImageCount(), 0);
  ASSERT_TRUE(tree.SetImageList(TreeImages()));

  const TreeItem system = tree.InsertItem("North field    MODBUS (Radio)");
  tree.SetItemImage(system, 0);
  tree.SetItemBold(system, true);
  TreeItem lastIo = kNoItem;
  // Six units, each with one card of four I/O points, give deep items whose parents start
  // collapsed, and EnsureVisible then has to open them.
  for (int u = 1; u <= 6; ++u) {
    const TreeItem unit = tree.InsertItem("Unit 0769000000000" + std::to_string(u) + "    Pump " + std::to_string(u), system);
    tree.SetItemImage(unit, 1);
    const TreeItem card = tree.InsertItem("Digital Card 2", unit);
    tree.SetItemImage(card, 2);
    for (int io = 1; io <= 4; ++io) {
      lastIo = tree.InsertItem("IO" + std::to_string(io) + ": DI    Valve " + std::to_string(io), card);
      tree.SetItemImage(lastIo, 3);
    }
  }
  EXPECT_TRUE(tree.IsItemBold(system));
  EXPECT_EQ(tree.GetItemImage(system), 0);
  EXPECT_FALSE(tree.IsExpanded(tree.GetParent(lastIo)));
  d.ShowWindow(true);
  // EnsureVisible expands every collapsed ancestor of the item; the checks after it show that the
  // item's rect lies within the tree's height.
  ASSERT_TRUE(tree.EnsureVisible(lastIo));
  EXPECT_TRUE(tree.IsExpanded(tree.GetParent(lastIo)));
  EXPECT_TRUE(tree.IsExpanded(system));
  const Rect shown = tree.GetItemRect(lastIo);
  EXPECT_GT(shown.Height(), 0);
  EXPECT_LE(shown.bottom, tree.GetRect().Height());
  EXPECT_TRUE(d.Seen(TVN_ITEMEXPANDED).empty()) << "expanding from code notifies nothing";
  // And back up to the bold system item, for the picture.
  ASSERT_TRUE(tree.EnsureVisible(system));
  EXPECT_GE(tree.GetItemRect(system).top, 0);
  tree.Select(tree.GetChild(system));
  testsupport::CheckReadableScreenshot(d, "tree_pictures_bold");
  tree.SetItemBold(system, false);
  EXPECT_FALSE(tree.IsItemBold(system));
}

TEST(Tree, SortingKeepsHandlesSelectionAndExpansion) {
  TreeDlg d;
  ASSERT_TRUE(d.Create());
  TreeCtrl tree = d.Tree();
  const TreeItem system = tree.InsertItem("System");
  const TreeItem c = tree.InsertItem("charlie", system);
  const TreeItem a = tree.InsertItem("Alpha", system);
  const TreeItem b = tree.InsertItem("bravo", system);
  const TreeItem inner = tree.InsertItem("card", b);
  tree.Expand(system, true);
  tree.Expand(b, true);
  tree.Select(c);
  d.seen.clear();
  // The children were inserted as charlie, Alpha, bravo; sorting reorders them by label, while
  // every handle, the selection on c and the expansion of b stay as they were, and no notification
  // fires.
  ASSERT_TRUE(tree.SortChildren(system));
  EXPECT_EQ(tree.GetChild(system), a);
  EXPECT_EQ(tree.GetNextSibling(a), b);
  EXPECT_EQ(tree.GetNextSibling(b), c);
  EXPECT_EQ(tree.GetSelected(), c);
  EXPECT_TRUE(tree.IsExpanded(b));
  EXPECT_EQ(tree.GetParent(inner), b);
  EXPECT_TRUE(d.seen.empty());
  // By the dialog's own order: the data, here descending.
  tree.SetItemData(a, 1);
  tree.SetItemData(b, 2);
  tree.SetItemData(c, 3);
  // With data a=1, b=2 and c=3 and a greater-than comparison, the order becomes c, b, a.
  ASSERT_TRUE(tree.SortChildren(system, [&](TreeItem x, TreeItem y) { return tree.GetItemData(x) > tree.GetItemData(y); }));
  EXPECT_EQ(tree.GetChild(system), c);
  EXPECT_EQ(tree.GetNextSibling(c), b);
  // The top level sorts too.
  tree.InsertItem("Another system");
  // kNoItem stands for the top level, so the two root items are sorted and Another system comes
  // before System.
  ASSERT_TRUE(tree.SortChildren(kNoItem));
  EXPECT_EQ(tree.GetItemText(tree.GetRoot()), "Another system");
}

TEST(Tree, ExpandingAndCollapsingAreToldApart) {
  TreeDlg d;
  ASSERT_TRUE(d.Create());
  TreeCtrl tree = d.Tree();
  const TreeItem system = tree.InsertItem("System");
  tree.InsertItem("Unit", system);
  // Done through user input, unlike Expand from code, so both changes notify; the action field
  // tells expanding from collapsing.
  ASSERT_TRUE(user::ExpandTreeItem(d, kTree, system, true));
  ASSERT_TRUE(user::ExpandTreeItem(d, kTree, system, false));
  const std::vector<Notify> seen = d.Seen(TVN_ITEMEXPANDED);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].action, kTreeExpand);
  EXPECT_EQ(seen[1].action, kTreeCollapse);
  EXPECT_EQ(seen[0].treeItem, system);
}

TEST(Tree, KeysReachTheDialogWhichMayKeepThem) {
  testsupport::ScriptedUi script;
  TreeDlg d;
  ASSERT_TRUE(d.Create());
  TreeCtrl tree = d.Tree();
  const TreeItem unit = tree.InsertItem("Unit 5");
  tree.Select(unit);
  // Returning 1 for a key down keeps the key from the tree and from the dialog's default button;
  // only F2 is left to the tree.
  d.answer = [](const Notify& n) -> LResult { return n.code == TVN_KEYDOWN && n.key != VK_F2 ? 1 : 0; };
  for (int key : {VK_SPACE, VK_RETURN, VK_DELETE}) ASSERT_TRUE(user::PressKey(d, kTree, key));
  std::vector<Notify> keys = d.Seen(TVN_KEYDOWN);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].key, VK_SPACE);
  EXPECT_EQ(keys[1].key, VK_RETURN);
  EXPECT_EQ(keys[2].key, VK_DELETE);
  EXPECT_EQ(keys[2].treeItem, unit);
  EXPECT_TRUE(d.HasWindow()) << "Enter kept by the dialog did not press OK";
  // F2 left to the tree starts editing the label; kept, it does not.
  ASSERT_TRUE(user::PressKey(d, kTree, VK_F2));
  EXPECT_TRUE(tree.IsEditingLabel());
  // Ends the label edit that F2 started, so the next F2 starts from no edit.
  tree.EndEditLabelNow(true);
  // Now every key down is kept, F2 included.
  d.answer = [](const Notify& n) -> LResult { return n.code == TVN_KEYDOWN ? 1 : 0; };
  ASSERT_TRUE(user::PressKey(d, kTree, VK_F2));
  EXPECT_FALSE(tree.IsEditingLabel());
}

TEST(Tree, LabelEditsAreTheDialogsToAcceptOrRefuse) {
  TreeDlg d;
  ASSERT_TRUE(d.Create());
  TreeCtrl tree = d.Tree();
  const TreeItem unit = tree.InsertItem("Unit 5    Pump");
  const TreeItem master = tree.InsertItem("Master");
  // The replies mean opposite things: a nonzero reply to the begin notification refuses the edit,
  // while a nonzero reply to the end notification accepts the new text.
  d.answer = [&](const Notify& n) -> LResult {
    if (n.code == TVN_BEGINLABELEDIT) return n.treeItem == master ? 1 : 0;  // the master keeps its name
    if (n.code == TVN_ENDLABELEDIT) return n.text.empty() ? 0 : 1;          // no empty names
    return 0;
  };
  ASSERT_TRUE(user::EditTreeLabel(d, kTree, unit, "Unit 5    Well pump"));
  EXPECT_EQ(tree.GetItemText(unit), "Unit 5    Well pump");
  // The empty label reaches TVN_ENDLABELEDIT, gets 0 and is dropped, so the text stays;
  // EditTreeLabel still returns true here, whereas the refusal at begin below makes it return
  // false.
  ASSERT_TRUE(user::EditTreeLabel(d, kTree, unit, ""));
  EXPECT_EQ(tree.GetItemText(unit), "Unit 5    Well pump");
  ASSERT_EQ(d.Seen(TVN_ENDLABELEDIT).size(), 2u);
  EXPECT_EQ(d.Seen(TVN_ENDLABELEDIT)[0].text, "Unit 5    Well pump");
  // The begin reply of 1 refuses the master, so no edit starts, IsEditingLabel stays false and the
  // name is unchanged.
  EXPECT_FALSE(user::EditTreeLabel(d, kTree, master, "Boss"));
  EXPECT_EQ(tree.GetItemText(master), "Master");
  EXPECT_FALSE(tree.IsEditingLabel());
}

TEST(Tree, DragAndDropIsDecidedByTheDialog) {
  TreeDlg d;
  ASSERT_TRUE(d.Create());
  d.ShowWindow(true);
  TreeCtrl tree = d.Tree();
  const TreeItem system = tree.InsertItem("System");
  const TreeItem unitA = tree.InsertItem("Unit A", system);
  const TreeItem card = tree.InsertItem("Card 2", unitA);
  const TreeItem unitB = tree.InsertItem("Unit B", system);
  tree.Expand(system, true);
  tree.Expand(unitA, true);
  // The dialog moves the card by rebuilding what changed; the tree itself
  // moves nothing.
  d.answer = [&](const Notify& n) -> LResult {
    // The handler carries out the move itself: it reads the dragged label, deletes the dragged
    // item with its subtree and inserts a new item under the drop target, which is why card is
    // stale afterwards.
    if (n.code == TVN_DROPITEM) {
      const std::string label = tree.GetItemText(n.treeItem);
      tree.DeleteItem(n.treeItem);
      tree.InsertItem(label, n.dropTarget);
    }
    return 0;
  };
  ASSERT_TRUE(user::DragTreeItem(d, kTree, card, unitB));
  ASSERT_EQ(d.Seen(TVN_BEGINDRAG).size(), 1u);
  ASSERT_EQ(d.Seen(TVN_DROPITEM).size(), 1u);
  EXPECT_EQ(d.Seen(TVN_DROPITEM)[0].treeItem, card);
  EXPECT_EQ(d.Seen(TVN_DROPITEM)[0].dropTarget, unitB);
  EXPECT_FALSE(tree.Exists(card));
  EXPECT_EQ(tree.GetItemText(tree.GetChild(unitB)), "Card 2");
  // The drop highlight is cleared once the drag has ended.
  EXPECT_EQ(tree.GetDropHilight(), kNoItem);
  // Never onto itself or its own subtree, and not at all when refused.
  d.seen.clear();
  tree.Expand(unitB, true);
  // Dropping unitB onto its own child still counts as a completed drag by user input, but no
  // TVN_DROPITEM is sent.
  ASSERT_TRUE(user::DragTreeItem(d, kTree, unitB, tree.GetChild(unitB)));
  EXPECT_TRUE(d.Seen(TVN_DROPITEM).empty());
  // A reply of 1 to TVN_BEGINDRAG cancels the drag before any drop can happen.
  d.answer = [](const Notify& n) -> LResult { return n.code == TVN_BEGINDRAG ? 1 : 0; };
  ASSERT_TRUE(user::DragTreeItem(d, kTree, unitA, unitB));
  EXPECT_TRUE(d.Seen(TVN_DROPITEM).empty());
}

// Builds one TreeNode per name, each with the same two cards, so a rebuild sees identical children
// under every unit.
std::vector<TreeNode> Units(std::initializer_list<const char*> names) {
  std::vector<TreeNode> units;
  for (const char* name : names) {
    TreeNode unit{name};
    unit.children = {TreeNode{"Card 1"}, TreeNode{"Card 2"}};
    units.push_back(unit);
  }
  return units;
}

TEST(Tree, RebuildKeepsSelectionAndExpansionWhereTheItemsStillExist) {
  TreeDlg d;
  ASSERT_TRUE(d.Create());
  TreeCtrl tree = d.Tree();
  const TreeItem system = tree.InsertItem("System");
  const TreeItem other = tree.InsertItem("Other system");
  // RebuildChildren replaces system's children from the node list; the handles are then found by
  // label with FindChild.
  ASSERT_TRUE(tree.RebuildChildren(system, Units({"Unit 1", "Unit 2", "Unit 3"})));
  tree.Expand(system, true);
  const TreeItem unit2 = tree.FindChild(system, "Unit 2");
  tree.Expand(unit2, true);
  const TreeItem card2 = tree.FindChild(unit2, "Card 2");
  tree.Select(card2);
  d.seen.clear();

  // Unit 1 went, Unit 4 came, Unit 2 stays.
  ASSERT_TRUE(tree.RebuildChildren(system, Units({"Unit 2", "Unit 3", "Unit 4"})));
  EXPECT_FALSE(tree.Exists(unit2)) << "old handles are refused after a rebuild";
  EXPECT_NONFATAL_FAILURE(tree.GetItemText(card2), "no item");
  const TreeItem newUnit2 = tree.FindChild(system, "Unit 2");
  ASSERT_NE(newUnit2, kNoItem);
  EXPECT_TRUE(tree.IsExpanded(newUnit2));
  EXPECT_FALSE(tree.IsExpanded(tree.FindChild(system, "Unit 4")));
  EXPECT_EQ(tree.GetItemText(tree.GetSelected()), "Card 2");
  EXPECT_EQ(tree.GetParent(tree.GetSelected()), newUnit2);
  EXPECT_TRUE(d.Seen(TVN_SELCHANGED).empty()) << "the selection stayed where it was";
  EXPECT_TRUE(tree.Exists(system));
  EXPECT_TRUE(tree.Exists(other));

  // The selected unit goes: the selection moves to the nearest ancestor
  // that is still there, and the dialog is told.
  ASSERT_TRUE(tree.RebuildChildren(system, Units({"Unit 3"})));
  EXPECT_EQ(tree.GetSelected(), system);
  ASSERT_EQ(d.Seen(TVN_SELCHANGED).size(), 1u);
  EXPECT_EQ(d.Seen(TVN_SELCHANGED)[0].treeItem, system);

  // A key other than the label keeps an item whose label changed.
  std::vector<TreeNode> keyed = Units({"Unit 3    (total 120 bytes)"});
  // The key, not the changed label, is matched against the existing Unit 3, so its expansion
  // carries over.
  keyed[0].key = "Unit 3";
  tree.Expand(tree.FindChild(system, "Unit 3"), true);
  ASSERT_TRUE(tree.RebuildChildren(system, keyed));
  EXPECT_TRUE(tree.IsExpanded(tree.GetChild(system)));

  // The whole tree, and a stale parent.
  ASSERT_TRUE(tree.RebuildChildren(kNoItem, {TreeNode{"Systems"}}));
  EXPECT_EQ(tree.GetCount(), 1);
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(tree.RebuildChildren(system, {})), "RebuildChildren refused");
}

}  // namespace
