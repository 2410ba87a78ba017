// Map and Unmap on the Mapping Edit tab, the "IO" button, the boxes beside
// the lists and the tree commands the page serves.
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/lists/address_first_lists.h"
#include "ioconfig/addressing/lists/left_list.h"
#include "ioconfig/addressing/lists/map_fit.h"
#include "ioconfig/addressing/lists/map_state_marks.h"
#include "ioconfig/addressing/buses/native_address.h"
#include "ioconfig/addressing/lists/occupancy.h"
#include "ioconfig/mapping/page/io_filter_command.h"
#include "ioconfig/mapping/page/map_buttons.h"
#include "ioconfig/mapping/page/map_command.h"
#include "ioconfig/mapping/page/mapping_page.h"
#include "ioconfig/mapping/page/page_controls.h"
#include "ioconfig/mapping/playback/playback_links.h"
#include "ioconfig/mapping/page/row_identity.h"
#include "ioconfig/mapping/page/unmap_command.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

// Trace number for the query the "IO" button runs.
constexpr unsigned kTrace = 71650;

}  // namespace

// The message box is owned by the page's window.
void MappingPage::ShowRefusal(const CString& text, const CString& caption, unsigned style) {
  ui::MessageBox(text.str(), caption.str(), style, &Window());
}

// Off the Mapping Edit tab (Playback, AutoMap or any other), Map goes to MapPlayback. A selected
// direct I/O range comes before the range-map radio.
void MappingPage::OnMap() {
  ui::Dialog& w = Window();
  if (CurrentPageTab() != PageTab::kMappingEdit) {
    MapPlayback();
    return;
  }
  SyncState();
  if (state_.IsSelected(RangeKind::kDirectIo)) {
    directLinks_->DirectMapSelected(Context());
  } else if (w.Button(page::kRangeMapRadio).GetCheck()) {
    const int result = rangeMap_->PrepareRangeMap(Context());
    // A positive result is a refusal: 1 and kMisalignedBase show a message, while other positive
    // values show nothing but still leave the map pending. Zero or a negative result applies,
    // negated; for example, -3 applies with 3.
    if (result > 0) {
      if (result == 1) {
        ShowRefusal("Cannot map selected parameters, as there are not enough consecutive addresses.\nSelect a suitable "
                    "starting address.",
                    "No consecutive addresses", platform::kMbOk);
      } else if (result == kMisalignedBase) {
        ShowRefusal("Cannot map selected parameters, as the starting address has the wrong alignment.\nSelect a "
                    "suitable starting address.",
                    "Incorrect data alignment", platform::kMbOk);
      }
      rangeMapPending_ = true;
      return;
    }
    rangeMapPending_ = false;
    rangeMap_->RangeMapApply(Context(), -result);
  } else {
    MapSelected();
  }
  UpdateMapButtons();
}

// Range unmap applies only when preparation returns 0. Unlike Map, the buttons are not updated
// here; UnmapSelected updates them itself.
void MappingPage::OnUnmap() {
  ui::Dialog& w = Window();
  if (CurrentPageTab() != PageTab::kMappingEdit) {
    UnmapPlayback();
    return;
  }
  SyncState();
  if (state_.IsSelected(RangeKind::kDirectIo)) {
    directLinks_->DirectUnmapSelected(Context());
  } else if (w.Button(page::kRangeUnmapRadio).GetCheck()) {
    if (rangeMap_->PrepareRangeUnmap(Context()) == 0) rangeMap_->RangeUnmapApply(Context());
  } else {
    UnmapSelected();
  }
}

