/*
 * Copies one system's rows from the tables under one schema prefix to the tables under another,
 * within the same connection, and gives copied units, cards other than card 0, I/Os, parameters
 * and templates new ids. Copy holds the two prefixes and the two system ids as text. Each step is
 * one or more statements built from them, and failed statements are counted rather than stopping
 * the copy. Each step fills a MemDB table mapping source ids to new ids, and later steps join
 * through the earlier tables, so the steps must run in order: units, cards, I/Os, parameters,
 * templates, then everything that points at them. CopySystem runs all the steps in its own
 * transaction, commits only when nothing failed, and drops the remap tables afterwards whatever
 * the outcome; the three small entry points each run one step inside their caller's transaction.
 */
#include "ioconfig/jobs/system_copy.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "configdb/userdb/user_repairs.h"
#include "configdb/userdb/user_schema.h"
#include "ioconfig/jobs/job_runner.h"
#include "platform/message_box.h"

namespace ioconfig {
namespace {

// Each statement site passes this plus its own offset to the SQL helpers.
constexpr unsigned kTrace = 102100;

using configdb::IntToStr;

// Which side of the exchange with the editing copy applies: kFromParent reads from ParentDB.,
// kFromChild writes into it, and kNone copies between the main schema and AttachDB. or within the
// main schema.
enum class Exchange { kNone, kFromParent, kFromChild };

// One copy: the source and destination prefixes, the two ids and the count
// of failed statements.
class Copy {
public:
  // The prefixes are schema names with their dot, or empty for the main working copy, and are
  // pasted directly before table names; the ids are turned into text once here for the same use.
  Copy(sqlite3* db, const CString& source, const CString& destination, int sourceId, int destinationId,
       Exchange exchange, bool keepTwoWireIds, bool exportsToFile)
      : db_(db), S(source), D(destination), s(IntToStr(sourceId)), d(IntToStr(destinationId)), exchange_(exchange),
        keepTwoWireIds_(keepTwoWireIds), exportsToFile_(exportsToFile) {}

  int Errors() const { return errors_; }
  // Adds the helper's result to the failure count, so a failed statement does not stop the later
  // steps; CopySystem reads Errors() at the end to decide whether to commit.
  void Exec(const CString& sql, const configdb::SqlParams& params = {}) {
    errors_ += configdb::SqlExec(db_, sql, kTrace + 1, params);
  }
  // A read-only query for one integer; it never changes the failure count.
  int QueryInt(const CString& sql) const { return configdb::SqlQueryInt(db_, sql, kTrace + 2); }
  bool IsExchange() const { return exchange_ != Exchange::kNone; }

  // A remap table whose destination ids run on from the largest id of the
  // destination table: a seed row takes that id, is deleted, and the
  // AUTOINCREMENT counter keeps it.
  void Remap(const char* table, const char* columns, const char* destColumn, const CString& seedSql,
             const CString& fillSql) {
    // If a table of this name is left over from an earlier copy, this CREATE fails and is counted,
    // which is why the callers drop these tables (CopySystemTemplates before and after, CopySystem
    // after).
    Exec(CString("CREATE TABLE MemDB.") + table + " (" + columns + ")");
    // Example: if the largest destination UnitID is 40, the seed row is 40; after the delete the
    // AUTOINCREMENT counter stays at 40, so the fill numbers the source rows 41, 42 and so on.
    // With an empty destination MAX is NULL, SQLite gives the seed 1, and the copies start at 2.
    Exec(CString("INSERT INTO MemDB.") + table + " (" + destColumn + ") " + seedSql);
    Exec(CString("DELETE FROM MemDB.") + table);
    // Only the source id column is filled; each new id comes from the counter, in the order the
    // SELECT returns rows.
    Exec(CString("INSERT INTO MemDB.") + table + " " + fillSql);
  }

