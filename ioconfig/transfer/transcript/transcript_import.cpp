// The transcript import's run over its phases in one transaction (transcript_import.h).
#include "ioconfig/transfer/transcript/transcript_import.h"

#include "configdb/statements/nested_transaction.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "ioconfig/addressing/buses/elgal_points.h"
#include "ioconfig/transfer/transcript/transcript_bus_phase.h"
#include "ioconfig/transfer/transcript/transcript_card_phase.h"
#include "ioconfig/transfer/transcript/transcript_host_phase.h"
#include "ioconfig/transfer/transcript/transcript_listing_phase.h"
#include "ioconfig/transfer/transcript/transcript_map_phase.h"
#include "ioconfig/transfer/transcript/transcript_route_phase.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace ioconfig {

namespace {

// Statements of this file log with trace numbers from kTrace + 1 to kTrace + 6.
constexpr unsigned kTrace = 49700;
// The text SaveSystem gives back when the save was cancelled.
constexpr const char* kCanceled = "Thread_Canceled";

// Returns the index just past the last slash or backslash, else past the last colon, else 0:
// "C:\\t\\Pump.expv3" gives the index of 'P'.
std::size_t FileNameAt(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash != std::string::npos) return slash + 1;
  const std::size_t colon = path.rfind(':');
  return colon == std::string::npos ? 0 : colon + 1;
}

// "YYYYmmdd_HHMMSS" of the local time; the import uses its short-year tail
// and its century.
std::string LocalStamp(std::time_t now) {
  std::tm local{};
  char text[32] = {};
  if (localtime_r(&now, &local) != nullptr) std::strftime(text, sizeof text, "%Y%m%d_%H%M%S", &local);
  return text;
}

// Accepts only the "yymmdd_HHMMSS" shape: 13 characters, an underscore at index 6 and digits
// everywhere else, as in "230415_101530".
bool IsExportStamp(const std::string& ext) {
  if (ext.size() != 13 || ext[6] != '_') return false;
  return AllDigits(ext.substr(0, 6)) && AllDigits(ext.substr(7));
}

}  // namespace

std::string TranscriptSystemName(const std::string& path, const std::string& stamp, std::time_t now,
                                 std::string* exportTime) {
  // Extensions are peeled from the right. An "expv…" extension is dropped and the search goes on.
  // A stamp is dropped and ends it. Any other extension stays in the name, but the search still
  // looks further left: "Pump.230415_101530.bak.expv3" gives "Pump".
  std::string name = path.substr(FileNameAt(path));
  if (name.empty()) return "Imported_" + stamp;
  std::string rest = name;
  for (;;) {
    const std::size_t dot = rest.rfind('.');
    // A dot at index 0, as in ".expv3", is part of the name.
    if (dot == std::string::npos || dot == 0) break;
    const std::string ext = rest.substr(dot + 1);
    if (ext.empty()) break;
    rest.erase(dot);
    if (Lower(ext.substr(0, 4)) == "expv") {
      name = rest;
    } else if (IsExportStamp(ext)) {
      name = rest;
      if (exportTime != nullptr) {
        // The century plus the stamp gives "20230415_101530". The space and the four inserts then
        // make "2023-04-15 10:15:30".
        std::string t = LocalStamp(now).substr(0, 2) + ext;
        t[8] = ' ';
        t.insert(4, "-");
        t.insert(7, "-");
        t.insert(13, ":");
        t.insert(16, ":");
        *exportTime = t;
      }
      break;
    }
  }
  return name;
}

TranscriptImportEnd TranscriptImport::Run(const TranscriptImportRequest& request, std::time_t now) {
  // Every run starts from a fresh state, so the object can run again.
  state_ = ImportState();
  state_.operationState = request.operationState;
  state_.systemName = request.name;
  reportPath_.clear();
  path_ = request.path;
  now_ = now;
  TranscriptReader reader;
  // A missing or unreadable transcript ends the import without any message.
  if (request.path.empty() || !reader.Open(request.path)) return TranscriptImportEnd::kCanceled;
  // Dropping the century turns "20230415_101530" into "230415_101530".
  state_.stamp = Slice(LocalStamp(now), 2);
  const Connections db = owner_.Databases();
  ImportSql sql(db.user, db.catalogue);
  ImportContext context{reader, state_, sql, owner_};
  bool built = false;
  {
    // Every write that Build makes, including those of the shared services it calls, lies inside
    // this one transaction.
    configdb::NestedTransaction change(db.user, {kTrace + 1, kTrace + 2, kTrace + 3, kTrace + 4});
    if (!change.Began()) {
      owner_.JobMessageBox(kSqlFailure, "Import file problem", false);
      return TranscriptImportEnd::kCanceled;
    }
    built = Build(context);
    reader.Close();
    // In add-units and route-extraction modes the system is marked modified inside the same
    // transaction.
    if (built && (state_.AddUnits() || state_.RouteExtraction())) {
      configdb::TouchSystemModified(db.user, state_.systemId);
    }
    // When Build returns false, any message was already shown, so a plain rollback follows. A
    // logged statement failure rolls back even though Build succeeded.
    if (!built) {
      change.Rollback();
    } else if (sql.Failed()) {
      change.Rollback();
      owner_.JobMessageBox(kSqlFailure, "Import file problem", false);
      return TranscriptImportEnd::kCanceled;
    } else if (change.Commit() != 0) {
      owner_.JobMessageBox(kSqlFailure, "Import file problem", false);
      return TranscriptImportEnd::kCanceled;
    }
  }
  if (!built) return TranscriptImportEnd::kCanceled;
  // The Elgal address list is built after the commit, and only when the card phase saw its list
  // end with "ok".
  if (state_.elgalListDue) BuildElgalAddrList(db);
  const std::string endText = Finish(sql, request.path);
  // A cancelled save still reports kCanceled, though the commit above stands.
  return endText == kCanceled ? TranscriptImportEnd::kCanceled : TranscriptImportEnd::kImported;
}

