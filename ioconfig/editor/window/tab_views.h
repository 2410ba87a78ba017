#pragma once
// The views of the editor's tab control: which optional tabs a system has
// and at which positions, and which view a tab selection stands for.
#include <string>
#include <vector>

namespace ioconfig {

enum class EditorView { kNone, kSystem, kMappingEdit, kPlayback, kMappingView, kRoute, kDirectMappingView, kAutoMap };

// Position of each view's tab in the tab control; -1 when it is absent.
struct TabPositions {
  int system = 0;
  int mappingEdit = 1;
  int mappingView = 2;
  int directMappingView = 3;
  int route = 4;
  int playback = 5;
  int autoMap = -1;
};

// The positions when the dialog starts: the six tabs, no AutoMap.
TabPositions InitialTabPositions();

// The optional tabs of a system: Route for radio systems, Playback when the
// system supports playback, AutoMap for MODBUS systems, after the four fixed
// tabs in that order.
TabPositions OptionalTabPositions(bool radioSystem, bool modbusBus, bool playback);

// The tab texts in position order.
std::vector<std::string> TabTexts(const TabPositions& positions);

// The view a selection stands for, compared in the order System, Mapping
// Edit, Playback, Mapping View, Route, Direct Mapping View, AutoMap; no tab
// selected (-1) or a position no view has is kNone.
EditorView ViewOfSelection(const TabPositions& positions, int selection);

// The tab position of a view; -1 when absent.
int PositionOfView(const TabPositions& positions, EditorView view);

}  // namespace ioconfig
