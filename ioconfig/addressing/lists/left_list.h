#pragma once
// The left list of the Mapping Edit page (LIST2): the addresses of the
// chosen range (address-first arrangement) or the system's parameters that
// can be mapped on it (parameter-first, "Reverse view" checked).
#include "ioconfig/addressing/lists/mapping_page_view.h"

namespace ioconfig {

// Rebuilds the left list for the tab, range and arrangement and empties the
// other two; on the "Direct IO" range and on other tabs the link lists
// build it. The left list as built here (its table's count otherwise).
BuiltList RebuildMappingLists(const MappingListContext& ctx, LinkListBuilders& links);

// LIST2 as the parameters of the chosen range, with their map states,
// filtered by the IO-type filter and the supported-parameter filter, in
// unit, card, I/O and parameter order.
BuiltList BuildMappableParamList(const MappingListContext& ctx);

// LIST2 as the addresses of the chosen range (narrowed to the chosen IVC MUX
// channel or Elgal slot) with their occupancy.
BuiltList BuildAddressList(const MappingListContext& ctx);

}  // namespace ioconfig
