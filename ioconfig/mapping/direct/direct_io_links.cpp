// The "Direct IO" range of the Mapping Edit page on the window
// (direct_io_links.h).
#include "ioconfig/mapping/direct/direct_io_links.h"

#include <algorithm>

#include "ioconfig/addressing/direct/direct_link_lists.h"
#include "ioconfig/addressing/lists/map_state_marks.h"
#include "ioconfig/mapping/direct/direct_link_command.h"
#include "ioconfig/mapping/page/mapping_page.h"
#include "ioconfig/mapping/page/page_controls.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

// Index of the bottom row the list can show at once: the top row plus the rows per page, minus
// one. With the top row at 10 and 20 rows per page, the result is 29.
int LastVisibleRow(ui::ReportCtrl list) { return list.GetTopIndex() + list.GetCountPerPage() - 1; }

// Every earlier selection is cleared first, so exactly one row ends up selected and marked. On an
// empty list the function only clears and returns.
void SelectAndShow(ui::ReportCtrl list, int row, int lastVisible) {
  for (int selected : list.GetSelectedRows()) list.SetSelected(selected, false);
  const int count = list.GetItemCount();
  if (count == 0) return;
  // A row past the end becomes the last row, and a negative row becomes 0. For example, leftRow +
  // 1 or an old middle-list index still lands inside the rebuilt list.
  row = std::clamp(row, 0, count - 1);
  list.SetSelected(row, true);
  list.SetSelectionMark(row);
  // The list does not scroll back to the row.
  list.EnsureVisible(std::min(count - 1, std::max(row, lastVisible)));
}

// The rows to handle, from the last to the first.
std::vector<int> LastToFirst(ui::ReportCtrl list) {
  // RowsToHandle gives the selected rows in ascending order, or row 0 alone when the list holds
  // one item, selected or not. The reverse puts the highest row first.
  std::vector<int> rows = RowsToHandle(list.GetItemCount(), list.GetSelectedRows());
  std::reverse(rows.begin(), rows.end());
  return rows;
}

// The message box is owned by the window and takes the refusal's text, caption and style as given.
void Show(ui::Dialog& w, const Refusal& refusal) { ui::MessageBox(refusal.text.str(), refusal.caption.str(), refusal.style, &w); }

}  // namespace

// The click handler captures this, so it calls OnShowAllInputs on this object whenever the box is
// clicked.
DirectIoLinks::DirectIoLinks(MappingFrame& frame, MappingPage& page) : frame_(frame), page_(page) {
  frame_.Window().On(ui::BN_CLICKED, page::kShowAllInputs, [this] { OnShowAllInputs(); });
}

// The row that every builder needing a parameter and both link commands work on.
int DirectIoLinks::LeftRow() { return ui::GetFirstSelectedItem(frame_.Window().Report(page::kLeftList)); }

// Each builder hands the page's lists to the free function of the same name. Only the input
// candidates and the linked parameters also take the left row.
void DirectIoLinks::BuildDirectOutputList(const PageContext& page) { ioconfig::BuildDirectOutputList(page.lists); }
void DirectIoLinks::BuildDirectInputList(const PageContext& page) { ioconfig::BuildDirectInputList(page.lists); }
void DirectIoLinks::BuildDirectInputCandidates(const PageContext& page) {
  ioconfig::BuildDirectInputCandidates(page.lists, LeftRow());
}
void DirectIoLinks::BuildDirectLinkList(const PageContext& page) { ioconfig::BuildDirectLinkList(page.lists); }
void DirectIoLinks::BuildLinkedParams(const PageContext& page) { ioconfig::BuildLinkedParams(page.lists, LeftRow()); }
void DirectIoLinks::BuildDirectOutputCandidates(const PageContext& page) {
  ioconfig::BuildDirectOutputCandidates(page.lists);
}

void DirectIoLinks::AfterChange(const PageContext& page, int leftRow, int lastVisibleLeft) {
  ui::ReportCtrl left = frame_.Window().Report(page::kLeftList);
  // The status marks are recomputed in the scratch database before the left list redraws its rows,
  // so the redraw shows them. The access letter is 'W' in the reversed view and 'R' otherwise.
  MarkParamListStatus(page.Db().scratch, page.State().busType, page.Reverse() ? 'W' : 'R');
  left.RefreshRows();
  SelectAndShow(left, leftRow, lastVisibleLeft);
  // Set before RefreshMappingPage runs, so the refresh finds the link list marked out of date.
  page.State().directLinksStale = true;
  page_.RefreshMappingPage();
  // The free outputs are the same for every input; the page keeps them
  // until a link changes them.
  if (!page.Reverse()) ioconfig::BuildDirectOutputCandidates(page.lists);
}

