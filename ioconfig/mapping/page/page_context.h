#pragma once
// What the Mapping Edit and Playback operations work on: the list builders'
// context (connections, page state, the page as the builders see it), the
// tab the lists serve and whether the chosen system numbers its addresses
// by the v1 layout. The page fills it from its controls before each
// operation; tests fill it directly.
#include "ioconfig/addressing/lists/mapping_page_view.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {

// The tabs whose lists the page serves; the three lists belong to Mapping
// Edit, and the Playback and AutoMap tabs show tables of their own in them.
enum class PageTab { kMappingEdit, kPlayback, kAutoMap, kOther };

struct PageContext {
  MappingListContext lists;
  PageTab tab = PageTab::kMappingEdit;
  bool v1Compat = false;  // the chosen system's alias mode is the v1-compatible one

  const Connections& Db() const { return lists.db; }
  MappingPageState& State() const { return lists.state; }
  MappingPageView& View() const { return lists.view; }
  bool MappingEdit() const { return tab == PageTab::kMappingEdit; }
  bool DirectIo() const { return lists.state.IsSelected(RangeKind::kDirectIo); }
  bool Reverse() const { return lists.state.reverseView; }
  // The address columns show v1 addresses.
  bool V1View() const { return v1Compat && lists.state.v1AddressView; }
  CString Stem() const { return BusStem(lists.state.busType); }
};

}  // namespace ioconfig
