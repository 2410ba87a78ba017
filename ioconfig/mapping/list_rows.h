#pragma once
// The rows of the page's three owner-data lists as they are shown: which
// scratch table and columns each list reads for the tab, range and
// arrangement, and how a stored value becomes the text of a cell (the
// address a bus calls its own, "Do not map", an Elgal point, an unsupported
// parameter in parentheses). Row n of a list is the row with ID n + 1 of its
// table (on the AutoMap tab, the n-th by MapOrder). A row the table lacks
// shows a single blank in every cell.
#include <string>
#include <vector>

#include "ioconfig/mapping/page_context.h"

namespace ioconfig {

using ListCells = std::vector<std::string>;

// Rows first .. first + count - 1 of a list, `columns` cells each, read
// with one statement.
std::vector<ListCells> ReadListRows(const PageContext& page, MappingList list, int first, int count, int columns);

// One row, every column its statement has (at most 8).
ListCells ReadListRow(const PageContext& page, MappingList list, int row);

// The text of one cell of that row; "" for a column past the row's.
std::string ListCellText(const PageContext& page, MappingList list, int row, int column);

}  // namespace ioconfig
