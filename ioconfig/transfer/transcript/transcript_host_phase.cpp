// The transcript import's host and system phase (transcript_host_phase.h).
#include "ioconfig/transfer/transcript/transcript_host_phase.h"

#include <sqlite3.h>

#include <cstdio>

#include "configdb/workingcopy/host_records.h"
#include "configdb/sql_helpers.h"
#include "configdb/workingcopy/temp_tables.h"
#include "ioconfig/addressing/table_names.h"
#include "platform/files.h"

namespace ioconfig {

namespace {

constexpr const char* kProblem = "Import file problem";
constexpr const char* kTempDbName = "TempImportDB.TVX";

bool Contains(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

}  // namespace

// Each pass rewinds the transcript and scans it from the start. The first line holding "ExportV"
// decides the version for the whole import: "ExportV3" gives kV3, and any other character after
// the seven letters, as in "ExportV1", gives kV1. Because versionDecided stays set, later passes
// skip that test.
bool TranscriptHostPhase::Run() {
  ImportState& s = c_.state;
  // Two passes at most are needed: the second only when the IVC section
  // came after the host configuration; a third could never change anything.
  for (int pass = 0; pass < 3; ++pass) {
    c_.reader.Rewind();
    std::string line;
    bool ended = false;
    std::string versionText;
    // A pass stops early once the host configuration has been taken, or once an IVC section has
    // been read while the bus is still the bare "IVC".
    while (!ended && c_.reader.Next(line)) {
      const std::size_t v = line.find("ExportV");
      if (!s.versionDecided && v != std::string::npos) {
        s.version = Slice(line, v + 7, 1) == "3" ? TranscriptVersion::kV3 : TranscriptVersion::kV1;
        s.versionDecided = true;
        c_.owner.StepProgress();
        continue;
      }
      if (Contains(line, "show cfg")) {
        // A bus already set to "IVC" by an earlier pass is replaced before the section is read
        // again. It is no longer "MODBUS", so the section's ctrl line cannot turn it back into
        // "IVC".
        if (s.busType == "IVC") s.busType = s.ivcControl.empty() ? "IVC PRO" : s.ivcControl;
        if (!ReadHostConfiguration(versionText)) return false;
        // A ctrl line naming ivc, met before any IVC section, leaves the pass running so that an
        // "ivc show" later in the file can supply the control word.
        if (s.busType == "IVC") {
          if (s.ivcControl.empty()) continue;
          s.busType = s.ivcControl;
        }
        ended = true;
        // A systemType of 0 means no known host line was found; no system is made, and the test
        // after the loop reports the missing details.
        if (s.systemType != 0) {
          // The bus type names tables from here on: only the catalogue's own.
          if (BusStem(s.busType.c_str()).IsEmpty()) {
            c_.owner.JobMessageBox("Unknown bus type: " + s.busType, kProblem, false);
            return false;
          }
          CreateSystem(versionText);
        }
      } else if (Contains(line, "ivc show")) {
        ReadIvcSection();
        // When the ctrl line came first, the pass ends here with the bus still "IVC". That forces
        // one more pass, in which the "show cfg" branch adopts ivcControl.
        if (s.busType == "IVC") ended = true;
      } else {
        c_.owner.StepProgress();
      }
    }
    // Only a bus still named "IVC" calls for another pass.
    if (s.busType != "IVC") break;
  }
  if (s.systemType == 0 || s.busType == "IVC") {
    c_.owner.JobMessageBox("Host details are missing!", kProblem, false);
    return false;
  }
  return true;
}

bool TranscriptHostPhase::ReadHostConfiguration(std::string& versionText) {
  ImportState& s = c_.state;
  std::string line;
  while (c_.reader.NextInSection(line)) {
    const std::size_t p = line.find("ctrl");
    // A ctrl line is read only while the bus is still "MODBUS" in any case. The value starts five
    // characters past "ctrl", so "ctrl=ivc" gives "ivc". Any other value is looked up as a
    // catalogue abbreviation, and an unknown one keeps MODBUS.
    if (p != std::string::npos && CString(s.busType.c_str()).EqualsNoCase("MODBUS")) {
      const std::string value = TrimBlanks(Slice(line, p + 5));
      if (Lower(value) == "ivc") {
        s.busType = "IVC";
      } else {
        const std::string bus = c_.sql.CatalogueText("SELECT BUSType FROM BusTypes WHERE Abbrev = ?", {value});
        if (!bus.empty()) s.busType = bus;
      }
    }
    if (Contains(line, "Tavix Radio Host")) {
      s.systemType = 1;
      // The version text is the run of digits and dots after the first " v": "Tavix Radio Host
      // v2.14b" gives "2.14". The text is left empty when there is no " v".
      const std::size_t v = line.find(" v", 1);
      versionText.clear();
      if (v != std::string::npos) {
        const std::string rest = line.substr(v + 2);
        versionText = rest.substr(0, rest.find_first_not_of("0123456789."));
      }
    } else if (Contains(line, "2-Wire Host")) {
      s.systemType = 2;
      c_.owner.JobMessageBox("Cannot import 2-Wire systems yet!", kProblem, false);
      return false;
    }
  }
  return true;
}

void TranscriptHostPhase::ReadIvcSection() {
  ImportState& s = c_.state;
  std::string line;
  // A later control= line overwrites an earlier one.
  while (c_.reader.NextInSection(line)) {
    std::size_t p = line.find("control=");
    if (p != std::string::npos) {
      // The control word is upper-cased, trimmed, and its hyphens become spaces: "control=ivc-pro"
      // gives "IVC PRO".
      std::string word = TrimBlanks(Upper(line.substr(p + 8)));
      for (char& ch : word) {
        if (ch == '-') ch = ' ';
      }
      s.ivcControl = word;
    }
    p = line.find("mux=");
    // The rest of the line must be exactly "on". A mux line then overrides any control word and
    // ends the reading at once.
    if (p != std::string::npos && line.substr(p + 4) == "on") {
      s.ivcControl = "IVC MUX";
      return;
    }
  }
}

void TranscriptHostPhase::CreateSystem(const std::string& versionText) {
  ImportState& s = c_.state;
  // The system's id and type are numbers the import worked out itself, so they are written into
  // the SQL; the name and bus are bound.
  c_.sql.Exec("INSERT INTO TempSystems (SystemID, SystemName, BusType, LastModifyTime, SystemTypeID) VALUES (" +
                  Num(s.systemId) + ", ?, ?, datetime('now'), " + Num(s.systemType) + ")",
              {s.systemName, s.busType});
  // A bus starting with 'M', such as "MODBUS", gets 1 for a V1 transcript and 3 otherwise; every
  // other bus gets 0.
  const int preDef = s.busType.starts_with('M') ? (s.V1() ? 1 : 3) : 0;
  configdb::CreateHostRecord(c_.sql.User(), c_.sql.Catalogue(), s.systemId, s.busType.c_str(), preDef, 0, "");
  const int hostUnit = configdb::AddHostUnit(c_.sql.User(), s.systemId);
  // Only a version text beginning with '.' leaves the host unit's firmware unwritten.
  if (!versionText.starts_with('.')) {
    c_.sql.Exec("UPDATE TempBaseUnit SET FirmwareVersion = ? WHERE UnitID = " + Num(hostUnit), {versionText});
  }
}

void TranscriptHostPhase::FindExportDateTime(std::string& date, std::string& time) {
  const std::string& stamp = c_.state.exportTime;
  // The time taken from the file name wins. It is split at the first space or underscore, so
  // "2023-04-15 10:15:30" gives "2023-04-15" and "10:15:30".
  if (!stamp.empty()) {
    const std::size_t cut = stamp.find_first_of(" _");
    date = stamp.substr(0, cut);
    time = cut == std::string::npos ? std::string() : stamp.substr(cut + 1);
    return;
  }
  // Otherwise the whole transcript is searched in lower case. Each "date=" line overwrites the
  // date, the first "time=" line ends the search, and each value starts after the line's first
  // '='.
  c_.reader.Rewind();
  std::string line;
  while (c_.reader.Next(line)) {
    const std::string lower = Lower(line);
    if (Contains(lower, "date=")) date = lower.substr(lower.find('=') + 1);
    if (Contains(lower, "time=")) {
      time = lower.substr(lower.find('=') + 1);
      return;
    }
  }
}

std::string TranscriptHostPhase::ExportTimeUtc(const std::string& date, const std::string& time) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // Dashed dates are read as year-month-day; otherwise two digits per field, so "230415" gives 23,
  // 4, 15 and the year becomes 2023 below.
  const int dateFields = date.find('-') != std::string::npos
                             ? std::sscanf(date.c_str(), "%d-%d-%d", &year, &month, &day)
                             : std::sscanf(date.c_str(), "%02d%02d%02d", &year, &month, &day);
  const int timeFields = time.find(':') != std::string::npos
                             ? std::sscanf(time.c_str(), "%d:%d:%d", &hour, &minute, &second)
                             : std::sscanf(time.c_str(), "%02d%02d%02d", &hour, &minute, &second);
  if (dateFields != 3 || timeFields != 3) return std::string();
  if (year < 100) year += 2000;
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;  // the zone's own rules decide daylight saving
  // mktime reads the fields as local time in the process's zone, and gmtime_r turns the result
  // into UTC.
  const std::time_t when = std::mktime(&local);
  std::tm utc{};
  if (when == static_cast<std::time_t>(-1) || gmtime_r(&when, &utc) == nullptr) return std::string();
  char text[32] = {};
  if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc) == 0) return std::string();
  return text;
}

