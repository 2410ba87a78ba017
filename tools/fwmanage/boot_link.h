#pragma once
// The serial side of the firmware manager: finds the unit's text
// bootloader, identifies the chip from its banner and offers the line,
// echo and command primitives that programming and scripts use. Bootloader
// lines start with a line feed and end with a carriage return.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "platform/serial_port.h"
#include "tools/fwmanage/chip_table.h"
#include "tools/fwmanage/hex_trace.h"

namespace fwmanage {

class BootLink {
public:
  static constexpr std::size_t kBufferSize = 4096;
  // No read waits for ever: a waiting line read gives up after this much
  // silence from the unit.
  static constexpr uint32_t kReplySilenceMs = 3000;
  static constexpr uint32_t kPollMs = 32;
  // How long a missing final reply or acceptance line is waited for.
  static constexpr uint32_t kResponseGraceMs = 1000;

  explicit BootLink(std::FILE* messages, std::FILE* trace = nullptr);

  // Port number 0 searches COM256 down to COM1.
  bool OpenTargetPort(const std::string& mode, int portNumber);
  // Uses a port opened by the caller (tests, or a path given directly).
  bool OpenPath(const std::string& path, const platform::LineSettings& settings);
  void Close() { port_.Close(); }

  int IdentifyBootloader();
  int ReadBootInfo();
  int ReadAvailable(uint32_t waitMs = 0);
  int WritePort(const void* bytes, std::size_t count);
  const char* GetReplyLine(bool wait);
  bool SkipPast(char c);
  int MatchReply(char c, std::initializer_list<const char*> texts);
  std::size_t EchoText(const std::string& text, int extraPolls);
  const char* SendCommand(const std::string& command);
  int WaitResponse();

  // True when the buffer holds a whole "ok" or "error" line.
  bool HasFinalReply() const;
  // Drops the buffer through the line a caller took (up to its NUL).
  void ConsumeLine();
  void ClearBuffer();
  const char* Buffer() const { return buffer_; }
  std::size_t Fill() const { return fill_; }

  const Chip* chip() const { return chip_; }
  uint16_t DeviceSignature() const { return deviceSignature_; }
  uint32_t BootStart() const { return bootStart_; }
  std::FILE* Messages() const { return messages_; }
  HexTrace& Trace() { return trace_; }

private:
  // Waits up to maxMs for the unit to speak and then fall quiet; returns
  // the bytes read, or -1.
  int Settle(uint32_t maxMs);
  void Consume(std::size_t count);
  bool TryPort(int number, const platform::LineSettings& settings, bool lastOfRange);

  std::FILE* messages_;
  HexTrace trace_;
  platform::SerialPort port_;
  char buffer_[kBufferSize] = {};
  std::size_t fill_ = 0;
  const Chip* chip_ = nullptr;
  uint16_t deviceSignature_ = 0;
  uint32_t bootStart_ = 0;
};

}  // namespace fwmanage
