// The list control's painting and the edit dialogs' checks.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "dialogs/edit_dialogs.h"
#include "dialogs/list_ctrl_ex.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/data_exchange.h"
#include "ui/dialog.h"
#include "ui/user_input.h"

namespace {

using namespace dialogs;

// Codes 0 to 3 map to black, red, green and blue ink.
TEST(CListCtrlEx, CodeColours) {
  EXPECT_EQ(CellCodeColor(0), ui::Rgb(0, 0, 0));
  EXPECT_EQ(CellCodeColor(1), ui::Rgb(0xF7, 0x20, 0x3D));
  EXPECT_EQ(CellCodeColor(2), ui::Rgb(0x54, 0xAB, 0x00));
  EXPECT_EQ(CellCodeColor(3), ui::Rgb(0x00, 0x8C, 0xDC));
}

// The measure gets the text with its "..." appended, and a fit needs that measure plus the third
// argument to stay within the width. In 72, "abcdefgh" keeps "abc..." since 60+12 = 72, while
// "abcd..." would need 82. A multi-byte UTF-8 character is dropped as a whole, never split.
TEST(CListCtrlEx, ShorteningKeepsAtLeastOneCharacter) {
  auto tenEach = [](const std::string& s) { return static_cast<int>(s.size()) * 10; };
  EXPECT_EQ(ShortenText("", 5, 12, tenEach), "");
  EXPECT_EQ(ShortenText("abcd", 52, 12, tenEach), "abcd");  // 40 + 12 fits
  EXPECT_EQ(ShortenText("abcdefgh", 72, 12, tenEach), "abc...");  // 60 + 12
  // At width 10 nothing fits, yet one character is kept before the dots.
  EXPECT_EQ(ShortenText("abcdefgh", 10, 12, tenEach), "a...");
  // UTF-8 characters are dropped whole.
  EXPECT_EQ(ShortenText("a\xC3\xA9\xC3\xA9\xC3\xA9", 50, 0, [](const std::string& s) { return static_cast<int>(s.size()) * 10; }),
            "a...");
}

enum : int { kList = 50 };

// The dialog hosts a single report list, so CListCtrlEx can be attached to a real widget and
// painted.
class ListHost : public ui::Dialog {
public:
  ListHost()
      : Dialog(ui::DialogTemplate{950, "List", 8, 240, 100,
                                  {ui::Ctl(kList, ui::ControlKind::ReportList, "", 5, 5, 230, 90, ui::kShowSelAlways)}},
               nullptr, "ListHost") {}
};

// The tolerance applies to each channel separately, so softened edges of the ink still count.
bool Near(ui::Color a, ui::Color b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Counts the pixels of a rectangle (list pixels) close to a colour.
int CountNear(const ui::Control::Pixels& image, const ui::Rect& r, ui::Color color) {
  // The loops are clamped to the image, so a rectangle reaching past it reads no pixel outside.
  // top - 2 below can be negative.
  int count = 0;
  for (int y = std::max(0, r.top); y < std::min(image.height, r.bottom); ++y)
    for (int x = std::max(0, r.left); x < std::min(image.width, r.right); ++x)
      if (Near(image.At(x, y), color, 40)) ++count;
  return count;
}

TEST(CListCtrlEx, ColourCodesPaintTheCellsAndLongTextsEndInDots) {
  ListHost host;
  ASSERT_TRUE(host.Create());
  host.ShowWindow(true);
  CListCtrlEx list;
  list.Attach(host.Report(kList));
  ui::ReportCtrl& report = list.List();
  report.InsertColumn(0, "Unit", ui::ReportCtrl::kAlignLeft, 70);
  report.InsertColumn(1, "State", ui::ReportCtrl::kAlignLeft, 70);
  report.InsertColumn(2, "Value", ui::ReportCtrl::kAlignRight, 70);
  // The codes column has zero width, so it is never drawn.
  report.InsertColumn(3, "", ui::ReportCtrl::kAlignLeft, 0);  // the hidden colour codes
  list.colorCodeColumn = 3;
  const char* rows[][4] = {{"WWWW", "WWWW", "WWWW", "6"},
                           {"Short", "A text far too long for its column", "12", "0"},
                           {"Selected", "WWWW", "WWWW", "6"}};
  for (int r = 0; r < 3; ++r) {
    report.InsertItem(r, rows[r][0]);
    for (int c = 1; c < 4; ++c) report.SetItemText(r, c, rows[r][c]);
  }
  // Row 2 is selected to show that highlighted rows ignore the colour codes.
  report.SetSelected(2, true);
  std::map<std::pair<int, int>, CListCtrlEx::DrawnCell> drawn;
  // The map keeps the last drawing of each (row, column) cell with its colour, text and alignment.
  list.onCellDrawn = [&](const CListCtrlEx::DrawnCell& cell) { drawn[{cell.row, cell.column}] = cell; };
  // operator[] yields a default DrawnCell for a cell never drawn, so the hidden column is checked
  // with count instead.
  auto Cell = [&](int row, int column) { return drawn[std::make_pair(row, column)]; };
  // The grab makes the list paint, which fills drawn through the callback before the checks below.
  const ui::Control::Pixels image = report.Grab();
  ASSERT_GT(image.width, 0);

  const ui::Color green = CellCodeColor(2), red = CellCodeColor(1), black = CellCodeColor(0);
  // Row 0's code gives its first three cells green, red and black.
  EXPECT_EQ(Cell(0, 0).color, green);
  EXPECT_EQ(Cell(0, 1).color, red);
  EXPECT_EQ(Cell(0, 2).color, black);
  EXPECT_EQ(drawn.count(std::make_pair(0, 3)), 0u);  // no width, not drawn
  EXPECT_EQ(Cell(2, 0).color, ui::GetSystemColor(ui::SystemColor::HighlightText));  // highlighted rows ignore codes
  EXPECT_EQ(Cell(2, 1).color, ui::GetSystemColor(ui::SystemColor::HighlightText));
  EXPECT_EQ(list.SelectedRowIndex(), 2);

  // The long state text no longer fits its 70-pixel column, so it is shortened and ends in dots.
  // Each cell keeps its column's alignment.
  const std::string shortened = Cell(1, 1).text;
  ASSERT_GE(shortened.size(), 4u);
  EXPECT_EQ(shortened.substr(shortened.size() - 3), "...");
  EXPECT_EQ(Cell(1, 1).align, ui::Painter::kLeft);
  EXPECT_EQ(Cell(1, 2).text, "12");
  EXPECT_EQ(Cell(1, 2).align, ui::Painter::kRightAlign);

  // The pixels agree: row 0's first cell carries green ink and no red, its
  // second cell red ink and no green.
  const ui::Rect rowRect = report.GetRowRect(0);
  ASSERT_GT(rowRect.Height(), 0);
  // The grab includes the header: find the first row by its green ink.
  int top = -1;
  for (int y = 0; y < image.height && top < 0; ++y)
    for (int x = 2; x < 70; ++x)
      if (Near(image.At(x, y), green, 40)) {
        top = y;
        break;
      }
  ASSERT_GE(top, 0) << "no green ink anywhere in the first column";
  // The cells follow the 70-pixel columns, from two pixels above the first green row to one row
  // height below it.
  const ui::Rect cell0{0, top - 2, 70, top + rowRect.Height()};
  const ui::Rect cell1{70, top - 2, 140, top + rowRect.Height()};
  EXPECT_GT(CountNear(image, cell0, green), 5);
  EXPECT_EQ(CountNear(image, cell0, red), 0);
  EXPECT_GT(CountNear(image, cell1, red), 5);
  EXPECT_EQ(CountNear(image, cell1, green), 0);
  // TextWidth measures with the list's own font, so "WWWW" must come out wider than the 12-pixel
  // allowance.
  EXPECT_GT(list.TextWidth("WWWW"), 12);
  testsupport::CheckReadableScreenshot(host, "CListCtrlEx");
}

TEST(EditUnitDlg, RefusesOutOfRangeWithTheStandardMessageAndStaysOpen) {
  testsupport::ScriptedUi script;
  EditUnitDlg dlg;
  dlg.unitId = 5;
  script.ExpectDialog("Unit Properties", [](ui::Dialog& d) {
    testsupport::CheckReadableScreenshot(d, "EditUnitDlg");
    // Each bad entry, "x" included, brings the standard 2-to-255 range message and leaves the
    // window open.
    for (const char* bad : {"1", "256", "x"}) {
      ASSERT_TRUE(ui::user::TypeText(d, kEditUnitId, bad));
      ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
      EXPECT_TRUE(d.HasWindow()) << bad;
    }
    ASSERT_TRUE(ui::user::TypeText(d, kEditUnitId, "255"));
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  // One message is expected for each of the three bad entries.
  for (int i = 0; i < 3; ++i) script.ExpectBox(ui::IntegerRangeMessage(2, 255), ui::IDOK);
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_EQ(dlg.unitId, 255);
  EXPECT_TRUE(dlg.changed);
}

TEST(EditUnitDlg, SameValueLeavesChangedAndCancelClearsIt) {
  testsupport::ScriptedUi script;
  EditUnitDlg same;
  same.unitId = 9;
  script.ExpectDialog("Unit Properties", [](ui::Dialog& d) { ui::user::Click(d, ui::IDOK); });
  same.DoModal();
  // OK with the value unchanged leaves changed false.
  EXPECT_FALSE(same.changed);

  EditUnitDlg preset;
  preset.unitId = 2;
  preset.changed = true;  // a caller may preset it: OK keeps it
  script.ExpectDialog("Unit Properties", [](ui::Dialog& d) { ui::user::Click(d, ui::IDOK); });
  preset.DoModal();
  EXPECT_TRUE(preset.changed);
  script.ExpectDialog("Unit Properties", [](ui::Dialog& d) {
    ui::user::TypeText(d, kEditUnitId, "77");
    ui::user::Click(d, ui::IDCANCEL);
  });
  EXPECT_EQ(preset.DoModal(), ui::IDCANCEL);
  // Cancel clears even a preset changed flag, and unitId stays 2 although 77 was typed.
  EXPECT_FALSE(preset.changed);
  EXPECT_EQ(preset.unitId, 2);
}

// The check box starts from floatingPoint. OK on an untouched box leaves both fields alone, while
// toggling it sets changed and clears floatingPoint to 0.
TEST(EditAiDlg, UnchangedBoxLeavesTheFlagAsItWas) {
  testsupport::ScriptedUi script;
  EditAiDlg dlg;
  dlg.floatingPoint = 1;
  script.ExpectDialog("Analog Input Properties", [](ui::Dialog& d) {
    EXPECT_TRUE(d.Button(kEditAiFloat).GetCheck());
    testsupport::CheckReadableScreenshot(d, "EditAiDlg");
    ui::user::Click(d, ui::IDOK);
  });
  dlg.DoModal();
  EXPECT_FALSE(dlg.changed);
  EXPECT_EQ(dlg.floatingPoint, 1);
  script.ExpectDialog("Analog Input Properties", [](ui::Dialog& d) {
    ui::user::Click(d, kEditAiFloat);
    ui::user::Click(d, ui::IDOK);
  });
  dlg.DoModal();
  EXPECT_TRUE(dlg.changed);
  EXPECT_EQ(dlg.floatingPoint, 0);
}

// 11 is above the maximum and brings a message naming both limits while the box stays open. 10,
// the maximum itself, is accepted.
TEST(EditValueDlg, OutOfRangeShowsTheLimitsAndStaysOpen) {
  testsupport::ScriptedUi script;
  EditValueDlg dlg;
  dlg.caption = "Poll Interval";
  dlg.labelAbove = "Seconds between polls:";
  dlg.labelAfter = "seconds";
  dlg.number = 5;
  dlg.minimum = 1;
  dlg.maximum = 10;
  bool stayedOpen = false;
  script.ExpectDialog("Poll Interval", [&](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kEditValueNumber), "5");
    testsupport::CheckReadableScreenshot(d, "EditValueDlg");
    ui::user::TypeText(d, kEditValueNumber, "11");
    ui::user::Click(d, ui::IDOK);
    stayedOpen = d.HasWindow();
    ui::user::TypeText(d, kEditValueNumber, "10");
    ui::user::Click(d, ui::IDOK);
  });
  script.ExpectBox("Error !\n\nValue must be between 1 and 10", ui::IDOK);
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(dlg.number, 10);
}

}  // namespace
