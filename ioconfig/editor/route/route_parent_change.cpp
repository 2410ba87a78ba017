// The change of parent as plain code (route_parent_change.h).
#include "ioconfig/editor/route/route_parent_change.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <set>

#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/editor/route/route_tab_model.h"
#include "route/route_group_table.h"
#include "route/route_planner.h"
#include "route/unit_queries.h"

namespace ioconfig {
namespace {

// Each statement in this file traces as kTrace plus its own offset, from +1 to +6.
constexpr unsigned kTrace = 47150;

// Turns an integer into the text form the bound SQL parameters take.
CString Id(int value) { return configdb::IntToStr(value); }

// The descendants of the moving units (themselves included) by the system's parents.
std::set<int> MovingSubtrees(sqlite3* db, int systemId, const std::vector<std::string>& moving) {
  // children maps each parent ID to its child IDs, for every unit of the system. It is filled in
  // the same single pass that seeds the walk.
  std::multimap<int, int> children;
  std::set<int> found;
  std::vector<int> work;
  configdb::SqlRows rows(db, "SELECT UnitID, ParentID, ESN FROM TempBaseUnit WHERE SystemID = ?", kTrace + 1,
                         {Id(systemId)});
  while (rows.Next()) {
    children.emplace(rows.Int(1), rows.Int(0));
    // A unit whose ESN is in moving seeds the walk. insert().second lets each unit ID be seeded
    // once, even when its ESN is listed twice.
    if (std::find(moving.begin(), moving.end(), rows.Text(2).str()) != moving.end() && found.insert(rows.Int(0)).second) {
      work.push_back(rows.Int(0));
    }
  }
  // Depth-first walk with an explicit stack. A unit is pushed only when it is first inserted into
  // found, so a circle of ParentIDs cannot loop forever. For example, if moving names unit 10, and
  // 10 has child 11, which has child 12, the result is {10, 11, 12}.
  while (!work.empty()) {
    const int unit = work.back();
    work.pop_back();
    const auto [first, last] = children.equal_range(unit);
    for (auto it = first; it != last; ++it) {
      if (found.insert(it->second).second) work.push_back(it->second);
    }
  }
  return found;
}

}  // namespace

std::vector<SafCandidate> ListSafUnits(sqlite3* db, int systemId, const std::string& excludeEsn, SafSort sort,
                                       const std::vector<std::string>& moving) {
  // One of two fixed orders; nothing of the caller's reaches the statement's text.
  const char* sql = sort == SafSort::kName
                        ? "SELECT UnitID, ESN, Description FROM TempBaseUnit WHERE SystemID = ? AND CanBeSAF = 1 AND "
                          "COALESCE(IsBase, 0) = 0 AND COALESCE(IsHost, 0) = 0 AND ESN <> ? ORDER BY Description, "
                          "UnitID, ParentID"
                        : "SELECT UnitID, ESN, Description FROM TempBaseUnit WHERE SystemID = ? AND CanBeSAF = 1 AND "
                          "COALESCE(IsBase, 0) = 0 AND COALESCE(IsHost, 0) = 0 AND ESN <> ? ORDER BY ESN, UnitID, "
                          "ParentID";
  // The dropped subtrees are worked out up front and filtered here in C++, not in the listing
  // query.
  const std::set<int> dropped = MovingSubtrees(db, systemId, moving);
  std::vector<SafCandidate> list;
  configdb::SqlRows rows(db, sql, kTrace + 2, {Id(systemId), CString(excludeEsn)});
  while (rows.Next()) {
    if (dropped.count(rows.Int(0)) != 0) continue;
    // Each candidate keeps its bare ESN and a label of "Unit ", the ESN, the gap, then the
    // description.
    list.push_back({rows.Text(1).str(), RouteUnitLabel(rows.Text(1).str(), rows.Text(2).str())});
  }
  return list;
}

// Each ask maps to fixed text, a caption, a question flag and an error flag. kNothing, and any
// value not listed, gives an empty box.
ParentChangeBox ParentChangeMessage(ParentChangeAsk ask) {
  switch (ask) {
    case ParentChangeAsk::kNothing: return {};
    case ParentChangeAsk::kRaiseCycle:
      return {"Route cycle needs to be increased to handle Change of parent,\n otherwise Action will be aborted.\n\n"
              "Increase cycle ?",
              "Route Cycle is too small", true, false};
    case ParentChangeAsk::kInsufficientRaise:
      return {"Insufficient free groups.\n\nRoute cycle needs to be increased\n otherwise Action will be aborted.\n\n"
              "Increase cycle ?",
              "Insufficient free groups", true, true};
    case ParentChangeAsk::kInsufficientAbort:
      return {"Insufficient free groups, please increase cycle.\nAction aborted.", "Insufficient free groups", false,
              true};
    case ParentChangeAsk::kTooLarge:
      return {"Change of parent makes system too large!\nAction aborted.", "Route table design cannot work", false, true};
    case ParentChangeAsk::kFailed:
      return {"The change of parent could not be written to the working copy.\nNothing was changed.",
              "Cannot Change Parent", false, true};
  }
  return {};
}

ParentChange::ParentChange(sqlite3* db, sqlite3* catalogue, int systemId)
    : db_(db), catalogue_(catalogue), systemId_(systemId) {}

ParentChange::~ParentChange() { Undo(); }

void ParentChange::Undo() {
  // With no pending change this only resets, so calling it again does nothing more.
  if (change_) change_->Rollback();
  change_.reset();
}

ParentChangeAsk ParentChange::Move(const std::vector<std::string>& esns, int newParentId,
                                   const std::string& newParentEsn, int selectedCycle) {
  // Any earlier move still pending is rolled back first, so only one transaction is open at a
  // time.
  Undo();
  change_ = std::make_unique<configdb::NestedTransaction>(
      db_, configdb::NestedTransaction::Traces{kTrace + 3, kTrace + 4, kTrace + 5, kTrace + 6});
  // If the transaction could not begin, nothing was written, so the answer is kFailed with no
  // rollback needed.
  if (!change_->Began()) {
    change_.reset();
    return ParentChangeAsk::kFailed;
  }
  // One statement, prepared once; every value bound.
  sqlite3_stmt* update = nullptr;
  bool ok = sqlite3_prepare_v2(db_,
                               "UPDATE TempBaseUnit SET ParentID = ?, RouteGroupNum = NULL WHERE ESN = ? AND "
                               "SystemID = ?",
                               -1, &update, nullptr) == SQLITE_OK;
  // Walks the ESNs from last to first. Because ok is in the loop condition, the loop stops at the
  // first step that fails.
  for (auto it = esns.rbegin(); ok && it != esns.rend(); ++it) {
    if (*it == newParentEsn) continue;  // a unit is never its own parent
    sqlite3_reset(update);
    sqlite3_bind_int(update, 1, newParentId);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the ESN text.
    sqlite3_bind_text(update, 2, it->c_str(), static_cast<int>(it->size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(update, 3, systemId_);
    ok = sqlite3_step(update) == SQLITE_DONE;
  }
  // If prepare failed, update is still null. sqlite3_finalize on null does nothing.
  sqlite3_finalize(update);
  if (!ok) {
    Undo();
    return ParentChangeAsk::kFailed;
  }
  // The planner gets no dialog link, so it has no combo to read and no boxes to show.
  route::RoutePlanner planner(db_, catalogue_, nullptr);
  const int loaded = planner.LoadRouteGroupTable(systemId_);
  minimum_ = planner.MinRouteCycle(systemId_);
  // A positive load result means the group table could not be evaluated. The minimum then decides:
  // for example, a minimum at or under kLargestCycle gives kInsufficientRaise, and one over it
  // gives kInsufficientAbort.
  if (loaded > 0) {
    return minimum_ > route::kLargestCycle ? ParentChangeAsk::kInsufficientAbort : ParentChangeAsk::kInsufficientRaise;
  }
  // For example, selected cycle 8 with minimum 4 fits and gives kNothing. Selected 4 with minimum
  // 8 gives kRaiseCycle, as long as 8 does not exceed kLargestCycle.
  if (selectedCycle >= minimum_ && selectedCycle <= route::kLargestCycle) return ParentChangeAsk::kNothing;
  if (minimum_ <= route::kLargestCycle) return ParentChangeAsk::kRaiseCycle;
  return ParentChangeAsk::kTooLarge;
}

bool ParentChange::Keep(bool raiseCycle) {
  // With no pending move there is nothing to keep.
  if (!change_) return false;
  bool ok = true;
  if (raiseCycle) {
    // A minimum read after a failure can be lower than what is stored: a raise never lowers it.
    raised_ = std::max(std::min(minimum_, static_cast<int>(route::kLargestCycle)), route::StoredRouteCycle(db_, systemId_));
    ok = StoreRouteCycle(db_, systemId_, raised_) == 0;
  }
  // The short-circuit means the system is marked modified only when storing the cycle succeeded.
  ok = ok && configdb::TouchSystemModified(db_, systemId_) == 0;
  if (!ok) {
    Undo();
    return false;
  }
  // The transaction object is released whatever Commit returns, so the destructor never rolls back
  // after a commit attempt.
  const bool kept = change_->Commit() == 0;
  change_.reset();
  return kept;
}

}  // namespace ioconfig
