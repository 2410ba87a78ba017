// The Elgal point list ELGALAddrList (elgal_points.h).
#include "ioconfig/addressing/buses/elgal_points.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "configdb/statements/nested_transaction.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 61180;

using configdb::IntToStr;

constexpr const char* kListColumns =
    " (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, SystemID INTEGER, CardType CHAR(10), Slot INTEGER, Unit "
    "INTEGER, IOType CHAR(5), ADDR INTEGER, OSRAddr INTEGER)";

struct ElgalCard {
  int systemId;
  int slot;
  CString cardType;
  // These are point counts per unit; their order matches kKinds in InsertPoints.
  int points[3];  // DO, DI, AI per unit
  int units;
};

std::vector<ElgalCard> ReadCards(sqlite3* user) {
  std::vector<ElgalCard> cards;
  // The inner join drops cards whose type has no catalogue entry. Ordering by slot makes the list
  // IDs follow slot order across all systems.
  configdb::SqlRows rows(user,
                         "SELECT TempELGALCards.SystemID, TempELGALCards.Slot, TempELGALCards.CardType, "
                         "SysDB.ELGALCard.DO, SysDB.ELGALCard.DI, SysDB.ELGALCard.AI, SysDB.ELGALCard.UNIT FROM "
                         "TempELGALCards INNER JOIN SysDB.ELGALCard ON TempELGALCards.CardType = SysDB.ELGALCard.CardType "
                         "ORDER BY TempELGALCards.Slot",
                         kTrace + 1);
  while (rows.Next()) {
    // A UNIT of 0 or less counts as one unit.
    cards.push_back({rows.Int(0), rows.Int(1), rows.Text(2), {rows.Int(3), rows.Int(4), rows.Int(5)},
                     std::max(1, rows.Int(6))});
  }
  return cards;
}

// One row per point of the cards into the scratch list; false on the first
// insert that fails.
bool InsertPoints(sqlite3* scratch, const std::vector<ElgalCard>& cards) {
  static const char* const kKinds[] = {"DO", "DI", "AI"};
  sqlite3_stmt* insert = nullptr;
  if (configdb::SqlPrepare(scratch,
                           "INSERT INTO main.ELGALAddrList (SystemID, CardType, Slot, Unit, IOType, ADDR) VALUES (?, "
                           "?, ?, ?, ?, ?)",
                           -1, kTrace + 2, &insert, nullptr, configdb::kKindExecPrepare) != SQLITE_OK) {
    // The statement is finalized even when prepare fails.
    sqlite3_finalize(insert);
    return false;
  }
  bool ok = true;
  for (const ElgalCard& card : cards) {
    // ok in every loop condition stops all loops at the first failed insert. Rows go unit by unit,
    // then DO, DI, AI. For example, 2 units with DO 2 and DI 1 give 6 rows.
    for (int unit = 1; ok && unit <= card.units; ++unit) {
      for (int kind = 0; ok && kind < 3; ++kind) {
        for (int point = 1; ok && point <= card.points[kind]; ++point) {
          sqlite3_bind_int(insert, 1, card.systemId);
          // SQLITE_STATIC is used because the card's text outlives the step and reset below.
          sqlite3_bind_text(insert, 2, card.cardType.GetString(), card.cardType.GetLength(), SQLITE_STATIC);
          sqlite3_bind_int(insert, 3, card.slot);
          sqlite3_bind_int(insert, 4, unit);
          sqlite3_bind_text(insert, 5, kKinds[kind], -1, SQLITE_STATIC);
          sqlite3_bind_int(insert, 6, point);
          ok = configdb::SqlStep(insert, kTrace + 3, configdb::kKindExecStep) == SQLITE_DONE;
          // Reset lets the same statement be rebound for the next point.
          sqlite3_reset(insert);
        }
      }
    }
  }
  sqlite3_finalize(insert);
  return ok;
}

}  // namespace

int BuildElgalAddrList(const Connections& db) {
  // Cards are read from the user connection before the scratch change begins.
  const std::vector<ElgalCard> cards = ReadCards(db.user);
  configdb::NestedTransaction change(db.scratch, {kTrace + 4, kTrace + 5, kTrace + 6, kTrace + 7});
  if (!change.Began()) return 1;
  auto exec = [&db](const CString& sql) { return configdb::SqlExec(db.scratch, sql, kTrace + 8) == 0; };
  // The list is built in scratch and then copied in ID order to UserDB, so both tables hold the
  // same rows in the same order. OSRAddr is left NULL in both.
  const bool ok = exec("DROP TABLE IF EXISTS main.ELGALAddrList") &&
                  exec(CString("CREATE TABLE main.ELGALAddrList") + kListColumns) && InsertPoints(db.scratch, cards) &&
                  exec("DROP TABLE IF EXISTS UserDB.ELGALAddrList") &&
                  exec(CString("CREATE TABLE UserDB.ELGALAddrList") + kListColumns) &&
                  exec("INSERT INTO UserDB.ELGALAddrList (SystemID, CardType, Slot, Unit, IOType, ADDR) SELECT SystemID, "
                       "CardType, Slot, Unit, IOType, ADDR FROM main.ELGALAddrList ORDER BY ID");
  // Any failure rolls back both the scratch and UserDB tables.
  if (!ok) {
    change.Rollback();
    return 1;
  }
  return change.Commit();
}

CString ElgalPointCondition(const MappingPageState& state) {
  // The first selected range wins, in the order BitR, BitW, ByteR, WordR. With none selected the
  // result is empty. Each condition starts with " AND" so it can be appended to a WHERE clause.
  if (state.IsSelected(RangeKind::kBitR)) return " AND IOType = 'DI'";
  if (state.IsSelected(RangeKind::kBitW)) return " AND IOType = 'DO'";
  if (state.IsSelected(RangeKind::kByteR)) return " AND IOType = 'AI' AND upper(CardType) = 'CRTU'";
  if (state.IsSelected(RangeKind::kWordR)) return " AND IOType = 'AI' AND upper(CardType) = 'ANALOG'";
  return CString();
}

bool GetElgalPointOfRow(sqlite3* scratch, const CString& table, int row, int& slot, int& unit, int& address) {
  if (!IsTableName(table)) return false;
  // Rows count from 0 and IDs from 1, so row 0 reads ID 1.
  configdb::SqlRows rows(scratch, "SELECT Slot, Unit, Addr FROM " + table + " WHERE ID = " + IntToStr(row + 1),
                         kTrace + 9);
  // When the row is missing, false is returned and slot, unit and address are left untouched.
  if (!rows.Next()) return false;
  slot = rows.Int(0);
  unit = rows.Int(1);
  address = rows.Int(2);
  return true;
}

int GetElgalCardIdBySlot(sqlite3* user, int systemId, int slot) {
  // Returns 0 when no card of that system sits in the slot, as SqlQueryInt does for GetShowByte.
  return configdb::SqlQueryInt(
      user, "SELECT CardID FROM TempELGALCards WHERE Slot = " + IntToStr(slot) + " AND SystemID = " + IntToStr(systemId),
      kTrace + 10);
}

CString GetElgalCardType(sqlite3* user, int cardId) {
  return configdb::SqlQueryText(user, "SELECT CardType FROM TempELGALCards WHERE CardID = " + IntToStr(cardId),
                                kTrace + 11);
}

}  // namespace ioconfig
