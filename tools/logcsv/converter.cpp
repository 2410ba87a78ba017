#include "tools/logcsv/converter.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/files.h"
#include "tools/logcsv/check_mode.h"
#include "tools/logcsv/csv_headers.h"
#include "tools/logcsv/csv_text.h"
#include "tools/logcsv/event_fields.h"
#include "tools/logcsv/file_text.h"
#include "tools/logcsv/log_format.h"
#include "tools/logcsv/output_file.h"
#include "tools/logcsv/output_names.h"
#include "tools/logcsv/page_lines.h"
#include "tools/logcsv/unit_exports.h"

namespace logcsv {

namespace {

constexpr std::size_t kMaxSerialBlock = 512;

struct LastImport {
  bool known = false;
  std::string date, time;
};

// "logscan.last": after its first line, the first line whose first 16
// characters occur in the log's name gives the last imported run.
LastImport ReadLastImport(const std::string& logName) {
  LastImport last;
  std::string text;
  if (!platform::ReadWholeFile("logscan.last", text)) return last;
  std::size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      first = false;
      continue;
    }
    if (line.size() < 16 || logName.find(line.substr(0, 16)) == std::string::npos) continue;
    last.known = true;
    last.date = line.size() > 17 ? line.substr(17, 10) : "";
    last.time = line.size() > 28 ? line.substr(28, 8) : "";
    break;
  }
  return last;
}

// A fixed-width text of numbers such as "2024-05-17" or "14:30:00" checked
// with the log's own date or time rule.
bool HeaderDateValid(const std::string& text) {
  if (text.size() < 10) return false;
  const auto n = [&](std::size_t at, std::size_t len) { return static_cast<int>(LeadingNumber(text.substr(at, len))); };
  return IsValidLogDate(n(8, 2), n(5, 2), n(0, 4));
}

bool HeaderTimeValid(const std::string& text) {
  if (text.size() < 8) return false;
  const auto n = [&](std::size_t at, std::size_t len) { return static_cast<int>(LeadingNumber(text.substr(at, len))); };
  return IsValidLogTime(n(0, 2), n(3, 2), n(6, 2));
}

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

std::string RecordText(unsigned page, unsigned r) { return std::to_string(page) + "." + std::to_string(r); }

struct DataRecord {
  uint8_t type = 0, subtype = 0;
  uint16_t flags = 0, extra = 0;
  uint8_t tqual = 0, fqual = 0;
  uint32_t values[10] = {};
  unsigned durations[10] = {};
};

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
    d.tqual = (d.flags & 0x8000) ? 0 : 2;
    d.fqual = 0;
  } else {
    for (int c = 0; c < 10; ++c)
      if (d.flags >> c & 1) d.durations[c] = ChannelDuration(d.subtype, rec[at++]);
    d.fqual = rec[at];
    d.tqual = rec[at + 1];
  }
  return d;
}

struct LastData {
  bool valid = false;
  uint8_t type = 0;
  RecordStamp stamp;
  int dow = 0;
  uint8_t esn[8] = {};
  uint32_t values[10] = {};
};

struct SerialBlock {
  bool open = false;
  uint8_t kind = 0;
  uint8_t nextSequence = 1;
  std::size_t size = 0;
  uint8_t bytes[kMaxSerialBlock] = {};
  uint8_t record[kRecordBytes] = {};
  unsigned page = 0, r = 0;
  RecordStamp stamp;
  int dow = 0;
};

class Converter {
public:
  Converter(bool raw, OutputNames names) : raw_(raw), names_(std::move(names)) {}
  int Run(std::string_view logText, const LastImport& last);

private:
  int Prepare();
  int HandleHeader(const std::string& line);
  int HandlePageLine(const PageLine& line);
  void HandleRecord(const uint8_t* rec, unsigned r, int lineError);
  void HandleDataRecord(const uint8_t* rec, unsigned r, int e, const RecordStamp& s, int dow);
  void HandleEvent(const uint8_t* rec, unsigned r, int& e, const RecordStamp& s, int dow);
  void DecodeSerialBlock();
  // The fields every record row starts with, up to the unit's ESN.
  void AddRunFields(CsvRow& row) const;
  void AddEventPrefix(CsvRow& row, const uint8_t* rec, unsigned page, unsigned r, const RecordStamp& s, int dow,
                      bool hostEsn) const;
  void AddDow(CsvRow& row, int dow) const;
  void UpdateRunFields();
  int Finish();

