// The digest's round parameters and the way a byte enters a round's CRC are
// part of the archive format: they are fixed, like a magic number, because
// archives already kept in hosts are checked against them.
#include "sysdef/capture/archive_digest.h"

#include <algorithm>
#include <array>

#include "platform/crc16.h"

namespace sysdef {

namespace {

struct RoundParameters {
  uint8_t mask;
  uint8_t step;  // odd, so the position term runs through all 256 values
};

constexpr std::array<RoundParameters, kMaxDigestRounds> kRoundParameters = {{
    {0x5A, 0x1D}, {0xC3, 0x35}, {0x27, 0x4B}, {0x9E, 0x63}, {0x61, 0x79}, {0xF0, 0x8F}, {0x14, 0xA5},
    {0xB8, 0xBB}, {0x4D, 0xD1}, {0xE2, 0xE7}, {0x36, 0xF5}, {0x8B, 0x0B}, {0xD7, 0x21}, {0x7C, 0x57},
}};

// A data byte as round (mask, step) reads it at position j.
inline uint8_t Mix(uint8_t byte, std::size_t j, uint8_t mask, uint8_t step) {
  return static_cast<uint8_t>((byte ^ mask) + step * (j + 1));
}

uint16_t RoundCheckWord(std::span<const uint8_t> data, uint8_t mask, uint8_t step) {
  std::array<uint8_t, 512> chunk;
  uint16_t crc = 0xFFFF;
  for (std::size_t from = 0; from < data.size(); from += chunk.size()) {
    const std::size_t n = std::min(chunk.size(), data.size() - from);
    for (std::size_t i = 0; i < n; ++i) chunk[i] = Mix(data[from + i], from + i, mask, step);
    crc = platform::Crc16Modbus(chunk.data(), n, crc);
  }
  return crc;
}

bool RoundsValid(std::size_t length, int rounds) { return length != 0 && rounds >= 1 && rounds <= kMaxDigestRounds; }

}  // namespace

std::size_t ComputeDigest(uint8_t* out, std::span<const uint8_t> data, int rounds, bool withParameters) {
  if (!RoundsValid(data.size(), rounds)) return 0;
  uint8_t* at = out;
  for (int i = 0; i < rounds; ++i) {
    const RoundParameters& p = kRoundParameters[static_cast<std::size_t>(i)];
    if (withParameters) {
      *at++ = p.mask;
      *at++ = p.step;
    }
    const uint16_t word = RoundCheckWord(data, p.mask, p.step);
    *at++ = static_cast<uint8_t>(word & 0xFF);
    *at++ = static_cast<uint8_t>(word >> 8);
  }
  return static_cast<std::size_t>(at - out);
}

uint16_t CheckDigest(std::span<const uint8_t> data, std::span<const uint8_t> stored, int rounds, unsigned flags) {
  if (flags & kDigestLow16Length) data = data.first(data.size() & 0xFFFF);
  if (!RoundsValid(data.size(), rounds)) return 0xFFFF;
  const bool storedParameters = (flags & kDigestStoredParameters) != 0;
  const std::size_t entry = storedParameters ? 4 : 2;
  uint16_t differs = 0;
  for (int i = 0; i < rounds; ++i) {
    const std::size_t at = static_cast<std::size_t>(i) * entry;
    if (at + entry > stored.size()) {
      differs = static_cast<uint16_t>(differs | 1u << i);
      continue;
    }
    RoundParameters p = kRoundParameters[static_cast<std::size_t>(i)];
    if (storedParameters) p = {stored[at], stored[at + 1]};
    const std::size_t wordAt = at + entry - 2;
    const auto word = static_cast<uint16_t>(stored[wordAt] | stored[wordAt + 1] << 8);
    if (word != RoundCheckWord(data, p.mask, p.step)) differs = static_cast<uint16_t>(differs | 1u << i);
  }
  return differs;
}

}  // namespace sysdef
