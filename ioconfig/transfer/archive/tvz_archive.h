#pragma once
// A system's .TVZ archive on disk: written beside its configuration files
// from a copy of the system in a temporary export database, and restored
// into a database of its own under "RecoverDB files".
#include <string>

#include "ioconfig/generator/worker_services.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

struct TvzExportSetup {
  sqlite3* user = nullptr;       // the working copy, with MemDB and SysDB attached
  sqlite3* catalogue = nullptr;
  std::string userFolder;        // where the temporary export database is made
  std::string userFileName;      // line 1 of the text
  GeneratorWorker* worker = nullptr;  // nullptr: boxes through the hook, no progress
};

// Writes "<folder>/<safe system name>.TVZ"; the path written, or "" after a
// failure that was reported (a box through the worker).
std::string ExportSystemTvz(const TvzExportSetup& setup, const std::string& folder, int systemId);

struct TvzRecoverRequest {
  std::string archivePath;
  std::string programFolder;  // the database goes to <it>/Tavix_Systems/RecoverDB files
  std::string systemName;     // names the restored database
  bool anySystem = false;     // report the first system, not the first one marked active
};

struct TvzRecovered {
  CString systemName;
  CString modifyStamp;  // "%Y%m%d_%H%M%S", local time
  std::string databasePath;
};

// 1 when the database was restored, else 0 after a box ("Error importing
// TVZ system in database" with the reason, or a folder that could not be
// made).
int RecoverTvz(const TvzRecoverRequest& request, TvzRecovered* out);

}  // namespace ioconfig
