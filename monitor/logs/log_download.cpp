/*
 * Runs one host log download, sharing HostLogState between the steps. WorkOutNewPages finds where
 * the master file ends relative to the host's page ring. PrepareDownload copies the master into a
 * temporary file and opens it with a per-run file, and LogDownloadThread appends each fetched page
 * to both. RotateLogs then makes the temporary file the master and keeps the old master as the
 * backup.
 */
#include "monitor/logs/log_download.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "devicelink/unit/host_queries.h"
#include "devicelink/link/link_session.h"
#include "monitor/logs/master_scan.h"
#include "platform/files.h"
#include "monitor/logs/folder_names.h"

namespace hostlogs {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  // Any successful stat counts, whether file or folder.
  return ::stat(path.c_str(), &st) == 0;
}

// Log files kept in the log folder before there was a download folder.
void MoveOldLogs(const std::string& folder, const std::string& download) {
  for (const char* suffix : {".txt", ".bak"}) {
    // Rename failures are ignored, leaving that file where it was.
    for (const std::string& n : NamesLike(folder, kBaseName, suffix)) std::rename((folder + "/" + n).c_str(), (download + "/" + n).c_str());
  }
}

bool WriteText(std::FILE* file, const std::string& text) {
  // A short write counts as failure.
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

}  // namespace

int WorkOutNewPages(devicelink::LinkSession& link, HostLogState& state, const std::string& folder,
                    const LogLinkTimings& timings) {
  state.LastMasterPage = -1;
  state.HostEsn.clear();
  HostLogLink host(link, state, timings);
  if (!host.QueryHostEsn()) return -1;
  devicelink::HostQuery query(link);
  if (query.Setting("show cfg", "Host v") != devicelink::kQueryFound) return -1;
  if (host.QueryLogInfo() < 0) return -1;
  // In a wrapped ring the oldest page is the one after the last written; otherwise it is page 0.
  state.FirstPage = state.Wrapped ? state.LastPage + 1 : 0;
  // Until the master's last page is confirmed on the host, every page counts as new.
  state.NewPages = state.TotalPages;
  LogPaths paths{folder, state.HostEsn};
  MasterScan scan = FindLastMasterPage(paths.Master());
  const int m = scan.page;
  state.MasterLine = scan.lastValidLine;
  // The master's page is compared only if the host can still hold it; in an unwrapped ring it must
  // not lie past LastPage.
  if (m >= 0 && (state.Wrapped || m <= state.LastPage)) {
    const int read = host.ReadLogPage(m);
    if (read == kHostBusy) return kHostBusy;
    // Resumes after the master only if the host's copy of that page equals the master's last valid
    // line. Example: ring 4095, LastPage 10, master at 4090 gives 10 - 4090 + 4095 = 15 new pages
    // from 4091.
    if (read == m && state.PageLine == state.MasterLine) {
      state.NewPages = state.PagesBetween(state.LastPage, m);
      state.LastMasterPage = m + 1;
      state.FirstPage = m + 1;
    }
  }
  return 0;
}

