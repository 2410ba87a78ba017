/*
 * Decodes a host packet list back into sections so tests can compare it with bytes worked out by
 * hand. VerifyCapture walks the frames in order and checks each one. The previous block's
 * more-flag decides whether the next block opens a new section or continues the last. Faults are
 * gathered as text instead of stopping, so one call reports them all; Kinds and Find read the
 * sections it builds.
 */
#include "tests/sysdef/capture_verifier.h"

namespace sysdeftest {

// Bitwise CRC with the reflected polynomial 0xA001. The caller passes the starting value, so a CRC
// can be continued over a second buffer, as the kept-block check chains the block number in.
uint16_t ModbusCrc(const uint8_t* bytes, std::size_t size, uint16_t crc) {
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
  }
  return crc;
}

std::vector<int> VerifiedCapture::Kinds() const {
  std::vector<int> kinds;
  for (const auto& s : sections) kinds.push_back(s.kind);
  return kinds;
}

// n counts matches from 0, so Find(4, 3) returns the fourth section of kind 4.
const VerifiedSection* VerifiedCapture::Find(uint8_t kind, int n) const {
  for (const auto& s : sections)
    if (s.kind == kind && n-- == 0) return &s;
  return nullptr;
}

VerifiedCapture VerifyCapture(const sysdef::HostPacketList& packets) {
  VerifiedCapture capture;
  auto fault = [&](int block, const std::string& what) {
    capture.faults.push_back("block " + std::to_string(block) + ": " + what);
  };
  bool open = false;  // the previous block said more follows
  int expectedIndex = 0;
  for (std::size_t n = 0; n < packets.size(); ++n) {
    const int block = static_cast<int>(n);
    const std::vector<uint8_t>& f = packets[n].frame;
    // Length word (payload + 1), type 0xC0, payload, CRC low byte first.
    if (f.size() < 5 + 4) {
      fault(block, "frame too short");
      continue;
    }
    // Big-endian, unlike the CRC: a 9-byte frame carries length 5.
    if (static_cast<std::size_t>(f[0] << 8 | f[1]) != f.size() - 4) fault(block, "length word");
    if (f[2] != 0xC0) fault(block, "type");
    const uint16_t crc = ModbusCrc(f.data(), f.size() - 2);
    if (f[f.size() - 2] != (crc & 0xFF) || f[f.size() - 1] != (crc >> 8)) fault(block, "CRC");
    const uint8_t* payload = f.data() + 3;
    // Nine bytes hold no data: length word, type, CRC, then block number, kind and flags in the
    // payload.
    const std::size_t dataSize = f.size() - 5 - 4;
    if ((payload[0] | payload[1] << 8) != block) fault(block, "block number");
    const uint8_t kind = payload[2];
    const int index = payload[3] >> 3;
    const bool more = (payload[3] & 0x04) != 0;
    if (payload[3] & 0x03) fault(block, "flag bits 0-1");
    if (dataSize > 504 || (more && dataSize != 504)) fault(block, "data size " + std::to_string(dataSize));
    if (!open) {
      capture.sections.push_back({kind, block, {}, {}});
      if (index != 0) fault(block, "first block index " + std::to_string(index));
      expectedIndex = 1;
    } else {
      if (kind != capture.sections.back().kind) fault(block, "kind changed inside a section");
      if (index != expectedIndex) fault(block, "index " + std::to_string(index) + " for " + std::to_string(expectedIndex));
      // After index 0, indexes run 1..31 and wrap to 1, so the 33rd block expects 1.
      expectedIndex = expectedIndex == 31 ? 1 : expectedIndex + 1;
    }
    VerifiedSection& section = capture.sections.back();
    section.blockSizes.push_back(static_cast<int>(dataSize));
    section.content.insert(section.content.end(), payload + 4, payload + 4 + dataSize);
    open = more;
  }
  if (open) fault(static_cast<int>(packets.size()) - 1, "last block says more follows");
  // The two closing zero bytes are checked, then dropped from content.
  for (VerifiedSection& s : capture.sections) {
    const std::size_t size = s.content.size();
    if (size < 2 || s.content[size - 1] != 0 || s.content[size - 2] != 0)
      fault(s.firstBlock, "section does not end with two zero bytes");
    else
      s.content.resize(size - 2);
  }
  capture.blocks = static_cast<int>(packets.size());
  if (capture.blocks > 1536) fault(capture.blocks - 1, "more than 1536 blocks");
  return capture;
}

}  // namespace sysdeftest
