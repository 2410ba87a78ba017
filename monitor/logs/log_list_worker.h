#pragma once
// One listing of a unit's logged records ("log list") into the digital and
// analog files, run on a worker thread while the progress dialog shows the
// status text. Results: 0 finished, -1 the link failed, -2 stopped.
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace devicelink {
class LinkSession;
}

namespace hostlogs {

// LogListMode values.
constexpr int kListPeriod = 1;
constexpr int kListFromDate = 2;
constexpr int kListSinceLastNoStamp = 100;
constexpr int kListSinceLast = 101;

constexpr const char* kDigitalHeader =
    "Date,Time,Net,Unit,State1,Trans1,State2,Trans2,State3,Trans3,State4,Trans4,State5,Trans5,State6,Trans6,State7,"
    "Trans7,State8,Trans8\n";
constexpr const char* kAnalogHeader = "Date,Time,Net,Unit,In1,In2,In3,In4,In5,In6,In7,In8\n";

struct LogListRequest {
  int mode = kListSinceLastNoStamp;
  std::string fromDate, fromTime, toDate, toTime;
  std::string unitVersion;  // the connected unit's firmware version text
};

// What follows "log list " for the request and the stamp.
std::string LogListRange(const LogListRequest& request, const std::string& lastStamp);

// Text written by the worker and read by the progress dialog's timer.
class SharedStatus {
public:
  void Set(std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    text_ = std::move(text);
  }
  std::string Get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }

private:
  mutable std::mutex mutex_;
  std::string text_;
};

struct LogListTimings {
  uint32_t lineMs = 3500;
};

class LogListWorker {
public:
  LogListWorker(devicelink::LinkSession& link, std::FILE* digital, std::FILE* analog, const std::atomic<int>& stop,
                SharedStatus& status, const LogListTimings& timings = {});
  // "quiet" first when the link asks for it. `lastStamp` is read for the
  // range and, once a record has come and the listing finishes, becomes the
  // last record's "DD/MM/YY hh:mm".
  int Run(const LogListRequest& request, std::string& lastStamp);
  int Records() const { return records_; }

private:
  devicelink::LinkSession& link_;
  std::FILE* digital_;
  std::FILE* analog_;
  const std::atomic<int>& stop_;
  SharedStatus& status_;
  LogListTimings timings_;
  int records_ = 0;
};

}  // namespace hostlogs
