// The preparation's host-unit repair, the fold of old direct-link tables into
// DirectMapping, the stored catalogue CRCs and two unit queries (host_units.h).
#include "configdb/userdb/host_units.h"

#include <sqlite3.h>

#include "configdb/workingcopy/host_records.h"
#include "configdb/statements/nested_transaction.h"
#include "configdb/workingcopy/physical_ios.h"
#include "configdb/sql_helpers.h"
#include "configdb/workingcopy/temp_tables.h"
#include "configdb/text_utils.h"
#include "configdb/userdb/user_schema.h"

namespace configdb {
namespace {

// The base of this file's trace codes; each statement logs under its own offset from it.
constexpr unsigned kTrace = 11330;

}  // namespace

int EnsureHostUnits(sqlite3* db, CString& childSystem) {
  // The system ids are collected, and the reader ended, before AddHostUnit runs for any of them.
  std::vector<int> systems;
  {
    SqlRows rows(db, "SELECT SystemID FROM TempSystems ORDER BY SystemID", kTrace + 1);
    if (!rows.Prepared()) return 1;
    while (rows.Next()) systems.push_back(rows.Int(0));
  }
  bool added = false;
  for (int systemId : systems) {
    // Only the saved BaseUnit rows are counted when deciding whether a system has a host.
    if (SqlQueryInt(db, "SELECT COUNT(*) FROM BaseUnit WHERE SystemID=" + IntToStr(systemId) + " AND IsHost = 1",
                    kTrace + 2) == 0) {
      // The lookup indexes are added once, before the first new host unit, and only when one is
      // needed.
      if (!added) AddIoLookupIndexes(db);
      AddHostUnit(db, systemId);
      added = true;
    }
  }
  // When nothing was added, no transaction is opened.
  if (!added) return 0;

  NestedTransaction transaction(db, {kTrace + 3, kTrace + 5, kTrace + 4, kTrace + 5});
  // A failure to begin is reported with code 1 and still returns -1, because units were added.
  if (!transaction.Began()) {
    ReportError("Errors occurred, no changes commited to database. ", 1, __FILE__, __LINE__);
    childSystem.Empty();
    return -1;
  }
  // One bit per failed step: bit i for tables[i] and bit 4 for the commit. For example, if Cards
  // and IOs fail the result is 2 + 4 = 6, the code passed to ReportError.
  int errors = 0;
  const char* tables[] = {"BaseUnit", "Cards", "IOs", "IOParams"};
  for (int i = 0; i < 4; ++i) {
    if (CopyTempToTable(db, tables[i]) != 0) errors |= 1 << i;
  }
  // The commit is tried only when every copy succeeded; any failure rolls back the whole save.
  if (errors == 0 && transaction.Commit() != 0) errors |= 1 << 4;
  if (errors != 0) {
    transaction.Rollback();
    ReportError("Errors occurred, no changes commited to database. ", errors, __FILE__, __LINE__);
    childSystem.Empty();
  }
  // The result is -1 both on success and after a reported failure.
  return -1;
}

const std::vector<CatalogueCrcTriple>& KnownDirectMapCatalogues() {
  // As a function-local static, the list is built once, and the returned reference stays valid for
  // the whole process.
  static const std::vector<CatalogueCrcTriple> known;
  return known;
}

void MigrateDirectMaps(sqlite3* db, sqlite3* catalogue, const std::vector<CatalogueCrcTriple>& known) {
  const bool hasModbusDirectMap = TableExists(db, "ModbusDirectMap");
  const bool hasDirectMap = TableExists(db, "DirectMap");
  const bool hasDirectMapping = TableExists(db, "DirectMapping");
  // Mode 3 folds nothing. Mode 1 merges the existing per-bus tables into DirectMapping. Mode 2
  // copies DirectMap into DirectMapping and splits it into per-bus tables. For example, with
  // ModbusDirectMap and DirectMapping present, no DirectMap and the default empty list, nothing
  // matches, so the mode is 3.
  int mode = 3;
  if (hasModbusDirectMap) {
    mode = 1;
    if (!hasDirectMap && hasDirectMapping) {
      const CatalogueCrcTriple stored = {GetStoredSysDbCrc(db, "IOParameters"), GetStoredSysDbCrc(db, "CardIO"),
                                         GetStoredSysDbCrc(db, "IOTypesTot")};
      bool match = false;
      // The search starts from the list's end and stops at the first triple whose three CRCs are
      // all equal to the stored ones.
      for (auto it = known.rbegin(); it != known.rend() && !match; ++it) match = (*it == stored);
      if (!match) mode = 3;
    }
  } else if (hasDirectMap) {
    mode = 2;
  }

  if (mode == 1 || mode == 2) {
    SqlExec(db, kIOParamSystemViewSql, kTrace + 10);
    // In modes 1 and 2, DirectMapping is dropped and created anew, so its earlier rows are
    // discarded before the refill.
    SqlExec(db, "DROP TABLE IF EXISTS DirectMapping", kTrace + 11);
    SqlExec(db,
            "CREATE TABLE IF NOT EXISTS DirectMapping (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, FromIOParamID "
            "INTEGER, ToIOParamID INTEGER)",
            kTrace + 12);
    if (mode == 2) {
      SqlExec(db, "INSERT INTO DirectMapping (FromIOParamID, ToIOParamID) SELECT FromIOParamID, ToIOParamID FROM DirectMap",
              kTrace + 13);
    }
    // Per-bus table names are formed only from bus types whose prefix is a
    // plain name; the bus type itself is bound where it is compared.
    for (const CString& busType : ReadBusTypes(catalogue)) {
      const CString table = BusTablePrefix(busType) + "DirectMap";
      // Mode 2 recreates each per-bus table from the DirectMap rows whose FromIOParamID has that
      // bus type in IOParamSystem_View; mode 1 only reads the per-bus tables that exist.
      if (mode == 2) {
        SqlExec(db, "DROP TABLE IF EXISTS " + table, kTrace + 14);
        SqlExec(db, CreateBusDirectMapSql(BusTablePrefix(busType)), kTrace + 15);
        SqlExec(db,
                "INSERT INTO " + table +
                    " (FromIOParamID, ToIOParamID) SELECT FromIOParamID, ToIOParamID FROM DirectMap WHERE "
                    "FromIOParamID IN (SELECT IOParamID FROM IOParamSystem_View WHERE BusType = ?)",
                kTrace + 16, {busType});
      } else if (TableExists(db, table)) {
        SqlExec(db, "INSERT INTO DirectMapping (FromIOParamID, ToIOParamID) SELECT FromIOParamID, ToIOParamID FROM " + table,
                kTrace + 17);
      }
    }
  }
  // This runs in every mode; in mode 2 it comes after DirectMap's rows have been copied.
  SqlExec(db, "DROP TABLE IF EXISTS DirectMap", kTrace + 18);
}

uint32_t GetStoredSysDbCrc(sqlite3* db, const CString& table) {
  SqlRows rows(db, "SELECT CRC FROM SysDBCRC WHERE TableName = ?", kTrace + 20, {table});
  // A missing row reads as 0, the same as a stored CRC of 0.
  if (!rows.Next()) return 0;
  // The CRC is stored as an unsigned decimal text; read it whole so values of
  // 2^31 and above keep their 32 bits.
  return static_cast<uint32_t>(rows.Int64(0));
}

int GetFirstRemoteUnit(sqlite3* db, int systemId) {
  // Only card number 1 of each unit of the system is checked, and its CardType must be a
  // SysDB.Platform row with DCP and Base both 0; systemId enters the text as digits only.
  SqlRows rows(db,
               "SELECT CardType, UnitID FROM TempCards WHERE UnitID IN (SELECT UnitID FROM TempBaseUnit WHERE "
               "SystemID = " +
                   IntToStr(systemId) +
                   ") AND CardNumber = 1 AND CardType IN (SELECT CardType FROM SysDB.Platform WHERE DCP = 0 AND "
                   "Base = 0)",
               kTrace + 21);
  return rows.Next() ? rows.Int(1) : 0;
}

int FindUnitWithoutParams(sqlite3* db) {
  // The units of IOParams_View, joined as that view joins them but without
  // its ordering, which would sort every parameter row of the working copy.
  SqlRows rows(db,
               "SELECT UnitID FROM TempBaseUnit WHERE IsTemplate = 0 AND (IsBase = 0 OR IsBase IS NULL) AND UnitID NOT "
               "IN (SELECT i.UnitID FROM TempIOs AS i INNER JOIN TempIOParams AS p ON i.IOID = p.IOID INNER JOIN "
               "TempBaseUnit AS b ON b.UnitID = i.UnitID INNER JOIN TempSystems AS s ON s.SystemID = b.SystemID INNER "
               "JOIN TempCards AS c ON (i.CardID = c.CardID AND i.UnitID = c.UnitID)) AND UnitID IN (SELECT UnitID FROM "
               "TempCards WHERE CardNumber = 1 AND CardType <> '')",
               kTrace + 22);
  // Of the units that are not templates, not base units and whose card 1 has a non-empty type, the
  // result is the first one with no row in the parameter join.
  return rows.Next() ? rows.Int(0) : 0;
}

}  // namespace configdb
