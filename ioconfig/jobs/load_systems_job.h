#pragma once
// The load job ("Loading Systems"), run once when the configuration tool
// opens: prepares the opened user database, builds its bus address lists on
// the job's own thread, names the database in the caption, counts its
// systems, rebuilds the byte-range and Elgal point tables and starts the
// dialog's poll timer; its end message carries 0, or 1 when the user
// database is not open.
#include <functional>

#include "platform/cstring.h"

namespace configdb {
class AddressListRunner;
class DbConnectionSet;
}  // namespace configdb

namespace ioconfig {

class JobRunner;

struct LoadJobParams {
  CString folder;        // of the user database
  CString fileName;      // of the user database
  int openStatus = 0;    // 0 when the user database was opened, else the failure of opening it
  // Written by the worker, read once the job has ended.
  int systemCount = 0;
  int pollTimer = 0;     // the id the poll timer was granted
  bool exportAllOnSave = false;  // the upgrade changed cards: the next save exports every system
  int result = 0;
};

// What the worker uses of the dialog that runs it.
struct LoadJobContext {
  configdb::DbConnectionSet* set = nullptr;
  configdb::AddressListRunner* builder = nullptr;
  JobRunner* runner = nullptr;
  int loadButtonId = 0;   // enabled when the database did not open
  int pollTimerId = 1;    // asked for, 100 ms
  // Renames back the systems an interrupted edit left under temporary names.
  std::function<void()> restoreAutoRenamedSystems;
};

// The worker's body: every step of the job, then the end message
// kWmJobLoaded with the result as its last act.
void RunLoadSystemsWorker(const LoadJobContext& context, LoadJobParams& params);

}  // namespace ioconfig
