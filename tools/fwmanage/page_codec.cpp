/*
 * Computes the page checksum one bit at a time, shifting right and applying the feedback value
 * when the low bit is set. Pages are encoded by splitting each three bytes into four six-bit
 * groups, each offset by 32.
 */
#include "tools/fwmanage/page_codec.h"

namespace fwmanage {

uint16_t PageCrc(const uint8_t* bytes, std::size_t count, uint16_t start) {
  uint32_t reg = start;
  for (std::size_t i = 0; i < count; ++i) {
    reg ^= static_cast<uint8_t>(~bytes[i]);
    for (int bit = 0; bit < 8; ++bit) reg = (reg & 1) ? (reg ^ 0x1755Au) >> 1 : reg >> 1;
  }
  return static_cast<uint16_t>(reg);
}

// A trailing 1 or 2 bytes give 2 or 3 characters: 64 bytes are 21 full groups (84) plus one byte
// (2), giving 86.
std::size_t EncodedPageLength(std::size_t count) { return count / 3 * 4 + (count % 3 == 0 ? 0 : count % 3 + 1); }

std::string EncodePage(const uint8_t* bytes, std::size_t count) {
  std::string out;
  out.reserve(EncodedPageLength(count));
  auto put = [&out](unsigned value) { out += static_cast<char>((value & 63) + 32); };
  for (std::size_t i = 0; i < count; i += 3) {
    const std::size_t left = count - i;
    const unsigned b0 = bytes[i];
    const unsigned b1 = left > 1 ? bytes[i + 1] : 0;
    const unsigned b2 = left > 2 ? bytes[i + 2] : 0;
    put(b0 >> 2);
    put(((b0 & 3) << 4) | (b1 >> 4));
    if (left > 1) put(((b1 & 15) << 2) | (b2 >> 6));
    if (left > 2) put(b2 & 63);
  }
  return out;
}

}  // namespace fwmanage