  bool raw_;
  OutputNames names_;
  LastImport last_;
  std::string hostHigh_ = "??? ", hostLow_ = "Unknown     ";
  std::string exDate_ = "Unknown    ", exTime_ = "Unknown ";
  int matchState_ = 1;
  unsigned page_ = 0;
  bool allGood_ = true;
  int lastDow_ = 0;
  unsigned importRow_ = 0;
  LastData lastData_;
  SerialBlock block_;
  BackgroundWriter writer_;  // before the files, so that it outlives them
  OutputFile diff_;  // before main_, which copies into it until main_ is closed
  OutputFile main_, event_, import_, serial_, errors_;
  bool diffFailed_ = false;
  CsvRow row_;
  CsvRow runFields_;   // host and run, the same for every row until the next header
  CsvRow unitFields_;  // of the data record being written: up to its ESN
  CsvRow stampFields_; // of the data record being written: date to FQual
};

void Converter::AddRunFields(CsvRow& row) const { row.AddRow(runFields_); }

void Converter::UpdateRunFields() {
  runFields_.Clear();
  runFields_.Add(hostHigh_).Add(hostLow_).Add(exDate_).Add(exTime_);
}

void Converter::AddDow(CsvRow& row, int dow) const {
  // A date outside the calendar has no day of the week.
  if (dow < 0) row.AddEmpty();
  else row.AddNumber(static_cast<unsigned>(dow));
}

