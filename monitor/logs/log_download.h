#pragma once
// One download run: the files prepared for it, the worker that fetches the
// new pages into the per-run and temporary files, and the rotation that
// makes the temporary file the master once the run has ended. A failed or
// aborted run never touches the master: only the temporary file grew.
#include <atomic>
#include <ctime>
#include <string>

#include "monitor/logs/host_log_state.h"
#include "monitor/logs/log_files.h"
#include "monitor/logs/log_link.h"

namespace devicelink {
class LinkSession;
}

namespace hostlogs {

// What the host holds beyond the master: reads ESN, the host's version line
// and log info, scans the master and compares its last page with the host's
// copy. 0, -1 when the host did not answer as asked ("Connection lost"),
// kHostBusy when it is busy.
int WorkOutNewPages(devicelink::LinkSession& link, HostLogState& state, const std::string& folder,
                    const LogLinkTimings& timings = {});

struct PreparedDownload {
  LogPaths paths;
  std::string perRunPath;
  FileHandle temporary;
  FileHandle perRun;
  std::string errorText;  // the ">Error..." line of a failed preparation
  void Close() {
    temporary.reset();
    perRun.reset();
  }
};

// Creates the download folder (moving old log files into it the first time),
// copies the master to the temporary file and opens it and the per-run file
// with the header line. 0, or 13, 18, 20, 31, 32 or 33; on a failure every
// file it opened is closed again.
int PrepareDownload(HostLogState& state, const std::string& folder, const std::string& header, const std::tm& local,
                    PreparedDownload& out);

struct LogDownloadArgs {
  std::atomic<int> Abort{0};
  int FirstPage = 0;
  int LastPage = 0;
};

// How the worker reports: progress waits for the dialog, the end does not.
class DownloadSink {
public:
  virtual ~DownloadSink() = default;
  virtual void Progress(int newPages, int totalPages) = 0;
  virtual void Finished() = 0;  // complete or aborted
  virtual void Failed() = 0;
};

// The worker: its own link session for the whole download. Both files are
// closed before it reports the end.
void LogDownloadThread(LogDownloadArgs& args, HostLogState& state, PreparedDownload& files, DownloadSink& sink,
                       const LogLinkTimings& timings = {});

// Backup, master and temporary file renamed in turn; 0, or -2 "Cannot delete
// old backup log", -3 "Cannot backup old master log", -4 "Cannot rename
// temporary file" with the text in `error`.
int RotateLogs(const LogPaths& paths, std::string& error);

}  // namespace hostlogs
