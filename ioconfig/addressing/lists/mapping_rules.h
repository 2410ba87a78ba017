#pragma once
// Small rules of the mapping lists that several builders share.
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// The bus type is MODBUS (letter case ignored).
bool IsModbusSystem(const CString& busType);

// The system already maps an avail_units parameter (only one may be).
// False for an unknown bus.
bool HasAvailUnitsMapped(sqlite3* user, const CString& busType, int systemId);

// A CRTU DI point takes only DI 'value' parameters. Parameter-first: unless
// the left list's row `leftRow` (from 0) is a DI 'value' parameter, the
// CRTU DI points leave the free-address list LIST4. Address-first: when
// that row is a CRTU DI point, every other parameter leaves LIST4_FILTER.
int ApplyCrtuInputRule(sqlite3* scratch, bool parameterFirst, int leftRow);

}  // namespace ioconfig
