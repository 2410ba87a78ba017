/*
 * Wraps a termios serial device. Open takes an exclusive flock and TIOCEXCL, saves the current
 * termios for Close to restore, and then applies the stored settings_ through Configure. Read,
 * ReadExact and Drain measure their deadlines with GetClock(), and Read also waits through the
 * clock's PollFor, so a test clock controls their time. Write instead waits with a fixed
 * one-second poll. Modem-line calls go through the replaceable modem_ object, and the device calls
 * answer kSerialNotOpen while fd_ is negative.
 */
#include "platform/serial_port.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/clock.h"

namespace platform {
namespace {

struct SpeedEntry {
  uint32_t baud;
  speed_t speed;
};

// Lookups search this table linearly in both directions. A rate that is not listed maps to speed
// 0, which Configure rejects.
constexpr SpeedEntry kSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000},
};

// These errno values mean the driver does not offer the request, as a pseudo-terminal does for
// modem lines, rather than that the request failed.
bool Refused(int error) { return error == ENOTTY || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

int IoctlResult(int rc) {
  if (rc == 0) return kSerialOk;
  return Refused(errno) ? kSerialUnsupported : kSerialError;
}

class SystemModemLines final : public ModemLines {
public:
  int SetDtr(int fd, bool on) override { return SetBit(fd, TIOCM_DTR, on); }
  int SetRts(int fd, bool on) override { return SetBit(fd, TIOCM_RTS, on); }
  int SetBreak(int fd, bool on) override { return IoctlResult(::ioctl(fd, on ? TIOCSBRK : TIOCCBRK)); }
  int GetStatus(int fd, unsigned& status) override {
    int bits = 0;
    status = 0;
    // status was zeroed first, so a failed query never leaves stale bits in it.
    if (::ioctl(fd, TIOCMGET, &bits) != 0) return Refused(errno) ? kSerialUnsupported : kSerialError;
    if (bits & TIOCM_CTS) status |= kModemCts;
    if (bits & TIOCM_DSR) status |= kModemDsr;
    if (bits & TIOCM_RNG) status |= kModemRing;
    if (bits & TIOCM_CAR) status |= kModemCarrier;
    return kSerialOk;
  }

private:
  // TIOCMBIS sets and TIOCMBIC clears only the given bit, so the other modem lines keep their
  // state.
  static int SetBit(int fd, int bit, bool on) { return IoctlResult(::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit)); }
};

}  // namespace

std::unique_ptr<ModemLines> MakeSystemModemLines() { return std::make_unique<SystemModemLines>(); }

speed_t BaudToSpeed(uint32_t baud) {
  for (const auto& e : kSpeeds) {
    if (e.baud == baud) return e.speed;
  }
  return 0;
}

uint32_t SpeedToBaud(speed_t speed) {
  for (const auto& e : kSpeeds) {
    if (e.speed == speed) return e.baud;
  }
  return 0;
}

SerialPort::SerialPort() : modem_(MakeSystemModemLines()) {}

SerialPort::~SerialPort() { Close(); }

int SerialPort::Open(const std::string& path) {
  Close();
  // O_NONBLOCK makes reads and writes return at once. Read and Write do their own waiting with
  // poll.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    lastError_ = errno;
    return kSerialError;
  }
  if (!::isatty(fd)) {
    lastError_ = ENOTTY;
    ::close(fd);
    return kSerialError;
  }
  // Another program (or another instance of ours) holding the port must not
  // have it taken from under it.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // A non-blocking flock fails with EWOULDBLOCK when someone else holds the lock, and that case
    // is reported as EBUSY.
    lastError_ = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(fd);
    return kSerialError;
  }
  ::ioctl(fd, TIOCEXCL);
  // When the current settings cannot be read, Close has nothing to restore.
  haveSaved_ = ::tcgetattr(fd, &saved_) == 0;
  fd_ = fd;
  path_ = path;
  lastError_ = 0;
  // The port stays open even when this call fails; Open returns Configure's result.
  return Configure(settings_);
}

void SerialPort::Close() {
  if (fd_ < 0) return;
  // The settings are restored before the descriptor is closed, so the line is left as Open found
  // it.
  if (haveSaved_) ::tcsetattr(fd_, TCSANOW, &saved_);
  ::ioctl(fd_, TIOCNXCL);
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
  haveSaved_ = false;
  path_.clear();
}

int SerialPort::Configure(const LineSettings& settings) {
  if (fd_ < 0) return kSerialNotOpen;
  speed_t speed = BaudToSpeed(settings.baud);
  // These checks run before the device is touched, so rejected settings leave both the line and
  // settings_ unchanged.
  if (speed == 0 || settings.dataBits < 5 || settings.dataBits > 8 || (settings.stopBits != 1 && settings.stopBits != 2)) {
    lastError_ = EINVAL;
    return kSerialError;
  }
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) {
    lastError_ = errno;
    return kSerialError;
  }
  ::cfmakeraw(&t);
  // cfmakeraw turns off echo, canonical input and signal characters. CLOCAL ignores the modem
  // control lines, and CREAD enables the receiver.
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  // dataBits from 5 to 8 indexes entries 0 to 3; for example, 7 picks CS7.
  t.c_cflag |= kSizes[settings.dataBits - 5];
  // Any parity letter other than E or O, N included, leaves parity off, because PARENB was cleared
  // above.
  if (settings.parity == 'E' || settings.parity == 'e') t.c_cflag |= PARENB;
  if (settings.parity == 'O' || settings.parity == 'o') t.c_cflag |= PARENB | PARODD;
  if (settings.stopBits == 2) t.c_cflag |= CSTOPB;
  if (settings.hardwareFlow) t.c_cflag |= CRTSCTS;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // With VMIN and VTIME both 0, read returns at once with whatever is there, so Read's poll loop
  // alone decides how long to wait.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
    lastError_ = errno;
    return kSerialError;
  }
  // settings_ changes only after the device has accepted the settings. SetBaud and a later Open
  // therefore start from the last good settings.
  settings_ = settings;
  return kSerialOk;
}

