#pragma once
// Occupancy of the address lists: for every address of the chosen range,
// whether it is free (NULL), taken by a mapped parameter ('M') or covered by
// a multi-address parameter that starts lower down ('B' and the position in
// its span, counted from 1 on MODBUS and from 0 on ELGAL). Marking is
// recomputed from the working copy's map tables whenever a list is built;
// nothing of it is stored.
#include <functional>

#include "ioconfig/addressing/connections.h"
#include "ioconfig/addressing/page_state.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// The parameters that take a block of addresses, with their size in bytes.
struct BlockParam {
  const char* name;
  int bytes;
};
inline constexpr BlockParam kBlockParams[] = {
    {"drilldown", 76}, {"bitmap_sizes", 10}, {"avail_units", 32}, {"ZerulTable", 64}};

// The size in bytes of a parameter of that exact name; 0 for a one-address one.
int BlockParamBytes(const CString& paramName);
// How many addresses of a range of the width ("BIT", "BYTE", "WORD") a block
// of that many bytes spans.
int BlockSpanOnWidth(int bytes, const CString& width);

// Fills Occupied of the address table (on the scratch connection) for the
// range chosen in the state and the state's system, by the rule of its bus:
// MODBUS (or its v1-compatible layout), IVC, ELGAL or the Parallel
// Controller; a table of an unknown bus is left as it is. MODBUS and IVC
// marking also add the mapped addresses as rows of their own and drop the
// free rows they stand for; the table ends in address order (ELGAL: native
// address order). One change: 0, or 1 when the table was left unchanged.
int MarkOccupancy(const Connections& db, const MappingPageState& state, const CString& table);

// Marks the span of every block whose size in bytes the table's Occupied
// holds (rows chosen by the condition), from the highest address down so a
// block that starts lower and covers a higher one wins: a .. a + span(size)
// - 1 become 'B1', 'B2', ... A 'B' mark reads as size 0 and spans nothing.
// False when a statement failed.
bool SpanBlockSizes(sqlite3* scratch, const CString& table, const char* condition,
                    const std::function<int(int bytes)>& span);

// The MODBUS rule outside the v1-compatible layout.
int MarkModbusOccupancy(const Connections& db, const MappingPageState& state, const CString& table);

// The MODBUS alias step: removes from the table the addresses that the
// system's mappings outside lo..hi take through the alias mode (a range
// sharing its MODBUS addresses with the chosen one).
int RemoveAliasOverlaps(sqlite3* scratch, const MappingPageState& state, int lo, int hi, const CString& table,
                        const CString& width);

// Turns the block sizes left in Occupied into spans: with factor 1 an
// Occupied of 1 becomes 'M' first; every other size n at address a marks
// a .. a + n * factor - 1 as 'B1', 'B2', ...
int MarkBlockSpans(sqlite3* scratch, const CString& table, int factor);

// The MODBUS rule in the v1-compatible layout, where one register block is
// reached through the bit, byte and word aliases of the catalogue.
int CompatMarkOccupancy(const Connections& db, const MappingPageState& state, const CString& table);

}  // namespace ioconfig
