#pragma once
// The text bootloader's page checksum and its 3-bytes-to-4-characters page
// encoding.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fwmanage {

constexpr uint16_t kPageCrcStart = 0xFFFF;

// 16-bit register over the complemented bytes with the feedback value
// 0x1755A; no final step. 64 bytes of 0xFF give 0x7A00.
uint16_t PageCrc(const uint8_t* bytes, std::size_t count, uint16_t start = kPageCrcStart);

// Every character lies from 0x20 to 0x5F: 64 bytes give 86 characters,
// 128 give 171, 256 give 342.
std::string EncodePage(const uint8_t* bytes, std::size_t count);
std::size_t EncodedPageLength(std::size_t count);

}  // namespace fwmanage
