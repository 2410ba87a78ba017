// The DCP monitor's main and summary lists over the dialog's report
// controls, with the index that finds a row by its item data
// (dcp_dlg_list.h).
#include "monitor/dcp/dcp_dlg_list.h"

#include <algorithm>

namespace monitor {

namespace {

ui::ReportCtrl::ColumnAlign AlignOf(DcpAlign align) {
  switch (align) {
    case DcpAlign::Left: return ui::ReportCtrl::kAlignLeft;
    case DcpAlign::Right: return ui::ReportCtrl::kAlignRight;
    default: return ui::ReportCtrl::kAlignCenter;
  }
}

}  // namespace

void DcpDialogList::Attach(ui::ReportCtrl list) {
  list_ = list;
  ex_.Attach(list);
  indexValid_ = false;
}

int DcpDialogList::RowCount() const { return list_.GetItemCount(); }

DcpRowData DcpDialogList::RowData(int row) const { return static_cast<DcpRowData>(list_.GetItemData(row)); }

void DcpDialogList::Reindex() const {
  index_.clear();
  const int rows = RowCount();
  for (int r = 0; r < rows; ++r) index_[RowData(r)] = r;
  indexValid_ = true;
}

int DcpDialogList::FindRow(DcpRowData data) const {
  if (!indexValid_) Reindex();
  const auto at = index_.find(data);
  return at == index_.end() ? -1 : at->second;
}

void DcpDialogList::InsertRow(int row, DcpRowData data) {
  const bool atEnd = row >= RowCount();
  // Column 0 holds the row's colour word: "0" is the list's own text colour.
  const int made = list_.InsertItem(row, "0");
  list_.SetItemData(made, static_cast<std::intptr_t>(data));
  // A row added at the end moves nothing; one put in between moves the rest.
  if (atEnd && indexValid_)
    index_[data] = made;
  else
    indexValid_ = false;
}

void DcpDialogList::DeleteAllRows() {
  list_.DeleteAllItems();
  index_.clear();
  indexValid_ = true;
}

std::string DcpDialogList::CellText(int row, int column) const { return list_.GetItemText(row, column); }

void DcpDialogList::SetCellText(int row, int column, const std::string& text) { list_.SetItemText(row, column, text); }

void DcpDialogList::SetColumns(const std::vector<DcpColumn>& columns, const std::vector<int>& widths) {
  list_.DeleteAllColumns();
  list_.InsertColumn(0, "", ui::ReportCtrl::kAlignCenter, 0);
  for (std::size_t c = 0; c < columns.size(); ++c)
    list_.InsertColumn(static_cast<int>(c) + 1, columns[c].caption, AlignOf(columns[c].align),
                       c < widths.size() ? widths[c] : 0);
}

int DcpDialogList::ColumnWidth(int column) const { return list_.GetColumnWidth(column); }
void DcpDialogList::SetColumnWidth(int column, int width) { list_.SetColumnWidth(column, width); }
void DcpDialogList::SetColumnCaption(int column, const std::string& caption) { list_.SetColumnHeading(column, caption); }
int DcpDialogList::TextWidth(const std::string& text) const { return ex_.TextWidth(text); }
void DcpDialogList::SetRedraw(bool on) { list_.SetRedraw(on); }
std::string DcpDialogList::ColumnCaption(int column) const { return list_.GetColumnHeading(column); }

// The control sorts nothing itself: the rows are read out, ordered and
// written back, each with all its cells.
void DcpDialogList::SortRows(const std::function<int(DcpRowData, DcpRowData)>& compare) {
  struct Row {
    DcpRowData data;
    std::vector<std::string> cells;
  };
  const int rows = RowCount();
  const int columns = list_.GetColumnCount();
  std::vector<Row> all(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    Row& row = all[static_cast<std::size_t>(r)];
    row.data = RowData(r);
    for (int c = 0; c < columns; ++c) row.cells.push_back(list_.GetItemText(r, c));
  }
  std::vector<Row> sorted = all;
  std::stable_sort(sorted.begin(), sorted.end(), [&](const Row& a, const Row& b) { return compare(a.data, b.data) < 0; });
  list_.SetRedraw(false);
  for (int r = 0; r < rows; ++r) {
    const Row& row = sorted[static_cast<std::size_t>(r)];
    if (row.data == all[static_cast<std::size_t>(r)].data) continue;
    list_.SetItemData(r, static_cast<std::intptr_t>(row.data));
    for (int c = 0; c < columns; ++c) list_.SetItemText(r, c, row.cells[static_cast<std::size_t>(c)]);
  }
  list_.SetRedraw(true);
  indexValid_ = false;
}

}  // namespace monitor
