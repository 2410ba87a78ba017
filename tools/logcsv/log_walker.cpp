/*
 * Turns host log lines into CSV rows: header lines set the host and run fields every row starts
 * with, page lines are split into records, and records become data rows, event rows or serial
 * items gathered from start and continuation records. Every walker sends every line through the
 * same handlers, so the run, day-of-week cache, last data record, open block and match state agree
 * across walkers, but rows are formed only while forming_ is set. Output goes through Emit,
 * MainRoom and MainExtend straight to the files when direct_ is set, else into stretch_, which
 * WriteStretch later writes, opening the diff and error files at their recorded points.
 */
#include "tools/logcsv/log_walker.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "tools/logcsv/csv_headers.h"
#include "tools/logcsv/decimal_text.h"
#include "tools/logcsv/event_fields.h"

namespace logcsv {

namespace {

// A fixed-width text of numbers such as "2024-05-17" or "14:30:00" checked
// with the log's own date or time rule.
bool HeaderDateValid(const std::string& text) {
  // The positions assume "YYYY-MM-DD": the day is read from offset 8, the month from 5 and the
  // year from the first four, in the day, month, year order IsValidLogDate takes.
  if (text.size() < 10) return false;
  const auto n = [&](std::size_t at, std::size_t len) { return static_cast<int>(LeadingNumber(text.substr(at, len))); };
  return IsValidLogDate(n(8, 2), n(5, 2), n(0, 4));
}

// Reads "hh:mm:ss" as hour at 0, minute at 3 and second at 6; shorter text is rejected before any
// substr.
bool HeaderTimeValid(const std::string& text) {
  if (text.size() < 8) return false;
  const auto n = [&](std::size_t at, std::size_t len) { return static_cast<int>(LeadingNumber(text.substr(at, len))); };
  return IsValidLogTime(n(0, 2), n(3, 2), n(6, 2));
}

// Writes only the last two decimal digits: 7 gives "07" and 124 gives "24", which is why DateText
// splits a year into year / 100 and year % 100, so 2024 gives "20" then "24".
void AppendTwoDigits(std::string& out, int value) {
  out.push_back(static_cast<char>('0' + value / 10 % 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

std::string DateText(const RecordStamp& s) {
  std::string text;
  AppendTwoDigits(text, s.year / 100);  // years 2000 to 2127
  AppendTwoDigits(text, s.year % 100);
  text.push_back('-');
  AppendTwoDigits(text, s.month);
  text.push_back('-');
  AppendTwoDigits(text, s.day);
  return text;
}

std::string TimeText(const RecordStamp& s) {
  std::string text;
  AppendTwoDigits(text, s.hour);
  text.push_back(':');
  AppendTwoDigits(text, s.minute);
  text.push_back(':');
  AppendTwoDigits(text, s.second);
  return text;
}

// In-place writers for rows formed straight into a stretch's text; the
// caller has made room.
char* PutTwoDigits(char* at, int value) {
  // Same digits as AppendTwoDigits, but into a buffer; each Put writer returns the position just
  // past what it wrote, so calls chain as q = Put...(q, ...).
  at[0] = static_cast<char>('0' + value / 10 % 10);
  at[1] = static_cast<char>('0' + value % 10);
  return at + 2;
}

// The returned pointer is the end of the digits; HandlePageLine takes the length as that end minus
// the start.
char* PutNumber(char* at, uint32_t value) { return PutDecimal(at, value); }

// Two uppercase hex digits per byte, high nibble first: bytes 0x4A, 0x03 give "4A03", so count
// bytes need 2 * count characters of room.
char* PutHex(char* at, const uint8_t* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < count; ++i) {
    *at++ = kDigits[bytes[i] >> 4];
    *at++ = kDigits[bytes[i] & 0xF];
  }
  return at;
}

// Room a stamp part needs: date, time and six numbers of up to ten digits.
constexpr std::size_t kStampRoom = 10 + 1 + 8 + 1 + 6 * 11;
// Room a data row needs besides the run's fields.
constexpr std::size_t kDataRowRoom = 1 + 10 + 1 + 1 + 4 + 4 + 1 + 12 + 1 + 2 + kStampRoom + 3 * 11 + 3;

// The record's position as page.record, e.g. page 12 record 3 gives "12.3".
std::string RecordText(unsigned page, unsigned r) { return std::to_string(page) + "." + std::to_string(r); }

// Values are packed from byte 8, one per set bit among the low ten flag bits: four bytes for types
// 0 and 3, two otherwise, and absent channels stay 0. Ten wide values fill bytes 8 to 47, just up
// to extra at 48.
DataRecord ReadDataRecord(const uint8_t* rec) {
  DataRecord d;
  d.type = rec[0];
  d.subtype = rec[1];
  d.flags = Le16(rec + 6);
  d.extra = Le16(rec + 48);
  const bool wide = d.type == 0 || d.type == 3;
  std::size_t at = 8;
  for (int c = 0; c < 10; ++c) {
    if (!(d.flags >> c & 1)) continue;
    d.values[c] = wide ? Le32(rec + at) : Le16(rec + at);
    at += wide ? 4 : 2;
  }
  if (wide) {
    // Wide records carry no durations; tqual comes from flag bit 15 (set gives 0, clear gives 2)
    // and fqual is 0.
    d.tqual = (d.flags & 0x8000) ? 0 : 2;
    d.fqual = 0;
  } else {
    // Narrow records follow the values with one duration byte per present channel, then fqual and
    // tqual: flags 0b101 puts the values at 8 and 10, the durations at 12 and 13, fqual at 14 and
    // tqual at 15.
    for (int c = 0; c < 10; ++c)
      if (d.flags >> c & 1) d.durations[c] = ChannelDuration(d.subtype, rec[at++]);
    d.fqual = rec[at];
    d.tqual = rec[at + 1];
  }
  return d;
}

}  // namespace

LogWalker::LogWalker(bool raw, const OutputNames& names, const LastImport& last, ConverterFiles& files)
    : raw_(raw), names_(names), files_(&files), last_(last) {
  // A known last import sets the match state to 0 (NoMatch) until a header with its date and time
  // arrives; otherwise the state stays 1, so the first header opens the diff file.
  if (last_.known) matchState_ = 0;
  // A main name carrying this prefix followed by 769 seeds the host fields from the name: the 4
  // characters after the prefix, then up to 12 more. A later header replaces them only if its host
  // also starts with 769.
  if (names_.mainCsv.find("TavixHostLog-769") != std::string::npos) {
    const std::size_t at = names_.mainCsv.find("TavixHostLog-") + 13;
    hostHigh_ = names_.mainCsv.substr(at, 4);
    hostLow_ = names_.mainCsv.substr(std::min(at + 4, names_.mainCsv.size()), 12);
  }
  // runFields_ has to be rebuilt whenever a host or run field changes, since every row copies it.
  UpdateRunFields();
}

void LogWalker::AddRunFields(CsvRow& row) const { row.AddRow(runFields_); }

void LogWalker::UpdateRunFields() {
  runFields_.Clear();
  runFields_.Add(hostHigh_).Add(hostLow_).Add(exDate_).Add(exTime_);
}

void LogWalker::AddDow(CsvRow& row, int dow) const {
  // A date outside the calendar has no day of the week.
  if (dow < 0) row.AddEmpty();
  else row.AddNumber(static_cast<unsigned>(dow));
}

// Event rows share this prefix: run fields, the record position, error 0 and an empty dump, then
// the ESN as 2 and 6 bytes in hex (taken from the record, or the host's own when hostEsn is set),
// then date, time, day of week, type and subtype.
void LogWalker::AddEventPrefix(CsvRow& row, const uint8_t* rec, unsigned page, unsigned r, const RecordStamp& s,
                               int dow, bool hostEsn) const {
  AddRunFields(row);
  row.Add(RecordText(page, r)).Add("0").AddEmpty();
  if (hostEsn) {
    row.Add(hostHigh_).Add(hostLow_);
  } else {
    std::string high, low;
    HexEncode(rec + 50, 2, high);
    HexEncode(rec + 52, 6, low);
    row.Add(high).Add(low);
  }
  row.Add(DateText(s)).Add(TimeText(s));
  AddDow(row, dow);
  row.AddNumber(rec[0]).AddNumber(rec[1]);
}

void LogWalker::HandleHeader(const std::string& line) {
  // Walk calls this only for lines CheckLine marked as headers, which it does by finding "Host ",
  // so host is a real position here.
  const std::size_t host = line.find("Host ");
  const std::string after = line.substr(host + 5);
  // Only the first header's host, or one beginning with 769, replaces the host fields; the low
  // part is 12 characters when present, else empty.
  if (hostHigh_ == "??? " || after.rfind("769", 0) == 0) {
    hostHigh_ = after.substr(0, 4);
    hostLow_ = after.size() > 4 ? after.substr(4, 12) : "";
  }
  // " at " is looked for after the host, and " on " after " at " (or after the host), so a time or
  // date earlier in the line is not taken; a part that is missing keeps the previous run's value.
  const std::size_t at = line.find(" at ", host);
  if (at != std::string::npos) {
    const std::string time = line.substr(at + 4, 8);
    exTime_ = HeaderTimeValid(time) ? time : "Invalid";
  }
  const std::size_t on = line.find(" on ", at == std::string::npos ? host : at);
  if (on != std::string::npos) {
    const std::string date = line.substr(on + 4, 10);
    exDate_ = HeaderDateValid(date) ? date : "Invalid";
  }
  UpdateRunFields();
  // Raw output has no diff file, so the match state is left alone.
  if (raw_) return;
  // The state reaches 2 at the first header when no last import is known, or at the header whose
  // date and time equal the last import's. Since 2 and 99 are never reset, the diff file opens at
  // most once.
  if (last_.known && exDate_ == last_.date && exTime_ == last_.time) {
    if (matchState_ == 0) matchState_ = -1;
  } else if (matchState_ < 0) {
    matchState_ = 1;
  }
  if (matchState_ == -1 || matchState_ == 1) {
    matchState_ = 2;
    diffOpen_ = true;
    // Every walker sets diffOpen_, but only the one forming this stretch opens the file, at its
    // place in the output.
    if (forming_) Opening(OutputOpening::kDiff);
  }
}

void LogWalker::HandlePageLine(const PageLine& pageLine) {
  if (forming_) {
    // "\r%4u", once per line
    char progress[16] = "\r   ";
    char digits[10];
    const std::size_t length = static_cast<std::size_t>(PutDecimal(digits, page_) - digits);
    // Right-aligns to width 4 as in the format above: page 37 has length 2 and pad 2, giving "\r
    // 37"; five digits get no pad.
    const std::size_t pad = length < 4 ? 4 - length : 0;
    std::memcpy(progress + 1 + pad, digits, length);
    Emit(OutputTarget::kConsole, std::string_view(progress, 1 + pad + length));
  }
  const std::string_view line = pageLine.text;
  // An empty line has already shown progress but carries no records and no error.
  if (line.empty()) return;
  if (pageLine.numbered) page_ = pageLine.page;
  const int error = pageLine.error;
  // Records follow a 2-byte lead in the decoded page. They are handled whenever the page decoded
  // and passed its checks, even when the line's error is 1 for a missing '='.
  if (pageLine.recordsValid)
    for (unsigned r = 1; r <= kRecordsPerPage; ++r) HandleRecord(pageLine.bytes + 2 + (r - 1) * kRecordBytes, r, error);
  if (error == 0) return;
  allGood_ = false;
  // errorsOpen_ is set by every walker, so all of them agree on which error line is the first, and
  // only one writes the heading.
  const bool firstError = !errorsOpen_;
  errorsOpen_ = true;
  if (!forming_) return;
  // In raw mode the faulty line itself also becomes a main row: run fields, page, error code and
  // the line text.
  if (raw_) {
    row_.Clear();
    AddRunFields(row_);
    row_.AddNumber(page_).AddNumber(static_cast<unsigned>(error)).Add(line);
    Emit(OutputTarget::kMain, row_.Finish(kRawMainColumns));
  }
  if (firstError) {
    Opening(OutputOpening::kErrors);
    Emit(OutputTarget::kErrors, "Errors detected in Log file " + names_.mainCsv + " (" + exDate_ + " at " +
                                            exTime_ + ") by logcsv " + kVersionText + "\r\n");
  }
  Emit(OutputTarget::kErrors, "Error " + std::to_string(error) + " in record " + std::to_string(page_) + ": " +
                                          std::string(line) + "\r\n");
}

void LogWalker::HandleRecord(const uint8_t* rec, unsigned r, int lineError) {
  int e = lineError;
  // A type-4 continuation with the expected sequence number adds its 54 bytes from offset 4.
  // Anything else closes the block and is then handled on its own. The 40 bytes of the start plus
  // 8 continuations make 472, so a ninth (526) does not fit and ends the block.
  if (block_.open) {
    if (rec[0] == 4 && rec[1] == kContinuationSubtype && rec[2] == block_.nextSequence &&
        block_.size + 54 <= kMaxSerialBlock) {
      std::memcpy(block_.bytes + block_.size, rec + 4, 54);
      block_.size += 54;
      ++block_.nextSequence;
      return;
    }
    DecodeSerialBlock();
  }
  // Empty slots give rows only in raw mode; their type code is rec[0] + 256 * rec[1], as for data
  // rows.
  if (rec[0] == kEmptySlot) {
    if (raw_ && forming_) {
      std::string dump;
      HexEncode(rec, kRecordBytes, dump);
      row_.Clear();
      AddRunFields(row_);
      row_.Add(RecordText(page_, r)).Add("0").Add(dump).AddEmpty(5);
      row_.AddNumber(rec[0] + 256u * rec[1]);
      Emit(OutputTarget::kMain, row_.Finish(kRawMainColumns));
    }
    return;
  }
  const RecordStamp s = DecodeStamp(rec);
  int dow = lastDow_;
  // A continuation record that reached here keeps the day of week of the record before it, and its
  // date and time are not checked.
  if (rec[1] != kContinuationSubtype) {
    if (!IsValidLogDate(s.day, s.month, s.year) || !IsValidLogTime(s.hour, s.minute, s.second)) e = 7;
    // Records come in runs of the same day: the calendar is asked once a day.
    if (s.day != dowDay_.day || s.month != dowDay_.month || s.year != dowDay_.year) {
      dowDay_ = s;
      dowOfDay_ = DayOfWeek(s.day, s.month, s.year);
    }
    dow = lastDow_ = dowOfDay_;
  }
  // Out-of-range stamps are dropped outright except in raw mode, which shows every record.
  if (s.outOfRange && !raw_) return;
  const uint8_t type = rec[0];
  if (type <= 3) {
    HandleDataRecord(rec, r, e, s, dow);
  } else if (type == 4) {
    if (rec[1] < 1 || rec[1] > 3) return;  // error 5: not a block start; no row
    // The start keeps 40 bytes from offset 8 and a copy of the whole record, whose ESN, stamp and
    // position later head every row of the block. Every walker opens the block, not only the
    // forming one, so the following records are read as continuations alike everywhere.
    block_.open = true;
    block_.kind = rec[1];
    block_.nextSequence = 1;
    block_.size = 40;
    std::memcpy(block_.bytes, rec + 8, 40);
    std::memcpy(block_.record, rec, kRecordBytes);
    block_.page = page_;
    block_.r = r;
    block_.stamp = s;
    block_.dow = dow;
  } else if (forming_) {
    HandleEvent(rec, r, s, dow);  // events change nothing the next records depend on
  }
}

void LogWalker::HandleDataRecord(const uint8_t* rec, unsigned r, int e, const RecordStamp& s, int dow) {
  // A zero first ESN byte marks error 6. Outside raw mode, any error drops the record before it
  // can become lastData_.
  if (rec[50] == 0) e = 6;
  const DataRecord d = ReadDataRecord(rec);
  if (e && !raw_) return;
  // The same type, stamp, day of week and ESN as the last data record but different values is a
  // conflict, error 8, and is dropped unless raw; an exact repeat passes and gives rows again.
  if (lastData_.valid && lastData_.type == d.type && lastData_.stamp.second == s.second &&
      lastData_.stamp.minute == s.minute && lastData_.stamp.hour == s.hour && lastData_.dow == dow &&
      lastData_.stamp.day == s.day && lastData_.stamp.month == s.month && lastData_.stamp.year == s.year &&
      std::memcmp(lastData_.esn, rec + 50, 8) == 0 &&
      std::memcmp(lastData_.values, d.values, sizeof d.values) != 0) {
    e = 8;
    if (!raw_) return;
  }
  // lastData_ and the match state are kept up even when this walker forms no rows, so whoever
  // forms the next stretch has the same history.
  lastData_.valid = true;
  lastData_.type = d.type;
  lastData_.stamp = s;
  lastData_.dow = dow;
  std::memcpy(lastData_.esn, rec + 50, 8);
  std::memcpy(lastData_.values, d.values, sizeof d.values);
  if (!forming_) {
    // flags & 0x3FF tests the ten channel bits: only a record with at least one channel makes
    // NewData true, and only once the diff file is open.
    if (!raw_ && (d.flags & 0x3FF) != 0 && matchState_ != 0 && diffOpen_) matchState_ = 99;
    return;
  }

  if (raw_) {
    FormRawDataRow(rec, r, e, s, dow, d);
  } else if (d.flags & 0x3FF) {
    FormDataRows(rec, r, s, dow, d);
    if (matchState_ != 0 && diffOpen_) matchState_ = 99;
  }
}

// Forms one row per record holding all ten channels. Wide values are split into their high and low
// 16 bits, while narrow ones leave the high field empty; the record's hex dump is given only with
// an error.
void LogWalker::FormRawDataRow(const uint8_t* rec, unsigned r, int e, const RecordStamp& s, int dow,
                               const DataRecord& d) {
  std::string dump, high, low;
  if (e) HexEncode(rec, kRecordBytes, dump);
  HexEncode(rec + 50, 2, high);
  HexEncode(rec + 52, 6, low);
  row_.Clear();
  AddRunFields(row_);
  row_.Add(RecordText(page_, r));
  if (e) row_.AddNumber(static_cast<unsigned>(e)).Add(dump);
  else row_.Add("0").AddEmpty();
  row_.Add(high).Add(low).Add(DateText(s)).Add(TimeText(s));
  AddDow(row_, dow);
  row_.AddNumber(d.type + 256u * d.subtype).AddNumber(d.flags).AddNumber(d.extra);
  row_.AddNumber(d.tqual).AddNumber(d.fqual);
  const bool wide = d.type == 0 || d.type == 3;
  for (int c = 0; c < 10; ++c) {
    if (wide) row_.AddNumber(d.values[c] >> 16).AddNumber(d.values[c] & 0xFFFF).AddNumber(d.durations[c]);
    else row_.AddEmpty().AddNumber(d.values[c]).AddNumber(d.durations[c]);
  }
  Emit(OutputTarget::kMain, row_.Finish(kRawMainColumns));
}

// The bulk of every conversion: one row per channel, formed in place in the
// stretch's text. The rows of a record differ only from the channel number
// on, and only numbers follow the run's fields, so nothing here needs quoting.
void LogWalker::FormDataRows(const uint8_t* rec, unsigned r, const RecordStamp& s, int dow, const DataRecord& d) {
  // The part from the date to fqual is the same for every channel row, so it is formed once.
  // kStampRoom bounds it: 10 + 1 + 8 + 1 for the date and time with commas, then six numbers with
  // their commas.
  char stamp[kStampRoom];
  char* q = stamp;
  q = PutTwoDigits(q, s.year / 100);
  q = PutTwoDigits(q, s.year % 100);
  *q++ = '-';
  q = PutTwoDigits(q, s.month);
  *q++ = '-';
  q = PutTwoDigits(q, s.day);
  *q++ = ',';
  q = PutTwoDigits(q, s.hour);
  *q++ = ':';
  q = PutTwoDigits(q, s.minute);
  *q++ = ':';
  q = PutTwoDigits(q, s.second);
  *q++ = ',';
  // A day of week below 0 leaves the field empty, as AddDow does.
  if (dow >= 0) q = PutNumber(q, static_cast<unsigned>(dow));
  *q++ = ',';
  for (unsigned value : {d.type + 256u * d.subtype, unsigned{d.flags}, unsigned{d.extra}, unsigned{d.tqual},
                         unsigned{d.fqual}}) {
    q = PutNumber(q, value);
    *q++ = ',';
  }
  const std::size_t stampLength = static_cast<std::size_t>(q - stamp);

  const std::string_view run = runFields_.Text();
  // Room is reserved for the worst case of every row, one row per set channel bit: flags 0x0007
  // give 3 rows of run.size() + kDataRowRoom bytes each, and MainExtend then keeps only the bytes
  // up to p.
  const unsigned rows = static_cast<unsigned>(std::popcount(static_cast<unsigned>(d.flags & 0x3FF)));
  char* const first = MainRoom(rows * (run.size() + kDataRowRoom));
  char* p = first;
  // The head (run fields, position, error 0, empty dump, ESN in hex) is formed once in the first
  // row, and headLength lets each later row copy it from there.
  std::memcpy(p, run.data(), run.size());
  p += run.size();
  *p++ = ',';
  p = PutNumber(p, page_);
  *p++ = '.';
  p = PutNumber(p, r);
  std::memcpy(p, ",0,,", 4);
  p += 4;
  p = PutHex(p, rec + 50, 2);
  *p++ = ',';
  p = PutHex(p, rec + 52, 6);
  *p++ = ',';
  const std::size_t headLength = static_cast<std::size_t>(p - first);

  const bool wide = d.type == 0 || d.type == 3;
  bool firstRow = true;
  // Channels run from 0 to 9, so '0' + c is always a single digit.
  for (unsigned c = 0; c < 10; ++c) {
    if (!(d.flags >> c & 1)) continue;
    if (!firstRow) {
      std::memcpy(p, first, headLength);
      p += headLength;
    }
    firstRow = false;
    *p++ = static_cast<char>('0' + c);
    *p++ = ',';
    std::memcpy(p, stamp, stampLength);
    p += stampLength;
    p = PutNumber(p, d.durations[c]);
    *p++ = ',';
    // Wide values give their high and low 16 bits as two fields; narrow ones give an empty high
    // field and then the value, the same layout as the raw row.
    if (wide) {
      p = PutNumber(p, d.values[c] >> 16);
      *p++ = ',';
      p = PutNumber(p, d.values[c] & 0xFFFF);
    } else {
      *p++ = ',';
      p = PutNumber(p, d.values[c]);
    }
    // Two empty trailing fields end each row.
    std::memcpy(p, ",,\n", 3);
    p += 3;
  }
  // p points into the room MainRoom gave, so no other main output may come between the two calls.
  MainExtend(p);
}

void LogWalker::HandleEvent(const uint8_t* rec, unsigned r, const RecordStamp& s, int dow) {
  row_.Clear();
  // A record of type 251 with subtype 4 is a reason event; its error column is 1000 plus the code
  // in byte 8, so code 3 shows as 1003.
  if (rec[0] == 251 && rec[1] == 4) {
    // Reason events carry their code in the error column and their detail
    // in the dump column.
    AddRunFields(row_);
    row_.Add(RecordText(page_, r)).AddNumber(1000u + rec[8]).Add(ReasonDetail(rec));
    std::string high, low;
    HexEncode(rec + 50, 2, high);
    HexEncode(rec + 52, 6, low);
    row_.Add(high).Add(low).Add(DateText(s)).Add(TimeText(s));
    AddDow(row_, dow);
    row_.AddNumber(rec[0]).AddNumber(rec[1]).Add(ReasonName(rec[8]));
    Emit(OutputTarget::kEvent, row_.Finish(kEventColumns));
    return;
  }
  // Type 254 events carry the host's ESN instead of the bytes at offset 50.
  AddEventPrefix(row_, rec, page_, r, s, dow, rec[0] == 254);
  // A unit status record of a subtype not known here (error 5) gives no row.
  if (AddEventFields(rec, row_)) Emit(OutputTarget::kEvent, row_.Finish(kEventColumns));
}

void LogWalker::DecodeSerialBlock() {
  // The block is closed before its items are read, so a new start record can open it again right
  // after.
  block_.open = false;
  const uint8_t* rec = block_.record;
  std::string esnHigh, esnLow, logTime;
  if (forming_) {
    HexEncode(rec + 50, 2, esnHigh);
    HexEncode(rec + 52, 6, esnLow);
    logTime = DateText(block_.stamp) + " " + TimeText(block_.stamp);
  }
  // Items are length-prefixed: one length byte, then that many bytes. Reading stops at a zero
  // length, at an item running past the gathered size, or at one ReadSerialItem rejects; with
  // lengths 3, 2, 0, two items are read, from bytes 1 to 3 and 5 to 6.
  std::size_t pos = 0;
  while (pos < block_.size) {
    const std::size_t length = block_.bytes[pos];
    if (length == 0 || pos + 1 + length > block_.size) break;
    const SerialItem item = ReadSerialItem(block_.kind, block_.bytes + pos + 1, length);
    pos += 1 + length;
    if (!item.valid) break;
    // importRow_ counts every valid item, even in stretches this walker does not form, so import
    // row numbers run on across the whole log in every walker.
    ++importRow_;
    if (!forming_) continue;
    std::string data;
    HexEncode(item.data, item.dataSize, data);

    row_.Clear();
    AddEventPrefix(row_, rec, block_.page, block_.r, block_.stamp, block_.dow, false);
    // The serial row gives the item's address doubled; kind 3 items add the control, function and
    // user fields, and other kinds get four empty fields.
    row_.Add("Data").AddNumber(item.address * 2u).AddNumber(item.cardIo).AddNumber(item.variety);
    if (block_.kind == 3)
      row_.AddNumber(item.control).AddNumber(item.function).AddNumber(item.userHigh).AddNumber(item.userLow);
    else
      row_.AddEmpty(4);
    row_.Add("value").Add("var").AddNumber(item.dataSize).Add(data);
    Emit(OutputTarget::kSerial, row_.Finish(kSerialColumns));

    row_.Clear();
    // The import row splits cardIo into cardIo >> 5 and its low five bits plus one: 0x43 gives 2
    // and 4. It then gives both the run's header date and time and the block start's stamp.
    row_.AddNumber(importRow_).Add(esnHigh + esnLow).AddNumber(item.cardIo >> 5).AddNumber((item.cardIo & 0x1Fu) + 1);
    row_.Add(IoVarietyName(item.variety)).Add("value").Add("var").Add(exDate_ + " " + exTime_).Add(logTime);
    row_.AddNumber(item.dataSize).Add(data);
    Emit(OutputTarget::kImport, row_.Finish(kImportColumns));
  }
}

void LogWalker::Walk(PageLines& lines, unsigned walker, unsigned walkers, WriteOrder& order) {
  if (walkers == 1) {
    // Alone, the walker writes its rows to the files as it forms them.
    direct_ = forming_ = true;
    while (const PageLine* line = lines.Next(walker)) {
      if (line->header) HandleHeader(std::string(line->text));
      else HandlePageLine(*line);
      // A file that could not be made stops the walk, and lines.Stop also stops the checkers.
      if (walkRc_) {
        lines.Stop();
        return;
      }
    }
    return;
  }
  // Stretch s is formed by walker s % walkers: with 3 walkers, walker 1 forms stretches 1, 4 and
  // 7. Each walker still handles every line, and on leaving a stretch it formed, it writes that
  // stretch when its turn comes.
  std::size_t stretch = 0;
  forming_ = walker == 0;
  while (const PageLine* line = lines.Next(walker)) {
    const std::size_t next = lines.Stretch(walker);
    if (next != stretch) {
      // A false return means writing failed or was given up, so nothing more is walked.
      if (forming_ && !WriteInTurn(stretch, lines, order)) return;
      stretch = next;
      forming_ = stretch % walkers == walker;
    }
    if (line->header) HandleHeader(std::string(line->text));
    else HandlePageLine(*line);
  }
  // The last stretch is written here if this walker formed it.
  if (forming_) WriteInTurn(stretch, lines, order);
}

void LogWalker::Emit(OutputTarget target, std::string_view text) {
  if (!direct_) {
    stretch_.Add(target, text);
    return;
  }
  if (walkRc_) return;  // nothing after a file that could not be made
  WriteToFile(target, text);
}

void LogWalker::WriteToFile(OutputTarget target, std::string_view text) {
  ConverterFiles& f = *files_;
  switch (target) {
    case OutputTarget::kMain: f.main.Write(text); break;
    case OutputTarget::kEvent: f.event.Write(text); break;
    case OutputTarget::kImport: f.import.Write(text); break;
    case OutputTarget::kSerial: f.serial.Write(text); break;
    case OutputTarget::kErrors: f.errors.Write(text); break;
    case OutputTarget::kConsole: std::fwrite(text.data(), 1, text.size(), stdout); break;
  }
}

void LogWalker::Opening(OutputOpening what) {
  // A buffered opening is recorded at the current sizes of the texts, so WriteStretch opens the
  // file at the same point in the output. Done directly, a failed opening is kept in walkRc_, and
  // Emit then writes nothing more.
  if (!direct_) stretch_.Open(what);
  else if (!walkRc_) walkRc_ = OpenOutput(what);
}

char* LogWalker::MainRoom(std::size_t more) {
  // MainRoom and MainExtend form one step: first a pointer to at least `more` bytes, then the end
  // actually used; direct_ must not change between them.
  return direct_ ? files_->main.Room(more) : stretch_.TextOf(OutputTarget::kMain).Room(more);
}

void LogWalker::MainExtend(const char* end) {
  if (!direct_) stretch_.TextOf(OutputTarget::kMain).ExtendTo(end);
  else if (!walkRc_) files_->main.Extend(end);
}

int LogWalker::OpenOutput(OutputOpening what) {
  ConverterFiles& f = *files_;
  if (what == OutputOpening::kDiff) {
    if (!f.diff.Open(names_.diffCsv, &f.writer, 1)) {
      std::printf(">Error: Cannot create diff file\r\n");
      return kExitDiffCreate;
    }
    CsvRow header;
    // The diff file starts in the middle of the main output, so it gets its own header row first.
    f.diff.Write(header.AddSplit(MainHeader()).Finish(0));
    // Every data row from here on goes to both files.
    f.main.CopyTo(f.diff);
  } else if (!f.errors.Open(names_.errorFile, &f.writer)) {
    std::printf(">Error: Cannot open error file\r\n");
    return kExitErrorFile;
  }
  return kExitOk;
}

bool LogWalker::WriteInTurn(std::size_t stretch, PageLines& lines, WriteOrder& order) {
  // Writing waits on order for this stretch's turn; a false return gives up without writing.
  if (!order.WaitFor(stretch)) return false;
  walkRc_ = WriteStretch();
  if (walkRc_) {
    // Nothing after the failure is written, as if the pass had stopped there.
    order.GiveUp();
    lines.Stop();
    return false;
  }
  order.Written(stretch);
  return true;
}

int LogWalker::WriteStretch() {
  // written holds, per target, how much of the stretch's text is already out. Starting at zero, it
  // advances to each opening's recorded sizes and finally to the end.
  BatchOutput::Sizes written{};
  // Every text up to the given sizes; the files differ, so their order
  // among each other does not matter.
  const auto writeUpTo = [&](const BatchOutput::Sizes& sizes) {
    for (std::size_t target = 0; target < kOutputTargets; ++target) {
      if (sizes[target] == written[target]) continue;
      WriteToFile(static_cast<OutputTarget>(target), stretch_.Text(target, written[target], sizes[target]));
      written[target] = sizes[target];
    }
  };
  // Each file is opened after exactly the text formed before its opening, so it sees the same
  // preceding output as when rows are written directly.
  for (const BatchOutput::Opening& opening : stretch_.Openings()) {
    writeUpTo(opening.before);
    if (int rc = OpenOutput(opening.what)) return rc;
  }
  writeUpTo(stretch_.End());
  // Cleared for the next stretch this walker forms.
  stretch_.Clear();
  return kExitOk;
}

int LogWalker::FinishLog() {
  // A block still open at the end of the log is decoded after every line.
  forming_ = true;
  if (block_.open) DecodeSerialBlock();
  // A walker alone has already written its rows; otherwise the rows just formed are still in
  // stretch_ and are written now.
  return direct_ ? walkRc_ : WriteStretch();
}

}  // namespace logcsv