// Links the left row's parameter with the chosen right rows, shows any refusal, and enables Save
// once a pair was kept. It then moves the left selection one row down so the next parameter is
// ready.
void DirectIoLinks::DirectMapSelected(const PageContext& page) {
  ui::Dialog& w = frame_.Window();
  if (!w.Item(page::kMapButton).IsEnabled()) {
    Show(w, MapButtonDisabled());
    return;
  }
  ui::WaitCursor busy;
  ui::ReportCtrl left = w.Report(page::kLeftList);
  ui::ReportCtrl right = w.Report(page::kRightList);
  const int leftRow = LeftRow();
  // Both scroll places are read before the change, because AfterChange rebuilds and redraws the
  // lists.
  const int lastVisibleLeft = LastVisibleRow(left);
  const int lastVisibleRight = LastVisibleRow(right);
  const std::vector<int> rows = LastToFirst(right);
  const DirectLinkOutcome outcome = LinkDirect(page, leftRow, rows);
  if (outcome.refusal) Show(w, *outcome.refusal);
  if (outcome.changed > 0) w.Item(page::kSaveButton).Enable(true);
  // With 5 rows and row 2 selected, the selection moves to row 3. On the last row, row 4, it stays
  // on 4.
  const int nextLeft = leftRow + 1 < left.GetItemCount() ? leftRow + 1 : leftRow;
  AfterChange(page, nextLeft, lastVisibleLeft);
  // After the reverse, rows.back() is the lowest row handled, so the rebuilt right list selects
  // the place where the old selection began, clamped to its new length.
  if (!rows.empty()) SelectAndShow(right, rows.back(), lastVisibleRight);
  // Updated last, after every list has been rebuilt and reselected.
  page.View().UpdateMapButtons();
}

void DirectIoLinks::DirectUnmapSelected(const PageContext& page) {
  ui::Dialog& w = frame_.Window();
  ui::WaitCursor busy;
  ui::ReportCtrl left = w.Report(page::kLeftList);
  ui::ReportCtrl middle = w.Report(page::kMiddleList);
  const int leftRow = LeftRow();
  const int lastVisibleLeft = LastVisibleRow(left);
  // A negative first selection is taken as row 0.
  const int firstMiddle = std::max(0, ui::GetFirstSelectedItem(middle));
  // Counted before the unlink, because the middle list is rebuilt afterwards.
  const int linked = middle.GetItemCount();
  const DirectLinkOutcome outcome = UnlinkDirect(page, leftRow, LastToFirst(middle));
  if (outcome.refusal) Show(w, *outcome.refusal);
  if (outcome.changed > 0) w.Item(page::kSaveButton).Enable(true);
  // With every link of the row gone the next row is the one to work on.
  const bool allGone = linked > 0 && outcome.changed == linked;
  // For example, with 3 links shown and all 3 removed the selection moves on; with only 2 of them
  // removed it stays on the row.
  const int nextLeft = allGone && leftRow + 1 < left.GetItemCount() ? leftRow + 1 : leftRow;
  AfterChange(page, nextLeft, lastVisibleLeft);
  // Reselects the middle row where the old selection began, or row 0 if the list has shrunk below
  // it. Passing 0 as the last visible row scrolls only as far as that row.
  if (middle.GetItemCount() > 0) SelectAndShow(middle, firstMiddle < middle.GetItemCount() ? firstMiddle : 0, 0);
  ui::ReportCtrl right = w.Report(page::kRightList);
  // Clears the right list's selection before the map buttons are updated below.
  for (int row : right.GetSelectedRows()) right.SetSelected(row, false);
  page.View().UpdateMapButtons();
}

// Outside the Direct IO range a click does nothing. The reversed view rebuilds only the input
// candidates for the current left row.
void DirectIoLinks::OnShowAllInputs() {
  const PageContext page = page_.Context();
  if (!page.DirectIo()) return;
  ui::WaitCursor busy;
  if (page.Reverse()) {
    ioconfig::BuildDirectInputCandidates(page.lists, LeftRow());
    page.View().UpdateMapButtons();
  } else {
    // The inputs offered changed: the lists start again from the first one.
    page_.ResetMappingEditLists();
  }
}

}  // namespace ioconfig
