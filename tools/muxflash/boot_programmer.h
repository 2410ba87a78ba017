#pragma once
// The H8S serial boot-mode sequence: reset into boot mode, synchronise at
// 9600 baud, load the micro kernel, negotiate a faster rate, load the main
// kernel, identify the device, then write and read back each firmware
// module with the write, serial-flash and read kernels.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/serial_port.h"
#include "tools/muxflash/console.h"
#include "tools/muxflash/firmware_tables.h"
#include "tools/muxflash/muxflash_options.h"

namespace muxflash {

// The divisor sent to the target for its clock figure and the rate limit
// (rates at or above the limit are not tried); -1 when the figure gives no
// rate at all (its n is 0), which is a failed rate negotiation.
int ChooseDivisor(unsigned figure, long rateLimit);

// Module length rounded up to the device's write granule.
uint32_t PaddedLength(std::size_t size, unsigned granule);

// Block boundaries of one module: sizes of the blocks in sending order.
std::vector<uint32_t> BlockSizes(uint32_t start, uint32_t length, uint32_t blockLength, bool firstModule);

class BootProgrammer {
public:
  BootProgrammer(MuxflashSettings& settings, const BuildTables& tables, Console& console);

  // Runs the sequence, restarting as the user asks; returns the exit code.
  int Run();

  // For tests: the port, so a recording modem-line implementation can be set.
  platform::SerialPort& Port() { return port_; }

private:
  enum : int { kRestart = -1000 };

  int Attempt();
  int OpenPort();
  void SetProgrammingLines();
  void SetRunLines();
  void Reset(bool intoRunMode);
  int FailExit(int code);
  void WaitSeconds(int seconds);
  void Pause(uint32_t ms);

  void SendByte(uint8_t byte);
  void SendWord(uint16_t value);
  void SendTriple(uint32_t value);
  void SendBytes(const uint8_t* bytes, std::size_t size);
  bool SendEchoed(uint8_t byte);
  int ReadByte(uint32_t timeoutMs);
  uint32_t ReadChunk(uint8_t* out, uint32_t count);

  int Synchronise();
  int NegotiateRate(unsigned figure);
  void ComputeKernelAddresses();
  bool LoadKernel(uint8_t command, int kernel, uint16_t address);
  void CallKernel(int k, uint16_t further, uint16_t blockLength);
  bool PeriodicCheck();
  int ProgramModule(int index);
  int Verify(int index, uint32_t length);
  uint8_t ModuleByte(int index, uint32_t offset) const;
  const ByteString& Kernel(int kernel) const { return tables_.kernels[settings_.processorType][kernel]; }

  MuxflashSettings& settings_;
  const BuildTables& tables_;
  Console& console_;
  platform::SerialPort port_;
  uint16_t kernelAddress_[8] = {};
  unsigned granule_ = 32;
  unsigned echoCount_ = 0;
  int silentFigureCount_ = 0;
  int wrongAnswers_ = 0;
  // Stretches every wait for the board's answer (CORVANE_TIMEOUT_SCALE),
  // never a pause the board itself needs.
  uint32_t answerWaitScale_ = 1;
};

}  // namespace muxflash
