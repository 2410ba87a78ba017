#pragma once
// Where an owner-data report list gets its rows: the owner serves a whole
// page of rows with one call, so a list over a database runs one statement
// per screen instead of one per cell. The list keeps a small cache of what
// it was served (ui/row_cache.h).
#include <string>
#include <vector>

namespace ui {

using RowCells = std::vector<std::string>;  // one text per column, in column order

class RowSource {
public:
  virtual ~RowSource() = default;
  // Rows first .. first + count - 1, all within the list's row count, each
  // with its cells. Fewer rows than asked, or false, leave the rest empty on
  // screen; the list asks again when it next paints them.
  virtual bool ReadRows(int first, int count, std::vector<RowCells>* rows) = 0;
};

}  // namespace ui
