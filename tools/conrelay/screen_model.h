#pragma once
// The screen a programmer writes on, rebuilt from the bytes it sends to our
// pseudo-terminal: a fixed width, a tall buffer of cells that start NUL (so a
// cell never written reads as NUL, as the relay's framing needs), and a
// cursor. Printable bytes land at the cursor and wrap at the last column;
// CR, LF, BS and TAB move the cursor; an escape sequence draws nothing, and
// of them only "cursor up" (ESC [ n A) moves the cursor. When the cursor
// passes the last row the buffer scrolls by one row.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace conrelay {

class ScreenModel {
public:
  ScreenModel(int width, int rows);

  void Feed(const char* data, std::size_t size);
  void Feed(const std::string& text) { Feed(text.data(), text.size()); }

  int Width() const { return width_; }
  int Rows() const { return rows_; }
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  // `count` cells from the first column of `row` on (fewer at the end of
  // the buffer).
  std::string Cells(int row, std::size_t count) const;
  // Rows that scrolled off the top since the last call.
  int TakeScrolled();

private:
  enum class Escape { None, Start, Csi, String, StringEsc };
  void Put(char c);
  void LineFeed();
  void EndCsi(char final);

  int width_;
  int rows_;
  std::vector<char> cells_;
  int row_ = 0;
  int column_ = 0;
  int scrolled_ = 0;
  Escape escape_ = Escape::None;
  std::string csi_;
};

}  // namespace conrelay
