/*
 * Converts a host log into rows of the converter's CSV files in one pass, line by line. Lines
 * containing "Host " are run headers: HandleHeader renews the run fields that start every later
 * row and may open the diff file. Other lines are page lines. HandleRecord routes their nine
 * records to data rows for the main and diff files, to event rows, or to a serial block that is
 * gathered across records. That block is decoded into serial and import rows when a record does
 * not continue it or when the log ends. Faulty lines go to an error file made on first need.
 */
#include "tools/logcsv/log_pass.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tools/logcsv/converter.h"
#include "tools/logcsv/csv_headers.h"
#include "tools/logcsv/event_fields.h"

namespace logcsv {

namespace {

constexpr std::size_t kMaxLineLength = 2047;

// The log's next line: it ends at CR or LF or after kMaxLineLength
// characters; the CR or LF ending it is taken with it, and a LF at the start
// of a line is skipped. False at the end of the text.
bool NextLine(std::string_view text, std::size_t& pos, std::string_view& line) {
  // Skips the LF of a CR LF pair left by the call before, so a CR LF ending gives no empty line.
  if (pos < text.size() && text[pos] == '\n') ++pos;
  if (pos >= text.size()) return false;
  const char* start = text.data() + pos;
  const std::size_t room = std::min(text.size() - pos, kMaxLineLength);
  const void* cr = std::memchr(start, '\r', room);
  const std::size_t beforeCr = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - start) : room;
  const void* lf = std::memchr(start, '\n', beforeCr);
  line = std::string_view(start, lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : beforeCr);
  pos += line.size();
  // Takes the ending character; a cut 2047-character line leaves a following LF for the next call,
  // which skips it. Example: "AB\r\nCD" gives "AB", then "CD".
  if (pos < text.size() && (text[pos] == '\r' || (text[pos] == '\n' && line.size() < kMaxLineLength))) ++pos;
  return true;
}

// A header's fixed-width date ("2024-05-17") or time ("14:30:00") checked
// with the log's own rules.
int NumberAt(std::string_view text, std::size_t at, std::size_t length) {
  return static_cast<int>(LeadingNumber(text.substr(at, length)));
}

bool HeaderDateValid(std::string_view text) {
  return text.size() >= 10 && IsValidLogDate(NumberAt(text, 8, 2), NumberAt(text, 5, 2), NumberAt(text, 0, 4));
}

bool HeaderTimeValid(std::string_view text) {
  return text.size() >= 8 && IsValidLogTime(NumberAt(text, 0, 2), NumberAt(text, 3, 2), NumberAt(text, 6, 2));
}

// Every field of a stamp is below 100 (years 2000 to 2127 are written as two
// pairs), so two digits each.
char* PutTwoDigits(char* at, int value) {
  at[0] = static_cast<char>('0' + value / 10 % 10);
  at[1] = static_cast<char>('0' + value % 10);
  return at + 2;
}

std::string DateText(const RecordStamp& s) {
  char text[10];
  // 2024 is written as 20 and 24, giving "2024-" in the first five characters.
  PutTwoDigits(PutTwoDigits(text, s.year / 100), s.year % 100)[0] = '-';
  PutTwoDigits(text + 5, s.month)[0] = '-';
  PutTwoDigits(text + 8, s.day);
  return std::string(text, sizeof text);
}

std::string TimeText(const RecordStamp& s) {
  char text[8];
  PutTwoDigits(text, s.hour)[0] = ':';
  PutTwoDigits(text + 3, s.minute)[0] = ':';
  PutTwoDigits(text + 6, s.second);
  return std::string(text, sizeof text);
}

std::string RecordText(unsigned page, unsigned r) { return std::to_string(page) + "." + std::to_string(r); }

std::string HexText(const uint8_t* bytes, std::size_t count) {
  std::string text;
  HexEncode(bytes, count, text);
  return text;
}

}  // namespace

// A data record's fields as read from its bytes.
struct LogPass::DataRecord {
  uint8_t type = 0, subtype = 0;
  uint16_t flags = 0, extra = 0;
  uint8_t tqual = 0, fqual = 0;
  uint32_t values[10] = {};
  unsigned durations[10] = {};
  bool Wide() const { return type == 0 || type == 3; }

