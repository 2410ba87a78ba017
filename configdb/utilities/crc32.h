#pragma once
// CRC-32 (IEEE 802.3, as zlib computes it) of archive halves and catalogue
// table texts. Feeding a buffer in pieces, each result as the next
// `previous`, gives the CRC of the whole; 0 starts a new CRC.
#include <cstddef>
#include <cstdint>

namespace configdb {

uint32_t Crc32Update(uint32_t previous, const void* bytes, std::size_t length);

}  // namespace configdb
