#pragma once
// "reg_io_types.h": the register I/O types of the catalogue as a C header
// for the unit firmware's developers: enumerations, type aliases, macros and
// structures, then the reserved names, the register I/O type tables and the
// card tables as IO_/CARD_ macro lines the including code defines.
//
// No command of the program writes it: it is offered to the firmware build
// as this one function over a catalogue connection and a folder.
#include <string>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// A structure nested deeper than this is cut off, with a comment saying so,
// so that one that contains itself cannot nest without end.
constexpr int kMaxStructDepth = 8;

// Writes "<folder>/reg_io_types.h" from the catalogue connection; the path
// written, or "" with `problem` set when the file could not be made.
std::string GenerateRegIoTypesHeader(sqlite3* catalogue, const std::string& folder, CString* problem);

}  // namespace ioconfig
