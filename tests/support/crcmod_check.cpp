/*
 * Computes CRC-16/MODBUS for each buffer by running python3 with crcmod. The buffers go in on
 * stdin as hex lines, and the CRCs come back as decimal lines, one per buffer, or nullopt when the
 * run or its output fails.
 */
#include "tests/support/crcmod_check.h"

#include <cstdio>
#include <sstream>
#include <string>

#include "platform/process.h"

namespace testsupport {

std::optional<std::vector<uint16_t>> CrcmodModbus(const std::vector<std::vector<uint8_t>>& buffers) {
  // Each buffer becomes one line of two-digit hex bytes, the form that bytes.fromhex takes.
  std::string input;
  for (const auto& buffer : buffers) {
    for (uint8_t b : buffer) {
      char two[3];
      std::snprintf(two, sizeof two, "%02x", b);
      input += two;
    }
    input += '\n';
  }
  const char* script =
      "import sys\n"
      "try:\n"
      "    import crcmod.predefined\n"
      "except ImportError:\n"
      "    sys.exit(77)\n"
      "f = crcmod.predefined.mkCrcFun('modbus')\n"
      "for line in sys.stdin:\n"
      "    print(f(bytes.fromhex(line.strip())))\n";
  const platform::RunResult r = platform::RunProcess({"/usr/bin/python3", "-c", script}, input, 20000);
  // Exit 77, for crcmod missing, is caught here along with any other failure.
  if (r.startError != 0 || r.exitCode != 0) return std::nullopt;
  std::vector<uint16_t> crcs;
  std::istringstream out(r.out);
  for (unsigned value = 0; out >> value;) crcs.push_back(static_cast<uint16_t>(value));
  // Too few or too many lines means a line went wrong, and no partial list is returned.
  if (crcs.size() != buffers.size()) return std::nullopt;
  return crcs;
}

}  // namespace testsupport
