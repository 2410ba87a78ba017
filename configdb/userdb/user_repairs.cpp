// The single-purpose repairs of a user database: flag columns normalised,
// orphaned rows deleted, missing I/O parameters added, script targets remapped
// (user_repairs.h).
#include "configdb/userdb/user_repairs.h"

#include "configdb/workingcopy/host_records.h"
#include "configdb/statements/row_dump.h"
#include "configdb/userdb/host_units.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "configdb/userdb/user_schema.h"

namespace configdb {
namespace {

// Base of the trace codes in this file; each statement passes it plus its own distinct offset.
constexpr unsigned kTrace = 10950;

// Table names are pasted into the SQL, so each public repair that takes a table runs only for a
// name IsPlainColumnName accepts, and returns 1 without touching the database otherwise.
bool UsableTable(const CString& table) { return IsPlainColumnName(table); }

}  // namespace

int NormaliseIsBase(sqlite3* db, const CString& table) {
  if (!UsableTable(table)) return 1;
  // The first four letters pick the cards table, ignoring case: "TempBaseUnit" reads TempCards,
  // "BaseUnit" reads Cards, so the working copy and the saved tables are never mixed.
  const CString cards = table.Left(4).EqualsNoCase("Temp") ? "TempCards" : "Cards";
  // IsBase comes from the catalogue's Platform row for the card type of the unit's card number 1;
  // a unit without such a card, or whose type has no row, gets NULL here.
  if (SqlExec(db,
              "UPDATE " + table + " SET IsBase = (SELECT SysDB.Platform.Base FROM SysDB.Platform INNER JOIN " + cards +
                  " ON " + cards + ".CardType = SysDB.Platform.CardType WHERE " + cards + ".UnitID = " + table +
                  ".UnitID AND " + cards + ".CardNumber = 1)",
              kTrace + 1) != 0) {
    // When the first update fails, the NULL fill below is skipped.
    return 1;
  }
  // NULLs left by the lookup become 0, except where Description is 'Base' (or is NULL, since the
  // comparison is then NULL), which stay NULL.
  return SqlExec(db, "UPDATE " + table + " SET IsBase = 0 WHERE IsBase is NULL AND Description != 'Base'", kTrace + 2);
}

namespace {

// Sets a unit flag from the catalogue's row for the unit's firmware.
int CopyFirmwarePlatformFlag(sqlite3* db, const CString& table, const char* column, const char* viewColumn,
                             unsigned trace) {
  if (!UsableTable(table)) return 1;
  // The view row is matched on both FirmwareName and FirmwareVersion; a unit whose pair has no row
  // gets NULL in the column.
  return SqlExec(db,
                 "UPDATE " + table + " SET " + column + " = (SELECT SysDB.FirmwarePlatform_View." + viewColumn +
                     " FROM SysDB.FirmwarePlatform_View WHERE Name = " + table +
                     ".FirmwareName AND FirmwareVersion = " + table + ".FirmwareVersion)",
                 trace);
}

}  // namespace

int NormaliseCanBeSaf(sqlite3* db, const CString& table) {
  return CopyFirmwarePlatformFlag(db, table, "CanBeSAF", "SAF", kTrace + 3);
}

int NormaliseScriptSupport(sqlite3* db, const CString& table) {
  return CopyFirmwarePlatformFlag(db, table, "ScriptSupport", "ScriptSupport", kTrace + 4);
}

int NormaliseCreatedBy(sqlite3* db, const CString& table) {
  if (!UsableTable(table)) return 1;
  // Only NULLs are filled; values already set are kept.
  return SqlExec(db, "UPDATE " + table + " SET CreatedBy = 32768 WHERE CreatedBy IS NULL", kTrace + 5);
}

int NormaliseIsTemplate(sqlite3* db, const CString& table) {
  if (!UsableTable(table)) return 1;
  // Every row is rewritten with the comparison's result: 1 for 'Template Unit', 0 for any other
  // description, NULL when Description is NULL.
  return SqlExec(db, "UPDATE " + table + " SET IsTemplate = (Description = 'Template Unit')", kTrace + 6);
}

void DeleteOrphanRows(sqlite3* db, sqlite3* catalogue) {
  // Only the Temp working-copy tables are cleaned; each bus's map loses rows whose parameter is
  // gone, and a direct mapping goes when either end is gone.
  for (const CString& busType : ReadBusTypes(catalogue)) {
    const CString prefix = BusTablePrefix(busType);
    SqlExec(db, "DELETE FROM Temp" + prefix + "Map WHERE IOParamID NOT IN (SELECT IOParamID FROM TempIOParams)",
            kTrace + 7);
    SqlExec(db,
            "DELETE FROM Temp" + prefix +
                "DirectMap WHERE FromIOParamID NOT IN (SELECT IOParamID FROM TempIOParams) OR ToIOParamID NOT IN "
                "(SELECT IOParamID FROM TempIOParams)",
            kTrace + 8);
  }
  SqlExec(db,
          "DELETE FROM TempDirectMapping WHERE FromIOParamID NOT IN (SELECT IOParamID FROM TempIOParams) OR "
          "ToIOParamID NOT IN (SELECT IOParamID FROM TempIOParams)",
          kTrace + 9);
  SqlExec(db, "DELETE FROM TempELGALCards WHERE SystemID NOT IN (SELECT SystemID FROM TempSystems)", kTrace + 10);
  SqlExec(db, "DELETE FROM TempPlayback WHERE IOID NOT IN (SELECT IOID FROM TempIOs)", kTrace + 11);
}

namespace {

// Whether an I/O of the system lacks a catalogue parameter name, by the same
// rule the insert below applies: the (IOID, ParamName) pair is absent. It
// reads what the insert would, but writes nothing, so that a system with all
// its parameters (nearly always) is not written on every fill of the tree.
bool HasMissingIoParams(sqlite3* db, int systemId) {
  // EXISTS yields 0 or 1, so the result is true exactly when at least one pair is absent.
  return SqlQueryInt(db,
                     "SELECT EXISTS (SELECT 1 FROM TempIOs AS i JOIN (SELECT DISTINCT IOType, ParamName FROM "
                     "SysDB.IOParameters_View) AS d USING (IOType) WHERE i.UnitID IN (SELECT UnitID FROM TempBaseUnit "
                     "WHERE SystemID = " +
                         IntToStr(systemId) +
                         ") AND NOT EXISTS (SELECT 1 FROM TempIOParams AS e WHERE e.IOID = i.IOID AND e.ParamName = "
                         "d.ParamName))",
                     kTrace + 26) != 0;
}

}  // namespace

void AddMissingIoParams(sqlite3* db, int systemId) {
  // The early return keeps a complete system free of the trigger and insert writes.
  if (!HasMissingIoParams(db, systemId)) return;
  // New rows get IDs above MAX(ID) and take IOParamID = offset + ID, continuing the IOParamID
  // sequence: MAX(IOParamID) 500 and MAX(ID) 480 give offset 20, so the row with ID 481 gets 501.
  const int offset = SqlQueryInt(db, "SELECT MAX(IOParamID)-MAX(ID) FROM TempIOParams", kTrace + 12);
  SqlExec(db, "DROP TRIGGER IF EXISTS dup_params", kTrace + 13);
  // The trigger silently skips an insert whose (IOID, ParamName) pair is already present, which
  // the LEFT JOIN below, matching on five columns, would not catch when DataType, Access or
  // Storage differ.
  SqlExec(db,
          "CREATE TEMP TRIGGER dup_params BEFORE INSERT ON TempIOParams WHEN EXISTS (SELECT 1 FROM TempIOParams WHERE "
          "IOID=NEW.IOID AND ParamName=NEW.ParamName) BEGIN SELECT RAISE(IGNORE); END",
          kTrace + 14);
  // New rows take the catalogue's DefaultValue and leave IOParamID NULL until the update below.
  SqlExec(db,
          "INSERT INTO TempIOParams (IOID, ParamName, DataType, Access, Storage, Value) SELECT IOID, ParamName, "
          "DataType, Access, Storage, DefaultValue FROM (TempIOs NATURAL JOIN (SELECT UnitID FROM TempBaseUnit WHERE "
          "SystemID = " +
              IntToStr(systemId) +
              ") JOIN SysDB.IOParameters_View USING (IOType)) AS d LEFT JOIN TempIOParams AS e USING (IOID, ParamName, "
              "DataType, Access, Storage) WHERE e.IOParamID IS NULL;",
          kTrace + 15);
  // Dropped at once so that no other insert into TempIOParams is filtered by it.
  SqlExec(db, "DROP TRIGGER dup_params", kTrace + 16);
  SqlExec(db, "UPDATE TempIOParams SET IOParamID = " + IntToStr(offset) + " + ID WHERE IOParamID IS NULL", kTrace + 17);
}

void AddLastProgColumns(sqlite3* db) {
  // LastProgSysName stands for all four columns: when it exists none are added.
  if (ColumnExists(db, "Systems", "LastProgSysName")) return;
  // The stale working copy is dropped, since it lacks the new columns.
  SqlExec(db, "DROP Table IF EXISTS TempSystems", kTrace + 18);
  SqlExec(db, "ALTER TABLE Systems ADD COLUMN LastProgSysName CHAR(20)", kTrace + 19);
  SqlExec(db, "ALTER TABLE Systems ADD COLUMN LastProgSysLMT CHAR(20)", kTrace + 20);
  SqlExec(db, "ALTER TABLE Systems ADD COLUMN LastProgDateTime DATETIME", kTrace + 21);
  SqlExec(db, "ALTER TABLE Systems ADD COLUMN LastProgHostESN CHAR(20)", kTrace + 22);
}

// A changed CRC is stored at once (delete, then insert), so a second call for the same table
// returns false.
bool SysDbTableChanged(sqlite3* db, sqlite3* catalogue, const CString& table) {
  const uint32_t crc = TableTextCrc(catalogue, table);
  const uint32_t stored = GetStoredSysDbCrc(db, table);
  if (stored == crc) return false;
  SqlExec(db, "DELETE FROM SysDBCRC WHERE TableName = ?", kTrace + 23, {table});
  SqlExec(db, CString::Printf("INSERT INTO SysDBCRC (TableName, CRC) VALUES (?, %lu)", static_cast<unsigned long>(crc)),
          kTrace + 24, {table});
  return true;
}

// A parameter whose target I/O sits on another unit is pointed at the I/O of its own unit with the
// same IONumber and card number, the lowest IOID winning; when none matches, the subquery yields
// NULL and TargetIOID becomes NULL.
void RemapScriptTargets(sqlite3* db) {
  // The card number of an I/O: its card's CardNumber, 0 for unit-level I/Os.
  SqlExec(db,
          "UPDATE TempIOParams SET TargetIOID = (SELECT o.IOID FROM TempIOs AS t, TempIOs AS me, TempIOs AS o WHERE "
          "t.IOID = TempIOParams.TargetIOID AND me.IOID = TempIOParams.IOID AND o.UnitID = me.UnitID AND o.IONumber = "
          "t.IONumber AND COALESCE((SELECT CardNumber FROM TempCards WHERE CardID = o.CardID AND UnitID = o.UnitID), "
          "0) = COALESCE((SELECT CardNumber FROM TempCards WHERE CardID = t.CardID AND UnitID = t.UnitID), 0) ORDER BY "
          "o.IOID LIMIT 1) WHERE TargetIOID IN (SELECT IOID FROM TempIOs) AND (SELECT UnitID FROM TempIOs WHERE IOID "
          "= TempIOParams.TargetIOID) <> (SELECT UnitID FROM TempIOs WHERE IOID = TempIOParams.IOID)",
          kTrace + 25);
}

}  // namespace configdb