  void SystemRow(const CString& name) {
    // The exchange keeps the system's description (the mark of the active
    // system lives there); a copy is a new system and starts without one.
    // An export keeps it too: the restored archive names its active system by it.
    const CString description = IsExchange() || exportsToFile_ ? ", Description" : "";
    // The new name is bound as a parameter, SystemID becomes the destination id, and the source
    // row is picked by its id.
    Exec("INSERT INTO " + D + "TempSystems (SystemID, SystemName, BusType, LastModifyTime, SystemTypeID,Playback, "
         "LastProgSysName, LastProgSysLMT, LastProgDateTime, LastProgHostESN" + description + ") SELECT " + d +
         ", ?, BusType, LastModifyTime, SystemTypeID, Playback, LastProgSysName, LastProgSysLMT, LastProgDateTime, "
         "LastProgHostESN" + description + " FROM " + S + "TempSystems WHERE " + S + "TempSystems.SystemID = " + s,
         {name});
  }

  // Runs first because every later step joins through MemDB.cpyUnit. ParentID is copied here as
  // the source's unit id and is only re-pointed later by Route().
  void Units() {
    Remap("cpyUnit", "srcUnitID INTEGER, destUnitID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL", "destUnitID",
          "SELECT MAX(UnitID) FROM " + D + "TempBaseUnit",
          "(srcUnitID) SELECT " + S + "TempBaseUnit.UnitID FROM " + S + "TempBaseUnit WHERE " + S +
              "TempBaseUnit.SystemID=" + s);
    // A copy inside one working copy starts without two-wire ids (they
    // would clash with the original's on the same bus); an export, an
    // import and the exchange keep them, the exchange with the unit's radio
    // power and creator too.
    const CString extra = keepTwoWireIds_ ? ", RadioPower, CreatedBy" : "";
    const CString w2s = keepTwoWireIds_ ? "W2sID" : "NULL";
    Exec("INSERT INTO " + D + "TempBaseUnit (UnitID, SystemID, UnitType, ESN, Description, Version, ParentID, "
         "RouteGroupNum, IsBase, CanBeSAF, IsTemplate, FirmwareName, FirmwareVersion, IsHost, W2sID, ScriptSupport" +
         extra + ") SELECT destUnitID, " + d + ", UnitType, ESN, Description, Version, ParentID, RouteGroupNum, "
         "IsBase, CanBeSAF, IsTemplate, FirmwareName, FirmwareVersion, IsHost, " + w2s + ", ScriptSupport" + extra +
         " FROM " + S + "TempBaseUnit JOIN MemDB.cpyUnit ON " + S + "TempBaseUnit.UnitID=MemDB.cpyUnit.srcUnitID WHERE " +
         S + "TempBaseUnit.SystemID=" + s);
  }

  // Card 0 is kept out of the remap: its rows are copied by the second SELECT with CardID still 0
  // and only the unit changed, while every other card gets a new id through cpyCard.
  void Cards() {
    Remap("cpyCard", "srcCardID INTEGER, destCardID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL", "destCardID",
          "SELECT MAX(CardID) FROM " + D + "TempCards",
          "(srcCardID) SELECT " + S + "TempCards.CardID FROM " + S + "TempCards JOIN MemDB.cpyUnit ON " + S +
              "TempCards.UnitID=MemDB.cpyUnit.srcUnitID WHERE " + S + "TempCards.CardID <> 0");
    Exec("INSERT INTO " + D + "TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) SELECT "
         "destCardID, destUnitID, CardNumber, CardType, Description, Version FROM " + S + "TempCards JOIN MemDB.cpyCard "
         "ON " + S + "TempCards.CardID=MemDB.cpyCard.srcCardID JOIN MemDB.cpyUnit ON " + S +
         "TempCards.UnitID=MemDB.cpyUnit.srcUnitID UNION SELECT 0, destUnitID, CardNumber, CardType, Description, "
         "Version FROM " + S + "TempCards JOIN MemDB.cpyUnit ON " + S + "TempCards.UnitID=MemDB.cpyUnit.srcUnitID "
         "WHERE " + S + "TempCards.CardID=0");
  }

