// The page's three lists: their columns in each arrangement, the refresh
// of the middle and right lists for the left list's selection, and the
// clicks in them.
#include "configdb/sql_helpers.h"
#include "ioconfig/addressing/lists/address_first_lists.h"
#include "ioconfig/addressing/lists/io_type_filter.h"
#include "ioconfig/addressing/lists/param_first_lists.h"
#include "ioconfig/mapping/page/list_rows.h"
#include "ioconfig/mapping/page/mapping_page.h"
#include "ioconfig/mapping/page/page_controls.h"
#include "ioconfig/mapping/page/range_combos.h"

namespace ioconfig {
namespace {

// Tag passed with this file's SQL statement.
constexpr unsigned kTrace = 71600;

// One report column to insert: its heading text and its width in pixels.
struct Column {
  std::string heading;
  int width;
};

// Empties the rows before dropping the columns, then inserts each column left-aligned so that
// column i gets index i; an empty vector leaves the list with no columns.
void SetColumns(ui::ReportCtrl list, const std::vector<Column>& columns) {
  list.SetItemCount(0);
  list.DeleteAllColumns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    list.InsertColumn(static_cast<int>(i), columns[i].heading, ui::ReportCtrl::kAlignLeft, columns[i].width);
  }
}

// The widest address the address column shows on the bus.
const char* AddressSample(const CString& bus, bool v1View) {
  if (bus.EqualsNoCase("IVC MUX")) return "IVC 8 Output 255";
  if (bus.EqualsNoCase("IVC PRO")) return "IVC PRO Output 255";
  if (bus.EqualsNoCase("IVC 64")) return "IVC 64 Output 64";
  if (bus.EqualsNoCase("ELGAL")) return "Card 2, Digital24, DO 24";
  // Modbus gets its own sample only in the V1 address view; otherwise it falls through to the
  // default sample.
  if (bus.EqualsNoCase("MODBUS") && v1View) return "Modbus Output 2560";
  return "Do not map";
}

// Where a list's view of the right list stood before a rebuild.
struct ListPlace {
  // Top visible row and rows per page; with both left at 0, Restore scrolls to row 0.
  int top = 0;
  int perPage = 0;
  // -1 means no row was selected, so Restore reselects nothing.
  int selected = -1;
};

}  // namespace

// The address form gives one address column, sized to the bus's widest sample plus 6, and adds a
// Map column on the middle and right lists. The parameter form gives Unit, Card, IO and Param,
// then Status and Bits on the left, Bit on the middle, and Bit and Map on the right.
void MappingPage::SetupColumns(MappingList list, bool parameterForm) {
  ui::ReportCtrl control = List(list);
  const bool direct = state_.IsSelected(RangeKind::kDirectIo);
  std::vector<Column> columns;
  if (!parameterForm) {
    const char* heading = list == MappingList::kLeft ? "Address list"
                          : list == MappingList::kMiddle ? "Mapped address"
                                                         : "Available addr";
    ui::ComboCtrl view = Window().Combo(page::kAddressViewCombo);
    // Guards against GetCurSel returning -1 before it reads the item text; v1View is true only
    // when the chosen entry equals kV1AddressEntry.
    const bool v1View = view.GetCurSel() >= 0 && view.GetItemText(view.GetCurSel()) == kV1AddressEntry;
    columns.push_back({heading, control.TextWidth(AddressSample(frame_.CurrentBusType(), v1View)) + 6});
    if (list != MappingList::kLeft) columns.push_back({"Map", control.TextWidth("Status") + 12});
    SetColumns(control, columns);
    return;
  }
  std::string first = list == MappingList::kLeft ? "Unit" : list == MappingList::kMiddle ? "Mapped Unit" : "Free Unit";
  // In Direct IO the controlling unit sits in the left list in the normal view and in the middle
  // list in the reverse view.
  if (direct && ((list == MappingList::kLeft && !state_.reverseView) ||
                 (list == MappingList::kMiddle && state_.reverseView))) {
    first = "Controlling Unit";
  }
  // In Direct IO the Bits or Bit column gets width 0, so it does not show.
  const int bits = direct ? 0 : control.TextWidth("Bits") + 12;
  const int status = control.TextWidth("Status") + 12;
  columns = {{first, control.TextWidth("88888888888888888")},
             {"Card", control.TextWidth("Card") + 12},
             {"IO", control.TextWidth("IO") + 12},
             {"Param", direct ? control.TextWidth("desired") + 12 : control.TextWidth("Params00000")}};
  if (list == MappingList::kLeft) {
    columns.push_back({"Status", status});
    columns.push_back({"Bits", bits});
  } else {
    columns.push_back({"Bit", bits});
    if (list == MappingList::kRight) columns.push_back({"Map", status});
  }
  SetColumns(control, columns);
}

