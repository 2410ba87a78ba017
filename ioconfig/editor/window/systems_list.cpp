// The systems list of the System tab (systems_list.h).
#include "ioconfig/editor/window/systems_list.h"

#include <sqlite3.h>

#include <cstdlib>
#include <map>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 11050;

// Shares in display order sum to 70, the divisor of the full list. sortExpression is what a header
// sort orders by.
constexpr SystemsListColumn kColumns[kSystemsListColumns] = {
    {"System Type", "SystemType", 10, 10, false},
    {"System", "upper(System)", 17, 17, false},
    {"RTUs", "NumberOfUnits", 4, 4, true},
    {"Corvane Status", "Status", 10, 0, false},
    {"Database Status", "DBStatus", 10, 0, false},
    {"Modify Status", "ModStatus", 8, 0, false},
    {"Last Modified Time", "LastModTime", 11, 11, false},
};

// SQLITE_TRANSIENT makes SQLite copy the text, so the CString may be destroyed after binding. The
// explicit length keeps the whole text.
void BindText(sqlite3_stmt* stmt, int index, const CString& text) {
  sqlite3_bind_text(stmt, index, text.GetString(), text.GetLength(), SQLITE_TRANSIENT);
}

// An empty text is stored as NULL rather than ''.
void BindTextOrNull(sqlite3_stmt* stmt, int index, const CString& text) {
  if (text.IsEmpty()) {
    sqlite3_bind_null(stmt, index);
  } else {
    BindText(stmt, index, text);
  }
}

// The unit table the counts come from, and the condition that keeps the
// RTUs (neither base, host nor template units): "" when there is none.
struct UnitTable {
  CString name;
  CString filter;
};

// The working-copy TempBaseUnit is preferred to BaseUnit. IsTemplate is only filtered when IsHost
// also exists. IsBase is always filtered.
UnitTable FindUnitTable(sqlite3* user) {
  UnitTable table;
  if (configdb::TableExists(user, "TempBaseUnit")) {
    table.name = "TempBaseUnit";
  } else if (configdb::TableExists(user, "BaseUnit")) {
    table.name = "BaseUnit";
  } else {
    return table;
  }
  table.filter = " AND IsBase=0";
  if (configdb::ColumnExists(user, table.name, "IsHost")) {
    table.filter += " AND IsHost=0";
    if (configdb::ColumnExists(user, table.name, "IsTemplate")) table.filter += " AND IsTemplate=0";
  }
  return table;
}

// Maps SystemID to RTU count. "WHERE 1=1" lets the filter start with " AND". A system without
// units is absent from the map.
std::map<int, int> CountUnits(sqlite3* user, const UnitTable& table) {
  std::map<int, int> counts;
  configdb::SqlRows rows(user,
                         "SELECT SystemID, COUNT(*) FROM " + table.name + " WHERE 1=1" + table.filter +
                             " GROUP BY SystemID",
                         kTrace + 1);
  while (rows.Next()) counts[rows.Int(0)] = rows.Int(1);
  return counts;
}

}  // namespace

const SystemsListColumn& SystemsListColumnAt(int index) { return kColumns[index]; }

// Example: list width 720 and column 1 (share 17) give 700 * 17 / 70 = 170 pixels. In the picker
// the same column gives 700 * 17 / 52 = 228.
int SystemsListColumnWidth(int listWidth, int column, bool picker) {
  // The picker keeps the divisor of the status columns' shares it hides, so
  // its columns leave room at the right.
  const int sum = picker ? 52 : 70;
  const SystemsListColumn& c = kColumns[column];
  return (listWidth - 20) * (picker ? c.pickerShare : c.share) / sum;
}

CString SystemsListOrder::Clause() {
  // The member itself becomes 2, so SortColumn() reports 2 after the first Clause().
  if (sortColumn_ == 0) sortColumn_ = 2;
  const int k = std::abs(sortColumn_);
  // Example: -7 gives " ORDER BY LastModTime DESC, upper(System)". Column 2 already sorts by name
  // and gets no tie-breaker.
  CString clause = CString(" ORDER BY ") + kColumns[k - 1].sortExpression + (sortColumn_ < 0 ? " DESC" : " ASC");
  if (k != 2) clause += ", upper(System)";
  return clause;
}

void SystemsListOrder::Click(int column) {
  // Example: clicking 3 twice gives -3, a third click gives 3, and clicking 5 then gives 5.
  sortColumn_ = column == sortColumn_ ? -sortColumn_ : column;
}