void MappingPage::MapSelected() {
  ui::Dialog& w = Window();
  // The button's state from the last UpdateMapButtons also decides the double-click path, which
  // shows a refusal instead of mapping.
  if (!w.Item(page::kMapButton).IsEnabled()) {
    const Refusal refusal = MapButtonDisabled();
    ShowRefusal(refusal.text, refusal.caption, refusal.style);
    return;
  }
  ui::ReportCtrl left = List(MappingList::kLeft);
  ui::ReportCtrl right = List(MappingList::kRight);
  const std::vector<int> selected = right.GetSelectedRows();
  const PageContext page = Context();
  std::optional<Refusal> early;
  if (static_cast<int>(selected.size()) > kMostSelectedRows) early = TooManySelectedAddresses();
  if (!early && state_.reverseView && state_.IsSelected(RangeKind::kBitW) && selected.size() > 1) {
    early = OneAddressPerOutput();
  }
  if (early) {
    ShowRefusal(early->text, early->caption, early->style);
    return;
  }

  MapRequest request;
  request.leftRow = FirstSelected(MappingList::kLeft);
  // When the right list holds exactly one row, that row is mapped even if it is not selected.
  request.rightRows = RowsToHandle(right.GetItemCount(), selected);
  // The first handled right row, used to choose the next selection after the lists are rebuilt.
  const int nextRight = request.rightRows.empty() ? -1 : request.rightRows.front();
  const bool output = GetRangeWidthAccess(state_).access == "W";
  ui::WaitCursor busy;
  // Only the middle and right lists stop redrawing here; the left list stops only in
  // parameter-first. All three are switched back on below.
  SetRedraw(MappingList::kMiddle, false);
  SetRedraw(MappingList::kRight, false);
  const MapOutcome outcome = state_.reverseView ? MapParamFirst(page, request) : MapAddressFirst(page, request);
  // A refusal can follow rows that were already mapped; those rows stay, and they still enable
  // Save.
  if (outcome.refusal) ShowRefusal(outcome.refusal->text, outcome.refusal->caption, outcome.refusal->style);
  if (outcome.mapped > 0) EnableSave();

  if (state_.reverseView) {
    SetRedraw(MappingList::kLeft, false);
    const BuiltList built = BuildMappableParamList(Context().lists);
    // The left selection moves to the next parameter, clamped to the rebuilt list. For example,
    // with leftRow 4 and 5 rows, row 4 stays selected; an empty list gives -1, which clears the
    // selection.
    if (request.leftRow >= 0) SelectOnly(MappingList::kLeft, std::min(request.leftRow + 1, built.rows - 1));
    state_.paramsAtAddressStale = true;
    state_.unmappedParamsStale = true;
    state_.directLinksStale = true;
    RefreshSelectionLists();
    int rightRow = nextRight;
    const int rights = right.GetItemCount();
    // The right selection advances only on an output range when "Do not map" was not chosen and
    // the row is not the last one.
    if (output && !outcome.doNotMapUsed && rightRow >= 0 && rightRow < rights - 1) ++rightRow;
    if (rightRow >= 0 && rightRow < rights) SelectOnly(MappingList::kRight, rightRow);
  } else {
    // In address-first, the left list is only re-marked and repainted, not rebuilt.
    MarkOccupancy(page.Db(), state_, "LIST2");
    left.RefreshRows();
    const int lefts = left.GetItemCount();
    if (request.leftRow >= 0 && request.leftRow < lefts) {
      // The selection skips the addresses just used. For example, with leftRow 10 and largestBlock
      // 3, row 13 is selected, or the last row if 13 is past the end.
      SelectOnly(MappingList::kLeft, std::min(request.leftRow + outcome.largestBlock, lefts - 1));
    }
    RefreshSelectionLists();
    const int rights = right.GetItemCount();
    int rightRow = std::min(nextRight, rights - 1);
    // On inputs, the selection moves one row only when nextRight still fits the list. For example,
    // with nextRight 5 and 8 rows, row 6 is selected; if the list shrank to 5 rows, row 4 is
    // selected without advancing.
    if (rightRow == nextRight && !output) rightRow = std::min(rightRow + 1, rights - 1);
    if (rightRow >= 0) SelectOnly(MappingList::kRight, rightRow);
  }
  for (MappingList list : {MappingList::kLeft, MappingList::kMiddle, MappingList::kRight}) SetRedraw(list, true);
  UpdateMapButtons();
  // The Mapping View is emptied so that it is rebuilt with the new mappings when next shown.
  frame_.ClearMappingView();
}

