#pragma once
// BYTE_SHOW, the per-system flag of the scratch database that tells whether
// a MODBUS system uses the byte ranges (has a mapping between 20001 and
// 40000); the range combos offer them only then. These run on job worker
// threads and show nothing.
#include "ioconfig/addressing/connections.h"

namespace ioconfig {

// Rebuilds BYTE_SHOW: ShowByte 1 for every system with a MODBUS mapping in
// the byte ranges, no row for the others. One change: 0, or 1 when the
// table was left as it was.
int BuildByteShowTable(const Connections& db);

// Appends the row of one system (1 or 0) and returns its ShowByte; an older
// row of the system stays.
int AddByteShowRow(const Connections& db, int systemId);

// ShowByte of the system's first row; 0 when it has none.
int GetShowByte(const Connections& db, int systemId);

}  // namespace ioconfig
