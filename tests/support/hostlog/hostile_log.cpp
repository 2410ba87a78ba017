/*
 * Builds a host log from one mt19937 seeded by seed. Each line is drawn as a header, a blank, a
 * run of one letter, or most often a page of nine random records encoded by PageLine and sometimes
 * broken on purpose. Every draw comes from that one generator in a fixed order, so a given seed
 * and options always give the same text. Hostile fills the records field by field, overwriting
 * random bytes with values the converter tells apart.
 */
#include "tests/support/hostlog/hostile_log.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "tests/support/hostlog/log_generator.h"

namespace testsupport::hostlog {

namespace {

constexpr std::size_t kRecord = 58;
// Nine 58-byte records fill a page's record area.
constexpr std::size_t kRecords = 9 * kRecord;

void PutBe16(uint8_t* p, unsigned v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

class Hostile {
public:
  Hostile(uint32_t seed, bool longItems) : random_(seed), longItems_(longItems) {}
  // Plain modulo of the generator's output; n must not be 0.
  unsigned Pick(unsigned n) { return static_cast<unsigned>(random_() % n); }
  uint8_t Byte() { return static_cast<uint8_t>(random_()); }
  void Record(uint8_t* rec);
  std::string Header();
  std::string Page(unsigned page);

private:
  void DataRecord(uint8_t* rec);
  void SerialRecord(uint8_t* rec);
  void EventRecord(uint8_t* rec);
  std::mt19937 random_;
  bool longItems_;
  uint8_t sequence_ = 1;  // of the next continuation record
};

// Types and subtypes the converter tells apart, with stamps that are mostly
// in range so that the records give rows.
void Hostile::Record(uint8_t* rec) {
  // Every byte starts random; the type-specific steps below overwrite only their own fields.
  for (std::size_t i = 0; i < kRecord; ++i) rec[i] = Byte();
  static const uint8_t kTypes[] = {0, 1, 2, 3, 4, 4, 4, 4, 250, 250, 251, 251, 254, 0xFF, 5, 100, 253};
  // One record in 20 takes any type byte; the rest use the table, where repeats make types 4, 250
  // and 251 more frequent.
  rec[0] = Pick(20) == 0 ? Byte() : kTypes[Pick(sizeof kTypes)];
  if (rec[0] <= 3) DataRecord(rec);
  else if (rec[0] == 4) SerialRecord(rec);
  else EventRecord(rec);
  // Three records in four get one of three unit numbers in bytes 50-57; one data record in ten
  // then has its first unit byte cleared.
  if (Pick(4)) {
    static const uint8_t kUnits[][8] = {{0x07, 0x69, 0, 0, 0, 0, 0x10, 0x01},
                                        {0x07, 0x69, 0, 0, 0, 0, 0x10, 0x02},
                                        {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}};
    const uint8_t* unit = kUnits[Pick(3)];
    std::copy(unit, unit + 8, rec + 50);
  }
  if (rec[0] <= 3 && Pick(10) == 0) rec[50] = 0;
}

void Hostile::DataRecord(uint8_t* rec) {
  static const uint8_t kSubtypes[] = {0, 1, 0xF4, 7};
  rec[1] = kSubtypes[Pick(4)];
  if (Pick(4)) {
    // Count-down stamps, some of them out of range.
    const unsigned date = (20 + Pick(10)) << 9 | (1 + Pick(14)) << 5 | Pick(32);
    // Four times in five the count-down lies in 1..43200; otherwise it is any 16-bit value.
    const unsigned time = Pick(5) ? 43200 - Pick(43200) : Pick(65536);
    rec[2] = static_cast<uint8_t>(time), rec[3] = static_cast<uint8_t>(time >> 8);
    rec[4] = static_cast<uint8_t>(date), rec[5] = static_cast<uint8_t>(date >> 8);
  }
  // A third of data records keep only bits 0, 1 and 7 of byte 7.
  if (Pick(3) == 0) rec[7] &= 0x83;
}

void Hostile::SerialRecord(uint8_t* rec) {
  static const uint8_t kSubtypes[] = {1, 2, 3, 0xF4, 0xF4, 0xF4, 0, 9};
  rec[1] = kSubtypes[Pick(sizeof kSubtypes)];
  if (rec[1] == 0xF4) {
    // Five continuations in six carry the next sequence number and the rest a random one from 0 to
    // 11. Any other serial record restarts the sequence at 1.
    rec[2] = Pick(6) ? sequence_++ : static_cast<uint8_t>(Pick(12));
    // Lengths read from a continuation stay within 50 unless long items are wanted.
    if (!longItems_)
      for (std::size_t i = 4; i < kRecord; ++i) rec[i] = static_cast<uint8_t>(rec[i] % 51);
    return;
  }
  sequence_ = 1;
  // Walks length-prefixed items from byte 8 and writes a length only while the item starts before
  // byte 48. Lengths are mostly 1-20, sometimes up to 50 (255 with long items), and sometimes 0.
  for (std::size_t at = 8; at < 48;) {
    unsigned length = Pick(6) ? 1 + Pick(20) : Pick(longItems_ ? 256 : 51);
    if (Pick(15) == 0) length = 0;
    rec[at] = static_cast<uint8_t>(length);
    at += 1 + length;
  }
}

void Hostile::EventRecord(uint8_t* rec) {
  static const char kSpecial[] = "ab,=\"-+@\n\r x";
  switch (rec[0]) {
    case 250: {
      static const uint8_t kSubtypes[] = {1, 2, 3, 3, 187, 204, 0, 5};
      static const uint8_t kMajors[] = {1, 3, 2, 0};
      rec[1] = kSubtypes[Pick(sizeof kSubtypes)];
      rec[18] = kMajors[Pick(4)];
      rec[19] = Pick(3) ? static_cast<uint8_t>(Pick(120)) : Byte();
      rec[20] = Pick(3) == 0 ? 0 : static_cast<uint8_t>(kSpecial[Pick(12)]);
      rec[21] = Pick(3) == 0 ? 0 : static_cast<uint8_t>(kSpecial[Pick(12)]);
      if (rec[1] == 3) {
        rec[26] = 0;
        rec[27] = static_cast<uint8_t>(Pick(60));
        if (Pick(3)) rec[28] = static_cast<uint8_t>(Pick(4) << 4 | Pick(4));
        if (Pick(2))
          for (std::size_t i = 30; i < 50; ++i) rec[i] = Pick(4) ? static_cast<uint8_t>(kSpecial[Pick(12)]) : 0;
      }
      break;
    }
    case 251: {
      static const uint8_t kSubtypes[] = {1, 2, 3, 4, 4, 7};
      rec[1] = kSubtypes[Pick(sizeof kSubtypes)];
      if (rec[1] == 4) {
        rec[8] = Pick(3) ? static_cast<uint8_t>(Pick(8)) : Byte();
        rec[19] = Pick(3) ? static_cast<uint8_t>(Pick(40)) : Byte();
      }
      if (Pick(3) == 0) rec[18] = rec[19] = 0xFF;
      if (Pick(3) == 0) rec[30] = rec[31] = 0xFF;
      break;
    }
    case 254:
      rec[1] = static_cast<uint8_t>(Pick(4));
      break;
    case 0xFF:
      // Half the 0xFF records become all-0xFF slots; the return skips the stamps.
      if (Pick(2)) std::fill(rec, rec + kRecord, 0xFF);
      return;
    default:
      break;
  }
  // Two events in three get big-endian packed stamps, with years up to 129, months sometimes 0 or
  // 13-15, and hours sometimes 24-31.
  if (Pick(3)) {
    // Packed stamps, some of them out of range.
    PutBe16(rec + 4, Pick(130) << 9 | (Pick(3) ? 1 + Pick(12) : Pick(16)) << 5 | Pick(32));
    PutBe16(rec + 2, (Pick(4) ? Pick(24) : Pick(32)) << 11 | Pick(64) << 5 | Pick(32));
  }
}

// The third form lacks the header's leading word, and the tables of hosts, times and dates include
// malformed ones.
std::string Hostile::Header() {
  static const char* const kHosts[] = {"0769000000000042", "1234567890123456", "769", "0769,\"x\"=y12345678", "",
                                       "76900000000000001234"};
  static const char* const kTimes[] = {"14:30:00", "25:00:00", "7:3", "14:30:0", "00:00:00", "23:59:59", "aa:bb:cc"};
  static const char* const kDates[] = {"2024-05-17", "2024-02-30", "2100-02-29", "1999-01-01",
                                       "2024-5-1",   "2024-12-31", "2000-02-29", "2128-01-01"};
  const char* host = kHosts[Pick(6)];
  const char* time = kTimes[Pick(7)];
  const char* date = kDates[Pick(8)];
  char line[200];
  switch (Pick(3)) {
    case 0:
      std::snprintf(line, sizeof line, "Logs extracted from Host %s v3 starting at %s on %s", host, time, date);
      break;
    case 1:
      std::snprintf(line, sizeof line, "Host %s on %s at %s", host, date, time);
      break;
    default:
      std::snprintf(line, sizeof line, "xHost %s", host);
  }
  return line;
}

std::string Hostile::Page(unsigned page) {
  uint8_t records[kRecords];
  for (std::size_t r = 0; r < 9; ++r) Record(records + r * kRecord);
  // Out of 100, a draw below 85 leaves the page intact. 85-86 lose the "=", 87-88 break the
  // closing word, 89-90 the CRC, 91-92 put in a non-hex character, 93-94 drop the last digit,
  // 95-96 add one, and 97-99 replace the page number's first character.
  const unsigned fault = Pick(100);
  if (fault >= 87 && fault < 89) return PageLine(page, records, 0, static_cast<uint16_t>(1 + Pick(0xFFFF)));  // closing word
  if (fault >= 89 && fault < 91) return PageLine(page, records, static_cast<uint16_t>(1 + Pick(0xFFFF)), 0);  // CRC
  std::string line = PageLine(page, records, 0, 0);
  // The page number is four characters wide, so index 4 is the "=" and the 1056 hex digits start
  // at index 5.
  if (fault >= 85 && fault < 87) line[4] = 'x';                   // "=" missing
  else if (fault >= 91 && fault < 93) line[5 + Pick(1056)] = "ga:x "[Pick(5)];  // not hexadecimal
  else if (fault >= 93 && fault < 95) line.pop_back();             // too short
  else if (fault >= 95 && fault < 97) line += "0";                 // too long
  else if (fault >= 97) line[0] = 'Z';                             // no page number
  return line;
}

}  // namespace

std::string HostileLog(uint32_t seed, const HostileLogOptions& options) {
  Hostile hostile(seed, options.longSerialItems);
  static const char* const kEnds[] = {"\r\n", "\r", "\n", "\r\r\n"};
  std::string text;
  // Two logs in three start at page 1, the rest at 9990 so that the numbers wrap from 9999 to 0.
  unsigned page = hostile.Pick(3) ? 1 : 9990;
  for (unsigned i = 0; i < options.lines; ++i) {
    const unsigned what = hostile.Pick(100);
    if (what < 3) {
      text += hostile.Header();
    } else if (what < 5) {
      // a blank line
    } else if (what < 7) {
      // The letter first: the stored output of these logs was made drawing
      // this call's arguments from the last to the first.
      const char letter = static_cast<char>('A' + hostile.Pick(26));
      text += std::string(hostile.Pick(3000), letter);
    } else {
      text += hostile.Page(page);
      page = page >= 9999 ? 0 : page + 1;
      // One page in 200 jumps to 12000-12099; PageLine prints such a number modulo 10000 but
      // encodes the full value in the page bytes.
      if (hostile.Pick(200) == 0) page = 12000 + hostile.Pick(100);
    }
    // An empty lineEnd draws each line end from the four forms.
    text += options.lineEnd.empty() ? kEnds[hostile.Pick(4)] : options.lineEnd;
  }
  return text;
}

}  // namespace testsupport::hostlog