  // Built by hand rather than through Remap() because each row also records its new card and unit
  // for the insert below; it needs cpyCard and cpyUnit to be filled already.
  void IOs() {
    Exec("CREATE TABLE MemDB.cpyIO (srcIOID INTEGER, destIOID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, newCardID "
         "INTEGER, newUnitID INTEGER)");
    Exec("INSERT INTO MemDB.cpyIO (destIOID) SELECT MAX(IOID) FROM " + D + "TempIOs");
    Exec("DELETE FROM MemDB.cpyIO");
    // An I/O on card 0 matches no cpyCard row, so the second SELECT brings it in with its CardID
    // of 0 and its new unit.
    Exec("INSERT INTO MemDB.cpyIO (srcIOID, newCardID, newUnitID) SELECT IOID, destCardID, destUnitID FROM " + S +
         "TempIOs JOIN MemDB.cpyCard ON " + S + "TempIOs.CardID=MemDB.cpyCard.srcCardID JOIN MemDB.cpyUnit ON " + S +
         "TempIOs.UnitID=MemDB.cpyUnit.srcUnitID UNION SELECT IOID, CardID, destUnitID FROM " + S +
         "TempIOs JOIN MemDB.cpyUnit ON " + S + "TempIOs.UnitID=MemDB.cpyUnit.srcUnitID WHERE " + S + "TempIOs.CardID=0");
    // TemplateID is still the source's template id here; Templates() re-points it.
    Exec("INSERT INTO " + D + "TempIOs (IOID, CardID, UnitID, IONumber, IOName, IOType, Description, Version, "
         "AllowRename, TemplateID) SELECT destIOID, newCardID, newUnitID, IONumber, IOName, IOType, Description, "
         "Version, AllowRename, TemplateID FROM " + S + "TempIOs JOIN MemDB.cpyIO ON " + S +
         "TempIOs.IOID=MemDB.cpyIO.srcIOID WHERE " + S + "TempIOs.IOID IN (SELECT srcIOID FROM MemDB.cpyIO)");
  }

  // Only parameters of the copied I/Os are remapped.
  void IOParams() {
    Remap("cpyIOParam", "srcIOParamID INTEGER, destIOParamID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL",
          "destIOParamID", "SELECT MAX(IOParamID) FROM " + D + "TempIOParams",
          "(srcIOParamID) SELECT IOParamID FROM " + S + "TempIOParams WHERE IOID IN (SELECT srcIOID FROM MemDB.cpyIO)");
    // TargetIOID still holds source I/O ids after this insert, and the update that follows
    // re-points it; TargetIOParam is copied unchanged.
    Exec("INSERT INTO " + D + "TempIOParams (IOParamID, IOID, ParamName, DataType, Access, Storage, Value, "
         "Description, TargetIOID, TargetIOParam) SELECT destIOParamID, destIOID, ParamName, DataType, Access, "
         "Storage, Value, Description, TargetIOID, TargetIOParam FROM " + S + "TempIOParams JOIN MemDB.cpyIOParam ON " +
         S + "TempIOParams.IOParamID=MemDB.cpyIOParam.srcIOParamID JOIN MemDB.cpyIO ON " + S +
         "TempIOParams.IOID=MemDB.cpyIO.srcIOID");
    // A target outside the copied I/Os becomes NULL.
    Exec("UPDATE " + D + "TempIOParams SET TargetIOID = (SELECT destIOID FROM MemDB.cpyIO WHERE " + D +
         "TempIOParams.TargetIOID = MemDB.cpyIO.srcIOID) WHERE " + D +
         "TempIOParams.IOID IN (SELECT destIOID FROM MemDB.cpyIO) AND " + D + "TempIOParams.TargetIOID > 0");
  }