SystemsListResult RebuildSystemsList(const SystemsListInput& in) {
  SystemsListResult result;
  sqlite3* scratch = in.scratch;
  // Dropping and recreating gives LIST1 the current schema. The DELETE still empties it if the
  // drop failed.
  configdb::SqlExec(scratch, "DROP TABLE IF EXISTS LIST1", kTrace + 2);
  configdb::SqlExec(scratch,
                    "CREATE TABLE IF NOT EXISTS LIST1 (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, SystemType INT, "
                    "System CHAR(20), NumberOfUnits INTEGER, Status CHAR(10), DBStatus CHAR(10), ModStatus CHAR (20), "
                    "LastModTime CHAR(20), BusType CHAR(10))",
                    kTrace + 3);
  configdb::SqlExec(scratch, "DELETE FROM LIST1", kTrace + 4);
  // With no user connection or Systems table the result keeps its defaults: rowCount 0, chosenRow
  // -1, activateEnabled unset.
  if (in.user == nullptr || !configdb::TableExists(in.user, "Systems")) return result;

  const UnitTable units = FindUnitTable(in.user);
  // With no unit table the counts stay empty and NumberOfUnits is left NULL.
  const std::map<int, int> counts = units.name.IsEmpty() ? std::map<int, int>() : CountUnits(in.user, units);
  configdb::SqlRows rows(in.user,
                         CString(in.typeMissing ? "SELECT" : "SELECT SystemTypeID,") +
                             " SystemName, Description, BusType, datetime(LastModifyTime, 'localtime'), "
                             "strftime('%Y%m%d_%H%M%S', LastModifyTime, 'localtime'), SystemID FROM Systems ORDER BY "
                             "upper(SystemName)",
                         kTrace + 5);
  sqlite3_stmt* insert = nullptr;
  configdb::SqlPrepare(scratch,
                       "INSERT INTO LIST1 (SystemType, System, NumberOfUnits, Status, DBStatus, ModStatus, LastModTime, "
                       "BusType) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, kTrace + 6, &insert, nullptr, configdb::kKindExecPrepare);
  configdb::SqlExec(scratch, "BEGIN", kTrace + 7);
  // Column layout from first: name, Description, BusType, local datetime, sortable stamp,
  // SystemID.
  const int first = in.typeMissing ? 0 : 1;  // column of SystemName
  int inserted = 0;
  // If the insert failed to prepare, no row is added, but BEGIN and COMMIT still run.
  while (insert != nullptr && rows.Next()) {
    const CString name = rows.Text(first);
    // Parked systems are hidden from the list.
    if (name.Find(kAutoRenamedSuffix) >= 0) continue;
    const CString stamp = rows.Text(first + 4);
    CString status;
    CString modStatus;
    // chosenRow is the insertion index, which follows name order, not the header order.
    if (name == in.chosenSystem) result.chosenRow = inserted;
    // Every row sets the state of "Activate" again, so the last system in
    // name order decides it: an activated system that is unchanged disables
    // the button only when no other system follows it. That is the rule the
    // tool has always had, kept as it is.
    if (name == in.requestedName) {
      status = "Active (" + in.requestedVersion + ")";
      result.systemFound = true;
      if (!in.requestedVersion.IsEmpty()) {
        if (in.requestedVersion != stamp) {
          // The stamps are fixed-width digit strings, so text comparison orders them in time. A
          // requested version below the saved stamp means the saved system is newer.
          modStatus = in.requestedVersion < stamp ? "Newer" : "Older";
          result.activateEnabled = in.builderFinished;
        } else {
          result.activateEnabled = false;
        }
      }
    } else {
      result.activateEnabled = in.builderFinished;
    }
    // Saved after the tree was last filled: newer, whatever the activated version.
    if (!in.referenceStamp.IsEmpty() && in.referenceStamp < stamp) modStatus = "Newer";

    // Clearing bindings makes columns left unbound for this row NULL rather than the previous
    // row's values.
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
    if (in.typeMissing) {
      // A NULL SystemTypeID stays unbound, so the row keeps a NULL type.
      sqlite3_bind_int(insert, 1, 1);
    } else if (!rows.IsNull(0)) {
      sqlite3_bind_int(insert, 1, rows.Int(0));
    }
    BindText(insert, 2, name);
    if (!units.name.IsEmpty()) {
      const auto count = counts.find(rows.Int(first + 5));
      sqlite3_bind_int(insert, 3, count == counts.end() ? 0 : count->second);
    }
    BindTextOrNull(insert, 4, status);
    // DBStatus reads "Last activated" for any non-empty Description, such as the 'Active' mark
    // MarkActiveSystem sets.
    if (!rows.Text(first + 1).IsEmpty()) BindText(insert, 5, "Last activated");
    BindTextOrNull(insert, 6, modStatus);
    BindText(insert, 7, rows.Text(first + 3));
    BindText(insert, 8, rows.Text(first + 2));
    // A failed insert does not advance inserted. If the chosen system was that row, chosenRow goes
    // back to -1.
    if (configdb::SqlStep(insert, kTrace + 8, configdb::kKindExecStep) == SQLITE_DONE) {
      ++inserted;
    } else if (result.chosenRow == inserted) {
      result.chosenRow = -1;
    }
  }
  sqlite3_finalize(insert);
  // Needs SysDB attached to the scratch connection. The type id becomes the catalogue type name
  // without " System", plus the bus: "X System" with bus B becomes "X (B)". A missing type or NULL
  // bus gives NULL.
  configdb::SqlExec(scratch,
                    "UPDATE LIST1 SET SystemType = replace((SELECT SystemType FROM SysDB.SystemTypes WHERE "
                    "SystemTypeID = LIST1.SystemType), ' System', '') || ' (' || BusType || ')'",
                    kTrace + 9);
  configdb::SqlExec(scratch, "COMMIT", kTrace + 10);
  // Counting the table leaves failed inserts out of rowCount.
  result.rowCount = configdb::CountRows(scratch, "LIST1");
  return result;
}

// Rows are appended, not replaced. Example: first 20 and count 10 read rows 20 to 29 of the order.
// A prepare or step error returns false with earlier rows kept.
bool ReadSystemsListPage(sqlite3* scratch, const CString& orderClause, int first, int count,
                         std::vector<std::vector<std::string>>* rows) {
  configdb::SqlRows page(scratch,
                         "SELECT SystemType, System, NumberOfUnits, Status, DBStatus, ModStatus, LastModTime FROM LIST1" +
                             orderClause + " LIMIT " + configdb::IntToStr(count) + " OFFSET " +
                             configdb::IntToStr(first),
                         kTrace + 11);
  if (!page.Prepared()) return false;
  while (page.Next()) {
    std::vector<std::string> cells;
    for (int c = 0; c < kSystemsListColumns; ++c) cells.push_back(page.Text(c).str());
    rows->push_back(std::move(cells));
  }
  return page.LastStep() == SQLITE_DONE;
}

}  // namespace ioconfig
