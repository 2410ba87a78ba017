// The Mapping View and Direct Mapping View tabs (mapping_view_page.h).
#include "ioconfig/mapping/page/mapping_view_page.h"

#include "configdb/sql_helpers.h"
#include "ioconfig/addressing/direct/direct_map_export.h"
#include "ioconfig/addressing/lists/mapping_rules.h"
#include "ioconfig/addressing/table_names.h"
#include "ioconfig/mapping/page/page_controls.h"

namespace ioconfig {
namespace {

// Base tag passed with this file's SQL statements; Clear passes it plus 1.
constexpr unsigned kTrace = 71850;

// Relative widths of the columns after the address column; "Unit" is fixed.
int WeightOf(const std::string& heading) {
  // Each column gets its weight's share of the width left after the fixed "Unit" column, and any
  // heading not listed here weighs 10.
  if (heading == "v1 Addr") return 17;
  if (heading == "Bit Out" || heading == "Bit In" || heading == "Word Out" || heading == "Word In") return 9;
  if (heading == "Card") return 9;
  if (heading == "IO") return 6;
  if (heading == "IO Type") return 8;
  return 10;
}

}  // namespace

// The handlers capture this page, so the range combo, "Used address only" and "Sort by" act on it
// for as long as the window sends those notifications.
MappingViewPage::MappingViewPage(MappingFrame& frame, MappingPage& page, std::function<void()> stopBuilder)
    : frame_(frame), page_(page), stopBuilder_(std::move(stopBuilder)) {
  ui::Dialog& w = frame_.Window();
  w.On(ui::CBN_SELCHANGE, page::kMappingViewRangeCombo, [this] { OnViewRangeChange(); });
  w.On(ui::BN_CLICKED, page::kUsedAddressOnly, [this] { OnUsedAddressOnly(); });
  w.On(ui::BN_CLICKED, page::kSortBy, [this] { Sort(); });
}

// Detaching the row source keeps the list from calling ReadRows on a destroyed page; this is only
// possible while the window still exists.
MappingViewPage::~MappingViewPage() {
  ui::Dialog& w = frame_.Window();
  if (w.HasWindow()) {
    ui::ReportCtrl list = w.Report(page::kMappingViewList);
    list.SetRowSource(nullptr);
  }
}

// Gathers what ReadMappingViewRows needs to format cells: the ESN choice is read live from its
// check box, while the bus type and OSR-address flag come from the page state.
MappingViewCells MappingViewPage::Cells() {
  const MappingPageState& state = page_.State();
  MappingViewCells cells;
  cells.busType = state.busType;
  cells.v1Compat = page_.Context().v1Compat;
  cells.displayEsn = frame_.Window().Button(page::kDisplayEsn).GetCheck();
  cells.showOsrAddress = state.showOsrAddress;
  return cells;
}

void MappingViewPage::SetupColumns() {
  ui::Dialog& w = frame_.Window();
  ui::ReportCtrl list = w.Report(page::kMappingViewList);
  // The source is detached and the count zeroed before the columns go, so the list reads no rows
  // while they are rebuilt.
  list.SetRowSource(nullptr);
  list.SetItemCount(0);
  list.DeleteAllItems();
  list.DeleteAllColumns();
  page_.FillAddressRangeCombo("");
  const MappingViewCells cells = Cells();
  // The OSR heading is used only for a Modbus system whose address-view combo is on its first
  // entry while the frame shows byte ranges.
  const bool osrHeading = IsModbusSystem(cells.busType) && w.Combo(page::kAddressViewCombo).GetCurSel() == 0 &&
                          frame_.ShowByteRanges();
  const std::vector<std::string> headings = MappingViewHeadings(cells, osrHeading);
  const int unitWidth = list.TextWidth("8888888888888888XX");
  // The list width, less 20 for the margins and less the Unit column, is shared by weight; a
  // narrow list gives zero rather than negative widths.
  int usable = list.GetRect().Width() - 2 * 10 - unitWidth;
  if (usable < 0) usable = 0;
  int weights = 0;
  for (const std::string& heading : headings) weights += heading == "Unit" ? 0 : WeightOf(heading);
  for (std::size_t i = 0; i < headings.size(); ++i) {
    // Example: headings Unit, v1 Addr, Card and IO with 640 usable give weights 17+9+6=32, so v1
    // Addr gets 340, Card 180 and IO 120; the guard avoids dividing by zero when Unit is the only
    // heading.
    const int width = headings[i] == "Unit" ? unitWidth : usable * WeightOf(headings[i]) / (weights > 0 ? weights : 1);
    list.InsertColumn(static_cast<int>(i), headings[i], ui::ReportCtrl::kAlignLeft, width);
  }
}

void MappingViewPage::Build() {
  ui::Dialog& w = frame_.Window();
  ui::ReportCtrl list = w.Report(page::kMappingViewList);
  const PageContext context = page_.Context();
  list.SetRedraw(false);
  // ready_ stays false during the rebuild so ReadRows returns nothing from a half-built LIST1.
  ready_ = false;
  list.SetRowSource(this);
  list.SetItemCount(0);
  MappingViewRequest request;
  request.state = &context.State();
  request.v1Compat = context.v1Compat;
  ui::ComboCtrl range = w.Combo(page::kMappingViewRangeCombo);
  // No selection (-1) or the first entry both mean the full range; otherwise the chosen entry's
  // text names the range.
  request.range = range.GetCurSel() > 0 ? CString(range.GetItemText(range.GetCurSel())) : CString("(Full Range)");
  request.usedAddressOnly = w.Button(page::kUsedAddressOnly).GetCheck();
  ui::ComboCtrl channels = w.Combo(page::kChannelSlotCombo);
  // Only the IVC_MUX stem passes a channel: the channel combo's position, with 0 for its first
  // entry or no selection.
  if (BusStem(context.State().busType) == "IVC_MUX") request.channel = channels.GetCurSel() > 0 ? channels.GetCurSel() : 0;
  const int rows = BuildMappingView(context.Db(), request);
  // The rebuild dropped the index; the rows are read in the kept order.
  if (sortKey_ != "ID") IndexMappingView(context.Db().scratch, sortKey_);
  list.DeleteAllItems();
  list.SetItemCount(rows);
  list.SetRedraw(true);
  list.RefreshRows();
  // Set only after the row count and refresh, so the first reads come from the finished view.
  ready_ = true;
}

// Rewords the button for the current ESN setting, then rebuilds the index on LIST1 for a key
// derived from the three check boxes; FindFirstMappedRow and ReadRows read in this key's order.
void MappingViewPage::Sort() {
  ui::Dialog& w = frame_.Window();
  const bool displayEsn = w.Button(page::kDisplayEsn).GetCheck();
  w.SetItemText(page::kSortBy, displayEsn ? "Sort by Unit ESN" : "Sort by Unit Name");
  ui::ReportCtrl list = w.Report(page::kMappingViewList);
  list.SetRedraw(false);
  sortKey_ = MappingViewSortKey(w.Button(page::kSortBy).GetCheck(), displayEsn,
                                w.Button(page::kUsedAddressOnly).GetCheck());
  IndexMappingView(frame_.Db().scratch, sortKey_);
  list.SetRedraw(true);
  list.RefreshRows();
}

void MappingViewPage::Clear() {
  // Cleared before the table is emptied so ReadRows stops reading it.
  ready_ = false;
  ui::Dialog& w = frame_.Window();
  if (w.HasWindow()) w.Report(page::kMappingViewList).SetItemCount(0);
  if (frame_.Db().scratch != nullptr) configdb::SqlExec(frame_.Db().scratch, "DELETE FROM LIST1", kTrace + 1);
}

int MappingViewPage::FindFirstMappedRow(MappedItemLevel level, int id, const CString& busType) {
  // -1 while the view is not built or has no rows.
  if (!ready_ || frame_.Window().Report(page::kMappingViewList).GetItemCount() <= 0) return -1;
  const int address = LowestMappedAddress(frame_.Db().user, busType, level, id);
  // An address of 0 or less counts as unmapped; a found address is located in the current sort
  // order.
  return address > 0 ? MappingViewRowOf(frame_.Db().scratch, sortKey_, address) : -1;
}

void MappingViewPage::SetupDirectColumns() {
  ui::ReportCtrl list = frame_.Window().Report(page::kMappingViewList);
  list.SetRowSource(nullptr);
  list.SetItemCount(0);
  list.DeleteAllItems();
  list.DeleteAllColumns();
  static const struct {
    const char* heading;
    int weight;
  } kColumns[] = {{"Input Unit ESN", 17}, {"Unit Name", 17}, {"Card", 7},  {"IO", 4},  {"Type", 6},
                  {"Parameter", 10},      {"Output Unit ESN", 17}, {"Unit Name", 17}, {"Card", 7}, {"IO", 4},
                  {"Type", 6},            {"Parameter", 10}};
  // Weights total 122, so with 1220 usable each ESN column gets 170, Card 70 and IO 40.
  const int width = list.GetRect().Width() - 20;
  int column = 0;
  for (const auto& c : kColumns) list.InsertColumn(column++, c.heading, ui::ReportCtrl::kAlignLeft, width * c.weight / 122);
}

void MappingViewPage::RefreshDirect() {
  ui::ReportCtrl list = frame_.Window().Report(page::kMappingViewList);
  const PageContext context = page_.Context();
  list.SetRedraw(false);
  list.SetRowSource(this);
  const int rows = BuildDirectMapExport(context.Db().scratch, context.State().systemId);
  list.DeleteAllItems();
  // A negative row count from the export is shown as an empty list.
  list.SetItemCount(rows > 0 ? rows : 0);
  list.SetRedraw(true);
  list.RefreshRows();
}

bool MappingViewPage::ReadRows(int first, int count, std::vector<ui::RowCells>* rows) {
  // The Direct Mapping View is read regardless of ready_, which only Build and Clear manage; the
  // Mapping View is read only when built and current, and any other tab gets nothing.
  if (frame_.CurrentTab() == FrameTab::kDirectMappingView) {
    return ReadDirectMapRows(frame_.Db().scratch, first, count, rows);
  }
  if (!ready_ || frame_.CurrentTab() != FrameTab::kMappingView) return false;
  return ReadMappingViewRows(frame_.Db().scratch, Cells(), sortKey_, first, count, rows);
}

void MappingViewPage::OnViewRangeChange() {
  ui::Dialog& w = frame_.Window();
  const int selection = w.Combo(page::kMappingViewRangeCombo).GetCurSel();
  // Choosing the entry already chosen does nothing.
  if (selection == lastRangeSelection_) return;
  lastRangeSelection_ = selection;
  // The builder must stop writing the range tables before Build reads them.
  if (stopBuilder_) stopBuilder_();
  // Choosing "(Full Range)" turns "Used address only" on before the rebuild.
  if (selection == 0) w.Button(page::kUsedAddressOnly).SetCheck(true);
  Build();
}

void MappingViewPage::OnUsedAddressOnly() {
  if (stopBuilder_) stopBuilder_();
  // Sort follows Build because the sort key depends on the "Used address only" check and the
  // rebuild dropped the index.
  Build();
  Sort();
}

}  // namespace ioconfig
