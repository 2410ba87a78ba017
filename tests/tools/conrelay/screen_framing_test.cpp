// The relay's screen model and framing, called directly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/conrelay/framing.h"
#include "tools/conrelay/screen_model.h"

namespace {

using conrelay::ForwardScreenText;
using conrelay::ScreenModel;

// Collects every piece ForwardScreenText hands to its callback, in call order, so a test can check
// how a window was split as well as its text. The tests here keep the defaults of first true and
// width 80.
std::vector<std::string> Forward(const std::string& cells, bool first = true, int width = 80) {
  std::vector<std::string> writes;
  ForwardScreenText([&](std::string_view s) { writes.emplace_back(s); }, cells.data(), cells.size(), width, first);
  return writes;
}

std::string Nul(std::size_t n) { return std::string(n, '\0'); }

// Cells are cut into rows of 80. A row's text ends at its first NUL, so "Hello" plus 155 NULs
// gives "Hello\r\n" and an empty "\r\n" in one write after the "|B~" marker. Blanks before a NUL
// are kept, but a row with no NUL loses its trailing blanks down to one. As these cases expect,
// such a full row also ends its write, which is why the full-row case gives two writes.
TEST(ConrelayFraming, WindowsBecomeRowsWithLineEnds) {
  struct Case {
    const char* name;
    std::string cells;
    std::vector<std::string> writes;
  };
  const std::string seventy(70, 'x');
  const std::string fullRow = seventy + std::string(10, ' ');
  const std::vector<Case> cases = {
      {"two rows, five letters", "Hello" + Nul(155), {"|B~Hello\r\n\r\n"}},
      {"one progress row", "Writing 42%    " + Nul(65), {"|B~Writing 42%    \r\n"}},
      {"full row loses trailing blanks", fullRow + Nul(80), {"|B~" + seventy + "\r\n", "\r\n"}},
      {"a row of blanks keeps one", std::string(80, ' '), {"|B~ \r\n"}},
      {"empty window", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Forward(c.cells), c.writes);
  }
}

// Seven full rows, 560 cells, come back as seven writes of one row each. Searching from index 1
// skips the marker that opens the first write, so any later "|B~" fails the test.
TEST(ConrelayFraming, LongUpdatesGoInPiecesAndOnlyTheFirstCarriesTheMarker) {
  std::string cells;
  for (char c = 'a'; c < 'a' + 7; ++c) cells += std::string(80, c);
  const std::vector<std::string> writes = Forward(cells);
  ASSERT_EQ(writes.size(), 7u);
  EXPECT_EQ(writes[0], "|B~" + std::string(80, 'a') + "\r\n");
  EXPECT_EQ(writes[3], std::string(80, 'd') + "\r\n");
  EXPECT_EQ(writes[6], std::string(80, 'g') + "\r\n");
  std::string all;
  for (const auto& w : writes) all += w;
  EXPECT_EQ(all.find("|B~", 1), std::string::npos);
}

TEST(ConrelayFraming, InfoBlockAndResultLineHaveTheirFixedSizes) {
  const std::string info = conrelay::InfoBlock(80, 4242);
  ASSERT_EQ(info.size(), 1080u);
  EXPECT_EQ(info.substr(0, 24), "{CNRinfo: w=80 P=4242}\r\n");
  EXPECT_EQ(info.find_first_not_of('\0', 24), std::string::npos);
  const std::string result = conrelay::ResultLine(0, -1);
  ASSERT_EQ(result.size(), 30u);
  EXPECT_EQ(result.substr(0, 17), "***CNRMSG: 0 -1\r\n");
  EXPECT_EQ(result.find_first_not_of('\0', 17), std::string::npos);
}

// Each case feeds a fresh 80-by-10 model and compares row 0 up to its first NUL, since unwritten
// cells stay NUL. For "a\tb", b lands on column 8 and the cursor on 9. Eighty w's and then x wraps
// x to row 1, column 0. With 72 x's, the tab lands on column 79, N fills it and the cursor wraps
// to row 1, column 0.
TEST(ConrelayScreen, ControlCharactersMoveTheCursorAndEscapesDrawNothing) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string row0;
    int row, column;
  };
  const std::vector<Case> cases = {
      {"carriage return rewrites", "10%\r20%", "20%", 0, 3},
      {"line feed starts a row", "a\nb", "a", 1, 1},
      {"backspace", "ab\bc", "ac", 0, 2},
      {"tab to column 8", "a\tb", "a       b", 0, 9},
      {"colours dropped", "\x1b[1;32mGreen\x1b[0m", "Green", 0, 5},
      {"title string dropped", "\x1b]0;title\aX", "X", 0, 1},
      {"cursor up", "one\r\ntwo\r\n\x1b[2AONE", "ONE", 0, 3},
      {"cursor up stops at the top", "\x1b[9Az", "z", 0, 1},
      {"binary bytes", std::string("a\0\x01\x7f" "b", 5), "ab", 0, 2},
      {"wrap at the last column", std::string(80, 'w') + "x", std::string(80, 'w'), 1, 1},
      // The stop after column 72 is the edge: the tab ends on the last column.
      {"tab in the last stop", std::string(72, 'x') + "\tN", std::string(72, 'x') + std::string(7, ' ') + "N", 1, 0},
      {"tab on the last column stays", std::string(79, 'x') + "\t", std::string(79, 'x'), 0, 79},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenModel screen(80, 10);
    screen.Feed(c.bytes);
    // Cells(row, count) reads count cells from the start of that row, so this is exactly row 0.
    const std::string row = screen.Cells(0, 80);
    EXPECT_EQ(row.substr(0, row.find('\0')), c.row0);
    EXPECT_EQ(screen.CursorRow(), c.row);
    EXPECT_EQ(screen.CursorColumn(), c.column);
  }
}

// Three rows of ten. Four line feeds from row 0 would need row 4, so the model scrolls twice and
// keeps the cursor on its last row. That leaves r3 on row 0, r4 on row 1 and row 2 all NUL.
// TakeScrolled hands over the count and resets it to 0.
TEST(ConrelayScreen, TheBufferScrollsAtItsLastRowAndCountsIt) {
  ScreenModel screen(10, 3);
  screen.Feed("r1\nr2\nr3\nr4\n");
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.TakeScrolled(), 2);
  EXPECT_EQ(screen.TakeScrolled(), 0);
  EXPECT_EQ(screen.Cells(0, 2), "r3");
  EXPECT_EQ(screen.Cells(1, 2), "r4");
  EXPECT_EQ(screen.Cells(2, 10), Nul(10));
  // An endless line keeps wrapping and scrolling without growing.
  screen.Feed(std::string(100000, 'e'));
  // 100000 cells at width 10 are 10000 rows of wrapping, yet reading the first three rows still
  // returns exactly 30 cells.
  EXPECT_EQ(screen.Cells(0, 30).size(), 30u);
}

}  // namespace
