// Perform AutoMap (automap_perform.h).
#include "ioconfig/mapping/automap/automap_perform.h"

#include <sqlite3.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/mapping/automap/automap_store.h"
#include "ioconfig/mapping/working_copy_change.h"
#include "platform/message_box.h"

namespace ioconfig {

namespace {

constexpr unsigned kTrace = 27400;

// One prepared statement, finalized on leaving.
class Prepared {
public:
  // When preparing fails the statement stays null, which the caller checks before placing
  // anything.
  Prepared(sqlite3* db, const char* sql) { configdb::SqlPrepare(db, sql, -1, kTrace + 1, &stmt_, nullptr, 'X'); }
  ~Prepared() { sqlite3_finalize(stmt_); }
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;
  sqlite3_stmt* get() const { return stmt_; }

private:
  sqlite3_stmt* stmt_ = nullptr;
};

struct ParamRow {
  int param;
  int io;
  int group;
};

// What placing needs of the system, read once: its grouped parameters in
// placing order (unit, card, I/O, name), the outputs that are direct-link
// targets and the I/Os that hold one, and each serial array's size in bytes.
struct SystemParams {
  std::vector<ParamRow> rows;
  std::unordered_set<int> targets;
  std::unordered_set<int> targetIos;
  std::unordered_map<int, int> sizes;
  // Stays true only while each of the three queries below has run to SQLITE_DONE.
  bool read = true;

