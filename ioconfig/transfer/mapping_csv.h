#pragma once
// "<system> Map by addr.csv" and "<system> Map by unit.csv": the bus
// mapping of a system, one row per mapped parameter, for the people who
// configure the outside controller.
#include <string>

#include "ioconfig/addressing/connections.h"
#include "platform/cstring.h"

namespace ioconfig {

// Least form: writes neither file yet.
void ExportMappingCsv(const Connections& db, const std::string& folder, int systemId, CString* problem);

}  // namespace ioconfig
