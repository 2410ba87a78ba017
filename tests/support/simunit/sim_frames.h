#pragma once
// Binary frames on the simulated unit's line. From the program: 0x1F, a
// type (0xD8 acknowledged: a sequence byte, a big-endian length, the
// payload and its CRC; 0xD1 short: c + 63, c bytes and the CRC), collected
// by SimFrameReader. To the program: 0x1E 0xCF frames (UnitFrame).
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct SimFrame {
  std::vector<uint8_t> bytes;    // as received, from the 0x1F on
  uint8_t type = 0;              // 0xD8, 0xD1, or what followed 0x1F
  uint8_t sequence = 0;          // acknowledged frames
  std::vector<uint8_t> payload;  // acknowledged: after the length; short: the c bytes
  bool crcOk = false;
};

class SimFrameReader {
public:
  // True while a frame is being collected (its 0x1F came).
  bool Active() const { return !bytes_.empty(); }
  // Takes one byte; true when it completed a frame (Take() gives it).
  bool Feed(uint8_t byte);
  SimFrame Take();

private:
  std::vector<uint8_t> bytes_;
  std::size_t expected_ = 0;  // total bytes of the frame, once known
};

// A frame from the unit: 0x1E 0xCF, the sequence number, the length
// (payload - 1, big-endian), the payload and its CRC, low byte first.
std::string UnitFrame(uint8_t sequence, const std::vector<uint8_t>& payload);

}  // namespace testsupport
