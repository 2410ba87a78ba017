#pragma once
// The configuration-file generator: one saved system written as its whole
// file set into "<Tavix_Systems>/<system>/<stamp>_TEMP", which the export
// swaps into place as the version folder afterwards.
#include <string>

#include "ioconfig/addressing/connections.h"
#include "ioconfig/generator/worker_services.h"
#include "ioconfig/jobs/job_codes.h"
#include "platform/cstring.h"

namespace ioconfig {

// The version folder's write check, a seam so that tests can make it fail.
class VersionFolderAccess {
public:
  virtual ~VersionFolderAccess() = default;
  // Gives the owner write permission; false when that cannot be done.
  virtual bool GrantWrite(const std::string& folder);
  // Renames the folder onto itself; 0, or the system's error number.
  virtual int RenameOntoItself(const std::string& folder);
};

struct GeneratorSetup {
  Connections db;               // user: the working copy being saved
  std::string systemsFolder;    // "<program folder>/Tavix_Systems"
  GeneratorWorker* worker = nullptr;         // nullptr: boxes through the hook, no progress or cancel
  VersionFolderAccess* access = nullptr;     // nullptr: the file system itself
};

// The work folder (ending in "_TEMP") once every file is written; "" after an
// error that was shown; kThreadCanceled when the user cancelled between two
// unit files or at the write-check question (the work folder is gone then).
CString GenerateSystemFiles(const GeneratorSetup& setup, const CString& systemName);

// The systems folder of the program folder.
std::string SystemsFolder();

}  // namespace ioconfig
