#pragma once
// Where a native address can be reached in each of the four MODBUS tables
// that share its alias space: the register columns BIT_W (coils from 1),
// BIT_R (discrete inputs from 10001), WORD_W (holding registers from 40001)
// and WORD_R (input registers from 30001) of a mapping table. A row covering
// several bits of a bit table shows the range "n - m".
#include "ioconfig/addressing/page_state.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// Fills the register columns of the rows of the table whose ADDR lies in the
// native range first..last of the given width in bits (1, 8 or 16), placed
// at the range's alias start; the columns' own alias starts come from the
// page state. A column whose table starts after this range's start covers
// no more rows than the table has numbers. One change: 0, or 1 when the
// table was left unchanged.
int SetModbusRegisterColumns(sqlite3* scratch, const MappingPageState& state, int first, int last, int aliasStart,
                             int width, const CString& table);

}  // namespace ioconfig
