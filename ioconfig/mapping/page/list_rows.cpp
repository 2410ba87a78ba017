// The rows of the page's three owner-data lists as they are shown
// (list_rows.h).
#include "ioconfig/mapping/page/list_rows.h"

#include <sqlite3.h>

#include <algorithm>

#include "ioconfig/addressing/buses/elgal_osr_address.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 71100;
constexpr int kMostColumns = 8;

// How the cells of a list's rows are made from its statement's columns.
enum class RowKind {
  kPlain,         // each column as stored
  kAddress,       // an address: the bus's own name for it, "Do not map"
  kElgalAddress,  // an Elgal point
  kParameter,     // a parameter whose name is wrapped while its firmware lacks it
};

struct ListQuery {
  CString columns;  // the select list, in cell order
  CString table;
  RowKind kind = RowKind::kPlain;
  bool byOrder = false;  // the AutoMap tab's rows: n-th by MapOrder
};

CString UnitColumn(const MappingPageState& state) { return state.displayEsn ? "ESN" : "UNIT"; }

ListQuery LeftQuery(const PageContext& page) {
  const MappingPageState& state = page.State();
  const CString unit = UnitColumn(state);
  switch (page.tab) {
    case PageTab::kAutoMap:
      return {"Description, Map, AddrRange, Size, NumIOs, MinSize, StartAddr, EndAddr", "LIST2", RowKind::kPlain, true};
    case PageTab::kMappingEdit:
      if (page.Reverse() || page.DirectIo()) {
        return {unit + ", CARD, IO, Param, Status, Bits, Available", "LIST2",
                page.Reverse() ? RowKind::kParameter : RowKind::kPlain};
      }
      if (page.Stem() == "ELGAL") {
        return {"CardType, Slot, Unit, ADDR, ELGALIOType, OSRADDR, Occupied", "LIST2", RowKind::kElgalAddress};
      }
      return {"ADDR, Occupied, Name, Modbus, IVC, Parallel, V1_Type", "LIST2", RowKind::kAddress};
    case PageTab::kPlayback:
    case PageTab::kOther:
      break;
  }
  if (page.Reverse()) return {unit + ", CARD, IO, Status", "LIST2"};
  return {"ADDR, Occupied", "LIST2", RowKind::kAddress};
}

ListQuery MiddleQuery(const PageContext& page) {
  const MappingPageState& state = page.State();
  const CString unit = UnitColumn(state);
  if (!page.Reverse()) {
    if (page.MappingEdit()) return {unit + ", CARD, IO, Param, Bits", "LIST3_FILTER"};
    return {unit + ", CARD, IO", "LIST3"};
  }
  if (!page.MappingEdit()) return {"ADDR", "LIST3"};
  if (page.DirectIo()) return {unit + ", CARD, IO, Param, Bits", "LIST3_FILTER"};
  if (page.Stem() == "ELGAL") {
    return {"CardType, Slot, Unit, ADDR, ELGALIOType, OSRADDR", "LIST3", RowKind::kElgalAddress};
  }
  return {CString(page.V1View() ? "V1_Type" : "ADDR") + ", Modbus, IVC, Access, Name, Parallel", "LIST3",
          RowKind::kAddress};
}

ListQuery RightQuery(const PageContext& page) {
  const MappingPageState& state = page.State();
  const CString unit = UnitColumn(state);
  if (!page.Reverse()) {
    if (page.MappingEdit()) {
      return {unit + ", CARD, IO, Param, Bits, Mapped, Available", "LIST4_FILTER", RowKind::kParameter};
    }
    return {unit + ", CARD, IO", "LIST4"};
  }
  if (!page.MappingEdit()) return {"ADDR, Occupied", "LIST4"};
  if (page.DirectIo()) return {unit + ", CARD, IO, Param, Bits, Mapped, Available", "LIST4_FILTER"};
  if (page.Stem() == "ELGAL") {
    return {"CardType, Slot, Unit, ADDR, ELGALIOType, OSRADDR, Occupied", "LIST4", RowKind::kElgalAddress};
  }
  return {CString(page.V1View() ? "V1_Type" : "ADDR") + ", Occupied, Modbus, IVC, Access, Name, Parallel", "LIST4",
          RowKind::kAddress};
}

ListQuery QueryOf(const PageContext& page, MappingList list) {
  switch (list) {
    case MappingList::kLeft: return LeftQuery(page);
    case MappingList::kMiddle: return MiddleQuery(page);
    case MappingList::kRight: break;
  }
  return RightQuery(page);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  return text ? reinterpret_cast<const char*>(text) : std::string();
}

// The place of the named column among the statement's first `columns`; -1
// when it has none of that name.
int NamedColumn(sqlite3_stmt* stmt, int columns, const char* name) {
  for (int c = 0; c < columns; ++c) {
    if (CString(sqlite3_column_name(stmt, c)).EqualsNoCase(name)) return c;
  }
  return -1;
}

