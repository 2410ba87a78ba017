#pragma once
// Which parameters the firmware of their unit supports. Each unit runs a
// firmware release, which supports one version of each card and so one set
// of parameters for each I/O; ParamList (a scratch table) records for every
// parameter of one system whether it is supported ('Yes' in Available). The
// mapping lists hide or mark unsupported parameters with it; the
// configuration-file writer writes only supported ones.
#include "ioconfig/addressing/page_state.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// Builds ParamList for the system from the user database (attached as
// UserDB) and the catalogue (SysDB), always. One change: 0, or 1 when the
// table was left as it was.
int BuildParamSupportTable(sqlite3* scratch, int systemId);

// Builds ParamList only when it does not describe the system as it is now:
// another system, or a unit, card, I/O, firmware or parameter of it changed
// since the last build. The rows are those of a build.
int EnsureParamSupportTable(sqlite3* scratch, int systemId);

// The parameter of the system is supported by its unit's firmware.
bool IsParamSupported(sqlite3* scratch, int systemId, int ioParamId);

// Gives a list table with a ParamID column its Available column: 'Yes' for
// supported parameters. With "Supported Params" checked, or hidden, the
// unsupported rows go.
int ApplySupportedParamFilter(sqlite3* scratch, const MappingPageState& state, const CString& table, int systemId);

}  // namespace ioconfig