  // Present channels are those with bits 0 to 9 of the flags set; their values are packed from
  // byte 8, four bytes each for types 0 and 3, two otherwise.
  explicit DataRecord(const uint8_t* rec)
      : type(rec[0]), subtype(rec[1]), flags(Le16(rec + 6)), extra(Le16(rec + 48)) {
    std::size_t at = 8;
    for (int c = 0; c < 10; ++c) {
      if (!(flags >> c & 1)) continue;
      values[c] = Wide() ? Le32(rec + at) : Le16(rec + at);
      at += Wide() ? 4 : 2;
    }
    // Wide records have no durations or fqual; tqual is 0 when flag bit 15 is set, else 2.
    if (Wide()) {
      tqual = (flags & 0x8000) ? 0 : 2;
      return;
    }
    // Narrow records follow their values with one duration byte per present channel, then fqual
    // and tqual: with all ten channels, values sit at 8 to 27, durations at 28 to 37, fqual at 38
    // and tqual at 39.
    for (int c = 0; c < 10; ++c)
      if (flags >> c & 1) durations[c] = ChannelDuration(subtype, rec[at++]);
    fqual = rec[at];
    tqual = rec[at + 1];
  }
};

LogPass::LogPass(bool raw, const OutputNames& names, const LastImport& last, ConverterFiles& files)
    : raw_(raw), names_(names), last_(last), files_(files) {
  // 0 means a last import is known but no header has matched it yet.
  if (last_.known) matchState_ = 0;
  // When the main CSV name holds the prefix followed by 769, the 4 and then up to 12 characters
  // after the prefix become the host fields.
  if (names_.mainCsv.find("TavixHostLog-769") != std::string::npos) {
    const std::size_t at = names_.mainCsv.find("TavixHostLog-") + 13;
    hostHigh_ = names_.mainCsv.substr(at, 4);
    hostLow_ = names_.mainCsv.substr(std::min(at + 4, names_.mainCsv.size()), 12);
  }
  runFields_.Add(hostHigh_).Add(hostLow_).Add(exDate_).Add(exTime_);
}

int LogPass::Run(std::string_view logText) {
  std::size_t pos = 0;
  std::string_view line;
  while (NextLine(logText, pos, line)) {
    if (line.find("Host ") != std::string_view::npos) HandleHeader(line);
    else HandlePageLine(line);
    if (rc_) return rc_;
  }
  // A block still open at the end of the text is decoded here, since no later record will close
  // it.
  if (block_.open) DecodeSerialBlock();
  return rc_;
}

void LogPass::HandleHeader(std::string_view line) {
  const std::size_t host = line.find("Host ");
  const std::string_view after = line.substr(host + 5);
  // The host is taken only while it is unknown or when the header names a 769 host; other headers
  // keep the earlier one.
  if (hostHigh_ == "??? " || after.starts_with("769")) {
    hostHigh_ = after.substr(0, 4);
    hostLow_ = after.size() > 4 ? after.substr(4, 12) : "";
  }
  const std::size_t at = line.find(" at ", host);
  if (at != std::string_view::npos) {
    const std::string_view time = line.substr(at + 4, 8);
    exTime_ = HeaderTimeValid(time) ? time : "Invalid";
  }
  // The date is looked for after " at " when present, else after "Host ".
  const std::size_t on = line.find(" on ", at == std::string_view::npos ? host : at);
  if (on != std::string_view::npos) {
    const std::string_view date = line.substr(on + 4, 10);
    exDate_ = HeaderDateValid(date) ? date : "Invalid";
  }
  runFields_.Clear();
  runFields_.Add(hostHigh_).Add(hostLow_).Add(exDate_).Add(exTime_);
  if (raw_) return;
  // The diff file holds the rows from the run of the last import on, or
  // from the first run when no import is known.
  if (last_.known && exDate_ == last_.date && exTime_ == last_.time) {
    // matchState_ states: 1 opens the diff file at the next header, 0 waits for the header
    // matching the last import, -1 has just found it, 2 means the diff file is open, and 99 that
    // rows went to it.
    if (matchState_ == 0) matchState_ = -1;
  } else if (matchState_ < 0) {
    matchState_ = 1;
  }
  if (matchState_ != -1 && matchState_ != 1) return;
  matchState_ = 2;
  if (!files_.diff.Open(names_.diffCsv)) {
    std::printf(">Error: Cannot create diff file\r\n");
    rc_ = kExitDiffCreate;
    return;
  }
  row_.Clear();
  // The diff file starts with the main file's header row.
  files_.diff.Write(row_.AddSplit(MainHeader()).Finish(0));
}

