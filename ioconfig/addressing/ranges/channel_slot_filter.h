#pragma once
// The channel/slot filter of the Mapping Edit page (combo 1143), which
// narrows the address list to one IVC MUX channel or one Elgal slot.
#include <vector>

#include "ioconfig/addressing/connections.h"
#include "ioconfig/addressing/page_state.h"
#include "platform/cstring.h"

namespace ioconfig {

struct ChannelSlotFilter {
  bool visible = false;
  std::vector<CString> entries;
  int selection = -1;  // -1: nothing to select
};

// IVC MUX: "All channels" and "Channel n" for the catalogue's channels.
// ELGAL: "All slots" and "Slot n  <card type>" per slot of the system, with
// a blank before and after while the slot has points of the chosen range's
// kind and in parentheses otherwise. Hidden (but filled) while "Reverse
// view" is checked; hidden and empty for any other bus. The remembered
// position is selected while it lies within the entries, else the first.
ChannelSlotFilter FillChannelSlotFilter(const Connections& db, const MappingPageState& state);

}  // namespace ioconfig
