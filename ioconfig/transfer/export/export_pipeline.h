#pragma once
// The export of one saved system: its configuration files (the generator),
// route file, mapping and parameter CSV files, Elgal texts and archive, the
// work folder then swapped into place as the version folder; and
// `EnsureTvzBackup`, which runs it for a version that has no archive yet.
#include <functional>
#include <string>

#include "ioconfig/addressing/connections.h"
#include "ioconfig/generator/worker_services.h"
#include "platform/cstring.h"

namespace ioconfig {

struct ExportSetup {
  Connections db;
  std::string systemsFolder;   // "<program folder>/Tavix_Systems"
  std::string userFolder;      // the temporary export database goes here
  std::string userFileName;    // named in the archive's first line
  GeneratorWorker* worker = nullptr;  // nullptr: boxes through the hook, no progress or cancel
  // The automation state belongs to the user-interface thread: the caller
  // copies it there before a job starts. Extracting a route table exports
  // the route file of a temporary system and deletes that system.
  bool routeExtraction = false;
  // The route file of the system into the folder (route/'s export, which
  // needs the window's boxes and systems combo).
  std::function<void(const CString& systemName, const CString& folder)> exportRoute;
  // The Elgal texts of an Elgal system; none when empty.
  std::function<void(const CString& systemName)> exportElgalTexts;
};

// The version folder; kThreadCanceled when the generation was cancelled;
// "" in route extraction, and "" after a generator error it has shown
// (nothing else is written then).
CString ExportSystemFiles(const ExportSetup& setup, const CString& systemName);

// Saving a system before its export; kThreadCanceled when cancelled.
using SaveSystemFn = std::function<CString(int systemId)>;

// When "<systems>/<name>/<stamp>" holds a .tvz archive: "" and nothing done.
// Otherwise the system is saved and exported; kThreadCanceled removes the
// version folder again when it is empty. The result of the export.
CString EnsureTvzBackup(const ExportSetup& setup, const SaveSystemFn& save, const CString& systemName,
                        const CString& stamp);

}  // namespace ioconfig
