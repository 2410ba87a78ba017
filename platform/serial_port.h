#pragma once
// A serial port over termios: exclusive open, raw line settings, reads
// against deadlines of the injectable clock, and the previous settings
// restored on close. Modem lines (DTR, RTS, break, status) go through one
// interface that tests can replace; a pseudo-terminal refuses them and the
// port reports kUnsupported and carries on.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <termios.h>

namespace platform {

enum SerialResult : int {
  kSerialOk = 0,
  kSerialTimeout = -1,
  kSerialError = -2,
  kSerialUnsupported = -3,  // a modem-line request the device refuses
  kSerialNotOpen = -4,
};

struct LineSettings {
  uint32_t baud = 9600;
  int dataBits = 8;      // 5..8
  char parity = 'N';     // 'N', 'E', 'O'
  int stopBits = 1;      // 1 or 2
  bool hardwareFlow = false;
};

// Modem status bits, as the device code tests them.
enum ModemStatus : unsigned {
  kModemCts = 0x10,
  kModemDsr = 0x20,
  kModemRing = 0x40,
  kModemCarrier = 0x80,
};

class ModemLines {
public:
  virtual ~ModemLines() = default;
  virtual int SetDtr(int fd, bool on) = 0;
  virtual int SetRts(int fd, bool on) = 0;
  virtual int SetBreak(int fd, bool on) = 0;
  // Fills `status` with ModemStatus bits.
  virtual int GetStatus(int fd, unsigned& status) = 0;
};

// The ioctl implementation every port starts with.
std::unique_ptr<ModemLines> MakeSystemModemLines();

class SerialPort {
public:
  SerialPort();
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens a device path exclusively; kSerialError when it is missing, busy
  // or not a terminal (errno is kept in LastError()).
  int Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }
  int LastError() const { return lastError_; }

  int Configure(const LineSettings& settings);
  const LineSettings& Settings() const { return settings_; }
  // Changes only the speed, keeping the other settings.
  int SetBaud(uint32_t baud);

  // Waits up to timeoutMs for at least one byte and returns what is there
  // (up to max): the count, kSerialTimeout, or kSerialError.
  int Read(void* buffer, std::size_t max, uint32_t timeoutMs);
  // Reads exactly `size` bytes unless the time-out (for the whole read)
  // passes first; returns the count read or kSerialError.
  int ReadExact(void* buffer, std::size_t size, uint32_t timeoutMs);
  // Writes everything; returns the count or kSerialError.
  int Write(const void* data, std::size_t size);
  int Write(const std::string& text) { return Write(text.data(), text.size()); }
  // Waits until the output queue is empty, at most timeoutMs.
  int Drain(uint32_t timeoutMs);
  void FlushInput();
  void FlushOutput();
  // Bytes waiting to be read; -1 when unknown.
  int BytesAvailable();

  int SetDtr(bool on);
  int SetRts(bool on);
  int SetBreak(bool on);
  // Holds a break for `ms` milliseconds of the clock.
  int SendBreak(uint32_t ms);
  int GetModemStatus(unsigned& status);
  void SetModemLines(std::unique_ptr<ModemLines> lines);

private:
  int fd_ = -1;
  std::string path_;
  int lastError_ = 0;
  bool haveSaved_ = false;
  termios saved_{};
  LineSettings settings_;
  std::unique_ptr<ModemLines> modem_;
};

// termios speed constant of a baud rate; 0 when the rate is not supported.
speed_t BaudToSpeed(uint32_t baud);
uint32_t SpeedToBaud(speed_t speed);

}  // namespace platform
