#pragma once
// "<system> Map by addr.csv" and "<system> Map by unit.csv": the bus
// mapping of a system, one row per mapped parameter, for the people who
// configure the outside controller. The rows are gathered in MapExport on
// the scratch connection (user database attached as UserDB, catalogue as
// SysDB), with the addresses as the controller sees them.
#include <string>

#include "ioconfig/addressing/connections.h"
#include "platform/cstring.h"

namespace ioconfig {

// Builds MapExport from the working copy, writes both files into the folder
// and drops the table. `problem` names what could not be written (a file
// name that leaves the folder, a file that cannot be created, a statement
// that failed: its columns stay empty and the files are written all the same).
void ExportMappingCsv(const Connections& db, const std::string& folder, int systemId, CString* problem);

// Whether the files start each line with the native address: always for a
// bus other than MODBUS; for MODBUS only when the system maps something in
// the byte ranges (whose controller numbers alone would not say where).
bool MappingShowsNativeAddress(const Connections& db, int systemId);

}  // namespace ioconfig
