// List boxes with one or several items selected.
#include <gtest/gtest.h>

#include <vector>

#include "ui/dialog.h"
#include "ui/user_input.h"

namespace {

using namespace ui;

// Only kMulti gets kMultiSelect; kSingle keeps one item at most.
enum : int { kMulti = 50, kSingle = 51 };

class ListsDlg : public Dialog {
public:
  ListsDlg()
      : Dialog(DialogTemplate{931, "Lists", 8, 200, 120,
                              {Ctl(kMulti, ControlKind::ListBox, "", 5, 5, 90, 100, kMultiSelect),
                               Ctl(kSingle, ControlKind::ListBox, "", 100, 5, 90, 100)}},
               nullptr, "ListsDlg") {
    On(LBN_SELCHANGE, kMulti, [this] { multiCounts.push_back(ListBox(kMulti).GetSelCount()); });
  }
  std::vector<int> multiCounts;

protected:
  bool OnInitDialog() override {
    for (int id : {kMulti, kSingle})
      for (const char* name : {"1:A:1.1", "1:A:1.2", "1:B:1.1", "2:D:0.3"}) ListBox(id).AddString(name);
    return true;
  }
};

TEST(ListBox, AMultipleSelectionListKeepsEveryItemChosenAndASingleOneTheFirst) {
  ListsDlg d;
  ASSERT_TRUE(d.Create());
  ListBoxCtrl multi = d.ListBox(kMulti);
  ListBoxCtrl single = d.ListBox(kSingle);
  ASSERT_TRUE(user::SelectItems(d, kMulti, {3, 1}));
  // The multiple list keeps both items in index order.
  EXPECT_EQ(multi.GetSelItems(), (std::vector<int>{1, 3}));
  EXPECT_EQ(d.multiCounts.back(), 2);
  ASSERT_TRUE(user::SelectItems(d, kSingle, {3, 1}));
  // The single list keeps only the first index given, 3.
  EXPECT_EQ(single.GetSelItems(), (std::vector<int>{3}));
  // Index 4 is past the last item, so the call fails and the selection stays at two.
  EXPECT_FALSE(user::SelectItems(d, kMulti, {0, 4}));
  EXPECT_EQ(multi.GetSelCount(), 2);

  // From code: added to the selection or taken out, without a notification.
  const std::size_t seen = d.multiCounts.size();
  EXPECT_TRUE(multi.SetSel(0, true));
  EXPECT_TRUE(multi.SetSel(3, false));
  EXPECT_EQ(multi.GetSelItems(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(single.SetSel(0, true));
  EXPECT_EQ(single.GetSelItems(), (std::vector<int>{0}));
  EXPECT_FALSE(multi.SetSel(9, true));
  EXPECT_EQ(d.multiCounts.size(), seen);
  // -1 clears every selection, even in the multiple list.
  multi.SetCurSel(-1);
  EXPECT_EQ(multi.GetSelCount(), 0);
}

}  // namespace
