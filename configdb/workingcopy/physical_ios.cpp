// The catalogue's physical I/Os and default parameters added to the working
// copy, the lookup indexes, and the removal of orphaned I/Os (physical_ios.h).
#include "configdb/workingcopy/physical_ios.h"

#include <set>
#include <vector>

#include "configdb/workingcopy/model_ids.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"

namespace configdb {
namespace {

constexpr unsigned kTrace = 41110;

// Units with I/Os of their own: data-acquisition units, host units and units
// of two-wire systems.
constexpr const char* kHasOwnIOs =
    "((UnitID IN (SELECT UnitID FROM TempCards WHERE CardNumber=1 AND CardType='776')) OR (IsHost = 1) OR (SystemID "
    "IN (SELECT SystemID FROM TempSystems WHERE SystemTypeID = 2)) ) ";

}  // namespace

void AddPhysicalIOs(sqlite3* db, int cardId, int unitId) {
  CString type;
  CString version;
  {
    const CString sql =
        cardId == 0
            ? "SELECT UnitType, Version FROM TempBaseUnit WHERE UnitID=" + IntToStr(unitId) + " AND " + kHasOwnIOs
            : "SELECT CardType, Version FROM TempCards WHERE CardID=" + IntToStr(cardId);
    SqlRows rows(db, sql, kTrace + 1);
    if (rows.Next()) {
      type = rows.Text(0);
      version = rows.Text(1);
    }
  }
  type.Trim();
  version.Trim();
  if (type.IsEmpty() || version.IsEmpty()) return;

  struct CatalogueIo {
    int number;
    CString type;
    CString version;
    CString name;
    int allowRename;
  };
  std::vector<CatalogueIo> missing;
  {
    // Type and version come from the user database, which may have been made
    // elsewhere: they are bound, not pasted.
    SqlRows rows(db,
                 CString("SELECT IONumber, IOType, IOVersion, DefaultName, AllowRename FROM SysDB.CardIO_View WHERE "
                         "(CardType=?) AND (CardVersion =?) AND (IONumber NOT IN (SELECT IONumber FROM TempIOs WHERE "
                         "CardID=") +
                     IntToStr(cardId) + " AND UnitID= " + IntToStr(unitId) + ")) AND (PhysicalIO = 1)",
                 kTrace + 2, {type, version});
    while (rows.Next()) {
      if (rows.Text(1) == "II") continue;  // internal inputs are never stored
      missing.push_back({rows.Int(0), rows.Text(1), rows.Text(2), rows.Text(3), rows.Int(4)});
    }
  }
  for (const CatalogueIo& io : missing) {
    const int ioId = MaxIOId(db) + 1;
    SqlExec(db,
            "INSERT INTO TempIOs (IOID, CardID, UnitID, IONumber, IOType, Version, IOName, AllowRename) VALUES (" +
                IntToStr(ioId) + ", " + IntToStr(cardId) + ", " + IntToStr(unitId) + ", " + IntToStr(io.number) +
                ",?,?,?," + IntToStr(io.allowRename) + ")",
            kTrace + 3, {io.type, io.version, io.name});
    AddDefaultIOParams(db, ioId, true);
  }
}

std::set<int> UnitsWithOwnIOs(sqlite3* db) {
  std::set<int> units;
  SqlRows rows(db, CString("SELECT UnitID FROM TempBaseUnit WHERE ") + kHasOwnIOs, kTrace + 18);
  while (rows.Next()) units.insert(rows.Int(0));
  return units;
}

void AddDefaultIOParams(sqlite3* db, int ioId, bool anyVersion) {
  // Two single maxima: each one is a lookup in an index, where a pair in one
  // query would read every row.
  const int offset = SqlQueryInt(
      db, "SELECT (SELECT MAX(IOParamID) FROM TempIOParams) - (SELECT MAX(ID) FROM TempIOParams)", kTrace + 4);
  // A trigger left behind by an interrupted earlier call would make the
  // create fail and the insert run unguarded; start from a clean slate.
  SqlExec(db, "DROP TRIGGER IF EXISTS dup_params", kTrace + 5);
  SqlExec(db,
          "CREATE TEMP TRIGGER dup_params BEFORE INSERT ON TempIOParams WHEN EXISTS (SELECT 1 FROM TempIOParams WHERE "
          "IOID=NEW.IOID AND ParamName=NEW.ParamName) BEGIN SELECT RAISE(IGNORE); END",
          kTrace + 6);
  CString insert =
      "INSERT INTO TempIOParams (IOID, ParamName, DataType, Access, Storage, Value) SELECT IOID, ParamName, DataType, "
      "Access, Storage, DefaultValue FROM SysDB.IOParameters_View AS p JOIN TempIOs AS i ON (p.IOType = i.IOType";
  if (!anyVersion) insert += " AND p.IOVersion = i.Version";
  insert += ") WHERE IOID = " + IntToStr(ioId) + " ORDER BY p.IOParamID";
  SqlExec(db, insert, kTrace + 7);
  SqlExec(db, "DROP TRIGGER dup_params", kTrace + 8);
  SqlExec(db, "UPDATE TempIOParams SET IOParamID = " + IntToStr(offset) + " + ID WHERE IOParamID IS NULL", kTrace + 9);
}

void AddIoLookupIndexes(sqlite3* db) {
  SqlExec(db, "CREATE INDEX IF NOT EXISTS TempIOParams_ByIOAndName ON TempIOParams (IOID, ParamName)", kTrace + 14);
  SqlExec(db, "CREATE INDEX IF NOT EXISTS TempIOParams_ByParamID ON TempIOParams (IOParamID)", kTrace + 15);
  SqlExec(db, "CREATE INDEX IF NOT EXISTS TempIOs_ByCardAndUnit ON TempIOs (CardID, UnitID)", kTrace + 16);
}

void AddRouteLookupIndexes(sqlite3* db) {
  SqlExec(db, "CREATE INDEX IF NOT EXISTS TempBaseUnit_ByParent ON TempBaseUnit (ParentID, SystemID)", kTrace + 21);
  SqlExec(db, "CREATE INDEX IF NOT EXISTS TempBaseUnit_BySystemEsn ON TempBaseUnit (SystemID, ESN)", kTrace + 22);
  SqlExec(db, "CREATE INDEX IF NOT EXISTS TempCards_ByUnitAndNumber ON TempCards (UnitID, CardNumber)", kTrace + 23);
}

void DropIoLookupIndexes(sqlite3* db) {
  for (const char* index : {"TempIOParams_ByIOAndName", "TempIOParams_ByParamID", "TempIOs_ByCardAndUnit"}) {
    SqlExec(db, CString("DROP INDEX IF EXISTS ") + index, kTrace + 17);
  }
}

void DeleteOrphanIOs(sqlite3* db) {
  SqlExec(db,
          "DELETE FROM TempIOs WHERE ((UnitID > 0) AND (CardID NOT IN (SELECT CardID FROM TempCards)) AND (CardID > 0))",
          kTrace + 10);
  SqlExec(db, "DELETE FROM TempIOs WHERE ((CardID = 0) AND (UnitID NOT IN (SELECT UnitID FROM TempBaseUnit)))",
          kTrace + 11);
  SqlExec(db,
          "DELETE FROM TempIOs WHERE CardID = 0 AND UnitID NOT IN (SELECT UnitID FROM TempCards WHERE (CardNumber=1 "
          "AND CardType='776') OR CardType='769') AND UnitID NOT IN (SELECT UnitID FROM TempBaseUnit WHERE IsHost = 1 "
          "OR SystemID IN (SELECT SystemID FROM TempSystems WHERE SystemTypeID = 2))",
          kTrace + 12);
  SqlExec(db, "DELETE FROM TempIOParams WHERE IOID NOT IN (SELECT IOID FROM TempIOs)", kTrace + 13);
}

}  // namespace configdb
