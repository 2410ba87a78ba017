#include "ui/row_cache.h"

#include <algorithm>

namespace ui {
namespace {
const std::string kEmpty;
constexpr int kMinPageRows = 32;
}  // namespace

void RowCache::SetSource(RowSource* source) {
  source_ = source;
  Clear();
}

void RowCache::Clear() {
  rows_.clear();
  first_ = 0;
}

void RowCache::Prefetch(int first, int last, int rowCount) {
  first = std::max(first, 0);
  last = std::min(last, rowCount - 1);
  if (first > last) return;
  pageRows_ = std::max(kMinPageRows, last - first + 1);
  Read(first, last - first + 1, rowCount);
}

const std::string& RowCache::Cell(int row, int column, int rowCount) {
  if (row < 0 || row >= rowCount || column < 0) return kEmpty;
  if (!Has(row)) Read(row, 1, rowCount);
  if (!Has(row)) return kEmpty;
  const RowCells& cells = rows_[static_cast<std::size_t>(row - first_)];
  return column < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(column)] : kEmpty;
}

void RowCache::Read(int first, int count, int rowCount) {
  if (!source_) return;
  const int last = first + count - 1;
  const int end = first_ + static_cast<int>(rows_.size());  // one past the cached run
  if (!rows_.empty() && first >= first_ && last < end) return;

  // What to read: the rows missing at one end of the cached run, stretched
  // to a page in the direction of travel, or a fresh page when the wanted
  // rows do not touch the run (a jump) or stick out at both ends.
  int from = first, to = std::max(last, first + pageRows_ - 1);
  enum { kFresh, kAppend, kPrepend } how = kFresh;
  if (!rows_.empty() && first >= first_ && first <= end && last >= end) {
    how = kAppend;
    from = end;
    to = std::max(last, end + pageRows_ - 1);
  } else if (!rows_.empty() && last >= first_ - 1 && last < end && first < first_) {
    how = kPrepend;
    to = first_ - 1;
    from = std::max(0, std::min(first, first_ - pageRows_));
  }
  to = std::min(to, rowCount - 1);
  if (from > to) return;

  std::vector<RowCells> read;
  ++reads_;
  if (!source_->ReadRows(from, to - from + 1, &read)) read.clear();
  if (static_cast<int>(read.size()) > to - from + 1) read.resize(static_cast<std::size_t>(to - from + 1));

  switch (how) {
    case kFresh:
      rows_.assign(std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
      first_ = from;
      break;
    case kAppend:
      for (RowCells& row : read) rows_.push_back(std::move(row));
      break;
    case kPrepend:
      // Only a whole answer keeps the run unbroken.
      if (static_cast<int>(read.size()) != to - from + 1) return;
      for (auto it = read.rbegin(); it != read.rend(); ++it) rows_.push_front(std::move(*it));
      first_ = from;
      break;
  }
  // Keep the run small: drop rows from the end away from what was wanted.
  while (static_cast<int>(rows_.size()) > capacity_) {
    if (how == kPrepend) rows_.pop_back();
    else if (first_ < first) {
      rows_.pop_front();
      ++first_;
    } else {
      rows_.pop_back();
    }
  }
}

}  // namespace ui