void LogPass::HandlePageLine(std::string_view line) {
  std::printf("\r%4u", page_);
  if (line.empty()) return;
  const PageCheck check = CheckPageLine(line, pageBytes_);
  if (check.numbered) page_ = check.page;
  // Records are read once the hex and CRC checks pass; a missing "=" still passes its error 1 on
  // to each record.
  if (check.recordsValid)
    for (unsigned r = 1; r <= kRecordsPerPage; ++r) HandleRecord(pageBytes_ + 2 + (r - 1) * kRecordBytes, r, check.error);
  if (check.error == 0) return;
  allGood_ = false;
  if (raw_) {
    row_.Clear();
    row_.AddRow(runFields_).AddNumber(page_).AddNumber(static_cast<unsigned>(check.error)).Add(line);
    WriteMain(row_.Finish(kRawMainColumns));
  }
  // The error file is made at the first faulty line and starts with a line naming the log and its
  // run.
  if (!files_.errors.IsOpen()) {
    if (!files_.errors.Open(names_.errorFile)) {
      std::printf(">Error: Cannot open error file\r\n");
      rc_ = kExitErrorFile;
      return;
    }
    files_.errors.Write("Errors detected in Log file " + names_.mainCsv + " (" + exDate_ + " at " + exTime_ +
                        ") by logcsv " + kVersionText + "\r\n");
  }
  files_.errors.Write("Error " + std::to_string(check.error) + " in record " + std::to_string(page_) + ": " +
                      std::string(line) + "\r\n");
}

void LogPass::HandleRecord(const uint8_t* rec, unsigned r, int lineError) {
  // A continuation must be type 4 with the expected sequence byte and must fit: the 40 start bytes
  // plus eight continuations of 54 reach 472, and a ninth would pass 512.
  if (block_.open) {
    if (rec[0] == 4 && rec[1] == kContinuationSubtype && rec[2] == block_.nextSequence &&
        block_.size + 54 <= kMaxSerialBlock) {
      std::memcpy(block_.bytes + block_.size, rec + 4, 54);
      block_.size += 54;
      ++block_.nextSequence;
      return;
    }
    // Any other record ends the block, which is decoded before this record is handled.
    DecodeSerialBlock();
  }
  if (rec[0] == kEmptySlot) {
    if (raw_) {
      StartRecordRow(page_, r, "0", HexText(rec, kRecordBytes));
      row_.AddEmpty(5).AddNumber(rec[0] + 256u * rec[1]);
      WriteMain(row_.Finish(kRawMainColumns));
    }
    return;
  }
  // e starts as the line's error, 0 or 1, and the record checks may raise it.
  int e = lineError;
  const RecordStamp s = DecodeStamp(rec);
  // A continuation record has no date of its own and keeps the last day of
  // the week.
  if (rec[1] != kContinuationSubtype) {
    if (!IsValidLogDate(s.day, s.month, s.year) || !IsValidLogTime(s.hour, s.minute, s.second)) e = 7;
    // Dates outside the calendar give -1 or -2, written later as an empty day of the week.
    lastDow_ = DayOfWeek(s.day, s.month, s.year);
  }
  const int dow = lastDow_;
  if (s.outOfRange && !raw_) return;
  const uint8_t type = rec[0];
  if (type <= 3) {
    HandleDataRecord(rec, r, e, s, dow);
  } else if (type == 4) {
    if (rec[1] < 1 || rec[1] > 3) return;  // error 5: not a block start; no row
    block_.open = true;
    block_.kind = rec[1];
    block_.nextSequence = 1;
    // The start record gives 40 block bytes from offset 8 and is kept whole for the rows' fields.
    block_.size = 40;
    std::memcpy(block_.bytes, rec + 8, 40);
    std::memcpy(block_.record, rec, kRecordBytes);
    block_.page = page_;
    block_.r = r;
    block_.stamp = s;
    block_.dow = dow;
  } else {
    WriteEvent(rec, r, s, dow);
  }
}

