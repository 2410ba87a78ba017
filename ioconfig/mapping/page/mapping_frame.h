#pragma once
// What the Mapping Edit and Playback pages need of the configuration tool's
// window: its controls, its connections, the tab shown, the bus and byte
// ranges of the system being edited, and the frame's own operations they
// call (tabs, layout, the Mapping View, the IO Configuration dialog, the
// route planner, the Elgal cards dialog). The window implements it.
#include "ioconfig/addressing/connections.h"
#include "ioconfig/addressing/buses/elgal_cards_command.h"
#include "platform/cstring.h"

namespace ui {
class Dialog;
}

namespace ioconfig {

enum class FrameTab { kSystem, kMappingEdit, kMappingView, kDirectMappingView, kRoute, kPlayback, kAutoMap, kNone };

// What the IO Configuration dialog reports when it closes.
struct IoConfigurationResult {
  bool ioChanged = false;
  bool templatesChanged = false;
};

class MappingFrame {
public:
  virtual ~MappingFrame() = default;
  virtual ui::Dialog& Window() = 0;
  virtual Connections Db() = 0;
  virtual FrameTab CurrentTab() = 0;
  // The bus of the system of the tree item selected last ("" at the root).
  virtual CString CurrentBusType() = 0;
  // Byte ranges are offered for the system being edited.
  virtual bool ShowByteRanges() = 0;
  // The catalogue's alias mode that is the v1-compatible one.
  virtual int V1CompatMode() = 0;
  // The system of the selected tree item; "" at the root.
  virtual CString SelectedTreeSystem() = 0;
  virtual void RebuildOptionalTabs(int systemId) = 0;
  virtual void LayoutControls() = 0;
  // The Mapping View: emptied so that it is rebuilt when next shown; built
  // again; put in the order its "Sort by" box asks for.
  virtual void ClearMappingView() = 0;
  virtual void BuildMappingView() = 0;
  virtual void SortMappingView() = 0;
  // Runs the IO Configuration dialog on an I/O of a unit's card.
  virtual IoConfigurationResult RunIoConfiguration(int unitId, int cardId, int ioId) = 0;
  // The route planner after the system's optimisation choice changed or
  // was chosen again: the routes, their cycle summary and the child list.
  virtual void ReplanRoutes(int systemId) = 0;
  // The route cycle combo's selection changed on the Route tab.
  virtual void RouteCycleChanged() {}
  virtual ElgalCardsDialog& ElgalCards() = 0;
  // Shows or hides the AutoMap panel (its order buttons only while list
  // 1123 has a selection).
  virtual void ShowAutoMapControls(bool /*show*/) {}
};

}  // namespace ioconfig
