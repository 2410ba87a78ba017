/*
 * Copies each catalogue address range's window from its bus's user address list into a scratch
 * table for that bus, data type and access, indexed on ADDR. It also looks up the name of one
 * listed address.
 */
#include "ioconfig/addressing/range_tables.h"

#include <vector>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/address_ranges.h"
#include "ioconfig/addressing/sql_batch.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 61115;

using configdb::IntToStr;

}  // namespace

int FillRangeTables(sqlite3* scratch) {
  std::vector<AddressRange> ranges;
  // Unreadable ranges give 1; otherwise the result is 0 whatever the copies did.
  if (!ReadAddressRanges(scratch, "SysDB.MapAddressRangeView", ranges)) return 1;
  for (const AddressRange& range : ranges) {
    const CString table = RangeTableName(range.busType, range.dataType, range.access);
    const CString list = "UserDB." + AddrListTable(range.busType);
    // Access is "W" or "R" here: RangeTableName accepts nothing else.
    const CString window = "(Address BETWEEN " + IntToStr(range.WindowLow()) + " AND " +
                           IntToStr(range.WindowHigh()) + ") AND Access = '" + range.access + "'";
    const int count = configdb::SqlQueryInt(scratch, "SELECT COUNT(*) FROM " + list + " WHERE " + window, kTrace + 1);
    // A list is copied only when it holds exactly as many rows as the window has addresses. An
    // incomplete list is skipped, and any earlier table for that range stays.
    if (count != range.WindowSize()) continue;
    // IVC MUX ranges carry their channel into the copy.
    const char* channel = range.IsIvcMux() ? ", Channel" : "";
    RunAsOneChange(scratch,
                   {"DROP TABLE IF EXISTS main." + table,
                    "CREATE TABLE main." + table +
                        " (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, ADDR INTEGER, Access CHAR(1), Name CHAR(30)" +
                        (range.IsIvcMux() ? ", Channel INTEGER" : "") + ")",
                    "INSERT INTO main." + table + " (ADDR, Access, Name" + channel + ") SELECT Address, Access, Name" +
                        channel + " FROM " + list + " WHERE " + window + " ORDER BY Address",
                    "CREATE INDEX main." + table + "_INDEX ON " + table + " (ADDR)"},
                   kTrace + 2);
  }
  return 0;
}

CString LookupAddressName(sqlite3* db, const CString& busType, int address, const CString& access) {
  const CString list = AddrListTable(busType);
  // A bus without an address list has no names, so the result is empty text.
  if (list.IsEmpty()) return CString();
  return configdb::SqlQueryText(db, "SELECT Name FROM " + list + " WHERE Address = " + IntToStr(address) + " AND Access = ?",
                                kTrace + 3, {access});
}

}  // namespace ioconfig
