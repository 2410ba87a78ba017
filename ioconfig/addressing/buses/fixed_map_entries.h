#pragma once
// Parameters that take a fixed bus address instead of a free one: the block
// parameters drilldown and avail_units, whose place depends on the bus and
// the MODBUS alias mode, and any_error, placed where a host transcript says.
// Also the lookup of an address by its display name.
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

constexpr int kV1DrilldownAddress = 40705;
constexpr int kV1AvailUnitsAddress = 40481;
constexpr int kIvcDrilldownAddress = 65535;

// Replaces the map rows of the system's first parameter of that name in its
// bus's map table with one row (IOParamID, 'W', address), or with none for
// address 0; one change. 0 done or the system has no such parameter; 1 the
// bus is unknown or the change failed (nothing changed).
int MapFixedParam(sqlite3* user, int systemId, const CString& paramName, int address);

// drilldown at 40705 and avail_units at 40481 for a MODBUS system in the
// v1-compatible mode, drilldown at 65535 on an IVC bus, no map row in every
// other case; one change.
int MapFixedBlockParams(sqlite3* user, int systemId, int mode, int v1CompatMode);

// any_error at the address, or no map row for 0.
int MapAnyErrorParam(sqlite3* user, int systemId, int address);

// The address of the row named `name` in a scratch table, or in the IVC MUX
// address list when the table names "UserDB" (its addresses are absolute:
// see README); `access` gets the row's access. 0, access untouched, when no
// row has the name.
int FindAddressByName(sqlite3* scratch, const CString& table, const CString& name, CString& access);

}  // namespace ioconfig
