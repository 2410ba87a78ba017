// The working-copy side of the platform commands (platform_edits.h).
#include "ioconfig/editor/commands/platform_edits.h"

#include "configdb/workingcopy/model_ids.h"
#include "configdb/statements/nested_transaction.h"
#include "configdb/workingcopy/physical_ios.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "configdb/userdb/user_repairs.h"
#include "ioconfig/editor/commands/structure_edits.h"

namespace ioconfig {
namespace {

// Base of this file's trace codes; each statement below uses its own offset from it.
constexpr unsigned kTrace = 41440;
// The four traces of the nested transaction shared by the add, delete and change commands.
constexpr configdb::NestedTransaction::Traces kPlatformTraces{kTrace + 1, kTrace + 2, kTrace + 3, kTrace + 4};

using configdb::IntToStr;
using configdb::SqlExec;

// Makes the unit the base: renamed "Base", IsBase 1, and CanBeSAF and ScriptSupport cleared. It
// answers SqlExec's error count so callers can add it to their own count.
int MakeBase(sqlite3* db, int unitId) {
  return SqlExec(db, "UPDATE TempBaseUnit SET Description = 'Base', IsBase = 1, CanBeSAF = 0, ScriptSupport = 0 WHERE "
                     "UnitID = " + IntToStr(unitId),
                 kTrace + 5);
}

}  // namespace

// Both values are bound. The answer is put into PlatformView's SuitBaseunit filter.
int BaseUnitFactoryId(sqlite3* catalogue, const CString& unitType, const CString& version) {
  return configdb::SqlQueryInt(catalogue, "SELECT FactoryID FROM BaseUnit WHERE UnitType = ? AND Version = ?",
                               kTrace + 6, {unitType, version});
}

// Reads the unit's type and version from the working copy. If the unit row is missing, both stay
// empty before the factory lookup. The platforms offered are those whose SuitBaseunit matches that
// factory id.
std::vector<CString> PlatformChoices(sqlite3* db, sqlite3* catalogue, int unitId, bool oncePerType) {
  CString unitType;
  CString unitVersion;
  {
    configdb::SqlRows unit(db, "SELECT UnitType, Version FROM TempBaseUnit WHERE UnitID = " + IntToStr(unitId),
                           kTrace + 7);
    if (unit.Next()) {
      unitType = unit.Text(0);
      unitVersion = unit.Text(1);
    }
  }
  const int factoryId = BaseUnitFactoryId(catalogue, unitType, unitVersion);
  const bool hasBase = configdb::SystemHasBaseUnit(db, configdb::GetUnitSystemId(db, unitId));
  // For example, with factory id 7, oncePerType true and a base already in the system, the query
  // is "SELECT DISTINCT CardType, Description FROM PlatformView WHERE SuitBaseunit = 7 AND Base =
  // 0 GROUP BY CardType ORDER BY CardType".
  CString sql = oncePerType ? "SELECT DISTINCT CardType, Description FROM PlatformView WHERE SuitBaseunit = "
                            : "SELECT CardType, Description, Version FROM PlatformView WHERE SuitBaseunit = ";
  sql += IntToStr(factoryId);
  // A system keeps a single base, so once it has one, base platforms are left out.
  if (hasBase) sql += " AND Base = 0";
  sql += oncePerType ? " GROUP BY CardType ORDER BY CardType" : " ORDER BY CardType";
  std::vector<CString> choices;
  configdb::SqlRows rows(catalogue, sql, kTrace + 8);
  while (choices.size() < kMaxMenuChoices && rows.Next()) choices.push_back(rows.Text(0) + " (" + rows.Text(1) + ")");
  return choices;
}

// The first row of PlatformView for the type, ordered by Version descending; the type is bound.
CString NewestPlatformVersion(sqlite3* catalogue, const CString& type) {
  return configdb::SqlQueryText(catalogue,
                                "SELECT Version FROM PlatformView WHERE CardType = ? ORDER BY Version DESC LIMIT 1",
                                kTrace + 9, {type});
}

// True when the Base column of the matching PlatformView row is non-zero.
bool IsBasePlatform(sqlite3* catalogue, const CString& type, const CString& version) {
  return configdb::SqlQueryInt(catalogue, "SELECT Base FROM PlatformView WHERE CardType = ? AND Version = ?",
                               kTrace + 10, {type, version}) != 0;
}

// Takes the firmware with the latest ReleaseDate for this exact type and version. With no row,
// name and version stay empty and saf stays 0.
PlatformFirmware NewestPlatformFirmware(sqlite3* catalogue, const CString& type, const CString& version) {
  PlatformFirmware firmware;
  configdb::SqlRows rows(catalogue,
                         "SELECT Name, FirmwareVersion, SAF FROM FirmwarePlatform_View WHERE CardType = ? AND "
                         "PlatformVersion = ? ORDER BY ReleaseDate DESC LIMIT 1",
                         kTrace + 11, {type, version});
  if (rows.Next()) {
    firmware.name = rows.Text(0);
    firmware.version = rows.Text(1);
    firmware.saf = rows.Int(2);
  }
  return firmware;
}

// The firmware is looked up outside the transaction. Inside it run: optional MakeBase, the unit's
// firmware, card 1, its physical I/Os, and the unit-level I/Os. FinishUnitChange then commits only
// when every counted statement succeeded.
int AddPlatformRows(sqlite3* db, sqlite3* catalogue, const PlatformSpec& spec) {
  if (spec.unitId <= 0) return 1;
  const PlatformFirmware firmware = NewestPlatformFirmware(catalogue, spec.type, spec.version);
  configdb::NestedTransaction change(db, kPlatformTraces);
  // Answering 1 without a transaction means nothing was written.
  if (!change.Began()) return 1;
  int errors = spec.makeBase ? MakeBase(db, spec.unitId) : 0;
  errors += SqlExec(db, "UPDATE TempBaseUnit SET FirmwareName = ?, FirmwareVersion = ? WHERE UnitID = " +
                            IntToStr(spec.unitId),
                    kTrace + 12, {firmware.name, firmware.version});
  // The new card takes the id one above the working copy's highest CardID, read inside the
  // transaction.
  const int cardId = configdb::MaxCardId(db) + 1;
  errors += SqlExec(db,
                    "INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) VALUES (" +
                        IntToStr(cardId) + ", " + IntToStr(spec.unitId) + ", 1, ?, ?, ?)",
                    kTrace + 13, {spec.type, spec.description, spec.version});
  configdb::AddPhysicalIOs(db, cardId, spec.unitId);
  // Card 0 stands for the unit itself; calling again for it adds the unit-level I/Os the new
  // platform brings.
  configdb::AddPhysicalIOs(db, 0, spec.unitId);
  return FinishUnitChange(change, db, spec.unitId, errors);
}

// Card 0 has CardID 0 (see kAddCardZero), so "CardID > 0" keeps the unit's own card while removing
// the platform and every expansion card. The orphan cleanup then drops the I/Os and other rows
// that hung from them.
int DeletePlatformRows(sqlite3* db, sqlite3* catalogue, int unitId) {
  if (unitId <= 0) return 1;
  configdb::NestedTransaction change(db, kPlatformTraces);
  if (!change.Began()) return 1;
  int errors = SqlExec(db, "DELETE FROM TempCards WHERE UnitID = " + IntToStr(unitId) + " AND CardID > 0", kTrace + 14);
  configdb::DeleteOrphanIOs(db);
  configdb::DeleteOrphanRows(db, catalogue);
  return FinishUnitChange(change, db, unitId, errors);
}

// Keeps card 1's CardID and rewrites its type, description and version. Expansion cards (number 2
// and up) and the old I/Os of card 1 are deleted, then card 1's physical I/Os are rebuilt for the
// new platform.
int ChangePlatformRows(sqlite3* db, sqlite3* catalogue, const PlatformSpec& spec, int newParentOfChildren) {
  if (spec.unitId <= 0) return 1;
  const PlatformFirmware firmware = NewestPlatformFirmware(catalogue, spec.type, spec.version);
  const CString unit = IntToStr(spec.unitId);
  const int platformCard =
      configdb::SqlQueryInt(db, "SELECT CardID FROM TempCards WHERE CardNumber = 1 AND UnitID = " + unit, kTrace + 15);
  // Without a card-1 row the change answers 1 before opening a transaction.
  if (platformCard <= 0) return 1;
  configdb::NestedTransaction change(db, kPlatformTraces);
  if (!change.Began()) return 1;
  int errors = 0;
  // Moves every unit whose route parent was this one under `newParentOfChildren`.
  if (newParentOfChildren > 0) {
    errors += SqlExec(db, "UPDATE TempBaseUnit SET ParentID = " + IntToStr(newParentOfChildren) +
                              " WHERE ParentID = " + unit,
                      kTrace + 16);
  }
  // CanBeSAF follows the new firmware: for example, firmware with SAF 0 leaves the unit unable to
  // be a route parent.
  errors += SqlExec(db, "UPDATE TempBaseUnit SET FirmwareName = ?, FirmwareVersion = ?, CanBeSAF = " +
                            IntToStr(firmware.saf) + " WHERE UnitID = " + unit,
                    kTrace + 17, {firmware.name, firmware.version});
  // Runs after the firmware update, so the base's CanBeSAF 0 overrides whatever the firmware
  // allowed.
  if (spec.makeBase) errors += MakeBase(db, spec.unitId);
  errors += SqlExec(db, "UPDATE TempCards SET CardType = ?, Description = ?, Version = ? WHERE CardID = " +
                            IntToStr(platformCard),
                    kTrace + 18, {spec.type, spec.description, spec.version});
  // Card 0 (the unit) and card 1 (the platform) stay.
  errors += SqlExec(db, "DELETE FROM TempCards WHERE UnitID = " + unit + " AND CardNumber >= 2", kTrace + 19);
  // The old platform's I/Os go by CardID, so the orphan cleanup and AddPhysicalIOs below work on a
  // card with no I/Os.
  errors += SqlExec(db, "DELETE FROM TempIOs WHERE UnitID = " + unit + " AND CardID = " + IntToStr(platformCard),
                    kTrace + 20);
  configdb::DeleteOrphanIOs(db);
  configdb::DeleteOrphanRows(db, catalogue);
  configdb::AddPhysicalIOs(db, platformCard, spec.unitId);
  return FinishUnitChange(change, db, spec.unitId, errors);
}

}  // namespace ioconfig
