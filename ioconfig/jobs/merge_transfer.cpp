#include "ioconfig/jobs/merge_transfer.h"

#include <algorithm>
#include <vector>

#include "configdb/workingcopy/model_ids.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "configdb/userdb/user_schema.h"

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

int MergeSession::RecordCard(const CardCopy& copy) {
  const int failed = configdb::SqlExec(db_,
                                       "INSERT INTO MemDB.MERGE_Cards (SrcUnitID, SrcCardID, FromReference, DestUnitID, "
                                       "DestCardID, VariantChanged, VariantType, VariantVersion) VALUES (?, ?, ?, ?, ?, "
                                       "?, ?, ?)",
                                       kTrace + 3,
                                       {IntToStr(copy.srcUnitId), IntToStr(copy.srcCardId),
                                        IntToStr(copy.fromReference ? 1 : 0), IntToStr(copy.newUnitId),
                                        IntToStr(copy.newCardId), IntToStr(copy.variantChanged ? 1 : 0), copy.type,
                                        copy.version});
  return failed;
}

int MergeSession::CopyRecordedCards() {
  int failed = 0;
  auto exec = [&](const char* sql, const std::vector<CString>& params = {}) {
    failed += configdb::SqlExec(db_, sql, kTrace + 4, params);
  };
  // Both scratch tables number their rows as they are inserted, in the
  // SELECT's order: a placeholder row holding the counter makes each row
  // take the next id (a ROW_NUMBER() over the rows sorted them twice more).
  // The I/Os' placeholder has no Added value, so no statement takes it for
  // an I/O; both go once the parameters are in.
  // The new I/Os, numbered after the counter: each card's copied I/Os in the
  // source's row order, then the physical I/Os its type has and the copy did
  // not bring, by number. Copied values keep their stored text and types (a
  // version "1.10" stays "1.10"); an added I/O takes the catalogue's texts.
  // A card's type and version are the merged card's, trimmed. A unit's own
  // I/Os (card 0) are added when the unit is a host or its system a two-wire
  // one: its card 0 is placed before its other cards, so its platform card
  // does not count yet.
  exec("INSERT INTO MemDB.MERGE_CardIO (DestIOID) VALUES (?)", {IntToStr(io_)});
  exec("INSERT INTO MemDB.MERGE_CardIO (Seq, Added, SrcIOID, IONumber, IOName, IOType, Description, Version, "
       "AllowRename) "
       "WITH Owner (Seq, SrcUnitID, SrcCardID, Type, Version) AS ("
       " SELECT c.Seq, c.SrcUnitID, c.SrcCardID, TRIM(k.CardType, char(32, 9, 13, 10, 11, 12)), TRIM(k.Version, "
       "  char(32, 9, 13, 10, 11, 12)) FROM MemDB.MERGE_Cards AS c JOIN TempCards AS k ON k.CardID = c.DestCardID "
       "  WHERE c.DestCardID <> 0"
       " UNION ALL"
       " SELECT c.Seq, c.SrcUnitID, c.SrcCardID, TRIM(b.UnitType, char(32, 9, 13, 10, 11, 12)), TRIM(b.Version, "
       "  char(32, 9, 13, 10, 11, 12)) FROM MemDB.MERGE_Cards AS c JOIN TempBaseUnit AS b ON b.UnitID = c.DestUnitID "
       "  WHERE c.DestCardID = 0 AND (b.IsHost = 1 OR b.SystemID IN (SELECT SystemID FROM TempSystems WHERE "
       "  SystemTypeID = 2))),"
       " NewIO AS ("
       " SELECT c.Seq, 0 AS Added, i.rowid AS Ord, i.IOID AS SrcIOID, i.IONumber, i.IOName, i.IOType, "
       "  i.Description, i.Version, i.AllowRename FROM MemDB.MERGE_Cards AS c JOIN TempIOs AS i ON i.UnitID = "
       "  c.SrcUnitID AND i.CardID = c.SrcCardID"
       " UNION ALL"
       " SELECT o.Seq, 1, v.IONumber, NULL, CAST(IFNULL(v.IONumber, 0) AS INTEGER), IFNULL(CAST(v.DefaultName AS "
       "  TEXT), ''), IFNULL(CAST(v.IOType AS TEXT), ''), NULL, IFNULL(CAST(v.IOVersion AS TEXT), ''), "
       "  CAST(IFNULL(v.AllowRename, 0) AS INTEGER) FROM Owner AS o JOIN SysDB.CardIO_View AS v ON v.CardType = "
       "  o.Type AND v.CardVersion = o.Version WHERE o.Type <> '' AND o.Version <> '' AND v.PhysicalIO = 1 AND "
       "  IFNULL(CAST(v.IOType AS TEXT), '') <> 'II' AND v.IONumber NOT IN (SELECT IONumber FROM TempIOs WHERE "
       "  UnitID = o.SrcUnitID AND CardID = o.SrcCardID))"
       " SELECT Seq, Added, SrcIOID, IONumber, IOName, IOType, Description, Version, AllowRename FROM NewIO "
       " ORDER BY Seq, Added, Ord");
  // Their parameters, numbered after the counter in the I/Os' order: a
  // copied I/O's by name, an added I/O's defaults of any version of its
  // type in catalogue order, the first of each name. The added I/Os lead
  // the join (CROSS JOIN keeps that order), so a merge that adds none never
  // reads the catalogue's defaults.
  exec("INSERT INTO MemDB.MERGE_CardParam (DestIOParamID) VALUES (?)", {IntToStr(param_)});
  exec("INSERT INTO MemDB.MERGE_CardParam (DestIOID, Added, SrcIOParamID, ParamName, DataType, Access, Storage, "
       "Value, Description, TargetIOID, TargetIOParam) "
       "WITH Defaults AS (SELECT IOParamID, IOType, ParamName, DataType, Access, Storage, DefaultValue, ROW_NUMBER() "
       " OVER (PARTITION BY IOType, ParamName ORDER BY IOParamID) AS Nth FROM SysDB.IOParameters_View),"
       " NewParam AS ("
       " SELECT n.DestIOID, 0 AS Added, p.ParamName AS Ord, p.rowid AS Tie, p.IOParamID AS SrcIOParamID, "
       "  p.ParamName, p.DataType, p.Access, p.Storage, p.Value, p.Description, p.TargetIOID, p.TargetIOParam FROM "
       "  MemDB.MERGE_CardIO AS n JOIN TempIOParams AS p ON p.IOID = n.SrcIOID WHERE n.Added = 0"
       " UNION ALL"
       " SELECT n.DestIOID, 1, d.IOParamID, 0, NULL, d.ParamName, d.DataType, d.Access, d.Storage, d.DefaultValue, "
       "  NULL, NULL, NULL FROM MemDB.MERGE_CardIO AS n CROSS JOIN Defaults AS d ON d.IOType = n.IOType WHERE "
       "  n.Added = 1 "
       "  AND (d.Nth = 1 OR d.ParamName IS NULL))"
       " SELECT DestIOID, Added, SrcIOParamID, ParamName, DataType, Access, Storage, Value, Description, "
       " TargetIOID, TargetIOParam FROM NewParam ORDER BY DestIOID, Ord, Tie");
  exec("DELETE FROM MemDB.MERGE_CardIO WHERE DestIOID = ?", {IntToStr(io_)});
  exec("DELETE FROM MemDB.MERGE_CardParam WHERE DestIOParamID = ?", {IntToStr(param_)});
  exec("INSERT INTO TempIOs (IOID, CardID, UnitID, IONumber, IOName, IOType, Description, Version, AllowRename) "
       "SELECT n.DestIOID, c.DestCardID, c.DestUnitID, n.IONumber, n.IOName, n.IOType, n.Description, n.Version, "
       "n.AllowRename FROM MemDB.MERGE_CardIO AS n JOIN MemDB.MERGE_Cards AS c ON c.Seq = n.Seq ORDER BY n.DestIOID");
  exec("INSERT INTO TempIOParams (IOParamID, IOID, ParamName, DataType, Access, Storage, Value, Description, "
       "TargetIOID, TargetIOParam) SELECT DestIOParamID, DestIOID, ParamName, DataType, Access, Storage, Value, "
       "Description, TargetIOID, TargetIOParam FROM MemDB.MERGE_CardParam ORDER BY DestIOParamID");
  exec("INSERT INTO MemDB.LINK_IOID (DestIOID, SrcIOID) SELECT n.DestIOID, n.SrcIOID FROM MemDB.MERGE_CardIO AS n "
       "JOIN MemDB.MERGE_Cards AS c ON c.Seq = n.Seq WHERE c.FromReference = 1 AND n.Added = 0 ORDER BY n.DestIOID");
  exec("INSERT INTO MemDB.LINK_IOParamID (DestIOParamID, SrcIOParamID) SELECT m.DestIOParamID, m.SrcIOParamID FROM "
       "MemDB.MERGE_CardParam AS m JOIN MemDB.MERGE_CardIO AS n ON n.DestIOID = m.DestIOID JOIN MemDB.MERGE_Cards AS "
       "c ON c.Seq = n.Seq WHERE c.FromReference = 1 AND m.Added = 0 ORDER BY m.DestIOParamID");
  // A card whose variant changed keeps only the I/Os the new variant has.
  exec("UPDATE MemDB.MERGE_CardIO SET Dropped = 1 WHERE DestIOID IN (SELECT t.IOID FROM MemDB.MERGE_Cards AS c JOIN "
       "TempIOs AS t ON t.CardID = c.DestCardID AND t.UnitID = c.DestUnitID WHERE c.VariantChanged = 1 AND "
       "t.IONumber NOT IN (SELECT IONumber FROM SysDB.CardIO_View WHERE CardType = c.VariantType AND CardVersion = "
       "c.VariantVersion))");
  exec("DELETE FROM MemDB.LINK_IOParamID WHERE DestIOParamID IN (SELECT m.DestIOParamID FROM MemDB.MERGE_CardParam "
       "AS m JOIN MemDB.MERGE_CardIO AS n ON n.DestIOID = m.DestIOID WHERE n.Dropped = 1)");
  exec("DELETE FROM TempIOParams WHERE IOID IN (SELECT DestIOID FROM MemDB.MERGE_CardIO WHERE Dropped = 1)");
  exec("DELETE FROM TempIOs WHERE IOID IN (SELECT DestIOID FROM MemDB.MERGE_CardIO WHERE Dropped = 1)");
  io_ += configdb::SqlQueryInt(db_, "SELECT COUNT(*) FROM MemDB.MERGE_CardIO", kTrace + 2);
  param_ += configdb::SqlQueryInt(db_, "SELECT COUNT(*) FROM MemDB.MERGE_CardParam", kTrace + 7);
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
