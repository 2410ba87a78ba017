// The views of the editor's tab control (tab_views.h).
#include "ioconfig/editor/window/tab_views.h"

#include <utility>

namespace ioconfig {

// The defaults already place Route at 4 and Playback at 5, with AutoMap absent.
TabPositions InitialTabPositions() { return TabPositions(); }

// Route is 4 or absent, and Playback and AutoMap take the next free positions. Example: radio,
// MODBUS and playback give 4, 5, 6. MODBUS alone gives AutoMap 4. Playback and MODBUS without
// radio give Playback 4 and AutoMap 5.
TabPositions OptionalTabPositions(bool radioSystem, bool modbusBus, bool playback) {
  TabPositions p;
  p.route = radioSystem ? 4 : -1;
  p.playback = -1;
  p.autoMap = -1;
  if (modbusBus) p.autoMap = p.route >= 0 ? 5 : 4;
  if (playback) {
    p.playback = p.route >= 0 ? 5 : 4;
    if (modbusBus) p.autoMap = p.playback + 1;
  }
  return p;
}

std::vector<std::string> TabTexts(const TabPositions& p) {
  const std::pair<int, const char*> tabs[] = {
      {p.system, "System"}, {p.mappingEdit, "Mapping Edit"}, {p.mappingView, "Mapping View"},
      {p.directMappingView, "Direct Mapping View"}, {p.route, "Route"}, {p.playback, "Playback"},
      {p.autoMap, "AutoMap"}};
  std::vector<std::string> texts;
  // Scanning positions 0 to 6 drops absent (-1) tabs and puts the texts in position order.
  for (int position = 0; position < 7; ++position) {
    for (const auto& [at, text] : tabs) {
      if (at == position) texts.push_back(text);
    }
  }
  return texts;
}

EditorView ViewOfSelection(const TabPositions& p, int selection) {
  // Checking -1 first keeps a no-selection from matching an absent tab's -1.
  if (selection < 0) return EditorView::kNone;
  if (selection == p.system) return EditorView::kSystem;
  if (selection == p.mappingEdit) return EditorView::kMappingEdit;
  if (selection == p.playback) return EditorView::kPlayback;
  if (selection == p.mappingView) return EditorView::kMappingView;
  if (selection == p.route) return EditorView::kRoute;
  if (selection == p.directMappingView) return EditorView::kDirectMappingView;
  if (selection == p.autoMap) return EditorView::kAutoMap;
  return EditorView::kNone;
}

int PositionOfView(const TabPositions& p, EditorView view) {
  switch (view) {
    case EditorView::kSystem: return p.system;
    case EditorView::kMappingEdit: return p.mappingEdit;
    case EditorView::kPlayback: return p.playback;
    case EditorView::kMappingView: return p.mappingView;
    case EditorView::kRoute: return p.route;
    case EditorView::kDirectMappingView: return p.directMappingView;
    case EditorView::kAutoMap: return p.autoMap;
    case EditorView::kNone: break;
  }
  // kNone has no tab, so it gets -1, like an absent view.
  return -1;
}

}  // namespace ioconfig
