#pragma once
// The device lines of direct I/O links in a unit's configuration file:
// "IOPLNK( <IO number - 1>, <parameter>, <link number> )" for every linked
// parameter of an I/O, the input's and each output's line of one link
// carrying the same number. The number is the position of the link's input
// parameter in the generation's third integer value list (configdb/
// value_list.h), which the configuration-file writer empties first.
#include <cstdio>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

struct DirectLinkLines {
  int written = 0;
  // The statement could not be read: it and the database's message, for
  // the job's message box. No line was written.
  bool failed = false;
  CString statement;
  CString error;
};

// Writes, with CR LF, the lines of the I/O `ioNumber` of the unit's card, from
// ParamList (built for the unit's system) and the working copy's links, on
// the scratch connection.
DirectLinkLines WriteDirectLinkLines(sqlite3* scratch, std::FILE* file, int cardId, int unitId, int ioNumber);

}  // namespace ioconfig
