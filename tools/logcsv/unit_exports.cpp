#include "tools/logcsv/unit_exports.h"

#include <charconv>
#include <cstdio>

#include "platform/files.h"
#include "platform/paths.h"
#include "tools/logcsv/converter.h"
#include "tools/logcsv/csv_headers.h"
#include "tools/logcsv/file_text.h"
#include "tools/logcsv/log_format.h"
#include "tools/logcsv/output_file.h"

namespace logcsv {

namespace {
constexpr std::size_t kGroupRoom = 64 * 1024;
}  // namespace

UnitFileRows& UnitFileGroups::For(std::string_view fileName, std::string_view label) {
  // Consecutive rows are often of one unit.
  if (last_ < groups_.size() && groups_[last_].fileName == fileName) return groups_[last_];
  auto it = index_.find(fileName);
  if (it == index_.end()) {
    it = index_.emplace(std::string(fileName), groups_.size()).first;
    groups_.push_back(UnitFileRows{std::string(fileName), std::string(label), {}, {}});
    // Room for a typical unit's rows at once: growing row by row copies
    // the text again and again and faults in fresh pages each time.
    groups_.back().text.reserve(kGroupRoom);
  }
  last_ = it->second;
  return groups_[last_];
}

namespace {

constexpr std::size_t kMaxFieldText = 200;

int ColumnOf(const std::vector<std::string_view>& header, std::string_view name) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return static_cast<int>(i);
  return -1;
}

// A row's fields as the exports read them: a field is at most 200
// characters; a missing one is empty text, or -1 as a number.
class Fields {
public:
  explicit Fields(const std::vector<std::string_view>& row) : row_(row) {}
  std::string_view Text(int column) const {
    if (column < 0 || static_cast<std::size_t>(column) >= row_.size()) return {};
    return row_[column].substr(0, kMaxFieldText);
  }
  int64_t Number(int column) const {
    if (column < 0 || static_cast<std::size_t>(column) >= row_.size()) return -1;
    return LeadingNumber(row_[column]);
  }

private:
  const std::vector<std::string_view>& row_;
};

void AppendPadded(std::string& out, uint64_t value, std::size_t width) {
  char digits[24];
  const std::size_t length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  if (length < width) out.append(width - length, '0');
  out.append(digits, length);
}

// "%04u%012u" of the ESN's two parts read as numbers.
void AppendUnitDigits(std::string& out, const Fields& t, int high, int low) {
  AppendPadded(out, static_cast<uint32_t>(t.Number(high)), 4);
  AppendPadded(out, static_cast<uint64_t>(t.Number(low)), 12);
}

// "date time" of the row.
void DateTimeText(const Fields& t, int date, int time, std::string& out) {
  out.assign(t.Text(date)).append(" ").append(t.Text(time));
}

// The folder of one export's unit files below the current folder, made with
// its first file. The names come from log content, so each is made safe and
// kept inside the folder.
class UnitFolder {
public:
  explicit UnitFolder(const char* folder)
      : base_(platform::CurrentFolder()), folder_(folder), folderPath_(platform::JoinInside(base_, folder_)) {}
  // Creates the file (an old one of ours is replaced, see OutputFile);
  // `path` is where it is, or empty when the name cannot be placed. The
  // files are small and each is closed before the next is made, so they
  // are written here.
  bool Create(const std::string& name, std::string& path, OutputFile& f) {
    path = platform::JoinInside(base_, folder_ + "/" + platform::MakeFileNameSafe(name));
    if (folderPath_.empty() || path.empty()) return false;
    if (!made_ && !platform::CreateFolder(folderPath_)) return false;
    made_ = true;
    return f.Open(path);
  }

private:
  std::string base_, folder_, folderPath_;
  bool made_ = false;
};

// Feeds a whole file to an export; false when it cannot be read.
bool ReadInto(const std::string& path, UnitExport& exporter) {
  FileText file;
  if (!file.Open(path)) return false;
  CsvRowFeed feed(kExportHeaderMark, exporter);
  feed.Feed(file.View());
  feed.End();
  return true;
}

}  // namespace