  // Template parameters keep their TemplateParamID and only move to the new TemplateID.
  // CopySystemTemplates passes false because it builds no cpyIO table, which the final update
  // reads.
  void Templates(bool repointIOs = true) {
    Remap("cpyTemplate", "srcTemplateID INTEGER, destTemplateID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL",
          "destTemplateID", "SELECT MAX(TemplateID) FROM " + D + "TempTemplates",
          "(srcTemplateID) SELECT TemplateID FROM " + S + "TempTemplates WHERE SystemID = " + s);
    Exec("INSERT INTO " + D + "TempTemplates (SystemID, TemplateID, TemplateName, TemplateType, Description, Version, "
         "Variation) SELECT " + d + ", destTemplateID, TemplateName, TemplateType, Description, Version, Variation "
         "FROM " + S + "TempTemplates JOIN MemDB.cpyTemplate ON " + S +
         "TempTemplates.TemplateID=MemDB.cpyTemplate.srcTemplateID WHERE " + S + "TempTemplates.SystemID=" + s);
    Exec("INSERT INTO " + D + "TempTemplateParams (TemplateID, TemplateParamID, ParamName, DataType, Access, Storage, "
         "Value, Description) SELECT destTemplateID, TemplateParamID, ParamName, DataType, Access, Storage, Value, "
         "Description FROM " + S + "TempTemplateParams JOIN MemDB.cpyTemplate ON " + S +
         "TempTemplateParams.TemplateID=MemDB.cpyTemplate.srcTemplateID WHERE " + S +
         "TempTemplateParams.TemplateID IN (SELECT srcTemplateID FROM MemDB.cpyTemplate)");
    // An I/O whose template was not copied gets none.
    if (!repointIOs) return;
    // Limited to the new I/Os through destIOID, so I/Os of other systems in the destination keep
    // their templates.
    Exec("UPDATE " + D + "TempIOs SET TemplateID = (SELECT destTemplateID FROM MemDB.cpyTemplate WHERE " + D +
         "TempIOs.TemplateID = MemDB.cpyTemplate.srcTemplateID) WHERE " + D +
         "TempIOs.IOID IN (SELECT destIOID FROM MemDB.cpyIO)");
  }

  // Must run after Units(), because ParentID holds source unit ids until it does.
  void Route(bool copyRoute) {
    if (copyRoute) {
      // Units with ParentID 0 or below are left alone; a parent outside the copied units becomes
      // NULL because the subquery finds no row.
      Exec("UPDATE " + D + "TempBaseUnit SET ParentID=(SELECT destUnitID FROM MemDB.cpyUnit WHERE "
           "MemDB.cpyUnit.srcUnitID=" + D + "TempBaseUnit.ParentID) WHERE " + D + "TempBaseUnit.ParentID > 0 AND " + D +
           "TempBaseUnit.SystemID=" + d);
      Exec("INSERT INTO " + D + "TempRouteCycles (SystemID, Cycle, Optimisation) SELECT " + d +
           ", Cycle, Optimisation FROM " + S + "TempRouteCycles WHERE " + S + "TempRouteCycles.SystemID=" + s);
      return;
    }
    // The new system's base unit. If none is found, nothing changes; otherwise every other unit of
    // the system hangs directly on the base and loses its route group.
    const int base = QueryInt("SELECT UnitID FROM " + D + "TempBaseUnit WHERE SystemID=" + d + " AND IsBase = 1");
    if (base > 0) {
      Exec("UPDATE " + D + "TempBaseUnit SET ParentID = " + IntToStr(base) + ", RouteGroupNum = NULL WHERE SystemID = " +
           d + " AND UnitID <> " + IntToStr(base));
    }
  }

