#include "tools/logcsv/unit_exports.h"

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
#include "tools/logcsv/file_text.h"
#include "tools/logcsv/log_format.h"

namespace logcsv {

namespace {

// The lines of one output file, in input order.
struct Group {
  std::string fileName;
  std::string label;
  std::vector<std::size_t> rows;
};

class Groups {
public:
  Group& For(const std::string& fileName, const std::string& label) {
    auto [it, added] = index_.emplace(fileName, groups_.size());
    if (added) groups_.push_back(Group{fileName, label, {}});
    return groups_[it->second];
  }
  const std::vector<Group>& All() const { return groups_; }

private:
  std::map<std::string, std::size_t> index_;
  std::vector<Group> groups_;
};

// "%04u%012u" of the ESN's two parts read as numbers.
std::string UnitDigits(const CsvTable& t, const CsvFields& row, int high, int low) {
  const auto padded = [](uint64_t value, std::size_t width) {
    std::string digits = std::to_string(value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
  };
  return padded(static_cast<uint32_t>(t.Number(row, high)), 4) + padded(static_cast<uint64_t>(t.Number(row, low)), 12);
}

// Opens a unit file inside its folder below the current folder; the name is
// formed from log content, so it is made safe and kept inside the folder.
bool CreateUnitFile(const std::string& folder, const std::string& name, std::string& path, OutputFile& f) {
  const std::string base = platform::CurrentFolder();
  const std::string folderPath = platform::JoinInside(base, folder);
  path = platform::JoinInside(base, folder + "/" + platform::MakeFileNameSafe(name));
  if (folderPath.empty() || path.empty() || !platform::CreateFolder(folderPath)) return false;
  return f.Open(path);
}

}  // namespace

int ExportUnitEvents(const std::string& eventCsv) {
  CsvTable t;
  if (!ReadCsvTable(eventCsv, "Host ", t)) {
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
  CsvFields row;
  for (std::size_t i = 0; i < t.RowCount(); ++i) {
    t.Row(i, row);
    const int64_t kind = t.Number(row, type);
    if (kind != 250 && kind != 251) continue;
    const std::string digits = UnitDigits(t, row, high, low);
    groups.For("UnitEvents_" + digits + ".csv", digits).rows.push_back(i);
  }
  unsigned bootCounter = 0;
  CsvRow out;
  for (const Group& group : groups.All()) {
    std::printf("\rExporting events for %s", group.label.c_str());
    std::string path;
    OutputFile f;
    if (!CreateUnitFile("UnitEventSets", group.fileName, path, f)) {
      std::printf(">Error: Cannot create unit event file: %s\r\n", path.empty() ? group.fileName.c_str() : path.c_str());
      return kExitEventFileCreate;
    }
    out.Clear();
    f.Write(out.AddSplit(UnitEventHeader()).Finish(0));
    for (std::size_t i : group.rows) {
      t.Row(i, row);
      out.Clear();
      out.Add(t.Text(row, event)).Add(t.Text(row, date) + " " + t.Text(row, time));
      if (t.Number(row, type) == 250) {
        out.AddEmpty(3);
        if (boots >= 0) out.Add(t.Text(row, boots));
        else out.AddNumber(++bootCounter);
      } else {
        const bool noBattery = t.Number(row, vbatt) == 65535;
        const auto unlessMissing = [&](int column) {
          if (t.Number(row, column) == 65535) out.AddEmpty();
          else out.Add(t.Text(row, column));
        };
        out.Add(noBattery ? "" : t.Text(row, rssi)).Add(noBattery ? "" : t.Text(row, rxRssi));
        unlessMissing(vbatt);
        out.Add(t.Text(row, drops)).Add(t.Text(row, arecs)).Add(noBattery ? "" : t.Text(row, tempC));
        out.Add(t.Text(row, online)).Add(t.Text(row, offline)).Add(noBattery ? "" : t.Text(row, battState));
        for (int column : {rxl, txl1, txl2, lat, latF}) unlessMissing(column);
      }
      f.Write(out.Finish(kUnitEventColumns));
    }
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
void AddProbeRow(CsvRow& out, const std::string& dateTime, const std::vector<uint8_t>& bytes) {
  const std::size_t words = bytes.size() / 2;
  const auto word = [&](std::size_t i) { return Be16(bytes.data() + 2 * i); };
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
  if (!ReadCsvTable(serialCsv, "Host ", t)) {
    std::printf(">Error: Cannot read refdatalog file\r\n");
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
      std::printf(">Error: Missing datalog column\r\n");
      return kExitSerialColumns;
    }
  }
  const int controlColumns = (control >= 0) + (function >= 0) + (userHigh >= 0) + (userLow >= 0);
  if (controlColumns != 0 && controlColumns != 4) {
    std::printf(">Error: Incomplete control columns in datalog\r\n");
    return kExitPartialControlColumns;
  }

  // What a written line needs, kept from the one reading of the input.
  struct Line {
    std::string dateTime;
    std::vector<uint8_t> bytes;
    bool probe;
    int64_t cardIo;
    int64_t control[4];
  };
  std::vector<Line> lines;
  Groups groups;
  CsvFields row;
  for (std::size_t i = 0; i < t.RowCount(); ++i) {
    t.Row(i, row);
    const int64_t count = t.Number(row, size);
    if (t.Number(row, type) != 4 || count == 0) continue;
    if (count > kMaxSerialItemBytes) {
      std::printf(">Error: Serial data item of %lld bytes is too long\r\n", static_cast<long long>(count));
      return kExitSerialSize;
    }
    const int64_t sub = t.Number(row, subtype);
    if (sub == 3 && control < 0) {
      std::printf(">Error: Missing control column in datalog\r\n");
      return kExitNoControlColumn;
    }
    if (count < 0) continue;
    const int64_t kind = sub == 3 ? t.Number(row, control) : 6;
    const int64_t io = t.Number(row, cardIo);
    const bool noCard = cardIo < 0 || io == 255;
    const int64_t channel = sub == 2 || sub == 3 ? (noCard ? t.Number(row, addr) : io) : t.Number(row, addr);
    char channelText[48];
    if (noCard) std::snprintf(channelText, sizeof channelText, "%u", static_cast<unsigned>(channel));
    else std::snprintf(channelText, sizeof channelText, "%u_%u", static_cast<unsigned>(io >> 5 & 7),
                       static_cast<unsigned>(io & 0x1F));
    const bool probe = kind == 6;
    if (probe && count < 8) continue;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(count));
    if (t.Text(row, data).size() < bytes.size() * 2 ||
        !HexDecode(t.Text(row, data).data(), bytes.size() * 2, bytes.data()))
      continue;
    const std::string unit = UnitDigits(t, row, high, low);
    const std::string name = probe ? "SMData_" + unit + "_" + channelText + ".csv" : "SerialData_" + unit + ".csv";
    groups.For(name, unit).rows.push_back(lines.size());
    lines.push_back(Line{t.Text(row, date) + " " + t.Text(row, time), std::move(bytes), probe, io,
                         {t.Number(row, control), t.Number(row, function), t.Number(row, userHigh),
                          t.Number(row, userLow)}});
  }

  CsvRow out;
  for (const Group& group : groups.All()) {
    std::string path;
    OutputFile f;
    if (!CreateUnitFile("LogDataSets", group.fileName, path, f)) {
      std::printf(">Error: Cannot create datalog file: %s\r\n", path.empty() ? group.fileName.c_str() : path.c_str());
      return kExitDataFileCreate;
    }
    const bool probe = lines[group.rows.front()].probe;
    out.Clear();
    f.Write(out.AddSplit(probe ? ProbeDataHeader() : SerialDataHeader()).Finish(0));
    for (std::size_t k : group.rows) {
      const Line& line = lines[k];
      const std::string& dateTime = line.dateTime;
      out.Clear();
      if (probe) {
        const unsigned length = Be16(line.bytes.data());
        if (length < 10 || length > 45) continue;
        AddProbeRow(out, dateTime, line.bytes);
        f.Write(out.Finish(kProbeDataColumns));
        continue;
      }
      out.Add(dateTime).AddNumber(line.bytes.size());
      if (cardIo >= 0) {
        out.AddNumber(static_cast<uint64_t>(line.cardIo >> 5 & 7)).AddNumber(static_cast<uint64_t>(line.cardIo & 0x1F));
      } else {
        out.AddEmpty(2);
      }
      for (int64_t value : line.control) {
        if (control >= 0) out.AddSigned(value);
        else out.AddEmpty();
      }
      for (uint8_t b : line.bytes) out.AddNumber(b);
      f.Write(out.Finish(kSerialDataColumns));
    }
    if (!f.Close()) {
      std::printf(">Error: Cannot create datalog file: %s\r\n", path.c_str());
      return kExitDataFileCreate;
    }
  }
  return kExitOk;
}

}  // namespace logcsv
