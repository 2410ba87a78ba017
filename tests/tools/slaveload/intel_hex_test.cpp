// The Intel HEX reader: every record type, and the refusals that name the
// line.
#include <gtest/gtest.h>

#include <cstdio>

#include "tools/slaveload/intel_hex.h"
#include "tools/slaveload/slave_image.h"

#include <filesystem>
#include <fstream>
#include <iterator>

// The entry point of the fuzz target, called once for each corpus file by the replay test at the
// end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

using slaveload::HexReadResult;
using slaveload::ReadIntelHex;

// One record with a correct checksum.
std::string Record(uint8_t type, uint16_t address, const std::vector<uint8_t>& data) {
  // The record is the byte count, the address high byte then low byte, the type and the data. The
  // checksum byte is the two's complement of their sum, so all bytes add up to 0 mod 256. For
  // example, an end-of-file record sums to 0x01, giving ":00000001FF".
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                                static_cast<uint8_t>(address), type};
  bytes.insert(bytes.end(), data.begin(), data.end());
  uint8_t sum = 0;
  for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
  bytes.push_back(static_cast<uint8_t>(-sum));
  std::string line = ":";
  char pair[3];
  for (uint8_t b : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", b);
    line += pair;
  }
  return line + "\n";
}

// An image of the reader's size with every byte 0xFF, the same value the reader is checked against
// for unwritten bytes.
std::vector<uint8_t> Blank() { return std::vector<uint8_t>(slaveload::kImageSize, 0xFF); }

// Type 04 with 0 keeps the upper address at 0, so the first data lands at 0x100. Type 02 with
// 0x0020 sets a segment base of 0x20 * 16 = 0x200. Types 03 and 05 carry only a start address. The
// data record after the end-of-file record must not write its 9s at 0 and 1.
TEST(SlaveIntelHex, AddressRecordsPlaceDataAndStartRecordsStoreNothing) {
  const std::string text = Record(0x04, 0, {0x00, 0x00}) + Record(0x00, 0x0100, {1, 2, 3}) +
                           Record(0x02, 0, {0x00, 0x20}) + Record(0x00, 0x0010, {4, 5}) +
                           Record(0x03, 0, {0x00, 0x00, 0x12, 0x34}) + Record(0x05, 0, {0x00, 0x00, 0x12, 0x34}) +
                           Record(0x01, 0, {}) + Record(0x00, 0, {9, 9});  // after the end: ignored
  auto image = Blank();
  const HexReadResult r = ReadIntelHex(text, image);
  ASSERT_EQ(HexReadResult::kOk, r.status) << r.reason;
  EXPECT_EQ(0x211, r.highestAddress);
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), std::vector<uint8_t>(image.begin() + 0x100, image.begin() + 0x103));
  EXPECT_EQ(4, image[0x210]);  // segment 0x20 * 16 + 0x10
  EXPECT_EQ(5, image[0x211]);
  // Nothing at the addresses the start and end records name.
  EXPECT_EQ(0xFF, image[0]);
  EXPECT_EQ(0xFF, image[2]);
  // Exactly the five data bytes placed above differ from 0xFF.
  EXPECT_EQ(std::count(image.begin(), image.end(), 0xFF), static_cast<long>(image.size() - 5));
}

TEST(SlaveIntelHex, LowerCaseCrLfAndBlankLinesAreRead) {
  // A blank line and leading spaces come before the record. All of it is then lower-cased, and a
  // CR is put before the record's newline, making it CRLF.
  std::string text = "\r\n  " + Record(0x00, 0x0063, {0xAB, 0xCD});
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  text.insert(text.size() - 1, "\r");
  text += Record(0x01, 0, {});
  auto image = Blank();
  const HexReadResult r = ReadIntelHex(text, image);
  ASSERT_EQ(HexReadResult::kOk, r.status) << r.reason;
  EXPECT_EQ(0xAB, image[0x63]);
  // 0x63 and 0x64 are written, so the highest address is 0x64.
  EXPECT_EQ(0x64, r.highestAddress);
}

