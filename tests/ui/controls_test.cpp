// The controls later dialogs are built from: the check list, the picture,
// the splitter between two panes, and the dialog's key filter.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <vector>

#include "resources/icons/icons.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/dialog.h"
#include "ui/user_input.h"

namespace {

using namespace ui;

enum : int { kChecks = 40, kPicture = 41, kLeftList = 42, kBar = 43, kRightTree = 44, kRightNote = 45, kEdit = 46 };

DialogTemplate PanesTemplate() {
  // The checklist on the left and the tree with its note on the right sit either side of the
  // splitter column. The picture and the edit sit above them.
  return DialogTemplate{930, "Workspace", 8, 300, 170,
                        {Ctl(kPicture, ControlKind::Picture, "", 5, 5, 20, 20),
                         Ctl(kEdit, ControlKind::Edit, "", 30, 8, 100, 12),
                         Ctl(kChecks, ControlKind::CheckList, "", 5, 30, 110, 110),
                         Ctl(kBar, ControlKind::Splitter, "", 117, 30, 4, 110),
                         Ctl(kRightTree, ControlKind::Tree, "", 123, 30, 172, 90),
                         Ctl(kRightNote, ControlKind::Static, "Pane notes", 123, 124, 172, 10),
                         Ctl(IDOK, ControlKind::DefPushButton, "OK", 180, 150, 50, 14),
                         Ctl(IDCANCEL, ControlKind::PushButton, "Cancel", 240, 150, 50, 14)}};
}

class PanesDlg : public Dialog {
public:
  // The handlers record what reaches the dialog, so tests can tell user actions, which notify,
  // from changes made in code, which do not.
  PanesDlg() : Dialog(PanesTemplate(), nullptr, "PanesDlg") {
    OnNotify(CLBN_CHKCHANGE, kChecks, [this](Notify& n) { ticked.push_back(n.item); });
    On(STN_CLICKED, kPicture, [this] { ++pictureClicks; });
    OnNotify(SPN_MOVED, kBar, [this](Notify& n) { barMoves.push_back(n.item); });
  }
  std::vector<int> ticked;
  int pictureClicks = 0;
  std::vector<int> barMoves;
  // Every key the filter saw, in order, with the id of the control it was aimed at.
  std::vector<KeyPress> filtered;
  // While this is true, the filter keeps F5 from the controls.
  bool eatF5 = true;

protected:
  bool OnInitDialog() override {
    CheckListCtrl checks = CheckList(kChecks);
    // Items are added in this order, so index 2 is "Valve 1". Its tick is set from code and must
    // not notify.
    for (const char* name : {"Pump 1", "Pump 2", "Valve 1", "Valve 2"}) checks.AddString(name);
    checks.SetCheck(2, true);
    Picture(kPicture).SetImage(ui::Image(resources::ProgramIconPng(32)));
    TreeCtrl tree = Tree(kRightTree);
    const TreeItem system = tree.InsertItem("System");
    tree.InsertItem("Unit 1", system);
    tree.Expand(system, true);
    // The left pane holds the checklist, and the right pane holds the tree and its note, which
    // move together. The splitter test relies on the two minimum widths: 40 on the left and 60 on
    // the right.
    Splitter(kBar).SetPanes({kChecks}, {kRightTree, kRightNote}, 40, 60);
    return true;
  }
  bool PreTranslateKey(const KeyPress& key) override {
    filtered.push_back(key);
    // Returning true keeps the key from the control; every other key goes on to it.
    return eatF5 && key.key == VK_F5;
  }
};

TEST(Controls, CheckListTicksFromCodeAndFromTheUser) {
  PanesDlg d;
  ASSERT_TRUE(d.Create());
  CheckListCtrl checks = d.CheckList(kChecks);
  EXPECT_EQ(checks.GetCount(), 4);
  EXPECT_TRUE(checks.GetCheck(2));
  EXPECT_FALSE(checks.GetCheck(0));
  EXPECT_TRUE(d.ticked.empty()) << "ticks set from code notify nothing";
  // Toggling 0 ticks it, and toggling 2 clears the tick set in OnInitDialog. Both come back as
  // notifications in that order.
  ASSERT_TRUE(user::ToggleCheckItem(d, kChecks, 0));
  ASSERT_TRUE(user::ToggleCheckItem(d, kChecks, 2));
  EXPECT_EQ(d.ticked, (std::vector<int>{0, 2}));
  EXPECT_TRUE(checks.GetCheck(0));
  EXPECT_FALSE(checks.GetCheck(2));
  // An index past the end reads as unticked, and no failure is reported.
  EXPECT_FALSE(checks.GetCheck(9));
  // Setting a tick past the end returns false and also reports a test failure naming the item
  // count. EXPECT_NONFATAL_FAILURE checks that this report happens.
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(checks.SetCheck(4, true)), "item 4 is past the end (4 items)");
  EXPECT_FALSE(user::ToggleCheckItem(d, kChecks, 4));
}

