/*
 * Opens one pseudo-terminal pair, makes both ends raw and keeps both descriptors open. The
 * simulator reads and writes the non-blocking master, while the program opens the slave by its
 * path. Waiting happens in poll() rather than in read or write. Hangup() may close the master
 * while other threads use it; WriteAll and ReadSome stop once master_ is -1.
 */
#include "tests/support/pty_pair.h"

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/serial_port.h"

namespace testsupport {

PtyPair::PtyPair() {
  int master = -1, slave = -1;
  char name[256] = {};
  // On failure every descriptor stays -1 and Ok() reports false.
  if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
  termios t{};
  for (int fd : {master, slave}) {
    if (::tcgetattr(fd, &t) == 0) {
      ::cfmakeraw(&t);
      ::tcsetattr(fd, TCSANOW, &t);
    }
  }
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  // Stored only after setup, so Ok() turns true only once both ends are configured.
  master_ = master;
  slaveKeep_ = slave;
  slavePath_ = name;
}

PtyPair::~PtyPair() {
  if (slaveKeep_ >= 0) ::close(slaveKeep_);
  if (master_ >= 0) ::close(master_);
}

dev_t PtyPair::SlaveDevice() const {
  struct stat st {};
  // Returns 0 when there is no slave descriptor or fstat fails.
  if (slaveKeep_ < 0 || ::fstat(slaveKeep_, &st) != 0) return 0;
  return st.st_rdev;
}

uint32_t PtyPair::ProgramBaud() const {
  termios t{};
  if (master_ < 0 || ::tcgetattr(master_, &t) != 0) return 0;
  return platform::SpeedToBaud(::cfgetospeed(&t));
}

bool PtyPair::WriteAll(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0 && master_ >= 0) {
    ssize_t n = ::write(master_, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    // EAGAIN and EINTR wait up to one second for room. Other errors, that time-out or a hang-up
    // midway return false.
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd p{master_, POLLOUT, 0};
    if (::poll(&p, 1, 1000) <= 0) return false;
  }
  return size == 0;
}

std::string PtyPair::ReadSome(int timeoutMs) {
  std::string out;
  if (master_ < 0) return out;
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return out;
  char buffer[4096];
  // A single read of at most 4096 bytes; the rest stays queued.
  ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n > 0) out.assign(buffer, static_cast<std::size_t>(n));
  return out;
}

std::string PtyPair::ReadExactly(std::size_t count, int timeoutMs) {
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (out.size() < count) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    // Never asks for more than is still missing, so bytes beyond count stay for the next read.
    ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, count - out.size()));
    if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

void PtyPair::Hangup() {
  // exchange gives the descriptor to one caller only, so a second Hangup() or the destructor
  // cannot close it again.
  const int master = master_.exchange(-1);
  if (master >= 0) ::close(master);
}

}  // namespace testsupport
