/*
 * Turns binary event records of a host log into CSV fields. AddEventFields chooses a helper by
 * type byte rec[0] and subtype byte rec[1]. Each helper writes its values in event-header column
 * order and skips unfilled columns with AddEmpty runs. The version, temperature and reason-detail
 * helpers each produce one field. ReadSerialItem splits a serial item into its header values and a
 * pointer to its remaining bytes.
 */
#include "tools/logcsv/event_fields.h"

#include <cstdio>

#include "tools/logcsv/csv_text.h"
#include "tools/logcsv/log_format.h"

namespace logcsv {

namespace {

// Alarm data and reason details are read from the record's payload only,
// never from the unit's ESN behind it or the record after it.
constexpr std::size_t kPayloadEnd = 50;
constexpr std::size_t kMaxReasonDetail = 197;

void AddHexByte(CsvRow& row, uint8_t value) {
  char text[3];
  // Always two upper-case digits, so 10 is written as 0A.
  std::snprintf(text, sizeof text, "%02X", value);
  row.Add(std::string_view(text, 2));
}

void AddRawBytes(const uint8_t* rec, CsvRow& row) {
  for (std::size_t i = 8; i <= 39; ++i) row.AddNumber(rec[i]);
}

void AddAlarmData(const uint8_t* rec, CsvRow& row) {
  // The top four bits count text items. The low twelve give 32-bit words (low / 512), 16-bit words
  // (low % 512 / 32) and bytes (low % 32), read in that order from byte 30. For 0x1443: two words
  // at 30 to 37, two 16-bit values at 38 to 41, three bytes at 42 to 44, then one text from 45.
  const unsigned format = Be16(rec + 28);
  const unsigned low = format & 0xFFF;
  const unsigned texts = format >> 12;
  const unsigned words32 = low / 512, words16 = low % 512 / 32, bytes8 = low % 32;
  std::size_t at = 30;
  // Each read stops at kPayloadEnd, so counts beyond the payload give fewer fields, and a text
  // without its zero ends there.
  for (unsigned i = 0; i < words32 && at + 4 <= kPayloadEnd; ++i, at += 4) row.AddNumber(Be32(rec + at));
  for (unsigned i = 0; i < words16 && at + 2 <= kPayloadEnd; ++i, at += 2) row.AddNumber(Be16(rec + at));
  for (unsigned i = 0; i < bytes8 && at < kPayloadEnd; ++i, ++at) row.AddNumber(rec[at]);
  for (unsigned i = 0; i < texts && at < kPayloadEnd; ++i) {
    std::string text;
    while (at < kPayloadEnd && rec[at] != 0) text.push_back(static_cast<char>(rec[at++]));
    ++at;  // the closing zero
    row.Add(text);
  }
}

void AddUnitStatus(const uint8_t* rec, CsvRow& row) {
  const uint8_t subtype = rec[1];
  if (subtype == 1) {
    row.Add("Power Up").Add(VersionText(rec));
    char lastDate[16], lastTime[16];
    std::snprintf(lastDate, sizeof lastDate, "%u-%02u", rec[9], rec[8] % 20u);
    std::snprintf(lastTime, sizeof lastTime, "%u:%02u", rec[10], rec[11]);
    row.Add(lastDate).Add(lastTime).AddNumber(Be16(rec + 12)).AddNumber(Be16(rec + 14)).AddNumber(Be16(rec + 16));
    // Ten empties pass Alive through Batt State, so the value at byte 22 lands in Timestamp.
    row.AddEmpty(10).AddNumber(Be32(rec + 22));
    return;
  }
  // Update and alarm records.
  row.Add(subtype == 2 ? "Update" : "Arec").Add(VersionText(rec));
  row.AddEmpty(5).AddNumber(Be32(rec + 14)).AddEmpty(9).AddNumber(Be32(rec + 22));
  if (subtype == 2) return;
  const unsigned code = Be16(rec + 26);
  // Twelve empties pass State through Bucket, so code, name, format word and data fill ACode
  // onward.
  row.AddEmpty(12).AddNumber(code).Add(AlarmName(code)).AddNumber(Be16(rec + 28));
  AddAlarmData(rec, row);
}

void AddIvc(const uint8_t* rec, CsvRow& row, bool write) {
  row.Add(write ? "IVC Wr" : "IVC Ch").AddEmpty();
  for (std::size_t i = 8; i <= 39; ++i) AddHexByte(row, rec[i]);
  for (std::size_t at = 40; at <= 48; at += 2) row.AddNumber(Be16(rec + at));
  if (write) row.AddHex(Be16(rec + 6));
}

void AddRadioStatistics(const uint8_t* rec, CsvRow& row) {
  row.Add(rec[1] == 2 ? "Drop" : "Update").AddEmpty(7);
  row.AddNumber(Be16(rec + 12)).AddNumber(Be16(rec + 8)).AddNumber(Be16(rec + 10)).AddNumber(rec[14]);
  row.Add(TemperatureText(rec[16]));
  row.AddSigned(static_cast<int8_t>(rec[17])).AddSigned(static_cast<int8_t>(rec[28])).AddNumber(Be16(rec + 18));
  row.Add(BatteryStateName(rec[26] >> 4 & 3)).AddNumber(Be32(rec + 20)).AddNumber(rec[15]);
  row.AddHex(rec[26]).AddHex(Be16(rec + 24)).AddNumber(rec[27]);
  const unsigned w = Be16(rec + 30);
  // Three 5-bit fields fill RxL, TxL1 and TxL2; 0x0C41 gives 1, 2 and 3, while 0xFFFF leaves them
  // empty.
  if (w != 0xFFFF) row.AddNumber(w & 0x1F).AddNumber(w >> 5 & 0x1F).AddNumber(w >> 10 & 0x1F);
  else row.AddEmpty(3);
  const unsigned v = Be16(rec + 32);
  // Bit 15 set leaves Lat and LatF empty; otherwise 0x3064 gives 100 and 3.
  if (!(v & 0x8000)) row.AddNumber(v & 0xFFF).AddNumber(v >> 12);
  else row.AddEmpty(2);
}

}  // namespace

std::string VersionText(const uint8_t* rec) {
  // Outside the two plain ranges a dot follows the two-digit minor number: rec[18] = 2, rec[19] =
  // 3, rec[20] = 'A', rec[21] = 0 gives 2.03.A.
  const bool plain = (rec[18] == 1 && rec[19] <= 97) || (rec[18] == 3 && rec[19] <= 28);
  char text[32];
  std::snprintf(text, sizeof text, plain ? "%u.%02u" : "%u.%02u.", rec[18], rec[19]);
  std::string version = text;
  // A zero letter would cut the row short where the text is copied as a C
  // string; it is simply left out.
  if (rec[20]) version.push_back(static_cast<char>(rec[20]));
  if (rec[21]) version.push_back(static_cast<char>(rec[21]));
  return version;
}

std::string TemperatureText(uint8_t value) {
  // The byte counts half degrees from 100: 155 gives 27.5, 97 gives -1.5 and 0 gives -50.0.
  const int halves = static_cast<int>(value) - 100;
  const int magnitude = halves < 0 ? -halves : halves;
  char text[16];
  std::snprintf(text, sizeof text, "%s%d.%d", halves < 0 ? "-" : "", magnitude / 2, magnitude % 2 ? 5 : 0);
  return text;
}

std::string ReasonDetail(const uint8_t* rec) {
  const unsigned code = rec[8];
  std::string detail;
  std::size_t from = 0, count = 0;
  if (code == 3) {
    char text[160];
    std::snprintf(text, sizeof text, "%u=%u.%u.%XQ%1X[%u:%X-%X-%u:%u]x%u=%Xx%u", rec[9], rec[10], rec[11], rec[12],
                  rec[13], rec[14], rec[15], rec[16], rec[17], rec[18], rec[19], rec[20], rec[21]);
    detail = text;
    from = 22;
    // Code 3 adds rec[19] - 2 bytes from byte 22, and any code above 4 adds the 39 bytes from byte
    // 9. Codes 0 to 2 and 4 give an empty detail.
    count = rec[19] >= 2 ? rec[19] - 2u : 0;
  } else if (code > 4) {
    from = 9;
    count = 39;
  }
  // The count is cut to the payload: code 3 with rec[19] = 40 asks for 38 bytes from 22 but gets
  // 28.
  if (from + count > kPayloadEnd) count = from < kPayloadEnd ? kPayloadEnd - from : 0;
  for (std::size_t i = 0; i < count; ++i) {
    char text[4];
    std::snprintf(text, sizeof text, "%c%02X", i == 0 ? '=' : '_', rec[from + i]);
    // Each byte adds three characters, =XX first and _XX after. The loop stops before the detail
    // would pass 197 characters.
    if (detail.size() + 3 > kMaxReasonDetail) break;
    detail += text;
  }
  return detail;
}

bool AddEventFields(const uint8_t* rec, CsvRow& row) {
  const uint8_t type = rec[0], subtype = rec[1];
  // Only an unknown subtype of type 250 returns false. Other unknown types and subtypes write a
  // label and the 32 raw bytes 8 to 39.
  if (type == 250) {
    if (subtype >= 1 && subtype <= 3) AddUnitStatus(rec, row);
    else if (subtype == 187 || subtype == 204) AddIvc(rec, row, subtype == 187);
    else return false;
  } else if (type == 251) {
    if (subtype == 1) {
      char version[16];
      std::snprintf(version, sizeof version, "%u.%02u", rec[8], rec[9]);
      // Nine empties put rec[27] in Arecs, and fifteen more put rec[28] to rec[30] in ID, Master
      // and Bucket.
      row.Add("Logon").Add(version).AddEmpty(9).AddNumber(rec[27]).AddEmpty(15);
      row.AddNumber(rec[28]).AddNumber(rec[29]).AddNumber(rec[30]);
    } else if (subtype == 2 || subtype == 3) {
      AddRadioStatistics(rec, row);
    } else {
      row.Add("UnkSub");
      AddRawBytes(rec, row);
    }
  } else if (type == 254) {
    if (subtype == 1) {
      row.Add("UserTime").AddNumber(Be16(rec + 8)).AddNumber(Be16(rec + 10)).AddNumber(Be16(rec + 12));
      row.AddNumber(Be16(rec + 14));
    } else {
      row.Add(subtype == 0 ? "BadTime" : "TimeChange");
      AddRawBytes(rec, row);
    }
  } else {
    row.Add("UnkType");
    AddRawBytes(rec, row);
  }
  return true;
}

SerialItem ReadSerialItem(uint8_t kind, const uint8_t* bytes, std::size_t length) {
  SerialItem item;
  // Kind 3 has a 7-byte header, kind 2 a 3-byte one, and any other kind only the address byte. A
  // shorter item comes back invalid with default fields.
  const std::size_t header = kind == 3 ? 7 : kind == 2 ? 3 : 1;
  if (length < header) return item;
  item.address = bytes[0];
  if (kind >= 2) {
    // Values outside the known ranges take the struct's defaults, 33 and 64.
    item.variety = bytes[1] < 40 ? bytes[1] : 33;
    item.cardIo = bytes[2] != 255 ? bytes[2] : 64;
  }
  if (kind == 3) {
    item.control = bytes[3];
    item.function = bytes[4];
    item.userHigh = bytes[5];
    item.userLow = bytes[6];
  }
  item.data = bytes + header;
  item.dataSize = length - header;
  item.valid = true;
  return item;
}

}  // namespace logcsv
