#include "tools/logcsv/unit_exports.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "tools/logcsv/converter.h"
#include "tools/logcsv/csv_headers.h"
#include "tools/logcsv/csv_table.h"
#include "tools/logcsv/log_format.h"
#include "tools/logcsv/output_file.h"

namespace logcsv {

namespace {

// The header row of both inputs is the first with a field containing this.
constexpr const char* kHeaderMark = "Host ";

// The rows of one unit file, in input order, already as CSV text.
struct UnitFileRows {
  std::string fileName;
  std::string label;
  std::string text;
  // Where a row's boot count goes when the input has none (it counts over
  // the whole export, so it is known only when the files are written).
  std::vector<std::size_t> counterAt;
};

// Unit files in the order their first rows come.
class UnitFileGroups {
public:
  UnitFileRows& For(const std::string& fileName, const std::string& label) {
    const auto [it, added] = index_.emplace(fileName, groups_.size());
    if (added) groups_.push_back(UnitFileRows{fileName, label, {}, {}});
    return groups_[it->second];
  }
  std::vector<UnitFileRows>& All() { return groups_; }

private:
  std::map<std::string, std::size_t> index_;
  std::vector<UnitFileRows> groups_;
};

void AppendPadded(std::string& out, uint64_t value, std::size_t width) {
  char digits[24];
  const std::size_t length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  if (length < width) out.append(width - length, '0');
  out.append(digits, length);
}

bool AllFound(std::initializer_list<int> columns) {
  return std::all_of(columns.begin(), columns.end(), [](int column) { return column >= 0; });
}

// The columns of both logs that say which unit a record is from, when it
// was made and what kind it is.
struct RecordColumns {
  explicit RecordColumns(const CsvTable& t)
      : high(t.Column("ESN high")), low(t.Column("ESN low")), date(t.Column("Date (ymd)")),
        time(t.Column("Time (hms)")), type(t.Column("Type")), subtype(t.Column("Subtype")) {}
  bool AllPresent() const { return AllFound({high, low, date, time, type, subtype}); }
  // "%04u%012u" of the ESN's two parts read as numbers.
  std::string UnitDigits(const CsvTable& t) const {
    std::string out;
    AppendPadded(out, static_cast<uint32_t>(t.Number(high)), 4);
    AppendPadded(out, static_cast<uint64_t>(t.Number(low)), 12);
    return out;
  }
  // "date time" of the row.
  std::string DateTimeText(const CsvTable& t) const {
    return std::string(t.Text(date)).append(" ").append(t.Text(time));
  }

