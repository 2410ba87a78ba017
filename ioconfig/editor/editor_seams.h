#pragma once
// What the configuration tool's frame needs of the features that fill its
// views, as interfaces those features implement. Until they do, the least
// forms made here give every view its column headings and no rows, so that
// the frame's switching and layout work on every tab.
#include <memory>

#include "ioconfig/editor/tree_identity.h"
#include "platform/cstring.h"

namespace ioconfig {

class IoConfigDlg;

// Waits for the bus address model's list pages and the mapping workspace:
// the three mapping lists of Mapping Edit, Playback and AutoMap, the
// Mapping View and the Direct Mapping View in list 1004, the range and
// channel combos, and the first mapped row of a tree item.
class MappingPages {
public:
  virtual ~MappingPages() = default;
  virtual void ResetMappingEditLists() = 0;
  virtual void SetupPlaybackPage() = 0;
  virtual void SetupMappingViewColumns() = 0;
  virtual void BuildMappingView() = 0;
  virtual void SortMappingView() = 0;
  virtual void SetupDirectMappingColumns() = 0;
  virtual void RefreshDirectMappingView() = 0;
  virtual void SetupAutoMapColumns() = 0;
  virtual void BuildAutoMapGroups(const CString& busName) = 0;
  // Empties the Mapping View (list 1004 and LIST1) so that it is rebuilt
  // when next shown.
  virtual void ClearMappingView() = 0;
  // Refills the address-range combo for the current bus ("(Full Range)"
  // first); the name is the system an edit renamed, or "".
  virtual void FillAddressRangeCombo(const CString& systemName) = 0;
  virtual void FillChannelSlotFilter() = 0;
  // Refills the address-kind combo; with allKinds every kind is offered.
  virtual void SetAddressColumnHeader(bool allKinds) = 0;
  // The Mapping View row of the lowest mapped address of the item; -1 none.
  virtual int FindFirstMappedRow(const ItemPath& item) = 0;
  // The current mapping tab's lists again (after the keys settled).
  virtual void RefreshMappingPage() = 0;
  virtual void ResetIoFilterForBus() = 0;
  // The view switch: the lists are built afresh for the next view.
  virtual void ForgetBuiltLists() = 0;
  // Leaving a system or the tool: every mapping list is rebuilt when next shown.
  virtual void RequestListRebuild() = 0;
  // Tree commands: "Playback Support" of the selected item's system, "Config
  // Elgal Cards" of a system, and the playback links a change of bus type
  // drops.
  virtual void OnPlaybackSupport() {}
  virtual void OnConfigElgalCards(int /*systemId*/) {}
  virtual void ClearSystemPlayback(int /*systemId*/) {}
  // Stores the system's AutoMap settings before a save.
  virtual void SaveAutoMapSettings(int /*systemId*/) {}
};

// Waits for route planning: the Route tab's unit list, route tree, cycle
// summary and optimisation.
class RoutePage {
public:
  virtual ~RoutePage() = default;
  virtual void RefreshRouteTab(bool rebuild) = 0;
  virtual int OptimiseRoute(int systemId) = 0;
  virtual void ShowRouteCycleStatus() = 0;
  virtual void RefreshRouteChildList() = 0;
  virtual void FillOptimiseCombo() = 0;
};

std::unique_ptr<MappingPages> MakeLeastMappingPages(IoConfigDlg& dialog);
std::unique_ptr<RoutePage> MakeLeastRoutePage(IoConfigDlg& dialog);

}  // namespace ioconfig
