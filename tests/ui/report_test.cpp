// Owner-data report lists over workspaces of 100,000 rows: the page cache,
// a row count that changes under the user's selection, the sort arrow, keys
// and rows past the end.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "ui/dialog.h"
#include "ui/row_cache.h"
#include "ui/user_input.h"

namespace {

using namespace ui;

// Rows "r<row>" made on request; it remembers each call.
class Rows : public RowSource {
public:
  bool ReadRows(int first, int count, std::vector<RowCells>* rows) override {
    calls.push_back({first, count});
    if (fail) return false;
    for (int row = first; row < first + std::min(count, shortBy > 0 ? count - shortBy : count); ++row)
      rows->push_back({"r" + std::to_string(row), "x"});
    return true;
  }
  std::vector<std::pair<int, int>> calls;
  bool fail = false;
  int shortBy = 0;
};

TEST(RowCache, ReadsOnlyWhatAScreenMisses) {
  struct Step {
    int first, last;                      // the screen
    std::vector<std::pair<int, int>> calls;  // reads it causes: first row, count
  };
  // Screens of 20 rows on 10,000 rows; pages are at least 32 rows.
  const std::vector<Step> steps = {
      {0, 19, {{0, 32}}},        // first screen: one page
      {5, 24, {}},               // inside what was read
      {20, 39, {{32, 32}}},      // scrolled down past the end: the rest, a page long
      {5000, 5019, {{5000, 32}}},  // a jump: a fresh page
      {4990, 5009, {{4968, 32}}},  // scrolled up: the rows above, a page long
      {9990, 9999, {{9990, 10}}},  // the end: never past the last row
  };
  Rows rows;
  RowCache cache(256);
  cache.SetSource(&rows);
  for (const Step& step : steps) {
    rows.calls.clear();
    cache.Prefetch(step.first, step.last, 10000);
    EXPECT_EQ(rows.calls, step.calls) << "screen " << step.first;
    for (int row = step.first; row <= step.last; ++row) ASSERT_TRUE(cache.Has(row)) << row;
  }
  EXPECT_EQ(cache.Cell(9995, 0, 10000), "r9995");
  EXPECT_EQ(cache.Cell(9995, 7, 10000), "") << "a column the owner did not serve";
  EXPECT_EQ(cache.Cell(10000, 0, 10000), "") << "past the end is never read";
  EXPECT_EQ(cache.Reads(), 5);
}

TEST(RowCache, StaysSmallAndForgetsWhatFailed) {
  Rows rows;
  RowCache cache(64);
  cache.SetSource(&rows);
  for (int top = 0; top < 1000; top += 20) cache.Prefetch(top, top + 19, 100000);
  EXPECT_FALSE(cache.Has(0)) << "the far end was dropped";
  EXPECT_TRUE(cache.Has(999));
  // A read that fails leaves nothing behind: the rows are asked again.
  rows.fail = true;
  cache.Prefetch(50000, 50019, 100000);
  EXPECT_FALSE(cache.Has(50000));
  EXPECT_EQ(cache.Cell(50000, 0, 100000), "");
  rows.fail = false;
  rows.calls.clear();
  EXPECT_EQ(cache.Cell(50000, 0, 100000), "r50000");
  EXPECT_EQ(rows.calls.size(), 1u);
}

constexpr int kList = 30;

DialogTemplate ListTemplate() {
  return DialogTemplate{920, "Addresses", 8, 220, 160,
                        {Ctl(kList, ControlKind::ReportList, "", 5, 5, 210, 130, kOwnerData | kShowSelAlways),
                         Ctl(IDOK, ControlKind::DefPushButton, "OK", 40, 140, 50, 14),
                         Ctl(IDCANCEL, ControlKind::PushButton, "Cancel", 120, 140, 50, 14)}};
}

class ListDlg : public Dialog {
public:
  ListDlg() : Dialog(ListTemplate()) {
    OnNotify(LVN_KEYDOWN, kList, [this](Notify& n) {
      keys.push_back(n.key);
      n.result = n.key == VK_DELETE;  // the dialog deletes rows itself
    });
    OnNotify(LVN_COLUMNCLICK, kList, [this](Notify& n) {
      const ReportCtrl list = Report(kList);
      const bool ascending = list.GetSortColumn() != n.subItem || !list.IsSortAscending();
      Report(kList).SetSortIndicator(n.subItem, ascending);
    });
  }
  std::vector<int> keys;
};

// A shown list of the given number of rows from Rows.
class OwnerDataList : public ::testing::Test {
protected:
  void Open(int count) {
    ASSERT_TRUE(d.Create());
    d.ShowWindow(true);
    list = d.Report(kList);
    list.InsertColumn(0, "Address");
    list.InsertColumn(1, "Name");
    list.SetRowSource(&rows);
    list.SetItemCount(count);
  }
  void TearDown() override { list.SetRowSource(nullptr); }
  void Paint() {
    testsupport::TempFolder temp;
    ASSERT_TRUE(d.SaveScreenshot(temp.Path() + "/list.png"));
  }
  ListDlg d;
  ReportCtrl list;
  Rows rows;
};

TEST_F(OwnerDataList, ChangingTheCountKeepsSelectionFocusAndScroll) {
  Open(60000);
  list.ScrollToTop(30000);
  ASSERT_TRUE(user::ClickRow(d, kList, 30003));
  list.SetSelected(30005, true);
  Paint();
  ASSERT_EQ(list.GetTopIndex(), 30000);

  for (int count : {100000, 40000}) {
    rows.calls.clear();
    list.SetItemCount(count);
    Paint();
    EXPECT_EQ(list.GetItemCount(), count);
    EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{30003, 30005})) << count;
    EXPECT_EQ(list.GetFocusedRow(), 30003) << count;
    EXPECT_EQ(list.GetTopIndex(), 30000) << count;
    EXPECT_EQ(rows.calls.size(), 1u) << "the cache was cleared and the screen read again";
  }
  // Rows that go take their selection with them.
  list.SetItemCount(30004);
  EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{30003}));
}

