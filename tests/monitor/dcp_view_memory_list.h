/*
 * Implements the monitor's list and surface interfaces over plain vectors, so tests can drive the
 * DCP views and then read back what was written. Rows live in a vector, and a hash map from item
 * data to row index answers FindRow. Inserts and sorts rewrite that map from the first row that
 * moved. Cells, captions and widths are vectors indexed by column: writes grow cells, while
 * out-of-range width and caption writes are dropped. The cell-write, redraw-off, sort and
 * summary-write counters are only incremented here, so a test compares them before and after a
 * call.
 */
#pragma once
// The DCP monitor's main list and surface in memory, as the dialog keeps
// them: rows keyed by their item data, cells, columns, tabs and summary;
// every write is counted so a test can tell a quiet refresh from a busy one.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "monitor/dcp/dcp_view_list.h"

namespace monitor {

class MemoryMonitorList final : public DcpMonitorList {
public:
  // One list row: data is the key FindRow looks up, and cells holds only as many columns as have
  // been written.
  struct Row {
    DcpRowData data = 0;
    std::vector<std::string> cells;
  };

  int RowCount() const override { return static_cast<int>(rows.size()); }
  DcpRowData RowData(int row) const override { return rows.at(static_cast<std::size_t>(row)).data; }
  // Answers from index_, so an item never inserted, or cleared by DeleteAllRows, gives -1 rather
  // than a row.
  int FindRow(DcpRowData data) const override {
    const auto at = index_.find(data);
    return at == index_.end() ? -1 : at->second;
  }
  // A new row starts with "0" in column 0. Every later row shifts down one, so Reindex starts at
  // the inserted row; inserting at 1 into three rows moves old rows 1 and 2 to indexes 2 and 3.
  void InsertRow(int row, DcpRowData data) override {
    rows.insert(rows.begin() + row, Row{data, {"0"}});
    Reindex(row);
  }
  void DeleteAllRows() override {
    rows.clear();
    index_.clear();
  }
  // A column past the row's cells reads as the empty string; a bad row index throws from rows.at.
  std::string CellText(int row, int column) const override {
    const Row& r = rows.at(static_cast<std::size_t>(row));
    return static_cast<std::size_t>(column) < r.cells.size() ? r.cells[static_cast<std::size_t>(column)] : std::string();
  }
  // A column the row has never had matches only the empty text.
  bool CellIs(int row, int column, const std::string& text) const override {
    const Row& r = rows.at(static_cast<std::size_t>(row));
    return static_cast<std::size_t>(column) < r.cells.size() ? r.cells[static_cast<std::size_t>(column)] == text
                                                             : text.empty();
  }
  // resize fills any gap with empty strings. Each call counts as one write even when the text is
  // unchanged, which is what lets a test spot needless writes.
  void SetCellText(int row, int column, const std::string& text) override {
    Row& r = rows.at(static_cast<std::size_t>(row));
    if (r.cells.size() <= static_cast<std::size_t>(column)) r.cells.resize(static_cast<std::size_t>(column) + 1);
    r.cells[static_cast<std::size_t>(column)] = text;
    ++cellWrites;
  }
  // Index 0 is a placeholder with an empty caption and width 0, so column c[i] lands at index i +
  // 1; three columns give four captions.
  void SetColumns(const std::vector<DcpColumn>& c, const std::vector<int>& w) override {
    captions.assign(1, "");
    widths.assign(1, 0);
    for (const DcpColumn& column : c) captions.push_back(column.caption);
    widths.insert(widths.end(), w.begin(), w.end());
  }
  // Widths read past the end are 0.
  int ColumnWidth(int column) const override {
    return static_cast<std::size_t>(column) < widths.size() ? widths[static_cast<std::size_t>(column)] : 0;
  }
  // Out-of-range columns are ignored rather than grown.
  void SetColumnWidth(int column, int width) override {
    if (static_cast<std::size_t>(column) < widths.size()) widths[static_cast<std::size_t>(column)] = width;
  }
  void SetColumnCaption(int column, const std::string& caption) override {
    if (static_cast<std::size_t>(column) < captions.size()) captions[static_cast<std::size_t>(column)] = caption;
  }
  // Seven pixels a character, as a plain list font about is.
  int TextWidth(const std::string& text) const override { return 7 * static_cast<int>(text.size()); }
  // Only switching redraw off is counted; switching it on just records the state.
  void SetRedraw(bool on) override {
    if (!on) ++redrawOffs;
    redraw = on;
  }
  // Sorts a copy with stable_sort, so rows that compare equal keep their order; compare returning
  // below 0 puts a first. The whole index is rebuilt because any row may have moved.
  void SortRows(const std::function<int(DcpRowData, DcpRowData)>& compare) override {
    std::vector<Row> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Row& a, const Row& b) { return compare(a.data, b.data) < 0; });
    rows = std::move(sorted);
    Reindex(0);
    ++sorts;
  }

  // The column's cells from the top row down.
  std::vector<std::string> Column(int column) const {
    std::vector<std::string> cells;
    for (int r = 0; r < RowCount(); ++r) cells.push_back(CellText(r, column));
    return cells;
  }

  // Public so tests can inspect rows, captions, widths and the counters directly.
  std::vector<Row> rows;
  std::vector<std::string> captions;
  std::vector<int> widths;
  int cellWrites = 0;
  int redrawOffs = 0;
  int sorts = 0;
  bool redraw = true;

private:
  // Rewrites index_ for rows from `from` to the end; entries for earlier rows stay as they were.
  void Reindex(int from) {
    for (std::size_t r = static_cast<std::size_t>(from); r < rows.size(); ++r) index_[rows[r].data] = static_cast<int>(r);
  }
  std::unordered_map<DcpRowData, int> index_;
};

class MemoryMonitorSurface final : public DcpMonitorSurface {
public:
  void InsertTab(int position, const std::string& caption) override {
    tabs.insert(tabs.begin() + position, caption);
  }
  // Each summary row has six cells: the label followed by five empty cells.
  void InsertSummaryRow(int row, const std::string& label) override {
    summary.insert(summary.begin() + row, std::vector<std::string>{label, "", "", "", "", ""});
  }
  // Both at() calls throw for an unknown row or a column past 5; each write is counted.
  void SetSummaryCell(int row, int column, const std::string& text) override {
    summary.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column)) = text;
    ++summaryWrites;
  }
  void SetRecentContacts(const std::string& text) override { recent = text; }

  std::vector<std::string> tabs;
  std::vector<std::vector<std::string>> summary;
  std::string recent;
  int summaryWrites = 0;
};

}  // namespace monitor