TEST(Controls, PictureShowsTheProgramIconAndTellsClicks) {
  PanesDlg d;
  ASSERT_TRUE(d.Create());
  PictureCtrl picture = d.Picture(kPicture);
  EXPECT_TRUE(picture.HasImage());
  // The bytes are only a GIF header, so the image is rejected.
  EXPECT_FALSE(picture.SetImage(Image("GIF89a")));
  EXPECT_TRUE(picture.HasImage()) << "a bad image leaves the old one";
  int width = 0, height = 0;
  ASSERT_TRUE(ImageSize(Image(resources::ProgramIconPng(32)), &width, &height));
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 32);
  ASSERT_TRUE(user::Click(d, kPicture));
  EXPECT_EQ(d.pictureClicks, 1);
  // The icon's blue tile is on screen where the control is.
  d.ShowWindow(true);
  const Control::Pixels pixels = picture.Grab();
  ASSERT_GT(pixels.width, 0);
  // Samples a point 4 pixels below the centre of the grabbed control.
  const Color centre = pixels.At(pixels.width / 2, pixels.height / 2 + 4);
  EXPECT_GT(centre.b, centre.r) << "blue, not the dialog's grey";
}

TEST(Controls, SplitterSizesBothPanesWithinTheirMinimums) {
  PanesDlg d;
  ASSERT_TRUE(d.Create());
  d.ShowWindow(true);
  SplitterCtrl bar = d.Splitter(kBar);
  const Rect left = d.Item(kChecks).GetRect();
  const Rect right = d.Item(kRightTree).GetRect();
  const int start = bar.GetPos();
  EXPECT_GE(start, left.right);

  // The drag moves the bar 60 pixels right and notifies once, with the new position.
  ASSERT_TRUE(user::DragSplitter(d, kBar, start + 60));
  EXPECT_EQ(bar.GetPos(), start + 60);
  EXPECT_EQ(d.barMoves, std::vector<int>{start + 60});
  // The left pane's right edge follows the bar while its left edge stays put. The right pane
  // starts one bar width after the bar and keeps its right edge, and the note lines up with the
  // tree.
  EXPECT_EQ(d.Item(kChecks).GetRect().right, start + 60);
  EXPECT_EQ(d.Item(kChecks).GetRect().left, left.left);
  EXPECT_EQ(d.Item(kRightTree).GetRect().left, start + 60 + bar.GetRect().Width());
  EXPECT_EQ(d.Item(kRightTree).GetRect().right, right.right);
  EXPECT_EQ(d.Item(kRightNote).GetRect().left, d.Item(kRightTree).GetRect().left);
  testsupport::CheckReadableScreenshot(d, "splitter_checklist_picture");

  // Far to either side the panes keep their minimum widths.
  EXPECT_EQ(bar.SetPos(0), left.left + 40);
  // On the right, the tree likewise keeps 60 pixels, and the bar its own width, inside the right
  // edge.
  EXPECT_EQ(bar.SetPos(10000), right.right - 60 - bar.GetRect().Width());
  EXPECT_EQ(d.Item(kRightTree).GetRect().Width(), 60);
  EXPECT_EQ(d.barMoves.size(), 1u) << "moves from code notify nothing";
}

