// The range tables of the mapping pages (range_tables.h).
#include "ioconfig/addressing/ranges/range_tables.h"

#include <sqlite3.h>

#include <vector>

#include "configdb/statements/nested_transaction.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/ranges/address_ranges.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 61160;

using configdb::IntToStr;

// Makes the range's table anew from the window of its list, in address
// order, and keeps it only when the window held every address: otherwise
// the table keeps what it held. The copy itself counts the rows of the
// window's access; a count through the address index alone first passes
// over a list too short to be complete without touching the table.
void CopyRange(sqlite3* scratch, const AddressRange& range) {
  const CString table = RangeTableName(range.busType, range.dataType, range.access);
  const CString list = "UserDB." + AddrListTable(range.busType);
  const CString window = "Address BETWEEN " + IntToStr(range.WindowLow()) + " AND " + IntToStr(range.WindowHigh());
  if (configdb::SqlQueryInt(scratch, "SELECT COUNT(*) FROM " + list + " WHERE " + window, kTrace + 6) <
      range.WindowSize()) {
    return;
  }
  const char* channel = range.IsIvcMux() ? ", Channel" : "";
  // Access is "W" or "R" here: RangeTableName accepts nothing else.
  const CString statements[] = {
      "DROP TABLE IF EXISTS main." + table,
      "CREATE TABLE main." + table + " (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, ADDR INTEGER, Access CHAR(1), " +
          "Name CHAR(30)" + (range.IsIvcMux() ? ", Channel INTEGER" : "") + ")",
      "CREATE INDEX main." + table + "_INDEX ON " + table + " (ADDR)",
      "INSERT INTO main." + table + " (ADDR, Access, Name" + channel + ") SELECT Address, Access, Name" + channel +
          " FROM " + list + " WHERE (" + window + ") AND Access = '" + range.access + "'" +
          (range.IsIvcMux() ? " AND Channel IS NOT NULL" : "") + " ORDER BY Address",
  };
  configdb::NestedTransaction change(scratch, {kTrace + 1, kTrace + 2, kTrace + 3, kTrace + 4});
  if (!change.Began()) return;
  for (const CString& sql : statements) {
    if (configdb::SqlExec(scratch, sql, kTrace + 5) != 0) {
      change.Rollback();
      return;
    }
  }
  if (sqlite3_changes(scratch) != range.WindowSize()) {
    change.Rollback();
    return;
  }
  change.Commit();
}

}  // namespace

int FillRangeTables(sqlite3* scratch) {
  std::vector<AddressRange> ranges;
  if (!ReadAddressRanges(scratch, "SysDB.MapAddressRangeView", ranges)) return 1;
  for (const AddressRange& range : ranges) CopyRange(scratch, range);
  return 0;
}

CString LookupAddressName(sqlite3* db, const CString& busType, int address, const CString& access) {
  const CString list = AddrListTable(busType);
  if (list.IsEmpty()) return CString();
  return configdb::SqlQueryText(db, "SELECT Name FROM " + list + " WHERE Address = " + IntToStr(address) + " AND Access = ?",
                                kTrace + 3, {access});
}

}  // namespace ioconfig
