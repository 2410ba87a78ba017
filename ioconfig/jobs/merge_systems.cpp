/*
 * Builds a new system in the user database from a reference and a subsidiary system and writes a
 * text report of the result. MergeSystems wraps one Merge run in statement reuse on both
 * connections, then shows and saves the result only if it was committed. Merge::Run does all its
 * writes in one transaction: the system row and templates, the reference units, the optional extra
 * subsidiary units, the recorded cards' I/Os, the route and mappings, and the host and radio
 * settings. Each step adds its failures to the session's error count, and any error rolls the
 * whole merge back and shows a failure box.
 */
#include "ioconfig/jobs/merge_systems.h"

#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "configdb/workingcopy/physical_ios.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/statements/statement_reuse.h"
#include "configdb/text_utils.h"
#include "configdb/userdb/user_repairs.h"
#include "ioconfig/jobs/firmware_versions.h"
#include "ioconfig/jobs/merge_cards.h"
#include "ioconfig/jobs/merge_text.h"
#include "ioconfig/jobs/merge_transfer.h"
#include "ioconfig/jobs/system_copy.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/version_compare.h"

namespace ioconfig {
namespace {

// Base of this file's trace ids; the statements use kTrace + 1 to kTrace + 11.
constexpr unsigned kTrace = 106000;
using configdb::IntToStr;

// The column order fixes the indexes ReadMergeUnitRow reads; callers append their own WHERE
// clause.
const char* const kUnitColumns =
    "SELECT UnitID, UnitType, ESN, Description, Version, IsBase, CanBeSAF, FirmwareName, FirmwareVersion, RadioPower, "
    "ScriptSupport, CreatedBy, IsHost, W2sID, IsTemplate, ParentID FROM TempBaseUnit ";

// One TempBaseUnit row: flags as ints, and the nullable numbers as text.
struct MergeUnitRecord {
  int unitId = 0;
  CString unitType, esn, description, version;
  int isBase = 0, canBeSaf = 0;
  CString firmwareName, firmwareVersion;
  CString radioPower, scriptSupport, createdBy;
  int isHost = 0;
  CString w2sId;
  int isTemplate = 0;
  CString parentId;
};

// Reads a unit row and gives its firmware label. Nullable numbers are kept
// as their text so that NULL goes back as NULL.
CString ReadMergeUnitRow(const configdb::SqlRows& q, MergeUnitRecord& r) {
  r.unitId = q.Int(0);
  r.unitType = q.Text(1);
  r.esn = q.Text(2);
  r.description = q.Text(3);
  r.version = q.Text(4);
  r.isBase = q.Int(5);
  r.canBeSaf = q.Int(6);
  r.firmwareName = q.Text(7);
  r.firmwareVersion = q.Text(8);
  r.radioPower = q.Text(9);
  r.scriptSupport = q.Text(10);
  r.createdBy = q.Text(11);
  r.isHost = q.Int(12);
  r.w2sId = q.Text(13);
  r.isTemplate = q.Int(14);
  // The base has no parent (NULL, as the route planner reads it).
  r.parentId = r.isBase != 0 ? CString() : q.Text(15);
  return FirmwareLabel(r.firmwareName, r.firmwareVersion);
}

// Runs kUnitColumns plus the caller's WHERE clause and pairs each row with its firmware label.
// *prepared tells the caller whether the statement could be prepared, which an empty result alone
// cannot show.
std::vector<std::pair<MergeUnitRecord, CString>> ReadUnits(sqlite3* db, const CString& where,
                                                           const configdb::SqlParams& params, bool* prepared) {
  std::vector<std::pair<MergeUnitRecord, CString>> units;
  configdb::SqlRows q(db, kUnitColumns + where, kTrace + 1, params);
  *prepared = q.Prepared();
  while (q.Next()) {
    MergeUnitRecord r;
    const CString label = ReadMergeUnitRow(q, r);
    units.emplace_back(r, label);
  }
  return units;
}

// Every value bound: ESNs such as "0123" and versions such as "1.10" keep
// their text, NULL stays NULL.
int InsertUnit(sqlite3* db, int newId, int systemId, const MergeUnitRecord& identity, const CString& name,
               const CString& version, const CString& parent, const MergeUnitRecord& rest) {
  // identity supplies the type and ESN, and rest supplies every flag and firmware column, so a
  // subsidiary unit can be inserted under the reference name and version. NULLIF turns an empty
  // parent, radio power, script support, creator or W2sID into NULL.
  return configdb::SqlExec(
      db,
      "INSERT INTO TempBaseUnit (UnitID, SystemID, UnitType, ESN, Description, Version, IsBase, ParentID, CanBeSAF, "
      "FirmwareName, FirmwareVersion, RadioPower, ScriptSupport, CreatedBy, IsHost, W2sID, IsTemplate) VALUES (?, ?, "
      "?, ?, ?, ?, ?, NULLIF(?, ''), ?, ?, ?, NULLIF(?, ''), NULLIF(?, ''), NULLIF(?, ''), ?, NULLIF(?, ''), ?)",
      kTrace + 2,
      {IntToStr(newId), IntToStr(systemId), identity.unitType, identity.esn, name, version, IntToStr(rest.isBase),
       parent, IntToStr(rest.canBeSaf), rest.firmwareName, rest.firmwareVersion, rest.radioPower, rest.scriptSupport,
       rest.createdBy, IntToStr(rest.isHost), rest.w2sId, IntToStr(rest.isTemplate)});
}

// Report time stamp as year-month-day and clock time, 19 characters in the 32-byte buffer.
CString Stamp() {
  const std::tm local = platform::LocalTime(platform::GetClock().Now() - 1);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Each line already ends with CRLF; the block closes with the count line and a blank line.
CString Section(const CString& title, const std::vector<CString>& lines, const CString& countLine) {
  CString text = title + "\r\n" + "\r\n" + ReportHeading() + "\r\n" + ReportRule() + "\r\n";
  for (const CString& line : lines) text += line;
  return text + "\r\n" + countLine + "\r\n" + "\r\n";
}

// One merge run, entered only through Run. The unit passes rely on n_ and name_, which Run sets
// first, and they all share session_, whose error count decides between commit and rollback.
class Merge {
public:
  Merge(sqlite3* db, sqlite3* catalogue, const MergeRequest& request, MergeServices& services)
      : db_(db), session_(db, catalogue), q_(request), services_(services) {}

  MergeOutcome Run(const std::string& programFolder);

private:
  void ReferenceUnits();
  void ExtraUnits();
  void UnmergedUnits();
  bool Route();

  sqlite3* db_;
  MergeSession session_;
  const MergeRequest& q_;
  MergeServices& services_;
  // Id of the merged system, one above the highest existing SystemID.
  int n_ = 0;
  CString name_;
  CString report_;
  // Report lines that Run sorts and sections after the unit passes.
  std::vector<CString> changed_, unchanged_, imported_;
};

// Each reference unit gets a new id and is matched to a subsidiary unit: the Base by description,
// any other unit by ESN. A match with a usable subsidiary firmware version is inserted with the
// subsidiary's identity and settings, under the reference name and version, and its cards are
// reconciled. No match, or an unusable version, inserts the reference unit and its cards instead.
void Merge::ReferenceUnits() {
  bool prepared = false;
  const auto units = ReadUnits(db_, "WHERE SystemID = ?", {IntToStr(q_.referenceId)}, &prepared);
  if (!prepared) session_.AddErrors(1);
  // Copied by value, so the firmware defaults set below stay local to this pass.
  for (auto [r, refLabel] : units) {
    const int u = session_.NextUnitId();
    bool changed = false;
    bool cardsChanged = false;
    CString text;
    CString comment;
    services_.StepProgress();
    std::vector<std::pair<MergeUnitRecord, CString>> match;
    bool found = false;
    if (r.description == "Base") {
      services_.SetStatus("Merging Base ");
      match = ReadUnits(db_, "WHERE SystemID = ? AND Description = 'Base'", {IntToStr(q_.subsidiaryId)}, &found);
    } else {
      services_.SetStatus("Merging Unit " + r.esn);
      match = ReadUnits(db_, "WHERE SystemID = ? AND ESN = ?", {IntToStr(q_.subsidiaryId), r.esn}, &found);
    }
    // A statement that could not be prepared counts as an error and skips the unit.
    if (!found) {
      session_.AddErrors(1);
      continue;
    }
    bool fromReference = match.empty();
    if (!match.empty()) {
      auto& [s, subLabel] = match.front();
      if (r.unitType != s.unitType) {
        AppendSentence(comment, "Unit type mismatch");
        changed = true;
      }
      if (r.esn != s.esn) {
        // Only the Base, matched by description, can reach this with a different ESN.
        AppendSentence(comment, "Replaces Unit " + r.esn);
        changed = true;
      }
      if (r.firmwareName.IsEmpty()) {
        // Also used in the firmware name comparison below; it reaches the database only when the
        // reference unit itself is inserted.
        r.firmwareName = "Undefined";
        refLabel = ReportCell("Undefined FW");
      }
      // No usable subsidiary version: the report row shows undefined firmware, and the unit falls
      // back to the reference copy.
      if (s.firmwareVersion == "0.00" || s.firmwareVersion.IsEmpty()) {
        text = "Unit " + s.esn + "\t" + refLabel + "\t" + "Undefined FW      \t" + refLabel + "\t" + comment +
               "Unit details unavailable from Subsidiary system.\r\n";
        changed = true;
        fromReference = true;
      } else {
        if (r.firmwareName != s.firmwareName) {
          AppendSentence(comment, "Firmware mismatch");
          changed = true;
        }
        if (s.isHost == 0) {
          const CString latest = FirmwareVersionBound(session_.Catalogue(), s.firmwareName, true);
          const int order = platform::CompareVersions(s.firmwareVersion.str(), latest.str());
          // An empty catalogue bound, or a version above it, counts as unsupported; a version
          // below it counts as out of date; an equal version adds nothing.
          if (latest.IsEmpty() || order > 0) {
            AppendSentence(comment, "Subsidiary Firmware is not fully supported by Corvane");
          } else if (order < 0) {
            AppendSentence(comment, "Subsidiary Firmware is not up to date: latest v" + latest);
          }
        }
        // The subsidiary's parent is used only with kMergeHonourSubRoute set.
        const CString parent = (q_.options & kMergeHonourSubRoute) != 0 ? s.parentId : r.parentId;
        session_.AddErrors(InsertUnit(db_, u, n_, s, r.description, r.version, parent, s));
        text = "Unit " + s.esn + "\t" + refLabel + "\t" + subLabel + "\t" + subLabel + "\t" + comment + "\r\n";
        session_.AddErrors(ReconcileCards(session_, r.unitId, s.unitId, u, text, r.isHost != 0, cardsChanged));
      }
    } else {
      changed = true;
      text = "Unit " + r.esn + "\t" + refLabel + "\t" + ReportCell("---") + "\t" + refLabel +
             "\tDoes not exist in the subsidiary system\r\n";
    }
    // Reached both for a missing match and for unusable subsidiary firmware; subUnitId -1 makes
    // ReconcileCards copy the reference cards unchanged.
    if (fromReference) {
      session_.AddErrors(InsertUnit(db_, u, n_, r, r.description, r.version, r.parentId, r));
      session_.AddErrors(ReconcileCards(session_, r.unitId, -1, u, text, r.isHost != 0, cardsChanged));
    }
    (changed || cardsChanged ? changed_ : unchanged_).push_back(text);
  }
  services_.StepProgress();
}

// Imports subsidiary units whose ESN the reference lacks. ESN IS NOT NULL in the subquery stops
// NOT IN from turning NULL for every row when some reference unit has no ESN. Subsidiary units
// without an ESN are never selected. Templates are skipped, as is a host or base when the merged
// system already has one.
void Merge::ExtraUnits() {
  bool prepared = false;
  const auto units = ReadUnits(db_,
                               "WHERE ESN NOT IN (SELECT ESN FROM TempBaseUnit WHERE SystemID = ? AND ESN IS NOT NULL) "
                               "AND SystemID = ? ORDER BY ESN",
                               {IntToStr(q_.referenceId), IntToStr(q_.subsidiaryId)}, &prepared);
  if (!prepared) session_.AddErrors(1);
  for (auto [s, subLabel] : units) {
    services_.StepProgress();
    if (s.isTemplate != 0) continue;
    if (s.isHost != 0 &&
        configdb::SqlQueryInt(db_, "SELECT COUNT(*) FROM TempBaseUnit WHERE IsHost = 1 AND SystemID = ?", kTrace + 3,
                              {IntToStr(n_)}) > 0)
      continue;
    if (s.isBase != 0 &&
        configdb::SqlQueryInt(db_, "SELECT COUNT(*) FROM TempBaseUnit WHERE IsBase = 1 AND SystemID = ?", kTrace + 4,
                              {IntToStr(n_)}) > 0)
      continue;
    const int u = session_.NextUnitId();
    services_.SetStatus("Adding Unit " + s.esn);
    CString name = s.description;
    // Renamed with NextSubUnitName until no unit of the merged system has the name.
    while (configdb::SqlQueryInt(db_, "SELECT COUNT(*) FROM TempBaseUnit WHERE SystemID = ? AND Description = ?",
                                 kTrace + 5, {IntToStr(n_), name}) > 0) {
      name = NextSubUnitName(name);
    }
    // With kMergeRouteSubsViaBase, every imported unit gets parent id "0".
    if ((q_.options & kMergeRouteSubsViaBase) != 0) s.parentId = "0";
    CString text = "Unit " + s.esn + "\t" + ReportCell("---") + "\t" + subLabel + "\t" + subLabel +
                   "\tDoes not exist in the reference system\r\n";
    session_.AddErrors(InsertUnit(db_, u, n_, s, name, s.version, s.parentId, s));
    bool cardsChanged = false;
    // With refUnitId -1 and a typed subsidiary card 0, the card 0 types differ, so the whole
    // subsidiary card set is copied.
    session_.AddErrors(ReconcileCards(session_, -1, s.unitId, u, text, s.isHost != 0, cardsChanged));
    imported_.push_back(text);
  }
  services_.StepProgress();
}

// Lists the subsidiary units whose ESN is still absent from the merged system, each with its
// subsidiary cards; it writes only to the report.
void Merge::UnmergedUnits() {
  services_.SetStatus("Finding Unmerged units......");
  bool prepared = false;
  const auto units = ReadUnits(db_,
                               "WHERE ESN NOT IN (SELECT ESN FROM TempBaseUnit WHERE SystemID = ? AND ESN IS NOT NULL) "
                               "AND SystemID = ? ORDER BY ESN",
                               {IntToStr(n_), IntToStr(q_.subsidiaryId)}, &prepared);
  if (!prepared) session_.AddErrors(1);
  if (!units.empty()) {
    report_ += "Units not merged into '" + name_ + "':\r\n\r\n" + ReportHeading() + "\r\n" + ReportRule() + "\r\n";
    for (const auto& [s, label] : units) {
      CString firmware = s.firmwareName;
      // A fixed word is removed from the firmware name for the report cell.
      firmware.Replace("Tavix", "");
      report_ += "Unit " + s.esn + "\t" + ReportCell("---") + "\t" + ReportCell(firmware + " V" + s.firmwareVersion) +
                 "\t" + ReportCell("---") + "\tDoes not exist in the reference system\r\n";
      CardTable empty, cards;
      const int count = LoadUnitCards(session_, s.unitId, cards);
      // Counts of 0 for the empty reference and result tables turn their cells into dashes, so
      // only the subsidiary column lists cards.
      AppendCardRows(empty, cards, empty, 0, count, 0, report_);
    }
    report_ += CString::Printf("\r\n%d Units were not merged\r\n\r\n", static_cast<int>(units.size()));
  }
  services_.StepProgress();
}

// Parses the routing text. Its leading number is the conflict count, and "conflicts!" opens the
// conflict rows. "Non-conflicts=" gives the count of matching units, followed by '!' and their
// rows, and "Cycle:" gives the new cycle, with the old one after '|'. Example: "2 conflicts!...
// Non-conflicts=3!... Cycle:40|45" writes both sections and "Route Cycle = 40 (was 45) seconds".
// Text missing either marker counts as an error.
bool Merge::Route() {
  services_.SetStatus("Merging route......");
  const std::string text = services_.RouteMergedSystem(n_, q_.referenceId, q_.subsidiaryId, q_.options).str();
  const std::size_t p1 = text.find("conflicts!");
  const std::size_t p2 = text.find("Non-conflicts=");
  if (p1 == std::string::npos || p2 == std::string::npos) {
    session_.AddErrors(1);
    return false;
  }
  // 14 is the length of "Non-conflicts=", so the count is read right after the marker.
  const int m = std::atoi(text.c_str() + p2 + 14);
  const std::size_t p3 = text.find('!', p2 + 14);
  const std::size_t p4 = text.find("Cycle:", p2);
  if (m != 0 && p3 != std::string::npos && p4 != std::string::npos && p4 > p3) {
    report_ += "Units Routed without changes while merging into '" + name_ + "':\r\n\r\n" + ReportHeading() +
               "\r\n" + ReportRule() + "\r\n" + CString(text.substr(p3 + 1, p4 - p3 - 1)) + "\r\n" +
               CString::Printf("%d Units were merged with matching routing\r\n\r\n", m);
  }
  const int c = std::atoi(text.c_str());
  // 10 is the length of "conflicts!"; the section is written only when text sits between it and
  // "Non-conflicts=".
  if (c != 0 && p2 > p1 + 10) {
    report_ += "Conflicting or modified Routing of Units merged into '" + name_ + "':\r\n\r\n" + ReportHeading() +
               "\r\n" + ReportRule() + "\r\n" + CString(text.substr(p1 + 10, p2 - p1 - 10)) + "\r\n" +
               CString::Printf("%d Units with Conflicting or Modified Routing during merge\r\n\r\n", c);
  }
  if (p4 != std::string::npos) {
    const int now = std::atoi(text.c_str() + p4 + 6);
    const std::size_t bar = text.find('|', p4);
    // Without '|', the old cycle equals the new one and no "(was ...)" is added.
    const int was = bar != std::string::npos ? std::atoi(text.c_str() + bar + 1) : now;
    report_ += CString::Printf("Route Cycle = %d", now);
    if (was != now) report_ += CString::Printf(" (was %d)", was);
    report_ += " seconds\r\n";
  }
  services_.StepProgress();
  return true;
}

// Runs in this order: new id and name, report header, work tables, one transaction for all writes,
// report sections, routing and mappings, commit or rollback, then cleanup and the report file.
MergeOutcome Merge::Run(const std::string& programFolder) {
  MergeOutcome outcome;
  // MAX(SystemID) + 1 gives the merged system an id above every existing one.
  n_ = configdb::SqlQueryInt(db_, "SELECT MAX(SystemID) FROM TempSystems", kTrace + 6) + 1;
  name_ = MergedSystemName(db_, q_.referenceName);
  outcome.name = name_;
  outcome.mergedId = n_;
  report_ = "Merging Tavix Systems   " + Stamp() + "\r\n" + "     Original System : '" + q_.referenceName + "' : " +
            configdb::GetSystemModifyStamp(db_, q_.referenceName) + "\r\n" + "   Subsidiary System : '" +
            q_.subsidiaryName + "' : " + configdb::GetSystemModifyStamp(db_, q_.subsidiaryName) + "\r\n" +
            "       Merged System : '" + name_ + "'\r\n" + "             Options :  " + MergeOptionsText(q_.options) +
            "\r\n\r\n";

  // Work tables left from an earlier run are dropped first, so the CREATE TABLE IF NOT EXISTS
  // statements below start them empty.
  for (const char* table : {"LINK_IOID", "LINK_IOParamID", "MERGE_Cards", "MERGE_CardIO", "MERGE_CardParam"}) {
    configdb::SqlExec(db_, CString("DROP TABLE IF EXISTS MemDB.") + table, kTrace + 7);
  }
  // A merge that could not open its own transaction would write into
  // whatever is open: it does nothing instead.
  const bool began = configdb::SqlExec(db_, "BEGIN TRANSACTION", kTrace + 8) == 0;
  if (!began) session_.AddErrors(1);
  if (began) {
    session_.StartIds();
    configdb::AddIoLookupIndexes(db_);
    // The cards of each unit and the subsidiary's unit of each ESN are read once per unit.
    configdb::AddRouteLookupIndexes(db_);
    // The new system row copies the subsidiary's playback and last-programmed columns under the
    // new id and name and the requested bus type.
    session_.Exec("INSERT INTO TempSystems (SystemID, SystemName, BusType, LastModifyTime, Playback, SystemTypeID, "
                  "LastProgSysName, LastProgSysLMT, LastProgDateTime, LastProgHostEsn) SELECT ?, ?, ?, "
                  "datetime('now'), Playback, SystemTypeID, LastProgSysName, LastProgSysLMT, LastProgDateTime, "
                  "LastProgHostEsn FROM TempSystems WHERE SystemID = ?",
                  {IntToStr(n_), name_, q_.busType, IntToStr(q_.subsidiaryId)});
    // The LINK tables map each source I/O and parameter id to its copy; the later steps use
    // LINK_IOID to carry playback and parameter targets over.
    session_.Exec("CREATE TABLE IF NOT EXISTS MemDB.LINK_IOID (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                  "DestIOID INTEGER, SrcIOID INTEGER)");
    session_.Exec("CREATE TABLE IF NOT EXISTS MemDB.LINK_IOParamID (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                  "DestIOParamID INTEGER, SrcIOParamID INTEGER)");
    // The cards' decisions, then their new I/Os and parameters with their ids,
    // copied for the whole system at once. Copied values keep their types:
    // the columns have none.
    session_.Exec("CREATE TABLE IF NOT EXISTS MemDB.MERGE_Cards (Seq INTEGER PRIMARY KEY, SrcUnitID INTEGER, "
                  "SrcCardID INTEGER, FromReference INTEGER, DestUnitID INTEGER, DestCardID INTEGER, VariantChanged "
                  "INTEGER, VariantType, VariantVersion)");
    session_.Exec("CREATE TABLE IF NOT EXISTS MemDB.MERGE_CardIO (DestIOID INTEGER PRIMARY KEY, Seq INTEGER, Added "
                  "INTEGER, SrcIOID, IONumber, IOName, IOType, Description, Version, AllowRename, Dropped INTEGER "
                  "DEFAULT 0)");
    session_.Exec("CREATE TABLE IF NOT EXISTS MemDB.MERGE_CardParam (DestIOParamID INTEGER PRIMARY KEY, DestIOID "
                  "INTEGER, Added INTEGER, SrcIOParamID, ParamName, DataType, Access, Storage, Value, Description, "
                  "TargetIOID, TargetIOParam)");
    session_.AddErrors(CopySystemTemplates(db_, "", "", q_.referenceId, n_));
    ReferenceUnits();
    // Extra units are imported only with kMergeAddSubUnits and only when the reference pass had no
    // error; the recorded cards' I/Os are copied only after both passes.
    if (session_.Errors() == 0 && (q_.options & kMergeAddSubUnits) != 0) ExtraUnits();
    if (session_.Errors() == 0) session_.AddErrors(session_.CopyRecordedCards());
  }
  // Also reached after a failed BEGIN, where the error is already counted, so nothing below runs.
  if (session_.Errors() == 0) {
    if (!unchanged_.empty()) {
      SortTextLines(unchanged_);
      report_ += Section("Non-Conflicting Units merged into '" + name_ + "':", unchanged_,
                         CString::Printf("%d Non-Conflicting Units were merged", static_cast<int>(unchanged_.size())));
    }
    if (!changed_.empty()) {
      SortTextLines(changed_);
      report_ += Section("Conflicting Units merged into '" + name_ + "':", changed_,
                         CString::Printf("%d Conflicting Units were merged", static_cast<int>(changed_.size())));
    }
    if (!imported_.empty()) {
      SortTextLines(imported_);
      report_ += Section("Importing Extra Units from subsidiary into '" + name_ + "':", imported_,
                         CString::Printf("%d Units were Imported from subsidiary", static_cast<int>(imported_.size())));
    }
    // Runs after the extra units, so it lists only subsidiary units the merged system still lacks.
    UnmergedUnits();
    if (Route()) {
      services_.SetStatus("Merging mappings......");
      session_.AddErrors(session_.MergeMappings(n_, q_.referenceId, q_.busType));
      // Playback rows of copied I/Os are duplicated under their new ids, in address order.
      session_.Exec("INSERT INTO TempPlayback (IOID, Addr) SELECT DestIOID, Addr FROM TempPlayback JOIN "
                    "MemDB.LINK_IOID ON TempPlayback.IOID = MemDB.LINK_IOID.SrcIOID ORDER BY TempPlayback.Addr");
      // Parameters of copied I/Os that point at another I/O are repointed at that I/O's copy.
      session_.Exec("UPDATE TempIOParams SET TargetIOID = (SELECT DestIOID FROM MemDB.LINK_IOID WHERE TargetIOID = "
                    "SrcIOID) WHERE IOID IN (SELECT DestIOID FROM MemDB.LINK_IOID) AND TargetIOID > 0");
      configdb::RemapScriptTargets(db_);
      services_.StepProgress();
      session_.AddErrors(CopySystemHost(db_, "", "", q_.referenceId, n_));
      session_.AddErrors(CopySystemRadioSettings(db_, "", "", q_.referenceId, n_));
      services_.StepProgress();
      services_.SetStatus("Ending......");
    }
  }
  // A failed commit also counts as an error and leads to the rollback below.
  if (began && session_.Errors() == 0 && configdb::SqlExec(db_, "COMMIT TRANSACTION", kTrace + 9) != 0) {
    session_.AddErrors(1);
  }
  if (session_.Errors() != 0) {
    // Rolls back only while a transaction is still open, which is when sqlite3_get_autocommit
    // returns 0.
    if (began && !sqlite3_get_autocommit(db_)) configdb::SqlExec(db_, "ROLLBACK TRANSACTION", kTrace + 10);
    services_.ShowMessage("Merge failed. No change committed in database", "Merge failed",
                          platform::kMbOk | platform::kMbIconError);
  } else {
    outcome.committed = true;
    outcome.report = report_;
    // Orphan cleanup runs after the commit, outside the merge transaction.
    configdb::DeleteOrphanIOs(db_);
    configdb::DeleteOrphanRows(db_, session_.Catalogue());
    // The name comes from the user's system name: it stays a plain file name inside the folder.
    const std::string path =
        platform::JoinInside(programFolder, platform::MakeFileNameSafe("MergeReport_" + name_.str() + ".txt"));
    // reportPath stays empty when no path could be made inside the folder or the write failed; the
    // merge stays committed either way.
    if (!path.empty() && platform::WriteFileAtomic(path, report_.str())) outcome.reportPath = path;
  }
  // The work tables are dropped on success and on failure alike.
  for (const char* table : {"LINK_IOID", "LINK_IOParamID", "MERGE_Cards", "MERGE_CardIO", "MERGE_CardParam"}) {
    configdb::SqlExec(db_, CString("DROP TABLE IF EXISTS MemDB.") + table, kTrace + 11);
  }
  return outcome;
}

}  // namespace

// Default for services run without a job: a platform message box.
void MergeServices::ShowMessage(const CString& text, const CString& caption, unsigned style) {
  platform::ShowMessageBox(text.str(), caption.str(), style);
}

// Calls ShowResult and then SaveMergedSystem, only for a committed merge.
MergeOutcome MergeSystems(sqlite3* db, sqlite3* catalogue, const MergeRequest& request, MergeServices& services,
                          const std::string& programFolder) {
  MergeOutcome outcome;
  {
    // A merge runs the same few texts for every unit and card. The kept
    // statements go before the result is shown and saved, which may close
    // and open connections.
    configdb::StatementReuse reuseUser(db), reuseCatalogue(catalogue);
    outcome = Merge(db, catalogue, request, services).Run(programFolder);
  }
  if (outcome.committed) {
    services.ShowResult(outcome.reportPath);
    services.SaveMergedSystem(outcome.mergedId);
  }
  return outcome;
}

}  // namespace ioconfig
