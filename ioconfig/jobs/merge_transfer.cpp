#include "ioconfig/jobs/merge_transfer.h"

#include <algorithm>
#include <cstdlib>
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

struct IoRow {
  CString ioId, number, name, type, description, version, allowRename;
};

struct ParamRow {
  CString id, name, dataType, access, storage, value, description, targetIoId, targetParam;
  bool targetNull = false;
};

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
  std::vector<IoRow> ios;
  {
    configdb::SqlRows rows(db_,
                           "SELECT IOID, IONumber, IOName, IOType, Description, Version, AllowRename FROM TempIOs "
                           "WHERE UnitID = ? AND CardID = ?",
                           kTrace + 2, {IntToStr(unit), IntToStr(card)});
    if (!rows.Prepared()) ++failed;
    while (rows.Next()) {
      ios.push_back({rows.Text(0), rows.Text(1), rows.Text(2), rows.Text(3), rows.Text(4), rows.Text(5), rows.Text(6)});
    }
  }
  for (const IoRow& io : ios) {
    const int newIoId = NextIoId();
    // Every value is bound: names, types and versions keep their exact text
    // (a version "1.10" stays "1.10"), the INTEGER columns take numbers.
    failed += configdb::SqlExec(db_,
                                "INSERT INTO TempIOs (IOID, CardID, UnitID, IONumber, IOName, IOType, Description, "
                                "Version, AllowRename) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                kTrace + 3,
                                {IntToStr(newIoId), IntToStr(newCardId), IntToStr(newUnitId), io.number, io.name,
                                 io.type, io.description, io.version, io.allowRename});
    const int sourceIo = std::atoi(io.ioId.GetString());
    if (fromReference) {
      failed += MergeIOParams(sourceIo, -1, newIoId);
      failed += configdb::SqlExec(db_, "INSERT INTO MemDB.LINK_IOID (DestIOID, SrcIOID) VALUES (?, ?)", kTrace + 4,
                                  {IntToStr(newIoId), io.ioId});
    } else {
      failed += MergeIOParams(-1, sourceIo, newIoId);
    }
  }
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

int MergeSession::MergeIOParams(int refIoId, int subIoId, int newIoId) {
  const bool fromReference = refIoId != -1;
  std::vector<ParamRow> params;
  {
    configdb::SqlRows rows(db_,
                           "SELECT IOParamID, ParamName, DataType, Access, Storage, Value, Description, TargetIOID, "
                           "TargetIOParam FROM TempIOParams WHERE IOID = ?",
                           kTrace + 7, {IntToStr(fromReference ? refIoId : subIoId)});
    if (!rows.Prepared()) return 1;
    while (rows.Next()) {
      params.push_back({rows.Text(0), rows.Text(1), rows.Text(2), rows.Text(3), rows.Text(4), rows.Text(5),
                        rows.Text(6), rows.Text(7), rows.Text(8), rows.IsNull(7)});
    }
  }
  int failed = 0;
  for (const ParamRow& p : params) {
    const CString id = IntToStr(NextIoParamId());
    // A NULL target stays NULL.
    failed += configdb::SqlExec(db_,
                                "INSERT INTO TempIOParams (IOParamID, IOID, ParamName, DataType, Access, Storage, Value, "
                                "Description, TargetIOID, TargetIOParam) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                                "CASE WHEN ? = '1' THEN NULL ELSE ? END, ?)",
                                kTrace + 8,
                                {id, IntToStr(newIoId), p.name, p.dataType, p.access, p.storage, p.value,
                                 p.description, p.targetNull ? "1" : "0", p.targetIoId, p.targetParam});
    if (fromReference) {
      failed += configdb::SqlExec(db_, "INSERT INTO MemDB.LINK_IOParamID (DestIOParamID, SrcIOParamID) VALUES (?, ?)",
                                  kTrace + 9, {id, p.id});
    }
  }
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
