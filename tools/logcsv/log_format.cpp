/*
 * Decodes one hex page line of a host log into its 528 bytes and checks them, then reads the
 * fields of the records inside. CheckPageLine relies on HexDecode and LogCrc16. DecodeStamp yields
 * raw fields that IsValidLogDate, IsValidLogTime and DayOfWeek judge afterwards. Name tables map
 * record codes to text, and nothing here keeps state between calls.
 */
#include "tools/logcsv/log_format.h"

#include <array>

#include "platform/crc16.h"
#include "tools/logcsv/csv_text.h"

namespace logcsv {

namespace {

// Entries for 0-9 and A-F hold their digit value; every other byte, lower-case letters included,
// holds -1.
constexpr auto kHexValues = [] {
  std::array<int8_t, 256> table{};
  table.fill(-1);
  for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<int8_t>(i);
  for (int i = 0; i < 6; ++i) table['A' + i] = static_cast<int8_t>(10 + i);
  return table;
}();

int HexValue(char c) { return kHexValues[static_cast<unsigned char>(c)]; }

const char* const kAlarmNames[] = {
    "Undef", "AssertTest", "BaseNackBusy", "RetrieveCaptureTwice", "AddExtNoRAM", "StartAddMsgBadQ",
    "QueuedMsgTooLong", "LinkUnitBadNet", "pNetBadNet", "pUnitsBadNet", "pUnitsBadUnits", "FindFreeIDBadNet",
    "CreateUnitBadNet", "CantCreateUnitNoRAM", "DeleteUnitBadNet", "DeleteUnitBadUnitID", "SetupGatewayNoFreeNets",
    "ReportRouteBadNet", "FlushNetworkBadNet", "RepDiscoBadNet", "LogonBadNet", "ESNTableBadNet", "UnlinkFreePtr",
    "ListFreePtr", "ListFreePtrTrace", "AllocBadUnlink", "AllocPtrOdd", "AllocPtrLower", "AllocPtrUpper",
    "AllocSizeOdd", "AllocSizeLower", "AllocSizeUpper", "FreePtrOdd", "FreePtrUpper", "FreePtrBad",
    "FreeBadUnlinkEtc", "ElgalRTUSpclIllegalSubCmd", "ElgalRTUReadIllegalSubCmd", "ElgalRTUReadDinCount",
    "DiDiffListClearCount", "PoolPtrLower", "PoolPtrUpper", "PoolPtrMisaligned", "BadUnlink", "OverAllocated",
    "AlreadyFree", "TooFree", "TooDeep", "PoolFull"};
constexpr unsigned kAlarmCount = sizeof kAlarmNames / sizeof kAlarmNames[0];

const char* const kReasonNames[] = {"Unsupported", "ExcessExtensions", "WriteOverConfig", "SeriousDelay",
                                    "TimeLocked"};
const char* const kBatteryStates[] = {"fail", "low", "warn", "OK"};
const char* const kIoVarieties[40] = {
    "DI",          "DO",        "DO",        "AI",        "AI",         "AI",         "AO",         "II",
    "II",          "VIRT_AVE",  "VIRT_AVE_TIMED", "VIRT_MAX", "VIRT_TOTAL", "VIRT_TIME_ABOVE", "VIRT_ET",
    "SER_ARRAY",   "SER_ARRAY", "SER_ARRAY", "SER_ARRAY", "SCRIPT",     "DI",         "DO",         "DI",
    "CONTROLLER",  "DI",        "DO",        "DI",        "DO",         "DRILLDOWN",  "INFORMATION", "UNIT",
    "AI",          "SER_IO",    "SER_IO",    "SER_IO",    "SER_IO",     "SER_ARRAY",  "SER_ARRAY",  "SER_ARRAY",
    "SER_ARRAY"};

// Days from 1 January 1970 to the given civil date (proleptic Gregorian).
long DaysFromCivil(int year, int month, int day) {
  // Years are counted from March, so a leap day ends the counted year.
  year -= month <= 2;
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yoe = year - era * 400;
  const long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Trace for 1970-01-01: year 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097+135080 is
  // 719468, so the result is 0.
  return era * 146097 + doe - 719468;
}

}  // namespace

bool HexDecode(const char* text, std::size_t count, uint8_t* out) {
  for (std::size_t i = 0; i + 1 < count; i += 2) {
    const int high = HexValue(text[i]);
    const int low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out[i / 2] = static_cast<uint8_t>(high << 4 | low);
  }
  // An odd last digit is checked but not written; a count of 0 gives true.
  return count % 2 == 0 || HexValue(text[count - 1]) >= 0;
}

void HexEncode(const uint8_t* bytes, std::size_t count, std::string& out) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0xF]);
  }
}

uint16_t LogCrc16(const uint8_t* bytes, std::size_t length) { return platform::Crc16Modbus(bytes, length, 0xFFFF); }