  // The bus maps, Elgal cards and direct links of the destination system's bus.
  void Maps(sqlite3* catalogue) {
    // Read back from the new system row, which SystemRow() copied from the source.
    const CString busType = configdb::SqlQueryText(db_, "SELECT BusType FROM " + D + "TempSystems WHERE SystemID = " + d,
                                                   kTrace + 3);
    // Table names are formed from the bus: only a bus the catalogue lists names one.
    const std::vector<CString> known = configdb::ReadBusTypes(catalogue);
    const CString bus = configdb::BusTablePrefix(busType);
    // A bus that the catalogue does not list counts as one failure and skips both the maps and the
    // direct links, and that failure blocks the commit.
    if (bus.IsEmpty() || std::find(known.begin(), known.end(), busType) == known.end()) {
      ++errors_;
      return;
    }
    const CString map = "Temp" + bus + "Map";
    // Elgal cards are keyed by system rather than by unit, so they get their own remap table,
    // seeded the same way as in Remap(), and each map row takes both its new card id and its new
    // parameter id.
    if (bus.EqualsNoCase("ELGAL")) {
      Exec("CREATE TABLE IF NOT EXISTS MemDB.EQV_ELGALCard (DestCardID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
           "SrcCardID INTEGER)");
      Exec("INSERT INTO MemDB.EQV_ELGALCard (DestCardID) SELECT MAX(CardID) FROM " + D + "TempELGALCards");
      Exec("DELETE FROM MemDB.EQV_ELGALCard");
      Exec("INSERT INTO MemDB.EQV_ELGALCard (SrcCardID) SELECT CardID FROM " + S + "TempELGALCards WHERE " + S +
           "TempELGALCards.SystemID = " + s);
      Exec("INSERT INTO " + D + "TempELGALCards (SystemID, CardID, Slot, CardType) SELECT " + d +
           ", DestCardID, Slot, CardType FROM " + S + "TempELGALCards JOIN MemDB.EQV_ELGALCard ON " + S +
           "TempELGALCards.CardID=MemDB.EQV_ELGALCard.SrcCardID");
      Exec("INSERT INTO " + D + "TempELGALMap (IOParamID, Access, CardID, IOType, Unit, ADDR) SELECT destIOParamID, "
           "Access, DestCardID, IOType, Unit, ADDR FROM " + S + "TempELGALMap JOIN MemDB.EQV_ELGALCard ON " + S +
           "TempELGALMap.CardID = MemDB.EQV_ELGALCard.SrcCardID JOIN MemDB.cpyIOParam ON " + S +
           "TempELGALMap.IOParamID = MemDB.cpyIOParam.srcIOParamID WHERE " + S +
           "TempELGALMap.IOParamID IN (SELECT srcIOParamID FROM MemDB.cpyIOParam)");
      // Dropped straight away so that a later copy on the same connection starts without it.
      Exec("DROP TABLE IF EXISTS MemDB.EQV_ELGALCard");
    } else {
      // The IVC_MUX map carries a Channel column that the other bus maps lack.
      const CString columns = bus.EqualsNoCase("IVC_MUX") ? "Access, Channel, ADDR" : "Access, ADDR";
      Exec("INSERT INTO " + D + map + " (IOParamID, " + columns + ") SELECT destIOParamID, " + columns + " FROM " + S +
           map + " JOIN MemDB.cpyIOParam ON " + S + map + ".IOParamID=MemDB.cpyIOParam.srcIOParamID WHERE " + S + map +
           ".IOParamID IN (SELECT srcIOParamID FROM MemDB.cpyIOParam)");
    }
    // Direct links from a copied parameter; a target that was not copied is 0.
    Exec("DROP TABLE IF EXISTS MemDB.TempMapCopy");
    // Staging the links once gives both link tables below the same rows, in the order of the
    // source's link ids.
    Exec("CREATE TABLE IF NOT EXISTS MemDB.TempMapCopy (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, FromIOParamID "
         "INTEGER, ToIOParamID INTEGER)");
    Exec("INSERT INTO MemDB.TempMapCopy (FromIOParamID, ToIOParamID) SELECT p.destIOParamID, IFNULL(q.destIOParamID, 0) "
         "FROM MemDB.cpyIOParam AS p INNER JOIN " + S + "TempDirectMapping AS m ON m.FromIOParamID = p.srcIOParamID "
         "LEFT JOIN MemDB.cpyIOParam AS q ON q.srcIOParamID = m.ToIOParamID ORDER BY m.ID");
    // The bus-specific link table is named from the same prefix as the map.
    Exec("INSERT INTO " + D + "Temp" + bus + "DirectMap (FromIOParamID, ToIOParamID) SELECT FromIOParamID, ToIOParamID "
         "FROM MemDB.TempMapCopy ORDER BY ID");
    Exec("INSERT INTO " + D + "TempDirectMapping (FromIOParamID, ToIOParamID) SELECT FromIOParamID, ToIOParamID FROM "
         "MemDB.TempMapCopy ORDER BY ID");
    Exec("DROP TABLE IF EXISTS MemDB.TempMapCopy");
  }

