#pragma once
// Writing the I/O shown in the IO Configuration dialog back into the working
// copy: its name and description, and each list row mapped back from its
// shown form to the stored one (value or target, and description), in one
// transaction that also holds a serial array's block size and the unit's
// memory within their limits. A refusal or a failed statement undoes all of
// it and is reported (a box and a line in ErrorReports.txt).
#include <vector>

#include "ioconfig/params/io/param_rows.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

inline constexpr int kMaxBlockSize = 30;

struct SaveIoRequest {
  sqlite3* user = nullptr;  // working copy, catalogue attached as SysDB
  sqlite3* catalogue = nullptr;
  int unitId = 0;
  int cardId = 0;
  CString ioNumber;
  CString ioName;
  CString description;
  const std::vector<ParamRow>* rows = nullptr;
};

// The I/O of a number on the card (card 0: the unit's own I/Os); 0 when none.
int IoIdOfNumber(sqlite3* user, int unitId, int cardId, int ioNumber);

// True when the change was committed.
bool SaveIo(const SaveIoRequest& request);

}  // namespace ioconfig
