#pragma once
// A small LZ77 coder for system archives: a marker byte (the input's rarest
// value), literals, the escaped marker (M 00) and matches (M, varint length,
// varint offset). All functions work on caller-owned memory, allocate
// nothing and keep no state.
#include <cstddef>
#include <cstdint>

namespace ioconfig {

constexpr uint32_t kLzWindow = 100000;
constexpr uint32_t kLzWindowFast = 99999;

// Output capacity that is always enough for a stream of `length` bytes.
constexpr std::size_t LzWorstCaseSize(std::size_t length) { return length * 257 / 256 + 1; }
// LzCompressFast's search: chain heads by a hash of the next 4 bytes, at
// most so many candidates looked at per position, and a match this long
// taken without looking further.
constexpr int kLzFastHashBits = 16;
constexpr std::size_t kLzFastHashSlots = std::size_t{1} << kLzFastHashBits;
constexpr int kLzFastCandidates = 64;
constexpr std::size_t kLzFastGoodMatch = 256;
// Entries of work memory LzCompressFast needs; they need not be cleared.
constexpr std::size_t LzFastWorkEntries(std::size_t length) { return kLzFastHashSlots + length; }

std::size_t LzCompress(const uint8_t* input, uint8_t* output, std::size_t length);
std::size_t LzCompressFast(const uint8_t* input, uint8_t* output, std::size_t length, int32_t* work);
// The number of bytes written when the input is used up; limit + 1 when the
// stream would pass the limit or is damaged (a token cut short, an offset of
// 0 or beyond what was written). Never reads or writes outside the buffers.
std::size_t LzDecompress(const uint8_t* input, uint8_t* output, std::size_t length, std::size_t limit);

int LzWriteVarSize(uint32_t value, uint8_t* buffer);
int LzReadVarSize(const uint8_t* buffer, uint32_t& value);
std::size_t LzMatchLength(const uint8_t* a, const uint8_t* b, std::size_t start, std::size_t limit);

}  // namespace ioconfig