// SyncState runs first so that the range and view flags read below are current. The left list
// takes the parameter form when the range is Direct IO or the view is reversed. The other two
// lists take it when the range is Direct IO or the view is not reversed. Outside Direct IO, one
// side therefore shows addresses and the other shows parameters.
void MappingPage::SetupMappingEditColumns() {
  SyncState();
  const bool direct = state_.IsSelected(RangeKind::kDirectIo);
  const bool reverse = state_.reverseView;
  SetupColumns(MappingList::kLeft, direct || reverse);
  SetupColumns(MappingList::kMiddle, direct || !reverse);
  SetupColumns(MappingList::kRight, direct || !reverse);
}

// Does nothing without a window. Drops LIST2 from the scratch database and rebuilds the columns
// before the range handler refills the lists.
void MappingPage::ResetMappingEditLists() {
  if (!Window().HasWindow()) return;
  AttachRowSources();
  configdb::SqlExec(frame_.Db().scratch, "DROP TABLE IF EXISTS LIST2", kTrace);
  SetupMappingEditColumns();
  // OnRangeComboChange returns early when the combo selection equals lastRangeSelection_; -1 makes
  // it rebuild unless the combo itself has no selection.
  lastRangeSelection_ = -1;
  ResetMapButtonCaptions();
  OnRangeComboChange();
}

// Each of the three buttons gets a 16-high font of weight 700 and its fixed caption.
void MappingPage::ResetMapButtonCaptions() {
  ui::Dialog& w = Window();
  const std::pair<int, const char*> buttons[] = {{page::kMapButton, "<<"}, {page::kUnmapButton, ">>"},
                                                 {page::kIoButton, "IO"}};
  for (const auto& [id, caption] : buttons) {
    w.Item(id).SetFontCellHeight(16, 700);
    w.SetItemText(id, caption);
  }
}

// Empties all three lists before the layout changes. On Mapping Edit it rebuilds the lists. On
// Playback it rebuilds the playback columns and lists. On any other tab it hides the Reverse View
// control.
void MappingPage::OnReverseView() {
  ui::Dialog& w = Window();
  for (MappingList list : {MappingList::kLeft, MappingList::kMiddle, MappingList::kRight}) SetItemCount(list, 0, true);
  SyncState();
  frame_.LayoutControls();
  SyncIoFilterCheck(state_, *this);
  const PageTab tab = CurrentPageTab();
  if (tab == PageTab::kMappingEdit) {
    ResetMappingEditLists();
    // The three flags are set after the reset, so the next RefreshSelectionLists rebuilds the
    // direct-link, unmapped and address-parameter lists for the new view.
    state_.unmappedParamsStale = true;
    state_.paramsAtAddressStale = true;
    state_.directLinksStale = true;
  } else if (tab == PageTab::kPlayback) {
    SetupPlaybackPage();
  } else {
    w.Item(page::kReverseView).Show(false);
  }
  List(MappingList::kLeft).SetSingleSelection(true);
  w.CheckRadio(page::kNormalMapRadio, 0);
}

void MappingPage::RefreshMappingPage() {
  // Playback and the remaining tabs both use the playback lists.
  switch (CurrentPageTab()) {
    case PageTab::kMappingEdit:
      RefreshSelectionLists();
      break;
    case PageTab::kAutoMap:
      // The AutoMap tab refreshes its own group.
      if (showAutoMapGroup_) showAutoMapGroup_();
      break;
    case PageTab::kPlayback:
    case PageTab::kOther:
      RefreshPlaybackLists();
      break;
  }
}

void MappingPage::OnLeftListClick() { RefreshMappingPage(); }

// A right selection clears the middle selection, so only one of the two lists drives the map
// buttons. In the normal Mapping Edit view it also records the Range Map radio state in
// rangeMapPending_, which RefreshAddressFirstLists reads.
void MappingPage::OnRightListClick() {
  ui::Dialog& w = Window();
  if (FirstSelected(MappingList::kRight) >= 0) {
    if (CurrentPageTab() == PageTab::kMappingEdit && !w.Button(page::kReverseView).GetCheck()) {
      rangeMapPending_ = w.Button(page::kRangeMapRadio).GetCheck();
    }
    ui::ReportCtrl middle = List(MappingList::kMiddle);
    for (int row : middle.GetSelectedRows()) middle.SetSelected(row, false);
  }
  UpdateMapButtons();
}

void MappingPage::ClearAddressSelection() {
  ui::ReportCtrl right = List(MappingList::kRight);
  for (int row : right.GetSelectedRows()) right.SetSelected(row, false);
  UpdateMapButtons();
}

