#include "tests/support/fuzzline/fuzz_line.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/clock.h"

namespace testsupport {
namespace {

// Every wait is instant: a sleep moves time on, and a poll that finds
// nothing asks the line for its next chunk; a silence counts as the whole
// wait, and a dropped line as an error on every descriptor polled.
class InstantClock final : public platform::Clock {
public:
  explicit InstantClock(FuzzLine& line) : line_(line) {}
  uint32_t TickCount() override { return static_cast<uint32_t>(ms_); }
  void Sleep(uint32_t ms) override { ms_ += ms; }
  std::time_t Now() override { return 1767225600 + static_cast<std::time_t>(ms_ / 1000); }
  uint64_t PerfCounter() override { return ms_ * 1000; }
  uint64_t PerfFrequency() override { return 1000000; }
  int PollFor(pollfd* fds, nfds_t count, uint32_t ms) override {
    int rc = ::poll(fds, count, 0);
    if (rc != 0) return rc;
    bool silent = false;
    if (line_.FeedNextChunk(silent)) {
      rc = ::poll(fds, count, 0);
      if (rc != 0) return rc;
    }
    if (!silent && line_.Dropped()) {
      for (nfds_t i = 0; i < count; ++i) fds[i].revents = POLLERR;
      return static_cast<int>(count);
    }
    ms_ += ms;
    return 0;
  }

private:
  FuzzLine& line_;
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
  static InstantClock clock(*this);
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
  ::tcflush(slave_, TCIFLUSH);
  input_.assign(data, data + size);
  next_ = 0;
  silentPollsLeft_ = kSilentPolls;
}

bool FuzzLine::FeedNextChunk(bool& silent) {
  silent = false;
  if (next_ >= input_.size()) return false;
  std::size_t length = input_[next_++];
  if (length == 0) {
    silent = true;
    return false;
  }
  if (length > input_.size() - next_) length = input_.size() - next_;
  int before = 0;
  ::ioctl(slave_, FIONREAD, &before);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(master_, input_.data() + next_ + done, length - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  next_ += length;
  // The bytes must be readable before the program looks again: a read that
  // found them missing would make the run depend on timing.
  for (int spins = 0; spins < 100000; ++spins) {
    int waiting = 0;
    if (::ioctl(slave_, FIONREAD, &waiting) == 0 && waiting >= before + static_cast<int>(length)) return true;
    std::this_thread::yield();
  }
  return true;
}

bool FuzzLine::Dropped() {
  if (next_ < input_.size()) return false;
  return silentPollsLeft_-- <= 0;
}

}  // namespace testsupport