  void Playback() {
    // Rows follow the copied I/Os and are inserted in address order.
    Exec("INSERT INTO " + D + "TempPlayback (IOID, Addr) SELECT destIOID, Addr FROM " + S +
         "TempPlayback JOIN MemDB.cpyIO ON " + S + "TempPlayback.IOID = MemDB.cpyIO.srcIOID WHERE " + S +
         "TempPlayback.IOID IN (SELECT srcIOID FROM MemDB.cpyIO) ORDER BY " + S + "TempPlayback.Addr");
  }

  void RadioSettings() {
    // Matched by system id only, with no remap table involved, so CopySystemRadioSettings can run
    // it on its own.
    Exec("INSERT INTO " + D + "TempRadioSetting (SystemID, Region, Frequency, BandWidth, Offset, Power, NetworkID) "
         "SELECT " + d + ", Region, Frequency, BandWidth, Offset, Power, NetworkID FROM " + S +
         "TempRadioSetting WHERE " + S + "TempRadioSetting.SystemID  = " + s);
  }

  void UnitSettings() {
    // Each setting follows its unit through cpyUnit; card and I/O numbers are copied as they are.
    Exec("INSERT INTO " + D + "TempUnitSetting (UnitID, SettingItemID, SettingValue, CardNumber, IONUmber) SELECT "
         "destUnitID, SettingItemID, SettingValue, CardNUmber, IONUmber FROM " + S + "TempUnitSetting JOIN "
         "MemDB.cpyUnit ON  " + S + "TempUnitSetting.UnitID=MemDB.cpyUnit.srcUnitID");
  }

  void Host() {
    // Every host row of the system gets the same new HostID.
    const CString hostId = IntToStr(QueryInt("SELECT MAX(HostID) FROM " + D + "TempHost") + 1);
    const CString columns =
        "ESN, BusType, BusID, SecondID, Interface, Speed, Parity, TxDelay, ErrorTimeOut, ErrorsReportID, "
        "ReverseBitOrder, RefreshRemotes, DoutDelay, HiResBattery, DisableTotaliserLogging, DisableEventLogging, "
        "Active, PreDef, alias00000, alias10000, alias20000, alias30000, alias40000, alias50000, MODBUSPredefMode, "
        "DisableDataLogging, ReportDinPeriods, MaximumPeriod, CoilOffset, CoilOffset2, InputOffset, InputOffset2 ";
    Exec("INSERT INTO " + D + "TempHost (SystemID, HostID, " + columns + ") SELECT " + d + ", " + hostId + ", " +
         columns + " FROM " + S + "TempHost WHERE " + S + "TempHost.SystemID  = " + s);
  }

  void W2SHost() {
    Exec("INSERT INTO " + D + "TempW2SHost (SystemID, HostID, MaxRTUID, CommSlots, CommBitWidth, ClearDelay, Stagger, "
         "StaggerRate, TripCurrent, TripPeriod) SELECT " + d + ", HostID, MaxRTUID, CommSlots, CommBitWidth, "
         "ClearDelay, Stagger, StaggerRate, TripCurrent, TripPeriod FROM " + S + "TempW2SHost WHERE " + S +
         "TempW2SHost.SystemID = " + s);
  }

  // The source's whole history; into the destination's working copy of it
  // unless the editing copy is being filled.
  void History(bool intoWorkingCopy) {
    // Copies every row of the source schema's DBHistory, not only this system's; the Temp prefix
    // is added only when intoWorkingCopy is set.
    Exec("INSERT INTO " + D + (intoWorkingCopy ? "Temp" : "") + "DBHistory (SysDBVersion, LastModifyTime, "
         "CorvaneVersion) SELECT SysDBVersion, LastModifyTime, CorvaneVersion FROM " + S + "DBHistory");
  }

