// The Playback tab in the page's lists: its columns, the lists of the
// selected output or input, and linking and unlinking.
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/lists/left_list.h"
#include "ioconfig/mapping/page/list_rows.h"
#include "ioconfig/mapping/page/map_buttons.h"
#include "ioconfig/mapping/page/mapping_page.h"
#include "ioconfig/mapping/page/page_controls.h"
#include "ioconfig/mapping/playback/playback_links.h"
#include "ioconfig/mapping/playback/playback_lists.h"
#include "ioconfig/mapping/page/row_identity.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

// Tag passed with this file's SQL statements, offset by 1 for the table drops.
constexpr unsigned kTrace = 71700;

// Works like the address-list version, but takes heading and width pairs.
void SetColumns(ui::ReportCtrl list, const std::vector<std::pair<const char*, int>>& columns) {
  list.SetItemCount(0);
  list.DeleteAllColumns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    list.InsertColumn(static_cast<int>(i), columns[i].first, ui::ReportCtrl::kAlignLeft, columns[i].second);
  }
}

// The output an "Out<n>" row of a playback table names; 0 for none.
int OutputOfRow(sqlite3* scratch, const char* table, int row) {
  // Table IDs are one-based, so row 2 reads ID 3; an Addr of "Out7" yields 7.
  return configdb::SqlQueryInt(scratch,
                               CString("SELECT Replace(Addr, 'Out', '') FROM ") + table + " WHERE ID = " +
                                   configdb::IntToStr(row + 1),
                               kTrace);
}

}  // namespace

// Sets outputRangeKind_ to kInputRange and drops the three scratch tables before the columns are
// rebuilt. After RebuildLists, the first left row is selected and refreshed only when LIST2 has
// rows.
void MappingPage::SetupPlaybackPage() {
  ui::Dialog& w = Window();
  if (!w.HasWindow()) return;
  AttachRowSources();
  SyncState();
  outputRangeKind_ = kInputRange;
  sqlite3* scratch = frame_.Db().scratch;
  for (const char* table : {"LIST2", "LIST3", "LIST4"}) {
    configdb::SqlExec(scratch, CString("DROP TABLE IF EXISTS ") + table, kTrace + 1);
  }
  ui::ReportCtrl left = List(MappingList::kLeft);
  const int unit = left.TextWidth("8888888888888888818");
  const int card = left.TextWidth("Card81");
  const int io = left.TextWidth("IO81");
  const int status = left.TextWidth("Status81");
  if (state_.reverseView) {
    // Integer steps: a unit width of 200 gives 260, then 234.
    const int output = unit * 13 / 10 * 9 / 10;
    SetColumns(left, {{"Unit", unit}, {"Card", card}, {"IO", io}, {"Status", status}});
    SetColumns(List(MappingList::kMiddle), {{"Mapped playback IO", output}});
    SetColumns(List(MappingList::kRight), {{"Available playback IO", output}});
  } else {
    // The playback column is 8/10 of the unit width, so 200 gives 160.
    SetColumns(left, {{"Playback IO", unit * 8 / 10}, {"Map", status}});
    SetColumns(List(MappingList::kMiddle), {{"Mapped Unit", unit}, {"Card", card}, {"IO", io}});
    SetColumns(List(MappingList::kRight), {{"Free Unit", unit}, {"Card", card}, {"IO", io}});
  }
  w.Item(page::kChannelSlotCombo).Show(false);
  RebuildLists();
  SetStatusText("");
  if (configdb::CountRows(scratch, "LIST2") > 0) {
    SelectOnly(MappingList::kLeft, 0);
    RefreshPlaybackLists();
  }
  ResetMapButtonCaptions();
}

// Returns without touching the buttons when nothing is selected on the left. In the normal view,
// left row n is playback output n+1, so row 0 is Out1.
void MappingPage::RefreshPlaybackLists() {
  const int left = FirstSelected(MappingList::kLeft);
  if (left < 0) return;
  ui::WaitCursor busy;
  const PageContext page = Context();
  if (state_.reverseView) {
    const ListCells cells = ReadListRow(page, MappingList::kLeft, left);
    if (cells.size() >= 3) SetStatusText("Unit: " + CString(cells[0]) + ", Card: " + cells[1] + ", IO: " + cells[2]);
    BuildPlaybackLinkedOutputList(page.lists, FindIoIdOfRow(page, MappingList::kLeft, left));
    BuildFreePlaybackOutputList(page.lists);
  } else {
    SetStatusText("Playback: Out" + configdb::IntToStr(left + 1));
    BuildPlaybackLinkedInputList(page.lists, left + 1);
    BuildFreePlaybackInputList(page.lists);
  }
  UpdateMapButtons();
}

