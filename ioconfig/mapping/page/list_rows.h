#pragma once
// The rows of the page's three owner-data lists as they are shown: which
// scratch table and columns each list reads for the tab, range and
// arrangement, and how a stored value becomes the text of a cell (the
// address a bus calls its own, "Do not map", an Elgal point, an unsupported
// parameter in parentheses). Row n of a list is the row with ID n + 1 of its
// table (on the AutoMap tab, the n-th by MapOrder). A row the table lacks
// shows a single blank in every cell.
#include <optional>
#include <string>
#include <vector>

#include "configdb/statements/statement_cache.h"
#include "ioconfig/mapping/page/page_context.h"

namespace ioconfig {

using ListCells = std::vector<std::string>;

// Reads a list's rows a screen at a time for as long as the list is shown:
// each query is prepared once and read again with the next screen's range.
class ListRowReader {
public:
  // Rows first .. first + count - 1 of a list, `columns` cells each, read
  // with one statement.
  std::vector<ListCells> Read(const PageContext& page, MappingList list, int first, int count, int columns);

private:
  std::optional<configdb::StatementCache> statements_;  // on the scratch connection read last
};

// The same for a read of its own (a row the operations look at).
std::vector<ListCells> ReadListRows(const PageContext& page, MappingList list, int first, int count, int columns);

// One row, every column its statement has (at most 8).
ListCells ReadListRow(const PageContext& page, MappingList list, int row);

// The text of one cell of that row; "" for a column past the row's.
std::string ListCellText(const PageContext& page, MappingList list, int row, int column);

}  // namespace ioconfig
