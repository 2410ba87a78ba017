#include "ioconfig/jobs/merge_transfer.h"

#include <algorithm>
#include <vector>

#include "configdb/model_ids.h"
#include "configdb/physical_ios.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "configdb/user_schema.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 106300;
using configdb::IntToStr;

}  // namespace

MergeSession::MergeSession(sqlite3* db, sqlite3* catalogue) : db_(db), catalogue_(catalogue) {}

bool MergeSession::Exec(const char* sql, const std::vector<CString>& params) {
  const int failed = configdb::SqlExec(db_, sql, kTrace + 1, params);
  errors_ += failed;
  return failed == 0;
}

void MergeSession::StartIds() {
  unit_ = configdb::MaxUnitId(db_);
  card_ = configdb::MaxCardId(db_);
  io_ = configdb::MaxIOId(db_);
  param_ = configdb::MaxIOParamId(db_);
}

int MergeSession::MergeCardIOs(int refUnitId, int refCardId, int subUnitId, int subCardId, int newUnitId,
                               int newCardId) {
  const bool fromReference = refUnitId != -1;
  const int unit = fromReference ? refUnitId : subUnitId;
  const int card = fromReference ? refCardId : subCardId;
  int failed = 0;
  auto exec = [&](const char* sql, const std::vector<CString>& params = {}) {
    failed += configdb::SqlExec(db_, sql, kTrace + 3, params);
  };
  // The card's I/Os and their parameters are copied set by set: one
  // statement per table rather than one per row keeps a large merge near the
  // cost of a bare copy. New ids follow the counters in the source's order
  // (an I/O's parameters by name), as the rows were always numbered.
  exec("DELETE FROM MemDB.MERGE_CardIO");
  exec("DELETE FROM MemDB.MERGE_CardParam");
  exec("INSERT INTO MemDB.MERGE_CardIO (DestIOID, SrcRow) SELECT ? + ROW_NUMBER() OVER (ORDER BY rowid), rowid FROM "
       "TempIOs WHERE UnitID = ? AND CardID = ?",
       {IntToStr(io_), IntToStr(unit), IntToStr(card)});
  exec("INSERT INTO MemDB.MERGE_CardParam (DestIOParamID, DestIOID, SrcRow) SELECT ? + ROW_NUMBER() OVER (ORDER BY "
       "c.DestIOID, p.ParamName, p.rowid), c.DestIOID, p.rowid FROM MemDB.MERGE_CardIO AS c JOIN TempIOs AS i ON "
       "i.rowid = c.SrcRow JOIN TempIOParams AS p ON p.IOID = i.IOID",
       {IntToStr(param_)});
  // Values keep their stored text and types (a version "1.10" stays "1.10").
  exec("INSERT INTO TempIOs (IOID, CardID, UnitID, IONumber, IOName, IOType, Description, Version, AllowRename) "
       "SELECT c.DestIOID, ?, ?, IONumber, IOName, IOType, Description, Version, AllowRename FROM MemDB.MERGE_CardIO "
       "AS c JOIN TempIOs AS i ON i.rowid = c.SrcRow ORDER BY c.DestIOID",
       {IntToStr(newCardId), IntToStr(newUnitId)});
  exec("INSERT INTO TempIOParams (IOParamID, IOID, ParamName, DataType, Access, Storage, Value, Description, "
       "TargetIOID, TargetIOParam) SELECT c.DestIOParamID, c.DestIOID, ParamName, DataType, Access, Storage, Value, "
       "Description, TargetIOID, TargetIOParam FROM MemDB.MERGE_CardParam AS c JOIN TempIOParams AS p ON p.rowid = "
       "c.SrcRow ORDER BY c.DestIOParamID");
  if (fromReference) {
    exec("INSERT INTO MemDB.LINK_IOID (DestIOID, SrcIOID) SELECT c.DestIOID, i.IOID FROM MemDB.MERGE_CardIO AS c "
         "JOIN TempIOs AS i ON i.rowid = c.SrcRow ORDER BY c.DestIOID");
    exec("INSERT INTO MemDB.LINK_IOParamID (DestIOParamID, SrcIOParamID) SELECT c.DestIOParamID, p.IOParamID FROM "
         "MemDB.MERGE_CardParam AS c JOIN TempIOParams AS p ON p.rowid = c.SrcRow ORDER BY c.DestIOParamID");
  }
  io_ += configdb::SqlQueryInt(db_, "SELECT COUNT(*) FROM MemDB.MERGE_CardIO", kTrace + 2);
  param_ += configdb::SqlQueryInt(db_, "SELECT COUNT(*) FROM MemDB.MERGE_CardParam", kTrace + 7);
  // The physical I/Os the new card's type has and the copy did not bring
  // take ids after the counters; the counters then follow them.
  configdb::AddPhysicalIOs(db_, newCardId, newUnitId);
  io_ = std::max(io_, configdb::SqlQueryInt(db_, "SELECT MAX(IOID) FROM TempIOs WHERE CardID = ? AND UnitID = ?",
                                            kTrace + 5, {IntToStr(newCardId), IntToStr(newUnitId)}));
  param_ = std::max(param_, configdb::SqlQueryInt(db_,
                                                  "SELECT MAX(IOParamID) FROM TempIOParams WHERE IOID IN (SELECT IOID "
                                                  "FROM TempIOs WHERE CardID = ? AND UnitID = ?)",
                                                  kTrace + 6, {IntToStr(newCardId), IntToStr(newUnitId)}));
  return failed;
}

