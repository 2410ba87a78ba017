// The page's range operations (later_operations.h) on the window
// (range_mapping.h).
#include "ioconfig/mapping/range/range_mapping.h"

#include <algorithm>

#include "configdb/sql_helpers.h"
#include "ioconfig/addressing/lists/address_first_lists.h"
#include "ioconfig/addressing/lists/left_list.h"
#include "ioconfig/addressing/buses/native_address.h"
#include "ioconfig/addressing/reorder_table.h"
#include "ioconfig/mapping/page/page_controls.h"
#include "ioconfig/addressing/table_names.h"
#include "ui/interaction.h"

namespace ioconfig {

// Binds four controls: the two range radios build a fresh page context at click time, the normal
// radio needs none, and the combo's selection change goes to OnParamFilterChange. Every lambda
// captures this, so this object must stay alive while the window can fire them.
RangeMapping::RangeMapping(MappingFrame& frame, MappingPage& page) : frame_(frame), page_(page) {
  ui::Dialog& w = frame_.Window();
  w.On(ui::BN_CLICKED, page::kRangeUnmapRadio, [this] { OnRangeUnmapMode(page_.Context()); });
  w.On(ui::BN_CLICKED, page::kNormalMapRadio, [this] { OnNormalMapMode(); });
  w.On(ui::BN_CLICKED, page::kRangeMapRadio, [this] { OnRangeMapMode(page_.Context()); });
  w.On(ui::CBN_SELCHANGE, page::kRangeMapParamCombo, [this] { OnParamFilterChange(); });
}

// Elsewhere a list row r is read as LIST2 ID r+1, so after the delete the table is reordered on
// the page's address column (OSRADDR for the ELGAL stem, ADDR otherwise) before the view's count
// is reset from the table.
void RangeMapping::DropOccupiedAddresses(const PageContext& page) {
  sqlite3* scratch = page.Db().scratch;
  // Redraw stays off from the delete until the new count is set, so the list is never painted with
  // rows that no longer exist.
  page.View().SetRedraw(MappingList::kLeft, false);
  configdb::SqlExec(scratch, "DELETE FROM LIST2 WHERE Occupied IS NOT NULL", 71940);
  ReorderTable(scratch, "LIST2", page.Stem() == "ELGAL" ? "OSRADDR" : "ADDR");
  page.View().SetItemCount(MappingList::kLeft, configdb::CountRows(scratch, "LIST2"), true);
  page.View().SetRedraw(MappingList::kLeft, true);
}

// Lists the distinct parameter names in LIST4 whose data type fits the range width on this bus's
// column and whose access equals the range access. The combo is then refilled and set to its first
// entry.
void RangeMapping::FillParamFilterCombo(const PageContext& page) {
  const WidthAccess range = GetRangeWidthAccess(page.State());
  CString sql = "SELECT DISTINCT Param FROM LIST4 AS p WHERE p.DataType IN (SELECT DataType FROM SysDB.DataTypes WHERE " +
                BusColumn(page.State().busType) + " = ? COLLATE NOCASE) COLLATE NOCASE AND p.Access = ?";
  // Any stem containing "IVC" narrows further: read access offers only DI "value", any other
  // access only DO "desired".
  if (page.Stem().Find("IVC") >= 0) {
    sql += range.access == "R" ? " AND p.IOType = 'DI' AND p.Param = 'value'" : " AND p.IOType = 'DO' AND p.Param = 'desired'";
  }
  sql += " ORDER BY UPPER(Param)";
  ui::ComboCtrl combo = frame_.Window().Combo(page::kRangeMapParamCombo);
  combo.ResetContent();
  // The two placeholders bind in order: the width against the bus column, then the access against
  // p.Access.
  configdb::SqlRows rows(page.Db().scratch, sql, 71941, {range.width, range.access});
  while (rows.Next()) combo.AddString(rows.Text(0).str());
  combo.SetCurSel(0);
  // Matches the selection just made, so a change event that lands on position 0 is treated as no
  // change.
  lastParamFilter_ = 0;
}

// Prepares the page for a range map. The left list is cut down to single-selected free addresses,
// with row 0 chosen and its occupants built when any remain. The IO filter, reverse view and "show
// all inputs" controls are hidden. The filter combo is filled, and then the right list holds the
// mappable parameters for that start.
void RangeMapping::OnRangeMapMode(const PageContext& page) {
  ui::Dialog& w = frame_.Window();
  MappingPageState& state = page.State();
  ui::ReportCtrl left = w.Report(page::kLeftList);
  left.SetSingleSelection(true);
  for (int row : left.GetSelectedRows()) left.SetSelected(row, false);
  DropOccupiedAddresses(page);
  // Counted after the occupied rows are dropped, so this is true only when at least one free
  // address remains.
  const bool any = left.GetItemCount() > 0;
  if (any) {
    left.SetSelected(0, true);
    left.SetSelectionMark(0);
    if (state.paramsAtAddressStale) BuildAddressParamList(page.lists);
    BuildOccupantsAtAddress(page.lists, 0);
  }
  ui::WaitCursor busy;
  w.Button(page::kIoFilterBox).SetCheck(false);
  w.Item(page::kIoFilterBox).Show(false);
  w.Item(page::kReverseView).Show(false);
  w.Item(page::kShowAllInputs).Show(false);
  if (state.unmappedParamsStale) BuildUnmappedParamList(page.lists);
  FillParamFilterCombo(page);
  w.Item(page::kRangeMapParamCombo).Show(true);
  // The filter's parameter narrows the candidates from now on.
  const PageContext filtered = page_.Context();
  // With no free address, -1 is passed so the candidates are built without a start row.
  BuildMappableParamsAtAddress(filtered.lists, any ? 0 : -1);
  // The middle list stays empty in this mode.
  page.View().SetItemCount(MappingList::kMiddle, 0, true);
  page.View().UpdateMapButtons();
}

// Rebuilds the right list only when the combo really moved, and uses the first selected left row
// as the start, or -1 with none.
void RangeMapping::OnParamFilterChange() {
  ui::Dialog& w = frame_.Window();
  const int position = w.Combo(page::kRangeMapParamCombo).GetCurSel();
  if (position == lastParamFilter_) return;
  lastParamFilter_ = position;
  ui::WaitCursor busy;
  const PageContext page = page_.Context();
  const std::vector<int> left = w.Report(page::kLeftList).GetSelectedRows();
  BuildMappableParamsAtAddress(page.lists, left.empty() ? -1 : left.front());
}

// Builds the request from the current selections, runs the whole map and keeps the outcome in
// lastMap_ for RangeMapApply. A positive code (no room, refused, misaligned) is passed back as is.
// Otherwise the result is 0 with no parameters chosen, or minus the last chosen right row; rows
// {3,5,8} give -8.
int RangeMapping::PrepareRangeMap(const PageContext& page) {
  ui::Dialog& w = frame_.Window();
  RangeMapRequest request;
  ui::ReportCtrl left = w.Report(page::kLeftList);
  const std::vector<int> starts = left.GetSelectedRows();
  request.leftRow = starts.empty() ? -1 : starts.front();
  request.leftCount = left.GetItemCount();
  request.rightRows = w.Report(page::kRightList).GetSelectedRows();
  // RangeMapRequest expects ascending rows, and back() is read below as the last row of the run.
  std::sort(request.rightRows.begin(), request.rightRows.end());
  lastMap_ = RangeMapSelected(page, request);
  if (lastMap_->refusal) {
    ui::MessageBox(lastMap_->refusal->text.str(), lastMap_->refusal->caption.str(), lastMap_->refusal->style, &w);
  }
  if (lastMap_->result > 0) return lastMap_->result;
  return request.rightRows.empty() ? 0 : -request.rightRows.back();
}

// Consumes lastMap_ exactly once, resetting it before any work, so a repeated call does nothing;
// with nothing mapped the lists are left as they are. Otherwise the free-address list is rebuilt,
// the old start row is kept where possible, and the cursor moves to the parameter after the run.
void RangeMapping::RangeMapApply(const PageContext& page, int lastRow) {
  if (!lastMap_) return;
  const RangeMapOutcome outcome = *lastMap_;
  lastMap_.reset();
  if (outcome.mapped == 0) return;
  ui::Dialog& w = frame_.Window();
  MappingPageState& state = page.State();
  w.Item(page::kSaveButton).Enable(true);
  ui::ReportCtrl left = w.Report(page::kLeftList);
  const std::vector<int> starts = left.GetSelectedRows();
  // Read before the rebuild changes the rows; defaults to row 0 when nothing is selected.
  int start = starts.empty() ? 0 : starts.front();
  // The left list offers the free addresses that are left.
  BuildAddressList(page.lists);
  DropOccupiedAddresses(page);
  const int leftRows = left.GetItemCount();
  // Clamped to the new end, e.g. start 12 with 10 free rows left becomes 9; an empty list gives -1
  // and nothing is selected.
  if (start >= leftRows) start = leftRows - 1;
  if (start >= 0) {
    left.SetSelected(start, true);
    left.SetSelectionMark(start);
    left.EnsureVisible(start);
  }
  // The map changed both what sits at each address and which parameters are unmapped, so both
  // lists are rebuilt now instead of waiting.
  state.paramsAtAddressStale = true;
  state.unmappedParamsStale = true;
  BuildAddressParamList(page.lists);
  BuildUnmappedParamList(page.lists);
  // A fresh context is taken so the filter combo's current parameter applies, as in
  // OnRangeMapMode.
  BuildMappableParamsAtAddress(page_.Context().lists, start);
  page.View().SetItemCount(MappingList::kMiddle, 0, true);
  // The next parameter is ready: a mapped output leaves the list, so the
  // rows below it move up; a mapped input stays.
  ui::ReportCtrl right = w.Report(page::kRightList);
  for (int row : right.GetSelectedRows()) right.SetSelected(row, false);
  // With write access the mapped rows leave the list: lastRow 9 with 3 mapped gives 7, the row
  // that moved up into the first vacated slot. With read access the rows stay, so the next row is
  // 10. Either value is then clamped to the last row.
  int next = GetRangeWidthAccess(state).access == "W" ? lastRow - outcome.mapped + 1 : lastRow + 1;
  const int rightRows = right.GetItemCount();
  if (next >= rightRows) next = rightRows - 1;
  if (next >= 0) {
    right.SetSelected(next, true);
    right.SetSelectionMark(next);
    right.EnsureVisible(next);
  }
  frame_.ClearMappingView();
  page.View().UpdateMapButtons();
}

// Undoes what the range modes hide. The filter box goes back unchecked, and "show all inputs"
// appears only when the context reports direct IO.
void RangeMapping::OnNormalMapMode() {
  ui::Dialog& w = frame_.Window();
  w.Item(page::kRangeMapParamCombo).Show(false);
  w.Report(page::kLeftList).SetSingleSelection(true);
  w.Button(page::kIoFilterBox).SetCheck(false);
  w.Item(page::kIoFilterBox).Show(true);
  w.Item(page::kReverseView).Show(true);
  w.Item(page::kShowAllInputs).Show(page_.Context().DirectIo());
  page_.ResetMappingEditLists();
}

// Every address is shown, occupied ones included, unlike the range-map mode, because unmapping
// needs the occupied ones. Row 0 is picked and the page refreshed only when LIST2 has rows.
void RangeMapping::OnRangeUnmapMode(const PageContext& page) {
  ui::Dialog& w = frame_.Window();
  w.Item(page::kRangeMapParamCombo).Show(false);
  w.Button(page::kIoFilterBox).SetCheck(false);
  w.Item(page::kIoFilterBox).Show(false);
  w.Item(page::kReverseView).Show(false);
  w.Item(page::kShowAllInputs).Show(false);
  page.View().SetItemCount(MappingList::kRight, 0, true);
  BuildAddressList(page.lists);
  ui::ReportCtrl left = w.Report(page::kLeftList);
  for (int row : left.GetSelectedRows()) left.SetSelected(row, false);
  if (configdb::CountRows(page.Db().scratch, "LIST2") != 0) {
    left.SetSelected(0, true);
    left.SetSelectionMark(0);
    page_.RefreshMappingPage();
  }
  page.View().UpdateMapButtons();
  // Several addresses may be chosen at once.
  left.SetSingleSelection(false);
}

// Both prompts hold w by reference, which is valid because they are called only inside
// RangeUnmapSelected. The playback question defaults to No.
int RangeMapping::PrepareRangeUnmap(const PageContext& page) {
  ui::Dialog& w = frame_.Window();
  RangeUnmapRequest request;
  request.leftRows = w.Report(page::kLeftList).GetSelectedRows();
  request.ask = [&w](int address) { return AskMultipleMapping(&w, address); };
  request.confirmDropPlayback = [&w](const CString& question) {
    return ui::MessageBox(question.str(), "Playback IO",
                          platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2, &w) == ui::IDYES;
  };
  last_ = RangeUnmapSelected(page, request);
  if (last_->refusal) {
    ui::MessageBox(last_->refusal->text.str(), last_->refusal->caption.str(), last_->refusal->style, &w);
  }
  // 0 when something was removed or a failure was reported, so RangeUnmapApply refreshes; 1 for a
  // stop, a refusal, or nothing removed.
  return last_->unmapped > 0 || last_->failed ? 0 : 1;
}

// Does nothing without a pending outcome. Save is enabled only when mappings were removed, but the
// address list is rebuilt and the selection, middle and right lists cleared in every case. last_
// is reset at the end, so each outcome is applied once.
void RangeMapping::RangeUnmapApply(const PageContext& page) {
  if (!last_) return;
  ui::Dialog& w = frame_.Window();
  ui::ReportCtrl left = w.Report(page::kLeftList);
  if (last_->unmapped > 0) {
    page.State().unmappedParamsStale = true;
    w.Item(page::kSaveButton).Enable(true);
    frame_.ClearMappingView();
  }
  // The left list keeps every address, with the marks of what is left.
  BuildAddressList(page.lists);
  for (int row : left.GetSelectedRows()) left.SetSelected(row, false);
  page.View().SetItemCount(MappingList::kMiddle, 0, true);
  page.View().SetItemCount(MappingList::kRight, 0, true);
  page.View().UpdateMapButtons();
  page.View().SetStatusText("");
  last_.reset();
}

}  // namespace ioconfig
