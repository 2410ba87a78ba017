#include "tests/support/fuzzline/fuzz_line.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/clock.h"

namespace testsupport {
namespace {

std::atomic<int> g_silentPollsLeft{FuzzLine::kSilentPolls};

// Every wait is instant: a sleep moves time on, and a poll that finds
// nothing counts as the whole wait. Polls on an empty line use up the
// allowance; after it the line reports an error.
class InstantClock final : public platform::Clock {
public:
  uint32_t TickCount() override { return static_cast<uint32_t>(ms_); }
  void Sleep(uint32_t ms) override { ms_ += ms; }
  std::time_t Now() override { return 1767225600 + static_cast<std::time_t>(ms_ / 1000); }
  uint64_t PerfCounter() override { return ms_ * 1000; }
  uint64_t PerfFrequency() override { return 1000000; }
  int PollFor(pollfd* fds, nfds_t count, uint32_t ms) override {
    const int rc = ::poll(fds, count, 0);
    if (rc != 0) return rc;
    if (g_silentPollsLeft.fetch_sub(1) <= 0) {
      for (nfds_t i = 0; i < count; ++i) fds[i].revents = POLLERR;
      return static_cast<int>(count);
    }
    ms_ += ms;
    return 0;
  }

private:
  uint64_t ms_ = 1000;
};

void MakeRaw(int fd) {
  termios t{};
  if (::tcgetattr(fd, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
  }
}

}  // namespace

FuzzLine& FuzzLine::Get() {
  // Lives for the whole process, as does its reader thread.
  static FuzzLine* line = new FuzzLine();
  return *line;
}

FuzzLine::FuzzLine() {
  if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
    std::perror("openpty");
    std::abort();
  }
  MakeRaw(master_);
  MakeRaw(slave_);
  path_ = ::ttyname(slave_);
  static InstantClock clock;
  platform::SetClock(&clock);
  // What the program writes is read off at once, so its writes never wait.
  std::thread([fd = master_] {
    char buffer[4096];
    for (;;) {
      if (::read(fd, buffer, sizeof buffer) < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }).detach();
}

void FuzzLine::Load(const uint8_t* data, std::size_t size) {
  if (size > kMaxInput) size = kMaxInput;
  ::tcflush(slave_, TCIFLUSH);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(master_, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  // The bytes must all be readable before the program starts: a read that
  // found the line empty too early would make the run depend on timing.
  for (int spins = 0; spins < 100000; ++spins) {
    int waiting = 0;
    if (::ioctl(slave_, FIONREAD, &waiting) == 0 && static_cast<std::size_t>(waiting) >= size) break;
    std::this_thread::yield();
  }
  g_silentPollsLeft.store(kSilentPolls);
}

}  // namespace testsupport