int SerialPort::SetBaud(uint32_t baud) {
  LineSettings s = settings_;
  s.baud = baud;
  return Configure(s);
}

int SerialPort::Read(void* buffer, std::size_t max, uint32_t timeoutMs) {
  if (fd_ < 0) return kSerialNotOpen;
  if (max == 0) return 0;
  Clock& clock = GetClock();
  const uint32_t start = clock.TickCount();
  for (;;) {
    // Data already buffered is returned without any polling.
    ssize_t n = ::read(fd_, buffer, max);
    if (n > 0) return static_cast<int>(n);
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      lastError_ = errno;
      return kSerialError;
    }
    // The unsigned subtraction stays correct when the tick count wraps; for example, a start of
    // 0xFFFFFFF0 and a current tick of 0x10 give 32.
    uint32_t spent = clock.TickCount() - start;
    if (spent >= timeoutMs) return kSerialTimeout;
    pollfd p{fd_, POLLIN, 0};
    // The wait is only the time left, so repeated wake-ups without data still end at the deadline.
    // A timeoutMs of 0 never polls and times out after a single read.
    int rc = clock.PollFor(&p, 1, timeoutMs - spent);
    if (rc < 0 && errno != EINTR) {
      lastError_ = errno;
      return kSerialError;
    }
    if (rc > 0 && (p.revents & (POLLERR | POLLNVAL))) {
      lastError_ = EIO;
      return kSerialError;
    }
    // POLLHUP: the other end of a pseudo-terminal went away; the read
    // reports it (EIO) or the time-out ends the wait.
  }
}

int SerialPort::ReadExact(void* buffer, std::size_t size, uint32_t timeoutMs) {
  auto* out = static_cast<uint8_t*>(buffer);
  std::size_t got = 0;
  Clock& clock = GetClock();
  const uint32_t start = clock.TickCount();
  while (got < size) {
    uint32_t spent = clock.TickCount() - start;
    if (spent >= timeoutMs) break;
    // Each Read gets only what remains of the whole budget, so a slow trickle of bytes cannot
    // stretch the total wait.
    int n = Read(out + got, size - got, timeoutMs - spent);
    // A time-out ends the loop with the partial count rather than an error; the caller compares
    // that count with size.
    if (n == kSerialTimeout) break;
    // An error is passed on as it is, and the bytes already read are not reported.
    if (n < 0) return n;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<int>(got);
}

int SerialPort::Write(const void* data, std::size_t size) {
  if (fd_ < 0) return kSerialNotOpen;
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd_, bytes + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      lastError_ = errno;
      return kSerialError;
    }
    pollfd p{fd_, POLLOUT, 0};
    // Only a poll time-out gives up. A poll error or any wake-up loops back to try the write
    // again.
    if (::poll(&p, 1, 1000) == 0) {
      // The line is stuck (flow control or nobody reading); give up rather
      // than hang the caller.
      lastError_ = ETIMEDOUT;
      return kSerialError;
    }
  }
  return static_cast<int>(done);
}

int SerialPort::Drain(uint32_t timeoutMs) {
  if (fd_ < 0) return kSerialNotOpen;
  Clock& clock = GetClock();
  const uint32_t start = clock.TickCount();
  for (;;) {
    int queued = 0;
    // TIOCOUTQ reports how many bytes are still waiting in the driver's output queue.
    if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) {
      // No queue to ask about: the blocking drain is the only way.
      return ::tcdrain(fd_) == 0 ? kSerialOk : kSerialError;
    }
    if (queued <= 0) return kSerialOk;
    // The queue is checked once per clock millisecond until it is empty or the deadline passes.
    if (clock.TickCount() - start >= timeoutMs) return kSerialTimeout;
    clock.Sleep(1);
  }
}

void SerialPort::FlushInput() {
  if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
}

void SerialPort::FlushOutput() {
  if (fd_ >= 0) ::tcflush(fd_, TCOFLUSH);
}

int SerialPort::BytesAvailable() {
  int count = 0;
  // FIONREAD counts the bytes in the driver's input queue.
  if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &count) != 0) return -1;
  return count;
}

int SerialPort::SetDtr(bool on) { return fd_ < 0 ? kSerialNotOpen : modem_->SetDtr(fd_, on); }
int SerialPort::SetRts(bool on) { return fd_ < 0 ? kSerialNotOpen : modem_->SetRts(fd_, on); }
int SerialPort::SetBreak(bool on) { return fd_ < 0 ? kSerialNotOpen : modem_->SetBreak(fd_, on); }

int SerialPort::SendBreak(uint32_t ms) {
  // When raising the break fails, nothing is slept and the break is not cleared.
  int rc = SetBreak(true);
  if (rc != kSerialOk) return rc;
  GetClock().Sleep(ms);
  return SetBreak(false);
}

int SerialPort::GetModemStatus(unsigned& status) {
  status = 0;
  return fd_ < 0 ? kSerialNotOpen : modem_->GetStatus(fd_, status);
}

void SerialPort::SetModemLines(std::unique_ptr<ModemLines> lines) {
  // A null argument restores the ioctl implementation, so modem_ is never null.
  modem_ = lines ? std::move(lines) : MakeSystemModemLines();
}

}  // namespace platform