TEST(SlaveIntelHex, ChecksumBytesAreTheLimit) {
  auto image = Blank();
  // Six bytes from 7160 fill 7160 to 7165, the last address accepted.
  const std::string upToTheLimit = Record(0x00, 7160, {1, 2, 3, 4, 5, 6}) + Record(0x01, 0, {});
  EXPECT_EQ(HexReadResult::kOk, ReadIntelHex(upToTheLimit, image).status);
  EXPECT_EQ(7165, ReadIntelHex(upToTheLimit, image).highestAddress);
  const HexReadResult over = ReadIntelHex(Record(0x00, 0, {1}) + Record(0x00, 7165, {7, 8}), image);
  EXPECT_EQ(HexReadResult::kTooLong, over.status);
  EXPECT_EQ(2, over.line);
  EXPECT_EQ(0xFF, image[7166]);
  // Upper address 0x0001 puts the byte at 0x10000, past the image.
  const HexReadResult high = ReadIntelHex(Record(0x04, 0, {0x00, 0x01}) + Record(0x00, 0, {1}), image);
  EXPECT_EQ(HexReadResult::kTooLong, high.status);
}

TEST(SlaveIntelHex, RefusalsNameTheLine) {
  const std::string good = Record(0x00, 0, {1, 2});
  std::string badSum = Record(0x00, 0x10, {1, 2});
  // A '0' becomes '1' and any other digit becomes '0', so the checksum digit always changes.
  badSum[badSum.size() - 2] = badSum[badSum.size() - 2] == '0' ? '1' : '0';
  struct Case {
    std::string second;
    HexReadResult::Status status;
    const char* reason;
  } cases[] = {
      {badSum, HexReadResult::kBadChecksum, "bad record checksum"},
      {"0200000001FC\n", HexReadResult::kMalformed, "does not start with ':'"},
      {":02000000zz01FC\n", HexReadResult::kMalformed, "not a hexadecimal digit"},
      {":0300000001FC\n", HexReadResult::kMalformed, "does not match its byte count"},
      {":0000\n", HexReadResult::kMalformed, "too short"},
      {Record(0x06, 0, {}), HexReadResult::kMalformed, "unknown record type 06"},
      {Record(0x01, 0, {1}), HexReadResult::kMalformed, "end-of-file record carries data"},
      {Record(0x04, 0, {1}), HexReadResult::kMalformed, "extended address"},
      {Record(0x05, 0, {1, 2}), HexReadResult::kMalformed, "start address"},
      {good.substr(0, good.size() - 1) + " x\n", HexReadResult::kMalformed, ""},
  };
  for (const Case& c : cases) {
    auto image = Blank();
    const HexReadResult r = ReadIntelHex(good + c.second, image);
    EXPECT_EQ(c.status, r.status) << c.second;
    EXPECT_EQ(2, r.line) << c.second;
    EXPECT_NE(std::string::npos, r.reason.find(c.reason)) << c.second << " -> " << r.reason;
  }
}

// A file that would program a blank or partial image is refused: no data,
// or no end-of-file record after the data (a file cut at a line boundary).
TEST(SlaveIntelHex, FilesWithoutDataOrEndRecordAreRefused) {
  // A zero-length data record does not count as data. Trailing blank lines do not move the
  // reported line past the last record.
  const std::string data = Record(0x00, 0, {1, 2}) + Record(0x00, 0x10, {3});
  struct Case {
    std::string text;
    int line;
    const char* reason;
  } cases[] = {
      {"", 1, "holds no records"},
      {"\r\n  \n\n", 1, "holds no records"},
      {data, 2, "ends after this record without an end-of-file record"},
      {data + "\r\n\n", 2, "ends after this record without an end-of-file record"},
      {Record(0x04, 0, {0, 0}) + Record(0x01, 0, {}), 2, "end-of-file record comes before any data"},
      {Record(0x00, 0x20, {}) + Record(0x01, 0, {}) + data, 2, "end-of-file record comes before any data"},
  };
  for (const Case& c : cases) {
    auto image = Blank();
    const HexReadResult r = ReadIntelHex(c.text, image);
    EXPECT_EQ(HexReadResult::kIncomplete, r.status) << c.text;
    EXPECT_EQ(c.line, r.line) << c.text;
    EXPECT_NE(std::string::npos, r.reason.find(c.reason)) << c.text << " -> " << r.reason;
  }
  auto image = Blank();
  // The same records followed by an end-of-file record are accepted.
  EXPECT_EQ(HexReadResult::kOk, ReadIntelHex(data + Record(0x01, 0, {}), image).status);
}

// The fuzz corpus, replayed here as well so that a failing input names
// itself in the test output.
TEST(SlaveIntelHex, FuzzCorpusRunsClean) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SLAVELOAD_FUZZ_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The target aborts on any broken rule, so a bad input stops this test while this file is
    // being read.
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    ++files;
  }
  // At least 10 files guards against an empty or wrong corpus folder passing without running
  // anything.
  EXPECT_GE(files, 10);
}

}  // namespace
