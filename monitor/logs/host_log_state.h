#pragma once
// What the host logs dialog and its download worker share: the host's ESN
// and log ring as the host reported them, what the master file already holds
// and what is still to fetch. The UI thread writes it before starting the
// worker and after its end message; the worker in between.
#include <string>

namespace hostlogs {

// Pages a host keeps at most; a smaller ring says so in "show log info".
constexpr int kMaxRingPages = 4095;

struct HostLogState {
  std::string HostEsn;     // 16 decimal digits, or empty when unknown
  int Wrapped = 0;
  unsigned PageCount = 0;  // the ring's size
  int LastPage = -1;
  int TotalPages = 0;
  int FirstPage = 0;
  int NewPages = 0;
  int LastMasterPage = -1;
  std::string PageLine;    // the page just read, as a master-file line
  std::string MasterLine;  // the master file's last valid line

  // The ring size the page arithmetic wraps at: the host's own count, so a
  // smaller ring that wrapped is not read as if it held 4095 pages.
  int RingSize() const {
    return PageCount > 0 && PageCount <= static_cast<unsigned>(kMaxRingPages) ? static_cast<int>(PageCount)
                                                                              : kMaxRingPages;
  }
  // Pages from `from` to `to` around the ring.
  int PagesBetween(int to, int from) const {
    int n = to - from;
    return n < 0 ? n + RingSize() : n;
  }
};

}  // namespace hostlogs
