#pragma once
// A simulated H8S board in serial boot mode, on the master side of a real
// pseudo-terminal, answering the PC-visible byte protocol of the boot-mode
// programmer: synchronisation at 9600 baud, the echoed micro kernel, the
// clock figure and rate switch, the main kernel, identification and checks,
// kernel loads and calls, module blocks with their answers and final
// acknowledgement, and the read-back. It holds the flash that blocks were
// written to, records the divisor and the speeds the program set, checks
// the kernels against the expected ones, and can be told to fail.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pty_target.h"

namespace testsupport {

struct H8sBootConfig {
  int processorType = 0;     // 0: 2144, 1: 2148A (identification and checks)
  uint8_t clockFigure = 59;  // reported to 0x44 0x04
  // Expected kernels (write, main, read, serial-flash, old serial-flash,
  // micro) for the processor; empty ones are not checked.
  std::vector<std::string> kernels;
  bool silent = false;          // never answers
  bool silentFigure = false;    // no answer to the clock-figure request
  // Block answers other than 0x00: block number (from 0, counted over the
  // whole run) -> answer code, given once.
  std::map<int, uint8_t> blockAnswers;
  long corruptReadAddress = -1;  // this byte reads back wrong (XOR 0x5A)
  // After a module was acknowledged: once the program listens at this
  // speed, the restarted firmware's start-up text is sent.
  uint32_t runOnRate = 0;
  std::string runOnText;
  // Models the time its answers spend on the line (10 bits a byte) at the
  // speed the program's port is set to. The program's own bytes are not
  // paced: a pseudo-terminal cannot hold back its writes the way a real
  // line does, so its read time-outs would start too early.
  bool lineTiming = false;
};

class H8sBootSim final : public PtyTarget {
public:
  static constexpr uint32_t kFlashSize = 0x400000;

  explicit H8sBootSim(PtyPair& pty, const H8sBootConfig& config = H8sBootConfig());
  ~H8sBootSim() override;
  H8sBootSim(const H8sBootSim&) = delete;
  H8sBootSim& operator=(const H8sBootSim&) = delete;

  std::vector<uint8_t> Flash(uint32_t address, std::size_t size);

  // What was seen.
  std::vector<int> Divisors();
  std::vector<uint32_t> SpeedsSeen();
  // Kernel loads and calls in order, as text: "load write@1000", "call 1 further=... block=1024".
  std::vector<std::string> Events();
  int BlocksReceived();
  int BlocksResent();
  int Syncs();
  bool KernelMismatch();
  uint64_t BytesOut();

private:
  void Loop() override;
  bool Byte(uint8_t& out, int timeoutMs = 3000) { return ReadByte(out, timeoutMs); }
  bool Bytes(std::size_t count, std::vector<uint8_t>& out, int timeoutMs = 3000);
  uint32_t Number(int bytes, bool& ok);
  void Send(const std::vector<uint8_t>& bytes);
  void Event(const std::string& text);
  void NoteSpeed();
  void WireTime(std::size_t bytes);
  bool BootHandshake();
  void CommandLoop();
  void CheckKernel(int index, const std::vector<uint8_t>& code);
  int KernelIndex(const std::vector<uint8_t>& code) const;
  void ReceiveModule(uint32_t length, uint32_t address);
  void SendReadBack(uint32_t length, uint32_t address);

  H8sBootConfig config_;
  std::mutex mutex_;
  std::vector<uint8_t> flash_;
  std::vector<int> divisors_;
  std::vector<uint32_t> speeds_;
  std::vector<std::string> events_;
  int blocksReceived_ = 0;
  int blocksResent_ = 0;
  int syncs_ = 0;
  bool kernelMismatch_ = false;
  uint64_t bytesOut_ = 0;
  uint32_t rate_ = 9600;
  uint32_t blockLength_ = 1024;
  int lastWriteKernel_ = -1;
  bool pendingSync_ = false;
  bool moduleDone_ = false;
  bool runOnSent_ = false;
};

}  // namespace testsupport
