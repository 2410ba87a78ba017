/*
 * Holds the process-wide clock behind an atomic pointer. GetClock reads that pointer, and SetClock
 * swaps in another clock, or the built-in system clock on nullptr. The system clock is built on
 * steady_clock, time() and poll(). LocalTimeNow converts the installed clock's Now, so installing
 * another clock also moves local time.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {

class SystemClock final : public Clock {
public:
  uint32_t TickCount() override {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Keeping only the low 32 bits of the millisecond count gives the wrap at 2^32.
    return static_cast<uint32_t>(ms.count());
  }
  void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  std::time_t Now() override { return std::time(nullptr); }
  uint64_t PerfCounter() override {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  }
  uint64_t PerfFrequency() override { return 1000000000ull; }
  int PollFor(pollfd* fds, nfds_t count, uint32_t ms) override {
    // poll takes an int, so longer waits are capped at INT_MAX milliseconds.
    return ::poll(fds, count, static_cast<int>(ms > 0x7fffffffu ? 0x7fffffffu : ms));
  }
};

SystemClock g_systemClock;
std::atomic<Clock*> g_clock{&g_systemClock};

}  // namespace

Clock& GetClock() { return *g_clock.load(std::memory_order_acquire); }

void SetClock(Clock* clock) { g_clock.store(clock ? clock : &g_systemClock, std::memory_order_release); }

std::tm LocalTime(std::time_t when) {
  tzset();
  std::tm out{};
  localtime_r(&when, &out);
  return out;
}

std::tm LocalTimeNow() { return LocalTime(GetClock().Now()); }

}  // namespace platform
