#include "ioconfig/jobs/lz77.h"

#include <algorithm>
#include <array>

namespace ioconfig {
namespace {

uint8_t ChooseMarker(const uint8_t* input, std::size_t length) {
  std::array<std::size_t, 256> counts{};
  for (std::size_t i = 0; i < length; ++i) ++counts[input[i]];
  // Ties go to the lowest value: min_element returns the first minimum.
  return static_cast<uint8_t>(std::min_element(counts.begin(), counts.end()) - counts.begin());
}

class Writer {
public:
  Writer(uint8_t* out, uint8_t marker) : out_(out), marker_(marker) { out_[n_++] = marker; }
  void Literal(uint8_t b) {
    out_[n_++] = b;
    if (b == marker_) out_[n_++] = 0;
  }
  void Match(uint32_t length, uint32_t offset) {
    out_[n_++] = marker_;
    n_ += static_cast<std::size_t>(LzWriteVarSize(length, out_ + n_));
    n_ += static_cast<std::size_t>(LzWriteVarSize(offset, out_ + n_));
  }
  std::size_t Size() const { return n_; }

private:
  uint8_t* out_;
  uint8_t marker_;
  std::size_t n_ = 0;
};

// A match pays only when its token is shorter than the bytes it replaces.
bool WorthEmitting(std::size_t length, std::size_t offset) {
  return length >= 8 || (length == 4 && offset <= 127) || (length == 5 && offset <= 0x3FFF) ||
         (length == 6 && offset <= 0x1FFFFF) || (length == 7 && offset <= 0xFFFFFFF);
}

// Runs the shared emission loop; `search` finds the best (length, offset) at
// a position, starting from a best length of 3.
template <typename Search>
std::size_t Encode(const uint8_t* input, uint8_t* output, std::size_t length, Search search) {
  if (length == 0) return 0;
  Writer out(output, ChooseMarker(input, length));
  std::size_t p = 0, r = length;
  do {
    std::size_t bestLength = 3, bestOffset = 0;
    search(p, r, bestLength, bestOffset);
    if (WorthEmitting(bestLength, bestOffset)) {
      out.Match(static_cast<uint32_t>(bestLength), static_cast<uint32_t>(bestOffset));
      p += bestLength;
      r -= bestLength;
    } else {
      out.Literal(input[p]);
      ++p;
      --r;
    }
  } while (r > 3);
  while (p < length) out.Literal(input[p++]);
  return out.Size();
}

// Reads a varint without passing `end`; 0 when it runs off the end.
int ReadVarBounded(const uint8_t* at, const uint8_t* end, uint32_t& value) {
  value = 0;
  for (int n = 1; n <= 5 && at < end; ++n, ++at) {
    value = (value << 7) | (*at & 0x7Fu);
    if (!(*at & 0x80)) return n;
  }
  return 0;
}

}  // namespace

int LzWriteVarSize(uint32_t value, uint8_t* buffer) {
  int size = value < 0x80 ? 1 : value < 0x4000 ? 2 : value < 0x200000 ? 3 : value < 0x10000000 ? 4 : 5;
  for (int i = size - 1; i >= 0; --i) {
    buffer[i] = static_cast<uint8_t>((value & 0x7F) | (i == size - 1 ? 0 : 0x80));
    value >>= 7;
  }
  return size;
}

int LzReadVarSize(const uint8_t* buffer, uint32_t& value) {
  value = 0;
  int n = 0;
  uint8_t b;
  do {
    b = buffer[n++];
    value = (value << 7) | (b & 0x7Fu);
  } while ((b & 0x80) && n < 5);
  return n;
}

std::size_t LzMatchLength(const uint8_t* a, const uint8_t* b, std::size_t start, std::size_t limit) {
  std::size_t i = start;
  while (i < limit && a[i] == b[i]) ++i;
  return i < limit ? i : limit;
}

std::size_t LzCompress(const uint8_t* input, uint8_t* output, std::size_t length) {
  return Encode(input, output, length, [&](std::size_t p, std::size_t r, std::size_t& best, std::size_t& offset) {
    const std::size_t window = std::min<std::size_t>(p, kLzWindow);
    for (std::size_t d = 3; d <= window; ++d) {
      if (input[p] != input[p - d]) continue;
      // A probe beyond the end counts as unequal.
      if (p + best >= length || input[p + best] != input[p - d + best]) continue;
      const std::size_t n = LzMatchLength(input + p, input + p - d, 0, std::min(r, d));
      if (n > best) {
        best = n;
        offset = d;
      }
    }
  });
}

std::size_t LzCompressFast(const uint8_t* input, uint8_t* output, std::size_t length, int32_t* work) {
  if (length == 0) return 0;
  // Chains link the earlier positions whose next 4 bytes hash alike, since
  // no shorter match is ever emitted. SQL text repeats its short runs
  // (quotes, commas, column names) every few bytes, so a walk through the
  // whole window is capped: past a few dozen candidates, or once a match is
  // long enough, a longer or nearer one saves almost nothing.
  int32_t* last = work;
  int32_t* chain = work + kLzFastHashSlots;
  std::fill(last, last + kLzFastHashSlots, -1);
  auto hash = [&](std::size_t i) {
    const uint32_t four = static_cast<uint32_t>(input[i]) | static_cast<uint32_t>(input[i + 1]) << 8 |
                          static_cast<uint32_t>(input[i + 2]) << 16 | static_cast<uint32_t>(input[i + 3]) << 24;
    return (four * 2654435761u) >> (32 - kLzFastHashBits);
  };
  for (std::size_t i = 0; i < length; ++i) {
    if (i + 3 >= length) {
      chain[i] = -1;
      continue;
    }
    int32_t& head = last[hash(i)];
    chain[i] = head;
    head = static_cast<int32_t>(i);
  }
  return Encode(input, output, length, [&](std::size_t p, std::size_t r, std::size_t& best, std::size_t& offset) {
    int candidates = kLzFastCandidates;
    for (int32_t i = chain[p]; i != -1 && p - static_cast<std::size_t>(i) < kLzWindowFast + 1 && candidates-- > 0;
         i = chain[i]) {
      const std::size_t at = static_cast<std::size_t>(i);
      if (p + best >= length || input[at + best] != input[p + best]) continue;
      const std::size_t d = p - at;
      const std::size_t n = LzMatchLength(input + p, input + at, 0, std::min(r, d));
      if (n > best) {
        best = n;
        offset = d;
        if (n >= kLzFastGoodMatch) break;
      }
    }
  });
}

std::size_t LzDecompress(const uint8_t* input, uint8_t* output, std::size_t length, std::size_t limit) {
  if (length == 0) return 0;
  const uint8_t marker = input[0];
  const uint8_t* at = input + 1;
  const uint8_t* end = input + length;
  std::size_t count = 0;
  const std::size_t damaged = limit + 1;
  while (at < end) {
    if (count == limit) return damaged;
    const uint8_t b = *at++;
    if (b != marker) {
      output[count++] = b;
      continue;
    }
    if (at >= end) return damaged;  // a marker as the last byte
    if (*at == 0) {
      ++at;
      output[count++] = marker;
      continue;
    }
    uint32_t matchLength = 0, offset = 0;
    int used = ReadVarBounded(at, end, matchLength);
    if (used == 0) return damaged;
    at += used;
    used = ReadVarBounded(at, end, offset);
    if (used == 0) return damaged;
    at += used;
    if (offset == 0 || offset > count) return damaged;
    for (uint32_t k = 0; k < matchLength; ++k) {
      if (count == limit) return damaged;
      output[count] = output[count - offset];
      ++count;
    }
  }
  return count;
}

}  // namespace ioconfig
