#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ioconfig/jobs/lz77.h"

using namespace ioconfig;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Compress(const Bytes& input) {
  Bytes out(LzWorstCaseSize(input.size()));
  out.resize(LzCompress(input.data(), out.data(), input.size()));
  return out;
}

Bytes CompressFast(const Bytes& input) {
  Bytes out(LzWorstCaseSize(input.size()));
  std::vector<int32_t> work(LzFastWorkEntries(input.size()));
  out.resize(LzCompressFast(input.data(), out.data(), input.size(), work.data()));
  return out;
}

Bytes Decompress(const Bytes& stream, std::size_t limit, std::size_t* result = nullptr) {
  Bytes out(limit);
  std::size_t n = LzDecompress(stream.data(), out.data(), stream.size(), limit);
  if (result) *result = n;
  out.resize(std::min(n, limit));
  return out;
}

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(Lz77, StreamsTheFormatDefines) {
  struct Case {
    Bytes input;
    Bytes stream;
  } cases[] = {
      {Bytes{}, Bytes{}},
      {Of("A"), Bytes{0x00, 'A'}},
      {Bytes(20, 'A'), Bytes{0x00, 0x41, 0x41, 0x41, 0x41, 0x00, 0x04, 0x04, 0x00, 0x08, 0x08, 0x00, 0x04, 0x04}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Compress(c.input), c.stream);
    EXPECT_EQ(CompressFast(c.input), c.stream);
    EXPECT_EQ(Decompress(c.stream, c.input.size()), c.input);
  }
}

TEST(Lz77, ShortMatchesOnlyWhenTheTokenIsShorter) {
  // Filler of values 1..250 that repeats nothing; the marker becomes 0.
  Bytes filler;
  for (int i = 0; filler.size() < 296; ++i) filler.push_back(static_cast<uint8_t>(1 + (i * 37) % 250));
  Bytes four = {251, 252, 253, 254};
  Bytes input = four;
  input.insert(input.end(), filler.begin(), filler.end());
  input.insert(input.end(), four.begin(), four.end());
  const Bytes stream = Compress(input);
  // 300 bytes back, a 4-byte repeat stays literal...
  EXPECT_EQ(Bytes(stream.end() - 4, stream.end()), four);

  Bytes five = {251, 252, 253, 254, 255};
  Bytes input5 = five;
  input5.insert(input5.end(), filler.begin(), filler.end() - 1);
  input5.insert(input5.end(), five.begin(), five.end());
  const Bytes stream5 = Compress(input5);
  // ...a 5-byte one becomes marker, 05, 82 2C (offset 300).
  EXPECT_EQ(Bytes(stream5.end() - 4, stream5.end()), (Bytes{0x00, 0x05, 0x82, 0x2C}));
  EXPECT_EQ(Decompress(stream5, input5.size()), input5);
}

TEST(Lz77, EveryByteValueAndTheMarkerEscape) {
  Bytes input;
  for (int round = 0; round < 3; ++round)
    for (int v = 0; v < 256; ++v)
      if (!(round == 2 && v == 77)) input.push_back(static_cast<uint8_t>((v * 131 + round) & 0xFF));
  const Bytes stream = Compress(input);
  ASSERT_FALSE(stream.empty());
  EXPECT_EQ(stream[0], static_cast<uint8_t>((77 * 131 + 2) & 0xFF));  // the rarest value
  EXPECT_EQ(Decompress(stream, input.size()), input);
}

TEST(Lz77, WindowEdgeSeparatesTheTwoCompressors) {
  // A unique 16-byte head repeated exactly 100000 bytes later, in a body that
  // is cheap to search (it repeats every 1000 bytes and shares no byte value
  // with the head).
  std::mt19937 random(7);
  Bytes head(16), period(1000);
  for (auto& b : head) b = static_cast<uint8_t>(0x80 + random() % 0x80);
  for (auto& b : period) b = static_cast<uint8_t>(0x20 + random() % 0x60);
  Bytes input = head;
  while (input.size() < 100000) input.push_back(period[(input.size() - 16) % 1000]);
  input.insert(input.end(), head.begin(), head.end());

  const Bytes exhaustive = Compress(input), fast = CompressFast(input);
  EXPECT_LT(exhaustive.size(), fast.size());
  // The exhaustive stream ends with the 16-byte match at offset 100000:
  // marker, 10, 86 8D 20.
  EXPECT_EQ(Bytes(exhaustive.end() - 5, exhaustive.end()), (Bytes{exhaustive[0], 0x10, 0x86, 0x8D, 0x20}));
  EXPECT_EQ(Decompress(exhaustive, input.size()), input);
  EXPECT_EQ(Decompress(fast, input.size()), input);
}

