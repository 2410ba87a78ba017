#pragma once
// The rows an owner-data list was served last: one run of consecutive rows
// around what is on screen, at most a few screens long. A screen that is not
// all in the cache is read with one call for the rows it misses, stretched
// to a whole page so that scrolling line by line asks once a page, not once
// a line. Whatever may have changed (the row count, the owner's data) clears
// it.
#include <deque>

#include "ui/row_source.h"

namespace ui {

class RowCache {
public:
  explicit RowCache(int capacityRows = 1024) : capacity_(capacityRows < 1 ? 1 : capacityRows) {}

  void SetSource(RowSource* source);
  RowSource* Source() const { return source_; }
  void Clear();

  // Makes rows first..last (within rowCount) present, reading at most once.
  void Prefetch(int first, int last, int rowCount);
  // The cell's text; a row not in the cache is read first with a page of
  // the rows after it. "" for a cell the owner did not serve.
  const std::string& Cell(int row, int column, int rowCount);
  bool Has(int row) const { return row >= first_ && row < first_ + static_cast<int>(rows_.size()); }

  // Calls made to the source since the list was made.
  long Reads() const { return reads_; }
  // Rows read with one call when a screen is missing (the last screen's
  // height, at least a minimum).
  int PageRows() const { return pageRows_; }

private:
  void Read(int first, int count, int rowCount);

  RowSource* source_ = nullptr;
  int capacity_;
  int first_ = 0;
  std::deque<RowCells> rows_;
  int pageRows_ = 64;
  long reads_ = 0;
};

}  // namespace ui
