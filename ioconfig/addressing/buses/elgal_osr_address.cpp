// Native addresses of Elgal points (elgal_osr_address.h).
#include "ioconfig/addressing/buses/elgal_osr_address.h"

#include <sqlite3.h>

#include <vector>

#include "configdb/statements/nested_transaction.h"
#include "configdb/sql_helpers.h"
#include "ioconfig/addressing/sql_batch.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 61540;

CString ColumnText(sqlite3_stmt* row, int column) {
  const unsigned char* text = sqlite3_column_text(row, column);
  return text ? CString(reinterpret_cast<const char*>(text)) : CString();
}

// A mapping or point without its native address; a "Do not map" row
// (ADDR 0) names no point and has none.
bool HasNullOsrAddr(sqlite3* user, const char* table) {
  configdb::SqlRows rows(user, CString("SELECT OSRAddr FROM ") + table + " WHERE OSRAddr IS NULL AND ADDR <> 0 LIMIT 1",
                         kTrace + 1);
  return rows.Next();
}

void AddOsrAddrColumn(sqlite3* user, const char* table) {
  if (configdb::TableExists(user, table) && !configdb::ColumnExists(user, table, "OSRAddr")) {
    configdb::SqlExec(user, CString("ALTER TABLE ") + table + " ADD COLUMN OSRAddr INTEGER", kTrace + 2);
  }
}

// Recomputes the OSRAddr column of a user-database table through a
// temporary point table of the user connection, as one change. On that
// connection it joins a change the caller has open (a map run) instead of
// waiting for it to end, as a second connection writing the file would.
int RecomputeThroughTemp(sqlite3* user, const std::vector<CString>& fill, const CString& writeBack) {
  configdb::NestedTransaction change(user, {kTrace + 3, kTrace + 4, kTrace + 5, kTrace + 6});
  if (!change.Began()) return 1;
  bool ok = configdb::SqlExec(user, "DROP TABLE IF EXISTS temp.ELGALLIST", kTrace + 7) == 0;
  for (const CString& sql : fill) ok = ok && configdb::SqlExec(user, sql, kTrace + 8) == 0;
  ok = ok && ComputeElgalOsrAddress(user, "temp.ELGALLIST") == 0;
  ok = ok && configdb::SqlExec(user, writeBack, kTrace + 9) == 0;
  ok = ok && configdb::SqlExec(user, "DROP TABLE IF EXISTS temp.ELGALLIST", kTrace + 10) == 0;
  if (!ok) {
    change.Rollback();
    return 1;
  }
  return change.Commit();
}

}  // namespace

int ComputeElgalOsrAddress(sqlite3* db, const CString& table) {
  if (!IsTableName(table)) return 1;
  const bool mapView = table.EqualsNoCase("LIST1");
  const CString card = mapView ? "ELGALCard" : "CardType";
  const CString slot = mapView ? "ELGALSlot" : "Slot";
  const CString unit = mapView ? "ELGALUnit" : "Unit";
  struct Rule {
    const char* kind;
    const char* cardTest;  // on upper(card type)
    const char* value;     // before the slot and unit names are put in
  };
  const Rule rules[] = {
      {"DO", "<> 'CRTU'", "(@S - 1) * 128 + ADDR"},
      {"DO", "= 'CRTU'", "(@S - 1) * 128 + (@U - 1) * 2 + ADDR"},
      {"DI", "<> 'CRTU'", "10000 + (@S - 1) * 256 + ADDR"},
      {"DI", "= 'CRTU'", "10000 + (@S - 1) * 256 + (@U - 1) * 4 + ADDR"},
      {"AI", "= 'ANALOG'", "50000 + (@S - 1) * 64 + ADDR"},
      {"AI", "= 'CRTU'", "32048 + (@S - 1) * 128 + (@U - 1) * 2 + ADDR"},
  };
  std::vector<CString> statements;
  for (const Rule& rule : rules) {
    CString value = rule.value;
    value.Replace("@S", slot);
    value.Replace("@U", unit);
    statements.push_back("UPDATE " + table + " SET OSRADDR = " + value + " WHERE ELGALIOType = '" + rule.kind +
                         "' AND upper(" + card + ") " + rule.cardTest);
  }
  return RunAsOneChange(db, statements, kTrace + 20);
}

void EnsureElgalOsrAddr(const Connections& db) {
  AddOsrAddrColumn(db.user, "TempELGALMap");
  AddOsrAddrColumn(db.user, "ELGALAddrList");
  if (HasNullOsrAddr(db.user, "TempELGALMap")) {
    // The declared column ROWID carries the id of the mapping row, so every
    // mapping row is recomputed, not only the NULL ones.
    RecomputeThroughTemp(
        db.user,
        {"CREATE TEMP TABLE ELGALLIST (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, CardType CHAR(10), Slot INTEGER, "
         "Unit INTEGER, ADDR INTEGER, ELGALIOType CHAR(5), OSRADDR INTEGER, IOParamID INTEGER, ELGALCardType CHAR (8), "
         "ROWID INTEGER)",
         "INSERT INTO temp.ELGALLIST (CardType, Slot, Unit, ADDR, ELGALIOType, IOParamID, ELGALCardType, ROWID) SELECT "
         "ELGALCardType, Slot, Unit, ADDR, ELGALIOType, IOParamID, ELGALCardType, ROWID FROM "
         "main.ELGALMappedIO_View"},
        "UPDATE main.TempELGALMap SET OSRAddr = (SELECT OSRAddr FROM temp.ELGALLIST WHERE ROWID = "
        "main.TempELGALMap.ID)");
  }
  if (HasNullOsrAddr(db.user, "ELGALAddrList")) {
    RecomputeThroughTemp(
        db.user,
        {"CREATE TEMP TABLE ELGALLIST (ID INTEGER, CardType CHAR(10), Slot INTEGER, Unit INTEGER, ADDR INTEGER, "
         "ELGALIOType CHAR(5), OSRADDR INTEGER )",
         "INSERT INTO temp.ELGALLIST (ID, CardType, Slot, Unit, ADDR, ELGALIOType) SELECT ID, CardType, Slot, Unit, "
         "ADDR, IOType FROM main.ELGALAddrList"},
        "UPDATE main.ELGALAddrList SET OSRAddr = (SELECT OSRAddr FROM temp.ELGALLIST WHERE ID = "
        "main.ELGALAddrList.ID)");
  }
}

CString ElgalAddressText(sqlite3_stmt* row, int kind, const MappingPageState& state) {
  if (row == nullptr) return CString();
  if (kind == 1) return ColumnText(row, 6);
  if (kind != 0) return CString();
  const CString slot = ColumnText(row, 1);
  const CString unit = ColumnText(row, 2);
  if (state.showOsrAddress || slot.IsEmpty() || unit.IsEmpty()) return ColumnText(row, 5);
  const CString cardType = ColumnText(row, 0);
  CString text = "Card " + slot + ", " + cardType;
  if (cardType.EqualsNoCase("CRTU")) text += " " + unit;
  return text + ", " + ColumnText(row, 4) + " " + ColumnText(row, 3);
}

}  // namespace ioconfig