// The fast search looks at a bounded number of earlier positions: on an
// input too short to reach the bound it finds what the exhaustive search
// finds; on longer ones it may miss a match, and its stream stays close.
TEST(Lz77, FastSearchMatchesTheExhaustiveOneWhereItsBoundIsNotReached) {
  std::mt19937 random(1234);
  std::size_t fastTotal = 0, exhaustiveTotal = 0;
  for (int trial = 0; trial < 60; ++trial) {
    const bool small = trial % 3 == 0;
    const std::size_t size = small ? 1 + random() % kLzFastCandidates : 1 + random() % 6000;
    const unsigned alphabet = 2 + random() % 40;
    Bytes input(size);
    for (auto& b : input) b = static_cast<uint8_t>('a' + random() % alphabet);
    // Splice in copies from earlier to give long matches at every distance.
    for (int copies = 0; copies < 20 && size > 64; ++copies) {
      std::size_t from = random() % (size / 2), len = 4 + random() % 40, to = from + 1 + random() % (size / 2);
      for (std::size_t k = 0; k < len && to + k < size; ++k) input[to + k] = input[from + k];
    }
    const Bytes exhaustive = Compress(input), fast = CompressFast(input);
    if (small) {
      ASSERT_EQ(fast, exhaustive) << "trial " << trial;
    }
    ASSERT_LE(fast.size(), LzWorstCaseSize(size));
    ASSERT_EQ(Decompress(fast, size), input) << "trial " << trial;
    fastTotal += fast.size();
    exhaustiveTotal += exhaustive.size();
  }
  EXPECT_LE(fastTotal, exhaustiveTotal * 105 / 100);
}

// Text that repeats short runs every few bytes, as an archive's SQL does,
// gives the chains their longest walks.
TEST(Lz77, FastSearchOnRepetitiveTextStaysCloseToTheExhaustiveOne) {
  std::mt19937 random(5);
  std::string text;
  for (int row = 1; text.size() < 12000; ++row) {
    text += "INSERT INTO IOPARAMS VALUES(" + std::to_string(row) + "," + std::to_string(row / 7 + 1) + ",'Value','" +
            std::to_string(random() % 3) + "','R','" + std::to_string(random() % 100) + "',NULL,NULL);\r\n";
  }
  const Bytes input = Of(text);
  const Bytes exhaustive = Compress(input), fast = CompressFast(input);
  EXPECT_EQ(Decompress(fast, input.size()), input);
  EXPECT_LE(fast.size(), exhaustive.size() * 105 / 100);
}

TEST(Lz77, DecoderLimitsAndDamagedStreams) {
  const Bytes input = Of("the quick brown fox jumps over the lazy dog; the quick brown fox again");
  const Bytes stream = Compress(input);
  std::size_t n = 0;
  Decompress(stream, input.size() - 1, &n);
  EXPECT_EQ(n, input.size());  // limit + 1
  Decompress(stream, input.size(), &n);
  EXPECT_EQ(n, input.size());
  EXPECT_EQ(Decompress(Bytes{}, 10), Bytes{});

  const struct {
    Bytes stream;
  } damaged[] = {
      {{0x00, 'a', 0x00}},              // marker as the last byte
      {{0x00, 'a', 0x00, 0x84}},        // varint runs off the end
      {{0x00, 'a', 0x00, 0x04}},        // offset missing
      {{0x00, 'a', 0x00, 0x04, 0x00}},  // offset 0
      {{0x00, 'a', 0x00, 0x04, 0x02}},  // offset beyond what was written
  };
  for (const auto& d : damaged) {
    Decompress(d.stream, 64, &n);
    EXPECT_EQ(n, 65u);
  }
  // Random garbage never reads or writes outside the buffers (the sanitizer
  // watches); the result is a count within the limit or limit + 1.
  std::mt19937 random(99);
  for (int trial = 0; trial < 2000; ++trial) {
    Bytes junk(1 + random() % 64);
    for (auto& b : junk) b = static_cast<uint8_t>(random() % 8);
    Decompress(junk, 128, &n);
    ASSERT_LE(n, 129u);
  }
}

TEST(Lz77, VarintSizes) {
  struct Case {
    uint32_t value;
    int size;
  } cases[] = {{0, 1}, {127, 1}, {128, 2}, {0x3FFF, 2}, {0x4000, 3}, {0x1FFFFF, 3}, {0x200000, 4}, {0xFFFFFFF, 4},
               {0x10000000, 5}, {0xFFFFFFFF, 5}};
  for (const auto& c : cases) {
    uint8_t buffer[5];
    EXPECT_EQ(LzWriteVarSize(c.value, buffer), c.size) << c.value;
    uint32_t back = 0;
    EXPECT_EQ(LzReadVarSize(buffer, back), c.size);
    EXPECT_EQ(back, c.value);
  }
}

}  // namespace
