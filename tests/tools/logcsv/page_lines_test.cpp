#include "tools/logcsv/page_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace logcsv {
namespace {

// The line rule written the plain way: a line ends at CR or LF or after
// 2047 characters, a CR ending it is taken with it, and an LF at the start
// of a line is skipped.
std::vector<std::string> SplitPlainly(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '\n') ++pos;
    if (pos >= text.size()) break;
    std::string line;
    while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n' && line.size() < PageLines::kMaxLineLength)
      line.push_back(text[pos++]);
    if (pos < text.size() && text[pos] == '\r') ++pos;
    else if (pos < text.size() && text[pos] == '\n' && line.size() < PageLines::kMaxLineLength) ++pos;
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> SplitByPageLines(const std::string& text, unsigned checkers) {
  PageLines lines(text, 1, checkers);
  std::vector<std::string> out;
  while (const PageLine* line = lines.Next(0)) out.emplace_back(line->text);
  return out;
}

// The text is cut into parts that are split on several threads; the lines
// must be those of one split from the start, wherever the cuts fall.
TEST(PageLinesTest, LinesAreThoseOfOneSplitWhateverTheCuts) {
  std::mt19937 random(7);
  const std::string pieces[] = {"\r\n", "\r", "\n", "\n\n", "\r\r", std::string(2047, 'A'), std::string(2046, 'B'),
                                std::string(2048, 'C'), std::string(1061, 'D'), "Host x"};
  for (int round = 0; round < 60; ++round) {
    std::string text;
    const int count = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    const std::vector<std::string> expected = SplitPlainly(text);
    for (unsigned checkers : {1u, 2u, 5u}) EXPECT_EQ(SplitByPageLines(text, checkers), expected) << "round " << round;
  }
  EXPECT_TRUE(SplitByPageLines("", 3).empty());
}

// A reader that stops early leaves the checkers to be stopped and joined.
TEST(PageLinesTest, ReadersMayStopEarly) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += std::to_string(i) + "=" + std::string(1056, '0') + "\r\n";
  PageLines lines(text, 2, 3);
  ASSERT_NE(lines.Next(0), nullptr);
  lines.Stop();
  EXPECT_EQ(lines.Next(1), nullptr);
}

}  // namespace
}  // namespace logcsv
