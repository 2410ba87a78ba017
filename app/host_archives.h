#pragma once
// The host's archives as the main dialog uses them: which archive the host
// keeps (its list), how the chosen one stands against the user database,
// and fetching it into the import file. By default the system loader's
// list, check and fetch (SystemCompiler::ListHostArchives, CheckHostArchive,
// FetchHostArchive) on the connected host, the fetch behind a progress box;
// tests put a scripted service in its place.
#include <string>

#include "sysdef/host/capture_reader.h"
#include "ui/dialog.h"

namespace sysdef {
class SystemCompiler;
}
namespace dialogs {
class BusyDlg;
}

namespace app {

constexpr int kArchiveListNotRead = -1;

class HostArchiveService {
public:
  virtual ~HostArchiveService() = default;
  // Reads the host's list and chooses the sound archive with the greatest
  // stamp (the model's hostArchiveIndex, -1 when the list held none): 0.
  // kArchiveListNotRead when no list was read (no v3 host, firmware before
  // the list, the request did not go out).
  virtual int ListHostArchives(sysdef::SystemCompiler& model) = 0;
  // The chosen archive against the user database: the comparison word,
  // stored in the model; 0 without a chosen archive, negative on failure.
  virtual int CheckHostArchive(sysdef::SystemCompiler& model) = 0;
  // Reads the chosen archive into the file: 1 on success; 0 no capture, -1
  // empty, -2 the file did not open, -3 extracting or -4 loading failed,
  // anything else could not fetch.
  virtual int FetchHostArchive(sysdef::SystemCompiler& model, const std::string& path) = 0;
};

// A capture read's progress on a modeless busy box (none: nothing shown).
class BusyCaptureProgress final : public sysdef::CaptureReadProgress {
public:
  explicit BusyCaptureProgress(dialogs::BusyDlg* box) : box_(box) {}
  void Start(const std::string& caption, const std::string& text, int steps) override;
  void Step() override;
  void Finish() override;

private:
  dialogs::BusyDlg* box_;
};

// The service in use; nullptr restores the default.
HostArchiveService& HostArchives();
void SetHostArchiveService(HostArchiveService* service);

// "<program folder>/CVimporthoststvz.TVZ".
std::string ImportArchiveFile();
// The text of a failed fetch ("Couldn't open TVZ file").
std::string FetchFailureText(int result);
// Fetches the host's chosen archive and queues its import; a failure shows
// its message under `parent`. True when the import was queued.
bool FetchAndQueueHostArchive(ui::Dialog* parent, sysdef::SystemCompiler& model, unsigned flags);

}  // namespace app
