#include "tools/conrelay/screen_model.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace conrelay {

ScreenModel::ScreenModel(int width, int rows)
    : width_(width > 0 ? width : 80), rows_(rows > 1 ? rows : 2),
      cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(rows_), '\0') {}

void ScreenModel::Feed(const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const char c = data[i];
    switch (escape_) {
      case Escape::Start:
        // ESC [ opens a control sequence, ESC ] and the other string
        // introducers a string up to BEL or ESC \; any other byte ends it.
        if (c == '[') {
          escape_ = Escape::Csi;
          csi_.clear();
        } else if (c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X') {
          escape_ = Escape::String;
        } else {
          escape_ = Escape::None;
        }
        continue;
      case Escape::Csi:
        if (static_cast<unsigned char>(c) >= 0x40 && static_cast<unsigned char>(c) <= 0x7E) {
          EndCsi(c);
          escape_ = Escape::None;
        } else if (csi_.size() < 32) {
          csi_ += c;
        }
        continue;
      case Escape::String:
        if (c == '\a') escape_ = Escape::None;
        else if (c == '\x1b') escape_ = Escape::StringEsc;
        continue;
      case Escape::StringEsc:
        escape_ = c == '\\' ? Escape::None : Escape::String;
        continue;
      case Escape::None:
        break;
    }
    switch (c) {
      case '\x1b': escape_ = Escape::Start; break;
      case '\r': column_ = 0; break;
      case '\n': LineFeed(); break;
      case '\b': if (column_ > 0) --column_; break;
      case '\t': {
        // Blanks up to the next stop, never past the last column: a tab
        // never wraps (with 80 columns the stop after 72 is the edge).
        const int stop = std::min((column_ / 8 + 1) * 8, width_ - 1);
        for (; column_ < stop; ++column_)
          cells_[static_cast<std::size_t>(row_) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(column_)] = ' ';
        break;
      }
      default:
        // Other control characters and NUL draw nothing; bytes from 0x80 on
        // are shown as they come (a UTF-8 text keeps its bytes).
        if (static_cast<unsigned char>(c) >= 0x20 && c != '\x7f') Put(c);
        break;
    }
  }
}

void ScreenModel::Put(char c) {
  cells_[static_cast<std::size_t>(row_) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(column_)] = c;
  // The cursor moves to the next row as soon as the last column is written.
  if (++column_ >= width_) {
    column_ = 0;
    LineFeed();
  }
}

void ScreenModel::LineFeed() {
  column_ = 0;
  if (row_ + 1 < rows_) {
    ++row_;
    return;
  }
  std::memmove(cells_.data(), cells_.data() + width_, cells_.size() - static_cast<std::size_t>(width_));
  std::fill(cells_.end() - width_, cells_.end(), '\0');
  ++scrolled_;
}

void ScreenModel::EndCsi(char final) {
  if (final != 'A') return;
  const int n = csi_.empty() ? 1 : std::max(1, std::atoi(csi_.c_str()));
  row_ = std::max(0, row_ - n);
}

std::string ScreenModel::Cells(int row, std::size_t count) const {
  if (row < 0 || row >= rows_) return "";
  const std::size_t start = static_cast<std::size_t>(row) * static_cast<std::size_t>(width_);
  return std::string(cells_.data() + start, std::min(count, cells_.size() - start));
}

int ScreenModel::TakeScrolled() {
  const int n = scrolled_;
  scrolled_ = 0;
  return n;
}

}  // namespace conrelay