int PrepareDownload(HostLogState& state, const std::string& folder, const std::string& header, const std::tm& local,
                    PreparedDownload& out) {
  out.Close();
  out.errorText.clear();
  out.paths = LogPaths{folder, state.HostEsn};
  const std::string download = out.paths.Download();
  const bool existed = Exists(download);
  // Old logs move only when this call creates the folder.
  if (!existed && ::mkdir(download.c_str(), 0777) == 0) MoveOldLogs(folder, download);
  const std::string master = out.paths.Master();
  const std::string temporary = out.paths.Temporary();
  if (Exists(master)) {
    MasterScan scan = FindLastMasterPage(master);
    // Scan results of -31 and below are errors, returned negated (-31 becomes 31).
    if (scan.page <= -31) {
      out.errorText = ">Error handling master file!\r\n";
      return -scan.page;
    }
    state.LastMasterPage = scan.page;
    // The temporary file starts as a full copy of the master, so the rotated result keeps every
    // earlier page.
    if (!platform::CopyFile(master, temporary, false)) {
      out.errorText = ">Error: Cannot create temporary file\r\n";
      return 20;
    }
  } else {
    state.LastMasterPage = -1;
    // Without a master, a leftover temporary file is removed so the append starts empty.
    std::remove(temporary.c_str());
  }
  out.temporary.reset(std::fopen(temporary.c_str(), "ab"));
  if (!out.temporary) {
    out.errorText = ">Error: Cannot open file for output\r\n";
    return 18;
  }
  out.perRunPath = out.paths.PerRun(local);
  out.perRun.reset(std::fopen(out.perRunPath.c_str(), "wb"));
  // Any failure here closes both files before returning.
  if (!out.perRun || !WriteText(out.perRun.get(), header) || !WriteText(out.temporary.get(), header)) {
    out.errorText = ">Error: Cannot open file " + out.perRunPath + "\r\n";
    out.Close();
    return 13;
  }
  return 0;
}

void LogDownloadThread(LogDownloadArgs& args, HostLogState& state, PreparedDownload& files, DownloadSink& sink,
                       const LogLinkTimings& timings) {
  bool finished = false;
  {
    // The session ends with this block, before the files are closed and the end is reported.
    devicelink::LinkSession link;
    HostLogLink host(link, state, timings);
    host.SetDownloading(true, &args.Abort);
    const int ring = state.RingSize();
    // Folds the first page into the ring: 4095 in a 4095-page ring becomes 0, and a negative page
    // starts at 0.
    int off = args.FirstPage;
    while (off >= ring) off -= ring;
    if (off < 0) off = 0;
    int end = args.LastPage;
    if (state.NewPages < 0) state.NewPages += ring;
    for (;;) {
      sink.Progress(state.NewPages, state.TotalPages);
      if (host.ReadLogPage(off) < 0) break;
      const std::string line = state.PageLine + "\r\n";
      if (!WriteText(files.perRun.get(), line) || !WriteText(files.temporary.get(), line)) break;
      if (state.NewPages > 0) --state.NewPages;
      // An abort after a written page counts as finished, so the pages fetched so far are kept.
      if (args.Abort.load()) {
        finished = true;
        break;
      }
      // At the expected last page, log info is asked again; if the host logged more meanwhile, the
      // loop continues to the new end with a recounted total.
      if (off == end) {
        end = host.QueryLogInfo();
        if (end < 0) break;
        if (off == end) {
          finished = true;
          break;
        }
        state.NewPages = state.PagesBetween(end, off);
      }
      off = off + 1 >= ring ? 0 : off + 1;
    }
  }
  // A file that cannot be closed whole is a failed run: the master stays.
  bool closed = true;
  // Each file is released from its handle before fclose; any failed close makes the run fail.
  if (files.perRun) closed = std::fclose(files.perRun.release()) == 0 && closed;
  if (files.temporary) closed = std::fclose(files.temporary.release()) == 0 && closed;
  sink.Progress(state.NewPages, state.TotalPages);
  if (finished && closed)
    sink.Finished();
  else
    sink.Failed();
}

int RotateLogs(const LogPaths& paths, std::string& error) {
  const std::string backup = paths.Backup(), master = paths.Master(), temporary = paths.Temporary();
  // Each failure stops the later steps, so on -4 the old master already sits under the backup
  // name.
  if (Exists(backup) && std::remove(backup.c_str()) != 0) {
    error = "Cannot delete old backup log";
    return -2;
  }
  if (Exists(master) && std::rename(master.c_str(), backup.c_str()) != 0) {
    error = "Cannot backup old master log";
    return -3;
  }
  if (std::rename(temporary.c_str(), master.c_str()) != 0) {
    error = "Cannot rename temporary file";
    return -4;
  }
  return 0;
}

}  // namespace hostlogs