TEST(Controls, TheDialogSeesKeysBeforeItsControls) {
  testsupport::ScriptedUi script;
  PanesDlg d;
  ASSERT_TRUE(d.Create());
  std::string typed;
  d.On(EN_CHANGE, kEdit, [&] { typed = d.GetItemText(kEdit); });
  // Shift+A typed into the edit passes through the filter first, which records it with the edit's
  // id.
  ASSERT_TRUE(user::PressKey(d, kEdit, 'A', true));
  ASSERT_EQ(d.filtered.size(), 1u);
  EXPECT_EQ(d.filtered[0].key, 'A');
  EXPECT_TRUE(d.filtered[0].shift);
  EXPECT_EQ(d.filtered[0].controlId, kEdit);
  // F5 kept by the filter never reaches the tree; Escape left to the dialog
  // is still the Cancel command.
  int treeKeys = 0;
  d.OnNotify(TVN_KEYDOWN, kRightTree, [&](Notify&) { ++treeKeys; });
  // F5 is eaten and F3 passes, so the tree's key handler runs once.
  ASSERT_TRUE(user::PressKey(d, kRightTree, VK_F5));
  ASSERT_TRUE(user::PressKey(d, kRightTree, VK_F3));
  EXPECT_EQ(treeKeys, 1);
  EXPECT_EQ(d.filtered.back().controlId, kRightTree);
  d.eatF5 = false;
  // With eatF5 off, F5 now reaches the tree.
  ASSERT_TRUE(user::PressKey(d, kRightTree, VK_F5));
  EXPECT_EQ(treeKeys, 2);
  bool cancelled = false;
  d.On(BN_CLICKED, IDCANCEL, [&] { cancelled = true; });
  // Control id 0 sends the key to the dialog itself.
  ASSERT_TRUE(user::PressKey(d, 0, VK_ESCAPE));
  EXPECT_EQ(d.filtered.back().controlId, 0);
  EXPECT_TRUE(cancelled);
}

// Selection over both kinds of edit, in bytes of the UTF-8 text: "Ä" and
// "é" take two bytes each.
TEST(Controls, EditSelectionInBytesOfTheText) {
  enum : int { kLine = 50, kLines = 51 };
  Dialog d(DialogTemplate{931, "Edits", 8, 200, 80,
                          {Ctl(kLine, ControlKind::Edit, "", 5, 5, 150, 12),
                           Ctl(kLines, ControlKind::Edit, "", 5, 20, 150, 40, kMultiLine),
                           Ctl(IDOK, ControlKind::DefPushButton, "OK", 5, 62, 50, 14)}},
           nullptr, "Edits");
  ASSERT_TRUE(d.Create());
  // Byte positions: "A" 0, "4" 1, "Ä" 2-3, "-" 4, "0" 5, "1" 6, "é" 7-8.
  const std::string text = "A4\u00c4-01\u00e9";  // 9 bytes
  struct Case {
    int start, end;
    EditSelection expected;
  };
  // An end of -1 reaches the end of the text. Read each case against the byte map above. For {3,
  // 8}: 3 is the second byte of "Ä", so it moves to 2, and 8 is the second byte of "é", so it
  // moves to 7.
  const Case cases[] = {
      {2, -1, {2, 9}},   // from an offset to the end
      {0, -1, {0, 9}},   // everything
      {5, 2, {2, 5}},    // swapped
      {3, 8, {2, 7}},    // offsets inside a character move to its start
      {4, 100, {4, 9}},  // past the end stops at it
      {6, 6, {6, 6}},    // an empty range is the caret
  };
  // The single-line and the multi-line edit must give the same answers.
  for (int id : {kLine, kLines}) {
    d.SetItemText(id, text);
    EditCtrl edit = d.Edit(id);
    for (const Case& c : cases) {
      edit.SetSel(c.start, c.end);
      EXPECT_EQ(edit.GetSel(), c.expected) << "control " << id << " SetSel(" << c.start << ", " << c.end << ")";
    }
    edit.SetSel(2, 4);
    // A start of -1 drops the selection, and the caret stays at the old end, 4.
    edit.SetSel(-1, 0);
    EXPECT_EQ(edit.GetSel(), (EditSelection{4, 4})) << "dropped, the caret stays";
  }
}