// The column that gives an address row's column 0 in the bus's own
// numbering; -1 when the lists show native addresses or the bus has no
// numbering of its own. The same for every row of a read.
int BusAddressColumn(const PageContext& page, MappingList list, sqlite3_stmt* stmt, int columns) {
  const MappingPageState& state = page.State();
  if (state.showOsrAddress) return -1;
  const CString stem = page.Stem();
  if (stem.Find("IVC") >= 0) return NamedColumn(stmt, columns, "Name");
  if (stem == "Parallel_Controller") return NamedColumn(stmt, columns, "Parallel");
  if (stem != "MODBUS") return -1;
  bool v1 = page.V1View();
  if (list == MappingList::kLeft) {
    v1 = state.v1AddressView && (state.IsSelected(RangeKind::kBitR) || state.IsSelected(RangeKind::kBitW));
  }
  return NamedColumn(stmt, columns, v1 ? "V1_Type" : "Modbus");
}

std::string CellOf(const PageContext& page, MappingList list, const ListQuery& query, sqlite3_stmt* stmt, int columns,
                   int busColumn, int c) {
  if (c >= columns) return std::string();
  if (query.kind == RowKind::kAddress && c == 0 && list == MappingList::kLeft && busColumn >= 0) {
    // The bus's own name for the address, read alone: turning the stored
    // number into text as well would cost as much again.
    const std::string text = ColumnText(stmt, busColumn);
    if (!text.empty()) return text;
  }
  const std::string plain = ColumnText(stmt, c);
  switch (query.kind) {
    case RowKind::kPlain:
      return plain;
    case RowKind::kParameter: {
      // The supported-parameter mark is the last column.
      if (c != 3 || CString(ColumnText(stmt, columns - 1)).EqualsNoCase("Yes")) return plain;
      return "(" + plain + ")";
    }
    case RowKind::kAddress:
    case RowKind::kElgalAddress:
      break;
  }
  if (list != MappingList::kLeft && c == 0 && (plain.empty() || plain == "0")) return "Do not map";
  if (query.kind == RowKind::kElgalAddress) {
    if (list == MappingList::kMiddle && c != 0) return plain;
    const std::string text = ElgalAddressText(stmt, c, page.State()).str();
    return text.empty() && list == MappingList::kLeft ? std::string(" ") : text;
  }
  const std::string text = c != 0 ? plain : busColumn >= 0 ? ColumnText(stmt, busColumn) : std::string();
  return text.empty() && list == MappingList::kLeft ? plain : text;
}

}  // namespace

std::vector<ListCells> ListRowReader::Read(const PageContext& page, MappingList list, int first, int count,
                                           int columns) {
  std::vector<ListCells> rows;
  if (count <= 0 || first < 0) return rows;
  if (!statements_ || statements_->Db() != page.Db().scratch) statements_.emplace(page.Db().scratch);
  const ListQuery query = QueryOf(page, list);
  CString sql;
  configdb::SqlValues range;
  if (query.byOrder) {
    sql = "SELECT " + query.columns + " FROM " + query.table + " ORDER BY MapOrder LIMIT ? OFFSET ?";
    range = {count, first};
  } else {
    // The ID comes last, so that the cells keep the columns' places.
    sql = "SELECT " + query.columns + ", ID FROM " + query.table + " WHERE ID BETWEEN ? AND ? ORDER BY ID";
    range = {first + 1, first + count};
  }
  const ListCells blank(static_cast<std::size_t>(std::max(columns, 0)), " ");
  configdb::CachedRows statement(*statements_, sql, kTrace, range);
  sqlite3_stmt* stmt = statement.Statement();
  const int stored = stmt ? sqlite3_column_count(stmt) - (query.byOrder ? 0 : 1) : 0;
  const int busColumn = stmt && query.kind == RowKind::kAddress ? BusAddressColumn(page, list, stmt, stored) : -1;
  int next = first;
  while (statement.Next()) {
    const int row = query.byOrder ? next : sqlite3_column_int(stmt, stored) - 1;
    // Rows the table skips show blanks.
    for (; next < row; ++next) rows.push_back(blank);
    ListCells cells;
    cells.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) cells.push_back(CellOf(page, list, query, stmt, stored, busColumn, c));
    rows.push_back(std::move(cells));
    next = row + 1;
  }
  for (; next < first + count; ++next) rows.push_back(blank);
  return rows;
}

std::vector<ListCells> ReadListRows(const PageContext& page, MappingList list, int first, int count, int columns) {
  return ListRowReader().Read(page, list, first, count, columns);
}

ListCells ReadListRow(const PageContext& page, MappingList list, int row) {
  std::vector<ListCells> rows = ReadListRows(page, list, row, 1, kMostColumns);
  return rows.empty() ? ListCells() : rows.front();
}

std::string ListCellText(const PageContext& page, MappingList list, int row, int column) {
  const ListCells cells = ReadListRow(page, list, row);
  return column >= 0 && column < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(column)] : std::string();
}

}  // namespace ioconfig
