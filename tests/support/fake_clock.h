#pragma once
// A clock that tests drive. In manual mode Sleep() blocks until the test
// advances time past the wake-up point; in auto mode Sleep() advances time
// itself and returns at once. PollFor() really polls for a short slice so a
// simulated unit on a pseudo-terminal can still answer, and counts a silent
// poll as the whole wait.
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>

#include "platform/clock.h"

namespace testsupport {

class FakeClock final : public platform::Clock {
public:
  enum class Mode { Manual, Auto };
  explicit FakeClock(Mode mode = Mode::Auto, std::time_t start = 1767225600 /* 2026-01-01 UTC */,
                     uint32_t startTick = 1000);

  uint32_t TickCount() override;
  void Sleep(uint32_t ms) override;
  std::time_t Now() override;
  uint64_t PerfCounter() override;
  uint64_t PerfFrequency() override { return 1000000; }
  int PollFor(pollfd* fds, nfds_t count, uint32_t ms) override;

  void Advance(uint32_t ms);
  // Threads blocked in Sleep() in manual mode; lets a test wait until a
  // worker is asleep before it moves time.
  int Sleepers();
  // Waits (really) until at least `count` threads sleep; false after 5 s.
  bool WaitForSleepers(int count);
  void SetNow(std::time_t when);
  void SetTick(uint32_t tick);
  // Real milliseconds PollFor waits before it counts a poll as silent.
  void SetRealPollSlice(int ms) { realPollSliceMs_ = ms; }

private:
  Mode mode_;
  std::mutex mutex_;
  std::condition_variable advanced_;
  uint64_t elapsedMs_ = 0;  // since construction
  int sleepers_ = 0;
  std::time_t start_;
  uint32_t startTick_;
  int realPollSliceMs_ = 20;
};

// Installs a clock for the lifetime of the object.
class ScopedClock {
public:
  explicit ScopedClock(platform::Clock& clock) { platform::SetClock(&clock); }
  ~ScopedClock() { platform::SetClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace testsupport