bool TranscriptImport::Build(ImportContext& c) {
  ImportState& s = state_;
  if (s.AddUnits()) {
    // In add-units mode the named system must already exist; otherwise the import ends with
    // kCanceled. Such a system is taken as a radio host in V1 form, without reading any host
    // section.
    s.systemId = c.sql.Int("SELECT SystemID FROM TempSystems WHERE SystemName = ?", {s.systemName});
    if (s.systemId == 0) return false;
    owner_.SetCurrentSystem(s.systemId);
    s.systemType = 1;
    s.version = TranscriptVersion::kV1;
    s.versionDecided = true;
  } else {
    if (s.systemName.empty()) {
      const std::string base = TranscriptSystemName(path_, s.stamp, now_, &s.exportTime);
      s.systemName = base;
      // A taken name gets a counter: "Pump", then "Pump[1]", then "Pump[2]", until the name is
      // free.
      for (unsigned n = 1; c.sql.Int("SELECT SystemID FROM TempSystems WHERE SystemName = ?", {s.systemName}) != 0;
           ++n) {
        s.systemName = base + "[" + std::to_string(n) + "]";
      }
    }
    owner_.SetJobStatus("Creating system......");
    s.systemId = c.sql.Int("SELECT MAX(SystemID) FROM TempSystems") + 1;
    TranscriptHostPhase host(c);
    if (!host.Run()) return false;
    // Confirmation is asked only when the import neither follows a host export nor extracts
    // routes.
    if (s.operationState != kImportAfterHostExport && !s.RouteExtraction() && !host.Confirm(now_)) return false;
    TranscriptBusPhase bus(c);
    bus.ReadBusSection();
    bus.ReadParallelCards();
    TranscriptRoutePhase route(c);
    route.CreateUnits();
    route.RecordCycle();
  }
  // From here on the phases run in both modes; a failed listing phase ends the import.
  if (!TranscriptListingPhase(c).Run()) return false;
  TranscriptCardPhase(c).Run();
  TranscriptMapPhase(c).Run();
  if (s.V1() && !s.AddUnits()) TranscriptBusPhase(c).MapFixedParams();
  TranscriptRoutePhase(c).FixParents();
  // Rejection runs last, once every phase has had the chance to make units or give them cards.
  RejectUnits(c);
  return true;
}

void TranscriptImport::RejectUnits(ImportContext& c) {
  ImportState& s = state_;
  // The candidates are the units that are not host, base or template. When the base is known,
  // every other unit with "TavixBase" firmware is a candidate too. The ESN order keeps the report
  // sorted.
  const bool baseKnown = s.baseUnitId > 0;
  std::string sql = "SELECT UnitID, CreatedBy, ESN, FirmwareName FROM TempBaseUnit WHERE SystemID = " +
                    Num(s.systemId) + " AND ((IsHost = 0 AND IsBase = 0 AND IsTemplate = 0)";
  if (baseKnown) sql += " OR (FirmwareName = 'TavixBase' AND UnitID <> " + Num(s.baseUnitId) + ")";
  sql += ") ORDER BY ESN";
  std::vector<int> doomed;
  {
    configdb::SqlRows rows(c.sql.User(), sql.c_str(), kTrace + 5);
    while (rows.Next()) {
      const int unit = rows.Int(0);
      const bool extraBase = baseKnown && unit != s.baseUnitId && rows.Text(3) == "TavixBase";
      // An ordinary candidate that holds any card is kept. An extra base unit is rejected whatever
      // cards it has.
      if (!extraBase && c.sql.Int("SELECT ID FROM TempCards WHERE UnitID = " + Num(unit)) > 0) continue;
      if (s.rejects.empty()) s.rejects = "Units not imported into system:\r\n";
      s.rejects += rows.Text(2).str() + ReportColumns(rows.Int(1)) + (extraBase ? "   - Extra base unit" : "") + "\r\n";
      // In route extraction, units made by the route phase are reported but stay in the system.
      if (!(s.RouteExtraction() && (rows.Int(1) & kByRoute) != 0)) doomed.push_back(unit);
    }
  }
  // The deletes run only after the block has closed the query over the same table.
  for (const int unit : doomed) c.sql.Exec("DELETE FROM TempBaseUnit WHERE UnitID = " + Num(unit));
}