int ExportUnitEvents(const std::string& eventCsv) {
  UnitEventExport events;
  if (!ReadInto(eventCsv, events)) {
    std::printf(">Error: Cannot read refeventlog file\r\n");
    return kExitEventCsvOpen;
  }
  return events.Write();
}

int ExportUnitData(const std::string& serialCsv) {
  UnitDataExport data;
  if (!ReadInto(serialCsv, data)) {
    std::printf(">Error: Cannot read refdatalog file\r\n");
    return kExitSerialCsvOpen;
  }
  return data.Write();
}

void UnitEventExport::Columns(const std::vector<std::string_view>& h) {
  high_ = ColumnOf(h, "ESN high"), low_ = ColumnOf(h, "ESN low"), date_ = ColumnOf(h, "Date (ymd)");
  time_ = ColumnOf(h, "Time (hms)"), type_ = ColumnOf(h, "Type"), subtype_ = ColumnOf(h, "Subtype");
  event_ = ColumnOf(h, "Event"), drops_ = ColumnOf(h, "Drops"), online_ = ColumnOf(h, "Online");
  offline_ = ColumnOf(h, "Offline"), tempC_ = ColumnOf(h, "Temp C"), rssi_ = ColumnOf(h, "RSSI");
  vbatt_ = ColumnOf(h, "Vbatt"), battState_ = ColumnOf(h, "Batt State");
  arecs_ = ColumnOf(h, "Arecs") >= 0 ? ColumnOf(h, "Arecs") : ColumnOf(h, "Asserts");
  rxRssi_ = ColumnOf(h, "RxRSSI") >= 0 ? ColumnOf(h, "RxRSSI") : ColumnOf(h, "Rx RSSI");
  rxl_ = ColumnOf(h, "RxL"), txl1_ = ColumnOf(h, "TxL1"), txl2_ = ColumnOf(h, "TxL2"), lat_ = ColumnOf(h, "Lat");
  latF_ = ColumnOf(h, "LatF"), boots_ = ColumnOf(h, "Boots");
  for (int column : {high_, low_, date_, time_, type_, subtype_, event_, drops_, online_, offline_, arecs_, tempC_,
                     rssi_, rxRssi_, vbatt_, battState_}) {
    if (column < 0) {
      Fail(kExitEventColumns, ">Error: Missing eventlog column\r\n");
      return;
    }
  }
}

void UnitEventExport::Row(const std::vector<std::string_view>& fields) {
  if (rc_) return;
  const Fields t(fields);
  const int64_t kind = t.Number(type_);
  if (kind != 250 && kind != 251) return;
  digits_.clear();
  AppendUnitDigits(digits_, t, high_, low_);
  fileName_.assign("UnitEvents_").append(digits_).append(".csv");
  UnitFileRows& group = groups_.For(fileName_, digits_);
  DateTimeText(t, date_, time_, dateTime_);
  CsvRow& out = out_;
  out.Clear();
  out.Add(t.Text(event_)).Add(dateTime_);
  if (kind == 250) {
    out.AddEmpty(3);
    if (boots_ >= 0) {
      out.Add(t.Text(boots_));
    } else {
      out.AddEmpty();
      group.counterAt.push_back(group.text.size() + out.Length());
    }
  } else {
    const bool noBattery = t.Number(vbatt_) == 65535;
    const auto unlessMissing = [&](int column) {
      if (t.Number(column) == 65535) out.AddEmpty();
      else out.Add(t.Text(column));
    };
    out.Add(noBattery ? "" : t.Text(rssi_)).Add(noBattery ? "" : t.Text(rxRssi_));
    unlessMissing(vbatt_);
    out.Add(t.Text(drops_)).Add(t.Text(arecs_)).Add(noBattery ? "" : t.Text(tempC_));
    out.Add(t.Text(online_)).Add(t.Text(offline_)).Add(noBattery ? "" : t.Text(battState_));
    for (int column : {rxl_, txl1_, txl2_, lat_, latF_}) unlessMissing(column);
  }
  group.text.append(out.Finish(kUnitEventColumns));
}

