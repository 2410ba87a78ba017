// The slider, and edits telling their dialog when they gain and lose the
// focus.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ui/dialog.h"
#include "ui/slider_ctrl.h"
#include "ui/user_input.h"

namespace {

using namespace ui;

enum : int { kSlider = 50, kFirst = 51, kSecond = 52 };

// Records each slider position change and, for both edits, each gain and loss of focus as (code,
// id) pairs in arrival order, so a test can compare a whole sequence at once.
class FocusDlg : public Dialog {
public:
  FocusDlg()
      : Dialog(DialogTemplate{931, "Focus", 8, 200, 80,
                              {Ctl(kSlider, ControlKind::Slider, "", 5, 5, 150, 15),
                               Ctl(kFirst, ControlKind::Edit, "", 5, 30, 60, 12),
                               Ctl(kSecond, ControlKind::Edit, "", 80, 30, 60, 12),
                               Ctl(IDOK, ControlKind::DefPushButton, "OK", 140, 60, 50, 14)}},
               nullptr, "FocusDlg") {
    // Stores n.item for each position change; the test below expects it to hold the position the
    // user moved to, here 2.
    OnNotify(TRBN_POSCHANGED, kSlider, [this](Notify& n) { moves.push_back(n.item); });
    for (int id : {kFirst, kSecond}) {
      On(EN_SETFOCUS, id, [this, id] { focus.emplace_back(EN_SETFOCUS, id); });
      On(EN_KILLFOCUS, id, [this, id] { focus.emplace_back(EN_KILLFOCUS, id); });
    }
  }
  std::vector<int> moves;
  std::vector<std::pair<int, int>> focus;
};

TEST(Slider, OnlyTheUserMovingItNotifies) {
  FocusDlg d;
  ASSERT_TRUE(d.Create());
  d.ShowWindow(true);
  SliderCtrl slider(d.Item(kSlider).Widget());
  slider.SetRange(1, 5);
  // Range and position are set from code; the empty moves check after it shows that none of these
  // calls notifies.
  slider.SetPos(5);
  EXPECT_EQ(slider.GetPos(), 5);
  EXPECT_EQ(slider.GetRangeMin(), 1);
  EXPECT_EQ(slider.GetRangeMax(), 5);
  EXPECT_TRUE(d.moves.empty());
  EXPECT_TRUE(user::MoveSlider(d, kSlider, 2));
  // 6 lies past the maximum of 5, so the move is refused, and both the position of 2 and the
  // single recorded move are left as they were.
  EXPECT_FALSE(user::MoveSlider(d, kSlider, 6)) << "past the range";
  EXPECT_EQ(d.moves, std::vector<int>{2});
  EXPECT_EQ(slider.GetPos(), 2);
}

TEST(EditFocus, EnteringAndLeavingAnEditNotify) {
  FocusDlg d;
  ASSERT_TRUE(d.Create());
  d.ShowWindow(true);
  ASSERT_TRUE(user::FocusControl(d, kFirst));
  ASSERT_TRUE(user::TypeText(d, kFirst, "12:00"));
  ASSERT_TRUE(user::FocusControl(d, kSecond));
  EXPECT_EQ(d.focus, (std::vector<std::pair<int, int>>{{EN_SETFOCUS, kFirst}, {EN_KILLFOCUS, kFirst}, {EN_SETFOCUS, kSecond}}));
  // Left unchanged, it still tells.
  d.focus.clear();
  // kSecond still holds the focus from the first round, so entering kFirst first reports kSecond
  // losing it; nothing was typed this time, yet all four notifications come.
  ASSERT_TRUE(user::FocusControl(d, kFirst));
  ASSERT_TRUE(user::FocusControl(d, kSecond));
  EXPECT_EQ(d.focus, (std::vector<std::pair<int, int>>{
                         {EN_KILLFOCUS, kSecond}, {EN_SETFOCUS, kFirst}, {EN_KILLFOCUS, kFirst}, {EN_SETFOCUS, kSecond}}));
}

}  // namespace