void LogPass::HandleDataRecord(const uint8_t* rec, unsigned r, int e, const RecordStamp& s, int dow) {
  if (rec[50] == 0) e = 6;
  const DataRecord d(rec);
  if (e && !raw_) return;
  const RecordStamp& last = lastData_.stamp;
  // The same type, moment, day of week and ESN with different values is a conflict; identical
  // values pass as a repeat.
  if (lastData_.valid && lastData_.type == d.type && last.second == s.second && last.minute == s.minute &&
      last.hour == s.hour && lastData_.dow == dow && last.day == s.day && last.month == s.month &&
      last.year == s.year && std::memcmp(lastData_.esn, rec + 50, 8) == 0 &&
      std::memcmp(lastData_.values, d.values, sizeof d.values) != 0) {
    e = 8;  // the same unit and moment with other values
    if (!raw_) return;
  }
  // Updated even for a conflict written in raw mode, so the next record is compared with this one.
  lastData_.valid = true;
  lastData_.type = d.type;
  lastData_.stamp = s;
  lastData_.dow = dow;
  std::memcpy(lastData_.esn, rec + 50, 8);
  std::memcpy(lastData_.values, d.values, sizeof d.values);
  if (raw_) {
    WriteRawDataRow(rec, r, e, s, dow, d);
  } else if (d.flags & 0x3FF) {
    WriteDataRows(rec, r, s, dow, d);
    if (matchState_ != 0 && files_.diff.IsOpen()) matchState_ = 99;
  }
}

// One row per channel; the rows of a record share everything but the
// channel, its duration and its value.
void LogPass::WriteDataRows(const uint8_t* rec, unsigned r, const RecordStamp& s, int dow, const DataRecord& d) {
  // shared_ holds date, time, day of week, type word, flags, extra, tqual and fqual, appended to
  // each channel row after the channel number.
  shared_.Clear();
  AddStamp(shared_, DateText(s), TimeText(s), dow);
  shared_.AddNumber(d.type + 256u * d.subtype).AddNumber(d.flags).AddNumber(d.extra).AddNumber(d.tqual);
  shared_.AddNumber(d.fqual);
  StartRecordRow(page_, r, "0", "");
  AddEsn(rec);
  const CsvRow::Mark channel = row_.Here();
  for (unsigned c = 0; c < 10; ++c) {
    if (!(d.flags >> c & 1)) continue;
    // BackTo drops the previous channel's fields and keeps the run, record, error, dump and ESN
    // fields.
    row_.BackTo(channel);
    row_.AddNumber(c).AddRow(shared_).AddNumber(d.durations[c]);
    if (d.Wide()) row_.AddNumber(d.values[c] >> 16).AddNumber(d.values[c] & 0xFFFF);
    else row_.AddEmpty().AddNumber(d.values[c]);
    WriteMain(row_.Finish(kMainColumns));
  }
}

// Raw mode: one row per record, every channel in its own columns.
void LogPass::WriteRawDataRow(const uint8_t* rec, unsigned r, int e, const RecordStamp& s, int dow,
                              const DataRecord& d) {
  if (e) StartRecordRow(page_, r, std::to_string(e), HexText(rec, kRecordBytes));
  else StartRecordRow(page_, r, "0", "");
  AddEsn(rec);
  AddStamp(s, dow);
  row_.AddNumber(d.type + 256u * d.subtype).AddNumber(d.flags).AddNumber(d.extra).AddNumber(d.tqual);
  row_.AddNumber(d.fqual);
  for (int c = 0; c < 10; ++c) {
    // All ten channels are written, absent ones as zeros; wide values are split into their high
    // and low 16 bits.
    if (d.Wide()) row_.AddNumber(d.values[c] >> 16).AddNumber(d.values[c] & 0xFFFF).AddNumber(d.durations[c]);
    else row_.AddEmpty().AddNumber(d.values[c]).AddNumber(d.durations[c]);
  }
  WriteMain(row_.Finish(kRawMainColumns));
}