int UnitEventExport::Write() {
  if (rc_) {
    std::fputs(message_.c_str(), stdout);
    return rc_;
  }
  UnitFolder folder("UnitEventSets");
  unsigned bootCounter = 0;
  CsvRow header;
  header.AddSplit(UnitEventHeader());
  const std::string_view headerText = header.Finish(0);
  for (UnitFileRows& group : groups_.All()) {
    std::printf("\rExporting events for %s", group.label.c_str());
    std::string path;
    OutputFile f;
    if (!folder.Create(group.fileName, path, f)) {
      std::printf(">Error: Cannot create unit event file: %s\r\n", path.empty() ? group.fileName.c_str() : path.c_str());
      return kExitEventFileCreate;
    }
    f.Write(headerText);
    std::size_t written = 0;
    for (std::size_t at : group.counterAt) {
      f.Write(group.text.data() + written, at - written);
      f.Write(std::to_string(++bootCounter));
      written = at;
    }
    if (written == 0) f.WriteOwned(std::move(group.text));
    else f.Write(group.text.data() + written, group.text.size() - written);
    if (!f.Close()) {
      std::printf(">Error: Cannot create unit event file: %s\r\n", path.c_str());
      return kExitEventFileCreate;
    }
  }
  return kExitOk;
}

namespace {

void AddFixed(CsvRow& row, int decimals, double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  row.Add(text);
}

// Probe readings: big-endian words, the first the message length in bytes.
void AddProbeRow(CsvRow& out, const std::string& dateTime, const uint8_t* bytes, std::size_t size) {
  const std::size_t words = size / 2;
  const auto word = [&](std::size_t i) { return Be16(bytes + 2 * i); };
  const auto signedWord = [&](std::size_t i) { return static_cast<double>(static_cast<int16_t>(word(i))); };
  const unsigned length = word(0);
  out.Add(dateTime).AddNumber(length);
  const unsigned n = (length - 10) / 4;
  std::size_t i = 1;
  if (i >= words) return;
  out.AddNumber(word(i++));
  for (unsigned k = 0; k < n; ++k) {
    if (i >= words) return;
    AddFixed(out, 2, signedWord(i++) * 0.01);
  }
  out.AddEmpty(static_cast<int>(8 - n));
  for (unsigned k = 0; k < n; ++k) {
    if (i >= words) return;
    AddFixed(out, 4, signedWord(i++) / 256);
  }
  out.AddEmpty(static_cast<int>(8 - n));
  if (i >= words) return;
  AddFixed(out, 4, signedWord(i++) / 256);
  if (i >= words) return;
  out.AddNumber(word(i++));
  if (i >= words) return;
  AddFixed(out, 1, signedWord(i++) * 0.1);
}

}  // namespace

void UnitDataExport::Columns(const std::vector<std::string_view>& h) {
  high_ = ColumnOf(h, "ESN high"), low_ = ColumnOf(h, "ESN low"), date_ = ColumnOf(h, "Date (ymd)");
  time_ = ColumnOf(h, "Time (hms)"), type_ = ColumnOf(h, "Type"), subtype_ = ColumnOf(h, "Subtype");
  addr_ = ColumnOf(h, "Addr"), size_ = ColumnOf(h, "Size"), data_ = ColumnOf(h, "Data");
  cardIo_ = ColumnOf(h, "CardIO");
  control_ = ColumnOf(h, "Control"), function_ = ColumnOf(h, "Function");
  userHigh_ = ColumnOf(h, "User high"), userLow_ = ColumnOf(h, "User low");
  for (int column : {high_, low_, date_, time_, type_, subtype_, addr_, size_, data_}) {
    if (column < 0) {
      Fail(kExitSerialColumns, ">Error: Missing datalog column\r\n");
      return;
    }
  }
  const int controlColumns = (control_ >= 0) + (function_ >= 0) + (userHigh_ >= 0) + (userLow_ >= 0);
  if (controlColumns != 0 && controlColumns != 4)
    Fail(kExitPartialControlColumns, ">Error: Incomplete control columns in datalog\r\n");
}

