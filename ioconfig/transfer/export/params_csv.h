#pragma once
// "<system> IOParams.csv": every parameter of every I/O of a system, by unit
// name, card, I/O and insert order, with the card and I/O a linked
// parameter points to.
#include <string>

#include "ioconfig/addressing/connections.h"
#include "platform/cstring.h"

namespace ioconfig {

// The path written; "" with `problem` set when the file could not be
// written inside the folder.
std::string ExportParamsCsv(const Connections& db, const std::string& folder, int systemId, CString* problem);

}  // namespace ioconfig
