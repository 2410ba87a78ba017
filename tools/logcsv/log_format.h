#pragma once
// Host log pages and records: the page line, the two date and time
// encodings, the calendar and the name tables that go with the records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace logcsv {

constexpr std::size_t kPageBytes = 528;
constexpr std::size_t kRecordBytes = 58;
constexpr std::size_t kRecordsPerPage = 9;
constexpr std::size_t kPageLineLength = 1061;  // "%4u=" and 1056 digits

constexpr uint8_t kEmptySlot = 0xFF;
constexpr uint8_t kContinuationSubtype = 0xF4;

// Decodes `count` upper-case hexadecimal digits in pairs into count / 2
// bytes; false at the first character that is not 0-9 or A-F.
bool HexDecode(const char* text, std::size_t count, uint8_t* out);
// Appends upper-case hexadecimal digits of the bytes.
void HexEncode(const uint8_t* bytes, std::size_t count, std::string& out);

uint16_t LogCrc16(const uint8_t* bytes, std::size_t length);

// What the checks find in a page line.
struct PageCheck {
  bool numbered = false;  // of page line length, so `page` is read from it
  unsigned page = 0;
  // 0, or why the line is faulty: 1 length or missing "=", 2 not
  // hexadecimal, 3 closing word, 4 CRC.
  int error = 0;
  bool recordsValid = false;  // the page's bytes decoded and checked
};

// Checks a page line and decodes its kPageBytes bytes into `page`.
PageCheck CheckPageLine(std::string_view line, uint8_t* page);

// Gregorian calendar throughout, so that 2100 is not a leap year.
bool IsLeapYear(int year);
// 0 for a month outside 1..12.
int DaysInMonth(int month, int year);
bool IsValidLogDate(int day, int month, int year);
bool IsValidLogTime(int hour, int minute, int second);
// 0 = Sunday; -2 for a year before 2000, -1 for a day or month that is not
// in the calendar.
int DayOfWeek(int day, int month, int year);

struct RecordStamp {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
  bool outOfRange = false;  // a field beyond what a row can hold: dropped unless raw
};

// Data records (types 0 to 3) count down in little-endian words; every other
// type packs big-endian words. Out-of-range fields are replaced by day 0,
// month 0 and hour 99 (minute and second 0 with them) so that raw rows can
// still show the record.
RecordStamp DecodeStamp(const uint8_t* record);

// Name tables; codes outside a table give "" (the alarm table says so with
// its own text).
std::string AlarmName(unsigned code);
const char* ReasonName(unsigned code);  // codes above 4 count as 0
const char* BatteryStateName(unsigned state);
const char* IoVarietyName(unsigned variety);  // variety below 40

inline uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[1] << 8 | p[0]); }
inline uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}
inline uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

// Duration of a channel of a type 1 or 2 record from its duration byte.
unsigned ChannelDuration(uint8_t subtype, uint8_t durationByte);

}  // namespace logcsv