bool TranscriptHostPhase::Confirm(std::time_t now) {
  ImportState& s = c_.state;
  const std::string path = platform::JoinInside(c_.owner.UserDbFolder(), kTempDbName);
  sqlite3* temp = nullptr;
  if (path.empty() ||
      sqlite3_open_v2(path.c_str(), &temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // A failed open can still leave a handle that needs closing; sqlite3_close on a null handle
    // does nothing.
    sqlite3_close(temp);
    c_.owner.JobMessageBox("Cannot open or create tempUserDB", "DB error", true);
    return false;
  }
  std::string date;
  std::string time;
  FindExportDateTime(date, time);
  std::string utc = ExportTimeUtc(date, time);
  if (utc.empty()) {
    // Without a date and a time in the file the import's own time stands in.
    std::tm t{};
    char text[32] = {};
    if (gmtime_r(&now, &t) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t);
    utc = text;
  }
  // Dropping Systems first keeps a table left in an earlier file from surviving into this one.
  configdb::SqlExec(temp, "DROP TABLE IF EXISTS Systems", 49150);
  configdb::CopyStepMarker = 6;
  // The copy appears in the temporary database as TempSystems, which the rename then turns into
  // Systems. Each later step runs only when every earlier one succeeded.
  bool made = configdb::CopyTableToTemp(c_.sql.User(), temp, "Systems", false) == 0;
  made = made && configdb::SqlExec(temp, "ALTER TABLE TempSystems RENAME TO Systems", 49151) == 0;
  const std::string insert = "INSERT INTO Systems (SystemTypeID, SystemName, LastModifyTime, BusType) VALUES (" +
                             Num(s.systemType) + ", ?, ?, ?)";
  // The one new row carries the export time, in UTC, as its LastModifyTime.
  made = made && configdb::SqlExec(temp, insert.c_str(), 49152,
                                   {s.systemName.c_str(), utc.c_str(), s.busType.c_str()}) == 0;
  sqlite3_close(temp);
  if (!made) {
    // A partly built file is deleted before the failure is shown.
    platform::DeleteFileQuiet(path);
    c_.owner.JobMessageBox("Cannot open or create tempUserDB", "DB error", true);
    return false;
  }
  // The picker reads the temporary database, a bare system list, with a
  // connection of its own while this thread waits.
  const unsigned failuresBefore = configdb::SqlLogFailureCount();
  const std::string chosen = c_.owner.ConfirmSystem(path);
  // Failures logged while the picker was open are taken out of the import's count, so that they
  // alone cannot roll the import back.
  c_.sql.Disregard(configdb::SqlLogFailureCount() - failuresBefore);
  // The temporary file goes whether the user chose a system or cancelled.
  platform::DeleteFileQuiet(path);
  return !chosen.empty();
}

}  // namespace ioconfig
