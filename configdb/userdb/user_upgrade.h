#pragma once
// Version steps that bring a user database written by an older program up to
// version 1.12, recorded as DBHistory rows, and the clean-ups that run after
// them on every preparation. Each step runs in its own transaction, so a
// failure leaves the file as it was before the step and the step runs again
// at the next preparation.
#include "platform/cstring.h"

struct sqlite3;

namespace configdb {

struct UpgradeContext {
  sqlite3* user = nullptr;       // with the catalogue attached as SysDB and the working copy built
  sqlite3* catalogue = nullptr;
  bool childFlag = false;        // the child editing database is the current one
  CString* childSystem = nullptr;  // cleared when a step rolls back
  CString programVersion;        // written into DBHistory.CorvaneVersion
  bool exportAllOnSave = false;  // set when cards were upgraded: the next save exports every system
  int failedSteps = 0;           // steps rolled back in this run
};

void UpgradeUserDb(UpgradeContext& context);

}  // namespace configdb