  explicit SystemParams(sqlite3* scratch) {
    configdb::SqlRows params(scratch,
                             "SELECT IOParamID, IOID, AutoMapGroup FROM IOParamsAuto_View WHERE AutoMapGroup IS NOT "
                             "NULL ORDER BY ESN, CardNumber, IONumber, ParamName",
                             kTrace + 2);
    while (params.Next()) rows.push_back({params.Int(0), params.Int(1), params.Int(2)});
    read = params.LastStep() == SQLITE_DONE;
    configdb::SqlRows links(scratch,
                            "SELECT ToIOParamID, (SELECT IOID FROM main.TempIOParams WHERE IOParamID = ToIOParamID) FROM "
                            "main.TempDirectMapping WHERE ToIOParamID IS NOT NULL",
                            kTrace + 3);
    while (links.Next()) {
      targets.insert(links.Int(0));
      // A target whose parameter has no TempIOParams row yields a NULL IOID and marks no I/O.
      if (!links.IsNull(1)) targetIos.insert(links.Int(1));
    }
    read = read && links.LastStep() == SQLITE_DONE;
    configdb::SqlRows sizeRows(scratch, "SELECT IOID, Value FROM main.TempIOParams WHERE ParamName = 'size'", kTrace + 4);
    while (sizeRows.Next()) sizes.emplace(sizeRows.Int(0), sizeRows.Int(1));
    read = read && sizeRows.LastStep() == SQLITE_DONE;
  }
};

// Which parameters one pass places: all of them, only those of I/Os without a direct-link target,
// or only those of I/Os with one.
enum class TargetIos { kAny, kWithout, kOnly };

// Gives the group's parameters their addresses from `addr` on while they fit
// below `limit`. Each parameter gets room of its own: one-bit or byte data
// in a word range take a word each, as the planner reserved.
bool PlaceGroup(const SystemParams& system, const AutoMapGroupRecord& g, TargetIos which, int limit, int& addr,
                sqlite3_stmt* setAddress) {
  const std::vector<int> members = g.MemberIds();
  // Whether the group is a 'desired' group is judged by its name holding "Desired", case
  // sensitive.
  const bool desired = g.name.Find("Desired") >= 0;
  const bool words = g.rangeKind >= 2;
  for (const ParamRow& row : system.rows) {
    if (std::find(members.begin(), members.end(), row.group) == members.end()) continue;
    // 'desired' outputs that a direct link drives get no address at all.
    if (desired && system.targets.count(row.param) != 0) continue;
    const bool targetIo = system.targetIos.count(row.io) != 0;
    if ((which == TargetIos::kWithout && targetIo) || (which == TargetIos::kOnly && !targetIo)) continue;
    // Running out of range is not a failure: the remaining parameters keep address 0 and so get no
    // mapping.
    if (addr > limit) return true;
    sqlite3_bind_int(setAddress, 1, addr);
    sqlite3_bind_int(setAddress, 2, row.param);
    const int rc = configdb::SqlStep(setAddress, kTrace + 5, 'x');
    // Resetting after each step lets the one statement be bound again for the next parameter.
    sqlite3_reset(setAddress);
    if (rc != SQLITE_DONE) return false;
    if (g.dataBits < 0) {
      const auto size = system.sizes.find(row.io);
      const int bytes = size == system.sizes.end() ? 0 : size->second;
      // Serial arrays take whole words: 5 bytes give 3 words, which advance a word range by 3 and
      // a bit range by 48.
      addr += (bytes + 1) / 2 * (words ? 1 : 16);
    } else {
      // In a word range a 32-bit value advances by 2 and a 1-bit value by 1; in a bit range every
      // bit takes one address.
      addr += words ? (g.dataBits + 15) / 16 : g.dataBits;
    }
  }
  return true;
}

}  // namespace

CString ComposeAutoMapWarning(const AutoMapGroupTable& table, const AutoMapRanges& ranges) {
  CString text;
  // Returns "" when the system had no mappings and the planner reported no problem, so no question
  // is asked.
  if (table.hadMappings) text += "Please be aware that the AutoMap process will erase all previous mapping. \n\n";
  const int problems = table.problems;
  if (problems != 0) {
    text += "Some user AutoMap settings are not workable:\n\n";
    if (problems & (kProblemPartialFit | kProblemNoFit)) text += "Address space exceeded !\n";
    if (problems & kProblemNoFit) text += " - some parameters cannot be mapped\n";
    if (problems & kProblemPartialFit) {
      // The low byte of the problem word is the 1-based list position of the group that only
      // partly fits.
      const int position = problems & 0xFF;
      CString name = position >= 1 && position <= table.Count() ? table.groups[position - 1].display : CString();
      // Repeats until no double space is left, so "DO  Desired" reads "DO Desired".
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
  // The settings are written only for a built table, in the same transaction as the addresses.
  if (table.Built()) StoreAutoMapSettings(change, "UserDB.", systemId, table);
  // All old addresses are cleared first, so every parameter this run does not place ends at 0 and
  // is not mapped.
  change.Exec("UPDATE main.TempIOParams SET AutoAddress = 0 WHERE AutoAddress <> 0");
  {
    const SystemParams system(db.scratch);
    Prepared setAddress(db.scratch, "UPDATE main.TempIOParams SET AutoAddress = ?1 WHERE IOParamID = ?2");
    change.Step(system.read && setAddress.get() != nullptr);
    for (const AutoMapGroupRecord& g : table.groups) {
      // After the first failed step nothing more is placed, and Finish reports the failure.
      if (change.Failed()) break;
      // Groups out of use and byte kinds are skipped.
      if (!g.enabled || !IsOfferedAutoMapKind(g.rangeKind)) continue;
      // The ceiling is the top of the group's native block: 10000 for Bit Write, 20000 for Bit
      // Read, 50000 for Word Write and 60000 for Word Read.
      const int limit = (g.rangeKind + 1) * 10000;
      // Word Read is numbered from 30001 and lies from native 50001.
      int addr = g.plannedStart + (g.rangeKind == 5 ? 20000 : 0);
      // Outputs other than 'desired': those of I/Os a direct link drives after the others.
      const bool targetsLast = g.name.Find("Desired") < 0 && g.name.Find("DOut") >= 0;
      change.Step(PlaceGroup(system, g, targetsLast ? TargetIos::kWithout : TargetIos::kAny, limit, addr,
                             setAddress.get()));
      // Both passes share `addr`, so the second continues where the first stopped.
      if (targetsLast) change.Step(PlaceGroup(system, g, TargetIos::kOnly, limit, addr, setAddress.get()));
    }
  }
  // Playback rows and old mappings of the system's I/Os are removed before the new map goes in.
  change.Exec("DELETE FROM UserDB.TempPlayback WHERE IOID IN (SELECT IOID FROM main.TempIOs)");
  change.Exec("DELETE FROM UserDB.TempMODBUSMap WHERE IOParamID IN (SELECT IOParamID FROM main.TempIOParams)");
  // Only parameters that received an address are mapped, in ascending address order.
  change.Exec(
      "INSERT INTO UserDB.TempMODBUSMap (IOParamID, Access, ADDR) SELECT IOParamID, Access, AutoAddress FROM "
      "main.TempIOParams WHERE AutoAddress > 0 ORDER BY AutoAddress");
  return change.Finish(kAutoMapFailedText);
}

AutoMapRun PerformAutoMap(const Connections& db, int systemId, AutoMapGroupTable& table, const AutoMapRanges& ranges,
                          const std::function<void()>& started) {
  int total = 0;
  for (const AutoMapGroupRecord& g : table.groups) {
    // Only groups in use count, by their counted parameters.
    if (g.enabled) total += g.numIos;
  }
  // With nothing to place the user is asked, with No as the default. Declining leaves everything
  // untouched.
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
  // The callback runs only after every question has been answered yes, just before anything is
  // written.
  if (started) started();
  if (!WriteAutoMapLayout(db, systemId, table)) return AutoMapRun::kFailed;
  // The next warning no longer mentions erasing earlier mappings, since this run has already
  // replaced them.
  table.hadMappings = false;
  platform::ShowMessageBox(kAutoMapCompletedText, kAutoMapCaption, platform::kMbOk);
  return AutoMapRun::kDone;
}

}  // namespace ioconfig