TEST_F(OwnerDataList, SortArrowKeysAndRowsPastTheEnd) {
  Open(100);
  EXPECT_EQ(list.GetSortColumn(), -1);
  ASSERT_TRUE(user::ClickColumn(d, kList, 1));
  EXPECT_EQ(list.GetSortColumn(), 1);
  EXPECT_TRUE(list.IsSortAscending());
  ASSERT_TRUE(user::ClickColumn(d, kList, 1));
  EXPECT_FALSE(list.IsSortAscending());
  list.SetSortIndicator(-1, true);
  EXPECT_EQ(list.GetSortColumn(), -1);

  ASSERT_TRUE(user::ClickRow(d, kList, 4));
  for (int key : {VK_SPACE, VK_RETURN, VK_DELETE, VK_DOWN}) ASSERT_TRUE(user::PressKey(d, kList, key));
  EXPECT_EQ(d.keys, (std::vector<int>{VK_SPACE, VK_RETURN, VK_DELETE, VK_DOWN}));
  EXPECT_EQ(list.GetFocusedRow(), 5) << "keys the dialog leaves move the list as usual";

  std::string text = "x";
  EXPECT_NONFATAL_FAILURE(text = list.GetItemText(100, 0), "row 100 is past the end (100 rows)");
  EXPECT_EQ(text, "");
  EXPECT_NONFATAL_FAILURE(list.SetSelected(250, true), "past the end");
  EXPECT_NONFATAL_FAILURE(list.EnsureVisible(-1), "row -1 is negative");
  EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{5});
}

// A control-click adds a row to the selection or takes it out, and the
// dialog hears it as a click on that row; a one-row list just moves there.
TEST_F(OwnerDataList, ControlClickTogglesRowsInTheSelection) {
  Open(20);
  std::vector<int> clicked;
  d.OnNotify(NM_CLICK, kList, [&](Notify& n) { clicked.push_back(n.item); });
  ASSERT_TRUE(user::ClickRow(d, kList, 2));
  ASSERT_TRUE(user::CtrlClickRow(d, kList, 5));
  ASSERT_TRUE(user::CtrlClickRow(d, kList, 9));
  EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{2, 5, 9}));
  ASSERT_TRUE(user::CtrlClickRow(d, kList, 5));
  EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{2, 9}));
  EXPECT_EQ(clicked, (std::vector<int>{2, 5, 9, 5}));
  EXPECT_FALSE(user::CtrlClickRow(d, kList, 20));

  list.SetSingleSelection(true);
  ASSERT_TRUE(user::CtrlClickRow(d, kList, 4));
  EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{4});
}

