// The working-copy side of the script, serial-array and I/O commands
// (io_edits.h).
#include "ioconfig/editor/commands/io_edits.h"

#include <sqlite3.h>

#include "configdb/workingcopy/model_ids.h"
#include "configdb/statements/nested_transaction.h"
#include "configdb/workingcopy/physical_ios.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/editor/commands/structure_edits.h"
#include "ioconfig/jobs/unit_memory.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 41200;
// The four trace numbers the nested transaction uses for its own statements.
constexpr configdb::NestedTransaction::Traces kIoTraces{kTrace + 1, kTrace + 2, kTrace + 3, kTrace + 4};
// Separates the type from the shown version in a menu entry.
constexpr const char* kChoiceGap = "    ";

using configdb::IntToStr;
using configdb::SqlExec;

// The I/O types and versions the catalogue allows on an owner's type and version. The two
// placeholders take owner.type and owner.version, so a unit-level owner is matched by its unit
// type. Callers append further conditions.
constexpr const char* kCardIoChoices =
    "SELECT CardIO_View.IOType, CardIO_View.IOVersion, IOTypes_View.Description FROM CardIO_View INNER JOIN "
    "IOTypes_View ON CardIO_View.IOType = IOTypes_View.IOType AND CardIO_View.IOVersion = IOTypes_View.Version WHERE "
    "CardIO_View.CardType = ? AND CardIO_View.CardVersion = ?";

// Stops at kMaxMenuChoices rows. trimDigits strips trailing digits from the shown version only:
// for example, "SUB_3" is shown as "SUB_", while choice.version keeps "SUB_3" for the insert.
std::vector<IoChoice> ReadChoices(sqlite3* catalogue, const CString& sql, const IoOwner& owner, bool trimDigits) {
  std::vector<IoChoice> choices;
  configdb::SqlRows rows(catalogue, sql, kTrace + 5, {owner.type, owner.version});
  while (choices.size() < kMaxMenuChoices && rows.Next()) {
    IoChoice choice;
    choice.type = rows.Text(0);
    choice.version = rows.Text(1);
    CString shownVersion = choice.version;
    if (trimDigits) shownVersion.TrimRight("0123456789");
    choice.shown = choice.type + kChoiceGap + shownVersion;
    choices.push_back(choice);
  }
  return choices;
}

// Rows changed by the last statement when it ran; 0 when it failed.
int ChangedRows(sqlite3* db, int failed) { return failed == 0 ? sqlite3_changes(db) : 0; }

}  // namespace

// A card id of zero or below is stored as 0 and makes the unit the owner. When no row is found,
// type and version stay empty, which callers treat as no owner.
IoOwner ReadIoOwner(sqlite3* db, int unitId, int cardId) {
  IoOwner owner;
  owner.unitId = unitId;
  owner.cardId = cardId > 0 ? cardId : 0;
  configdb::SqlRows rows(db,
                         owner.cardId > 0
                             ? "SELECT CardType, Version FROM TempCards WHERE CardID = " + IntToStr(owner.cardId)
                             : "SELECT UnitType, Version FROM TempBaseUnit WHERE UnitID = " + IntToStr(unitId),
                         kTrace + 6);
  if (rows.Next()) {
    owner.type = rows.Text(0);
    owner.version = rows.Text(1);
  }
  return owner;
}

std::vector<IoChoice> ScriptChoices(sqlite3* catalogue, const IoOwner& owner) {
  return ReadChoices(catalogue, CString(kCardIoChoices) + " AND CardIO_View.IOType = 'SCRIPT'", owner, false);
}

// Versions starting with "SUB_" are offered only when the same unit and card already hold a serial
// array or serial I/O whose version begins with "BLOCK_".
std::vector<IoChoice> SerialArrayChoices(sqlite3* db, sqlite3* catalogue, const IoOwner& owner) {
  const bool hasHead =
      configdb::SqlQueryInt(db, "SELECT COUNT(*) FROM TempIOs WHERE CardID = " + IntToStr(owner.cardId) +
                                    " AND UnitID = " + IntToStr(owner.unitId) +
                                    " AND (IOType = 'SER_ARRAY' OR IOType = 'SER_IO') AND substr(Version, 1, 6) = "
                                    "'BLOCK_'",
                            kTrace + 7) > 0;
  CString sql = CString(kCardIoChoices) + " AND (CardIO_View.IOType = 'SER_ARRAY' OR CardIO_View.IOType = 'SER_IO')";
  if (!hasHead) sql += " AND substr(CardIO_View.IOVersion, 1, 4) <> 'SUB_'";
  return ReadChoices(catalogue, sql, owner, true);
}

