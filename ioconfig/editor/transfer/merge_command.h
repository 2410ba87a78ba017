#pragma once
// The rules of the "Merge" command: which two systems may be merged, which
// is the reference and which the subsidiary, and whether the user may swap
// them. Plain code over the working copy; the window shows the refusal or
// runs the Merge dialog.
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

struct MergeChoice {
  // Not empty: the message box to show ("Invalid"); nothing else holds.
  CString refusal;
  CString reference;
  CString subsidiary;
  bool swapAllowed = false;
};

// `selected`: the names of the selected rows of the systems list, in row order.
MergeChoice ChooseMergeSystems(sqlite3* db, const std::vector<CString>& selected);

// The mapped parameters of a system as the command counts them: those of its
// bus's mapped-I/O view; a missing view counts 0.
int CountMergeMappings(sqlite3* db, int systemId, const CString& busType);

}  // namespace ioconfig