TEST_F(OwnerDataList, SelectionStyleAndHeadingsChangeAtRunTime) {
  Open(50);
  EXPECT_FALSE(list.IsSingleSelection());
  ASSERT_TRUE(user::ClickRow(d, kList, 7));
  list.SetSelected(3, true);
  list.SetSelected(9, true);
  ASSERT_EQ(list.GetSelectedRows(), (std::vector<int>{3, 7, 9}));

  // Single from now on: the first selected row stays alone, and selecting
  // another one from code moves the selection there.
  list.SetSingleSelection(true);
  EXPECT_TRUE(list.IsSingleSelection());
  EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{3});
  list.SetSelected(12, true);
  EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{12});
  ASSERT_TRUE(user::ClickRow(d, kList, 20));
  EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{20});

  // And back: rows add up again.
  list.SetSingleSelection(false);
  list.SetSelected(21, true);
  EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{20, 21}));

  const int width = list.GetColumnWidth(0);
  EXPECT_EQ(list.GetColumnHeading(0), "Address");
  EXPECT_TRUE(list.SetColumnHeading(0, "MODBUS Addr"));
  EXPECT_EQ(list.GetColumnHeading(0), "MODBUS Addr");
  EXPECT_EQ(list.GetColumnWidth(0), width);
  EXPECT_EQ(list.GetItemCount(), 50);
  EXPECT_FALSE(list.SetColumnHeading(2, "None"));
  EXPECT_EQ(list.GetColumnHeading(2), "");
  EXPECT_EQ(list.GetColumnHeading(-1), "");
}

// A heading wider than its column is clipped; a column kept at width 0
// shows nothing. A width designed for the classic dialog font, taken
// through DesignWidth, holds the same heading in this platform's font.
TEST_F(OwnerDataList, HeadingsClippedByNarrowColumnsAndDesignWidths) {
  Open(5);
  list.InsertColumn(2, "Description/Comment", ReportCtrl::kAlignLeft, 40);
  list.InsertColumn(3, "Hidden", ReportCtrl::kAlignLeft, 0);
  EXPECT_TRUE(list.HeadingClipped(2));
  EXPECT_FALSE(list.HeadingClipped(3));
  EXPECT_FALSE(list.HeadingClipped(7)) << "no such column";
  list.SetColumnWidth(2, d.DesignWidth(120));
  EXPECT_FALSE(list.HeadingClipped(2)) << list.GetColumnWidth(2) << " pixels";
  EXPECT_EQ(d.DesignWidth(0), 0);
  EXPECT_EQ(d.DesignWidth(600), 5 * d.DesignWidth(120));
}

// A report list drawn as a grid, its columns sized from its client width.
TEST_F(OwnerDataList, GridLinesAndColumnsFromTheClientWidth) {
  Open(5);
  list.SetColumnWidthsFromClient({30, 70});
  const int client = list.ClientWidth();
  ASSERT_GT(client, 100);
  EXPECT_EQ(list.GetColumnWidth(0), client * 30 / 100);
  EXPECT_EQ(list.GetColumnWidth(0) + list.GetColumnWidth(1), client);

  EXPECT_FALSE(list.HasGridLines());
  const Control::Pixels plain = list.Grab();
  list.SetGridLines(true);
  EXPECT_TRUE(list.HasGridLines());
  const Control::Pixels grid = list.Grab();
  ASSERT_EQ(grid.width, plain.width);
  // Near the first column's right edge one pixel column changes down the
  // five rows: the vertical line.
  int longest = 0;
  for (int x = list.GetColumnWidth(0) - 3; x <= list.GetColumnWidth(0) + 6 && x < grid.width; ++x) {
    int changed = 0;
    for (int y = 0; y < grid.height; ++y) changed += grid.At(x, y) == plain.At(x, y) ? 0 : 1;
    longest = std::max(longest, changed);
  }
  EXPECT_GE(longest, 5 * 10) << "no line down the rows at the column edge";
  list.SetGridLines(false);
  const Control::Pixels again = list.Grab();
  EXPECT_TRUE(again.pixels == plain.pixels);
}

}  // namespace
