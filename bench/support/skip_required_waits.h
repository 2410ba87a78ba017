#pragma once
// The clock of the benches that drive a protocol over a pseudo-terminal:
// real time, except that waits of 10 ms or more (the pauses, resets and
// rate-switch waits the protocols require) pass at once, so that what is
// measured is the line and the code, not the protocol's idle time. Short
// sleeps, such as polling for the output queue to drain, really sleep.
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <thread>

#include "platform/clock.h"

namespace benchsupport {

class SkipRequiredWaits final : public platform::Clock {
public:
  uint32_t TickCount() override { return static_cast<uint32_t>(Elapsed().count()); }
  void Sleep(uint32_t ms) override {
    if (ms >= 10)
      skipped_ += std::chrono::milliseconds(ms);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  std::time_t Now() override { return start_ + static_cast<std::time_t>(Elapsed().count() / 1000); }
  uint64_t PerfCounter() override { return static_cast<uint64_t>(Elapsed().count()) * 1000; }
  uint64_t PerfFrequency() override { return 1000000; }
  int PollFor(pollfd* fds, nfds_t count, uint32_t ms) override { return ::poll(fds, count, static_cast<int>(ms)); }

private:
  std::chrono::milliseconds Elapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - origin_) + skipped_;
  }
  std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
  std::chrono::milliseconds skipped_{0};
  std::time_t start_ = platform::GetClock().Now();  // the wall clock this one starts from
};

}  // namespace benchsupport
