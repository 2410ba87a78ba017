#pragma once
// Intel HEX into the slave image. Every record type is understood: data
// (00) at the current extended address, end of file (01), extended segment
// (02) and linear (04) addresses, and the start addresses (03, 05), which
// carry no image bytes. A record with a bad checksum or a malformed line
// refuses the whole file, naming the line; so does a file without data or
// without its end-of-file record (empty, or cut short).
#include <cstdint>
#include <string>
#include <vector>

namespace slaveload {

struct HexReadResult {
  enum Status { kOk, kMalformed, kBadChecksum, kTooLong, kIncomplete };
  Status status = kOk;
  int line = 0;             // 1-based line of the refused record
  std::string reason;       // what is wrong with it
  long highestAddress = -1; // highest address that received data
};

// `image` must hold the image (kImageSize bytes, pre-filled); data at or
// above the CRC bytes is refused as too long.
HexReadResult ReadIntelHex(const std::string& text, std::vector<uint8_t>& image);

}  // namespace slaveload