// A multi-line edit wraps its lines at words unless it scrolls sideways.
TEST(Controls, MultiLineEditWrapsUnlessItScrollsSideways) {
  enum : int { kWrapped = 60, kScrolled = 61 };
  Dialog d(DialogTemplate{932, "Wrapping", 8, 200, 90,
                          {Ctl(kWrapped, ControlKind::Edit, "", 5, 5, 120, 36, kMultiLine | kReadOnly),
                           Ctl(kScrolled, ControlKind::Edit, "", 5, 45, 120, 36, kMultiLine | kAutoHScroll)}},
           nullptr, "Wrapping");
  ASSERT_TRUE(d.Create());
  d.ShowWindow(true);
  const std::string text = "one two three four five six seven eight nine ten eleven";
  for (int id : {kWrapped, kScrolled}) d.SetItemText(id, text);
  // The read-only edit wraps at words, so the text takes two or more lines and nothing is clipped.
  EXPECT_GE(d.Edit(kWrapped).GetLineCount(), 2);
  EXPECT_FALSE(d.Item(kWrapped).CaptionClipped());
  // The sideways-scrolling edit keeps the text on one line, which runs past the right edge.
  EXPECT_EQ(d.Edit(kScrolled).GetLineCount(), 1);
  EXPECT_TRUE(d.Item(kScrolled).CaptionClipped()) << "its line runs past the right edge";
  EXPECT_EQ(d.GetItemText(kWrapped), text) << "wrapping shows the text, it does not change it";
}

// A point size from the design, set through SetDesignFont, makes a text as
// much wider or narrower than plain points as this platform's dialog font
// is against the classic one (DesignWidth tells by how much).
TEST(Controls, DesignFontScalesWithTheDialogFontsMetrics) {
  enum : int { kHeader = 70 };
  Dialog d(DialogTemplate{933, "Design font", 8, 200, 40, {Ctl(kHeader, ControlKind::Static, "", 5, 5, 190, 20)}},
           nullptr, "DesignFont");
  ASSERT_TRUE(d.Create());
  Control header = d.Item(kHeader);
  const std::string text = "Addr: 40001, Name: MODBUS Output 1";
  // The same bold 12-point text is measured first as plain points, then through the design
  // mapping.
  header.SetFont(12, 700);
  const int plain = header.TextWidth(text);
  header.SetDesignFont(12, 700);
  const int design = header.TextWidth(text);
  EXPECT_EQ(header.FontWeight(), 700);
  // The expected width is plain scaled by 600 over DesignWidth(600). If DesignWidth(600) were 500,
  // design would be 1.2 times plain. The 5% tolerance leaves room for rounding in text
  // measurement.
  EXPECT_NEAR(design, plain * 600.0 / d.DesignWidth(600), plain * 0.05);
}

}  // namespace

namespace {

// A combo's dropped list fits the height asked for: as many whole items as
// fit, never none.
TEST(Controls, ComboDroppedHeightShowsTheItemsThatFit) {
  Dialog d(DialogTemplate{931, "Frequency", 8, 200, 120,
                          {Ctl(50, ControlKind::Combo, "", 5, 5, 120, 14), Ctl(IDOK, ControlKind::DefPushButton, "OK", 5, 100, 50, 14)}});
  ASSERT_TRUE(d.Create());
  ComboCtrl combo = d.Combo(50);
  for (int i = 0; i < 40; ++i) combo.AddString("Channel " + std::to_string(i));
  // No dropped height has been set yet.
  EXPECT_EQ(combo.GetDroppedHeight(), 0);
  const int itemHeight = combo.FontHeight();
  ASSERT_GT(itemHeight, 0);
  combo.SetDroppedHeight(200);
  EXPECT_EQ(combo.GetDroppedHeight(), 200);
  const int shown = combo.VisibleDroppedItems();
  // Whole items of at least the font's height, within the 200 pixels.
  EXPECT_GE(shown, 200 / (itemHeight * 2));
  EXPECT_LE(shown, 200 / itemHeight);
  combo.SetDroppedHeight(1);
  // Even a one-pixel height shows one item.
  EXPECT_EQ(combo.VisibleDroppedItems(), 1);
  d.DestroyWindow();
}

}  // namespace