void MappingPage::UnmapSelected() {
  ui::Dialog& w = Window();
  // Unlike Map, a disabled Unmap button returns without a message.
  if (!w.Item(page::kUnmapButton).IsEnabled()) return;
  ui::ReportCtrl left = List(MappingList::kLeft);
  ui::ReportCtrl middle = List(MappingList::kMiddle);
  const std::vector<int> selected = middle.GetSelectedRows();
  if (static_cast<int>(selected.size()) > kMostSelectedRows) {
    ShowRefusal(kTooManySelectedAddress, "Too many selected", platform::kMbOk);
    return;
  }
  const PageContext page = Context();
  UnmapRequest request;
  request.leftRow = FirstSelected(MappingList::kLeft);
  request.middleCount = middle.GetItemCount();
  request.middleSelected = static_cast<int>(selected.size());
  request.middleRows = RowsToHandle(request.middleCount, selected);
  // The lambda holds the window by reference, so it is only valid during the unmap call below. The
  // default button is the second one, No.
  request.confirmDropPlayback = [&w] {
    return ui::MessageBox(kPlaybackQuestion, kPlaybackQuestionCaption,
                          platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2, &w) == ui::IDYES;
  };
  const int firstMiddle = selected.empty() ? 0 : selected.front();

  ui::WaitCursor busy;
  SetRedraw(MappingList::kMiddle, false);
  SetRedraw(MappingList::kRight, false);
  const UnmapOutcome outcome = state_.reverseView ? UnmapParamFirst(page, request) : UnmapAddressFirst(page, request);
  if (outcome.unmapped > 0) EnableSave();
  // When the user declined in parameter-first, the lists stay as they are; only the address
  // selection is cleared and the buttons are updated.
  if (!(outcome.declined && state_.reverseView)) {
    if (state_.reverseView) {
      MarkParamListStatus(page.Db().scratch, state_.busType, GetRangeWidthAccess(state_).access[0]);
    } else {
      MarkOccupancy(page.Db(), state_, "LIST2");
    }
    left.RefreshRows();
    const int everyRow = state_.reverseView ? outcome.target : request.middleCount;
    // The left selection advances only when every row was unmapped. For example, in address-first,
    // when 4 of 4 middle rows are unmapped, the next left row is selected.
    if (outcome.unmapped == everyRow && request.leftRow >= 0 && request.leftRow + 1 < left.GetItemCount()) {
      SelectOnly(MappingList::kLeft, request.leftRow + 1);
    }
    RefreshSelectionLists();
    frame_.ClearMappingView();
    const int middles = middle.GetItemCount();
    // The first previously selected middle row is selected again, or row 0 if the list is now
    // shorter than that.
    if (middles > 0) SelectOnly(MappingList::kMiddle, firstMiddle < middles ? firstMiddle : 0);
  }
  ClearAddressSelection();
  for (MappingList list : {MappingList::kLeft, MappingList::kMiddle, MappingList::kRight}) SetRedraw(list, true);
  UpdateMapButtons();
}

void MappingPage::OnIoButton() {
  ui::Dialog& w = Window();
  SyncState();
  MappingList list = MappingList::kLeft;
  int row = -1;
  // With a direct I/O range kind or in parameter-first, the left row is used. Otherwise a
  // right-list selection takes precedence over the middle list.
  if (outputRangeKind_ == kDirectIoRange || state_.reverseView) {
    row = FirstSelected(MappingList::kLeft);
  } else {
    list = MappingList::kMiddle;
    row = FirstSelected(MappingList::kMiddle);
    const int right = FirstSelected(MappingList::kRight);
    if (right >= 0) {
      list = MappingList::kRight;
      row = right;
    }
  }
  if (row < 0) return;
  // SyncState has just run, so the context is taken without reading the controls again.
  const PageContext page = CurrentContext();
  const Connections db = page.Db();
  CString sql;
  if (page.MappingEdit()) {
    sql = "SELECT IOID, CardID, UnitID FROM IOParams_View WHERE IOParamID = " +
          configdb::IntToStr(FindIoParamIdOfRow(page, list, row));
  } else {
    sql = "SELECT IOID, CardID, UnitID FROM TempIOs WHERE IOID = " + configdb::IntToStr(FindIoIdOfRow(page, list, row));
  }
  int ioId = 0;
  int cardId = 0;
  int unitId = 0;
  {
    configdb::SqlRows rows(db.user, sql, kTrace);
    if (rows.Next()) {
      ioId = rows.Int(0);
      cardId = rows.Int(1);
      unitId = rows.Int(2);
    }
  }
  // When no row is found, the IDs stay 0 and no dialog opens.
  if (unitId == 0 || ioId == 0) return;
  const IoConfigurationResult result = frame_.RunIoConfiguration(unitId, cardId, ioId);
  // A changed I/O marks its unit's system as modified, disables the edit button and marks the
  // address and direct-link lists stale. A template change alone only enables Save.
  if (result.ioChanged) {
    configdb::TouchSystemModified(db.user, configdb::GetUnitSystemId(db.user, unitId));
    EnableSave();
    w.Item(page::kEditButton).Enable(false);
    state_.paramsAtAddressStale = true;
    state_.directLinksStale = true;
  } else if (result.templatesChanged) {
    EnableSave();
  }
}