void Converter::AddEventPrefix(CsvRow& row, const uint8_t* rec, unsigned page, unsigned r, const RecordStamp& s,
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

int Converter::Prepare() {
  if (names_.mainCsv.find("TavixHostLog-769") != std::string::npos) {
    const std::size_t at = names_.mainCsv.find("TavixHostLog-") + 13;
    hostHigh_ = names_.mainCsv.substr(at, 4);
    hostLow_ = names_.mainCsv.substr(std::min(at + 4, names_.mainCsv.size()), 12);
  }
  UpdateRunFields();
  if (platform::FileExists(names_.tempCsv) && !platform::DeleteFileQuiet(names_.tempCsv)) {
    std::printf(">Error: Cannot delete old temporary file\r\n");
    return kExitDeleteTemp;
  }
  if (!main_.Open(names_.tempCsv, &writer_)) {
    std::printf(">Error: Cannot write to temporary file\r\n");
    return kExitTempWrite;
  }
  if (!event_.Open(names_.eventCsv, &writer_)) {
    std::printf(">Error: Cannot write to temporary event file\r\n");
    return kExitEventWrite;
  }
  if (!import_.Open(names_.importCsv, &writer_)) {
    std::printf(">Error: Cannot write to temporary datalog file\r\n");
    return kExitImportWrite;
  }
  if (!serial_.Open(names_.serialCsv, &writer_)) {
    std::printf(">Error: Cannot write to temporary refdatalog file\r\n");
    return kExitSerialWrite;
  }
  std::printf("Processing log\r\n");
  row_.Clear();
  main_.Write(row_.AddSplit(raw_ ? RawMainHeader() : MainHeader()).Finish(0));
  row_.Clear();
  event_.Write(row_.AddSplit(EventHeader()).Finish(0));
  row_.Clear();
  import_.Write(row_.AddSplit(ImportHeader()).Finish(0));
  row_.Clear();
  serial_.Write(row_.AddSplit(SerialHeader()).Finish(0));
  return kExitOk;
}

int Converter::HandleHeader(const std::string& line) {
  const std::size_t host = line.find("Host ");
  const std::string after = line.substr(host + 5);
  if (hostHigh_ == "??? " || after.rfind("769", 0) == 0) {
    hostHigh_ = after.substr(0, 4);
    hostLow_ = after.size() > 4 ? after.substr(4, 12) : "";
  }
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
  if (raw_) return kExitOk;
  if (last_.known && exDate_ == last_.date && exTime_ == last_.time) {
    if (matchState_ == 0) matchState_ = -1;
  } else if (matchState_ < 0) {
    matchState_ = 1;
  }
  if (matchState_ == -1 || matchState_ == 1) {
    matchState_ = 2;
    if (!diff_.Open(names_.diffCsv, &writer_)) {
      std::printf(">Error: Cannot create diff file\r\n");
      return kExitDiffCreate;
    }
    row_.Clear();
    diff_.Write(row_.AddSplit(MainHeader()).Finish(0));
    // Every data row from here on goes to both files.
    main_.CopyTo(diff_);
  }
  return kExitOk;
}

int Converter::HandlePageLine(const PageLine& pageLine) {
  std::printf("\r%4u", page_);
  const std::string_view line = pageLine.text;
  if (line.empty()) return kExitOk;
  if (pageLine.numbered) page_ = pageLine.page;
  const int error = pageLine.error;
  if (pageLine.recordsValid)
    for (unsigned r = 1; r <= kRecordsPerPage; ++r) HandleRecord(pageLine.bytes + 2 + (r - 1) * kRecordBytes, r, error);
  if (error == 0) return kExitOk;
  if (raw_) {
    row_.Clear();
    AddRunFields(row_);
    row_.AddNumber(page_).AddNumber(static_cast<unsigned>(error)).Add(line);
    main_.Write(row_.Finish(kRawMainColumns));
  }
  if (!errors_) {
    if (!errors_.Open(names_.errorFile, &writer_)) {
      std::printf(">Error: Cannot open error file\r\n");
      return kExitErrorFile;
    }
    errors_.Write("Errors detected in Log file " + names_.mainCsv + " (" + exDate_ + " at " + exTime_ +
                  ") by logcsv " + kVersionText + "\r\n");
  }
  errors_.Write("Error " + std::to_string(error) + " in record " + std::to_string(page_) + ": " + std::string(line) + "\r\n");
  allGood_ = false;
  return kExitOk;
}

void Converter::HandleRecord(const uint8_t* rec, unsigned r, int lineError) {
  int e = lineError;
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
  if (rec[0] == kEmptySlot) {
    if (raw_) {
      std::string dump;
      HexEncode(rec, kRecordBytes, dump);
      row_.Clear();
      AddRunFields(row_);
      row_.Add(RecordText(page_, r)).Add("0").Add(dump).AddEmpty(5);
      row_.AddNumber(rec[0] + 256u * rec[1]);
      main_.Write(row_.Finish(kRawMainColumns));
    }
    return;
  }
  const RecordStamp s = DecodeStamp(rec);
  int dow = lastDow_;
  if (rec[1] != kContinuationSubtype) {
    if (!IsValidLogDate(s.day, s.month, s.year) || !IsValidLogTime(s.hour, s.minute, s.second)) e = 7;
    dow = lastDow_ = DayOfWeek(s.day, s.month, s.year);
  }
  if (s.outOfRange && !raw_) return;
  const uint8_t type = rec[0];
  if (type <= 3) {
    HandleDataRecord(rec, r, e, s, dow);
  } else if (type == 4) {
    if (rec[1] < 1 || rec[1] > 3) return;  // error 5: not a block start; no row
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
  } else {
    HandleEvent(rec, r, e, s, dow);
  }
}

void Converter::HandleDataRecord(const uint8_t* rec, unsigned r, int e, const RecordStamp& s, int dow) {
  if (rec[50] == 0) e = 6;
  const DataRecord d = ReadDataRecord(rec);
  if (e && !raw_) return;
  if (lastData_.valid && lastData_.type == d.type && lastData_.stamp.second == s.second &&
      lastData_.stamp.minute == s.minute && lastData_.stamp.hour == s.hour && lastData_.dow == dow &&
      lastData_.stamp.day == s.day && lastData_.stamp.month == s.month && lastData_.stamp.year == s.year &&
      std::memcmp(lastData_.esn, rec + 50, 8) == 0 &&
      std::memcmp(lastData_.values, d.values, sizeof d.values) != 0) {
    e = 8;
    if (!raw_) return;
  }
  lastData_.valid = true;
  lastData_.type = d.type;
  lastData_.stamp = s;
  lastData_.dow = dow;
  std::memcpy(lastData_.esn, rec + 50, 8);
  std::memcpy(lastData_.values, d.values, sizeof d.values);

  std::string dump, high, low;
  if (e) HexEncode(rec, kRecordBytes, dump);
  HexEncode(rec + 50, 2, high);
  HexEncode(rec + 52, 6, low);
  const std::string date = DateText(s), time = TimeText(s), record = RecordText(page_, r);
  const bool wide = d.type == 0 || d.type == 3;
  unitFields_.Clear();
  AddRunFields(unitFields_);
  unitFields_.Add(record);
  if (e) unitFields_.AddNumber(static_cast<unsigned>(e)).Add(dump);
  else unitFields_.Add("0").AddEmpty();
  unitFields_.Add(high).Add(low);
  stampFields_.Clear();
  stampFields_.Add(date).Add(time);
  AddDow(stampFields_, dow);
  stampFields_.AddNumber(d.type + 256u * d.subtype).AddNumber(d.flags).AddNumber(d.extra);
  stampFields_.AddNumber(d.tqual).AddNumber(d.fqual);
  if (raw_) {
    row_.Clear();
    row_.AddRow(unitFields_).AddRow(stampFields_);
    for (int c = 0; c < 10; ++c) {
      if (wide) row_.AddNumber(d.values[c] >> 16).AddNumber(d.values[c] & 0xFFFF).AddNumber(d.durations[c]);
      else row_.AddEmpty().AddNumber(d.values[c]).AddNumber(d.durations[c]);
    }
    main_.Write(row_.Finish(kRawMainColumns));
    return;
  }
  for (int c = 0; c < 10; ++c) {
    if (!(d.flags >> c & 1)) continue;
    row_.Clear();
    row_.AddRow(unitFields_).AddNumber(static_cast<unsigned>(c)).AddRow(stampFields_);
    row_.AddNumber(d.durations[c]);
    if (wide) row_.AddNumber(d.values[c] >> 16).AddNumber(d.values[c] & 0xFFFF);
    else row_.AddEmpty().AddNumber(d.values[c]);
    const std::string_view text = row_.Finish(kMainColumns);
    main_.Write(text);
    if (matchState_ != 0 && diff_.IsOpen()) matchState_ = 99;
  }
}

void Converter::HandleEvent(const uint8_t* rec, unsigned r, int& e, const RecordStamp& s, int dow) {
  row_.Clear();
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
    event_.Write(row_.Finish(kEventColumns));
    return;
  }
  AddEventPrefix(row_, rec, page_, r, s, dow, rec[0] == 254);
  if (!AddEventFields(rec, row_)) {
    e = 5;
    return;
  }
  event_.Write(row_.Finish(kEventColumns));
}

