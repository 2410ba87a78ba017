#pragma once
// The serial link to an MSP430 ROM bootstrap loader: port set-up, the reset
// and loader-entry sequence on the modem lines, the synchronisation byte in
// front of every command, framing with the loader's checksum, and reply
// handling. Every operation returns one of the BslResult codes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/serial_port.h"

namespace radflash {

enum BslResult : int {
  kBslOk = 0,
  kBslBadReply = 1,
  kBslOpenFailed = 2,
  kBslSetupFailed = 3,
  kBslNoReply = 6,
  kBslNak = 7,
  kBslReply70 = 9,
  kBslCloseFailed = 10,
  kBslEraseCheckFailed = 97,
  kBslVerifyFailed = 98,
  kBslNoSync = 99,
};

enum BslCommandCode : uint8_t {
  kBslPassword = 0x10,
  kBslProgramBlock = 0x12,
  kBslReadBlock = 0x14,
  kBslMassErase = 0x18,
  kBslEraseCheck = 0x1C,
  kBslChangeBaud = 0x20,
  kBslMemoryOffset = 0x21,
};

// The 16-bit words of a frame XORed together and inverted; the low byte goes
// first on the wire.
uint16_t BslChecksum(const uint8_t* bytes, std::size_t length);

class BslLink {
public:
  static constexpr uint32_t kReplyTimeoutMs = 300;
  static constexpr uint32_t kHeaderFactor = 4;
  static constexpr std::size_t kMaxFrameData = 240;

  int Open(const std::string& devicePath);
  int Close();
  int SetBaud(uint32_t baud);
  uint32_t Baud() const { return port_.Settings().baud; }
  bool IsOpen() const { return port_.IsOpen(); }

  // Resets the processor; with enterLoader the test line pulses that start
  // the bootstrap loader, otherwise the application restarts.
  void Reset(bool enterLoader);

  // One command with synchronisation. With `reply` the data bytes of a data
  // frame answer are stored there.
  int Command(uint8_t command, uint32_t address, uint32_t length, const uint8_t* data, std::vector<uint8_t>* reply);

  // Set when the device's loader is old enough to misbehave on some frames.
  void SetLoaderWarning(bool on) { loaderWarning_ = on; }
  bool LoaderWarning() const { return loaderWarning_; }

  // Every wait for the loader's answer is `scale` times as long (at least
  // once); see platform/timeout_scale.h.
  void SetTimeoutScale(uint32_t scale) { timeoutScale_ = scale == 0 ? 1 : scale; }

  // Every byte written and read is traced here when set.
  void SetTrace(std::FILE* trace) { trace_ = trace; }

  // For tests: replaces the modem-line implementation of the port.
  platform::SerialPort& Port() { return port_; }

private:
  int Sync();
  int SendFrame(const std::vector<uint8_t>& frame, bool secret, std::vector<uint8_t>* reply);
  int ReadDataFrame(uint8_t header, std::vector<uint8_t>* reply);
  void PurgeInput();
  // Reads up to `count` bytes, waiting at most timeoutMs in all.
  int ReadBytes(uint8_t* out, std::size_t count, uint32_t timeoutMs);
  void TraceWrite(const uint8_t* bytes, std::size_t asked, int written, bool secret);
  void TraceRead(const uint8_t* bytes, std::size_t asked, int got);
  uint32_t Wait(uint32_t ms) const { return ms * timeoutScale_; }

  platform::SerialPort port_;
  bool loaderWarning_ = false;
  std::FILE* trace_ = nullptr;
  uint32_t timeoutScale_ = 1;
  uint8_t txSequence_ = 0;
  uint8_t rxSequence_ = 0;
};

}  // namespace radflash
