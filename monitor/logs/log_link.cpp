/*
 * Fetches a host's ESN, the shape of its log ring and single log pages over one link session, and
 * stores each result in the shared HostLogState. QueryHostEsn and QueryLogInfo each send one query
 * through HostQuery and pass the reply line to the parsers. ReadLogPage sends "show log N", waits
 * for the page header, collects the data lines and stores them as PageLine. SetDownloading must
 * come first for busy waits to happen, and the abort flag it registers is polled during those
 * waits.
 */
#include "monitor/logs/log_link.h"

#include "devicelink/unit/host_queries.h"
#include "devicelink/link/link_session.h"
#include "monitor/logs/log_replies.h"

namespace hostlogs {

using devicelink::LinkResult;

HostLogLink::HostLogLink(devicelink::LinkSession& link, HostLogState& state, const LogLinkTimings& timings)
    : link_(link), state_(state), timings_(timings) {}

void HostLogLink::SetDownloading(bool downloading, const std::atomic<int>* abort) {
  downloading_ = downloading;
  abort_ = abort;
}

bool HostLogLink::QueryHostEsn() {
  devicelink::HostQuery query(link_);
  if (query.Setting("show ESN", "ESN =") != devicelink::kQueryFound) return false;
  std::optional<std::string> esn = ParseHostEsn(query.ReplyLine());
  if (!esn) return false;
  state_.HostEsn = *esn;
  return true;
}

int HostLogLink::QueryLogInfo() {
  // TotalPages is cleared first, so a failed query leaves no stale count behind for the caller.
  state_.TotalPages = 0;
  devicelink::HostQuery query(link_);
  if (query.Setting("show log info", "Next Log =") != devicelink::kQueryFound) return -1;
  std::optional<LogInfo> info = ParseLogInfo(query.ReplyLine());
  if (!info) return -1;
  state_.PageCount = info->pageCount;
  state_.Wrapped = info->wrapped;
  state_.TotalPages = info->totalPages;
  state_.LastPage = info->lastPage;
  return info->lastPage;
}

bool HostLogLink::WaitBusy() {
  constexpr uint32_t kSlice = 50;
  // With the default 2000 ms and 50 ms slices this is 40 pauses, with the abort flag checked
  // before each one.
  for (uint32_t waited = 0; waited < timings_.busyWaitMs; waited += kSlice) {
    if (Aborted()) return false;
    link_.Pause(kSlice);
  }
  return !Aborted();
}

void HostLogLink::Drain() {
  // The rest of an unwanted reply would otherwise be read as the echo of
  // the command sent again.
  std::string line;
  while (link_.ReadLine(line, 512, timings_.lineMs) == LinkResult::Ok)
    if (line.rfind("ok", 0) == 0) break;
  (void)link_.Flush();
}

int HostLogLink::ReadLogPage(int page) {
  // A page outside the ring falls back to page 0 rather than failing.
  if (page < 0 || page >= state_.RingSize()) page = 0;
  int retries = timings_.retries;
  int busyWaits = 0;
  // A garbled page costs a retry like a silent host, so a line that keeps
  // garbling ends the page instead of asking for ever.
  auto retry = [&]() { return retries-- > 0; };
  for (;;) {
    if (link_.Send("show log " + std::to_string(page)) != LinkResult::Ok) {
      if (link_.Lost() || !retry()) return -1;
      continue;
    }
    link_.Pause(2);
    bool again = false;
    std::string line;
    while (!again) {
      if (link_.ReadLine(line, 512, timings_.lineMs) != LinkResult::Ok) {
        if (link_.Lost() || !retry()) return -1;
        again = true;
        break;
      }
      // Outside a download a busy host answers kHostBusy at once. Inside one, it is waited for up
      // to maxBusyWaits times without spending a retry.
      if (line.find(kWaitLogReady) != std::string::npos) {
        logReady_ = false;
        if (!downloading_) return kHostBusy;
        if (++busyWaits > timings_.maxBusyWaits || !WaitBusy()) return -1;
        again = true;
        break;
      }
      // Lines before the page header, such as the command's echo, are skipped.
      if (line.find("Log Page ") == std::string::npos) continue;
      logReady_ = true;
      // A header for another page is a stale reply. Its rest is drained before the same page is
      // asked for again.
      if (ParseLogPageNumber(line) != page) {
        if (!retry()) return -1;
        Drain();
        again = true;
        break;
      }
      std::string digits;
      digits.reserve(kPageDigits);
      // 33 lines of 32 digits give the 1056 digits of one page line.
      for (int i = 0; i < kDataLinesPerPage; ++i) {
        // A read failure inside the data ends the page at once, without a retry.
        if (link_.ReadLine(line, 512, timings_.lineMs) != LinkResult::Ok) return -1;
        if (!TakeDataLine(line, digits)) {
          again = true;
          break;
        }
      }
      if (again) {
        if (!retry()) return -1;
        Drain();
        break;
      }
      ++pagesRead_;
      // PageLine is replaced only once the closing ok arrives, although the page has already been
      // counted.
      if (link_.WaitOk(timings_.okMs) != LinkResult::Ok) return -1;
      state_.PageLine = PageLinePrefix(static_cast<unsigned>(page)) + digits;
      return page;
    }
  }
}

}  // namespace hostlogs
