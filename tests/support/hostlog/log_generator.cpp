/*
 * Writes a host log together with the rows and page errors the converter should produce from it.
 * Each Add method puts a 58-byte record on the current page through NewRecord, which closes the
 * page once it holds nine, and queues its expected rows in pagePending_. ClosePage pads the page
 * with 0xFF and encodes it with PageLine and the fault set by SetPageFault. It then records the
 * page's error and moves into expected_ only the rows that fault lets through. Text, Expected,
 * ExpectedErrors and WriteExpected close the open page first, so they see every record added.
 */
#include "tests/support/hostlog/log_generator.h"

#include <cstdio>
#include <random>

#include "platform/crc16.h"
#include "platform/files.h"

namespace testsupport::hostlog {

namespace {

constexpr std::size_t kRecord = 58;

// Upper-case, two digits a byte: {0x0A, 0xFF} gives "0AFF".
std::string Hex(const uint8_t* bytes, std::size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 15]);
  }
  return text;
}

std::string DateText(const Stamp& s) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", s.year, s.month, s.day);
  return text;
}

std::string TimeText(const Stamp& s) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", s.hour, s.minute, s.second);
  return text;
}

// month must be 1 to 12; 2024 and 2000 are leap years, 2100 is not.
int MonthDays(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

void PutBe16(uint8_t* p, unsigned v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
void PutBe32(uint8_t* p, uint32_t v) {
  PutBe16(p, v >> 16);
  PutBe16(p + 2, v & 0xFFFF);
}
void PutLe16(uint8_t* p, unsigned v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

std::string VarietyName(unsigned v) {
  if (v == 0) return "DI";
  if (v == 3) return "AI";
  if ((v >= 15 && v <= 18) || (v >= 36 && v <= 39)) return "SER_ARRAY";
  if (v >= 32 && v <= 35) return "SER_IO";
  return "";
}

// Duration of a type 1 or 2 channel in seconds: subtype 1 stores a small
// floating form in units of 7.5 s, other subtypes whole minutes.
unsigned Duration(uint8_t subtype, uint8_t n) {
  if (subtype != 1) return n * 60u;
  const unsigned exponent = n >> 5;
  const unsigned value = exponent == 0 ? n : ((n & 31u) + 32u) << (exponent - 1);
  return value * 15u / 2u;
}

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20 || c >= 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out + "\"";
}

}  // namespace

// The 528 page bytes hold the big-endian page number, the nine records, a Modbus CRC-16 of the
// first 524 bytes and a closing word of page XOR 0x000F; the flips XOR into those two words. The
// line is the page number modulo 10000 right-aligned in four characters, "=", and 1056 hex digits.
// Page 7 has closing word 0x0008 and a line starting "   7=0007".
std::string PageLine(unsigned page, const uint8_t* records, uint16_t crcFlip, uint16_t closingFlip) {
  uint8_t bytes[528];
  PutBe16(bytes, page);
  std::copy(records, records + 9 * kRecord, bytes + 2);
  PutBe16(bytes + 524, platform::Crc16Modbus(bytes, 524) ^ crcFlip);
  PutBe16(bytes + 526, (page ^ 0x000F ^ closingFlip) & 0xFFFF);
  char number[16];
  std::snprintf(number, sizeof number, "%4u", page % 10000);
  return number + ("=" + Hex(bytes, sizeof bytes));
}

// 0 is Sunday: 2024-05-17 gives (2024 + 506 - 20 + 5 + 0 + 17) % 7 = 5, a Friday.
int LogGenerator::DayOfWeek(int year, int month, int day) {
  // Sakamoto's method.
  static const int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

// Room for one page's records is reserved up front.
LogGenerator::LogGenerator(std::string hostEsn, unsigned firstPage) : hostEsn_(std::move(hostEsn)), page_(firstPage) {
  pageBytes_.reserve(9 * kRecord);
}

// A page still open is closed first, so the header line follows its records. The run's date and
// time go into the ExDate and ExTime of every later row.
void LogGenerator::StartRun(const Stamp& s) {
  if (!pageBytes_.empty()) ClosePage();
  char line[160];
  std::snprintf(line, sizeof line, "Logs extracted from Host %s v3 starting at %02d:%02d:%02d on %04d-%02d-%02d",
                hostEsn_.c_str(), s.hour, s.minute, s.second, s.year, s.month, s.day);
  lines_.push_back(line);
  exDate_ = DateText(s);
  exTime_ = TimeText(s);
}

// A full page is closed before the record is added, which is how long runs spill over pages. The
// record starts zeroed, and the ESN's digit characters are packed two to a byte into bytes 50-57;
// a shorter or empty ESN leaves the rest zero. The pointer is used only until the next record is
// added.
uint8_t* LogGenerator::NewRecord(uint8_t type, uint8_t subtype, const std::string& esn) {
  if (pageBytes_.size() == 9 * kRecord) ClosePage();
  pageBytes_.resize(pageBytes_.size() + kRecord, 0);
  uint8_t* rec = pageBytes_.data() + pageBytes_.size() - kRecord;
  rec[0] = type;
  rec[1] = subtype;
  for (std::size_t i = 0; i < 8 && 2 * i + 1 < esn.size(); ++i)
    rec[50 + i] = static_cast<uint8_t>((esn[2 * i] - '0') << 4 | (esn[2 * i + 1] - '0'));
  return rec;
}

// Counts the record just added, so the first record on page 12 is "12.1".
std::string LogGenerator::Slot() const { return std::to_string(page_) + "." + std::to_string(pageBytes_.size() / kRecord); }

// Big-endian, with seconds halved. 14:30:00 gives 14 << 11 | 30 << 5 = 29632, and 2024-05-17 gives
// 24 << 9 | 5 << 5 | 17 = 12465.
void LogGenerator::PutPackedStamp(uint8_t* rec, const Stamp& s) {
  PutBe16(rec + 2, static_cast<unsigned>(s.hour << 11 | s.minute << 5 | s.second / 2));
  PutBe16(rec + 4, static_cast<unsigned>((s.year - 2000) << 9 | s.month << 5 | s.day));
}

// Little-endian. The time counts two-second units down from 43200 at midnight, so 08:00:00 gives
// 28800. The month is stored plus 3 and the day is shifted so that a month's last day is 31:
// 2024-02-29 gives month field 5 and day field 31.
void LogGenerator::PutCountdownStamp(uint8_t* rec, const Stamp& s) {
  PutLe16(rec + 2, static_cast<unsigned>(43200 - (s.hour * 1800 + s.minute * 30 + s.second / 2)));
  const int dayField = s.day + 31 - MonthDays(s.year, s.month);
  PutLe16(rec + 4, static_cast<unsigned>((s.year - 2000) << 9 | (s.month + 3) << 5 | dayField));
}

void LogGenerator::Expect(ExpectedRow row, bool survivesMissingEquals) {
  // Rows wait with the page, since the page's fault decides whether they are expected.
  pagePending_.push_back(Pending{std::move(row), survivesMissingEquals});
}

// These are the columns every row of a record shares; the host ESN splits into its first 4 and
// next 12 characters.
ExpectedRow LogGenerator::RecordRow(const char* file) const {
  ExpectedRow row;
  row.file = file;
  auto& c = row.columns;
  c["Host high"] = hostEsn_.substr(0, 4);
  c["Host low"] = hostEsn_.substr(4, 12);
  c["ExDate (ymd)"] = exDate_;
  c["ExTime (hms)"] = exTime_;
  c["Record"] = Slot();
  c["Error"] = "0";
  return row;
}

// Type 254 records are the host's own, so they take the host ESN and ignore esn.
ExpectedRow LogGenerator::EventRow(uint8_t type, uint8_t subtype, const std::string& esn, const Stamp& s,
                                   const std::string& event) {
  ExpectedRow row = RecordRow("event");
  auto& c = row.columns;
  c["ESN high"] = type == 254 ? hostEsn_.substr(0, 4) : esn.substr(0, 4);
  c["ESN low"] = type == 254 ? hostEsn_.substr(4, 12) : esn.substr(4, 12);
  c["Date (ymd)"] = DateText(s);
  c["Time (hms)"] = TimeText(s);
  c["DOW"] = std::to_string(DayOfWeek(s.year, s.month, s.day));
  c["Type"] = std::to_string(type);
  c["Subtype"] = std::to_string(subtype);
  c["Event"] = event;
  return row;
}

// The channels are the low 10 bits of channels. values and durationBytes are used in channel
// order, with missing ones read as 0, and one main row is expected per set channel.
std::string LogGenerator::AddData(uint8_t type, uint8_t subtype, const std::string& esn, const Stamp& s,
                                  uint16_t channels, const std::vector<uint32_t>& values,
                                  const std::vector<uint8_t>& durationBytes, uint16_t extra, bool flagBit15,
                                  uint8_t fqual, uint8_t tqual) {
  uint8_t* rec = NewRecord(type, subtype, esn);
  PutCountdownStamp(rec, s);
  const uint16_t flags = static_cast<uint16_t>((channels & 0x3FF) | (flagBit15 ? 0x8000 : 0));
  PutLe16(rec + 6, flags);
  PutLe16(rec + 48, extra);
  // Types 0 and 3 store four little-endian bytes a channel. The others store two, then one
  // duration byte a channel, then the fqual and tqual bytes. With all ten channels a wide record
  // ends at byte 48, where extra begins.
  const bool wide = type == 0 || type == 3;
  std::size_t at = 8, k = 0;
  for (int ch = 0; ch < 10; ++ch) {
    if (!(channels >> ch & 1)) continue;
    const uint32_t v = k < values.size() ? values[k] : 0;
    ++k;
    for (int b = 0; b < (wide ? 4 : 2); ++b) rec[at++] = static_cast<uint8_t>(v >> (8 * b));
  }
  if (!wide) {
    for (std::size_t i = 0; i < k; ++i) rec[at++] = i < durationBytes.size() ? durationBytes[i] : 0;
    rec[at++] = fqual;
    rec[at++] = tqual;
  }
  k = 0;
  for (int ch = 0; ch < 10; ++ch) {
    if (!(channels >> ch & 1)) continue;
    ExpectedRow row = RecordRow("main");
    auto& c = row.columns;
    c["Dump"] = "";
    c["ESN high"] = esn.substr(0, 4);
    c["ESN low"] = esn.substr(4, 12);
    c["Din"] = std::to_string(ch);
    c["Date (ymd)"] = DateText(s);
    c["Time (hms)"] = TimeText(s);
    c["DOW"] = std::to_string(DayOfWeek(s.year, s.month, s.day));
    // The subtype is folded in: type 1 with subtype 1 gives 257.
    c["Type"] = std::to_string(type + 256 * subtype);
    c["Flags"] = std::to_string(flags);
    c["Extra"] = std::to_string(extra);
    // For wide types the qualities follow flag bit 15 (set gives 0, clear gives 2) and Max Flow is
    // 0; Total Hi carries the upper 16 bits only for them.
    c["TQual"] = std::to_string(wide ? (flagBit15 ? 0 : 2) : tqual);
    c["FQual"] = std::to_string(wide ? 0 : fqual);
    const uint32_t v = k < values.size() ? values[k] : 0;
    c["Max Flow"] = std::to_string(wide ? 0 : Duration(subtype, k < durationBytes.size() ? durationBytes[k] : 0));
    c["Total Hi"] = wide ? std::to_string(v >> 16) : "";
    c["Total Lo"] = std::to_string(wide ? (v & 0xFFFF) : (v & 0xFFFF));
    c["Diff Total"] = "";
    c["Tariff"] = "";
    ++k;
    // Data rows are lost when a page's "=" is missing.
    Expect(std::move(row), false);
  }
  return Slot();
}

// The record stays on the page, but its queued rows are cut off again.
void LogGenerator::AddDataWithoutRows(uint8_t type, uint8_t subtype, const std::string& esn, const Stamp& s,
                                      uint16_t channels, const std::vector<uint32_t>& values) {
  const std::size_t before = pagePending_.size();
  AddData(type, subtype, esn, s, channels, values);
  pagePending_.resize(before);
}

void LogGenerator::AddDataAtMidnightOverflow(const std::string& esn, const Stamp& s) {
  AddDataWithoutRows(0, 0, esn, s, 1, {7});
  uint8_t* rec = pageBytes_.data() + pageBytes_.size() - kRecord;
  // A count-down of 0 lies a whole 43200 units past midnight; no row is expected.
  PutLe16(rec + 2, 0);
}

void LogGenerator::AddPowerUp(const std::string& esn, const Stamp& s, uint8_t major, uint8_t minor,
                              const std::string& letters, uint16_t boots, uint32_t timestamp) {
  uint8_t* rec = NewRecord(250, 1, esn);
  PutPackedStamp(rec, s);
  rec[18] = major;
  rec[19] = minor;
  rec[20] = letters.size() > 0 ? static_cast<uint8_t>(letters[0]) : 0;
  rec[21] = letters.size() > 1 ? static_cast<uint8_t>(letters[1]) : 0;
  PutBe16(rec + 12, boots);
  PutBe32(rec + 22, timestamp);
  ExpectedRow row = EventRow(250, 1, esn, s, "Power Up");
  char version[16];
  // Plain versions print as "1.97". Others get a trailing dot, so major 3, minor 40 and "c" give
  // "3.40.c".
  const bool plain = (major == 1 && minor <= 97) || (major == 3 && minor <= 28);
  std::snprintf(version, sizeof version, plain ? "%u.%02u" : "%u.%02u.", major, minor);
  row.columns["Version"] = version + letters;
  row.columns["Boots"] = std::to_string(boots);
  row.columns["Timestamp"] = std::to_string(timestamp);
  Expect(std::move(row));
}

void LogGenerator::AddAlarm(const std::string& esn, const Stamp& s, uint16_t code,
                            const std::vector<uint32_t>& words32, const std::vector<uint16_t>& words16,
                            const std::vector<uint8_t>& bytes, const std::vector<std::string>& texts) {
  uint8_t* rec = NewRecord(250, 3, esn);
  PutPackedStamp(rec, s);
  rec[18] = 3;
  rec[19] = 10;
  rec[20] = 'a';
  rec[21] = ' ';
  PutBe32(rec + 14, 123456);
  PutBe16(rec + 26, code);
  // The counts share one word. The first alarm of FillEveryKind has two texts and one item of each
  // other kind, which gives 2 << 12 | 512 | 32 | 1 = 8737.
  const unsigned format = static_cast<unsigned>(texts.size() << 12 | words32.size() * 512 | words16.size() * 32 | bytes.size());
  PutBe16(rec + 28, format);
  ExpectedRow row = EventRow(250, 3, esn, s, "Arec");
  // Bytes 18-21 set above read as "3.10a ".
  row.columns["Version"] = "3.10a ";
  row.columns["Alive"] = "123456";
  row.columns["ACode"] = std::to_string(code);
  row.columns["AFmt"] = std::to_string(format);
  std::vector<std::string> items;
  std::size_t at = 30;
  // Items go from byte 30 in the order 32-bit words, 16-bit words, bytes, then zero-terminated
  // texts, and become AData, AData 2, AData 3 and so on.
  for (uint32_t w : words32) PutBe32(rec + at, w), at += 4, items.push_back(std::to_string(w));
  for (uint16_t w : words16) PutBe16(rec + at, w), at += 2, items.push_back(std::to_string(w));
  for (uint8_t b : bytes) rec[at++] = b, items.push_back(std::to_string(b));
  for (const std::string& t : texts) {
    for (char ch : t) rec[at++] = static_cast<uint8_t>(ch);
    rec[at++] = 0;
    items.push_back(t);
  }
  for (std::size_t i = 0; i < items.size(); ++i)
    row.columns[i == 0 ? "AData" : "AData " + std::to_string(i + 1)] = items[i];
  Expect(std::move(row));
}

void LogGenerator::AddRadioStatistics(const std::string& esn, const Stamp& s, uint8_t subtype, uint16_t drops,
                                      uint16_t online, uint16_t offline, uint8_t arecs, uint8_t temperatureByte,
                                      int8_t rssi, int8_t rxRssi, uint16_t vbatt, uint8_t status, uint16_t rxWord,
                                      uint16_t latWord) {
  uint8_t* rec = NewRecord(251, subtype, esn);
  PutPackedStamp(rec, s);
  PutBe16(rec + 8, online);
  PutBe16(rec + 10, offline);
  PutBe16(rec + 12, drops);
  rec[14] = arecs;
  rec[16] = temperatureByte;
  rec[17] = static_cast<uint8_t>(rssi);
  PutBe16(rec + 18, vbatt);
  rec[26] = status;
  rec[28] = static_cast<uint8_t>(rxRssi);
  PutBe16(rec + 30, rxWord);
  PutBe16(rec + 32, latWord);
  ExpectedRow row = EventRow(251, subtype, esn, s, subtype == 2 ? "Drop" : "Update");
  auto& c = row.columns;
  c["Drops"] = std::to_string(drops);
  c["Online"] = std::to_string(online);
  c["Offline"] = std::to_string(offline);
  c["Arecs"] = std::to_string(arecs);
  // Half-degrees offset by 100: 99 gives -0.5 and 97 gives -1.5.
  const double celsius = (temperatureByte - 100) / 2.0;
  char temp[16];
  std::snprintf(temp, sizeof temp, "%.1f", celsius);
  c["Temp C"] = temp;
  c["RSSI"] = std::to_string(rssi);
  c["RxRSSI"] = std::to_string(rxRssi);
  c["Vbatt"] = std::to_string(vbatt);
  static const char* const kStates[] = {"fail", "low", "warn", "OK"};
  // Bits 4-5 of status pick the state: 0x30 is "OK" and 0x10 is "low".
  c["Batt State"] = kStates[status >> 4 & 3];
  char hex[8];
  std::snprintf(hex, sizeof hex, "%X", status);
  c["Status"] = hex;
  // 0xFFFF leaves the three levels empty; otherwise they are 5-bit fields from the low end, so
  // 0x1C63 gives RxL 3, TxL1 3 and TxL2 7.
  c["RxL"] = rxWord == 0xFFFF ? "" : std::to_string(rxWord & 31);
  c["TxL1"] = rxWord == 0xFFFF ? "" : std::to_string(rxWord >> 5 & 31);
  c["TxL2"] = rxWord == 0xFFFF ? "" : std::to_string(rxWord >> 10 & 31);
  // Bit 15 set leaves Lat and LatF empty; 0x2123 gives Lat 291 and LatF 2.
  c["Lat"] = latWord & 0x8000 ? "" : std::to_string(latWord & 0xFFF);
  c["LatF"] = latWord & 0x8000 ? "" : std::to_string(latWord >> 12);
  Expect(std::move(row));
}

void LogGenerator::AddLogon(const std::string& esn, const Stamp& s, uint8_t id, uint8_t master, uint8_t bucket) {
  uint8_t* rec = NewRecord(251, 1, esn);
  PutPackedStamp(rec, s);
  // Bytes 8 and 9 read as version "2.05".
  rec[8] = 2;
  rec[9] = 5;
  rec[28] = id;
  rec[29] = master;
  rec[30] = bucket;
  ExpectedRow row = EventRow(251, 1, esn, s, "Logon");
  row.columns["Version"] = "2.05";
  row.columns["ID"] = std::to_string(id);
  row.columns["Master"] = std::to_string(master);
  row.columns["Bucket"] = std::to_string(bucket);
  Expect(std::move(row));
}

void LogGenerator::AddReason(const std::string& esn, const Stamp& s, uint8_t code) {
  static const char* const kReasons[] = {"Unsupported", "ExcessExtensions", "WriteOverConfig", "SeriousDelay",
                                         "TimeLocked"};
  uint8_t* rec = NewRecord(251, 4, esn);
  PutPackedStamp(rec, s);
  rec[8] = code;
  for (int i = 9; i < 48; ++i) rec[i] = static_cast<uint8_t>(i);
  // Codes above 4 are named Unsupported and dump bytes 9-47 as "=09_0A_..._2F". Error is 1000 plus
  // the code, and code 3 expects no Dump column at all.
  ExpectedRow row = EventRow(251, 4, esn, s, kReasons[code > 4 ? 0 : code]);
  row.columns["Error"] = std::to_string(1000 + code);
  if (code > 4) {
    std::string detail;
    for (int i = 9; i < 48; ++i) {
      char part[4];
      std::snprintf(part, sizeof part, "%c%02X", i == 9 ? '=' : '_', i);
      detail += part;
    }
    row.columns["Dump"] = detail;
  } else if (code != 3) {
    row.columns["Dump"] = "";
  }
  Expect(std::move(row));
}

void LogGenerator::AddClockEvent(const Stamp& s, uint8_t subtype) {
  uint8_t* rec = NewRecord(254, subtype, "0000000000000000");
  PutPackedStamp(rec, s);
  // Bytes 8-39 hold 24, 27, 30 and so on. Subtype 1 reads bytes 8-9 as one big-endian word, 24 *
  // 256 + 27 = 6171; the other subtypes read byte 8 alone.
  for (int i = 8; i < 40; ++i) rec[i] = static_cast<uint8_t>(i * 3);
  // The empty esn goes unused, as type 254 rows take the host ESN.
  ExpectedRow row = EventRow(254, subtype, "", s, subtype == 0 ? "BadTime" : subtype == 1 ? "UserTime" : "TimeChange");
  if (subtype == 1) {
    row.columns["Version"] = std::to_string(8 * 3 * 256 + 9 * 3);
  } else {
    row.columns["Version"] = std::to_string(8 * 3);  // the first of bytes 8-39
  }
  Expect(std::move(row));
}

void LogGenerator::AddUnknownType(const std::string& esn, const Stamp& s, uint8_t type) {
  uint8_t* rec = NewRecord(type, 0, esn);
  PutPackedStamp(rec, s);
  // Byte 8 is read back as the Version column.
  rec[8] = 42;
  ExpectedRow row = EventRow(type, 0, esn, s, "UnkType");
  row.columns["Version"] = "42";
  Expect(std::move(row));
}

void LogGenerator::AddEventOutOfRange(const std::string& esn, const Stamp& s) {
  uint8_t* rec = NewRecord(251, 1, esn);
  Stamp bad = s;
  // Hour 25 is out of range, so no row is expected.
  bad.hour = 25;
  PutPackedStamp(rec, bad);
}

// Items become length-prefixed bodies: the address, then the variety and card I/O for kinds 2 and
// 3, then the four control bytes for kind 3, then the data. The first 40 block bytes fill bytes
// 8-47 of the main record and the rest go into continuation records of 54 bytes each.
void LogGenerator::AddSerialBlock(const std::string& esn, const Stamp& s, uint8_t kind,
                                  const std::vector<GeneratedSerialItem>& items) {
  std::vector<uint8_t> block;
  for (const GeneratedSerialItem& item : items) {
    std::vector<uint8_t> body{item.address};
    if (kind >= 2) body.insert(body.end(), {item.variety, item.cardIo});
    if (kind == 3) body.insert(body.end(), {item.control, item.function, item.userHigh, item.userLow});
    body.insert(body.end(), item.data.begin(), item.data.end());
    block.push_back(static_cast<uint8_t>(body.size()));
    block.insert(block.end(), body.begin(), body.end());
  }
  // Rounded up: six kind-3 items with 40 data bytes make 6 * 48 = 288 bytes, and (288 - 40 + 53) /
  // 54 = 5 continuations.
  const std::size_t continuations = block.size() <= 40 ? 0 : (block.size() - 40 + 53) / 54;
  block.resize(40 + continuations * 54, 0);

  uint8_t* rec = NewRecord(4, kind, esn);
  PutPackedStamp(rec, s);
  std::copy(block.begin(), block.begin() + 40, rec + 8);
  // Every item's row names the main record, taken before any continuation is added.
  const std::string record = Slot();
  for (const GeneratedSerialItem& item : items) {
    ExpectedRow row = EventRow(4, kind, esn, s, "Data");
    row.file = "serial";
    row.columns["Record"] = record;
    // Kind 1 and varieties from 40 up read as 33; kind 1 and a card I/O of 255 read as 64.
    const unsigned variety = kind == 1 ? 33 : item.variety < 40 ? item.variety : 33;
    const unsigned cardIo = kind == 1 ? 64 : item.cardIo == 255 ? 64 : item.cardIo;
    // Addr is twice the address.
    row.columns["Addr"] = std::to_string(item.address * 2);
    row.columns["CardIO"] = std::to_string(cardIo);
    row.columns["IO variety"] = std::to_string(variety);
    row.columns["Control"] = kind == 3 ? std::to_string(item.control) : "";
    row.columns["User low"] = kind == 3 ? std::to_string(item.userLow) : "";
    row.columns["ParamName"] = "value";
    row.columns["ParamType"] = "var";
    row.columns["Size"] = std::to_string(item.data.size());
    row.columns["Data"] = Hex(item.data.data(), item.data.size());
    // Copied, as the import row below reuses its Data.
    Expect(row);
    ExpectedRow import;
    import.file = "import";
    auto& c = import.columns;
    c["UnitESN"] = esn;
    // The card I/O splits into card and I/O numbers: 0x43 gives card 2, I/O 4.
    c["CardNumber"] = std::to_string(cardIo >> 5);
    c["IONumber"] = std::to_string((cardIo & 31) + 1);
    if (!VarietyName(variety).empty()) c["IOType"] = VarietyName(variety);
    c["ParamName"] = "value";
    c["DBTime"] = exDate_ + " " + exTime_;
    c["LogTime"] = DateText(s) + " " + TimeText(s);
    c["ParamValue"] = std::to_string(item.data.size());
    c["ArrayData"] = row.columns["Data"];
    Expect(std::move(import));
  }
  // Continuations are numbered from 1 and may spill onto the next page, as NewRecord closes full
  // pages.
  for (std::size_t k = 0; k < continuations; ++k) {
    uint8_t* more = NewRecord(4, 0xF4, "");
    more[2] = static_cast<uint8_t>(k + 1);
    std::copy(block.begin() + 40 + k * 54, block.begin() + 40 + (k + 1) * 54, more + 4);
  }
}

void LogGenerator::AddEmptySlot() {
  uint8_t* rec = NewRecord(0xFF, 0xFF, "");
  // An all-0xFF slot, with no row expected.
  std::fill(rec, rec + kRecord, 0xFF);
}

// Does nothing with no record on the page, so a second call right after a close changes nothing.
void LogGenerator::ClosePage() {
  if (pageBytes_.empty()) return;
  while (pageBytes_.size() < 9 * kRecord) pageBytes_.push_back(0xFF);
  // Only the bad-CRC and bad-closing-word faults are made through PageLine; the other two edit the
  // finished line.
  std::string line = PageLine(page_, pageBytes_.data(), pageFault_ == PageFault::kBadCrc ? 0x5A5A : 0,
                              pageFault_ == PageFault::kBadClosingWord ? 0x0100 : 0);
  // Index 4 is the "="; index 100 is a hex digit of the page bytes.
  if (pageFault_ == PageFault::kMissingEquals) line[4] = ':';
  if (pageFault_ == PageFault::kBadDigit) line[100] = 'g';
  lines_.push_back(line);

  int error = 0;
  if (pageFault_ == PageFault::kMissingEquals) error = 1;
  if (pageFault_ == PageFault::kBadDigit) error = 2;
  if (pageFault_ == PageFault::kBadClosingWord) error = 3;
  if (pageFault_ == PageFault::kBadCrc) error = 4;
  if (error) errors_.push_back(ExpectedError{page_, error});
  for (Pending& p : pagePending_) {
    // Faults 2-4 drop every row of the page; a missing "=" keeps only the rows queued as surviving
    // it.
    if (error > 1 || (error == 1 && !p.survivesMissingEquals)) continue;
    // rowid numbers the expected import rows over the whole log, in the order they survive.
    if (p.row.file == "import") p.row.columns["rowid"] = std::to_string(++importRow_);
    expected_.push_back(std::move(p.row));
  }
  pagePending_.clear();
  pageBytes_.clear();
  pageFault_ = PageFault::kNone;
  // Page numbers wrap from 9999 to 0.
  page_ = page_ >= 9999 ? 0 : page_ + 1;
  ++pagesClosed_;
}

std::string LogGenerator::Text() {
  ClosePage();
  std::string text;
  // Every line, the last included, ends with CR LF.
  for (const std::string& line : lines_) text += line + "\r\n";
  return text;
}

bool LogGenerator::WriteLog(const std::string& path) { return platform::WriteFileAtomic(path, Text()); }

const std::vector<ExpectedRow>& LogGenerator::Expected() {
  ClosePage();
  return expected_;
}

const std::vector<ExpectedError>& LogGenerator::ExpectedErrors() {
  ClosePage();
  return errors_;
}

// The file holds {"rows": [{"file": ..., "columns": {...}}, ...], "errors": [[page, error], ...]},
// with each row on its own line.
bool LogGenerator::WriteExpected(const std::string& path) {
  ClosePage();
  std::string json = "{\"rows\": [\n";
  for (std::size_t i = 0; i < expected_.size(); ++i) {
    json += "{\"file\": " + JsonText(expected_[i].file) + ", \"columns\": {";
    bool first = true;
    for (const auto& [name, value] : expected_[i].columns) {
      json += (first ? "" : ", ") + JsonText(name) + ": " + JsonText(value);
      first = false;
    }
    json += i + 1 < expected_.size() ? "}},\n" : "}}\n";
  }
  json += "], \"errors\": [";
  for (std::size_t i = 0; i < errors_.size(); ++i)
    json += (i ? ", " : "") + std::string("[") + std::to_string(errors_[i].page) + ", " +
            std::to_string(errors_[i].error) + "]";
  json += "]}\n";
  return platform::WriteFileAtomic(path, json);
}

namespace {
const std::string kEveryKindUnitA = "0769000000001001";
const std::string kEveryKindUnitB = "0769000000001002";
}  // namespace

// The first run takes more than nine records, so NewRecord closes pages along the way. The pages
// after it carry one fault each, in the order bad CRC, missing "=" and bad digit, and then comes a
// clean page of repeated data.
void LogGenerator::FillEveryKind(bool withMixedRun) {
  StartRun({2024, 5, 17, 14, 30, 0});
  AddData(0, 0, kEveryKindUnitA, {2024, 5, 17, 8, 0, 0}, 0x0005, {0x00012345, 77});
  AddData(1, 1, kEveryKindUnitA, {2024, 2, 29, 23, 59, 58}, 0x0203, {100, 200, 300}, {0x41, 0x00, 0xFF}, 9, false, 1, 2);
  AddData(2, 0, kEveryKindUnitB, {2023, 2, 28, 0, 0, 0}, 0x0001, {65535}, {3});
  AddData(3, 0, kEveryKindUnitB, {2100, 3, 1, 12, 0, 2}, 0x0200, {0xFFFFFFFF}, {}, 0, true);
  AddPowerUp(kEveryKindUnitA, {2024, 5, 17, 9, 1, 2}, 1, 97, "ab", 12, 99999);
  AddAlarm(kEveryKindUnitA, {2024, 5, 17, 9, 2, 4}, 7, {70000}, {513}, {9}, {"a,\"b\"", "=2+3"});
  AddAlarm(kEveryKindUnitB, {2024, 5, 17, 9, 2, 6}, 60, {}, {}, {}, {"x\ny"});
  AddRadioStatistics(kEveryKindUnitA, {2024, 5, 17, 9, 3, 0}, 3, 4, 500, 6, 2, 99, -80, -90, 3600, 0x30, 0x1C63, 0x2123);
  AddRadioStatistics(kEveryKindUnitB, {2024, 5, 17, 9, 3, 0}, 2, 1, 2, 3, 4, 97, -1, 5, 65535, 0x10, 0xFFFF, 0x8000);
  AddLogon(kEveryKindUnitB, {2024, 5, 17, 9, 4, 0}, 17, 1, 3);
  AddReason(kEveryKindUnitA, {2024, 5, 17, 9, 5, 0}, 2);
  AddReason(kEveryKindUnitA, {2024, 5, 17, 9, 5, 2}, 7);
  AddClockEvent({2024, 5, 17, 9, 6, 0}, 0);
  AddClockEvent({2024, 5, 17, 9, 6, 2}, 1);
  AddClockEvent({2024, 5, 17, 9, 6, 4}, 5);
  AddUnknownType(kEveryKindUnitB, {2024, 5, 17, 9, 7, 0}, 200);
  AddEventOutOfRange(kEveryKindUnitB, {2024, 5, 17, 9, 8, 0});
  AddDataAtMidnightOverflow(kEveryKindUnitA, {2024, 5, 17, 0, 0, 0});

  GeneratedSerialItem probe;  // a probe message of 18 bytes: two soil and two temperature values
  probe.address = 5;
  probe.variety = 15;
  probe.cardIo = 0x43;
  probe.data = {0, 18, 0, 7, 0x09, 0xC4, 0xFF, 0x38, 0x19, 0x00, 0x14, 0x80, 0x15, 0x00, 0x00, 0x03, 0x00, 0x7B};
  GeneratedSerialItem shortProbe = probe;
  shortProbe.data = {1, 2, 3, 4, 5, 6};
  // Both items fit in the 40 bytes of one record, so no continuation is made.
  AddSerialBlock(kEveryKindUnitA, {2024, 5, 17, 10, 0, 0}, 2, {probe, shortProbe});

  // Kind 3 items long enough to need continuation records across a page.
  std::vector<GeneratedSerialItem> controlled;
  for (int i = 0; i < 6; ++i) {
    GeneratedSerialItem item;
    item.address = static_cast<uint8_t>(10 + i);
    item.variety = 36;
    item.cardIo = static_cast<uint8_t>(0x20 * i + 1);
    item.control = static_cast<uint8_t>(i % 2 ? 2 : 4);
    item.function = 1;
    item.userHigh = 2;
    item.userLow = static_cast<uint8_t>(i);
    for (int b = 0; b < 40; ++b) item.data.push_back(static_cast<uint8_t>(b * 7 + i));
    controlled.push_back(item);
  }
  AddSerialBlock(kEveryKindUnitB, {2024, 5, 17, 10, 1, 0}, 3, controlled);
  GeneratedSerialItem plain;
  plain.address = 3;
  plain.data = {0xDE, 0xAD};
  AddSerialBlock(kEveryKindUnitB, {2024, 5, 17, 10, 2, 0}, 1, {plain});
  ClosePage();

  SetPageFault(PageFault::kBadCrc);
  AddData(0, 0, kEveryKindUnitA, {2024, 5, 17, 11, 0, 0}, 1, {5});
  AddPowerUp(kEveryKindUnitB, {2024, 5, 17, 11, 0, 2}, 3, 40, "c", 1, 2);
  ClosePage();

  // "=" missing: the events of the page stay, its data records give no rows.
  SetPageFault(PageFault::kMissingEquals);
  AddData(0, 0, kEveryKindUnitA, {2024, 5, 17, 11, 1, 0}, 1, {6});
  AddLogon(kEveryKindUnitA, {2024, 5, 17, 11, 1, 2}, 1, 2, 3);
  ClosePage();
  SetPageFault(PageFault::kBadDigit);
  AddLogon(kEveryKindUnitA, {2024, 5, 17, 11, 2, 0}, 1, 2, 3);
  ClosePage();

  // The same unit and moment again: equal values give rows twice, other
  // values none; a data record without a unit ESN gives none either.
  AddData(1, 0, kEveryKindUnitB, {2024, 5, 17, 12, 0, 0}, 1, {10}, {1});
  AddData(1, 0, kEveryKindUnitB, {2024, 5, 17, 12, 0, 0}, 1, {10}, {1});
  AddDataWithoutRows(1, 0, kEveryKindUnitB, {2024, 5, 17, 12, 0, 0}, 1, {11});
  AddDataWithoutRows(0, 0, "0069000000001005", {2024, 5, 17, 12, 0, 2}, 1, {1});
  ClosePage();

  // Without the mixed run the log ends here.
  if (!withMixedRun) return;
  StartRun({2024, 5, 18, 7, 0, 0});
  // A second run follows, forty pages drawn from seed 7.
  FillMixed(40, 7);
}

// Every draw is named and made in its own statement: the order in which a
// call's arguments are evaluated is the compiler's choice, and the stored
// reference output of these logs was made drawing each call's arguments from
// the last to the first.
void LogGenerator::FillMixed(unsigned pages, uint32_t seed) {
  std::mt19937 random(seed);
  const auto pick = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
  const std::string units[] = {"0769000000001001", "0769000000001002", "0769000000001003", "0769000000002004"};
  Stamp s{2024, 1, 1, 0, 0, 0};
  // Pages close only through NewRecord and StartRun, so the loop runs until the given number of
  // further pages have closed, on top of any closed before.
  const unsigned target = pagesClosed_ + pages;
  while (pagesClosed_ < target) {
    // Time moves forward by up to half an hour, whole even seconds.
    int secondsOfDay = s.hour * 3600 + s.minute * 60 + s.second + 2 * static_cast<int>(pick(900) + 1);
    // Crossing midnight moves the date on by a day, and from a month's last day on to the next
    // month or year.
    if (secondsOfDay >= 86400) {
      secondsOfDay -= 86400;
      if (++s.day > MonthDays(s.year, s.month)) {
        s.day = 1;
        if (++s.month > 12) s.month = 1, ++s.year;
      }
    }
    s.hour = secondsOfDay / 3600;
    s.minute = secondsOfDay / 60 % 60;
    s.second = secondsOfDay % 60;
    const std::string& unit = units[pick(4)];
    const unsigned what = pick(100);
    if (what < 70) {
      const uint8_t type = static_cast<uint8_t>(pick(4));
      const uint16_t channels = static_cast<uint16_t>(pick(1023) + 1);
      std::vector<uint32_t> values;
      std::vector<uint8_t> durations;
      for (int c = 0; c < 10; ++c) {
        if (!(channels >> c & 1)) continue;
        // Wide types take a whole 32-bit draw, the others only its low 16 bits.
        values.push_back(type == 0 || type == 3 ? random() : random() & 0xFFFF);
        durations.push_back(static_cast<uint8_t>(pick(256)));
      }
      const auto tqual = static_cast<uint8_t>(pick(4));
      const auto fqual = static_cast<uint8_t>(pick(4));
      const bool flagBit15 = pick(2) == 1;
      const auto extra = static_cast<uint16_t>(pick(65536));
      const auto subtype = static_cast<uint8_t>(pick(2));
      AddData(type, subtype, unit, s, channels, values, durations, extra, flagBit15, fqual, tqual);
    } else if (what < 78) {
      const auto latWord = static_cast<uint16_t>(pick(65536));
      // A quarter of the receive words are 0xFFFF, which gives empty level columns.
      const auto rxWord = pick(4) == 0 ? uint16_t{0xFFFF} : static_cast<uint16_t>(pick(0x8000));
      const auto status = static_cast<uint8_t>(pick(256));
      const auto vbatt = static_cast<uint16_t>(3000 + pick(1500));
      const auto rxRssi = static_cast<int8_t>(-static_cast<int>(pick(120)));
      const auto rssi = static_cast<int8_t>(-static_cast<int>(pick(120)));
      const auto temperatureByte = static_cast<uint8_t>(pick(256));
      const auto arecs = static_cast<uint8_t>(pick(9));
      const auto offline = static_cast<uint16_t>(pick(100));
      const auto online = static_cast<uint16_t>(pick(5000));
      const auto drops = static_cast<uint16_t>(pick(50));
      const auto subtype = static_cast<uint8_t>(2 + pick(2));
      AddRadioStatistics(unit, s, subtype, drops, online, offline, arecs, temperatureByte, rssi, rxRssi, vbatt, status,
                         rxWord, latWord);
    } else if (what < 82) {
      const uint32_t timestamp = random();
      const auto boots = static_cast<uint16_t>(pick(1000));
      const auto minor = static_cast<uint8_t>(pick(40));
      AddPowerUp(unit, s, 3, minor, "b", boots, timestamp);
    } else if (what < 85) {
      const auto byte = static_cast<uint8_t>(pick(256));
      const auto word16 = static_cast<uint16_t>(pick(65536));
      const auto word32 = static_cast<uint32_t>(random());
      const auto code = static_cast<uint16_t>(pick(60));
      AddAlarm(unit, s, code, {word32}, {word16}, {byte}, {"p,\"A\"", "=1+2"});
    } else if (what < 87) {
      const auto bucket = static_cast<uint8_t>(pick(9));
      const auto master = static_cast<uint8_t>(pick(200));
      const auto id = static_cast<uint8_t>(pick(200));
      AddLogon(unit, s, id, master, bucket);
    } else if (what < 88) {
      AddReason(unit, s, static_cast<uint8_t>(pick(7)));
    } else if (what < 89) {
      AddClockEvent(s, static_cast<uint8_t>(pick(3)));
    } else if (what < 97) {
      std::vector<GeneratedSerialItem> items;
      const unsigned count = 1 + pick(4);
      const uint8_t kind = static_cast<uint8_t>(1 + pick(3));
      for (unsigned i = 0; i < count; ++i) {
        GeneratedSerialItem item;
        item.address = static_cast<uint8_t>(1 + pick(3));
        item.variety = static_cast<uint8_t>(pick(40));
        // A unit has a few serial channels, not hundreds.
        static const uint8_t kChannels[] = {0x21, 0x43, 0x65};
        item.cardIo = kChannels[pick(3)];
        item.control = static_cast<uint8_t>(pick(8));
        const unsigned size = 8 + pick(30);
        for (unsigned b = 0; b < size; ++b) item.data.push_back(static_cast<uint8_t>(pick(256)));
        items.push_back(item);
      }
      AddSerialBlock(unit, s, kind, items);
    } else if (what < 98) {
      AddEventOutOfRange(unit, s);
    } else if (what < 99) {
      // A new run in mid-stream closes the open page first.
      StartRun(s);
    } else {
      AddEmptySlot();
    }
  }
}

}  // namespace testsupport::hostlog