void MappingPage::OnDisplayEsn() {
  SyncState();
  if (!state_.reverseView) {
    // Only on the Mapping Edit tab in address-first are the occupant lists reordered. The right
    // selection is cleared on any tab while in address-first.
    if (CurrentPageTab() == PageTab::kMappingEdit) ReorderOccupantLists(frame_.Db().scratch, state_.displayEsn);
    ui::ReportCtrl right = List(MappingList::kRight);
    for (int row : right.GetSelectedRows()) right.SetSelected(row, false);
  }
  frame_.SortMappingView();
  RefreshAllRows();
}

void MappingPage::ReadSupportedParamsCheck() {
  supportedParamsOnly_ = Window().Button(page::kSupportedParams).GetCheck();
  state_.supportedParamsOnly = supportedParamsOnly_;
}

void MappingPage::OnSupportedParams() {
  ReadSupportedParamsCheck();
  // With range mapping chosen, the new setting is stored but the lists are not rebuilt until
  // later.
  if (Window().Button(page::kRangeMapRadio).GetCheck()) return;
  RebuildLists();
  // The first left row is selected only when the rebuilt left table has rows.
  if (configdb::CountRows(frame_.Db().scratch, "LIST2") > 0) {
    SelectOnly(MappingList::kLeft, 0);
    RefreshSelectionLists();
  }
}

void MappingPage::OnIoFilter() {
  SyncState();
  const bool checked = Window().Button(page::kIoFilterBox).GetCheck();
  // The filter command decides how much has to be rebuilt, from nothing up to the whole left list.
  switch (ioconfig::OnIoFilter(frame_.Db(), state_, checked, &Window())) {
    case IoFilterRebuild::kNothing:
      break;
    case IoFilterRebuild::kLeftList:
      RebuildLists();
      break;
    case IoFilterRebuild::kMappableParamsAtAddress:
      RefreshMappableParamsAtAddress(Context().lists, FirstSelected(MappingList::kLeft));
      UpdateMapButtons();
      break;
  }
}

// --- Tree commands ---

void MappingPage::OnPlaybackSupport() {
  const Connections db = frame_.Db();
  const int systemId = configdb::GetSystemId(db.user, frame_.SelectedTreeSystem());
  // The root or an unknown system gives 0; that or a negative toggle result changes nothing, not
  // even the Save button.
  if (systemId == 0 || TogglePlaybackSupport(db.user, systemId) < 0) return;
  frame_.RebuildOptionalTabs(systemId);
  EnableSave();
  frame_.LayoutControls();
}

void MappingPage::OnConfigElgalCards(int systemId) {
  // Save is enabled only when the Elgal cards command reports a change.
  if (ioconfig::OnConfigElgalCards(frame_.Db(), frame_.ElgalCards(), systemId)) EnableSave();
}

void MappingPage::ClearSystemPlayback(int systemId) {
  // Save is enabled only when links were actually cleared.
  if (ioconfig::ClearSystemPlayback(frame_.Db().user, systemId)) EnableSave();
}

}  // namespace ioconfig
