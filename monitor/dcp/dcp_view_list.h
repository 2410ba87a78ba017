#pragma once
// The DCP monitor's views as the refresh needs them: the main list (rows
// keyed by item data, cells, column widths and captions, redraw, sort) and
// the rest of the dialog it writes to (tabs, summary list, recent
// contacts). The dialog implements both over its controls; tests over
// memory.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "monitor/dcp/dcp_view_tables.h"

namespace monitor {

// A row's item data, per tab kind:
// - Networks: the network's captured-tree item (NetNode::items[0]);
// - Units: the unit's captured-tree item (UnitNode::items[0]);
// - I/O tabs (Dig Ins ... Scripts): the I/O entry's captured-tree item
//   (TreeIoEntry::item);
// - Direct IO: the captured-tree item of the link's output entry.
// Every one is an item of the engine's captured view, so a selected row's
// node is MonitorTreeView::Record(data) of that view (ItemRecord::kind and
// ::node; ::card for an I/O). Rows are never keyed by 0.
using DcpRowData = std::uintptr_t;

class DcpMonitorList {
public:
  virtual ~DcpMonitorList() = default;

  virtual int RowCount() const = 0;
  virtual DcpRowData RowData(int row) const = 0;
  // The row holding `data`; -1 for none. Called for every node on every
  // refresh, so keep it cheaper than a walk of the rows.
  virtual int FindRow(DcpRowData data) const = 0;
  // Puts a row with `data` at `row` (0..RowCount()) with "0" in column 0.
  virtual void InsertRow(int row, DcpRowData data) = 0;
  virtual void DeleteAllRows() = 0;

  // "" for a cell never written.
  virtual std::string CellText(int row, int column) const = 0;
  virtual void SetCellText(int row, int column, const std::string& text) = 0;
  // Whether the cell holds `text`; a list that can compare in place saves
  // the refresh a copy of every cell it looks at.
  virtual bool CellIs(int row, int column, const std::string& text) const { return CellText(row, column) == text; }

  // Deletes every column but column 0 and makes columns 1..n as given,
  // with the widths the refresh worked out (0 hides a column).
  virtual void SetColumns(const std::vector<DcpColumn>& columns, const std::vector<int>& widths) = 0;
  virtual int ColumnWidth(int column) const = 0;
  virtual void SetColumnWidth(int column, int width) = 0;
  virtual void SetColumnCaption(int column, const std::string& caption) = 0;
  // The pixel width of a text in the list's font.
  virtual int TextWidth(const std::string& text) const = 0;

  virtual void SetRedraw(bool on) = 0;
  // Orders the rows by `compare` of their data (negative: first before
  // second), keeping each row's cells with it.
  virtual void SortRows(const std::function<int(DcpRowData, DcpRowData)>& compare) = 0;
};

class DcpMonitorSurface {
public:
  virtual ~DcpMonitorSurface() = default;
  // A tab of the kind's caption at that position (later tabs move right).
  virtual void InsertTab(int position, const std::string& caption) = 0;
  // A summary row at that row with the label in column 0.
  virtual void InsertSummaryRow(int row, const std::string& label) = 0;
  virtual void SetSummaryCell(int row, int column, const std::string& text) = 0;
  virtual void SetRecentContacts(const std::string& text) = 0;
};

}  // namespace monitor
