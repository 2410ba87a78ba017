#pragma once
// A simulated MSP430 ROM bootstrap loader on the master side of a real
// pseudo-terminal. It answers the synchronisation byte, checks frames and
// their checksum, keeps protected commands locked until the right password
// (the interrupt vector area) arrives, and holds a 20-bit flash that
// programs like the real one (bits only go from 1 to 0 until erased).
// It records the speeds the program's port was set to and can be told to
// fail: stay silent, refuse a command, or return a wrong byte on read-back.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/pty_target.h"

namespace testsupport {

struct Msp430BslConfig {
  uint8_t family = 0xF2;       // loader information byte 0
  uint8_t device2 = 0x6F;      // byte 1
  uint16_t version = 0x0200;   // bytes 10 (high) and 11
  bool silent = false;         // answers nothing at all
  bool framesUnanswered = false;  // answers synchronisation, never a frame
  int syncAnswer = 0x90;       // what a synchronisation byte gets back
  int nakCommand = -1;         // this command code is always refused
  long corruptReadAddress = -1;  // this byte reads back wrong (XOR 0x5A)
  // Models the time bytes spend on the line (11 bits each: start, 8 data,
  // even parity, stop) at the speed the program's port is set to.
  bool lineTiming = false;
};

class Msp430BslSim final : public PtyTarget {
public:
  static constexpr uint32_t kMemorySize = 0x100000;
  static constexpr uint8_t kAck = 0x90;
  static constexpr uint8_t kNak = 0xA0;

  using Config = Msp430BslConfig;


  explicit Msp430BslSim(PtyPair& pty, const Config& config = Config());
  ~Msp430BslSim() override;
  Msp430BslSim(const Msp430BslSim&) = delete;
  Msp430BslSim& operator=(const Msp430BslSim&) = delete;

  // Flash access for tests (20-bit addresses).
  std::vector<uint8_t> Read(uint32_t address, std::size_t size);
  void Write(uint32_t address, const std::vector<uint8_t>& bytes);

  struct Record {
    uint8_t command;
    uint32_t address;  // offset << 16 | 16-bit address
    uint32_t length;
    uint32_t programBaud;  // the program's port speed when the frame came
    uint8_t answer;        // first byte of the answer
  };
  std::vector<Record> Commands();
  // Distinct program port speeds in the order they were seen.
  std::vector<uint32_t> SpeedsSeen();
  uint32_t LoaderBaud();
  int MassErases();
  int Syncs();
  uint64_t BytesOut();

private:
  void Loop() override;
  // A byte, read at the line's pace.
  bool ReadPaced(uint8_t& byte, int timeoutMs);
  void Send(const std::vector<uint8_t>& bytes);
  void HandleFrame(const std::vector<uint8_t>& frame);
  void WireTime(std::size_t bytes);
  void Pace();
  void NoteSpeed();

  Config config_;
  std::mutex mutex_;
  std::vector<uint8_t> memory_;
  std::vector<Record> records_;
  std::vector<uint32_t> speeds_;
  bool unlocked_ = false;
  uint32_t offset_ = 0;
  uint32_t loaderBaud_ = 9600;
  int massErases_ = 0;
  int syncs_ = 0;
  uint64_t bytesOut_ = 0;
  std::chrono::steady_clock::time_point lineFree_{};
};

}  // namespace testsupport
