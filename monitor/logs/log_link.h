#pragma once
// The host's log over one link session: its ESN, its ring and its pages.
// Results follow the dialog's convention: a page number or count, -1 on a
// failure, -99 when the host is busy outside a download.
#include <atomic>
#include <cstdint>
#include <string>

#include "monitor/logs/host_log_state.h"

namespace devicelink {
class LinkSession;
}

namespace hostlogs {

constexpr int kHostBusy = -99;
constexpr const char* kHostBusyText = "Host is busy processing Logs\n\nPlease try again later";
constexpr const char* kWaitLogReady = "Wait until Log Ready";

struct LogLinkTimings {
  uint32_t lineMs = 3500;
  uint32_t okMs = 5000;
  uint32_t busyWaitMs = 2000;
  // How often a busy host is asked again during a download before the page
  // counts as failed: the host finishes its own processing well within it.
  int maxBusyWaits = 60;
  int retries = 3;
};

class HostLogLink {
public:
  HostLogLink(devicelink::LinkSession& link, HostLogState& state, const LogLinkTimings& timings = {});

  // During a download a busy host is waited for (Abort ends the wait);
  // outside one it answers kHostBusy at once.
  void SetDownloading(bool downloading, const std::atomic<int>* abort = nullptr);

  // "show ESN": HostEsn, or false (also for an ESN that is not 16 digits).
  bool QueryHostEsn();
  // "show log info": the last page index (LastPage, PageCount, Wrapped and
  // TotalPages set), or -1.
  int QueryLogInfo();
  // The page as PageLine: its number, -1 or kHostBusy.
  int ReadLogPage(int page);

  int PagesRead() const { return pagesRead_; }
  // "Wait until Log Ready" was seen since the last page came.
  bool LogReady() const { return logReady_; }

private:
  bool Aborted() const { return abort_ && abort_->load() != 0; }
  // Waits busyWaitMs in slices so that Abort ends it early; false when aborted.
  bool WaitBusy();
  // Reads what is left of a reply up to its "ok".
  void Drain();

  devicelink::LinkSession& link_;
  HostLogState& state_;
  LogLinkTimings timings_;
  bool downloading_ = false;
  const std::atomic<int>* abort_ = nullptr;
  int pagesRead_ = 0;
  bool logReady_ = true;
};

}  // namespace hostlogs
