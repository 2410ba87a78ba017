// Where the configuration tool's controls go, as pure functions of the client
// size and the view (layout_rules.h).
#include "ioconfig/editor/window/layout_rules.h"

#include "ioconfig/editor/window/io_config_ids.h"

namespace ioconfig {

// Each of the five buttons is 50 wide and 22 tall, placed 75 apart with its bottom 12 px above the
// client bottom. The first starts at width / 2 - 62. For width 800 that gives x = 338, 413, 488,
// 563 and 638.
std::array<PlacedControl, 5> ButtonRow(int width, int height) {
  const int ids[5] = {kLoadButton, kMergeButton, kSaveButton, kEditButton, kExitButton};
  std::array<PlacedControl, 5> row{};
  const int x = width / 2 - 12 - 50;
  for (int i = 0; i < 5; ++i) row[static_cast<std::size_t>(i)] = {ids[i], RectAt(x + 75 * i, height - 34, 50, 22)};
  return row;
}

// Rect holds left, top, right and bottom edges, as RectAt shows. The 64 px left under the tab
// control are kept for the option row and the button row.
ui::Rect TabControlRect(int width, int height) { return ui::Rect{4, 20, width - 4, height - 64}; }

ui::Rect ViewArea(int width, int height) {
  ui::Rect area = TabControlRect(width, height);
  // For a client size of 800 by 600, the tab control is {4, 20, 796, 536} and this area is {8, 44,
  // 792, 532}.
  return ui::Rect{area.left + 4, area.top + 24, area.right - 4, area.bottom - 4};
}

// The splitter is a 5 px strip at routeTreeWidth from the area's left edge, and it runs the area's
// full height.
ui::Rect SplitterRect(const ui::Rect& area, int routeTreeWidth) {
  const int x = area.left + routeTreeWidth;
  return ui::Rect{x, area.top, x + 5, area.bottom};
}

// r is the width left after the 5 px gap between the left and middle lists and the 35 px gap
// before the right list, as placed in MappingListPlacesFor. The cases are tested in order, so
// Direct IO wins over every other flag. For areaWidth 635, r = 600, and the last case gives left
// 120 and middle 216.
ListWidths MappingListWidths(int areaWidth, const ListWidthCase& c) {
  const int r = areaWidth - 35;
  ListWidths w;
  if (c.directIo) {
    w.left = w.middle = r / 3;
  } else if (c.reverseView) {
    w.left = c.playbackView ? r * 42 / 100 : r / 2;
    w.middle = c.playbackView ? r * 28 / 100 : r / 5;
  } else if (c.playbackView) {
    w.left = r * 30 / 100;
    w.middle = r * 35 / 100;
  } else if (!c.modbusBus) {
    w.left = r * 24 / 100;
    w.middle = r * 34 / 100;
  } else if (c.v1Address) {
    // This is 23.5% and 35.5% of r, written over 200 to keep integer arithmetic.
    w.left = r * 47 / 200;
    w.middle = r * 71 / 200;
  } else {
    w.left = r * 20 / 100;
    w.middle = r * 36 / 100;
  }
  // The right list takes the remainder, so it absorbs any rounding from the divisions. With Direct
  // IO and r = 601, the widths are 200, 200 and 201.
  w.right = r - w.left - w.middle;
  return w;
}

// All three lists fill the area's height. The map, unmap and IO buttons are 20 px square at 50,
// 100 and 150 below the top. They sit 5 px right of the middle list, which leaves 10 px before the
// right list.
MappingListPlaces MappingListPlacesFor(const ui::Rect& a, const ListWidths& w) {
  MappingListPlaces p;
  const int height = a.Height();
  p.left = RectAt(a.left, a.top, w.left, height);
  p.middle = RectAt(a.left + w.left + 5, a.top, w.middle, height);
  p.right = RectAt(a.left + w.left + w.middle + 35, a.top, w.right, height);
  const int x = a.left + w.left + w.middle + 10;
  p.map = RectAt(x, a.top + 50, 20, 20);
  p.unmap = RectAt(x, a.top + 100, 20, 20);
  p.io = RectAt(x, a.top + 150, 20, 20);
  return p;
}

// The text starts 10 px right of the last tab and reaches the area's right edge. It spans from 43
// to 5 px above the area's top.
ui::Rect StatusTextRect(int lastTabRight, const ui::Rect& area) {
  const int x = lastTabRight + 10;
  return RectAt(x, area.top - 43, area.right - x, 38);
}

// The panel is 1.2 times the group's width. For area left 8 and right 780, with groupWidth 200,
// panelWidth is 240 and listWidth is 540. A groupLeft of 500 gives shift 740 - 800 = -60, and a
// groupLeft of 560 gives 0.
AutoMapPanel AutoMapPanelFor(const ui::Rect& area, int groupLeft, int groupWidth) {
  AutoMapPanel panel;
  panel.panelWidth = groupWidth * 6 / 5;
  panel.listWidth = area.right - panel.panelWidth;
  panel.shift = (groupLeft + panel.panelWidth) - (area.right + 4 + 2 * area.left);
  return panel;
}

BottomRow BottomRowFor(const BottomRowInput& in) {
  BottomRow row;
  // The options sit in 120-wide columns 125 apart, with rows near y0, y0 + 24 and y0 + 43. Several
  // controls share one rectangle, and which of them shows is left to their visibility.
  const int y0 = in.height - 61;
  int x = in.area.left;
  row.editFilterPos = {x, y0};
  auto put = [&row](int id, int left, int top, int w, int h) { row.controls.push_back({id, RectAt(left, top, w, h)}); };
  // The Route tab's summary takes the room of the hidden option combos
  // beside it, so that its three lines show whole in this platform's font.
  put(kSummary, x - 4, y0, 84, 58);
  put(kSummary2, x + 84, y0, 116, 58);
  put(kSystemsCombo, x, y0, 120, kComboDropHeight);
  put(kDisplayEsn, x, y0 + 24, 120, 20);
  put(kSupportedParams, x, y0 + 43, 120, 20);
  x += 125;
  put(kNormalMapMode, x, y0 + 3, 120, 15);
  put(kRangeMapMode, x, y0 + 23, 120, 15);
  put(kRangeUnmapMode, x, y0 + 43, 120, 15);
  // The group box is drawn 5 px left of and 6 px above the three radios so that it encloses them.
  put(kMapModeGroup, x - 5, y0 - 6, 127, 66);
  put(kRouteOption1, x, y0, 120, kComboDropHeight);
  put(kRouteOption2, x, y0 + 21, 120, kComboDropHeight);
  put(kRouteOption3, x, y0 + 42, 120, kComboDropHeight);
  x += 125;
  put(kBusCombo, x, y0, 120, kComboDropHeight);
  put(kRangeCombo, x, y0, 120, kComboDropHeight);
  put(kReverseView, x, y0 + 24, 120, 20);
  put(kUsedAddressOnly, x, y0 + 24, 120, 20);
  put(kShowAllInputs, x, y0 + 43, 120, 20);
  put(kSortBy, x, y0 + 43, 120, 20);
  put(kIoFilter, x, y0 + 43, 70, 20);
  const int bw = in.listAllUnits.Width();
  const int bh = in.listAllUnits.Height();
  // The picture keeps its own size. It is centred under the third column, nudged 4 px left, with
  // its bottom 12 px above the client bottom.
  put(kListAllUnits, x + (120 - bw) / 2 - 4, in.height - 12 - bh, bw, bh);
  put(kRouteStatus, x + 125, y0 + 1, in.routeStatus.Width(), in.routeStatus.Height());
  // In Mapping Edit and Mapping View the filter combo goes back to the first column. Otherwise it
  // stays in the third column and that spot is recorded as routeFilterPos.
  if (in.mappingEditOrView) {
    x = in.area.left;
  } else {
    row.routeFilterPos = {x, y0};
    row.routeFilterSet = true;
  }
  put(kFilterCombo, x, y0, 120, kComboDropHeight);
  return row;
}

// The address-kind combo is right-aligned 3 px from the client edge, and the AutoMap range-kind
// combo sits directly left of it. For width 800 in the Route view they span 617–797 and 437–617.
std::array<PlacedControl, 2> RightCombos(int width, int height, bool routeView) {
  const int c = routeView ? 180 : 120;
  const int y0 = height - 61;
  return {PlacedControl{kAddressKindCombo, RectAt(width - 3 - c, y0, c, kComboDropHeight)},
          PlacedControl{kAutoMapRangeKindCombo, RectAt(width - 3 - 2 * c, y0, c, kComboDropHeight)}};
}

}  // namespace ioconfig
