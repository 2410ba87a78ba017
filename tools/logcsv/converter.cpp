#include "tools/logcsv/converter.h"

#include <pthread.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "tools/logcsv/batch_output.h"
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

// The files every walker over the log writes to, in the order of the log.
struct ConverterFiles {
  BackgroundWriter writer;  // first, so that it outlives the files
  OutputFile diff;          // before main, which copies into it until main is closed
  OutputFile main, event, import, serial, errors;
};

// Walks the log's lines and forms the rows of the stretches it is given;
// several walkers, each keeping the whole state of the pass, share the work.
class Converter {
public:
  Converter(bool raw, OutputNames names, ConverterFiles& files)
      : raw_(raw), names_(std::move(names)), files_(&files) {}
  int Run(std::string_view logText, const LastImport& last);

private:
  int Prepare();
  // Walks every line, forming the rows of every walkers-th stretch from
  // `walker` on and writing them when their turn comes.
  void Walk(PageLines& lines, unsigned walker, unsigned walkers, WriteOrder& order);
  bool WriteInTurn(std::size_t stretch, PageLines& lines, WriteOrder& order);
  // Writes what the stretch formed: 0 or the exit code of a file that
  // could not be made.
  int WriteStretch();
  void HandleHeader(const std::string& line);
  void HandlePageLine(const PageLine& line);
  void HandleRecord(const uint8_t* rec, unsigned r, int lineError);
  void HandleDataRecord(const uint8_t* rec, unsigned r, int e, const RecordStamp& s, int dow);
  void HandleEvent(const uint8_t* rec, unsigned r, const RecordStamp& s, int dow);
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
  ConverterFiles* files_;
  LastImport last_;
  std::string hostHigh_ = "??? ", hostLow_ = "Unknown     ";
  std::string exDate_ = "Unknown    ", exTime_ = "Unknown ";
  int matchState_ = 1;
  bool diffOpen_ = false, errorsOpen_ = false;
  unsigned page_ = 0;
  bool allGood_ = true;
  int lastDow_ = 0;
  unsigned importRow_ = 0;
  LastData lastData_;
  SerialBlock block_;
  bool forming_ = true;  // the rows of the current stretch are this walker's to form
  BatchOutput stretch_;  // what the current stretch adds to the files
  int walkRc_ = kExitOk;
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
  ConverterFiles& f = *files_;
  if (!f.main.Open(names_.tempCsv, &f.writer)) {
    std::printf(">Error: Cannot write to temporary file\r\n");
    return kExitTempWrite;
  }
  if (!f.event.Open(names_.eventCsv, &f.writer, 1)) {
    std::printf(">Error: Cannot write to temporary event file\r\n");
    return kExitEventWrite;
  }
  if (!f.import.Open(names_.importCsv, &f.writer)) {
    std::printf(">Error: Cannot write to temporary datalog file\r\n");
    return kExitImportWrite;
  }
  if (!f.serial.Open(names_.serialCsv, &f.writer, 1)) {
    std::printf(">Error: Cannot write to temporary refdatalog file\r\n");
    return kExitSerialWrite;
  }
  std::printf("Processing log\r\n");
  row_.Clear();
  f.main.Write(row_.AddSplit(raw_ ? RawMainHeader() : MainHeader()).Finish(0));
  row_.Clear();
  f.event.Write(row_.AddSplit(EventHeader()).Finish(0));
  row_.Clear();
  f.import.Write(row_.AddSplit(ImportHeader()).Finish(0));
  row_.Clear();
  f.serial.Write(row_.AddSplit(SerialHeader()).Finish(0));
  return kExitOk;
}

void Converter::HandleHeader(const std::string& line) {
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
  if (raw_) return;
  if (last_.known && exDate_ == last_.date && exTime_ == last_.time) {
    if (matchState_ == 0) matchState_ = -1;
  } else if (matchState_ < 0) {
    matchState_ = 1;
  }
  if (matchState_ == -1 || matchState_ == 1) {
    matchState_ = 2;
    diffOpen_ = true;
    if (forming_) stretch_.Open(OutputOpening::kDiff);
  }
}

