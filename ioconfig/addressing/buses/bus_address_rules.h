#pragma once
// The rules that give each native address of a list table its number on the
// system's bus (the MODBUS column: a MODBUS address, or an IVC or parallel
// point number). Each rule updates the table in place on the connection
// given, as one change: a statement that fails leaves the table as it was.
// Table names are the program's own; any other text is refused.
#include "ioconfig/addressing/page_state.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// Fills MODBUS of a MODBUS list table from ADDR (rows whose ADDR is a text
// keep theirs). Bits and word outputs keep their number, word inputs become
// input registers 30001.., and the byte ranges follow the alias start of
// BYTE_W: as bits (the first 1250 bytes of each range, 8 coils each) for
// the spaces 0 and 1, two to a register for the spaces 4 and 5, no number
// otherwise. 0, or 1 when the table was left unchanged.
int ComputeNativeModbus(sqlite3* db, const MappingPageState& state, const CString& table);
// The same rule as an SQL expression over the ADDR (a number) of the row at
// hand: its MODBUS address, NULL where it has none.
CString NativeModbusSql(const MappingPageState& state);

// Fills MODBUS of an IVC or parallel table with the controller's point
// number. muxOrParallel: IVC MUX and the Parallel Controller (channel blocks
// folded onto 1..256); otherwise IVC PRO and IVC 64 (inputs kept 768 higher).
int ComputeIvcAddress(sqlite3* db, const CString& table, bool muxOrParallel);

// Sets the IO-type filter of every bus range to the bus's default: the
// Parallel Controller filters its outputs to DO 'desired' and its inputs to
// DI 'value'; every other bus shows every type of the six bus ranges.
void ResetIoFilterForBus(MappingPageState& state);

}  // namespace ioconfig
