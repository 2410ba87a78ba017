// A check box that looks like a button and shows a picture in place of its
// caption: held down while checked, the picture swapped by its owner.
#include <gtest/gtest.h>

#include "resources/icons/icons.h"
#include "ui/dialog.h"
#include "ui/user_input.h"

namespace {

using namespace ui;

enum : int { kBox = 50, kFit = 51 };

class PictureBoxDlg : public Dialog {
public:
  PictureBoxDlg()
      : Dialog(DialogTemplate{931, "Pictures", 8, 200, 60,
                              {ControlTemplate{kBox, ControlKind::CheckBox, "&List All Units", Rect{5, 5, 120, 20}, kPushLike},
                               ControlTemplate{kFit, ControlKind::Picture, "", Rect{5, 28, 195, 55}, kNoStyle}}},
               nullptr, "PictureBoxDlg") {
    // The check state is recorded after each user click.
    On(BN_CLICKED, kBox, [this] { clicks.push_back(Button(kBox).GetCheck()); });
  }
  std::vector<bool> clicks;
};

// The PNG bytes come from the resources and are wrapped as an Image.
Image Route(resources::RouteImage picture) { return Image(resources::RouteImagePng(picture)); }

// How many of the control's pixels are close to the colour.
int Count(const Control::Pixels& p, Color c) {
  int n = 0;
  // A pixel counts when its summed channel differences are under 30. Against red, (245,5,5) gives
  // 10+5+5=20 and counts, while (240,10,5) gives 30 and does not.
  for (const Color& x : p.pixels) n += std::abs(x.r - c.r) + std::abs(x.g - c.g) + std::abs(x.b - c.b) < 30;
  return n;
}

TEST(PictureButton, APushLikeBoxTogglesNotifiesAndShowsItsPicture) {
  PictureBoxDlg d;
  ASSERT_TRUE(d.Create());
  d.ShowWindow(true);
  ButtonCtrl box = d.Button(kBox);
  EXPECT_TRUE(box.GetImage().IsNull());
  ASSERT_TRUE(box.SetImage(Route(resources::RouteImage::ListAll)));
  // Bytes that are not a usable image are refused, and the previous picture stays.
  EXPECT_FALSE(box.SetImage(Image("GIF89a")));
  EXPECT_EQ(box.GetImage().Png(), resources::RouteImagePng(resources::RouteImage::ListAll)) << "a bad image leaves the old one";
  // The unchecked picture has no red in it.
  EXPECT_EQ(Count(box.Grab(), Color{255, 0, 0}), 0);

  ASSERT_TRUE(user::Click(d, kBox));
  ASSERT_TRUE(user::Click(d, kBox));
  // The first click checks the box and the second unchecks it.
  EXPECT_EQ(d.clicks, (std::vector<bool>{true, false}));
  box.SetCheck(true);
  EXPECT_EQ(d.clicks.size(), 2u) << "a check set from code notifies nothing";
  ASSERT_TRUE(box.SetImage(Route(resources::RouteImage::ListAllChecked)));
  EXPECT_GT(Count(box.Grab(), Color{255, 0, 0}), 200) << "the red ground is on screen";
}

// The worded pictures: their sizes, and ink and ground in their colours.
TEST(PictureButton, TheRoutePicturesAreDrawnInTheirColours) {
  PictureBoxDlg d;
  ASSERT_TRUE(d.Create());
  d.ShowWindow(true);
  // Each picture has its own width, while every height is 16. The ink and ground colours are those
  // the grab is measured against.
  struct Case {
    resources::RouteImage picture;
    int width;
    Color ink, ground;
  } cases[] = {{resources::RouteImage::ListAll, 96, {0, 0, 0}, {255, 255, 255}},
               {resources::RouteImage::ListAllChecked, 96, {0, 0, 0}, {255, 0, 0}},
               {resources::RouteImage::Good, 32, {0, 0, 255}, {255, 255, 255}},
               {resources::RouteImage::Bad, 32, {255, 0, 255}, {0, 0, 0}}};
  for (const Case& c : cases) {
    int w = 0, h = 0;
    ASSERT_TRUE(ImageSize(Route(c.picture), &w, &h));
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, 16);
    ASSERT_TRUE(d.Picture(kFit).SetImage(Route(c.picture)));
    const Control::Pixels p = d.Picture(kFit).Grab();
    const int ink = Count(p, c.ink), ground = Count(p, c.ground);
    EXPECT_GT(ink, 20) << c.width;
    // Ground outweighs ink, so the colours are not swapped.
    EXPECT_GT(ground, ink) << c.width;
  }
}

}  // namespace
