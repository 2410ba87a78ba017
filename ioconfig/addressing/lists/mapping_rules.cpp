// Small rules of the mapping lists that several builders share
// (mapping_rules.h).
#include "ioconfig/addressing/lists/mapping_rules.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

// Base of this file's trace numbers; each statement below passes kTrace plus its own offset, 1 to
// 4.
constexpr unsigned kTrace = 61340;

}  // namespace

bool IsModbusSystem(const CString& busType) { return busType.EqualsNoCase("MODBUS"); }

bool HasAvailUnitsMapped(sqlite3* user, const CString& busType, int systemId) {
  const CString stem = BusStem(busType);
  // An unknown bus has no map view to count in, so no query runs.
  if (stem.IsEmpty()) return false;
  return configdb::SqlQueryInt(user,
                               "SELECT COUNT(*) FROM " + stem + "MappedIO_View WHERE SystemID = " +
                                   configdb::IntToStr(systemId) + " AND ParamName = 'avail_units' AND IOParamID <> 0",
                               kTrace + 1) > 0;
}

int ApplyCrtuInputRule(sqlite3* scratch, bool parameterFirst, int leftRow) {
  // leftRow counts from 0 while LIST2 IDs count from 1, so leftRow 0 reads the row with ID 1.
  const CString row = configdb::IntToStr(leftRow + 1);
  CString first;
  CString second;
  {
    // The block ends this read before either DELETE runs on the same connection.
    configdb::SqlRows rows(scratch,
                           (parameterFirst ? "SELECT IOType, Param FROM LIST2 WHERE ID = "
                                           : "SELECT CardType, ELGALIOType FROM LIST2 WHERE ID = ") + row,
                           kTrace + 2);
    // When no row is found, both texts stay empty: parameter-first then deletes the CRTU DI
    // points, and address-first changes nothing.
    if (rows.Next()) {
      first = rows.Text(0);
      second = rows.Text(1);
    }
  }
  if (parameterFirst) {
    if (first.EqualsNoCase("DI") && second.EqualsNoCase("value")) return 0;
    return configdb::SqlExec(scratch, "DELETE FROM LIST4 WHERE CardType = 'CRTU' AND ELGALIOType = 'DI'", kTrace + 3);
  }
  if (!first.EqualsNoCase("CRTU") || !second.EqualsNoCase("DI")) return 0;
  return configdb::SqlExec(scratch, "DELETE FROM LIST4_FILTER WHERE IOType <> 'DI' OR Param <> 'value'", kTrace + 4);
}

}  // namespace ioconfig
