#pragma once
// The device lines of direct I/O links in a unit's configuration file:
// "IOPLNK( <IO number - 1>, <parameter>, <link number> )" for every linked
// parameter of an I/O, the input's and each output's line of one link
// carrying the same number. The number is the position of the link's input
// parameter in the generation's third integer value list (configdb/
// value_list.h), which the configuration-file writer empties first.
#include <cstdio>
#include <map>
#include <tuple>
#include <vector>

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

// The lines of every linked parameter of ParamList (built for the system
// being written) and the working copy's links, read with one statement on
// the scratch connection; a writer makes it once and asks it for each I/O.
class DirectLinkLineSource {
public:
  explicit DirectLinkLineSource(sqlite3* scratch);

  // Writes, with CR LF, the lines of the I/O `ioNumber` of the unit's card,
  // numbering each link as it is first met. When the links could not be
  // read, nothing is written and the result says why.
  DirectLinkLines Write(std::FILE* file, int cardId, int unitId, int ioNumber) const;

private:
  struct Line {
    int source = 0;  // the link's input parameter
    CString text;    // "IOPLNK( <IO number - 1>, <parameter>, "
  };
  DirectLinkLines read_;
  // By card, unit and I/O number; in link and text order.
  std::map<std::tuple<int, int, int>, std::vector<Line>> lines_;
};

// One I/O's lines, the links read for it alone.
DirectLinkLines WriteDirectLinkLines(sqlite3* scratch, std::FILE* file, int cardId, int unitId, int ioNumber);

}  // namespace ioconfig