  void Automap() {
    // Skipped when no table named TempAutomap is found or the source holds no automap rows.
    if (!configdb::TableExists(db_, "TempAutomap") || QueryInt("SELECT COUNT(*) FROM " + S + "TempAutomap") == 0) return;
    // Calls the helper directly so that a failure is not counted immediately.
    const int failed = configdb::SqlExec(
        db_,
        "INSERT INTO " + D + "TempAutomap (SystemID, Description, OsrRange, StartAddr, Allocate, MapOrder, Flags) SELECT " +
            d + ", Description, OsrRange, StartAddr, Allocate, MapOrder, Flags FROM " + S + "TempAutomap WHERE " + S +
            "TempAutomap.SystemID = " + s + " ORDER BY MapOrder",
        kTrace + 4);
    // A failed insert counts only when the destination then holds no automap rows at all.
    if (failed != 0 && QueryInt("SELECT COUNT(*) FROM " + D + "TempAutomap") == 0) ++errors_;
  }

private:
  sqlite3* db_;
  // The source schema prefix, placed before every source table name.
  CString S;
  // The destination schema prefix, placed before every destination table name.
  CString D;
  // The source SystemID as text, used in the WHERE clauses.
  CString s;
  // The destination SystemID as text, written into every new system-level row.
  CString d;
  Exchange exchange_;
  // Set for import, export and the exchange: it keeps W2sID, and with it the unit's RadioPower and
  // CreatedBy.
  bool keepTwoWireIds_;
  // Set only for a plain export: the system's Description is then copied as well.
  bool exportsToFile_;
  // The sum of helper results from Exec() plus the bus and automap checks; in CopySystem any
  // non-zero value blocks the commit.
  int errors_ = 0;
};

}  // namespace

// Runs inside the caller's transaction. The remap table is dropped before and after so that the
// CREATE in Remap() never meets a leftover; passing false leaves the I/Os' template ids as they
// are.
int CopySystemTemplates(sqlite3* db, const CString& sourcePrefix, const CString& destinationPrefix, int sourceId,
                        int destinationId) {
  Copy copy(db, sourcePrefix, destinationPrefix, sourceId, destinationId, Exchange::kNone, false, false);
  copy.Exec("DROP TABLE IF EXISTS MemDB.cpyTemplate");
  copy.Templates(false);
  copy.Exec("DROP TABLE IF EXISTS MemDB.cpyTemplate");
  return copy.Errors();
}

// Uses no remap table; only the host rows are written, with a HostID one above the destination's
// largest.
int CopySystemHost(sqlite3* db, const CString& sourcePrefix, const CString& destinationPrefix, int sourceId,
                   int destinationId) {
  Copy copy(db, sourcePrefix, destinationPrefix, sourceId, destinationId, Exchange::kNone, false, false);
  copy.Host();
  return copy.Errors();
}

int CopySystemRadioSettings(sqlite3* db, const CString& sourcePrefix, const CString& destinationPrefix, int sourceId,
                            int destinationId) {
  Copy copy(db, sourcePrefix, destinationPrefix, sourceId, destinationId, Exchange::kNone, false, false);
  copy.RadioSettings();
  return copy.Errors();
}

// Picks the prefixes from the request, attaches the file when one is named, runs every step in a
// fixed order inside its own transaction, and returns the total number of failed statements,
// including those from clean-up.
int CopySystem(sqlite3* db, sqlite3* catalogue, const CopySystemRequest& request, JobRunner* runner) {
  Exchange exchange = Exchange::kNone;
  if (request.source == kFromParentMarker) exchange = Exchange::kFromParent;
  if (request.source == kFromChildMarker) exchange = Exchange::kFromChild;
  // Example: kCopyImport 0x1000 gives mode 0, kCopyExport 0x1001 gives mode 1, and kCopyWithin
  // gives 2; either marker forces mode 2, so no file is attached.
  const int mode = exchange != Exchange::kNone ? 2 : (request.mode & 0xFF);
  CString source = "";
  CString destination = "";
  if (exchange == Exchange::kFromParent) source = "ParentDB.";
  if (exchange == Exchange::kFromChild) destination = "ParentDB.";
  // Import reads the attached file into the main schema, export writes the main schema into it,
  // and mode 2 without a marker keeps both sides in main.
  if (exchange == Exchange::kNone && mode == 0) source = "AttachDB.";
  if (exchange == Exchange::kNone && mode == 1) destination = "AttachDB.";

  int errors = 0;
  const bool attached = exchange == Exchange::kNone && (mode == 0 || mode == 1);
  if (attached) {
    // The file's path is bound: whatever it holds, it names a file.
    errors += configdb::SqlExec(db, "ATTACH DATABASE ? AS AttachDB", kTrace + 5, {request.source});
    if (runner != nullptr) runner->SetJobStatus(mode == 1 ? "Copying to TVZ File..." : "Copying System...");
  }

  // Only the Copy System command (a copy inside one working copy) makes a
  // new system; the others carry one system whole, through a file or the
  // editing copy, and must not lose its two-wire settings on the way.
  const bool carriesWhole = exchange != Exchange::kNone || mode == 0 || mode == 1;
  // keepTwoWireIds follows carriesWhole; exportsToFile is set only for a plain export.
  Copy copy(db, source, destination, request.sourceId, request.destinationId, exchange, carriesWhole,
            exchange == Exchange::kNone && mode == 1);
  // A copy that could not open its own transaction would write into whatever
  // transaction is open: it does nothing instead.
  const bool began = errors == 0 && configdb::SqlExec(db, "BEGIN TRANSACTION", kTrace + 6) == 0;
  if (began) {
    // Runs first so that Maps() can read the new system's bus type back from it.
    copy.SystemRow(request.name);
    copy.Units();
    copy.Cards();
    copy.IOs();
    copy.IOParams();
    copy.Templates();
    copy.Route(request.copyRoute);
    // Skipped for an export to a file.
    if (mode != 1) configdb::RemapScriptTargets(db);
    if (request.copyMap) copy.Maps(catalogue);
    copy.Playback();
    copy.RadioSettings();
    const bool allSettings = carriesWhole;
    if (allSettings) copy.UnitSettings();
    copy.Host();
    if (allSettings) copy.W2SHost();
    // History is copied only for an export, into the file's TempDBHistory, and for the exchange
    // from ParentDB, into main's DBHistory.
    if (mode == 1 || exchange == Exchange::kFromParent) copy.History(exchange != Exchange::kFromParent);
    copy.Automap();
  }
  // A transaction that never began counts as one failure, so no step runs and the failure message
  // is still shown.
  errors += began ? copy.Errors() : 1;
  if (began) {
    // A commit that fails is a failed copy, undone like any other.
    if (errors == 0 && configdb::SqlExec(db, "COMMIT TRANSACTION", kTrace + 7) != 0) ++errors;
    // sqlite3_get_autocommit returns zero while a transaction is open, so no ROLLBACK is sent when
    // a failed COMMIT has already ended the transaction.
    if (errors != 0 && !sqlite3_get_autocommit(db)) configdb::SqlExec(db, "ROLLBACK TRANSACTION", kTrace + 8);
  }
  if (errors != 0) {
    platform::ShowMessageBox("Copy failed. No change committed in database", "Copy failed", platform::kMbOk | platform::kMbIconError);
  }
  // Runs whatever happened above; DROP IF EXISTS tolerates tables that a rollback removed or that
  // a step never created, and a failure here still adds to the returned count.
  for (const char* table : {"cpyUnit", "cpyCard", "cpyIO", "cpyIOParam", "cpyTemplate"}) {
    errors += configdb::SqlExec(db, CString("DROP TABLE IF EXISTS MemDB.") + table, kTrace + 9);
  }
  // Detaches only when this call tried to attach.
  if (attached) errors += configdb::SqlExec(db, "DETACH DATABASE AttachDB", kTrace + 10);
  return errors;
}

}  // namespace ioconfig
