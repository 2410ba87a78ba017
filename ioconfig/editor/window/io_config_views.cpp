// The tab views of the configuration tool: which tabs a system has, what
// each view shows, where every control goes, the caption and the banner.
#include <algorithm>

#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/buses/modbus_alias_modes.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/window/layout_rules.h"
#include "ioconfig/editor/route/route_tab_page.h"
#include "ioconfig/jobs/unit_type_counts.h"
#include "ioconfig/mapping/playback/playback_links.h"

namespace ioconfig {
namespace {

// The base of this file's trace numbers: kTrace+1 to kTrace+4 are used below.
constexpr unsigned kTrace = 11260;

// The tab selection of the last layout, for the whole program: the bottom
// row is placed in full only when the view or the client height changed.
int g_lastLaidOutView = 0;

// A combo box is given the height of its dropped list; the window shows it
// at a combo's own height.
constexpr int kComboHeight = 22;
// Room a tab takes beside its text.
constexpr int kTabPadding = 24;

// What a view does with a control: show, hide, or leave it.
enum Act : char { kShow = 'S', kHide = 'H', kLeave = ' ', kOwn = '*' };

// Each entry gives, for one control, a character per view column as ViewColumn numbers them.
struct ViewVisibility {
  int id;
  // System, Mapping Edit, Playback, Mapping View, Route, Direct Mapping View, AutoMap, no view;
  // '*': the view's own rule.
  const char* acts;
};

// Columns of ViewVisibility::acts.
int ViewColumn(EditorView view) {
  // kNone, and any value not listed, fall through to column 7, the "no view" column.
  switch (view) {
    case EditorView::kSystem: return 0;
    case EditorView::kMappingEdit: return 1;
    case EditorView::kPlayback: return 2;
    case EditorView::kMappingView: return 3;
    case EditorView::kRoute: return 4;
    case EditorView::kDirectMappingView: return 5;
    case EditorView::kAutoMap: return 6;
    case EditorView::kNone: break;
  }
  // For example, kSystemTree's "SHHHHHHS" shows it on the System view and with no view, and hides
  // it everywhere else.
  return 7;
}

// The Export button is shown on Mapping Edit and Route: their output (the
// manifest or Elgal texts, the route layout) has no other way in.
constexpr ViewVisibility kVisibility[] = {
    {kSystemTree, "SHHHHHHS"},     {kRouteTree, "HHHHSHH "},       {kSystemsList, "HHHSHSHH"},
    {kMapListLeft, "HSSHHHS "},    {kMapListMiddle, "HSSHHHH "},   {kMapListRight, "HSSHHHH "},
    {kRouteList, "HHHHSHHH"},      {kBusCombo, "HHHSHHHH"},        {kSystemsCombo, "HHHHHHHH"},
    {kRangeCombo, "HSHHHHHH"},     {kFilterCombo, "H*H*SHHH"},     {kAddressKindCombo, "H*HHHHHH"},
    {kAutoMapRangeKindCombo, "H*HHHHHH"},
    {kUsedAddressOnly, "HHHSHHHH"}, {kMapButton, "HSSHHHH "},      {kUnmapButton, "HSSHHHH "},
    {kIoButton, "HSHHHHH "},       {kReverseView, "H*SHHHH "},     {kDisplayEsn, "HSSSHHH "},
    {kSupportedParams, "HSHSHHH "}, {kSortBy, "HHHSHHH "},          {kIoFilter, "H*HHHHHH"},
    {kShowAllInputs, "H*HH HHH"},  {kNormalMapMode, "H*HHHHHH"},   {kRangeMapMode, "H*HHHHHH"},
    {kRangeUnmapMode, "H*HHHHHH"}, {kMapModeGroup, "H*HHHHHH"},    {kStatusText, "SSSHHHSH"},
    {kListAllUnits, "HHHHSHHH"},   {kSummary, "HHHHSHHH"},         {kSummary2, "HHHHSHHH"},
    {kRouteStatus, "HHHHSHHH"},    {kLoadButton, "HHHHHHH "},      {kEditButton, "HSHHSHH "},
};

bool EqualsNoCase(const CString& a, const char* b) { return a.EqualsNoCase(b); }

}  // namespace

// Tab positions vary with the optional tabs, so a tab index is turned into a view through tabs_.
EditorView IoConfigDlg::CurrentView() const { return ViewOfSelection(tabs_, Tab(kViewTabs).GetCurSel()); }

// --- Tabs ---

void IoConfigDlg::RebuildOptionalTabs(int systemId) {
  sqlite3* user = db_.CurrentUser();
  // The system's radio type, a MODBUS bus and playback decide which optional tabs exist.
  const bool radio = configdb::GetSystemTypeId(user, systemId) == configdb::kSystemTypeRadio;
  // The bus must be known (index >= 0): otherwise two unknown indexes of -1 would count as MODBUS.
  const bool modbus = mappingSystem_.busIndex >= 0 && mappingSystem_.busIndex == modbusBusIndex_;
  tabs_ = OptionalTabPositions(radio, modbus, IsPlaybackEnabled(systemId));
  // The fixed tabs keep their places; the optional ones follow them.
  ui::TabCtrl tabs = Tab(kViewTabs);
  const int selected = tabs.GetCurSel();
  tabs.SetRedraw(false);
  tabs.DeleteAllItems();
  for (const std::string& text : TabTexts(tabs_)) tabs.InsertItem(tabs.GetItemCount(), text);
  // The old index is kept only while it is still in range. With other optional tabs, the same
  // index can name another view.
  if (selected >= 0 && selected < tabs.GetItemCount()) tabs.SetCurSel(selected);
  tabs.SetRedraw(true);
  tabs.UpdateNow();
}

void IoConfigDlg::OnTabChange() {
  // Stops the builder before the view's steps start using the databases.
  builder_.Stop();
  SwitchView();
}

// --- The view switch ---

void IoConfigDlg::SwitchView() {
  sqlite3* scratch = db_.CurrentScratch();
  // A non-empty mapViewSortOrder_ means Mapping View made its index, which is dropped along with
  // the order.
  if (!mapViewSortOrder_.IsEmpty()) {
    mapViewSortOrder_.Empty();
    configdb::SqlExec(scratch, "DROP INDEX IF EXISTS MAPVIEW_INDEX", kTrace + 3);
  }
  mapping_->ForgetBuiltLists();
  // Trace numbers count from 11207, one for each statement that is run. Without a scratch database
  // none of them run.
  unsigned trace = 11207;
  for (const char* sql :
       {"DROP VIEW IF EXISTS IOParamsAuto_View", "DROP TABLE IF EXISTS main.TempIOParams", "DROP TABLE IF EXISTS main.TempIOs",
        "DROP TABLE IF EXISTS main.TempCards", "DROP TABLE IF EXISTS main.TempBaseUnit",
        "DROP TABLE IF EXISTS main.TempDirectMapping", "DROP TABLE IF EXISTS main.TempMODBUSDirectMap"}) {
    if (scratch != nullptr) configdb::SqlExec(scratch, sql, trace++);
  }
  const int selection = Tab(kViewTabs).GetCurSel();
  // ShowAutoMapControls returns at once when there is no AutoMap tab.
  ShowAutoMapControls(selection >= 0 && selection == tabs_.autoMap);
  Item(kMergeButton).Show(false);
  Item(kMergeButton).Enable(false);
  for (int id : {kListAllUnits, kRouteStatus, kSummary, kSummary2}) Item(id).Show(false);

  const EditorView view = ViewOfSelection(tabs_, selection);
  // The order is visibility, then layout, then the view's steps, then layout again, because the
  // steps can change what is visible.
  ApplyViewVisibility(view);
  // Placed first as well, so that the views size their columns to where
  // their lists stand.
  LayoutControls();
  RunViewSteps(view);
  LayoutControls();
}

void IoConfigDlg::ApplyViewVisibility(EditorView view) {
  const int column = ViewColumn(view);
  for (const ViewVisibility& v : kVisibility) {
    // Only 'S' and 'H' act. ' ' leaves the control as it is, and '*' columns are set by the view's
    // own code further down.
    const char act = v.acts[column];
    if (act == kShow) Item(v.id).Show(true);
    if (act == kHide) Item(v.id).Show(false);
  }
  // The texts and states each view gives.
  if (view != EditorView::kSystem && view != EditorView::kMappingEdit) SetItemText(kStatusText, "");
  const bool listViews = view == EditorView::kMappingView || view == EditorView::kDirectMappingView;
  if (view != EditorView::kNone) {
    // Load is disabled on the list views and on Route.
    const bool loadEnabled = !listViews && view != EditorView::kRoute;
    Item(kLoadButton).Enable(loadEnabled);
    if (view == EditorView::kRoute) SetItemText(kLoadButton, "Load");
    Item(kEditButton).Enable(!listViews);
    // "Export" on Mapping Edit, Playback and Route, "Load" on AutoMap, "Manifest" otherwise. No
    // view captions it "Edit", so ReadRows stays idle on every view.
    const char* caption = "Manifest";
    if (view == EditorView::kMappingEdit || view == EditorView::kPlayback || view == EditorView::kRoute) caption = "Export";
    if (view == EditorView::kAutoMap) caption = "Load";
    SetItemText(kEditButton, caption);
  }
  if (view == EditorView::kRoute) {
    Item(kSplitter).Move(splitterRect_);
  } else {
    Item(kSplitter).Move(ui::Rect{0, 0, 1, 1});
  }
  if (view == EditorView::kSystem || view == EditorView::kNone) Item(kSystemTree).SetFocus();

  // Mapping Edit: the map-mode radios, the filter combo and the
  // address-kind controls follow the range and the map mode.
  if (view == EditorView::kMappingEdit) {
    // The map modes exist only for a range that is not Direct IO and when Reverse view is off.
    const bool directIo = RangeIsDirectIo();
    const bool reverse = Button(kReverseView).GetCheck();
    const bool mapModes = !directIo && !reverse;
    for (int id : {kNormalMapMode, kRangeMapMode, kRangeUnmapMode, kMapModeGroup}) Item(id).Show(mapModes);
    // The channel/slot filter applies only to IVC MUX and ELGAL buses, compared without case.
    const bool channelBus = EqualsNoCase(currentBusType_, "IVC MUX") || EqualsNoCase(currentBusType_, "ELGAL");
    ui::Control filter = Item(kFilterCombo);
    // The filter combo moves to the place that PlaceBottomRow last worked out for Mapping Edit.
    filter.Move(ui::Rect{editFilterPos_.x, editFilterPos_.y, editFilterPos_.x + 120, editFilterPos_.y + kComboHeight});
    filter.Show(mapModes && channelBus);
    if (mapModes && channelBus) mapping_->FillChannelSlotFilter();
    if (directIo) {
      Item(kShowAllInputs).Show(true);
      Item(kReverseView).Show(true);
      for (int id : {kAddressKindCombo, kAutoMapRangeKindCombo, kIoFilter}) Item(id).Show(false);
    } else {
      Item(kShowAllInputs).Show(false);
      Item(kAddressKindCombo).Show(true);
      const bool rangeMap = Button(kRangeMapMode).GetCheck();
      const bool rangeUnmap = Button(kRangeUnmapMode).GetCheck();
      // Range Map and Range Unmap hide Reverse view and IO Filter. Only Range Map shows the
      // range-kind combo.
      if (rangeMap || rangeUnmap) {
        Item(kReverseView).Show(false);
        Item(kIoFilter).Show(false);
        Item(kAutoMapRangeKindCombo).Show(rangeMap);
      } else {
        Item(kReverseView).Show(true);
        Item(kIoFilter).Show(true);
        Item(kAutoMapRangeKindCombo).Show(false);
      }
    }
  }
  if (view == EditorView::kMappingView) {
    // Mapping View offers the filter only on IVC MUX.
    const bool mux = EqualsNoCase(currentBusType_, "IVC MUX");
    Item(kFilterCombo).Show(mux);
    if (mux) mapping_->FillChannelSlotFilter();
  }
  if (view == EditorView::kRoute) {
    ui::Control filter = Item(kFilterCombo);
    // On Route the same filter combo takes the route position instead.
    filter.Move(ui::Rect{routeFilterPos_.x, routeFilterPos_.y, routeFilterPos_.x + 120, routeFilterPos_.y + kComboHeight});
  }
}

void IoConfigDlg::RunViewSteps(EditorView view) {
  // The system named by the systems combo, looked up once for the System view.
  const int comboSystemId = configdb::GetSystemId(db_.CurrentUser(), ComboText(kSystemsCombo));
  switch (view) {
    case EditorView::kSystem:
      Report(kMapListLeft).DeleteAllColumns();
      ShowUnitTypeCounts(comboSystemId);
      break;
    case EditorView::kMappingEdit:
      SyncSystemSelection();
      mapping_->SetAddressColumnHeader(true);
      mapping_->ResetMappingEditLists();
      break;
    case EditorView::kPlayback:
      // Playback always starts with output range kind 1.
      outputRangeKind_ = 1;
      SyncSystemSelection();
      mapping_->SetupPlaybackPage();
      mapping_->SetAddressColumnHeader(false);
      break;
    case EditorView::kMappingView:
      Report(kMapListLeft).DeleteAllColumns();
      mapping_->SetAddressColumnHeader(true);
      SyncSystemSelection();
      mapping_->SetupMappingViewColumns();
      mapping_->BuildMappingView();
      mapping_->SortMappingView();
      Item(kSystemsList).SetFocus();
      break;
    case EditorView::kRoute: {
      Button(kListAllUnits).SetCheck(false);
      ShowListAllUnitsState(Button(kListAllUnits));
      Item(kListAllUnits).Show(true);
      SyncSystemSelection();
      route_->RefreshRouteTab(true);
      Item(kRouteList).Show(true);
      // Looked up again after RefreshRouteTab, and optimised so the cycle status shown is current.
      const int systemId = configdb::GetSystemId(db_.CurrentUser(), ComboText(kSystemsCombo));
      route_->OptimiseRoute(systemId);
      route_->ShowRouteCycleStatus();
      route_->RefreshRouteChildList();
      break;
    }
    case EditorView::kDirectMappingView:
      SyncSystemSelection();
      mapping_->SetupDirectMappingColumns();
      mapping_->RefreshDirectMappingView();
      Report(kMapListLeft).DeleteAllColumns();
      Item(kSystemsList).SetFocus();
      break;
    case EditorView::kAutoMap:
      SyncSystemSelection();
      mapping_->SetupAutoMapColumns();
      mapping_->BuildAutoMapGroups("Modbus");
      break;
    case EditorView::kNone:
      // With no view, the first tab is selected.
      Tab(kViewTabs).SetCurSel(0);
      Report(kMapListLeft).DeleteAllColumns();
      break;
  }
}

void IoConfigDlg::ShowAutoMapControls(bool show) {
  if (tabs_.autoMap < 0) return;
  const int row = ui::GetFirstSelectedItem(Report(kMapListLeft));
  // The panel's edits are enabled only when a row of the left list is selected and falls within
  // the LIST2 row count.
  const bool inRange = show && row >= 0 && row < configdb::CountRows(db_.CurrentScratch(), "LIST2");
  // The range label and combo are always hidden and disabled here.
  for (int id : {kAutoMapRangeCombo, kAutoMapRangeLabel}) {
    Item(id).Enable(false);
    Item(id).Show(false);
  }
  for (int id : {kChangeOrderText, kAutoMapUp, kAutoMapDown, kAutoMapThisParameter, kStartAddressGroup, kFollowOn,
                 kSpecifyAddress, kStartAddressEdit, kSizeGroup, kMinimumSize, kSpecifySize, kSizeEdit}) {
    Item(id).Enable(inRange);
    Item(id).Show(show);
  }
  for (int id : {kPerformAutoMap, kAutoMapImport, kAutoMapExport}) {
    Item(id).Enable(show);
    Item(id).Show(show);
  }
}

// --- Layout ---

void IoConfigDlg::PlaceControl(int id, const ui::Rect& rect) {
  ui::Rect r = rect;
  // A rectangle exactly kComboDropHeight high is taken for a combo's dropped list and shrunk to 22
  // pixels. For example, top 539 gives bottom 561.
  if (r.Height() == kComboDropHeight) r.bottom = r.top + kComboHeight;
  Item(id).Move(r);
}

int IoConfigDlg::LastTabRight() const {
  ui::TabCtrl tabs = Tab(kViewTabs);
  int right = tabs.GetRect().left;
  // An estimate: the tab control's left edge plus each text's width and 24 pixels of padding.
  for (const std::string& text : TabTexts(tabs_)) right += tabs.TextWidth(text) + kTabPadding;
  return right;
}

bool IoConfigDlg::RangeIsDirectIo() const {
  ui::ComboCtrl range = Combo(kRangeCombo);
  const int selected = range.GetCurSel();
  // True only when the range combo's selected text is exactly "Direct IO".
  return selected >= 0 && range.GetItemText(selected) == "Direct IO";
}

void IoConfigDlg::LayoutControls() {
  // Can be called before the window exists, for example from OnSize, and then does nothing.
  if (!HasWindow()) return;
  const ui::Rect client = GetClientRect();
  const int w = client.Width();
  const int h = client.Height();
  const EditorView view = CurrentView();
  const int selection = Tab(kViewTabs).GetCurSel();
  const bool tabsVisible = Item(kViewTabs).IsVisible();

  for (const PlacedControl& button : ButtonRow(w, h)) {
    PlaceControl(button.id, button.rect);
    Item(button.id).Invalidate();
  }
  // The tab control is its row of tabs over a frame around the pages.
  const ui::Rect tabRect = TabControlRect(w, h);
  const ui::Rect area = ViewArea(w, h);
  // The tab row runs from the top of the tab rectangle to the view area. The frame starts 2 pixels
  // above the area and ends at the tab rectangle's bottom.
  PlaceControl(kViewTabs, ui::Rect{tabRect.left, tabRect.top, tabRect.right, area.top});
  PlaceControl(kTabPageFrame, ui::Rect{tabRect.left, area.top - 2, tabRect.right, tabRect.bottom});
  Item(kTabPageFrame).Show(tabsVisible);
  // PlaceMappingLists and PlaceBottomRow read routeArea_, so both must run after this line.
  routeArea_ = area;
  splitterRect_ = SplitterRect(area, routeTreeWidth_);
  PlaceControl(kSystemTree, area);
  PlaceControl(kSystemsList, area);

  const ui::Rect routeTree = RectAt(area.left, area.top, routeTreeWidth_, area.Height());
  const ui::Rect routeList{splitterRect_.right, area.top, area.right, area.bottom};
  PlaceControl(kRouteTree, routeTree);
  PlaceControl(kRouteList, routeList);
  // Whether the route tree is visible decides the whole route group, splitter included.
  if (Item(kRouteTree).IsVisible()) {
    Item(kRouteTree).Show(true);
    Item(kRouteList).Show(true);
    PlaceControl(kSplitter, splitterRect_);
    Item(kSplitter).Show(true);
    Item(kSplitter).UpdateNow();
    route_->RefreshRouteTab(false);
  } else {
    Item(kRouteTree).Show(false);
    Item(kRouteList).Show(false);
  }

  PlaceMappingLists(view);
  PlaceBottomRow(view, tabsVisible);
  for (const PlacedControl& combo : RightCombos(w, h, view == EditorView::kRoute)) PlaceControl(combo.id, combo.rect);
  // Recorded after PlaceBottomRow has compared it, so the next layout can tell whether the tab
  // changed.
  g_lastLaidOutView = selection;
  SetRedraw(true);
  UpdateWindow();
}

namespace {

// The map buttons' bold captions ("<<" is 23 pixels wide) need a little
// more than the 30-pixel gap between the lists: each grows by 6 on both
// sides and covers the lists' frames by a pixel.
ui::Rect Widened(ui::Rect rect) {
  rect.left -= 6;
  rect.right += 6;
  return rect;
}

}  // namespace

// Works out the list widths from the range, Reverse view, Playback, MODBUS and the v1 address
// kind, then places the lists and buttons for the view.
void IoConfigDlg::PlaceMappingLists(EditorView view) {
  const ui::Rect area = routeArea_;
  ListWidthCase widthCase;
  widthCase.directIo = RangeIsDirectIo();
  widthCase.reverseView = Button(kReverseView).GetCheck();
  widthCase.playbackView = view == EditorView::kPlayback;
  widthCase.modbusBus = EqualsNoCase(currentBusType_, "MODBUS");
  ui::ComboCtrl kinds = Combo(kAddressKindCombo);
  widthCase.v1Address = kinds.GetCurSel() >= 0 && kinds.GetItemText(kinds.GetCurSel()) == "v1 Address";
  const ListWidths widths = MappingListWidths(area.Width(), widthCase);
  const MappingListPlaces places = MappingListPlacesFor(area, widths);
  PlaceControl(kStatusText, StatusTextRect(LastTabRight(), area));

  int leftWidth = widths.left;
  // On AutoMap the left list is narrowed to leave room for the panel. If the panel must move, each
  // of its controls is shifted left by the same amount.
  if (view == EditorView::kAutoMap) {
    const ui::Rect group = Item(kStartAddressGroup).GetRect();
    const AutoMapPanel panel = AutoMapPanelFor(area, group.left, group.Width());
    leftWidth = panel.listWidth;
    if (panel.shift != 0) {
      for (int id : {kAutoMapThisParameter, kAutoMapUp, kAutoMapDown, kChangeOrderText, kSpecifyAddress, kFollowOn,
                     kStartAddressEdit, kStartAddressGroup, kSizeGroup, kSpecifySize, kMinimumSize, kSizeEdit,
                     kPerformAutoMap, kAutoMapImport, kAutoMapExport, kAutoMapRangeLabel, kAutoMapRangeCombo}) {
        ui::Rect r = Item(id).GetRect();
        r.Offset(-panel.shift, 0);
        Item(id).Invalidate();
        Item(id).Move(r);
      }
    }
  }
  // With the left list visible, AutoMap shows only that list. Other views also show the middle and
  // right lists with their buttons, and Mapping Edit adds IO.
  if (Item(kMapListLeft).IsVisible()) {
    Item(kStatusText).Show(true);
    PlaceControl(kMapListLeft, RectAt(area.left, area.top, leftWidth, area.Height()));
    if (view != EditorView::kAutoMap) {
      PlaceControl(kMapListMiddle, places.middle);
      PlaceControl(kMapListRight, places.right);
      PlaceControl(kMapButton, Widened(places.map));
      PlaceControl(kUnmapButton, Widened(places.unmap));
      for (int id : {kMapListMiddle, kMapListRight, kMapButton, kUnmapButton}) Item(id).Show(true);
      if (view == EditorView::kMappingEdit) {
        PlaceControl(kIoButton, Widened(places.io));
        Item(kIoButton).Show(true);
      }
    }
    return;
  }
  // The controls are still placed while hidden, so that a later Show finds them in place.
  const bool tabsVisible = Item(kViewTabs).IsVisible();
  Item(kStatusText).Show(tabsVisible);
  if (tabsVisible) Item(kStatusText).UpdateNow();
  PlaceControl(kMapListLeft, RectAt(area.left, area.top, leftWidth, area.Height()));
  Item(kMapListLeft).Show(false);
  const std::pair<int, ui::Rect> others[] = {{kMapListMiddle, places.middle},     {kMapListRight, places.right},
                                            {kMapButton, Widened(places.map)},     {kUnmapButton, Widened(places.unmap)},
                                            {kIoButton, Widened(places.io)}};
  for (const auto& [id, rect] : others) {
    PlaceControl(id, rect);
    Item(id).Show(false);
  }
}

void IoConfigDlg::PlaceBottomRow(EditorView view, bool tabsVisible) {
  const ui::Rect client = GetClientRect();
  const bool directIo = RangeIsDirectIo();
  const bool mapModes = view == EditorView::kMappingEdit && !Button(kReverseView).GetCheck() && !directIo && tabsVisible;
  const int selection = Tab(kViewTabs).GetCurSel();
  // Same height and same tab: only the map-mode radios, the filter combo and IO Filter have their
  // visibility refreshed. Their rectangles stay where they are.
  if (client.Height() == layoutHeight_ && selection == g_lastLaidOutView) {
    for (int id : {kNormalMapMode, kRangeMapMode, kRangeUnmapMode, kMapModeGroup}) Item(id).Show(mapModes);
    if (mapModes && (EqualsNoCase(currentBusType_, "IVC MUX") || EqualsNoCase(currentBusType_, "ELGAL"))) {
      Item(kFilterCombo).Show(true);
    }
    if (view == EditorView::kMappingEdit && !directIo && !Button(kRangeMapMode).GetCheck() &&
        !Button(kRangeUnmapMode).GetCheck()) {
      Item(kIoFilter).Show(true);
    }
    return;
  }
  // Stored before the full placement, so the next call with this height and tab takes the short
  // path.
  layoutHeight_ = client.Height();
  BottomRowInput in;
  in.width = client.Width();
  in.height = client.Height();
  in.area = routeArea_;
  in.mappingEditOrView = view == EditorView::kMappingEdit || view == EditorView::kMappingView;
  in.listAllUnits = listAllUnitsSize_;
  in.routeStatus = routeStatusSize_;
  const BottomRow row = BottomRowFor(in);
  editFilterPos_ = row.editFilterPos;
  // The route filter keeps its last place unless this layout gives it one.
  if (row.routeFilterSet) routeFilterPos_ = row.routeFilterPos;
  for (const PlacedControl& control : row.controls) PlaceControl(control.id, control.rect);
  for (int id : {kNormalMapMode, kRangeMapMode, kRangeUnmapMode, kMapModeGroup}) {
    Item(id).Show(mapModes);
    if (mapModes) Item(id).Invalidate();
  }
}

void IoConfigDlg::OnSize(int /*width*/, int /*height*/) {
  if (HasWindow()) LayoutControls();
}

void IoConfigDlg::HideTabControls() {
  for (int id : {kHostSystemName, kHostSystemVersion, kHostSystemHeading, kSystemsList, kMapListLeft, kMapListMiddle,
                 kMapListRight, kRouteList, kRouteTree, kBusCombo, kSystemsCombo, kRangeCombo, kFilterCombo,
                 kAddressKindCombo, kUsedAddressOnly, kDisplayEsn, kSortBy, kSupportedParams, kStatusText,
                 kNormalMapMode, kRangeMapMode, kRangeUnmapMode, kMapModeGroup, kReverseView}) {
    Item(id).Show(false);
  }
}

void IoConfigDlg::ShowBanner(const CString& text) {
  ui::Control banner = Item(kBanner);
  banner.SetText(text.str());
  // The banner always goes to the template's rectangle, with a 28-pixel face at weight 600, and is
  // painted at once.
  banner.Move(RectAt(200, 220, 400, 80));
  banner.SetFontPixels(28, 600);
  banner.Show(true);
  banner.UpdateNow();
}

void IoConfigDlg::UpdateTitle(int systemId) {
  sqlite3* user = db_.CurrentUser();
  const CString name = configdb::GetSystemName(user, systemId);
  // An unknown system clears the caption.
  if (name.IsEmpty()) {
    SetCaption("");
    return;
  }
  // The radio type gets its own prefix, and every other type is "2-Wire System: ". For example, a
  // radio system "North" on MODBUS in v1 compat mode reads "... North, using MODBUS_v1Compat".
  CString caption = configdb::GetSystemTypeId(user, systemId) == configdb::kSystemTypeRadio ? "Tavix System: "
                                                                                             : "2-Wire System: ";
  caption += name + ", using " + currentBusType_;
  if (EqualsNoCase(currentBusType_, "MODBUS") && IsV1CompatMode(user, systemId, v1CompatMode_)) caption += "_v1Compat";
  SetCaption(caption.str());
}

void IoConfigDlg::ShowUnitTypeCounts(int systemId) {
  // Shown even when empty, and at once: the commands that call it may keep
  // the event loop busy for a while afterwards.
  ui::Control status = Item(kStatusText);
  status.SetText(UnitTypeCountsText(db_.CurrentUser(), systemId).str());
  status.Show(true);
  status.UpdateNow();
}

// --- The tree's selection and the keys of the mapping list ---

void IoConfigDlg::OnTreeSelChanged() {
  const ui::TreeItem item = Tree(kSystemTree).GetSelected();
  // The bus type and the tabs are brought up to date for any view. The rest runs only on the
  // System view.
  UpdateCurrentBusType(item);
  const CString name = ItemSystemName(item);
  const int systemId = configdb::GetSystemId(db_.CurrentUser(), name);
  RebuildOptionalTabs(systemId);
  if (CurrentView() != EditorView::kSystem) return;
  // The title is rebuilt only when the tree moves to another system.
  if (!name.IsEmpty() && name != titleSystem_) {
    titleSystem_ = name;
    UpdateTitle(systemId);
  }
  Combo(kBusCombo).ResetContent();
  Combo(kRangeCombo).ResetContent();
  SyncSystemSelection();
  // Selects the first mapped row for the tree item's path, replacing any earlier selection.
  const int row = mapping_->FindFirstMappedRow(PathOf(item));
  if (row >= 0) {
    ui::ReportCtrl list = Report(kSystemsList);
    for (int selected : list.GetSelectedRows()) list.SetSelected(selected, false);
    list.SetSelected(row, true);
    list.EnsureVisible(row);
  }
}

bool IoConfigDlg::PreTranslateKey(const ui::KeyPress& key) {
  // Returning true consumes the key, so Enter on the tree does not reach the dialog's default
  // handling.
  if (key.key == ui::VK_RETURN && key.controlId == kSystemTree && !key.shift && !key.control && !key.alt) {
    // Enter on the tree acts on its item and never closes the window.
    OnTreeEnter();
    UpdateWindow();
    return true;
  }
  if (key.controlId == kMapListLeft) {
    // The row before the key is recorded. The posted call runs after the list has handled the key
    // and compares against it.
    keyDownRow_ = ui::GetFirstSelectedItem(Report(kMapListLeft));
    // Once the list has moved its selection for the key: the key is up.
    Post([this] { OnMapListKeyReleased(); });
  }
  return false;
}

void IoConfigDlg::OnMapListKeyReleased() {
  // Acts only when the key actually moved the selection. Each such move restarts the refresh
  // timer, so a held key refreshes once after it stops.
  if (!HasWindow() || ui::GetFirstSelectedItem(Report(kMapListLeft)) == keyDownRow_) return;
  if (refreshTimer_ != 0) KillTimer(refreshTimer_);
  refreshTimer_ = StartTimerFrom(kRefreshTimerAsk, kRefreshPeriodMs, kTimerIdStep);
}

// --- The system the views work on ---

void IoConfigDlg::SetCurrentMappingSystem(const CString& name) {
  sqlite3* user = db_.CurrentUser();
  // Reset first, so no field from the previous system survives.
  mappingSystem_ = MappingSystem();
  mappingSystem_.name = name;
  mappingSystem_.systemId = configdb::GetSystemId(user, name);
  mappingSystem_.busType = configdb::SqlQueryText(user, "SELECT BusType FROM TempSystems WHERE SystemName = ?",
                                                  kTrace + 1, {name});
  mappingSystem_.busStem = mappingSystem_.busType;
  // Spaces become underscores, for example "IVC MUX" gives "IVC_MUX".
  mappingSystem_.busStem.Replace(' ', '_');
  const auto bus = std::find(busTypes_.begin(), busTypes_.end(), mappingSystem_.busType);
  // The position in the BusTypes order that LoadBusTypes read, or -1 for an unknown bus.
  mappingSystem_.busIndex = bus == busTypes_.end() ? -1 : static_cast<int>(bus - busTypes_.begin());
  mappingSystem_.preDef = GetHostPreDef(user, mappingSystem_.systemId);
  mappingSystem_.v1Compat = mappingSystem_.preDef == v1CompatMode_;
}

void IoConfigDlg::UpdateCurrentBusType(ui::TreeItem item) {
  const CString name = ItemSystemName(item);
  if (name.IsEmpty()) return;
  const CString busType = configdb::SqlQueryText(db_.CurrentUser(), "SELECT BusType FROM TempSystems WHERE SystemName = ?",
                                                 kTrace + 2, {name});
  // An empty lookup keeps the old bus type. The mapping view is cleared only on a real change.
  if (busType.IsEmpty() || busType == currentBusType_) return;
  currentBusType_ = busType;
  mapping_->ClearMappingView();
}

bool IoConfigDlg::IsPlaybackEnabled(int systemId) const {
  return ioconfig::IsPlaybackEnabled(db_.CurrentUser(), systemId);
}

void IoConfigDlg::LoadBusTypes() {
  busTypes_.clear();
  modbusBusIndex_ = -1;
  // Read in BusTypeID order, so indexes match the busIndex that SetCurrentMappingSystem works out.
  configdb::SqlRows rows(db_.Catalogue(), "SELECT BUSType, Abbrev, MapAbbrev FROM BusTypes ORDER BY BusTypeID",
                         kTrace + 4);
  while (rows.Next()) {
    // modbusBusIndex_ stays -1 when no "MODBUS" row exists. If there are several, the last one
    // counts.
    if (rows.Text(0) == "MODBUS") modbusBusIndex_ = static_cast<int>(busTypes_.size());
    busTypes_.push_back(rows.Text(0));
  }
}

}  // namespace ioconfig
