#pragma once
// One injectable clock for every wait, time-out, stamp and timer, so tests of
// waits run at once and stamps are reproducible.
#include <cstdint>
#include <ctime>
#include <poll.h>

namespace platform {

class Clock {
public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; wraps at 2^32 like the device
  // code's tick arithmetic expects (compare with unsigned differences).
  virtual uint32_t TickCount() = 0;
  virtual void Sleep(uint32_t ms) = 0;
  // Seconds since 1970-01-01 UTC.
  virtual std::time_t Now() = 0;
  // High-resolution counter and its ticks per second.
  virtual uint64_t PerfCounter() = 0;
  virtual uint64_t PerfFrequency() = 0;
  // poll() for at most ms of this clock's time; returns poll's result.
  virtual int PollFor(pollfd* fds, nfds_t count, uint32_t ms) = 0;
};

Clock& GetClock();
// Installs a clock for the whole process; nullptr restores the system clock.
// The caller keeps ownership and must outlive every user.
void SetClock(Clock* clock);

// Local broken-down time of a calendar time, after refreshing the time-zone
// settings from the environment (so TZ changes in tests take effect).
std::tm LocalTime(std::time_t when);
// Local time now, from the installed clock.
std::tm LocalTimeNow();

// Milliseconds from `since` to now on the installed clock, wrap-safe.
inline uint32_t TicksSince(uint32_t since) { return GetClock().TickCount() - since; }

}  // namespace platform
