/*
 * Runs AutoMap for a system. PerformAutoMap totals the I/Os of the groups taking part and asks the
 * user when there are none or when ComposeAutoMapWarning has something to report. It then stores
 * the settings and calls WriteAutoMapLayout. That function runs one WorkingCopyChange on the
 * scratch connection, using main.TempIOParams.AutoAddress as its working column. The column is
 * zeroed, filled group by group through PlaceRows over GroupQuery's ordered parameters, then
 * copied into UserDB.TempMODBUSMap.
 */
#include "ioconfig/mapping/automap_perform.h"

#include <sqlite3.h>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/mapping/automap_store.h"
#include "ioconfig/mapping/working_copy_change.h"
#include "platform/message_box.h"

namespace ioconfig {

namespace {

// Trace numbers for the SQL helpers: this base plus a small offset for each statement.
constexpr unsigned kTrace = 27400;

// One prepared statement, finalized on leaving.
class Prepared {
public:
  Prepared(sqlite3* db, const char* sql) { configdb::SqlPrepare(db, sql, -1, kTrace + 1, &stmt_, nullptr, 'X'); }
  ~Prepared() { sqlite3_finalize(stmt_); }
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;
  sqlite3_stmt* get() const { return stmt_; }

private:
  sqlite3_stmt* stmt_ = nullptr;
};

// The parameters of the group in placing order; an I/O filter ("IN", "NOT
// IN") keeps the I/Os that are, or are not, direct-link targets.
CString GroupQuery(const AutoMapGroupRecord& g, const char* ioFilter) {
  // Member ids are ORed together: ids 3 and 7 give "(AutoMapGroup = 3 OR AutoMapGroup = 7)". A
  // "Desired" group always excludes direct-link targets and ignores ioFilter.
  CString sql = "SELECT IOParamID, IOID FROM IOParamsAuto_View WHERE (";
  bool first = true;
  for (int id : g.MemberIds()) {
    sql += first ? "AutoMapGroup = " : " OR AutoMapGroup = ";
    sql += configdb::IntToStr(id);
    first = false;
  }
  sql += ")";
  if (g.name.Find("Desired") >= 0) {
    sql += " AND IOParamID NOT IN (SELECT ToIOParamID FROM main.TempDirectMapping WHERE ToIOParamID IS NOT NULL)";
  } else if (ioFilter != nullptr) {
    sql += CString(" AND IOID ") + ioFilter +
           " (SELECT IOID FROM main.TempIOParams WHERE IOParamID IN (SELECT ToIOParamID FROM main.TempDirectMapping))";
  }
  return sql + " ORDER BY ESN, CardNumber, IONumber, ParamName";
}

// Gives the group's parameters their addresses from `addr` on while they fit
// below `limit`; the next free address. Each parameter gets room of its own:
// one-bit or byte data in a word range take a word each.
bool PlaceRows(sqlite3* scratch, const CString& sql, const AutoMapGroupRecord& g, int limit, int& addr,
               sqlite3_stmt* setAddress, sqlite3_stmt* sizeOf) {
  // Range kinds 2 and above are word ranges; lower kinds count in bits.
  const bool words = g.rangeKind >= 2;
  configdb::SqlRows rows(scratch, sql, kTrace + 2);
  if (!rows.Prepared()) return false;
  while (rows.Next()) {
    // A parameter beyond the limit ends the group with success. It and the rows after it keep
    // AutoAddress 0 and are not mapped.
    if (addr > limit) return true;
    sqlite3_bind_int(setAddress, 1, addr);
    sqlite3_bind_int(setAddress, 2, rows.Int(0));
    const int rc = configdb::SqlStep(setAddress, kTrace + 3, 'x');
    sqlite3_reset(setAddress);
    if (rc != SQLITE_DONE) return false;
    // With no fixed size, the size comes from the I/O's 'size' parameter in bytes, rounded up to
    // words: 3 bytes give 2 addresses in a word range or 32 in a bit range.
    if (g.dataBits < 0) {
      sqlite3_bind_int(sizeOf, 1, rows.Int(1));
      int bytes = 0;
      if (sqlite3_step(sizeOf) == SQLITE_ROW) bytes = sqlite3_column_int(sizeOf, 0);
      sqlite3_reset(sizeOf);
      addr += (bytes + 1) / 2 * (words ? 1 : 16);
    } else {
      // With a fixed size, a word range takes whole words: 1 bit takes 1 and 32 bits take 2. A bit
      // range advances by the bit count.
      addr += words ? (g.dataBits + 15) / 16 : g.dataBits;
    }
  }
  // True only when the query ran to its end.
  return rows.LastStep() == SQLITE_DONE;
}

}  // namespace

CString ComposeAutoMapWarning(const AutoMapGroupTable& table, const AutoMapRanges& ranges) {
  CString text;
  // An empty result means nothing to warn about, and PerformAutoMap then asks nothing.
  if (table.hadMappings) text += "Please be aware that the AutoMap process will erase all previous mapping. \n\n";
  const int problems = table.problems;
  if (problems != 0) {
    text += "Some user AutoMap settings are not workable:\n\n";
    if (problems & (kProblemPartialFit | kProblemNoFit)) text += "Address space exceeded !\n";
    if (problems & kProblemNoFit) text += " - some parameters cannot be mapped\n";
    if (problems & kProblemPartialFit) {
      // The low byte of the problem word holds the 1-based position of the group that fits only
      // partly: position 3 names groups[2].
      const int position = problems & 0xFF;
      CString name = position >= 1 && position <= table.Count() ? table.groups[position - 1].display : CString();
      // Collapses runs of spaces in the display name to single spaces.
      while (name.Replace("  ", " ") > 0) {
      }
      text += " - " + name + "  only partially fits\n";
    }
    if (problems & kProblemSizeIgnored) text += "User Allocated Size ignored (smaller than Min Size)\n";
    if (problems & kProblemStartRaised) text += "User Start Address ignored (already passed address)\n";
    if (!HasDefaultAliases(ranges)) text += "\nSome problems may be due to your choice of modbus Aliasing.\n";
    text +=
        "\nPlease check that resulting Start and End addresses are suitable, \n or else modify your settings or "
        "re-order the parameters.\n\n";
  }
  return text;
}

bool WriteAutoMapLayout(const Connections& db, int systemId, const AutoMapGroupTable& table) {
  // The scratch connection sees the working copy as UserDB: the placing and
  // the rows it replaces are one transaction over both.
  WorkingCopyChange change(db.scratch, kTrace);
  // Every parameter starts at 0, so only the rows placed in this run pass the AutoAddress > 0
  // insert below.
  change.Exec("UPDATE main.TempIOParams SET AutoAddress = 0");
  {
    Prepared setAddress(db.scratch, "UPDATE main.TempIOParams SET AutoAddress = ?1 WHERE IOParamID = ?2");
    Prepared sizeOf(db.scratch, "SELECT Value FROM main.TempIOParams WHERE ParamName = 'size' AND IOID = ?1");
    // A failed prepare counts as a failed step of the change.
    change.Step(setAddress.get() != nullptr && sizeOf.get() != nullptr);
    for (const AutoMapGroupRecord& g : table.groups) {
      // Once a step has failed, the remaining groups are skipped.
      if (change.Failed()) break;
      if (!g.enabled || !IsOfferedAutoMapKind(g.rangeKind)) continue;
      // Each kind owns a block of 10000: kind 0 stops past 10000, kind 2 past 30000.
      const int limit = (g.rangeKind + 1) * 10000;
      // Word Read is numbered from 30001 and lies from native 50001.
      int addr = g.plannedStart + (g.rangeKind == 5 ? 20000 : 0);
      // A DOut group that is not "Desired" is placed in two passes from the same running address:
      // the outputs that are not direct-link targets first, then those that are.
      const bool outputsAfterTargets = g.name.Find("Desired") < 0 && g.name.Find("DOut") >= 0;
      if (!change.Step(PlaceRows(db.scratch, GroupQuery(g, outputsAfterTargets ? "NOT IN" : nullptr), g, limit, addr,
                                 setAddress.get(), sizeOf.get()))) {
        break;
      }
      // The outputs that are direct-link targets after the others.
      if (outputsAfterTargets) {
        change.Step(PlaceRows(db.scratch, GroupQuery(g, "IN"), g, limit, addr, setAddress.get(), sizeOf.get()));
      }
    }
  }
  const configdb::SqlParams system = {configdb::IntToStr(systemId)};
  // Playback rows of the I/Os in main.TempIOs and the map rows of their parameters are removed.
  // The placed rows are then inserted in address order, and the system is stamped modified.
  change.Exec("DELETE FROM UserDB.TempPlayback WHERE IOID IN (SELECT IOID FROM main.TempIOs)");
  change.Exec("DELETE FROM UserDB.TempMODBUSMap WHERE IOParamID IN (SELECT IOParamID FROM main.TempIOParams)");
  change.Exec(
      "INSERT INTO UserDB.TempMODBUSMap (IOParamID, Access, ADDR) SELECT IOParamID, Access, AutoAddress FROM "
      "main.TempIOParams WHERE AutoAddress > 0 ORDER BY AutoAddress");
  change.Exec("UPDATE UserDB.TempSystems SET LastModifyTime = datetime('now') WHERE SystemID = ?", system);
  // True when the whole change committed; otherwise kAutoMapFailedText is passed to Finish.
  return change.Finish(kAutoMapFailedText);
}

AutoMapRun PerformAutoMap(const Connections& db, int systemId, AutoMapGroupTable& table, const AutoMapRanges& ranges,
                          const std::function<void()>& started) {
  int total = 0;
  for (const AutoMapGroupRecord& g : table.groups) {
    if (g.enabled) total += g.numIos;
  }
  // With no I/Os taking part, the user is asked with No as the default; anything but Yes declines.
  if (total == 0 && platform::ShowMessageBox(kNothingToAutoMapText, kNothingToAutoMapCaption,
                                             platform::kMbYesNo | platform::kMbIconQuestion |
                                                 platform::kMbDefButton2) != platform::kIdYes) {
    return AutoMapRun::kDeclined;
  }
  CString warning = ComposeAutoMapWarning(table, ranges);
  if (!warning.IsEmpty()) {
    warning += "Do you want to perform AutoMap now?";
    if (platform::ShowMessageBox(warning.str(), kAutoMapWarningCaption,
                                 platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2) !=
        platform::kIdYes) {
      return AutoMapRun::kDeclined;
    }
  }
  if (started) started();
  // Settings are stored before the layout is written. When nothing is stored, an empty table
  // included, the run ends as kFailed before any mapping is touched.
  if (!StoreAutoMapSettings(db.user, systemId, table)) return AutoMapRun::kFailed;
  if (!WriteAutoMapLayout(db, systemId, table)) return AutoMapRun::kFailed;
  table.hadMappings = false;
  platform::ShowMessageBox(kAutoMapCompletedText, kAutoMapCaption, platform::kMbOk);
  return AutoMapRun::kDone;
}

}  // namespace ioconfig