PageCheck CheckPageLine(std::string_view line, uint8_t* page) {
  PageCheck check;
  if (line.size() != kPageLineLength) {
    check.error = 1;
    return check;
  }
  check.numbered = true;
  check.page = static_cast<unsigned>(LeadingNumber(line.substr(0, 4)));
  // A missing "=" still lets the records be read, with the line's error.
  if (line[4] != '=') check.error = 1;
  // The 528 bytes hold a word at 0, nine 58-byte records from 2 to 523, a CRC over the first 524
  // bytes at 524, and a closing word at 526 that must differ from the first word in exactly its
  // low four bits.
  if (!HexDecode(line.data() + 5, kPageBytes * 2, page)) check.error = 2;
  else if ((Be16(page) ^ Be16(page + 526)) != 0x000F) check.error = 3;
  else if (LogCrc16(page, 524) != Be16(page + 524)) check.error = 4;
  else check.recordsValid = true;
  return check;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int month, int year) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

bool IsValidLogDate(int day, int month, int year) {
  return year >= 2000 && year <= 2127 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(month, year);
}

bool IsValidLogTime(int hour, int minute, int second) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

int DayOfWeek(int day, int month, int year) {
  if (year < 2000) return -2;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, year)) return -1;
  // 1 January 1970 was a Thursday.
  return static_cast<int>((DaysFromCivil(year, month, day) % 7 + 7 + 4) % 7);
}

RecordStamp DecodeStamp(const uint8_t* record) {
  RecordStamp s;
  const uint8_t type = record[0];
  bool timeOutOfRange = false;
  if (type <= 3) {
    const unsigned date = Le16(record + 4);
    // The countdown is in two-second steps, 43200 of them making 24 hours: a word of 16200 gives
    // 27000, which is 15:00:00.
    const int time = 43200 - static_cast<int>(Le16(record + 2));
    s.year = static_cast<int>(date >> 9) + 2000;
    // The field is offset by three: 4 gives January, and fields below 4 give month 0 or less.
    s.month = static_cast<int>((date >> 5) & 0xF) - 3;
    // The day field counts up to 31 on the last day of every month.
    const int monthDays = s.month >= 1 && s.month <= 12 ? DaysInMonth(s.month, s.year) : 31;
    // Days count back from 31: in February 2024 a field of 31 gives 29 and a field of 3 gives 1.
    s.day = monthDays - 31 + static_cast<int>(date & 0x1F);
    if (time < 0) {
      timeOutOfRange = true;
    } else {
      s.hour = time / 1800;
      s.minute = (time / 30) % 60;
      s.second = (2 * time) % 60;
    }
  } else {
    // Seven bits of year from 2000, four of month and five of day; the time word has five bits of
    // hour, six of minute and five of halved seconds.
    const unsigned date = Be16(record + 4);
    const unsigned time = Be16(record + 2);
    s.year = static_cast<int>(date >> 9) + 2000;
    s.month = static_cast<int>((date >> 5) & 0xF);
    s.day = static_cast<int>(date & 0x1F);
    s.hour = static_cast<int>(time >> 11);
    s.minute = static_cast<int>((time >> 5) & 0x3F);
    s.second = static_cast<int>(time & 0x1F) * 2;
  }
  if (s.day < 0 || s.day > 31) {
    s.day = 0;
    s.outOfRange = true;
  }
  if (s.month < 0 || s.month > 12) {
    s.month = 0;
    s.outOfRange = true;
  }
  // A negative countdown also zeroes minute and second; a big-endian hour above 23 keeps them.
  if (timeOutOfRange || s.hour > 23) {
    s.hour = 99;
    if (timeOutOfRange) s.minute = s.second = 0;
    s.outOfRange = true;
  }
  return s;
}

std::string AlarmName(unsigned code) {
  if (code < kAlarmCount) return kAlarmNames[code];
  return "Alarm" + std::to_string(code);
}

const char* ReasonName(unsigned code) { return kReasonNames[code > 4 ? 0 : code]; }

// Only the low two bits count, so 6 names the same state as 2.
const char* BatteryStateName(unsigned state) { return kBatteryStates[state & 3]; }

const char* IoVarietyName(unsigned variety) { return variety < 40 ? kIoVarieties[variety] : ""; }

unsigned ChannelDuration(uint8_t subtype, uint8_t n) {
  if (subtype != 1) return n * 60u;
  unsigned mantissa = n, shift = 0;
  // Subtype 1 bytes from 32 up carry the shift plus one in their top three bits and a mantissa of
  // their low five bits plus 32.
  if (n >> 5) {
    mantissa = (n & 0x1Fu) + 32;
    shift = (n >> 5) - 1u;
  }
  // Multiplies by 120/16: a byte of 10 gives 75, and 0x45 gives (37<<1)*120>>4 = 555.
  return ((mantissa << shift) * 120u) >> 4;
}

}  // namespace logcsv