// With no right selection it goes on only when LIST4 holds exactly one row. Two or more selected
// rows are refused, as is a disabled Map button. The link is made only when both the IO id and the
// output are positive, and EnableSave runs only when the link succeeds. AfterPlaybackChange runs
// in every case past the refusals.
void MappingPage::MapPlayback() {
  ui::Dialog& w = Window();
  const PageContext page = Context();
  const int selected = SelectedCount(MappingList::kRight);
  if (selected == 0 && configdb::CountRows(page.Db().scratch, "LIST4") != 1) return;
  if (selected > 1) {
    ShowRefusal("Each playback can only use 1 IO, please try again.", "Too many IOs selected", platform::kMbOk);
    return;
  }
  if (!w.Item(page::kMapButton).IsEnabled()) {
    ShowRefusal("Please remove existing mapped playback IO", "Cannot map", platform::kMbIconWarning);
    return;
  }
  ui::WaitCursor busy;
  const int leftRow = FirstSelected(MappingList::kLeft);
  const int rightRow = FirstSelected(MappingList::kRight);
  int ioId = -1;
  int output = 0;
  if (state_.reverseView) {
    ioId = FindIoIdOfRow(page, MappingList::kLeft, leftRow);
    if (rightRow >= 0) output = OutputOfRow(page.Db().scratch, "LIST4", rightRow);
  } else {
    ioId = FindIoIdOfRow(page, MappingList::kRight, rightRow);
    if (leftRow >= 0) output = leftRow + 1;
  }
  if (ioId > 0 && output > 0 && LinkPlayback(page.Db().user, state_.systemId, ioId, output)) EnableSave();
  AfterPlaybackChange(leftRow, rightRow);
}

// The middle row falls back to 0 when nothing is selected there. UnlinkPlayback is given only the
// IO id; the output only decides whether the call is made.
void MappingPage::UnmapPlayback() {
  const PageContext page = Context();
  ui::WaitCursor busy;
  const int leftRow = FirstSelected(MappingList::kLeft);
  const int middleRow = std::max(0, FirstSelected(MappingList::kMiddle));
  int ioId = -1;
  int output = 0;
  if (state_.reverseView) {
    ioId = FindIoIdOfRow(page, MappingList::kLeft, leftRow);
    output = OutputOfRow(page.Db().scratch, "LIST3", middleRow);
  } else {
    ioId = FindIoIdOfRow(page, MappingList::kMiddle, middleRow);
    if (leftRow >= 0) output = leftRow + 1;
  }
  if (ioId > 0 && output > 0 && UnlinkPlayback(page.Db().user, state_.systemId, ioId)) EnableSave();
  AfterPlaybackChange(leftRow, FirstSelected(MappingList::kRight));
}

// Rebuilds the left list for the view, then selects the left row after the changed one, clamped to
// the last row. For example, leftRow 3 with 4 rows gives min(4, 3) = 3. The right row is
// reselected only after the refresh, clamped to the new right count.
void MappingPage::AfterPlaybackChange(int leftRow, int rightRow) {
  if (state_.reverseView) {
    BuildPlaybackInputList();
  } else {
    BuildPlaybackOutputList();
  }
  const int lefts = List(MappingList::kLeft).GetItemCount();
  if (leftRow >= 0 && lefts > 0) SelectOnly(MappingList::kLeft, std::min(leftRow + 1, lefts - 1));
  RefreshPlaybackLists();
  const int rights = List(MappingList::kRight).GetItemCount();
  if (rightRow >= 0 && rights > 0) SelectOnly(MappingList::kRight, std::min(rightRow, rights - 1));
  RefreshAllRows();
  UpdateMapButtons();
  frame_.ClearMappingView();
}

}  // namespace ioconfig
