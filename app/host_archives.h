#pragma once
// The host's archives as the main dialog uses them: which archive the host
// keeps (its list), how the chosen one stands against the user database,
// and fetching it into the import file. The list and the fetch belong to the
// system loader (SystemCompiler::ListHostArchives, FetchHostArchive), but its
// list answers -1 both when no listing was read and when the listing held no
// sound archive, which the capture decision must tell apart; until it does,
// the default service reads no list and fetches nothing, and says so in the
// debug log. Tests put a scripted service in its place.
#include <string>

#include "ui/dialog.h"

namespace sysdef {
class SystemCompiler;
}

namespace app {

class HostArchiveService {
public:
  virtual ~HostArchiveService() = default;
  // Chooses the host archive with the greatest stamp (hostArchiveIndex, -1
  // none); negative when the list was not read.
  virtual int ListHostArchives(sysdef::SystemCompiler& model) = 0;
  // The chosen archive against the user database: the comparison word,
  // stored in the model; 0 without a chosen archive, negative on failure.
  virtual int CheckHostArchive(sysdef::SystemCompiler& model) = 0;
  // Reads the chosen archive into the file: 1 on success; 0 no capture, -1
  // empty, -2 the file did not open, -3 extracting or -4 loading failed,
  // anything else could not fetch.
  virtual int FetchHostArchive(sysdef::SystemCompiler& model, const std::string& path) = 0;
};

// The service in use; nullptr restores the default.
HostArchiveService& HostArchives();
void SetHostArchiveService(HostArchiveService* service);

// The chosen archive of the model against the user database; used by the
// default service and by scripted ones that only script the list.
int CompareChosenArchive(sysdef::SystemCompiler& model);

// "<program folder>/CVimporthoststvz.TVZ".
std::string ImportArchiveFile();
// The text of a failed fetch ("Couldn't open TVZ file").
std::string FetchFailureText(int result);
// Starts the archive import sequence (mode 4 with the flags, the chosen
// archive entry as its data, the host's model edited and reloaded).
int QueueArchiveImport(sysdef::SystemCompiler& model, const std::string& file, unsigned flags);
// Fetches the host's chosen archive and queues its import; a failure shows
// its message under `parent`. True when the import was queued.
bool FetchAndQueueHostArchive(ui::Dialog* parent, sysdef::SystemCompiler& model, unsigned flags);

}  // namespace app
