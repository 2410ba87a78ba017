#pragma once
// The check words that travel with a system archive in a host: one CRC per
// round over the archive bytes, each byte first mixed with the round's two
// parameter bytes and with its position. It tells an archive that came
// back as written from one that did not; it proves nothing about who wrote
// it.
#include <cstddef>
#include <cstdint>
#include <span>

namespace sysdef {

constexpr int kMaxDigestRounds = 14;
// The archive section's digest: 8 rounds, each with its parameter bytes.
constexpr int kArchiveDigestRounds = 8;
constexpr std::size_t kArchiveDigestSize = kArchiveDigestRounds * 4;

// CheckDigest flags.
constexpr unsigned kDigestStoredParameters = 0x1;  // each stored word follows its two parameter bytes
constexpr unsigned kDigestLow16Length = 0x100;      // only the low 16 bits of the length count

// Writes one entry per round into `out`: the round's two parameter bytes
// (withParameters) and its check word, low byte first. Returns the bytes
// written; nothing for empty data or rounds outside 1..14. `out` must hold
// rounds x 4 bytes.
std::size_t ComputeDigest(uint8_t* out, std::span<const uint8_t> data, int rounds, bool withParameters);

// Bit i set for every round whose stored check word differs from the
// computed one (a round whose entry lies beyond `stored` differs); 0 when
// all agree; 0xFFFF for empty data or rounds outside 1..14.
uint16_t CheckDigest(std::span<const uint8_t> data, std::span<const uint8_t> stored, int rounds, unsigned flags);

}  // namespace sysdef
