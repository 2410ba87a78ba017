#pragma once
// A host that keeps a log ring, as the host logs dialog sees it: "show ESN",
// "show cfg", "show log info" ("Next Log = N of C :W") and "show log N"
// ("Log Page N", 33 data lines of 32 digits, "ok"). Pages come from the log
// generator. A test can make pages change, keep the host busy ("Wait until
// Log Ready"), garble a data line or make it fall silent from some page on.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/simunit/sim_unit.h"

namespace testsupport {

class SimLogHost {
public:
  // `generated`: pages 0.. filled by the generator's mixed records; later
  // pages are valid pages of their own.
  explicit SimLogHost(std::string esn = "0769000000000042", unsigned generated = 24);

  void SetRing(int nextLog, unsigned pageCount = 4095, int wrapped = 0, bool dotZero = false);
  // The page line ("%4u=" and 1056 digits) the host holds for a page.
  std::string PageLine(unsigned page) const;
  // The page's records change (the log was cleared and refilled).
  void ChangePage(unsigned page);
  void SetEsnText(const std::string& text);  // what follows "ESN = "
  // The next `times` page requests answer "Wait until Log Ready".
  void SetBusy(int times);
  // From this many page requests on the host says nothing (-1: never).
  void SilentAfter(int pageRequests);
  // The next page request has a lower-case digit in its 5th data line.
  void GarbleNext(int times);
  // After `pageRequests` page requests "Next Log" moves to this value.
  void GrowAfter(int pageRequests, int nextLog);
  int PageRequests() const { return pageRequests_.load(); }

  // Logging configurations: "log config list" lists them ("slot,kind,unit,
  // days,hours,minutes"), "del" drops one, "add" keeps one unless refused.
  struct Config {
    int kind, unit, days, hours, minutes, mask;
  };
  void SetConfig(int slot, Config config);
  void ClearConfigs();
  std::map<int, Config> Configs() const;
  void RefuseAdds(bool refuse);
  // The record lines "log list ..." sends before its "ok" ("tick" lines
  // included as given).
  void SetListLines(std::vector<std::string> lines);

  RuleTable Rules();

private:
  std::string PageReply(unsigned page);

  mutable std::mutex mutex_;
  std::string esn_;
  std::string esnText_;
  std::map<unsigned, std::string> lines_;
  int nextLog_ = 0;
  unsigned pageCount_ = 4095;
  int wrapped_ = 0;
  bool dotZero_ = false;
  int busy_ = 0;
  int silentAfter_ = -1;
  int garble_ = 0;
  int growAfter_ = -1, growTo_ = 0;
  std::atomic<int> pageRequests_{0};
  std::map<int, Config> configs_;
  bool refuseAdds_ = false;
  std::vector<std::string> listLines_;
};

}  // namespace testsupport
