#include "tests/support/fake_clock.h"

#include <chrono>
#include <thread>

#include "tests/support/busy_targets.h"

namespace testsupport {

FakeClock::FakeClock(Mode mode, std::time_t start, uint32_t startTick)
    : mode_(mode), start_(start), startTick_(startTick) {}

uint32_t FakeClock::TickCount() {
  std::lock_guard lock(mutex_);
  return static_cast<uint32_t>(startTick_ + elapsedMs_);
}

std::time_t FakeClock::Now() {
  std::lock_guard lock(mutex_);
  return start_ + static_cast<std::time_t>(elapsedMs_ / 1000);
}

uint64_t FakeClock::PerfCounter() {
  std::lock_guard lock(mutex_);
  return elapsedMs_ * 1000;
}

void FakeClock::Sleep(uint32_t ms) {
  std::unique_lock lock(mutex_);
  if (mode_ == Mode::Auto) {
    elapsedMs_ += ms;
    lock.unlock();
    advanced_.notify_all();
    // Let other threads run; a sleeping loop must not starve the machine.
    std::this_thread::yield();
    return;
  }
  const uint64_t wake = elapsedMs_ + ms;
  ++sleepers_;
  advanced_.notify_all();
  // The real bound keeps a forgotten Advance() from hanging a test forever.
  auto realLimit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (elapsedMs_ < wake && std::chrono::steady_clock::now() < realLimit)
    advanced_.wait_until(lock, realLimit);
  --sleepers_;
}

int FakeClock::Sleepers() {
  std::lock_guard lock(mutex_);
  return sleepers_;
}

bool FakeClock::WaitForSleepers(int count) {
  std::unique_lock lock(mutex_);
  return advanced_.wait_for(lock, std::chrono::seconds(5), [&] { return sleepers_ >= count; });
}

int FakeClock::PollFor(pollfd* fds, nfds_t count, uint32_t ms) {
  int slice = static_cast<int>(ms) < realPollSliceMs_ ? static_cast<int>(ms) : realPollSliceMs_;
  int result = ::poll(fds, count, slice);
  if (result == 0 && mode_ == Mode::Auto) {
    // A simulated target still taking in or answering what the program sent
    // is a line still busy, not a silent one. The real bound keeps a target
    // that never finishes from hanging the test.
    const auto realLimit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (result == 0 && AnyTargetBusy(fds, count) && std::chrono::steady_clock::now() < realLimit)
      result = ::poll(fds, count, slice > 0 ? slice : 1);
  }
  if (result == 0) {
    if (mode_ == Mode::Auto) {
      Advance(ms);
    } else {
      // In manual mode time moves only when the test says so; the caller
      // re-checks its deadline and polls again.
      std::unique_lock lock(mutex_);
      advanced_.wait_for(lock, std::chrono::milliseconds(1));
    }
  }
  return result;
}

void FakeClock::Advance(uint32_t ms) {
  {
    std::lock_guard lock(mutex_);
    elapsedMs_ += ms;
  }
  advanced_.notify_all();
}

void FakeClock::SetNow(std::time_t when) {
  std::lock_guard lock(mutex_);
  start_ = when - static_cast<std::time_t>(elapsedMs_ / 1000);
}

void FakeClock::SetTick(uint32_t tick) {
  std::lock_guard lock(mutex_);
  startTick_ = tick - static_cast<uint32_t>(elapsedMs_);
}

}  // namespace testsupport
