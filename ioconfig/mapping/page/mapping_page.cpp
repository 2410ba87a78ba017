// The page itself: its message map, its state read from the controls, and
// what the list builders do to its lists.
#include "ioconfig/mapping/page/mapping_page.h"

#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "ioconfig/addressing/lists/left_list.h"
#include "ioconfig/addressing/lists/mapping_indexes.h"
#include "ioconfig/addressing/lists/mapping_rules.h"
#include "ioconfig/addressing/buses/modbus_alias_modes.h"
#include "ioconfig/mapping/direct/direct_io_links.h"
#include "ioconfig/mapping/page/list_rows.h"
#include "ioconfig/mapping/page/map_buttons.h"
#include "ioconfig/mapping/page/page_controls.h"
#include "ioconfig/mapping/page/param_double_click.h"
#include "ioconfig/mapping/playback/playback_lists.h"
#include "ioconfig/mapping/page/range_combos.h"

namespace ioconfig {

// One list's rows, read from the page a screen at a time.
class MappingPage::ListRows final : public ui::RowSource {
public:
  // Each list gets its own row source, so one list's reader keeps no state for another.
  ListRows(MappingPage& page, MappingList list) : page_(page), list_(list) {}
  // Reads `count` rows from `first` with the list's current column count. It uses CurrentContext
  // rather than Context, so painting a screen does not read the controls or query the system
  // again. It always reports success.
  bool ReadRows(int first, int count, std::vector<ui::RowCells>* rows) override {
    const int columns = page_.List(list_).GetColumnCount();
    *rows = reader_.Read(page_.CurrentContext(), list_, first, count, columns);
    return true;
  }

private:
  MappingPage& page_;
  MappingList list_;
  // Kept for the life of the row source, so successive screens of the same list reuse one reader.
  ListRowReader reader_;
};

namespace {

// Trace number passed with the BusType query in SyncState.
constexpr unsigned kTrace = 71500;

// Any value other than the left or middle list, kRight included, gives the right list's control.
int ListId(MappingList list) {
  switch (list) {
    case MappingList::kLeft: return page::kLeftList;
    case MappingList::kMiddle: return page::kMiddleList;
    case MappingList::kRight: break;
  }
  return page::kRightList;
}

}  // namespace

// The three row sources are created here but attached only by AttachRowSources. Range mapping
// starts as NoRangeMapping until SetRangeMapping replaces it. Every entry of the I/O filter type
// word starts with the same value. MapMessages needs the frame's window object to exist already.
MappingPage::MappingPage(MappingFrame& frame)
    : frame_(frame),
      leftRows_(std::make_unique<ListRows>(*this, MappingList::kLeft)),
      middleRows_(std::make_unique<ListRows>(*this, MappingList::kMiddle)),
      rightRows_(std::make_unique<ListRows>(*this, MappingList::kRight)),
      rangeMap_(std::make_unique<NoRangeMapping>()),
      directLinks_(std::make_unique<DirectIoLinks>(frame, *this)),
      doubleClick_(std::make_unique<ParamDoubleClickEdit>()) {
  state_.ioFilterTypeWord.fill(0x17F);
  MapMessages();
}

// Detaches the row sources while the window still exists, so the lists cannot call back into
// ListRows objects destroyed with the page.
MappingPage::~MappingPage() {
  ui::Dialog& window = Window();
  if (!window.HasWindow()) return;
  for (MappingList list : {MappingList::kLeft, MappingList::kMiddle, MappingList::kRight}) List(list).SetRowSource(nullptr);
}

// Every handler captures `this`, so the window must not dispatch these messages after the page is
// gone.
void MappingPage::MapMessages() {
  ui::Dialog& w = Window();
  w.On(ui::CBN_SELCHANGE, page::kRangeCombo, [this] { OnRangeComboChange(); });
  // The lists follow the newly chosen system at the next range or tab change.
  w.On(ui::CBN_SELCHANGE, page::kSystemsCombo, [] {});
  w.On(ui::CBN_SELCHANGE, page::kAddressViewCombo, [this] { OnAddressViewChange(); });
  w.On(ui::CBN_SELCHANGE, page::kChannelSlotCombo, [this] { OnChannelSlotChange(); });
  w.On(ui::BN_CLICKED, page::kMapButton, [this] { OnMap(); });
  w.On(ui::BN_CLICKED, page::kUnmapButton, [this] { OnUnmap(); });
  w.On(ui::BN_CLICKED, page::kIoButton, [this] { OnIoButton(); });
  w.On(ui::BN_CLICKED, page::kReverseView, [this] { OnReverseView(); });
  w.On(ui::BN_CLICKED, page::kDisplayEsn, [this] { OnDisplayEsn(); });
  w.On(ui::BN_CLICKED, page::kSupportedParams, [this] { OnSupportedParams(); });
  w.On(ui::BN_CLICKED, page::kIoFilterBox, [this] { OnIoFilter(); });
  // Each click handler sets the notify result to 0 before acting.
  w.OnNotify(ui::NM_CLICK, page::kLeftList, [this](ui::Notify& n) {
    n.result = 0;
    OnLeftListClick();
  });
  // A click in the middle list drops any address selected in the right list.
  w.OnNotify(ui::NM_CLICK, page::kMiddleList, [this](ui::Notify& n) {
    n.result = 0;
    ClearAddressSelection();
  });
  w.OnNotify(ui::NM_CLICK, page::kRightList, [this](ui::Notify& n) {
    n.result = 0;
    OnRightListClick();
  });
  // A double click in the middle list unmaps and one in the right list maps, through the same
  // paths as the buttons.
  w.OnNotify(ui::NM_DBLCLK, page::kMiddleList, [this](ui::Notify& n) {
    n.result = 0;
    OnUnmap();
  });
  w.OnNotify(ui::NM_DBLCLK, page::kRightList, [this](ui::Notify& n) {
    n.result = 0;
    OnMap();
  });
  w.OnNotify(ui::NM_DBLCLK, page::kLeftList, [this](ui::Notify& n) {
    n.result = 0;
    // Save is enabled only when the double-click edit reports that it changed something.
    if (doubleClick_->OnParamDoubleClick(Context(), FirstSelected(MappingList::kLeft))) EnableSave();
  });
  // Typing in the right list selects nothing.
  w.OnNotify(ui::LVN_ODFINDITEM, page::kRightList, [](ui::Notify& n) { n.result = -1; });
}

// Does nothing without a window, so a window made again must call this once it exists.
void MappingPage::AttachRowSources() {
  if (!Window().HasWindow()) return;
  List(MappingList::kLeft).SetRowSource(leftRows_.get());
  List(MappingList::kMiddle).SetRowSource(middleRows_.get());
  List(MappingList::kRight).SetRowSource(rightRows_.get());
}

// --- State ---

PageTab MappingPage::CurrentPageTab() {
  // Tabs such as the Mapping View, Route or System tab all give kOther, which the operations treat
  // as neither edit nor playback.
  switch (frame_.CurrentTab()) {
    case FrameTab::kMappingEdit: return PageTab::kMappingEdit;
    case FrameTab::kPlayback: return PageTab::kPlayback;
    case FrameTab::kAutoMap: return PageTab::kAutoMap;
    default: break;
  }
  return PageTab::kOther;
}

CString MappingPage::SystemComboText() {
  ui::ComboCtrl combo = Window().Combo(page::kSystemsCombo);
  const int selected = combo.GetCurSel();
  // Selection 0 and no selection (-1) both give an empty name, which SyncState treats as no
  // system.
  return selected > 0 ? CString(combo.GetItemText(selected)) : CString();
}

// Context() calls this every time, so each call can run SQL. With no system, systemId is 0 and
// busType empty. Only a Modbus bus asks the frame about byte ranges and the v1-compatible mode;
// any other bus always shows byte ranges.
void MappingPage::SyncState() {
  ui::Dialog& w = Window();
  const Connections db = frame_.Db();
  const CString system = SystemComboText();
  state_.systemId = system.IsEmpty() ? 0 : configdb::GetSystemId(db.user, system);
  state_.busType = system.IsEmpty() ? CString()
                                    : configdb::SqlQueryText(db.user, "SELECT BusType FROM TempSystems WHERE SystemName = ?",
                                                             kTrace, {system});
  state_.v1CompatMode = frame_.V1CompatMode();
  v1Compat_ = IsModbusSystem(state_.busType) && IsV1CompatMode(db.user, state_.systemId, state_.v1CompatMode);
  state_.showByteRanges = !IsModbusSystem(state_.busType) || frame_.ShowByteRanges();
  state_.rangeSelection = w.Combo(page::kRangeCombo).GetCurSel();
  state_.reverseView = w.Button(page::kReverseView).GetCheck();
  state_.displayEsn = w.Button(page::kDisplayEsn).GetCheck();
  state_.mappingEditTab = CurrentPageTab() == PageTab::kMappingEdit;
  ui::ComboCtrl view = w.Combo(page::kAddressViewCombo);
  // True only when the selected entry's text equals kV1AddressEntry exactly.
  state_.v1AddressView = view.GetCurSel() >= 0 && view.GetItemText(view.GetCurSel()) == kV1AddressEntry;
  ui::ComboCtrl slots = w.Combo(page::kChannelSlotCombo);
  const int slot = slots.GetCurSel();
  state_.channelSlotText = slot >= 0 ? CString(slots.GetItemText(slot)) : CString();
  state_.showAllInputs = w.Button(page::kShowAllInputs).GetCheck();
  state_.supportedParamsOnly = supportedParamsOnly_;
  state_.supportedParamsVisible = w.Item(page::kSupportedParams).IsVisible();
  ui::ComboCtrl params = w.Combo(page::kRangeMapParamCombo);
  // Range mapping counts as checked only when the radio is checked and a parameter is chosen. The
  // parameter name is read even when the radio is off.
  state_.rangeMapChecked = w.Button(page::kRangeMapRadio).GetCheck() && params.GetCurSel() >= 0;
  state_.rangeMapParam = params.GetCurSel() >= 0 ? CString(params.GetItemText(params.GetCurSel())) : CString();
  if (IsModbusSystem(state_.busType)) LoadRangeAliasStarts(db.catalogue, db.user, state_);
}

// Re-reads the controls first; CurrentContext skips that and uses the state as last read.
PageContext MappingPage::Context() {
  SyncState();
  return CurrentContext();
}

PageContext MappingPage::CurrentContext() {
  return PageContext{MappingListContext{frame_.Db(), state_, *this}, CurrentPageTab(), v1Compat_};
}

int MappingPage::MapMode() {
  const int checked = Window().GetCheckedRadio(page::kNormalMapRadio);
  // When no radio of the group is checked, the result is -1, and mode 0 is reported instead.
  return checked < 0 ? 0 : checked;
}

// --- Lists ---

ui::ReportCtrl MappingPage::List(MappingList list) { return Window().Report(ListId(list)); }

int MappingPage::FirstSelected(MappingList list) { return ui::GetFirstSelectedItem(List(list)); }

int MappingPage::SelectedCount(MappingList list) { return static_cast<int>(List(list).GetSelectedRows().size()); }

// Other selections are cleared first, so a row out of range, such as -1, leaves the list with
// nothing selected.
void MappingPage::SelectOnly(MappingList list, int row) {
  ui::ReportCtrl control = List(list);
  for (int selected : control.GetSelectedRows()) {
    if (selected != row) control.SetSelected(selected, false);
  }
  if (row < 0 || row >= control.GetItemCount()) return;
  if (!control.IsSelected(row)) control.SetSelected(row, true);
  control.SetSelectionMark(row);
  control.EnsureVisible(row);
}

void MappingPage::RefreshAllRows() {
  for (MappingList list : {MappingList::kLeft, MappingList::kMiddle, MappingList::kRight}) List(list).RefreshRows();
}

void MappingPage::EnableSave() { Window().Item(page::kSaveButton).Enable(true); }

void MappingPage::RebuildLists() {
  const PageContext page = Context();
  // A save drops the working copy's indexes and a working copy made afresh
  // has none: the lists' lookups need them back before they are built.
  EnsureMappingListIndexes(page.Db().user);
  // Context() runs first so that the rebuild sees the controls' current state.
  RebuildMappingLists(page.lists, *this);
}

// --- MappingPageView ---

void MappingPage::SetItemCount(MappingList list, int count, bool deleteItems) {
  ui::ReportCtrl control = List(list);
  // Setting the count to 0 first makes the list drop every item before taking the new count.
  if (deleteItems) control.SetItemCount(0);
  control.SetItemCount(count);
  control.RefreshRows();
}

void MappingPage::SetRedraw(MappingList list, bool on) { List(list).SetRedraw(on); }

// Works as a nesting counter. For example, true, true, false keeps the wait cursor, and one more
// false removes it. An extra false is clamped back to 0 rather than going negative.
void MappingPage::SetBusy(bool busy) {
  busyDepth_ += busy ? 1 : -1;
  if (busyDepth_ > 0 && !busy_) busy_.emplace();
  if (busyDepth_ <= 0) {
    busyDepth_ = 0;
    busy_.reset();
  }
}

void MappingPage::SetStatusText(const CString& text) { Window().SetItemText(page::kStatusLine, text.str()); }

void MappingPage::RelayoutLists() {
  frame_.LayoutControls();
  // The frame lays out the controls first, then the Mapping Edit columns are set to the new sizes.
  SetupMappingEditColumns();
}

void MappingPage::UpdateMapButtons() {
  ui::Dialog& w = Window();
  const PageContext page = Context();
  // Context() re-syncs the state, so the button decision sees the current range, view and
  // selections of all three lists.
  const ButtonFacts facts =
      GatherButtonFacts(page, MapMode(), outputRangeKind_, SelectedCount(MappingList::kLeft),
                        SelectedCount(MappingList::kMiddle), SelectedCount(MappingList::kRight),
                        FirstSelected(MappingList::kLeft), FirstSelected(MappingList::kRight));
  const ButtonStates states = DecideMapButtons(facts);
  w.Item(page::kMapButton).Enable(states.map);
  w.Item(page::kUnmapButton).Enable(states.unmap);
  w.Item(page::kIoButton).Enable(states.io);
}

void MappingPage::SetIoFilterCheck(bool checked) { Window().Button(page::kIoFilterBox).SetCheck(checked); }

// --- LinkListBuilders ---

void MappingPage::BuildDirectOutputList() { directLinks_->BuildDirectOutputList(Context()); }
void MappingPage::BuildDirectInputList() { directLinks_->BuildDirectInputList(Context()); }
void MappingPage::BuildPlaybackInputList() { ioconfig::BuildPlaybackInputList(Context().lists); }
void MappingPage::BuildPlaybackOutputList() { ioconfig::BuildPlaybackOutputList(Context().lists); }

}  // namespace ioconfig
