#pragma once
// Hex dump of every byte received from the unit, 16 to a line, for the
// debug stream.
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace fwmanage {

class HexTrace {
public:
  void SetStream(std::FILE* stream) { stream_ = stream; }
  void Add(const uint8_t* bytes, std::size_t count);
  // Writes a partial line and restarts the count.
  void Flush();

private:
  void WriteLine();
  std::FILE* stream_ = nullptr;
  uint32_t count_ = 0;      // bytes since the last flush
  uint8_t pending_[16] = {};
  std::size_t pendingSize_ = 0;
};

}  // namespace fwmanage
