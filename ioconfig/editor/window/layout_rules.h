#pragma once
// Where the configuration tool's controls go, as pure functions of the
// client size and the view: the button row, the tab control and its view
// area, the three mapping lists and their widths, the status text in the tab
// row, the AutoMap panel's shift and the bottom row of options. Rectangles
// are client pixels; combo boxes are given the height of their dropped list
// (80), which the window turns into a combo's own height.
#include <array>
#include <vector>

#include "ui/types.h"

namespace ioconfig {

constexpr int kComboDropHeight = 80;

struct PlacedControl {
  int id;
  ui::Rect rect;
};

inline ui::Rect RectAt(int x, int y, int w, int h) { return ui::Rect{x, y, x + w, y + h}; }

// Load, Merge, Save, button 1000 and Exit, in that order.
std::array<PlacedControl, 5> ButtonRow(int width, int height);
ui::Rect TabControlRect(int width, int height);
// The tab control shrunk by 4 on three sides and by 24 at the top.
ui::Rect ViewArea(int width, int height);
ui::Rect SplitterRect(const ui::Rect& area, int routeTreeWidth);

struct ListWidthCase {
  bool directIo = false;     // the range chosen is "Direct IO"
  bool reverseView = false;  // "Reverse view" ticked
  bool playbackView = false;
  bool modbusBus = true;
  bool v1Address = false;    // the address kind chosen reads "v1 Address"
};
struct ListWidths {
  int left = 0;
  int middle = 0;
  int right = 0;
};
// Widths of the three mapping lists over an area of that width.
ListWidths MappingListWidths(int areaWidth, const ListWidthCase& c);

struct MappingListPlaces {
  ui::Rect left, middle, right, map, unmap, io;
};
MappingListPlaces MappingListPlacesFor(const ui::Rect& area, const ListWidths& widths);

// The big status text in the tab row, right of the last tab.
ui::Rect StatusTextRect(int lastTabRight, const ui::Rect& area);

// The AutoMap panel: its width P, the list's width and the shift that brings
// the panel to the right edge of the area (0 once it is there).
struct AutoMapPanel {
  int panelWidth = 0;
  int listWidth = 0;
  int shift = 0;
};
AutoMapPanel AutoMapPanelFor(const ui::Rect& area, int groupLeft, int groupWidth);

// The bottom row (options under the lists), placed whenever the view or the
// client height changed. The map-mode radios and their group are governed
// by the view; the rest keep their visibility.
struct BottomRowInput {
  int width = 0;
  int height = 0;
  ui::Rect area;
  bool mappingEditOrView = false;  // Mapping Edit and Mapping View keep the filter combo at the left
  ui::Rect listAllUnits;           // size of the "List All Units" picture button
  ui::Rect routeStatus;            // size of the route status picture
};
struct BottomRow {
  std::vector<PlacedControl> controls;
  ui::Point editFilterPos;
  ui::Point routeFilterPos;  // kept unless set: only outside Mapping Edit and Mapping View
  bool routeFilterSet = false;
};
BottomRow BottomRowFor(const BottomRowInput& in);

// The two right-hand combos of the bottom row (wider in the Route view).
std::array<PlacedControl, 2> RightCombos(int width, int height, bool routeView);

}  // namespace ioconfig
