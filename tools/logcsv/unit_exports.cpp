#include "tools/logcsv/unit_exports.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "tools/logcsv/converter.h"
#include "tools/logcsv/csv_headers.h"
#include "tools/logcsv/csv_table.h"
#include "tools/logcsv/csv_text.h"
#include "tools/logcsv/output_file.h"
#include "tools/logcsv/log_format.h"

namespace logcsv {

namespace {

// Unit files in the order their first rows come.
class Groups {
public:
  UnitFileRows& For(std::string_view fileName, std::string_view label) {
    auto it = index_.find(fileName);
    if (it == index_.end()) {
      it = index_.emplace(std::string(fileName), groups_.size()).first;
      groups_.push_back(UnitFileRows{std::string(fileName), std::string(label), {}, {}});
    }
    return groups_[it->second];
  }
  std::vector<UnitFileRows>& All() { return groups_; }

private:
  std::map<std::string, std::size_t, std::less<>> index_;
  std::vector<UnitFileRows> groups_;
};

void AppendPadded(std::string& out, uint64_t value, std::size_t width) {
  char digits[24];
  const std::size_t length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  if (length < width) out.append(width - length, '0');
  out.append(digits, length);
}

// "%04u%012u" of the ESN's two parts read as numbers.
void AppendUnitDigits(std::string& out, const CsvTable& t, int high, int low) {
  AppendPadded(out, static_cast<uint32_t>(t.Number(high)), 4);
  AppendPadded(out, static_cast<uint64_t>(t.Number(low)), 12);
}

// "date time" of the current row.
void DateTimeText(const CsvTable& t, int date, int time, std::string& out) {
  out.assign(t.Text(date)).append(" ").append(t.Text(time));
}

// Opens a unit file inside its folder below the current folder; the name is
// formed from log content, so it is made safe and kept inside the folder.
bool CreateUnitFile(const std::string& folder, const std::string& name, std::string& path, OutputFile& f,
                    BackgroundWriter* writer) {
  const std::string base = platform::CurrentFolder();
  const std::string folderPath = platform::JoinInside(base, folder);
  path = platform::JoinInside(base, folder + "/" + platform::MakeFileNameSafe(name));
  if (folderPath.empty() || path.empty() || !platform::CreateFolder(folderPath)) return false;
  return f.Open(path, writer);
}

}  // namespace

int ExportUnitEvents(const std::string& eventCsv, BackgroundWriter* writer) {
  CsvTable t;
  if (!t.Open(eventCsv, "Host ")) {
    std::printf(">Error: Cannot read refeventlog file\r\n");
    return kExitEventCsvOpen;
  }
  const int high = t.Column("ESN high"), low = t.Column("ESN low"), date = t.Column("Date (ymd)");
  const int time = t.Column("Time (hms)"), type = t.Column("Type"), subtype = t.Column("Subtype");
  const int event = t.Column("Event"), drops = t.Column("Drops"), online = t.Column("Online");
  const int offline = t.Column("Offline"), tempC = t.Column("Temp C"), rssi = t.Column("RSSI");
  const int vbatt = t.Column("Vbatt"), battState = t.Column("Batt State");
  const int arecs = t.Column("Arecs") >= 0 ? t.Column("Arecs") : t.Column("Asserts");
  const int rxRssi = t.Column("RxRSSI") >= 0 ? t.Column("RxRSSI") : t.Column("Rx RSSI");
  const int rxl = t.Column("RxL"), txl1 = t.Column("TxL1"), txl2 = t.Column("TxL2"), lat = t.Column("Lat");
  const int latF = t.Column("LatF"), boots = t.Column("Boots");
  for (int column : {high, low, date, time, type, subtype, event, drops, online, offline, arecs, tempC, rssi, rxRssi,
                     vbatt, battState}) {
    if (column < 0) {
      std::printf(">Error: Missing eventlog column\r\n");
      return kExitEventColumns;
    }
  }
  Groups groups;
  CsvRow out;
  std::string digits, fileName, dateTime;
  while (t.NextRow()) {
    const int64_t kind = t.Number(type);
    if (kind != 250 && kind != 251) continue;
    digits.clear();
    AppendUnitDigits(digits, t, high, low);
    fileName.assign("UnitEvents_").append(digits).append(".csv");
    UnitFileRows& group = groups.For(fileName, digits);
    DateTimeText(t, date, time, dateTime);
    out.Clear();
    out.Add(t.Text(event)).Add(dateTime);
    if (kind == 250) {
      out.AddEmpty(3);
      if (boots >= 0) {
        out.Add(t.Text(boots));
      } else {
        out.AddEmpty();
        group.counterAt.push_back(group.text.size() + out.Length());
      }
    } else {
      const bool noBattery = t.Number(vbatt) == 65535;
      const auto unlessMissing = [&](int column) {
        if (t.Number(column) == 65535) out.AddEmpty();
        else out.Add(t.Text(column));
      };
      out.Add(noBattery ? "" : t.Text(rssi)).Add(noBattery ? "" : t.Text(rxRssi));
      unlessMissing(vbatt);
      out.Add(t.Text(drops)).Add(t.Text(arecs)).Add(noBattery ? "" : t.Text(tempC));
      out.Add(t.Text(online)).Add(t.Text(offline)).Add(noBattery ? "" : t.Text(battState));
      for (int column : {rxl, txl1, txl2, lat, latF}) unlessMissing(column);
    }
    group.text.append(out.Finish(kUnitEventColumns));
  }

  unsigned bootCounter = 0;
  for (UnitFileRows& group : groups.All()) {
    std::printf("\rExporting events for %s", group.label.c_str());
    std::string path;
    OutputFile f;
    if (!CreateUnitFile("UnitEventSets", group.fileName, path, f, writer)) {
      std::printf(">Error: Cannot create unit event file: %s\r\n", path.empty() ? group.fileName.c_str() : path.c_str());
      return kExitEventFileCreate;
    }
    out.Clear();
    f.Write(out.AddSplit(UnitEventHeader()).Finish(0));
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

int ExportUnitData(const std::string& serialCsv, BackgroundWriter* writer) {
  UnitDataExport data;
  if (int rc = data.Read(serialCsv)) {
    std::fputs(data.Message().c_str(), stdout);
    return rc;
  }
  return data.Write(writer);
}

int UnitDataExport::Read(const std::string& serialCsv) {
  CsvTable t;
  if (!t.Open(serialCsv, "Host ")) {
    message_ = ">Error: Cannot read refdatalog file\r\n";
    return kExitSerialCsvOpen;
  }
  const int high = t.Column("ESN high"), low = t.Column("ESN low"), date = t.Column("Date (ymd)");
  const int time = t.Column("Time (hms)"), type = t.Column("Type"), subtype = t.Column("Subtype");
  const int addr = t.Column("Addr"), size = t.Column("Size"), data = t.Column("Data");
  const int cardIo = t.Column("CardIO");
  const int control = t.Column("Control"), function = t.Column("Function");
  const int userHigh = t.Column("User high"), userLow = t.Column("User low");
  for (int column : {high, low, date, time, type, subtype, addr, size, data}) {
    if (column < 0) {
      message_ = ">Error: Missing datalog column\r\n";
      return kExitSerialColumns;
    }
  }
  const int controlColumns = (control >= 0) + (function >= 0) + (userHigh >= 0) + (userLow >= 0);
  if (controlColumns != 0 && controlColumns != 4) {
    message_ = ">Error: Incomplete control columns in datalog\r\n";
    return kExitPartialControlColumns;
  }

  Groups groups;
  CsvRow out;
  std::string unit, fileName, dateTime;
  uint8_t bytes[kMaxSerialItemBytes];
  while (t.NextRow()) {
    const int64_t count = t.Number(size);
    if (t.Number(type) != 4 || count == 0) continue;
    if (count > kMaxSerialItemBytes) {
      char text[80];
      std::snprintf(text, sizeof text, ">Error: Serial data item of %lld bytes is too long\r\n",
                    static_cast<long long>(count));
      message_ = text;
      return kExitSerialSize;
    }
    const int64_t sub = t.Number(subtype);
    if (sub == 3 && control < 0) {
      message_ = ">Error: Missing control column in datalog\r\n";
      return kExitNoControlColumn;
    }
    if (count < 0) continue;
    const int64_t kind = sub == 3 ? t.Number(control) : 6;
    const int64_t io = t.Number(cardIo);
    const bool noCard = cardIo < 0 || io == 255;
    const int64_t channel = sub == 2 || sub == 3 ? (noCard ? t.Number(addr) : io) : t.Number(addr);
    char channelText[48];
    if (noCard) std::snprintf(channelText, sizeof channelText, "%u", static_cast<unsigned>(channel));
    else std::snprintf(channelText, sizeof channelText, "%u_%u", static_cast<unsigned>(io >> 5 & 7),
                       static_cast<unsigned>(io & 0x1F));
    const bool probe = kind == 6;
    if (probe && count < 8) continue;
    const std::size_t byteCount = static_cast<std::size_t>(count);
    const std::string_view digits = t.Text(data);
    if (digits.size() < byteCount * 2 || !HexDecode(digits.data(), byteCount * 2, bytes)) continue;
    unit.clear();
    AppendUnitDigits(unit, t, high, low);
    if (probe) fileName.assign("SMData_").append(unit).append("_").append(channelText).append(".csv");
    else fileName.assign("SerialData_").append(unit).append(".csv");
    UnitFileRows& group = groups.For(fileName, unit);
    DateTimeText(t, date, time, dateTime);
    out.Clear();
    if (probe) {
      const unsigned length = Be16(bytes);
      if (length < 10 || length > 45) continue;
      AddProbeRow(out, dateTime, bytes, byteCount);
      group.text.append(out.Finish(kProbeDataColumns));
      continue;
    }
    out.Add(dateTime).AddNumber(byteCount);
    if (cardIo >= 0) {
      out.AddNumber(static_cast<uint64_t>(io >> 5 & 7)).AddNumber(static_cast<uint64_t>(io & 0x1F));
    } else {
      out.AddEmpty(2);
    }
    for (int column : {control, function, userHigh, userLow}) {
      if (control >= 0) out.AddSigned(t.Number(column));
      else out.AddEmpty();
    }
    for (std::size_t i = 0; i < byteCount; ++i) out.AddNumber(bytes[i]);
    group.text.append(out.Finish(kSerialDataColumns));
  }

  files_ = std::move(groups.All());
  return kExitOk;
}

int UnitDataExport::Write(BackgroundWriter* writer) {
  CsvRow out;
  for (UnitFileRows& group : files_) {
    std::string path;
    OutputFile f;
    if (!CreateUnitFile("LogDataSets", group.fileName, path, f, writer)) {
      std::printf(">Error: Cannot create datalog file: %s\r\n", path.empty() ? group.fileName.c_str() : path.c_str());
      return kExitDataFileCreate;
    }
    const bool probe = group.fileName.rfind("SMData_", 0) == 0;
    out.Clear();
    f.Write(out.AddSplit(probe ? ProbeDataHeader() : SerialDataHeader()).Finish(0));
    f.WriteOwned(std::move(group.text));
    if (!f.Close()) {
      std::printf(">Error: Cannot create datalog file: %s\r\n", path.c_str());
      return kExitDataFileCreate;
    }
  }
  return kExitOk;
}

}  // namespace logcsv