std::string TranscriptImport::Finish(ImportSql& sql, const std::string& path) {
  ImportState& s = state_;
  std::string endText;
  // Adding units and extracting routes save with flag 0 and write no report.
  if (s.AddUnits() || s.RouteExtraction()) {
    owner_.SetSaveButton(true);
    endText = owner_.SaveSystem(s.systemId, std::string(), 0);
  } else {
    owner_.SetSaveButton(false);
    owner_.SetJobStatus("Creating report......");
    endText = owner_.SaveSystem(s.systemId, std::string(), 1);
    // The export counts only when the save gave a folder rather than "" or the cancel text.
    const bool exported = !endText.empty() && endText != kCanceled;
    const std::string fileName = platform::MakeFileNameSafe(path.substr(FileNameAt(path)));
    if (exported) {
      const std::string copy = platform::JoinInside(endText, fileName);
      if (!copy.empty()) platform::CopyFile(path, copy, false);
    }
    // The report is written beside the transcript. Its copy into the export folder is made only
    // when the write succeeded and the system was exported.
    reportPath_ = ImportReportPath(path, s.stamp);
    if (!reportPath_.empty() &&
        platform::WriteFileAtomic(reportPath_, ImportReportText(sql, s, path)) && exported) {
      const std::string copy = platform::JoinInside(endText, reportPath_.substr(FileNameAt(reportPath_)));
      if (!copy.empty()) platform::CopyFile(reportPath_, copy, false);
    }
    // The result dialog is given 3 for a V3 transcript and 1 for anything else.
    owner_.ShowImportResult(s.systemName, reportPath_, s.V3() ? 3 : 1);
  }
  if (!s.RouteExtraction()) owner_.SetCurrentMappingSystem(s.systemName);
  return endText;
}

TranscriptImportEnd ImportTranscript(TranscriptImportOwner& owner, const TranscriptImportRequest& request) {
  TranscriptImport import(owner);
  return import.Run(request, platform::GetClock().Now());
}

// Each column is its word or the same width of blanks; listing and card list share the last
// column. A createdBy of 6 gives "  Routed Captured" followed by two blank columns.
std::string ReportColumns(int createdBy) {
  std::string text;
  text += (createdBy & kByRoute) != 0 ? "  Routed" : "        ";
  text += (createdBy & kByCapture) != 0 ? " Captured" : "         ";
  text += (createdBy & kByMapping) != 0 ? " Mapped" : "       ";
  text += (createdBy & (kByListing | kByCardList)) != 0 ? " Listed" : "       ";
  return text;
}

std::string ImportReportText(ImportSql& sql, const ImportState& s, const std::string& path) {
  // Host units are left out of both the list and the count.
  std::string text = "Import of system: " + s.systemName + "\r\n from input file: " + path + "\r\n\r\n";
  int count = 0;
  configdb::SqlRows rows(sql.User(),
                         ("SELECT CreatedBy, UnitID, ESN FROM TempBaseUnit WHERE SystemID = " + Num(s.systemId) +
                          " AND IsHost = 0 ORDER BY ESN").c_str(),
                         kTrace + 6);
  while (rows.Next()) {
    if (count == 0) text += "Units imported into system:\r\n";
    text += rows.Text(2).str() + ReportColumns(rows.Int(0)) + "\r\n";
    ++count;
  }
  if (count == 0) {
    text += "NO UNITS COULD BE IMPORTED!\r\n";
  } else {
    // Gives "1 unit was imported" for one unit and "3 units were imported" for three.
    text += "\r\n" + std::to_string(count) + " unit" + (count == 1 ? " was imported\r\n" : "s were imported\r\n");
  }
  if (!s.rejects.empty()) text += "\r\n" + s.rejects + "\r\n";
  return text;
}

std::string ImportReportPath(const std::string& transcriptPath, const std::string& stamp) {
  const std::size_t at = FileNameAt(transcriptPath);
  // The folder is "." when the path has no directory part. "C:\\t\\Pump.expv3" with stamp
  // "230415_101530" gives "Pump.expv3_ImportReport_230415_101530.txt" in "C:\\t\\".
  const std::string folder = at == 0 ? std::string(".") : transcriptPath.substr(0, at);
  return platform::JoinInside(folder,
                              platform::MakeFileNameSafe(transcriptPath.substr(at) + "_ImportReport_" + stamp + ".txt"));
}

}  // namespace ioconfig
