// Where the tool's controls go, and which tabs a system has.
#include <gtest/gtest.h>

#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/window/layout_rules.h"
#include "ioconfig/editor/window/tab_views.h"

namespace {

using namespace ioconfig;

// The row starts 62 left of the middle: 400 − 62 = 338 at width 800 and 320 − 62 = 258 at width
// 640. Its top is 34 above the bottom (600 − 34 = 566), and the buttons are 50 × 22 at a pitch of
// 75.
TEST(Layout, ButtonRowStartsLeftOfTheMiddle) {
  const auto row = ButtonRow(800, 600);
  EXPECT_EQ(row[0].id, kLoadButton);
  EXPECT_EQ(row[0].rect.left, 338);
  EXPECT_EQ(row[0].rect.top, 566);
  EXPECT_EQ(row[4].id, kExitButton);
  EXPECT_EQ(row[4].rect.left, 338 + 4 * 75);
  EXPECT_EQ(row[4].rect.Width(), 50);
  EXPECT_EQ(row[4].rect.Height(), 22);
  EXPECT_EQ(ButtonRow(640, 480)[0].rect.left, 258);
}

// The tab control is inset 4 from each side, with its top at 20 and its bottom at 600 − 64 = 536.
// The view area sits 4 further in at the sides and bottom and 24 below the tab top. The splitter
// starts at area.left + 313 = 321. The status text starts 10 right of the given 400 and ends at
// the area's right edge.
TEST(Layout, TabControlAndViewArea) {
  const ui::Rect tabs = TabControlRect(800, 600);
  EXPECT_EQ(tabs.left, 4);
  EXPECT_EQ(tabs.top, 20);
  EXPECT_EQ(tabs.right, 796);
  EXPECT_EQ(tabs.bottom, 536);
  const ui::Rect area = ViewArea(800, 600);
  EXPECT_EQ(area.left, 8);
  EXPECT_EQ(area.top, 44);
  EXPECT_EQ(area.right, 792);
  EXPECT_EQ(area.bottom, 532);
  const ui::Rect splitter = SplitterRect(area, 313);
  EXPECT_EQ(splitter.left, 321);
  EXPECT_EQ(splitter.Width(), 5);
  EXPECT_EQ(splitter.Height(), area.Height());
  const ui::Rect status = StatusTextRect(400, area);
  EXPECT_EQ(status.left, 410);
  EXPECT_EQ(status.top, 1);
  EXPECT_EQ(status.right, 792);
  EXPECT_EQ(status.Height(), 38);
}

TEST(Layout, MappingListWidthsByCase) {
  struct Case {
    ListWidthCase in;
    int left, middle, right;
  };
  // Area widths chosen so that R (width - 35) is 800.
  const Case cases[] = {
      {{false, false, false, true, true}, 188, 284, 328},   // MODBUS, "v1 Address"
      {{false, false, false, true, false}, 160, 288, 352},  // MODBUS
      {{false, false, false, false, false}, 192, 272, 336}, // another bus
      {{false, false, true, true, false}, 240, 280, 280},   // Playback
      {{false, true, true, true, false}, 336, 224, 240},    // Playback, reversed
      {{false, true, false, true, false}, 400, 160, 240},   // reversed
      {{true, true, false, true, true}, 266, 266, 268},     // Direct IO
  };
  // For every case the three widths add up to exactly R = 835 − 35 = 800. In the Direct IO split
  // the leftover 2 goes to the right column (266 + 266 + 268).
  for (const Case& c : cases) {
    const ListWidths w = MappingListWidths(835, c.in);
    EXPECT_EQ(w.left, c.left);
    EXPECT_EQ(w.middle, c.middle);
    EXPECT_EQ(w.right, c.right);
    EXPECT_EQ(w.left + w.middle + w.right, 800);
  }
  // The middle list starts 5 past the left list, and the right list 30 past the middle one. The
  // map control sits 5 into that 30 gap, and the IO list starts 150 below the area top of 44.
  const MappingListPlaces places = MappingListPlacesFor(ViewArea(800, 600), MappingListWidths(784, {}));
  EXPECT_EQ(places.middle.left, places.left.right + 5);
  EXPECT_EQ(places.right.left, places.middle.right + 30);
  EXPECT_EQ(places.map.left, places.middle.right + 5);
  EXPECT_EQ(places.io.top, 44 + 150);
}

// The first call shifts a panel 192 wide to the area's right edge. Calling again with 620 reduced
// by that shift gives no further shift, so one shift settles it. At 800 × 600 no shift is needed
// at all.
TEST(Layout, AutoMapPanelComesToRestAfterOneShift) {
  const ui::Rect area = ViewArea(1000, 700);
  const AutoMapPanel first = AutoMapPanelFor(area, 620, 160);
  EXPECT_EQ(first.panelWidth, 192);
  EXPECT_EQ(first.listWidth, area.right - 192);
  EXPECT_EQ(AutoMapPanelFor(area, 620 - first.shift, 160).shift, 0);
  EXPECT_EQ(AutoMapPanelFor(ViewArea(800, 600), 620, 160).shift, 0);
}

TEST(Layout, BottomRowColumnsAndTheFilterCombo) {
  BottomRowInput in;
  in.width = 800;
  in.height = 600;
  in.area = ViewArea(800, 600);
  in.listAllUnits = {0, 0, 110, 22};
  in.routeStatus = {0, 0, 20, 20};
  auto at = [](const BottomRow& row, int id) {
    for (const PlacedControl& c : row.controls) {
      if (c.id == id) return c.rect;
    }
    ADD_FAILURE() << id;
    return ui::Rect{};
  };
  // In route mode the systems combo is at the area's left (8), 61 above the bottom. The map-mode
  // radio sits 5 inside its group at 128. The list-all-units button is 4 left of 263 and ends at
  // 588. The filter combo shares the range combo's left of 258 and sets routeFilterSet.
  const BottomRow route = BottomRowFor(in);
  EXPECT_EQ(at(route, kSystemsCombo).left, 8);
  EXPECT_EQ(at(route, kSystemsCombo).top, 539);
  EXPECT_EQ(at(route, kNormalMapMode).left, 133);
  EXPECT_EQ(at(route, kMapModeGroup).left, 128);
  EXPECT_EQ(at(route, kRangeCombo).left, 258);
  EXPECT_EQ(at(route, kListAllUnits).left, 258 + 5 - 4);
  EXPECT_EQ(at(route, kListAllUnits).bottom, 588);
  EXPECT_EQ(at(route, kFilterCombo).left, 258);
  EXPECT_TRUE(route.routeFilterSet);
  in.mappingEditOrView = true;
  // In mapping edit or view the filter combo moves to the area's left and the route flag is
  // cleared.
  const BottomRow edit = BottomRowFor(in);
  EXPECT_EQ(at(edit, kFilterCombo).left, 8);
  EXPECT_FALSE(edit.routeFilterSet);
  // The combos are 180 wide, with the first 3 from the right edge and the next 180 further left.
  // With false the first combo is 120 wide.
  const auto combos = RightCombos(800, 600, true);
  EXPECT_EQ(combos[0].rect.left, 800 - 3 - 180);
  EXPECT_EQ(combos[1].rect.left, 800 - 3 - 360);
  EXPECT_EQ(RightCombos(800, 600, false)[0].rect.Width(), 120);
}

// From these cases the three flags are radio, MODBUS and playback. Optional tabs follow the four
// fixed ones in the order Route, Playback, AutoMap, and an absent tab's position is -1.
TEST(TabViews, OptionalTabsOfEachKindOfSystem) {
  using Texts = std::vector<std::string>;
  EXPECT_EQ(TabTexts(InitialTabPositions()),
            (Texts{"System", "Mapping Edit", "Mapping View", "Direct Mapping View", "Route", "Playback"}));
  // A radio system that is not MODBUS, playback off.
  EXPECT_EQ(TabTexts(OptionalTabPositions(true, false, false)),
            (Texts{"System", "Mapping Edit", "Mapping View", "Direct Mapping View", "Route"}));
  // A two-wire MODBUS system with playback.
  const TabPositions twoWire = OptionalTabPositions(false, true, true);
  EXPECT_EQ(twoWire.playback, 4);
  EXPECT_EQ(twoWire.autoMap, 5);
  EXPECT_EQ(twoWire.route, -1);
  // A radio MODBUS system with playback.
  const TabPositions radio = OptionalTabPositions(true, true, true);
  EXPECT_EQ(radio.route, 4);
  EXPECT_EQ(radio.playback, 5);
  EXPECT_EQ(radio.autoMap, 6);
  EXPECT_EQ(TabTexts(radio).back(), "AutoMap");
  // A two-wire system on another bus: the four fixed tabs only.
  EXPECT_EQ(TabTexts(OptionalTabPositions(false, false, false)).size(), 4u);
}

TEST(TabViews, SelectionsMapToViewsInOrder) {
  const TabPositions radio = OptionalTabPositions(true, true, true);
  EXPECT_EQ(ViewOfSelection(radio, 0), EditorView::kSystem);
  EXPECT_EQ(ViewOfSelection(radio, 2), EditorView::kMappingView);
  EXPECT_EQ(ViewOfSelection(radio, 4), EditorView::kRoute);
  EXPECT_EQ(ViewOfSelection(radio, 5), EditorView::kPlayback);
  EXPECT_EQ(ViewOfSelection(radio, 6), EditorView::kAutoMap);
  // No tab selected is no view, although absent views also sit at -1.
  EXPECT_EQ(ViewOfSelection(OptionalTabPositions(false, false, false), -1), EditorView::kNone);
  EXPECT_EQ(ViewOfSelection(OptionalTabPositions(false, false, false), 4), EditorView::kNone);
  EXPECT_EQ(PositionOfView(radio, EditorView::kAutoMap), 6);
}

}  // namespace
