#pragma once
// The middle and right lists of the address-first arrangement: for the
// address selected on the left, the parameters that occupy it
// (LIST3_FILTER) and those that may still be mapped there (LIST4_FILTER).
// Both are cut from two source tables that hold the whole system and are
// rebuilt only when the page marks them stale: every mapped parameter with
// its address (LIST3) and every mappable parameter (LIST4).
#include "ioconfig/addressing/lists/mapping_page_view.h"

struct sqlite3;

namespace ioconfig {

// LIST3: the system's mapped parameters with address, block size
// (Occupied), channel, access or native address by bus, in unit order. The
// middle list's redrawing is left off for the caller, which fills
// LIST3_FILTER next.
BuiltList BuildAddressParamList(const MappingListContext& ctx);

// LIST4: every mappable parameter of the system, whatever its access and
// data type; sets the right list's count.
BuiltList BuildUnmappedParamList(const MappingListContext& ctx);

// Adds to LIST3_FILTER the parameters the system has MODBUS-mapped at
// first .. first + count - 1 (none for a count below 1) and fills Bits.
int AddOccupantsInRange(sqlite3* scratch, int systemId, int first, int count);

// LIST3_FILTER for the left list's row `leftRow` (-1 none: the address reads
// as 0): the parameters mapped there or whose block covers it, on MODBUS
// also the bits and bytes that fold onto it (in the v1-compatible layout the
// other kinds' aliases of it).
BuiltList BuildOccupantsAtAddress(const MappingListContext& ctx, int leftRow);

// LIST4_FILTER for that row: the parameters of the range's width and access
// that may be mapped there, filtered and marked (Mapped).
BuiltList BuildMappableParamsAtAddress(const MappingListContext& ctx, int leftRow);

// What the IO-type filter rebuilds in this arrangement: LIST4 first when
// it is stale, then LIST4_FILTER.
BuiltList RefreshMappableParamsAtAddress(const MappingListContext& ctx, int leftRow);

// "Display ESN" changed: both cut lists take the order of the unit column.
int ReorderOccupantLists(sqlite3* scratch, bool displayEsn);

}  // namespace ioconfig