void Converter::DecodeSerialBlock() {
  block_.open = false;
  const uint8_t* rec = block_.record;
  std::string esnHigh, esnLow;
  HexEncode(rec + 50, 2, esnHigh);
  HexEncode(rec + 52, 6, esnLow);
  const std::string logTime = DateText(block_.stamp) + " " + TimeText(block_.stamp);
  std::size_t pos = 0;
  while (pos < block_.size) {
    const std::size_t length = block_.bytes[pos];
    if (length == 0 || pos + 1 + length > block_.size) break;
    const SerialItem item = ReadSerialItem(block_.kind, block_.bytes + pos + 1, length);
    pos += 1 + length;
    if (!item.valid) break;
    std::string data;
    HexEncode(item.data, item.dataSize, data);

    row_.Clear();
    AddEventPrefix(row_, rec, block_.page, block_.r, block_.stamp, block_.dow, false);
    row_.Add("Data").AddNumber(item.address * 2u).AddNumber(item.cardIo).AddNumber(item.variety);
    if (block_.kind == 3)
      row_.AddNumber(item.control).AddNumber(item.function).AddNumber(item.userHigh).AddNumber(item.userLow);
    else
      row_.AddEmpty(4);
    row_.Add("value").Add("var").AddNumber(item.dataSize).Add(data);
    serial_.Write(row_.Finish(kSerialColumns));

    row_.Clear();
    row_.AddNumber(++importRow_).Add(esnHigh + esnLow).AddNumber(item.cardIo >> 5).AddNumber((item.cardIo & 0x1Fu) + 1);
    row_.Add(IoVarietyName(item.variety)).Add("value").Add("var").Add(exDate_ + " " + exTime_).Add(logTime);
    row_.AddNumber(item.dataSize).Add(data);
    import_.Write(row_.Finish(kImportColumns));
  }
}

