// The Copy System command's rules over the working copy (system_copy_rules.h).
#include "ioconfig/editor/transfer/system_copy_rules.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"

namespace ioconfig {
namespace {

// Base of the trace codes: each query below passes its own offset from it, so a failing statement
// can be told apart from the others.
constexpr unsigned kTrace = 41540;

// Compares with a plain "=" and no upper(), unlike SystemCopyNameTaken, so a name that differs
// only in letter case does not count as existing here.
bool ExactNameExists(sqlite3* db, const CString& name) {
  configdb::SqlRows rows(db, "SELECT SystemID FROM TempSystems WHERE SystemName = ?", kTrace + 1, {name});
  return rows.Next();
}

}  // namespace

CString ProposeSystemCopyName(sqlite3* db, const CString& sourceName) {
  const CString plain = sourceName + "-Copy";
  CString name = plain;
  // The suffix always goes onto the plain name: with "Farm A-Copy" and "Farm A-Copy(1)" both
  // present, the loop returns "Farm A-Copy(2)".
  for (int n = 1; ExactNameExists(db, name); ++n) name = plain + "(" + configdb::IntToStr(n) + ")";
  return name;
}

bool SystemCopyNameTaken(sqlite3* db, const CString& name) {
  CString trimmed = name;
  // Only the typed name is trimmed; both sides go through upper(), so "  farm a " matches a stored
  // "FARM A".
  trimmed.Trim();
  configdb::SqlRows rows(db, "SELECT SystemID FROM TempSystems WHERE upper(SystemName) = upper(?)", kTrace + 2,
                         {trimmed});
  return rows.Next();
}

int NextSystemId(sqlite3* db) {
  // One above the largest id, whatever gaps lie below: ids 1, 2 and 7 give 8.
  return configdb::SqlQueryInt(db, "SELECT MAX(SystemID) FROM TempSystems", kTrace + 3) + 1;
}

}  // namespace ioconfig
