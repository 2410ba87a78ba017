#include "tests/support/pty_target.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>

#include "tests/support/busy_targets.h"

namespace testsupport {

PtyTarget::~PtyTarget() { Stop(); }

void PtyTarget::Start() {
  if (const dev_t device = pty_.SlaveDevice(); device != 0) RegisterBusyTarget(device, [this] { return Busy(); });
  thread_ = std::thread([this] {
    Loop();
    ended_ = true;
  });
}

void PtyTarget::Stop() {
  if (thread_.joinable()) {
    if (const dev_t device = pty_.SlaveDevice(); device != 0) UnregisterBusyTarget(device);
  }
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

bool PtyTarget::Busy() const {
  if (stop_ || ended_) return false;
  if (!listening_) return true;
  int unread = 0;
  const int fd = pty_.MasterFd();
  return fd >= 0 && ::ioctl(fd, FIONREAD, &unread) == 0 && unread > 0;
}

bool PtyTarget::ReadByte(uint8_t& out, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!stop_) {
    const int fd = pty_.MasterFd();
    if (fd < 0) return false;
    if (::read(fd, &out, 1) == 1) {
      listening_ = false;
      ++bytesIn_;
      return true;
    }
    listening_ = true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left < 20 ? left : 20));
  }
  return false;
}

}  // namespace testsupport