int Converter::Run(std::string_view logText, const LastImport& last) {
  last_ = last;
  if (last_.known) matchState_ = 0;
  if (int rc = Prepare()) return rc;

  PageLines lines(logText);
  while (const PageLine* line = lines.Next()) {
    const int rc = line->header ? HandleHeader(std::string(line->text)) : HandlePageLine(*line);
    if (rc) return rc;
  }
  if (block_.open) DecodeSerialBlock();
  return Finish();
}

int Converter::Finish() {
  if (!main_.Close()) {
    std::printf(">Error: Cannot write to temporary file\r\n");
    return kExitTempWrite;
  }
  if (!event_.Close()) {
    std::printf(">Error: Cannot write to temporary event file\r\n");
    return kExitEventWrite;
  }
  if (!import_.Close()) {
    std::printf(">Error: Cannot write to temporary datalog file\r\n");
    return kExitImportWrite;
  }
  if (!serial_.Close()) {
    std::printf(">Error: Cannot write to temporary refdatalog file\r\n");
    return kExitSerialWrite;
  }
  std::fflush(stdout);
  if (int rc = ExportUnitEvents(names_.eventCsv, &writer_)) return rc;
  if (int rc = ExportUnitData(names_.serialCsv, &writer_)) return rc;
  if (!diff_.Close()) {
    std::printf(">Error: Cannot create diff file\r\n");
    return kExitDiffCreate;
  }
  if (!errors_.Close()) {
    std::printf(">Error: Cannot open error file\r\n");
    return kExitErrorFile;
  }
  if (!allGood_) std::printf("\r\nErrors encountered\r\n");
  std::printf("\r\nProcessing CSV\r\n");
  if (platform::FileExists(names_.backupCsv) && !platform::DeleteFileQuiet(names_.backupCsv)) {
    std::printf(">Error: Cannot delete old backup log\r\n");
    return kExitDeleteBackup;
  }
  if (platform::FileExists(names_.mainCsv) && !platform::MoveFile(names_.mainCsv, names_.backupCsv)) {
    std::printf(">Error: Cannot backup old master log\r\n");
    return kExitBackup;
  }
  if (!platform::MoveFile(names_.tempCsv, names_.mainCsv)) {
    std::printf(">Error: Cannot rename temporary file\r\n");
    return kExitRenameTemp;
  }
  if (matchState_ == 0) {
    std::printf(">Warning: Could not find record to match last data in database\r\n");
    std::printf("          No data has been updated\r\n");
    return kExitNoMatch;
  }
  if (matchState_ != 99) std::printf(">Warning: no matching or new data detected\r\n");
  return allGood_ ? kExitOk : kExitLineErrors;
}

void PrintUsage() {
  std::printf(" OSTRANA LABS - Tavix CSV Converter %s\r\n\n", kVersionText);
  std::printf(" Useage:  logcsv filename\r\n\n  where: \r\n          filename = filename of log file to be converted to "
              "CSV \r\n\n");
}

}  // namespace

int RunLogCsv(const std::vector<std::string>& args) {
  if (args.empty()) {
    PrintUsage();
    return kExitOk;
  }
  bool raw = false, check = false;
  std::string logName;
  for (const std::string& arg : args) {
    if (arg == "-raw") {
      raw = true;
    } else if (arg == "-check") {
      check = true;
    } else {
      logName = arg;
      break;
    }
  }
  if (check) return RunCheckMode(LogFilePath(logName));
  OutputNames names = BuildOutputNames(logName);
  const LastImport last = ReadLastImport(names.logName);
  FileText logFile;
  if (logName.empty() || !logFile.Open(LogFilePath(logName))) {
    std::printf(">Error: Cannot open file %s\r\n", logName.c_str());
    return kExitLogOpen;
  }
  Converter converter(raw, std::move(names));
  const int rc = converter.Run(logFile.View(), last);
  std::fflush(stdout);
  return rc;
}

}  // namespace logcsv