// Without a left selection only the buttons update. Direct IO in reverse builds only input
// candidates. In the normal view the link list and the unmapped list are rebuilt only when stale.
// A rebuilt unmapped list also forces new output candidates. Outside Direct IO the links are
// marked stale, so returning to Direct IO rebuilds them.
void MappingPage::RefreshSelectionLists() {
  const int left = FirstSelected(MappingList::kLeft);
  if (left < 0) {
    UpdateMapButtons();
    return;
  }
  const PageContext page = Context();
  if (state_.IsSelected(RangeKind::kDirectIo)) {
    if (state_.reverseView) {
      directLinks_->BuildDirectInputCandidates(page);
    } else {
      if (state_.directLinksStale) {
        directLinks_->BuildDirectLinkList(page);
        state_.directLinksStale = false;
      }
      directLinks_->BuildLinkedParams(page);
      if (state_.unmappedParamsStale) {
        BuildUnmappedParamList(page.lists);
        state_.unmappedParamsStale = false;
        directOutputsBuilt_ = false;
      }
      if (!directOutputsBuilt_) {
        directLinks_->BuildDirectOutputCandidates(page);
        directOutputsBuilt_ = true;
      }
    }
  } else {
    state_.directLinksStale = true;
    if (state_.reverseView) {
      RefreshParamFirstLists(left);
    } else {
      RefreshAddressFirstLists(left);
    }
  }
  UpdateMapButtons();
}

namespace {

// Snapshot of the right list's scroll position and first selected row, taken before a rebuild.
ListPlace PlaceOf(ui::ReportCtrl list) {
  return {list.GetTopIndex(), list.GetCountPerPage(), ui::GetFirstSelectedItem(list)};
}

// Back where the user was after the right list was rebuilt.
void Restore(ui::ReportCtrl list, const ListPlace& place) {
  const int count = list.GetItemCount();
  if (count == 0) return;
  list.EnsureVisible(std::min(count - 1, std::max(0, place.top + place.perPage - 1)));
  if (place.selected >= 0 && place.selected < count) {
    list.SetSelected(place.selected, true);
    list.SetSelectionMark(place.selected);
    list.EnsureVisible(place.selected);
  }
}

}  // namespace

// The status line needs at least four cells. The middle list is built from the parameter row
// before the check on the Param cell, so an unsupported parameter still shows its mapped
// addresses.
void MappingPage::RefreshParamFirstLists(int leftRow) {
  const PageContext page = CurrentContext();
  const ListCells cells = ReadListRow(page, MappingList::kLeft, leftRow);
  if (cells.size() >= 4) {
    SetStatusText("Unit: " + CString(cells[0]) + ", Card: " + cells[1] + ", IO: " + cells[2] + ", Param: " + cells[3]);
  }
  BuildParamAddressList(page.lists, ReadParamRow(page.Db().scratch, state_, leftRow));
  // A parameter its unit's firmware does not support is offered no address.
  if (cells.size() >= 4 && CString(cells[3]).StartsWith("(")) return;
  ui::ReportCtrl right = List(MappingList::kRight);
  ListPlace place;
  // The place is captured only when LIST4 already has rows, so the first build keeps the default
  // place: scrolled to the top with nothing selected.
  if (configdb::CountRows(page.Db().scratch, "LIST4") > 0) place = PlaceOf(right);
  BuildFreeAddressList(page.lists, leftRow);
  Restore(right, place);
}

// The address-parameter list is rebuilt only when stale, while the occupants of the chosen address
// are rebuilt on every call. The unmapped list likewise waits for its flag before the mappable
// parameters at this address are built.
void MappingPage::RefreshAddressFirstLists(int leftRow) {
  const PageContext page = CurrentContext();
  SetStatusText(AddressStatusText(leftRow));
  if (state_.paramsAtAddressStale) {
    BuildAddressParamList(page.lists);
    state_.paramsAtAddressStale = false;
  }
  BuildOccupantsAtAddress(page.lists, leftRow);
  // Range Map keeps the parameters it collected.
  if (Window().Button(page::kRangeMapRadio).GetCheck() && rangeMapPending_) return;
  ui::ReportCtrl right = List(MappingList::kRight);
  ListPlace place;
  if (configdb::CountRows(page.Db().scratch, "LIST4") > 0) place = PlaceOf(right);
  if (state_.unmappedParamsStale) {
    BuildUnmappedParamList(page.lists);
    state_.unmappedParamsStale = false;
  }
  BuildMappableParamsAtAddress(page.lists, leftRow);
  Restore(right, place);
}

}  // namespace ioconfig