// Numbers are counted per unit and card, so each card has its own sequence.
int MaxIONumber(sqlite3* db, int unitId, int cardId) {
  return configdb::SqlQueryInt(db, "SELECT MAX(IONumber) FROM TempIOs WHERE UnitID = " + IntToStr(unitId) +
                                       " AND CardID = " + IntToStr(cardId),
                               kTrace + 8);
}

// The I/O number is the largest within the unit and card plus one; the IOID is the largest in the
// working copy plus one. Example: a card with numbers 1 to 3 and a highest IOID of 40 gets number
// 4 and IOID 41. The memory check runs only when memoryLimit is set, and an overrun rolls the
// whole insert back.
IoAddResult AddIoRow(sqlite3* db, const IoOwner& owner, const IoChoice& choice, const CString& name,
                     bool memoryLimit) {
  IoAddResult result;
  // An owner without a positive unit id, or a transaction that cannot begin, returns the result
  // untouched.
  if (owner.unitId <= 0) return result;
  configdb::NestedTransaction change(db, kIoTraces);
  if (!change.Began()) return result;
  result.ioNumber = MaxIONumber(db, owner.unitId, owner.cardId) + 1;
  result.ioId = configdb::MaxIOId(db) + 1;
  int errors = SqlExec(db,
                       "INSERT INTO TempIOs (IOID, CardID, UnitID, IONumber, IOName, IOType, Version, AllowRename) "
                       "VALUES (" + IntToStr(result.ioId) + ", " + IntToStr(owner.cardId) + ", " +
                           IntToStr(owner.unitId) + ", " + IntToStr(result.ioNumber) + ", ?, ?, ?, 1)",
                       kTrace + 9, {name, choice.type, choice.version});
  configdb::AddDefaultIOParams(db, result.ioId, false);
  if (errors == 0 && memoryLimit && GetUnitMemoryUse(db, owner.unitId) > kUnitMemoryLimit) {
    change.Rollback();
    result.kind = IoAddResult::kOverMemory;
    return result;
  }
  // FinishUnitChange decides between keeping and rolling back the change from the error count.
  result.kind = FinishUnitChange(change, db, owner.unitId, errors) == 0 ? IoAddResult::kAdded : IoAddResult::kFailed;
  return result;
}

// The I/O's unit, card and number are read first, as they are needed for renumbering after the row
// is gone. Returns the total rows changed, or 0 on failure or when nothing matched.
int DeleteIoRow(sqlite3* db, int ioId) {
  int unitId = 0;
  int cardId = 0;
  int number = 0;
  {
    configdb::SqlRows rows(db, "SELECT UnitID, CardID, IONumber FROM TempIOs WHERE IOID = " + IntToStr(ioId),
                           kTrace + 10);
    if (rows.Next()) {
      unitId = rows.Int(0);
      cardId = rows.Int(1);
      number = rows.Int(2);
    }
  }
  configdb::NestedTransaction change(db, kIoTraces);
  if (!change.Began()) return 0;
  int errors = 0;
  int changed = 0;
  // Each statement adds its failure to errors and, when it succeeded, the rows it changed to
  // changed.
  const auto run = [&](const CString& sql, unsigned trace) {
    const int failed = SqlExec(db, sql, trace);
    errors += failed;
    changed += ChangedRows(db, failed);
  };
  run("DELETE FROM TempIOs WHERE IOID = " + IntToStr(ioId), kTrace + 11);
  run("DELETE FROM TempIOParams WHERE IOID = " + IntToStr(ioId), kTrace + 12);
  // Later I/Os on the same card move down one, so the numbers stay contiguous: deleting number 2
  // of 1 to 4 turns 3 and 4 into 2 and 3.
  if (number > 0) {
    run("UPDATE TempIOs SET IONumber = IONumber - 1 WHERE UnitID = " + IntToStr(unitId) + " AND CardID = " +
            IntToStr(cardId) + " AND IONumber > " + IntToStr(number),
        kTrace + 13);
  }
  // The unit's system is touched only when rows really changed and nothing failed.
  if (changed > 0 && errors == 0) {
    errors += TouchUnitSystem(db, unitId);
  }
  if (changed == 0 && errors == 0) {
    change.Rollback();
    return 0;
  }
  // The count includes parameter rows and renumbered I/Os, not just the I/O row itself; callers
  // test it only for being above zero.
  return FinishChange(change, errors) == 0 ? changed : 0;
}

}  // namespace ioconfig