void UnitDataExport::Row(const std::vector<std::string_view>& fields) {
  if (rc_) return;
  const Fields t(fields);
  const int64_t count = t.Number(size_);
  if (t.Number(type_) != 4 || count == 0) return;
  if (count > kMaxSerialItemBytes) {
    char text[80];
    std::snprintf(text, sizeof text, ">Error: Serial data item of %lld bytes is too long\r\n",
                  static_cast<long long>(count));
    Fail(kExitSerialSize, text);
    return;
  }
  const int64_t sub = t.Number(subtype_);
  if (sub == 3 && control_ < 0) {
    Fail(kExitNoControlColumn, ">Error: Missing control column in datalog\r\n");
    return;
  }
  if (count < 0) return;
  const int64_t kind = sub == 3 ? t.Number(control_) : 6;
  const int64_t io = t.Number(cardIo_);
  const bool noCard = cardIo_ < 0 || io == 255;
  const int64_t channel = sub == 2 || sub == 3 ? (noCard ? t.Number(addr_) : io) : t.Number(addr_);
  const bool probe = kind == 6;
  if (probe && count < 8) return;
  const std::size_t byteCount = static_cast<std::size_t>(count);
  const std::string_view digits = t.Text(data_);
  uint8_t bytes[kMaxSerialItemBytes];
  if (digits.size() < byteCount * 2 || !HexDecode(digits.data(), byteCount * 2, bytes)) return;
  unit_.clear();
  AppendUnitDigits(unit_, t, high_, low_);
  if (probe) {
    // The channel: "%u" of the address or I/O, or "%u_%u" of the card's
    // slot and I/O.
    fileName_.assign("SMData_").append(unit_).append("_");
    if (noCard) {
      AppendPadded(fileName_, static_cast<unsigned>(channel), 0);
    } else {
      AppendPadded(fileName_, static_cast<unsigned>(io >> 5 & 7), 0);
      fileName_.append("_");
      AppendPadded(fileName_, static_cast<unsigned>(io & 0x1F), 0);
    }
    fileName_.append(".csv");
  } else {
    fileName_.assign("SerialData_").append(unit_).append(".csv");
  }
  UnitFileRows& group = groups_.For(fileName_, unit_);
  DateTimeText(t, date_, time_, dateTime_);
  CsvRow& out = out_;
  out.Clear();
  if (probe) {
    const unsigned length = Be16(bytes);
    if (length < 10 || length > 45) return;
    AddProbeRow(out, dateTime_, bytes, byteCount);
    group.text.append(out.Finish(kProbeDataColumns));
    return;
  }
  out.Add(dateTime_).AddNumber(byteCount);
  if (cardIo_ >= 0) {
    out.AddNumber(static_cast<uint64_t>(io >> 5 & 7)).AddNumber(static_cast<uint64_t>(io & 0x1F));
  } else {
    out.AddEmpty(2);
  }
  for (int column : {control_, function_, userHigh_, userLow_}) {
    if (control_ >= 0) out.AddSigned(t.Number(column));
    else out.AddEmpty();
  }
  for (std::size_t i = 0; i < byteCount; ++i) out.AddNumber(bytes[i]);
  group.text.append(out.Finish(kSerialDataColumns));
}

int UnitDataExport::Write() {
  if (rc_) {
    std::fputs(message_.c_str(), stdout);
    return rc_;
  }
  UnitFolder folder("LogDataSets");
  CsvRow probeHeader, serialHeader;
  probeHeader.AddSplit(ProbeDataHeader());
  serialHeader.AddSplit(SerialDataHeader());
  const std::string_view probeText = probeHeader.Finish(0), serialText = serialHeader.Finish(0);
  for (UnitFileRows& group : groups_.All()) {
    std::string path;
    OutputFile f;
    if (!folder.Create(group.fileName, path, f)) {
      std::printf(">Error: Cannot create datalog file: %s\r\n", path.empty() ? group.fileName.c_str() : path.c_str());
      return kExitDataFileCreate;
    }
    const bool probe = group.fileName.rfind("SMData_", 0) == 0;
    f.Write(probe ? probeText : serialText);
    f.WriteOwned(std::move(group.text));
    if (!f.Close()) {
      std::printf(">Error: Cannot create datalog file: %s\r\n", path.c_str());
      return kExitDataFileCreate;
    }
  }
  return kExitOk;
}

}  // namespace logcsv
