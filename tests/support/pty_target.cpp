/*
 * Runs a target's Loop() on its own thread. ReadByte() reads the non-blocking master one byte at a
 * time and tells busy_ whether the target is reading or waiting.
 */
#include "tests/support/pty_target.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace testsupport {

PtyTarget::~PtyTarget() { Stop(); }

void PtyTarget::Start() {
  thread_ = std::thread([this] {
    Loop();
    // The target counts as no longer busy once Loop() returns.
    busy_.Ended();
  });
}

void PtyTarget::Stop() {
  stop_ = true;
  busy_.Ended();
  // A second call finds the thread already joined and returns.
  if (thread_.joinable()) thread_.join();
}

bool PtyTarget::ReadByte(uint8_t& out, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!stop_) {
    const int fd = pty_.MasterFd();
    if (fd < 0) return false;
    busy_.Reading();
    if (::read(fd, &out, 1) == 1) {
      ++bytesIn_;
      return true;
    }
    busy_.Waiting();
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    // Polls in slices of at most 20 ms, so Stop() or a hang-up is noticed within that time.
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left < 20 ? left : 20));
  }
  return false;
}

}  // namespace testsupport
