/*
 * Parses Intel HEX text into a caller-supplied image buffer one line at a time. Each line is
 * trimmed, decoded into bytes and checked for length and checksum before its type is acted on.
 * Extended address records set a base that later data records add to. Parsing stops with success
 * only at the first end-of-file record, and only after some data has arrived. Every failure
 * returns at once through Refuse with the 1-based line number and a reason.
 */
#include "tools/slaveload/intel_hex.h"

#include <cctype>
#include <cstdio>

#include "platform/hex_digit.h"
#include "tools/slaveload/slave_image.h"

namespace slaveload {
namespace {

// Matches the same characters std::isspace does in the C locale, but without depending on the
// current locale.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// highestAddress stays at -1 unless the caller sets it on the returned result.
HexReadResult Refuse(HexReadResult::Status status, int line, const std::string& reason) {
  HexReadResult r;
  r.status = status;
  r.line = line;
  r.reason = reason;
  return r;
}

}  // namespace

HexReadResult ReadIntelHex(const std::string& text, std::vector<uint8_t>& image) {
  HexReadResult result;
  // The offset added to every data record's 16-bit address: 0 until a type 02 or 04 record sets
  // it.
  uint32_t base = 0;
  int lineNumber = 0;
  // Counts only lines that hold a record, so the final error can name the last real record rather
  // than trailing blank lines.
  int lastRecordLine = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // Steps past the newline; when the last line has none, pos becomes size + 1 and the loop ends.
    pos = end + 1;
    ++lineNumber;
    std::size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    std::size_t last = line.size();
    while (last > first && IsBlank(line[last - 1])) --last;
    if (first == last) continue;  // white space between records
    line = line.substr(first, last - first);
    lastRecordLine = lineNumber;
    if (line[0] != ':') return Refuse(HexReadResult::kMalformed, lineNumber, "the record does not start with ':'");
    // A record is ':' plus an even number of digits, so the total length is odd. The minimum of 11
    // is ':' plus 10 digits: count, two address bytes, type and checksum, with no data.
    if (line.size() % 2 == 0 || line.size() < 11)
      return Refuse(HexReadResult::kMalformed, lineNumber, "the record is too short or has an odd digit count");
    std::vector<uint8_t> bytes;
    for (std::size_t i = 1; i < line.size(); i += 2) {
      const int high = platform::HexDigitValue(line[i]), low = platform::HexDigitValue(line[i + 1]);
      if (high < 0 || low < 0) return Refuse(HexReadResult::kMalformed, lineNumber, "a character is not a hexadecimal digit");
      bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    // Decoding ':0300300002337A1E' gives count 03, address 0x0030, type 00, data 02 33 7A and
    // checksum 1E, which is 8 bytes, or count + 5.
    const std::size_t count = bytes[0];
    if (bytes.size() != count + 5)
      return Refuse(HexReadResult::kMalformed, lineNumber, "the record length does not match its byte count");
    uint8_t sum = 0;
    // The checksum byte makes the sum of all bytes 0 modulo 256. In the example,
    // 03+00+30+00+02+33+7A = 0xE2, and 0xE2 + 0x1E = 0x100, which wraps to 0.
    for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
    if (sum != 0) return Refuse(HexReadResult::kBadChecksum, lineNumber, "bad record checksum");
    const uint32_t address = static_cast<uint32_t>(bytes[1] << 8 | bytes[2]);
    const uint8_t type = bytes[3];
    const uint8_t* data = bytes.data() + 4;
    switch (type) {
      case 0x00:
        for (std::size_t i = 0; i < count; ++i) {
          // The sum is done in 64 bits so that a linear base near 2^32 plus the address cannot
          // wrap back into the image.
          const uint64_t at = static_cast<uint64_t>(base) + address + i;
          // Data records are applied as they are read, so bytes written before a refusal stay in
          // `image`. The refusal carries the highest address reached so far.
          if (at >= kCrcOffset || at >= image.size()) {
            char reason[96];
            std::snprintf(reason, sizeof reason, "data at 0x%llX reaches the image's checksum bytes",
                          static_cast<unsigned long long>(at));
            HexReadResult r = Refuse(HexReadResult::kTooLong, lineNumber, reason);
            r.highestAddress = result.highestAddress;
            return r;
          }
          image[at] = data[i];
          if (static_cast<long>(at) > result.highestAddress) result.highestAddress = static_cast<long>(at);
        }
        break;
      case 0x01:
        if (count != 0) return Refuse(HexReadResult::kMalformed, lineNumber, "an end-of-file record carries data");
        // A file without data would program a blank unit.
        if (result.highestAddress < 0)
          return Refuse(HexReadResult::kIncomplete, lineNumber, "the end-of-file record comes before any data");
        // Any text after the first end-of-file record is never read.
        return result;
      case 0x02:
      case 0x04:
        if (count != 2 || address != 0)
          return Refuse(HexReadResult::kMalformed, lineNumber, "an extended address record must hold 2 bytes at 0");
        // A segment base is the value times 16, and a linear base is the value times 65536. For
        // example, segment 0x0100 gives base 0x1000, while linear 0x0001 gives 0x10000, which is
        // already past kCrcOffset.
        base = static_cast<uint32_t>(data[0] << 8 | data[1]) << (type == 0x02 ? 4 : 16);
        break;
      case 0x03:
      case 0x05:
        if (count != 4) return Refuse(HexReadResult::kMalformed, lineNumber, "a start address record must hold 4 bytes");
        break;  // where execution starts: nothing for the image
      default: {
        char reason[64];
        std::snprintf(reason, sizeof reason, "unknown record type %02X", type);
        return Refuse(HexReadResult::kMalformed, lineNumber, reason);
      }
    }
  }
  // Without its end-of-file record the file may have been cut short, and a
  // partial image would go into the unit.
  if (lastRecordLine == 0) return Refuse(HexReadResult::kIncomplete, 1, "the file holds no records");
  return Refuse(HexReadResult::kIncomplete, lastRecordLine,
                "the file ends after this record without an end-of-file record");
}

}  // namespace slaveload
