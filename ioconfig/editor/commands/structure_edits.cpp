// The working-copy changes of the structural commands for systems and units
// (structure_edits.h).
#include "ioconfig/editor/commands/structure_edits.h"

#include "configdb/lookups/catalogue_lookups.h"
#include "configdb/workingcopy/host_records.h"
#include "configdb/workingcopy/model_ids.h"
#include "configdb/statements/nested_transaction.h"
#include "configdb/workingcopy/physical_ios.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "configdb/userdb/user_repairs.h"
#include "ioconfig/editor/commands/command_seams.h"
#include "ioconfig/editor/commands/new_system_rules.h"
#include "ioconfig/editor/commands/unit_rules.h"

namespace ioconfig {
namespace {

// Base of this file's trace codes; each function uses its own range of offsets (1–3 helpers, 10–13
// transactions, 20s create system, 30s and 40s add unit, 50s delete, 60s rename).
constexpr unsigned kTrace = 41300;

using configdb::IntToStr;
using configdb::SqlExec;

// Adds card 0 (CardID 0, CardNumber 0, the unit type as card type) for every unit in UnitList that
// has no CardID 0 row yet. Running it again adds nothing.
constexpr const char* kAddCardZero =
    "INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) SELECT 0, UnitID, 0, UnitType "
    "as CardType, Description, Version FROM UnitList WHERE UnitID NOT IN (Select UnitID FROM TempCards WHERE CardID=0)";

// The platform of a unit as card 1, with its physical I/Os; the error count.
int AddPlatformCard(sqlite3* db, int unitId, const CString& platformChoice, const CString& version) {
  const CString type = ParseCardLabel(platformChoice).type;
  // The new card id is one above the working copy's highest CardID.
  const int cardId = configdb::MaxCardId(db) + 1;
  // An id of 0 or below writes nothing and answers 0, which callers count as no error.
  if (unitId <= 0) return 0;
  const int errors = SqlExec(db,
                             "INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) VALUES "
                             "(" + IntToStr(cardId) + ", " + IntToStr(unitId) + ", 1, ?, ?, ?)",
                             kTrace + 1, {type, LabelDescription(platformChoice), version});
  // Only the insert's result is counted; the I/O rows are added without adding to the count.
  configdb::AddPhysicalIOs(db, cardId, unitId);
  return errors;
}

// Binds a unit row; a `w2sId` below 0 stays NULL, and so does the firmware of a
// partly defined unit (no firmware given).
int InsertUnit(sqlite3* db, int unitId, int systemId, const NewUnitSpec& spec, const CString& version,
               const FirmwareChoice* firmware, const char* description) {
  // Parameter order matches the six placeholders that begin `values`; a non-null `description`
  // replaces the unit's name.
  configdb::SqlParams params = {IntToStr(unitId), IntToStr(systemId), spec.unitType, version, spec.esn,
                                description ? CString(description) : spec.name};
  CString columns = "UnitID, SystemID, UnitType, Version, ESN, Description, IsHost, W2sID";
  // The unit's ID is joined into the text, not bound. For example, a w2sId of -1 gives "..., 0,
  // NULL" and 0 gives "..., 0, 0"; IsHost is always 0 here.
  CString values = "?, ?, ?, ?, ?, ?, 0, " + CString(spec.w2sId >= 0 ? IntToStr(spec.w2sId) : CString("NULL"));
  // With no firmware, the firmware columns are not listed in the insert at all.
  if (firmware != nullptr) {
    columns += ", FirmwareName, FirmwareVersion";
    values += ", ?, ?";
    params.push_back(firmware->name);
    params.push_back(firmware->version);
  }
  return SqlExec(db, "INSERT INTO TempBaseUnit (" + columns + ") VALUES (" + values + ")", kTrace + 2, params);
}

// Hangs every unit of the system without a route parent from the base.
void AttachOrphansToBase(sqlite3* db, int systemId, int baseId) {
  // Also clears RouteGroupNum of each unit it moves. The base itself is excluded, so it never
  // becomes its own parent.
  SqlExec(db,
          "UPDATE TempBaseUnit SET ParentID = " + IntToStr(baseId) + ", RouteGroupNum = NULL WHERE SystemID = " +
              IntToStr(systemId) + " AND UnitID <> " + IntToStr(baseId) + " AND ParentID IS NULL",
          kTrace + 3);
}

// The four traces of the nested transaction shared by adding and deleting units.
constexpr configdb::NestedTransaction::Traces kUnitTraces{kTrace + 10, kTrace + 11, kTrace + 12, kTrace + 13};

}  // namespace

// Commits only when `errors` is 0, and then the commit's own result becomes the count. For
// example, a count of 2 rolls back, reports 2 and answers 2.
int FinishChange(configdb::NestedTransaction& change, int errors) {
  if (errors == 0) errors = change.Commit();
  else change.Rollback();
  if (errors != 0) configdb::ReportError(kNoChangesCommitted, errors, __FILE__, __LINE__);
  return errors;
}

// Any non-zero answer from TouchSystemModified counts as one error.
int TouchUnitSystem(sqlite3* db, int unitId) {
  return configdb::TouchSystemModified(db, configdb::GetUnitSystemId(db, unitId)) != 0 ? 1 : 0;
}

// The stamp is written inside the same transaction, so it commits or rolls back with the change,
// and only a clean change is stamped.
int FinishUnitChange(configdb::NestedTransaction& change, sqlite3* db, int unitId, int errors) {
  if (errors == 0) errors += TouchUnitSystem(db, unitId);
  return FinishChange(change, errors);
}

// Uses the named savepoint "newsystem" instead of a NestedTransaction. It writes the system, its
// route cycle and host rows, the first unit with card 0, and either the unit-level I/Os or, for
// radio systems, the platform card. On any error everything goes back to the savepoint.
NewSystemResult CreateSystem(sqlite3* db, sqlite3* catalogue, const NewSystemSpec& spec,
                             const std::function<void(int systemId, int aliasMode)>& mapFixedBlockParams) {
  NewSystemResult result;
  // Stays "0" when the catalogue has no BaseUnit row for the type; with several rows, the first
  // one returned is used.
  CString baseVersion = "0";
  {
    configdb::SqlRows version(catalogue, "SELECT Version FROM BaseUnit WHERE UnitType = ?", kTrace + 20,
                              {spec.baseType});
    if (version.Next()) baseVersion = version.Text(0);
  }
  const FirmwareChoice firmware = SplitFirmwareChoice(spec.firmwareChoice);
  // If the savepoint cannot be opened, 1 is reported and returned with no system id.
  if (SqlExec(db, "SAVEPOINT newsystem", kTrace + 21) != 0) {
    result.errors = 1;
    configdb::ReportError(kNoChangesCommitted, result.errors, __FILE__, __LINE__);
    return result;
  }
  int errors = 0;
  const int systemId = configdb::GetMaxSystemId(db) + 1;
  const int typeId = SystemTypeIdOf(catalogue, spec.systemType);
  // A radio system names its first unit "Base" and gives it a platform card; any other system
  // names it "RTU0" and gives it unit-level I/Os instead.
  const bool radio = typeId == configdb::kSystemTypeRadio;
  // The system's own rows count too: without them nothing else belongs anywhere.
  errors += SqlExec(db,
                    "INSERT INTO TempSystems (SystemID, SystemName, BusType, SystemTypeID) VALUES (" +
                        IntToStr(systemId) + ", ?, ?, " + IntToStr(typeId) + ")",
                    kTrace + 22, {spec.name, spec.busType});
  // Each new system gets its TempRouteCycles row with Cycle 8 and Optimisation 1.
  errors += SqlExec(db,
                    "INSERT INTO TempRouteCycles (SystemID, Cycle, Optimisation) VALUES (" + IntToStr(systemId) +
                        ", 8, 1)",
                    kTrace + 23);
  configdb::CreateHostRecord(db, catalogue, systemId, spec.busType, spec.aliasMode, 0, CString());
  configdb::EnsureSystemHost(db, catalogue, spec.name, spec.busType);
  configdb::AddHostUnit(db, configdb::GetSystemId(db, spec.name));

  const int unitId = configdb::MaxUnitId(db) + 1;
  NewUnitSpec base;
  // A w2sId of 0 is written as 0 rather than NULL (see InsertUnit).
  base.w2sId = 0;
  base.unitType = spec.baseType;
  base.esn = spec.esn;
  errors += InsertUnit(db, unitId, systemId, base, baseVersion, &firmware, radio ? "Base" : "RTU0");
  errors += SqlExec(db, kAddCardZero, kTrace + 24);
  // The callback is optional and runs with the new system id before the savepoint is released.
  if (mapFixedBlockParams) mapFixedBlockParams(systemId, spec.aliasMode);
  if (!radio) configdb::AddPhysicalIOs(db, 0, unitId);
  if (radio) {
    const CString type = ParseCardLabel(spec.platformChoice).type;
    // The platform version is the one the catalogue pairs with the chosen firmware for this type.
    errors += AddPlatformCard(db, unitId, spec.platformChoice,
                              configdb::GetPlatformVersionForFirmware(catalogue, firmware.name, firmware.version, type));
  }

  // The release is tried only when the count is clean; if the release itself fails, it counts as
  // an error.
  if (errors == 0 && SqlExec(db, "RELEASE SAVEPOINT newsystem", kTrace + 25) != 0) ++errors;
  if (errors != 0) {
    SqlExec(db, "ROLLBACK TO SAVEPOINT newsystem", kTrace + 26);
    // Rolling back keeps the savepoint, and with it the transaction it
    // opened: without the release every later BEGIN would fail.
    SqlExec(db, "RELEASE SAVEPOINT newsystem", kTrace + 27);
    configdb::ReportError(kNoChangesCommitted, errors, __FILE__, __LINE__);
    result.errors = errors;
    return result;
  }
  // The normalisers run over the whole TempBaseUnit table, and only once the new rows have been
  // kept.
  for (auto normalise : {configdb::NormaliseIsBase, configdb::NormaliseCanBeSaf, configdb::NormaliseScriptSupport,
                         configdb::NormaliseCreatedBy, configdb::NormaliseIsTemplate}) {
    normalise(db, "TempBaseUnit");
  }
  configdb::TouchSystemModified(db, systemId);
  result.systemId = systemId;
  return result;
}

// Inserts the unit with firmware and card 0, then its unit-level I/Os. It adds a platform card
// only when the system already had a base and a platform was chosen, or when it had none and the
// unit is named "Base" (any case). For example, hadBase false with the name "base" makes this unit
// the base; hadBase false with any other name gets no platform card here.
NewUnitResult AddUnitRows(sqlite3* db, sqlite3* catalogue, const NewUnitSpec& spec, bool hadBase, RouteUnits& route) {
  NewUnitResult result;
  const FirmwareChoice firmware = SplitFirmwareChoice(spec.firmwareChoice);
  const CString version = configdb::GetLatestCatalogueVersion(catalogue, spec.unitType);
  configdb::NestedTransaction change(db, kUnitTraces);
  // An error count of 1 and no unit id.
  if (!change.Began()) return {1, 0};
  int errors = 0;
  const int unitId = configdb::MaxUnitId(db) + 1;
  errors += InsertUnit(db, unitId, spec.systemId, spec, version, &firmware, nullptr);
  errors += SqlExec(db, kAddCardZero, kTrace + 30);
  configdb::TouchSystemModified(db, spec.systemId);
  configdb::AddPhysicalIOs(db, 0, unitId);

  const bool isBase = spec.name.EqualsNoCase("Base");
  if ((hadBase && !spec.platformChoice.IsEmpty()) || (!hadBase && isBase)) {
    const CString type = ParseCardLabel(spec.platformChoice).type;
    // Without a full firmware choice, the type's latest catalogue version is used; otherwise the
    // version paired with that firmware.
    const CString platformVersion =
        firmware.name.IsEmpty() || firmware.version.IsEmpty()
            ? configdb::GetLatestCatalogueVersion(catalogue, type)
            : configdb::GetPlatformVersionForFirmware(catalogue, firmware.name, firmware.version, type);
    errors += AddPlatformCard(db, unitId, spec.platformChoice, platformVersion);
    errors += SqlExec(db,
                      !hadBase && isBase
                          ? "UPDATE TempBaseUnit SET IsBase = 1, IsTemplate = 0, CanBeSAF = 0, ScriptSupport = 0 "
                            "WHERE UnitID = " + IntToStr(unitId)
                          : "UPDATE TempBaseUnit SET IsBase = 0, IsTemplate = 0 WHERE UnitID = " + IntToStr(unitId),
                      kTrace + 31);
    // Both normalisers cover the whole table, and their results add to the count.
    errors += configdb::NormaliseCanBeSaf(db, "TempBaseUnit");
    errors += configdb::NormaliseScriptSupport(db, "TempBaseUnit");
    const int baseId = route.BaseUnitId(spec.systemId);
    // BaseUnitId answers -1 when the system has no base; then no orphan is moved.
    if (baseId != -1) AttachOrphansToBase(db, spec.systemId, baseId);
  }
  result.errors = FinishChange(change, errors);
  // The unit id is set only when the change committed.
  if (result.errors == 0) result.unitId = unitId;
  return result;
}

// Like AddUnitRows, but with no firmware and no unit-level I/Os. Card 1 is a row with an empty
// type, description and version, which ChangePlatform later fills to complete the unit.
NewUnitResult AddPartlyDefinedUnitRows(sqlite3* db, sqlite3* catalogue, const NewUnitSpec& spec, RouteUnits& route) {
  NewUnitResult result;
  const CString version = configdb::GetLatestCatalogueVersion(catalogue, spec.unitType);
  configdb::NestedTransaction change(db, kUnitTraces);
  if (!change.Began()) return {1, 0};
  int errors = 0;
  const int unitId = configdb::MaxUnitId(db) + 1;
  // No firmware: that is what makes the unit partly defined.
  errors += InsertUnit(db, unitId, spec.systemId, spec, version, nullptr, nullptr);
  errors += SqlExec(db, kAddCardZero, kTrace + 41);
  configdb::TouchSystemModified(db, spec.systemId);
  const int cardId = configdb::MaxCardId(db) + 1;
  errors += SqlExec(db,
                    "INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) VALUES (" +
                        IntToStr(cardId) + ", " + IntToStr(unitId) + ", 1, '', '', '')",
                    kTrace + 42);
  errors += SqlExec(db, "UPDATE TempBaseUnit SET IsBase = 0, IsTemplate = 0 WHERE UnitID = " + IntToStr(unitId),
                    kTrace + 43);
  errors += configdb::NormaliseCanBeSaf(db, "TempBaseUnit");
  errors += configdb::NormaliseScriptSupport(db, "TempBaseUnit");
  const int baseId = route.BaseUnitId(spec.systemId);
  if (baseId >= 0) AttachOrphansToBase(db, spec.systemId, baseId);
  result.errors = FinishChange(change, errors);
  if (result.errors == 0) result.unitId = unitId;
  return result;
}

// First the unit's route children move to `parentId`; that update is not counted. Then its
// settings, its unit row and every card (card 0 included) are deleted, and the orphan cleanup
// removes what hung from them.
int DeleteUnitRows(sqlite3* db, sqlite3* catalogue, int systemId, int unitId, int parentId) {
  configdb::NestedTransaction change(db, kUnitTraces);
  if (!change.Began()) return 1;
  const CString unit = IntToStr(unitId);
  SqlExec(db,
          "UPDATE TempBaseUnit SET ParentID = " + IntToStr(parentId) + " WHERE SystemID = " + IntToStr(systemId) +
              " AND ParentID = " + unit,
          kTrace + 50);
  int errors = 0;
  // Its settings first: the next save would write them back as orphans.
  errors += SqlExec(db, "DELETE FROM TempUnitSetting WHERE UnitID = " + unit, kTrace + 51);
  errors += SqlExec(db, "DELETE FROM TempBaseUnit WHERE UnitID = " + unit, kTrace + 52);
  errors += SqlExec(db, "DELETE FROM TempCards WHERE UnitID = " + unit, kTrace + 53);
  configdb::DeleteOrphanIOs(db);
  configdb::DeleteOrphanRows(db, catalogue);
  return FinishChange(change, errors);
}

// The name is bound and no transaction is opened; the answer is SqlExec's error count.
int RenameUnitRow(sqlite3* db, int unitId, const CString& name) {
  return SqlExec(db, "UPDATE TempBaseUnit SET Description = ? WHERE UnitID = " + IntToStr(unitId), kTrace + 60, {name});
}

// Both values are joined into the statement as integers, with no transaction.
int ChangeUnitW2sId(sqlite3* db, int unitId, int w2sId) {
  return SqlExec(db, "UPDATE TempBaseUnit SET W2sID = " + IntToStr(w2sId) + " WHERE UnitID = " + IntToStr(unitId),
                 kTrace + 61);
}

}  // namespace ioconfig
