// Parameters that take a fixed bus address instead of a free one
// (fixed_map_entries.h).
#include "ioconfig/addressing/buses/fixed_map_entries.h"

#include "configdb/statements/nested_transaction.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

// Base of the trace ids: each SQL call in this file passes its own offset from it (kTrace + 1 to
// kTrace + 13), so its messages can be told apart.
constexpr unsigned kTrace = 61130;

using configdb::IntToStr;

// The bus type picks the map table through MapTable and, in MapFixedBlockParams, which fixed
// addresses apply.
CString SystemBusType(sqlite3* user, int systemId) {
  return configdb::SqlQueryText(user, "SELECT BusType FROM TempSystems WHERE SystemID = " + IntToStr(systemId),
                                kTrace + 1);
}

}  // namespace

int MapFixedParam(sqlite3* user, int systemId, const CString& paramName, int address) {
  // The name is bound as a parameter, while the system id is an int and is spliced as text. When
  // several parameters share the name, SqlQueryInt's one value is the one that gets mapped.
  const int paramId = configdb::SqlQueryInt(
      user, "SELECT IOParamID FROM IOParams_View WHERE SystemID = " + IntToStr(systemId) + " AND ParamName = ?",
      kTrace + 2, {paramName});
  // A system without the parameter counts as done (0), and nothing is written.
  if (paramId == 0) return 0;
  const CString table = MapTable(SystemBusType(user, systemId));
  // An unknown bus gives no map table, so there is nothing to write into.
  if (table.IsEmpty()) return 1;
  // The delete and the insert form one change, so a failed insert cannot leave the parameter with
  // its old row gone and no new one.
  configdb::NestedTransaction change(user, {kTrace + 3, kTrace + 4, kTrace + 5, kTrace + 6});
  if (!change.Began()) return 1;
  // Deleting every row of the parameter first means that afterwards it has exactly one row, or
  // none, even if it had duplicates before.
  bool ok = configdb::SqlExec(user, "DELETE FROM " + table + " WHERE IOParamID = " + IntToStr(paramId), kTrace + 7) == 0;
  // Address 0 means "not mapped", so only the delete runs.
  if (ok && address != 0) {
    ok = configdb::SqlExec(user,
                           "INSERT INTO " + table + " (IOParamID, Access, ADDR) VALUES (" + IntToStr(paramId) +
                               ", 'W', " + IntToStr(address) + ")",
                           kTrace + 8) == 0;
  }
  if (!ok) {
    change.Rollback();
    return 1;
  }
  // The result of the commit is the result of the call, so a failed commit also returns nonzero.
  return change.Commit();
}

int MapFixedBlockParams(sqlite3* user, int systemId, int mode, int v1CompatMode) {
  const CString busType = SystemBusType(user, systemId);
  // The substring test makes any bus type that contains "IVC" qualify. On such a bus drilldown
  // goes to 65535; on other buses it stays 0, which removes its row.
  int drilldown = busType.Find("IVC") >= 0 ? kIvcDrilldownAddress : 0;
  int availUnits = 0;
  // Only a MODBUS system whose mode equals v1CompatMode gets both fixed addresses, for example
  // drilldown 40705 and avail_units 40481. Everywhere else avail_units stays 0 and its row is
  // removed.
  if (busType.EqualsNoCase("MODBUS") && mode == v1CompatMode) {
    drilldown = kV1DrilldownAddress;
    availUnits = kV1AvailUnitsAddress;
  }
  // The outer change holds both MapFixedParam calls, each of which opens its own nested change. If
  // avail_units fails, the rollback here takes back the drilldown mapping as well.
  configdb::NestedTransaction change(user, {kTrace + 9, kTrace + 10, kTrace + 11, kTrace + 12});
  if (!change.Began()) return 1;
  if (MapFixedParam(user, systemId, "drilldown", drilldown) != 0 ||
      MapFixedParam(user, systemId, "avail_units", availUnits) != 0) {
    change.Rollback();
    return 1;
  }
  return change.Commit();
}

int MapAnyErrorParam(sqlite3* user, int systemId, int address) {
  return MapFixedParam(user, systemId, "any_error", address);
}

int FindAddressByName(sqlite3* scratch, const CString& table, const CString& name, CString& access) {
  // The table name is spliced into the SQL, so anything IsTableName rejects gives 0 before a query
  // is built.
  if (!IsTableName(table)) return 0;
  // A table name containing "UserDB" sends the lookup to the fixed IVC MUX list, whose column is
  // Address rather than ADDR.
  const bool muxList = table.Find("UserDB") >= 0;
  const CString sql = muxList ? "SELECT Access, Address FROM UserDB.IVC_MUXAddrList WHERE Name = ?"
                              : "SELECT Access, ADDR FROM " + table + " WHERE Name = ?";
  configdb::SqlRows rows(scratch, sql, kTrace + 13, {name});
  // Only the first row with that name is read; a second row with the same name is never seen.
  if (!rows.Next()) return 0;
  access = rows.Text(0);
  return rows.Int(1);
}

}  // namespace ioconfig
