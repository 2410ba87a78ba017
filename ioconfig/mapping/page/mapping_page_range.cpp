// The page's combos: the range (1101), the address view (1283) and the
// channel or slot (1143), and the status line that names the chosen row.
#include <sqlite3.h>

#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/buses/bus_address_rules.h"
#include "ioconfig/addressing/ranges/channel_slot_filter.h"
#include "ioconfig/addressing/buses/elgal_osr_address.h"
#include "ioconfig/addressing/buses/fixed_map_entries.h"
#include "ioconfig/addressing/lists/io_type_filter.h"
#include "ioconfig/addressing/buses/ivc_mux_numbering.h"
#include "ioconfig/addressing/lists/mapping_rules.h"
#include "ioconfig/addressing/buses/modbus_alias_modes.h"
#include "ioconfig/addressing/buses/native_address.h"
#include "ioconfig/addressing/ranges/range_tables.h"
#include "ioconfig/mapping/page/list_rows.h"
#include "ioconfig/mapping/page/map_buttons.h"
#include "ioconfig/mapping/page/mapping_page.h"
#include "ioconfig/mapping/page/page_controls.h"
#include "ioconfig/mapping/page/range_combos.h"
#include "ioconfig/mapping/working_copy_change.h"

namespace ioconfig {
namespace {

// Tag for this file's SQL calls; offsets 1 to 8 tell the statements apart.
constexpr unsigned kTrace = 71550;

using configdb::IntToStr;

void FillCombo(ui::ComboCtrl combo, const std::vector<CString>& entries, int selection) {
  combo.ResetContent();
  for (const CString& entry : entries) combo.AddString(entry.str());
  combo.SetCurSel(selection);
}

// True when any of the BitW, ByteW or WordW range kinds is selected.
bool IsOutputKind(const MappingPageState& state) {
  return state.IsSelected(RangeKind::kBitW) || state.IsSelected(RangeKind::kByteW) ||
         state.IsSelected(RangeKind::kWordW);
}

}  // namespace

// Each combo is filled only while it has at most one entry. Callers that need a refill, such as
// SetAddressColumnHeader and OnAddressViewChange, call ResetContent on it first. The chosen kind
// index and selection are copied into state_.
void MappingPage::FillAddressRangeCombo(const CString& systemName) {
  ui::Dialog& w = Window();
  if (!w.HasWindow()) return;
  const Connections db = frame_.Db();
  const CString bus = frame_.CurrentBusType();
  const bool modbus = IsModbusSystem(bus);
  const bool showBytes = frame_.ShowByteRanges();
  const std::vector<CatalogueRange> ranges = ReadBusRanges(db.catalogue, bus);

  ui::ComboCtrl viewRanges = w.Combo(page::kMappingViewRangeCombo);
  if (viewRanges.GetCount() <= 1) FillCombo(viewRanges, MappingViewRangeEntries(ranges, modbus, showBytes), 0);

  ui::ComboCtrl range = w.Combo(page::kRangeCombo);
  if (range.GetCount() > 1) return;
  ui::ComboCtrl view = w.Combo(page::kAddressViewCombo);
  const bool v1View = view.GetCurSel() >= 0 && view.GetItemText(view.GetCurSel()) == kV1AddressEntry;
  const int systemId = configdb::GetSystemId(db.user, systemName);
  // V1 bit ranges need all four conditions: a Modbus bus, the Mapping Edit tab, the V1 view and V1
  // compat mode for the system.
  const bool v1Bits = modbus && CurrentPageTab() == PageTab::kMappingEdit && v1View &&
                      IsV1CompatMode(db.user, systemId, frame_.V1CompatMode());
  const RangeComboFill fill = FillRangeEntries(ranges, modbus, showBytes, v1Bits, lastRangeSelection_);
  FillCombo(range, fill.entries, fill.selection);
  lastRangeSelection_ = fill.lastRangeSelection;
  state_.rangeKindIndex = fill.kindIndex;
  state_.rangeSelection = fill.selection;
}

// Collects the bus, tab and view inputs, fills the address view combo from them and stores the
// returned OSR flag and selection.
void MappingPage::SetAddressColumnHeader(bool busViews) {
  ui::Dialog& w = Window();
  if (!w.HasWindow()) return;
  const Connections db = frame_.Db();
  const CString system = SystemComboText();
  AddressViewInput in;
  in.busType = frame_.CurrentBusType();
  in.showByteRanges = frame_.ShowByteRanges();
  in.busViews = busViews;
  // With no system text, v1Compat stays false and no system lookup runs.
  in.v1Compat = !system.IsEmpty() &&
                IsV1CompatMode(db.user, configdb::GetSystemId(db.user, system), frame_.V1CompatMode());
  in.mappingEditTab = CurrentPageTab() == PageTab::kMappingEdit;
  in.lastSelection = lastAddressViewSelection_;
  const AddressViewFill fill = FillAddressViewEntries(in);
  ui::ComboCtrl combo = w.Combo(page::kAddressViewCombo);
  FillCombo(combo, fill.entries, fill.selection);
  combo.Show(fill.visible);
  state_.showOsrAddress = fill.showOsrAddress;
  lastAddressViewSelection_ = fill.lastSelection;
  if (fill.refillRanges) {
    // The range list follows the view.
    w.Combo(page::kRangeCombo).ResetContent();
    FillAddressRangeCombo(system);
  }
}

// Takes the bus type from the frame when state_ has none. The stored text is the chosen entry, or
// empty when the selection is below 0.
void MappingPage::FillChannelSlotFilter() {
  ui::Dialog& w = Window();
  if (!w.HasWindow()) return;
  SyncState();
  if (state_.busType.IsEmpty()) state_.busType = frame_.CurrentBusType();
  const ChannelSlotFilter filter = ioconfig::FillChannelSlotFilter(frame_.Db(), state_);
  ui::ComboCtrl combo = w.Combo(page::kChannelSlotCombo);
  FillCombo(combo, filter.entries, filter.selection);
  combo.Show(filter.visible);
  state_.lastChannelSlotSelection = filter.selection;
  state_.channelSlotText = filter.selection >= 0 ? filter.entries[static_cast<std::size_t>(filter.selection)] : CString();
}

void MappingPage::ResetIoFilterForBus() {
  // The bus type is set before the filter reset reads state_.
  state_.busType = frame_.CurrentBusType();
  ioconfig::ResetIoFilterForBus(state_);
}

// Marks every cached list stale and sets lastRangeSelection_ to -1, so the next range change is
// not skipped as a repeat.
void MappingPage::RequestListRebuild() {
  lastRangeSelection_ = -1;
  state_.paramsAtAddressStale = true;
  state_.unmappedParamsStale = true;
  state_.directLinksStale = true;
  state_.lastDirectRebuild = -1;
}

// Returns when the selection has not changed. Direct IO takes precedence over the output kinds
// when outputRangeKind_ is set. Off the Mapping Edit tab it only sets the channel combo's
// visibility. On that tab the lists are emptied, then the mode is chosen, and the lists are
// rebuilt before the mode's handler runs.
void MappingPage::OnRangeComboChange() {
  ui::Dialog& w = Window();
  const int selection = w.Combo(page::kRangeCombo).GetCurSel();
  if (selection == lastRangeSelection_) return;
  lastRangeSelection_ = selection;
  SyncState();
  const bool direct = state_.IsSelected(RangeKind::kDirectIo);
  outputRangeKind_ = direct ? kDirectIoRange : IsOutputKind(state_) ? kOutputRange : kInputRange;
  rangeMapListStale_ = true;

  // A selection of 0 or below counts as no system.
  if (w.Combo(page::kSystemsCombo).GetCurSel() <= 0) {
    // No system: nothing of another system stays on show.
    for (MappingList list : {MappingList::kLeft, MappingList::kMiddle, MappingList::kRight}) SetItemCount(list, 0, true);
    sqlite3* scratch = frame_.Db().scratch;
    for (const char* table : {"LIST2", "LIST3", "LIST4"}) {
      configdb::SqlExec(scratch, CString("DROP TABLE IF EXISTS ") + table, kTrace);
    }
    return;
  }
  if (CurrentPageTab() != PageTab::kMappingEdit) {
    w.Item(page::kChannelSlotCombo).Show(frame_.CurrentTab() == FrameTab::kRoute);
    return;
  }
  for (MappingList list : {MappingList::kLeft, MappingList::kMiddle, MappingList::kRight}) SetItemCount(list, 0, true);
  // Forces RefreshSelectionLists to rebuild the output candidates for the new range.
  directOutputsBuilt_ = false;
  frame_.LayoutControls();

  int mode = kNormalMapMode;
  if (direct) {
    w.Item(page::kIoFilterBox).Show(false);
    w.Item(page::kAddressViewCombo).Show(false);
    w.Item(page::kShowAllInputs).Show(true);
  } else {
    w.Item(page::kAddressViewCombo).Show(true);
    if (!state_.reverseView) {
      if (w.Button(page::kRangeMapRadio).GetCheck()) mode = kRangeMapMode;
      // When both radios are checked, Range Unmap wins because it is tested last.
      if (w.Button(page::kRangeUnmapRadio).GetCheck()) mode = kRangeUnmapMode;
    }
    w.Item(page::kShowAllInputs).Show(false);
  }
  if (mode == kNormalMapMode) {
    w.Item(page::kRangeMapParamCombo).Show(false);
    w.Item(page::kReverseView).Show(true);
    if (direct) List(MappingList::kLeft).SetSingleSelection(true);
    w.Item(page::kIoFilterBox).Show(!direct);
  }
  // Both bus names are compared without regard to case; other buses and Direct IO hide the channel
  // combo.
  const bool channelBus = state_.busType.EqualsNoCase("IVC MUX") || state_.busType.EqualsNoCase("ELGAL");
  if (!direct && channelBus) {
    w.Item(page::kChannelSlotCombo).Show(true);
    FillChannelSlotFilter();
  } else {
    w.Item(page::kChannelSlotCombo).Show(false);
  }
  RebuildLists();

  if (mode == kRangeMapMode) {
    rangeMap_->OnRangeMapMode(Context());
  } else if (mode == kRangeUnmapMode) {
    rangeMap_->OnRangeUnmapMode(Context());
  } else {
    SyncIoFilterCheck(state_, *this);
    // The first left row is selected only when LIST2 has rows.
    if (configdb::CountRows(frame_.Db().scratch, "LIST2") != 0) {
      SelectOnly(MappingList::kLeft, 0);
      RefreshSelectionLists();
    }
  }
}

// The range marker is cleared before any return, so the next range event is not skipped. The Route
// tab is handled before the repeat check. Mapping Edit rebuilds the lists and selects the first
// row, and Mapping View rebuilds the view.
void MappingPage::OnChannelSlotChange() {
  ui::Dialog& w = Window();
  const int selection = w.Combo(page::kChannelSlotCombo).GetCurSel();
  lastRangeSelection_ = -1;
  // On the Route tab the combo chooses the route cycle.
  if (frame_.CurrentTab() == FrameTab::kRoute) {
    frame_.RouteCycleChanged();
    return;
  }
  if (selection == state_.lastChannelSlotSelection) return;
  state_.lastChannelSlotSelection = selection;
  const FrameTab tab = frame_.CurrentTab();
  if (tab == FrameTab::kMappingEdit) {
    RebuildLists();
    SelectOnly(MappingList::kLeft, 0);
    RefreshSelectionLists();
  } else if (tab == FrameTab::kMappingView) {
    frame_.BuildMappingView();
  }
}

// On the Route tab this combo sets the route optimisation. A repeat is skipped only on the Mapping
// Edit tab.
void MappingPage::OnAddressViewChange() {
  ui::Dialog& w = Window();
  const int position = w.Combo(page::kAddressViewCombo).GetCurSel();
  const FrameTab tab = frame_.CurrentTab();
  if (tab == FrameTab::kRoute) {
    OnRouteOptimisationChange(position);
    return;
  }
  if (tab == FrameTab::kMappingEdit) {
    if (position == lastAddressViewSelection_) return;
    lastAddressViewSelection_ = position;
  }
  const bool showBytes = frame_.ShowByteRanges();
  // 1 exactly when "OSR Address" is chosen, or nothing is.
  state_.showOsrAddress = position < 0 || position > 2 || (position == 0 && showBytes);
  SyncState();
  const Connections db = frame_.Db();
  // Modbus in V1 compat mode refills the range combo, because its ranges depend on the view.
  if (IsModbusSystem(state_.busType) && v1Compat_) {
    w.Combo(page::kRangeCombo).ResetContent();
    FillAddressRangeCombo(SystemComboText());
    SyncState();
    const int left = FirstSelected(MappingList::kLeft);
    const char* key = state_.reverseView ? "ParamID" : "ADDR";
    // Key of the selected row before the rebuild, so that the same item can be found again in the
    // new LIST2.
    const int value = configdb::SqlQueryInt(db.scratch,
                                            CString("SELECT ") + key + " FROM LIST2 WHERE ID = " + IntToStr(left + 1),
                                            kTrace + 1);
    RebuildLists();
    const int id = configdb::SqlQueryInt(db.scratch,
                                         CString("SELECT ID FROM LIST2 WHERE ") + key + " = " + IntToStr(value),
                                         kTrace + 2);
    const bool direct = state_.IsSelected(RangeKind::kDirectIo);
    if (direct) List(MappingList::kLeft).SetSingleSelection(true);
    w.Item(page::kIoFilterBox).Show(!direct);
    w.Item(page::kAddressViewCombo).Show(!direct);
    w.Item(page::kShowAllInputs).Show(direct);
    // IDs are one-based, so ID 5 selects row 4; when no row is found, the first row is selected.
    SelectOnly(MappingList::kLeft, id > 0 ? id - 1 : 0);
    state_.paramsAtAddressStale = true;
    state_.unmappedParamsStale = true;
    state_.directLinksStale = true;
    RefreshSelectionLists();
  }
  RefreshAllRows();

  ui::Control status = w.Item(page::kStatusLine);
  const bool hasText = status.IsVisible() && !status.GetText().empty();
  const int left = FirstSelected(MappingList::kLeft);
  // The status line is rebuilt when it shows text on Mapping Edit with a left selection, cleared
  // when it is empty or on another tab, and otherwise left unchanged.
  if (hasText && tab == FrameTab::kMappingEdit && left >= 0) {
    RebuildStatusLine(left);
  } else if (!hasText || tab != FrameTab::kMappingEdit) {
    SetStatusText("");
  }
  if (tab == FrameTab::kMappingView) {
    const CString heading = state_.showOsrAddress ? CString("OSR Addr") : MappingViewAddressHeading(frame_.CurrentBusType());
    // The heading is changed only when one is found.
    if (!heading.IsEmpty()) w.Report(page::kMappingViewList).SetColumnHeading(0, heading.str());
  }
}

// Enables the Load button but hides it. A negative position stops here. The option is read from
// the RouteOptimise row at that position in query order, and stays 1 when there are fewer rows.
void MappingPage::OnRouteOptimisationChange(int position) {
  ui::Dialog& w = Window();
  w.Item(page::kLoadButton).Enable(true);
  w.Item(page::kLoadButton).Show(false);
  if (position < 0) return;
  ui::WaitCursor busy;
  const Connections db = frame_.Db();
  int option = 1;
  {
    configdb::SqlRows rows(db.catalogue, "SELECT Option, Description FROM RouteOptimise", kTrace + 3);
    for (int row = 0; rows.Next(); ++row) {
      if (row == position) {
        option = rows.Int(0);
        break;
      }
    }
  }
  const int systemId = configdb::GetSystemId(db.user, SystemComboText());
  const CString id = IntToStr(systemId);
  // Writes only when the stored optimisation differs, and EnableSave runs only when the change
  // finishes. The routes are replanned either way.
  if (configdb::SqlQueryInt(db.user, "SELECT Optimisation FROM TempRouteCycles WHERE SystemID = " + id, kTrace + 4) !=
      option) {
    WorkingCopyChange change(db.user, kTrace + 5);
    change.Exec("UPDATE TempRouteCycles SET Optimisation = " + IntToStr(option) + " WHERE SystemID = " + id);
    change.TouchSystem(systemId);
    if (change.Finish()) EnableSave();
  }
  frame_.ReplanRoutes(systemId);
}

void MappingPage::RebuildStatusLine(int leftRow) {
  // The reverse view needs four cells; otherwise the status line stays as it was.
  if (state_.reverseView) {
    const ListCells cells = ReadListRow(CurrentContext(), MappingList::kLeft, leftRow);
    if (cells.size() < 4) return;
    SetStatusText("Unit: " + CString(cells[0]) + ", Card: " + cells[1] + ", IO: " + cells[2] + ", Param: " + cells[3]);
    return;
  }
  const CString stem = BusStem(state_.busType);
  // Only the Modbus and IVC_MUX stems get address text; other buses keep the current status.
  if (stem == "MODBUS" || stem == "IVC_MUX") SetStatusText(AddressStatusText(leftRow));
}

// The left row maps to LIST2 ID leftRow+1. IVC_MUX shows the point number of the address found by
// the row's name. ELGAL formats the row's columns, and leaves the text after "Addr: " empty when
// no row is read. Every other bus shows the first cell and the name looked up by bus, address and
// access.
CString MappingPage::AddressStatusText(int leftRow) {
  const PageContext page = CurrentContext();
  sqlite3* scratch = page.Db().scratch;
  const CString row = IntToStr(leftRow + 1);
  const CString stem = page.Stem();
  if (stem == "IVC_MUX") {
    const CString name = configdb::SqlQueryText(scratch, "SELECT Name FROM LIST2 WHERE ID = " + row, kTrace + 6);
    CString access;
    const int address = FindAddressByName(scratch, "UserDB.IVC_MUXAddrList", name, access);
    return "Addr: " + IntToStr(IvcMuxPointOf(address)) + ", Name: " + name;
  }
  if (stem == "ELGAL") {
    configdb::SqlRows rows(scratch,
                           "SELECT CardType, Slot, Unit, ADDR, ELGALIOType, OSRADDR, Occupied FROM LIST2 WHERE ID = " + row,
                           kTrace + 7);
    return "Addr: " + (rows.Next() ? ElgalAddressText(rows.Statement(), 0, state_) : CString());
  }
  const CString text = ListCellText(page, MappingList::kLeft, leftRow, 0);
  const int address = configdb::SqlQueryInt(scratch, "SELECT ADDR FROM LIST2 WHERE ID = " + row, kTrace + 8);
  const CString name =
      LookupAddressName(page.Db().user, state_.busType, address, GetRangeWidthAccess(state_).access);
  return "Addr: " + text + ", Name: " + name;
}

}  // namespace ioconfig
