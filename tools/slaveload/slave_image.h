#pragma once
// The two-wire RTU's application image: 112 pages of 64 bytes, the last two
// bytes holding the CRC-16/MODBUS of all the others (low byte first).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace slaveload {

constexpr std::size_t kImageSize = 7168;
constexpr std::size_t kPageSize = 64;
constexpr int kPageCount = 112;
constexpr std::size_t kCrcOffset = 7166;  // data must stay below it

// Computes the CRC of bytes 0..7165, stores it at 7166/7167 and returns it.
uint16_t StoreImageCrc(std::vector<uint8_t>& image);
// The built-in image is kept scrambled: every byte XORed with the low 8
// bits of its index and with the build's mask. The same call undoes it.
void ScrambleImage(uint8_t* bytes, std::size_t size, uint8_t mask);

}  // namespace slaveload