void LogPass::WriteEvent(const uint8_t* rec, unsigned r, const RecordStamp& s, int dow) {
  // Type 251 subtype 4: the error column holds 1000 plus the reason code, so code 2 gives 1002.
  if (rec[0] == 251 && rec[1] == 4) {
    // Reason events carry their code in the error column and their detail
    // in the dump column.
    StartRecordRow(page_, r, std::to_string(1000u + rec[8]), ReasonDetail(rec));
    AddEsn(rec);
    AddStamp(s, dow);
    row_.AddNumber(rec[0]).AddNumber(rec[1]).Add(ReasonName(rec[8]));
    files_.event.Write(row_.Finish(kEventColumns));
    return;
  }
  StartRecordRow(page_, r, "0", "");
  // Clock records concern the host itself.
  if (rec[0] == 254) row_.Add(hostHigh_).Add(hostLow_);
  else AddEsn(rec);
  AddStamp(s, dow);
  row_.AddNumber(rec[0]).AddNumber(rec[1]);
  // A unit status record of a subtype not known here (error 5) gives no row.
  if (AddEventFields(rec, row_)) files_.event.Write(row_.Finish(kEventColumns));
}

void LogPass::DecodeSerialBlock() {
  block_.open = false;
  const uint8_t* rec = block_.record;
  const std::string esn = HexText(rec + 50, 8);
  const std::string runTime = exDate_ + " " + exTime_;
  const std::string logTime = DateText(block_.stamp) + " " + TimeText(block_.stamp);
  std::size_t pos = 0;
  while (pos < block_.size) {
    // Items are a length byte followed by that many bytes; decoding stops at a zero length, at an
    // item past the block's end or at an invalid item.
    const std::size_t length = block_.bytes[pos];
    if (length == 0 || pos + 1 + length > block_.size) break;
    const SerialItem item = ReadSerialItem(block_.kind, block_.bytes + pos + 1, length);
    pos += 1 + length;
    if (!item.valid) break;
    ++importRow_;
    const std::string data = HexText(item.data, item.dataSize);

    StartRecordRow(block_.page, block_.r, "0", "");
    AddEsn(rec);
    AddStamp(block_.stamp, block_.dow);
    row_.AddNumber(rec[0]).AddNumber(rec[1]);
    row_.Add("Data").AddNumber(item.address * 2u).AddNumber(item.cardIo).AddNumber(item.variety);
    if (block_.kind == 3)
      row_.AddNumber(item.control).AddNumber(item.function).AddNumber(item.userHigh).AddNumber(item.userLow);
    else
      row_.AddEmpty(4);
    row_.Add("value").Add("var").AddNumber(item.dataSize).Add(data);
    files_.serial.Write(row_.Finish(kSerialColumns));

    row_.Clear();
    // cardIo splits into a card and a one-based IO: 0x43 gives card 2, IO 4.
    row_.AddNumber(importRow_).Add(esn).AddNumber(item.cardIo >> 5).AddNumber((item.cardIo & 0x1Fu) + 1);
    row_.Add(IoVarietyName(item.variety)).Add("value").Add("var").Add(runTime).Add(logTime);
    row_.AddNumber(item.dataSize).Add(data);
    files_.import.Write(row_.Finish(kImportColumns));
  }
}

void LogPass::StartRecordRow(unsigned page, unsigned r, std::string_view error, std::string_view dump) {
  row_.Clear();
  row_.AddRow(runFields_).Add(RecordText(page, r)).Add(error).Add(dump);
}

void LogPass::AddEsn(const uint8_t* rec) { row_.Add(HexText(rec + 50, 2)).Add(HexText(rec + 52, 6)); }

void LogPass::AddStamp(const RecordStamp& s, int dow) { AddStamp(row_, DateText(s), TimeText(s), dow); }

void LogPass::AddStamp(CsvRow& row, std::string_view date, std::string_view time, int dow) {
  row.Add(date).Add(time);
  // A date outside the calendar has no day of the week.
  if (dow < 0) row.AddEmpty();
  else row.AddNumber(static_cast<unsigned>(dow));
}

void LogPass::WriteMain(std::string_view row) {
  files_.main.Write(row);
  files_.diff.Write(row);
}

}  // namespace logcsv
