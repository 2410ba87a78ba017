#pragma once
// The manifest: a text report of a system's bit addresses on its bus and of
// where each DI value and DO desired of every unit is mapped, for the people
// who wire the outside controller.
#include <string>

#include "ioconfig/addressing/connections.h"
#include "platform/cstring.h"

namespace ioconfig {

struct ManifestRequest {
  Connections db;
  std::string folder;   // the program folder
  CString systemName;   // as the system selector shows it
  CString busType;      // the bus the editor shows, for example "IVC MUX"
  int count = 2560;     // the bit lists stop after this many addresses
  std::string date;     // "%Y%m%d", part of the file name
};

// Writes "<system>_<date>.TXT" into the folder; the path written, or "" with
// `problem` saying which file could not be made.
std::string WriteManifest(const ManifestRequest& request, CString* problem);

}  // namespace ioconfig