int MergeSession::MergeMappings(int mergedId, int referenceId, const CString& busType) {
  const CString bus = configdb::BusTablePrefix(busType);
  if (bus.IsEmpty()) return 1;
  int failed = 0;
  auto exec = [&](const CString& sql, const std::vector<CString>& params = {}) {
    failed += configdb::SqlExec(db_, sql, kTrace + 10, params);
  };
  if (bus.EqualsNoCase("ELGAL")) {
    exec("CREATE TABLE IF NOT EXISTS MemDB.EQV_ELGALCard (DestCardID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
         "SrcCardID INTEGER)");
    exec("INSERT INTO MemDB.EQV_ELGALCard (DestCardID) SELECT MAX(CardID) FROM TempELGALCards");
    exec("DELETE FROM MemDB.EQV_ELGALCard");
    exec("INSERT INTO MemDB.EQV_ELGALCard (SrcCardID) SELECT CardID FROM TempELGALCards WHERE SystemID = ?",
         {IntToStr(referenceId)});
    exec("INSERT INTO TempELGALCards (SystemID, CardID, Slot, CardType) SELECT ?, DestCardID, Slot, CardType FROM "
         "TempELGALCards JOIN MemDB.EQV_ELGALCard ON TempELGALCards.CardID = MemDB.EQV_ELGALCard.SrcCardID",
         {IntToStr(mergedId)});
    exec("INSERT INTO TempELGALMap (IOParamID, Access, CardID, IOType, Unit, ADDR) SELECT DestIOParamID, Access, "
         "DestCardID, IOType, Unit, ADDR FROM TempELGALMap JOIN MemDB.EQV_ELGALCard ON TempELGALMap.CardID = "
         "MemDB.EQV_ELGALCard.SrcCardID JOIN MemDB.LINK_IOParamID ON TempELGALMap.IOParamID = "
         "MemDB.LINK_IOParamID.SrcIOParamID");
    exec("DROP TABLE IF EXISTS MemDB.EQV_ELGALCard");
  } else {
    const CString map = "Temp" + bus + "Map";
    const CString columns = bus.EqualsNoCase("IVC_MUX") ? "Access, Channel, ADDR" : "Access, ADDR";
    exec("INSERT INTO " + map + " (IOParamID, " + columns + ") SELECT DestIOParamID, " + columns + " FROM " + map +
         " JOIN MemDB.LINK_IOParamID ON " + map + ".IOParamID = MemDB.LINK_IOParamID.SrcIOParamID");
  }
  // Direct links from a copied parameter to a copied parameter, in the
  // reference's order. One whose target was not copied would point at no
  // parameter: it is left out.
  exec("DROP TABLE IF EXISTS MemDB.TempMapCopy");
  exec("CREATE TABLE IF NOT EXISTS MemDB.TempMapCopy (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, FromIOParamID "
       "INTEGER, ToIOParamID INTEGER)");
  exec("INSERT INTO MemDB.TempMapCopy (FromIOParamID, ToIOParamID) SELECT p.DestIOParamID, q.DestIOParamID FROM "
       "MemDB.LINK_IOParamID AS p INNER JOIN TempDirectMapping AS m ON m.FromIOParamID = p.SrcIOParamID INNER JOIN "
       "MemDB.LINK_IOParamID AS q ON q.SrcIOParamID = m.ToIOParamID ORDER BY m.ID");
  exec("INSERT INTO Temp" + bus + "DirectMap (FromIOParamID, ToIOParamID) SELECT FromIOParamID, ToIOParamID FROM "
       "MemDB.TempMapCopy ORDER BY ID");
  exec("INSERT INTO TempDirectMapping (FromIOParamID, ToIOParamID) SELECT FromIOParamID, ToIOParamID FROM "
       "MemDB.TempMapCopy ORDER BY ID");
  exec("DROP TABLE IF EXISTS MemDB.TempMapCopy");
  return failed;
}

}  // namespace ioconfig
