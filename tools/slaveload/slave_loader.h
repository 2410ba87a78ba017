#pragma once
// Talks to the two-wire RTU's page loader: wakes it and waits for its
// "ok", writes the image as 112 pages of hexadecimal text and verifies
// every page by its CRC-16/MODBUS.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/serial_port.h"

namespace slaveload {

// Opens the port ("\\.\com3", "com3" or a device path) for the loader:
// 9600 baud, 8 data bits, no parity, 2 stop bits. False after writing the
// failing step and the system's message to `err`.
bool OpenLoaderPort(platform::SerialPort& port, const std::string& name, std::FILE* err);

class SlaveLoader {
public:
  SlaveLoader(platform::SerialPort& port, std::FILE* out, std::FILE* err) : port_(port), out_(out), err_(err) {}

  // Waits for the target and programs `image` (kImageSize bytes with its
  // CRC in place); the program's exit code.
  int Run(const std::vector<uint8_t>& image);

private:
  enum class Step { kOk, kRestart, kFail };
  // False when the user aborted.
  bool WaitForTarget();
  Step Program(const std::vector<uint8_t>& image);
  Step Expect(const std::string& text);
  bool Send(const std::string& text);
  // A byte, -1 after the read attempts, -2 on a port error.
  int ReadByte(int extraAttempts);
  void PortError(const char* step);
  void ShowLine(const std::string& line);

  platform::SerialPort& port_;
  std::FILE* out_;
  std::FILE* err_;
  bool retryMode_ = false;
  bool unexpected_ = false;
  bool failed_ = false;
};

}  // namespace slaveload
