#pragma once
// Reads a capture back as a host would: every frame's length, type and CRC,
// the block numbers over the whole capture, each section's block indexes
// and more-flags, and the sections put together again. Written from the
// capture's format, not from the builder, so the two check each other.
#include <cstdint>
#include <string>
#include <vector>

#include "sysdef/capture/host_packet.h"

namespace sysdeftest {

struct VerifiedSection {
  uint8_t kind = 0;
  int firstBlock = 0;
  std::vector<int> blockSizes;  // data bytes of each block
  std::vector<uint8_t> content;  // without the two zero bytes that end it
};

struct VerifiedCapture {
  std::vector<VerifiedSection> sections;
  std::vector<std::string> faults;  // empty for a sound capture
  int blocks = 0;

  std::vector<int> Kinds() const;
  // The n-th section of the kind; null when there is none.
  const VerifiedSection* Find(uint8_t kind, int n = 0) const;
};

VerifiedCapture VerifyCapture(const sysdef::HostPacketList& packets);

// CRC-16/MODBUS, bit by bit.
uint16_t ModbusCrc(const uint8_t* bytes, std::size_t size, uint16_t crc = 0xFFFF);

}  // namespace sysdeftest
