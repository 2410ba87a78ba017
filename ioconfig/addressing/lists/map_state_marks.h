#pragma once
// The map-state marks of a parameter list: 'x' stored as "Do not map"
// (address 0), 'M' mapped on the bus (the parameter's first map row
// decides), then ',T' when a script parameter targets it and ',DIO' when it
// is an end of a direct link (the driven output on an output range, the
// controlling input on an input range); NULL for none.
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// Status of LIST2 (the parameter list of the parameter-first arrangement).
int MarkParamListStatus(sqlite3* scratch, const CString& busType, char access);
// Mapped of LIST4_FILTER (the parameters that may be mapped at an address).
int MarkMappedFlags(sqlite3* scratch, const CString& busType, char access);

}  // namespace ioconfig
