#pragma once
// The DCP monitor's main list and summary list as the refresh and the
// snapshot see them, over the dialog's report controls. Rows are found by
// their item data through an index made again only after the rows moved,
// so a refresh's look-up of every node stays cheap.
#include <unordered_map>

#include "dialogs/list_ctrl_ex.h"
#include "monitor/dcp/dcp_snapshot.h"
#include "monitor/dcp/dcp_view_list.h"
#include "ui/report_ctrl.h"

namespace monitor {

class DcpDialogList final : public DcpMonitorList, public DcpRowSource {
public:
  void Attach(ui::ReportCtrl list);

  // DcpMonitorList
  int RowCount() const override;
  DcpRowData RowData(int row) const override;
  int FindRow(DcpRowData data) const override;
  void InsertRow(int row, DcpRowData data) override;
  void DeleteAllRows() override;
  std::string CellText(int row, int column) const override;
  void SetCellText(int row, int column, const std::string& text) override;
  void SetColumns(const std::vector<DcpColumn>& columns, const std::vector<int>& widths) override;
  int ColumnWidth(int column) const override;
  void SetColumnWidth(int column, int width) override;
  void SetColumnCaption(int column, const std::string& caption) override;
  int TextWidth(const std::string& text) const override;
  void SetRedraw(bool on) override;
  void SortRows(const std::function<int(DcpRowData, DcpRowData)>& compare) override;

  // DcpRowSource
  std::string ColumnCaption(int column) const override;

private:
  void Reindex() const;

  dialogs::CListCtrlEx ex_;
  ui::ReportCtrl list_;
  mutable std::unordered_map<DcpRowData, int> index_;
  mutable bool indexValid_ = false;
};

// The summary list for the snapshot: its label column and five counts.
class DcpSummarySource final : public DcpRowSource {
public:
  explicit DcpSummarySource(ui::ReportCtrl list) : list_(list) {}
  int RowCount() const override { return list_.GetItemCount(); }
  std::string ColumnCaption(int column) const override { return list_.GetColumnHeading(column); }
  std::string CellText(int row, int column) const override { return list_.GetItemText(row, column); }

private:
  ui::ReportCtrl list_;
};

}  // namespace monitor
