/*
 * Merges the routes of a reference system and a subsidiary system into a merged system and reports
 * the result as one text. RouteMergedSystem reads the route rows of each system in three passes.
 * It keys each unit by ESN into a record that holds one parent per pass. The merged pass writes
 * each parent and route group to TempBaseUnit and sorts every unit's line into conflicts or
 * non-conflicts. It then checks the route cycle against the planner's minimum.
 * ParseMergedRouteReport reads the text back, so the two must keep the same layout.
 */
#include "route/merged_routing.h"

#include <array>
#include <cstdlib>
#include <map>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "configdb/utilities/value_list.h"
#include "platform/message_box.h"
#include "route/route_planner.h"
#include "route/unit_queries.h"

namespace route {
namespace {

constexpr unsigned kTrace = 44500;
// The value list that numbers the parents met, "Base" first.
constexpr int kParentList = 1;
// Capacity given to the parent value list when it is initialised.
constexpr int kParentListCapacity = 256;

// Each pass indexes both the record arrays and the systems array, in this order.
enum Pass : int { kReference = 0, kSubsidiary = 1, kMerged = 2 };
enum RouteKind : int { kAbsent = 0, kToBase = 1, kThroughParent = 2 };

const char* const kFailed = "Route Failed!";

// A pass that has no row for a unit leaves its parent as "---" and its kind as kAbsent.
struct RouteMergeRecord {
  std::array<CString, 3> parent{"---", "---", "---"};
  std::array<int, 3> viaBase{};
  std::array<int, 3> kind{};
};

struct RouteRow {
  CString esn;
  CString parentEsn;
  int viaBase = 0;
};

// Rows come in RouteGroupNum order. The caller skips the pass when the statement did not prepare.
std::vector<RouteRow> ReadPass(sqlite3* db, int systemId, bool* prepared) {
  std::vector<RouteRow> rows;
  configdb::SqlRows q(db,
                      "SELECT ESN, ParentESN, ViaBase, RouteGroupNum FROM Route_View WHERE SystemID = ? AND "
                      "IsBase = 0 ORDER BY RouteGroupNum",
                      kTrace + 1, {configdb::IntToStr(systemId)});
  *prepared = q.Prepared();
  while (q.Next()) rows.push_back({q.Text(0), q.Text(1), q.Int(2)});
  return rows;
}

// Left-justified to 23 characters. A longer text is kept whole, so the columns shift.
CString Column(const CString& text) {
  CString column;
  column.Format("%-23s", text.GetString());
  return column;
}

// Empty when all three passes agree. Otherwise the merged parent is matched against the reference
// first and then the subsidiary.
CString RouteNote(const RouteMergeRecord& r) {
  const CString& merged = r.parent[kMerged];
  if (r.parent[kReference] == r.parent[kSubsidiary] && r.parent[kSubsidiary] == merged) return CString();
  if (merged == r.parent[kReference]) return "Route using reference";
  if (merged == r.parent[kSubsidiary]) return "Route using subsidiary";
  if (r.kind[kMerged] == kToBase) return "Route to Base";
  return CString();
}

// A conflict is a unit that both sources route through different parents, or one whose merged
// parent matches neither source.
bool IsConflict(const RouteMergeRecord& r) {
  const bool inBoth = r.kind[kReference] != kAbsent && r.kind[kSubsidiary] != kAbsent;
  if (inBoth && r.parent[kReference] != r.parent[kSubsidiary]) return true;
  return r.parent[kMerged] != r.parent[kReference] && r.parent[kMerged] != r.parent[kSubsidiary];
}

// A decimal number at `at`, with its sign; false when there is none.
bool ParseInt(const std::string& text, std::size_t at, int* value, std::size_t* end) {
  // Takes an optional minus sign and up to 9 digits. For example, "12 conflicts!" from 0 gives 12
  // with end 2. A lone "-" fails with end just past it.
  std::size_t i = at;
  if (i < text.size() && text[i] == '-') ++i;
  const std::size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - digits < 9) ++i;
  *end = i;
  if (i == digits) return false;
  *value = std::atoi(text.substr(at, i - at).c_str());
  return true;
}

// Each piece keeps its CRLF, and a last piece without one is kept as well. Empty text gives no
// lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end + 2 - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace

// Returns kFailed when the merged system cannot be routed. Otherwise it returns the report text "N
// conflicts!…Non-conflicts=M!…Cycle:min|cycle".
CString RouteMergedSystem(RoutePlanner& planner, int mergedId, int referenceId, int subsidiaryId, unsigned options) {
  sqlite3* db = planner.User();
  // A unit in both source systems is one radio unit of the merged system.
  const int sourceUnits = configdb::SqlQueryInt(
      db, "SELECT COUNT(DISTINCT ESN) FROM Route_View WHERE SystemID = ? OR SystemID = ?", kTrace + 2,
      {configdb::IntToStr(referenceId), configdb::IntToStr(subsidiaryId)});
  const int baseId = BaseUnitId(db, mergedId);
  const bool honour = (options & kHonourSubRoute) != 0;

  // "Base" goes in first, so it is found as group 1, and every other parent takes the next number
  // at its first appearance.
  configdb::ValueListOp(kParentList, configdb::kValueListInit, configdb::kValueListTexts, kParentListCapacity,
                        CString());
  configdb::StringListOp(kParentList, "Base", configdb::kValueListFindOrAdd);

  std::map<std::string, RouteMergeRecord> records;
  int conflicts = 0;
  int nonConflicts = 0;
  CString conflictLines;
  CString nonConflictLines;
  const std::array<int, 3> systems{referenceId, subsidiaryId, mergedId};
  for (int pass = kReference; pass <= kMerged; ++pass) {
    bool prepared = false;
    const std::vector<RouteRow> rows = ReadPass(db, systems[pass], &prepared);
    // A statement that does not prepare skips the whole pass. If the merged pass is skipped,
    // nothing is written and no line is reported.
    if (!prepared) continue;
    for (const RouteRow& row : rows) {
      RouteMergeRecord& r = records[row.esn.str()];
      CString parentEsn = row.parentEsn;
      int viaBase = row.viaBase;
      // Without kHonourSubRoute, the merged route copies whatever the reference pass stored for
      // this ESN, so that pass must run first.
      if (pass == kMerged && !honour) {
        parentEsn = r.parent[kReference];
        viaBase = r.viaBase[kReference];
      }
      int parentId = UnitIdByEsn(db, parentEsn, systems[pass]);
      // A parent not found in this pass's system, or a row marked ViaBase, routes to the base
      // itself.
      if (parentId <= 0 || viaBase != 0) {
        r.kind[pass] = kToBase;
        r.viaBase[pass] = 1;
        r.parent[pass] = "Base";
        parentId = baseId;
      } else {
        r.kind[pass] = kThroughParent;
        r.viaBase[pass] = viaBase;
        r.parent[pass] = parentEsn;
      }
      // The source passes only fill their columns of the record; the writing and reporting happen
      // in the merged pass.
      if (pass != kMerged) continue;

      const int group = configdb::StringListOp(kParentList, r.parent[kMerged], configdb::kValueListFindOrAdd);
      // Group 1 is "Base", so its parent is the base unit. Any other group is looked up by its ESN
      // in the merged system.
      const int newParent = group == 1 ? baseId : UnitIdByEsn(db, r.parent[kMerged], mergedId);
      configdb::SqlExec(db, "UPDATE TempBaseUnit SET ParentID = ?, RouteGroupNum = ? WHERE SystemID = ? AND ESN = ?",
                        kTrace + 3,
                        {configdb::IntToStr(newParent), configdb::IntToStr(group), configdb::IntToStr(mergedId),
                         row.esn});
      const CString note = RouteNote(r);
      const bool conflict = IsConflict(r);
      CString line = "Unit " + row.esn;
      for (int p = kReference; p <= kMerged; ++p) {
        line += "\t" + Column(r.kind[p] == kThroughParent ? "Unit " + r.parent[p] : r.parent[p]);
      }
      line += "\t" + note + "\r\n";
      if (conflict) {
        ++conflicts;
        conflictLines += line;
      } else {
        ++nonConflicts;
        nonConflictLines += line;
      }
    }
  }
  configdb::ValueListOp(kParentList, configdb::kValueListFree, configdb::kValueListTexts, 0, CString());

  // The count comes before its lines, a layout that ParseMergedRouteReport relies on.
  CString result;
  result.Format("%d conflicts!", conflicts);
  result += conflictLines;
  result.AppendFormat("Non-conflicts=%d!", nonConflicts);
  result += nonConflictLines;

  // Stays 4 when TempRouteCycles has no row; the row inserted below holds that same 4.
  int cycle = 4;
  bool hasRow = false;
  {
    configdb::SqlRows row(db, "SELECT Cycle, Optimisation FROM TempRouteCycles WHERE SystemID = ?", kTrace + 4,
                          {configdb::IntToStr(mergedId)});
    if (row.Next()) {
      hasRow = true;
      cycle = row.Int(0);
    }
  }
  // The merge makes the merged system without a row; one that has one keeps it alone.
  if (!hasRow) {
    configdb::SqlExec(db, "INSERT INTO TempRouteCycles (SystemID, Cycle, Optimisation) VALUES (?, 4, 1)", kTrace + 5,
                      {configdb::IntToStr(mergedId)});
  }

  const int minimum = planner.MinRouteCycle(mergedId);
  RouteDialogLink* link = planner.Link();
  // Beyond the largest cycle, routing fails. The source unit count only chooses which message
  // explains why.
  if (minimum > kLargestCycle) {
    if (link != nullptr) {
      if (sourceUnits > kMaxRoutedUnits) {
        link->MessageBox("Too many units in the Merged System!\n\nYou cannot have more than 254 radio units in the "
                         "merged system.\n\nYou need to delete some units from the two systems and try again.",
                         "Too many units in the Merged System!", platform::kMbOk | platform::kMbIconWarning);
      } else {
        std::string text = "Merged System cannot be routed with the current structure!\n\n";
        text += honour ? "You need to reduce the number of Store and Forward units\nor reduce the depth of the Store "
                         "and Forward structure\nor else reduce the total number of units, then try again."
                       : "In the Reference system you need to reduce the number\nof Store and Forward units or "
                         "reduce the depth of the\nStore and Forward structure, or else remove units from\none or "
                         "both systems, then try again.";
        link->MessageBox(text, "Merged System route structure needs to be changed!",
                         platform::kMbOk | platform::kMbIconWarning);
      }
    }
    return kFailed;
  }
  // The stored cycle is raised to the minimum. The message shows only when the minimum exceeds
  // kSmallestCycle.
  if (cycle < minimum) {
    if (minimum > kSmallestCycle && link != nullptr) {
      link->MessageBox("Route cycle time was too small and has been increased.", "Route Cycle was too small",
                       platform::kMbOk | platform::kMbIconInformation);
    }
    configdb::SqlExec(db, "UPDATE TempRouteCycles SET Cycle = ? WHERE SystemID = ?", kTrace + 6,
                      {configdb::IntToStr(minimum), configdb::IntToStr(mergedId)});
  }
  // Reports the minimum and the cycle before any raise. For example, "Cycle:6|4" means the cycle
  // was raised from 4 to 6.
  result.AppendFormat("Cycle:%d|%d", minimum, cycle);
  return result;
}

MergedRouteReport ParseMergedRouteReport(const CString& text) {
  MergedRouteReport report;
  const std::string& s = text.str();
  const std::string conflictsMark = " conflicts!";
  const std::string nonMark = "Non-conflicts=";
  const std::string cycleMark = "Cycle:";
  const std::size_t conflictsAt = s.find(conflictsMark);
  const std::size_t nonAt = s.find(nonMark);
  // Fields parsed before a failed check keep their values, while routed stays false. kFailed has
  // no " conflicts!" in it, so it stops here.
  if (conflictsAt == std::string::npos || nonAt == std::string::npos || nonAt < conflictsAt) return report;
  std::size_t end = 0;
  // The count must start the text and end exactly where " conflicts!" begins.
  if (!ParseInt(s, 0, &report.conflicts, &end) || end != conflictsAt) return report;
  const std::size_t linesAt = conflictsAt + conflictsMark.size();
  report.conflictLines = SplitLines(s.substr(linesAt, nonAt - linesAt));
  if (!ParseInt(s, nonAt + nonMark.size(), &report.nonConflicts, &end) || end >= s.size() || s[end] != '!') {
    return report;
  }
  // Searching from the end skips any "Cycle:" inside an earlier unit line.
  const std::size_t cycleAt = s.rfind(cycleMark);
  if (cycleAt == std::string::npos || cycleAt < end) return report;
  report.nonConflictLines = SplitLines(s.substr(end + 1, cycleAt - end - 1));
  if (!ParseInt(s, cycleAt + cycleMark.size(), &report.minimumCycle, &end) || end >= s.size() || s[end] != '|') {
    return report;
  }
  // Routed only when the previous cycle runs to the very end of the text.
  report.routed = ParseInt(s, end + 1, &report.previousCycle, &end) && end == s.size();
  return report;
}

}  // namespace route
