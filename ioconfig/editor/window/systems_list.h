#pragma once
// The systems list of the System tab: the scratch table LIST1 with one row
// per saved system (type and bus, name, RTU count, activation and modify
// states, last change), the order the column headers choose, and the pages
// the owner-data list reads. Names, bus types and ids read from the
// database, which in the picker may come from another installation, are
// bound into every statement.
#include <optional>
#include <string>
#include <vector>

#include "ioconfig/jobs/child_exchange.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// Marks a system parked while it is exchanged with the editing copy.
constexpr const char* kAutoRenamedSuffix = kParkedSystemSuffix;
constexpr const char* kDeleteThisSuffix = kParkedForDeletionSuffix;

struct SystemsListColumn {
  const char* heading;
  const char* sortExpression;
  int share;        // of the list's width
  int pickerShare;  // in the picker
  bool centred;
};
constexpr int kSystemsListColumns = 7;
const SystemsListColumn& SystemsListColumnAt(int index);  // 0..6
// Pixel width of a column for a list of that width.
int SystemsListColumnWidth(int listWidth, int column, bool picker);

// The header order: signed 1-based column, negative descending; 0 counts as
// 2 (by name, ascending).
class SystemsListOrder {
public:
  int SortColumn() const { return sortColumn_; }
  void SetSortColumn(int column) { sortColumn_ = column; }
  // " ORDER BY <expression> ASC|DESC[, upper(System)]"
  CString Clause();
  // A header click (1-based): the same column again toggles the direction,
  // another one sorts by it ascending.
  void Click(int column);

private:
  int sortColumn_ = 0;
};

struct SystemsListInput {
  sqlite3* user = nullptr;     // the current user connection
  sqlite3* scratch = nullptr;  // the current scratch connection
  bool typeMissing = false;    // Systems may lack SystemTypeID: every system counts as type 1
  CString chosenSystem;        // the row to select
  CString requestedName;       // the system activated in the main program
  CString requestedVersion;
  CString referenceStamp;      // newest modify stamp when the tree was last filled
  bool builderFinished = false;
};

struct SystemsListResult {
  int rowCount = 0;
  int chosenRow = -1;
  bool systemFound = false;
  // What the rows said about button 1001 ("Activate"/"Import"), the last
  // one winning; unset when no row said anything.
  std::optional<bool> activateEnabled;
};

// Rebuilds LIST1 on the scratch connection. Statements that fail leave their
// row or column out, as the list has always done.
SystemsListResult RebuildSystemsList(const SystemsListInput& input);

// Rows first .. first + count - 1 in the order, each as its seven texts.
bool ReadSystemsListPage(sqlite3* scratch, const CString& orderClause, int first, int count,
                         std::vector<std::vector<std::string>>* rows);

}  // namespace ioconfig