void Converter::HandlePageLine(const PageLine& pageLine) {
  if (forming_) {
    char progress[16];
    const int length = std::snprintf(progress, sizeof progress, "\r%4u", page_);
    stretch_.Add(OutputTarget::kConsole, std::string_view(progress, static_cast<std::size_t>(length)));
  }
  const std::string_view line = pageLine.text;
  if (line.empty()) return;
  if (pageLine.numbered) page_ = pageLine.page;
  const int error = pageLine.error;
  if (pageLine.recordsValid)
    for (unsigned r = 1; r <= kRecordsPerPage; ++r) HandleRecord(pageLine.bytes + 2 + (r - 1) * kRecordBytes, r, error);
  if (error == 0) return;
  allGood_ = false;
  const bool firstError = !errorsOpen_;
  errorsOpen_ = true;
  if (!forming_) return;
  if (raw_) {
    row_.Clear();
    AddRunFields(row_);
    row_.AddNumber(page_).AddNumber(static_cast<unsigned>(error)).Add(line);
    stretch_.Add(OutputTarget::kMain, row_.Finish(kRawMainColumns));
  }
  if (firstError) {
    stretch_.Open(OutputOpening::kErrors);
    stretch_.Add(OutputTarget::kErrors, "Errors detected in Log file " + names_.mainCsv + " (" + exDate_ + " at " +
                                            exTime_ + ") by logcsv " + kVersionText + "\r\n");
  }
  stretch_.Add(OutputTarget::kErrors, "Error " + std::to_string(error) + " in record " + std::to_string(page_) + ": " +
                                          std::string(line) + "\r\n");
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
    if (raw_ && forming_) {
      std::string dump;
      HexEncode(rec, kRecordBytes, dump);
      row_.Clear();
      AddRunFields(row_);
      row_.Add(RecordText(page_, r)).Add("0").Add(dump).AddEmpty(5);
      row_.AddNumber(rec[0] + 256u * rec[1]);
      stretch_.Add(OutputTarget::kMain, row_.Finish(kRawMainColumns));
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
  } else if (forming_) {
    HandleEvent(rec, r, s, dow);  // events change nothing the next records depend on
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
  if (!forming_) {
    if (!raw_ && (d.flags & 0x3FF) != 0 && matchState_ != 0 && diffOpen_) matchState_ = 99;
    return;
  }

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
    stretch_.Add(OutputTarget::kMain, row_.Finish(kRawMainColumns));
    return;
  }
  row_.Clear();
  row_.AddRow(unitFields_);
  const CsvRow::Mark unitEnd = row_.Here();
  for (int c = 0; c < 10; ++c) {
    if (!(d.flags >> c & 1)) continue;
    row_.BackTo(unitEnd);
    row_.AddNumber(static_cast<unsigned>(c)).AddRow(stampFields_);
    row_.AddNumber(d.durations[c]);
    if (wide) row_.AddNumber(d.values[c] >> 16).AddNumber(d.values[c] & 0xFFFF);
    else row_.AddEmpty().AddNumber(d.values[c]);
    stretch_.Add(OutputTarget::kMain, row_.Finish(kMainColumns));
    if (matchState_ != 0 && diffOpen_) matchState_ = 99;
  }
}

void Converter::HandleEvent(const uint8_t* rec, unsigned r, const RecordStamp& s, int dow) {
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
    stretch_.Add(OutputTarget::kEvent, row_.Finish(kEventColumns));
    return;
  }
  AddEventPrefix(row_, rec, page_, r, s, dow, rec[0] == 254);
  // A unit status record of a subtype not known here (error 5) gives no row.
  if (AddEventFields(rec, row_)) stretch_.Add(OutputTarget::kEvent, row_.Finish(kEventColumns));
}

void Converter::DecodeSerialBlock() {
  block_.open = false;
  const uint8_t* rec = block_.record;
  std::string esnHigh, esnLow, logTime;
  if (forming_) {
    HexEncode(rec + 50, 2, esnHigh);
    HexEncode(rec + 52, 6, esnLow);
    logTime = DateText(block_.stamp) + " " + TimeText(block_.stamp);
  }
  std::size_t pos = 0;
  while (pos < block_.size) {
    const std::size_t length = block_.bytes[pos];
    if (length == 0 || pos + 1 + length > block_.size) break;
    const SerialItem item = ReadSerialItem(block_.kind, block_.bytes + pos + 1, length);
    pos += 1 + length;
    if (!item.valid) break;
    ++importRow_;
    if (!forming_) continue;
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
    stretch_.Add(OutputTarget::kSerial, row_.Finish(kSerialColumns));

    row_.Clear();
    row_.AddNumber(importRow_).Add(esnHigh + esnLow).AddNumber(item.cardIo >> 5).AddNumber((item.cardIo & 0x1Fu) + 1);
    row_.Add(IoVarietyName(item.variety)).Add("value").Add("var").Add(exDate_ + " " + exTime_).Add(logTime);
    row_.AddNumber(item.dataSize).Add(data);
    stretch_.Add(OutputTarget::kImport, row_.Finish(kImportColumns));
  }
}

// This thread and kWalkers - 1 others walk the log and form the rows of
// every kWalkers-th stretch, while one more thread checks the pages and
// another writes the files.
constexpr unsigned kWalkers = 3;
constexpr unsigned kCheckers = 2;

