/*
 * Splits incoming bytes into frames and builds the unit's own. Feed collects bytes and reports
 * when a frame is complete, working out its length from the type in byte 1; Take then hands the
 * frame over, resets the reader and extracts the sequence, payload and CRC result.
 */
#include "tests/support/simunit/sim_frames.h"

#include "platform/crc16.h"

namespace testsupport {

bool SimFrameReader::Feed(uint8_t byte) {
  bytes_.push_back(byte);
  const std::size_t n = bytes_.size();
  if (n == 2) {
    // Short and acknowledged frames say their length further on; any other
    // type is taken as the two bytes alone.
    expected_ = byte == 0xD1 || byte == 0xD8 ? 0 : 2;
  } else if (n == 3 && bytes_[1] == 0xD1) {
    // Length byte 70 means 7 payload bytes: 3 + 7 + 2 CRC = 12; below 63 the frame ends at 3 bytes
    // with no payload.
    expected_ = byte >= 63 ? 3 + (byte - 63u) + 2 : 3;
  } else if (n == 5 && bytes_[1] == 0xD8) {
    // Big-endian length in bytes 3 and 4: 0x0102 gives 5 + 258 + 2 = 265 bytes.
    expected_ = 5 + (static_cast<std::size_t>(bytes_[3]) << 8 | bytes_[4]) + 2;
  }
  return expected_ != 0 && n >= expected_;
}

SimFrame SimFrameReader::Take() {
  SimFrame f;
  f.bytes = std::move(bytes_);
  bytes_.clear();
  expected_ = 0;
  if (f.bytes.size() >= 2) f.type = f.bytes[1];
  const std::size_t size = f.bytes.size();
  auto crcOver = [&](std::size_t from, std::size_t to) {
    const uint16_t crc = platform::Crc16Modbus(f.bytes.data() + from, to - from);
    // The CRC follows its range, low byte first.
    return size >= to + 2 && f.bytes[to] == (crc & 0xFF) && f.bytes[to + 1] == (crc >> 8);
  };
  if (f.type == 0xD8 && size >= 7) {
    f.sequence = f.bytes[2];
    f.payload.assign(f.bytes.begin() + 5, f.bytes.end() - 2);
    f.crcOk = crcOver(3, size - 2);
  } else if (f.type == 0xD1 && size >= 5) {
    f.payload.assign(f.bytes.begin() + 3, f.bytes.end() - 2);
    f.crcOk = crcOver(2, size - 2);
  }
  return f;
}

std::string UnitFrame(uint8_t sequence, const std::vector<uint8_t>& payload) {
  // The length field carries the payload size minus one, 0 for an empty payload; the CRC covers
  // the payload only.
  const std::size_t length = payload.empty() ? 0 : payload.size() - 1;
  std::string out = {'\x1E', static_cast<char>(0xCF), static_cast<char>(sequence), static_cast<char>(length >> 8),
                     static_cast<char>(length & 0xFF)};
  out.append(payload.begin(), payload.end());
  const uint16_t crc = platform::Crc16Modbus(payload.data(), payload.size());
  out.push_back(static_cast<char>(crc & 0xFF));
  out.push_back(static_cast<char>(crc >> 8));
  return out;
}

}  // namespace testsupport