  int high, low, date, time, type, subtype;
};

// The folder of one export's unit files below the current folder, made with
// its first file. The names come from log content, so each is made safe and
// kept inside the folder.
class UnitFolder {
public:
  explicit UnitFolder(const char* folder)
      : base_(platform::CurrentFolder()), folder_(folder), folderPath_(platform::JoinInside(base_, folder_)) {}
  // Creates the file; `path` is where it is, or empty when the name cannot
  // be placed.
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

std::string HeaderText(const std::string& header) {
  CsvRow row;
  return std::string(row.AddSplit(header).Finish(0));
}

}  // namespace

int ExportUnitEvents(const std::string& eventCsv) {
  CsvTable t;
  if (!t.Open(eventCsv, kHeaderMark)) {
    std::printf(">Error: Cannot read refeventlog file\r\n");
    return kExitEventCsvOpen;
  }
  const RecordColumns record(t);
  const int event = t.Column("Event"), drops = t.Column("Drops"), online = t.Column("Online");
  const int offline = t.Column("Offline"), tempC = t.Column("Temp C"), rssi = t.Column("RSSI");
  const int vbatt = t.Column("Vbatt"), battState = t.Column("Batt State");
  const int arecs = t.Column("Arecs") >= 0 ? t.Column("Arecs") : t.Column("Asserts");
  const int rxRssi = t.Column("RxRSSI") >= 0 ? t.Column("RxRSSI") : t.Column("Rx RSSI");
  const int boots = t.Column("Boots");
  const int linkColumns[] = {t.Column("RxL"), t.Column("TxL1"), t.Column("TxL2"), t.Column("Lat"), t.Column("LatF")};
  if (!record.AllPresent() || !AllFound({event, drops, online, offline, arecs, tempC, rssi, rxRssi, vbatt, battState})) {
    std::printf(">Error: Missing eventlog column\r\n");
    return kExitEventColumns;
  }

  UnitFileGroups groups;
  CsvRow out;
  while (t.NextRow()) {
    const int64_t kind = t.Number(record.type);
    if (kind != 250 && kind != 251) continue;
    const std::string digits = record.UnitDigits(t);
    UnitFileRows& group = groups.For("UnitEvents_" + digits + ".csv", digits);
    out.Clear();
    out.Add(t.Text(event)).Add(record.DateTimeText(t));
    if (kind == 250) {
      out.AddEmpty(3);
      if (boots >= 0) {
        out.Add(t.Text(boots));
      } else {
        out.AddEmpty();
        group.counterAt.push_back(group.text.size() + out.Length());
      }
    } else {
      // Without a battery reading the radio's other readings mean nothing.
      const bool noBattery = t.Number(vbatt) == 65535;
      const auto unlessMissing = [&](int column) {
        if (t.Number(column) == 65535) out.AddEmpty();
        else out.Add(t.Text(column));
      };
      out.Add(noBattery ? "" : t.Text(rssi)).Add(noBattery ? "" : t.Text(rxRssi));
      unlessMissing(vbatt);
      out.Add(t.Text(drops)).Add(t.Text(arecs)).Add(noBattery ? "" : t.Text(tempC));
      out.Add(t.Text(online)).Add(t.Text(offline)).Add(noBattery ? "" : t.Text(battState));
      for (int column : linkColumns) unlessMissing(column);
    }
    group.text.append(out.Finish(kUnitEventColumns));
  }

  UnitFolder folder("UnitEventSets");
  unsigned bootCounter = 0;
  const std::string header = HeaderText(UnitEventHeader());
  for (UnitFileRows& group : groups.All()) {
    std::printf("\rExporting events for %s", group.label.c_str());
    std::string path;
    OutputFile f;
    bool made = folder.Create(group.fileName, path, f);
    if (made) {
      f.Write(header);
      std::size_t written = 0;
      for (std::size_t at : group.counterAt) {
        f.Write(std::string_view(group.text).substr(written, at - written));
        f.Write(std::to_string(++bootCounter));
        written = at;
      }
      f.Write(std::string_view(group.text).substr(written));
      made = f.Close();
    }
    if (!made) {
      std::printf(">Error: Cannot create unit event file: %s\r\n", path.empty() ? group.fileName.c_str() : path.c_str());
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

// Probe readings: big-endian words, the first the message length in bytes;
// the row ends where the words do.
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

int ExportUnitData(const std::string& serialCsv) {
  CsvTable t;
  if (!t.Open(serialCsv, kHeaderMark)) {
    std::printf(">Error: Cannot read refdatalog file\r\n");
    return kExitSerialCsvOpen;
  }
  const RecordColumns record(t);
  const int addr = t.Column("Addr"), size = t.Column("Size"), data = t.Column("Data"), cardIo = t.Column("CardIO");
  const int control = t.Column("Control");
  const int controlColumns[] = {control, t.Column("Function"), t.Column("User high"), t.Column("User low")};
  if (!record.AllPresent() || !AllFound({addr, size, data})) {
    std::printf(">Error: Missing datalog column\r\n");
    return kExitSerialColumns;
  }
  int present = 0;
  for (int column : controlColumns) present += column >= 0;
  if (present != 0 && present != 4) {
    std::printf(">Error: Incomplete control columns in datalog\r\n");
    return kExitPartialControlColumns;
  }

  UnitFileGroups groups;
  CsvRow out;
  while (t.NextRow()) {
    const int64_t count = t.Number(size);
    if (t.Number(record.type) != 4 || count == 0) continue;
    if (count > kMaxSerialItemBytes) {
      // The unit files have room for items of up to 50 bytes; a longer one
      // is left out and the rest still exported.
      std::printf(">Warning: Serial data item of %lld bytes for unit %s at %s left out\r\n",
                  static_cast<long long>(count), record.UnitDigits(t).c_str(), record.DateTimeText(t).c_str());
      continue;
    }
    const int64_t sub = t.Number(record.subtype);
    if (sub == 3 && control < 0) {
      std::printf(">Error: Missing control column in datalog\r\n");
      return kExitNoControlColumn;
    }
    if (count < 0) continue;
    const int64_t kind = sub == 3 ? t.Number(control) : 6;
    const int64_t io = t.Number(cardIo);
    const bool noCard = cardIo < 0 || io == 255;
    const int64_t channel = (sub == 2 || sub == 3) && !noCard ? io : t.Number(addr);
    const bool probe = kind == 6;
    if (probe && count < 8) continue;
    const std::size_t byteCount = static_cast<std::size_t>(count);
    const std::string_view digits = t.Text(data);
    uint8_t bytes[kMaxSerialItemBytes];
    if (digits.size() < byteCount * 2 || !HexDecode(digits.data(), byteCount * 2, bytes)) continue;
    const std::string unit = record.UnitDigits(t);
    std::string fileName;
    if (probe) {
      // The channel: "%u" of the address or I/O, or "%u_%u" of the card's
      // slot and I/O.
      fileName = "SMData_" + unit + "_";
      if (noCard) {
        AppendPadded(fileName, static_cast<unsigned>(channel), 0);
      } else {
        AppendPadded(fileName, static_cast<unsigned>(io >> 5 & 7), 0);
        fileName += "_";
        AppendPadded(fileName, static_cast<unsigned>(io & 0x1F), 0);
      }
      fileName += ".csv";
    } else {
      fileName = "SerialData_" + unit + ".csv";
    }
    // The line opens its file even when it gives no row.
    UnitFileRows& group = groups.For(fileName, unit);
    out.Clear();
    if (probe) {
      const unsigned length = Be16(bytes);
      if (length < 10 || length > 45) continue;
      AddProbeRow(out, record.DateTimeText(t), bytes, byteCount);
      group.text.append(out.Finish(kProbeDataColumns));
      continue;
    }
    out.Add(record.DateTimeText(t)).AddNumber(byteCount);
    if (cardIo >= 0) out.AddNumber(static_cast<uint64_t>(io >> 5 & 7)).AddNumber(static_cast<uint64_t>(io & 0x1F));
    else out.AddEmpty(2);
    for (int column : controlColumns) {
      if (control >= 0) out.AddSigned(t.Number(column));
      else out.AddEmpty();
    }
    for (std::size_t i = 0; i < byteCount; ++i) out.AddNumber(bytes[i]);
    group.text.append(out.Finish(kSerialDataColumns));
  }

  UnitFolder folder("LogDataSets");
  const std::string probeHeader = HeaderText(ProbeDataHeader()), serialHeader = HeaderText(SerialDataHeader());
  for (UnitFileRows& group : groups.All()) {
    std::string path;
    OutputFile f;
    bool made = folder.Create(group.fileName, path, f);
    if (made) {
      f.Write(group.fileName.starts_with("SMData_") ? probeHeader : serialHeader);
      f.Write(group.text);
      made = f.Close();
    }
    if (!made) {
      std::printf(">Error: Cannot create datalog file: %s\r\n", path.empty() ? group.fileName.c_str() : path.c_str());
      return kExitDataFileCreate;
    }
  }
  return kExitOk;
}

}  // namespace logcsv