int Converter::Run(std::string_view logText, const LastImport& last) {
  last_ = last;
  if (last_.known) matchState_ = 0;
  if (int rc = Prepare()) return rc;

  PageLines lines(logText, kWalkers, kCheckers);
  WriteOrder order;
  std::vector<Converter> others(kWalkers - 1, *this);
  std::vector<std::thread> threads;
  for (unsigned w = 1; w < kWalkers; ++w)
    threads.emplace_back([&, w] {
      pthread_setname_np(pthread_self(), "logcsv-walker");
      others[w - 1].Walk(lines, w, kWalkers, order);
    });
  Walk(lines, 0, kWalkers, order);
  for (std::thread& thread : threads) thread.join();
  if (walkRc_) return walkRc_;
  for (const Converter& other : others)
    if (other.walkRc_) return other.walkRc_;

  // A block still open at the end of the log is decoded after every line.
  forming_ = true;
  if (block_.open) DecodeSerialBlock();
  if (int rc = WriteStretch()) return rc;
  return Finish();
}

void Converter::Walk(PageLines& lines, unsigned walker, unsigned walkers, WriteOrder& order) {
  std::size_t stretch = 0;
  forming_ = walker == 0;
  while (const PageLine* line = lines.Next(walker)) {
    const std::size_t next = lines.Stretch(walker);
    if (next != stretch) {
      if (forming_ && !WriteInTurn(stretch, lines, order)) return;
      stretch = next;
      forming_ = stretch % walkers == walker;
    }
    if (line->header) HandleHeader(std::string(line->text));
    else HandlePageLine(*line);
  }
  if (forming_) WriteInTurn(stretch, lines, order);
}

bool Converter::WriteInTurn(std::size_t stretch, PageLines& lines, WriteOrder& order) {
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

int Converter::WriteStretch() {
  ConverterFiles& f = *files_;
  BatchOutput::Sizes written{};
  // Every text up to the given sizes; the files differ, so their order
  // among each other does not matter.
  const auto writeUpTo = [&](const BatchOutput::Sizes& sizes) {
    for (std::size_t target = 0; target < kOutputTargets; ++target) {
      if (sizes[target] == written[target]) continue;
      const std::string_view text = stretch_.Text(target, written[target], sizes[target]);
      written[target] = sizes[target];
      switch (static_cast<OutputTarget>(target)) {
        case OutputTarget::kMain: f.main.Write(text); break;
        case OutputTarget::kEvent: f.event.Write(text); break;
        case OutputTarget::kImport: f.import.Write(text); break;
        case OutputTarget::kSerial: f.serial.Write(text); break;
        case OutputTarget::kErrors: f.errors.Write(text); break;
        case OutputTarget::kConsole: std::fwrite(text.data(), 1, text.size(), stdout); break;
      }
    }
  };
  for (const BatchOutput::Opening& opening : stretch_.Openings()) {
    writeUpTo(opening.before);
    if (opening.what == OutputOpening::kDiff) {
      if (!f.diff.Open(names_.diffCsv, &f.writer, 1)) {
        std::printf(">Error: Cannot create diff file\r\n");
        return kExitDiffCreate;
      }
      CsvRow header;
      f.diff.Write(header.AddSplit(MainHeader()).Finish(0));
      // Every data row from here on goes to both files.
      f.main.CopyTo(f.diff);
    } else if (!f.errors.Open(names_.errorFile, &f.writer)) {
      std::printf(">Error: Cannot open error file\r\n");
      return kExitErrorFile;
    }
  }
  writeUpTo(stretch_.End());
  stretch_.Clear();
  return kExitOk;
}

int Converter::Finish() {
  if (!files_->main.Close()) {
    std::printf(">Error: Cannot write to temporary file\r\n");
    return kExitTempWrite;
  }
  if (!files_->event.Close()) {
    std::printf(">Error: Cannot write to temporary event file\r\n");
    return kExitEventWrite;
  }
  if (!files_->import.Close()) {
    std::printf(">Error: Cannot write to temporary datalog file\r\n");
    return kExitImportWrite;
  }
  if (!files_->serial.Close()) {
    std::printf(">Error: Cannot write to temporary refdatalog file\r\n");
    return kExitSerialWrite;
  }
  std::fflush(stdout);
  // The serial data is read while the events are exported; its files are
  // made after theirs, and its failures count only when theirs did not.
  UnitDataExport data;
  int dataRc = kExitOk;
  std::thread reading([&] { dataRc = data.Read(names_.serialCsv); });
  const int eventsRc = ExportUnitEvents(names_.eventCsv, &files_->writer);
  reading.join();
  if (eventsRc) return eventsRc;
  if (dataRc) {
    std::fputs(data.Message().c_str(), stdout);
    return dataRc;
  }
  if (int rc = data.Write(&files_->writer)) return rc;
  if (!files_->diff.Close()) {
    std::printf(">Error: Cannot create diff file\r\n");
    return kExitDiffCreate;
  }
  if (!files_->errors.Close()) {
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
  ConverterFiles files;
  Converter converter(raw, std::move(names), files);
  const int rc = converter.Run(logFile.View(), last);
  std::fflush(stdout);
  return rc;
}

}  // namespace logcsv
