/*
 * Builds the large MODBUS system inside one nested transaction. It first creates the system row,
 * its host unit and host record, and the alias mode. Units, cards, I/Os and parameters are then
 * bulk-inserted with set-based SQL, numbered from the highest ids read just before. Four runs of
 * MODBUS mappings follow, and the transaction is committed.
 */
#include "tests/support/userdb/large_system.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "configdb/workingcopy/host_records.h"
#include "configdb/workingcopy/model_ids.h"
#include "configdb/statements/nested_transaction.h"
#include "tests/support/userdb/working_copy_edits.h"

namespace testsupport::userdb {
namespace {

// Maps the n-th I/O of a type and parameter (in IOID order) from `first`
// on, for `count` of them.
void MapRun(sqlite3* db, const std::string& ioType, const std::string& param, int first, int count) {
  // The address is first - 1 plus the row number in IOParamID order, so MapRun(db, "DO", "flags",
  // 30001, 1000) writes 30001..31000 to the 1000 lowest matching parameters.
  ExecOrFail(db, "INSERT INTO TempMODBUSMap (IOParamID, Access, ADDR) SELECT p.IOParamID, p.Access, " +
                     std::to_string(first) + " - 1 + row_number() OVER (ORDER BY p.IOParamID) FROM TempIOParams AS p "
                     "JOIN TempIOs AS i ON i.IOID = p.IOID JOIN TempBaseUnit AS u ON u.UnitID = i.UnitID WHERE "
                     "u.SystemID = " + std::to_string(kLargeModbus) + " AND u.IsHost = 0 AND i.IOType = '" + ioType +
                     "' AND p.ParamName = '" + param + "' ORDER BY p.IOParamID LIMIT " + std::to_string(count));
}

}  // namespace

void AddLargeModbusSystem(sqlite3* db, sqlite3* catalogue) {
  configdb::NestedTransaction change(db, {1, 2, 3, 4});
  // ASSERT_TRUE returns from the function when the transaction did not begin, so no statement runs
  // outside it.
  ASSERT_TRUE(change.Began());
  const std::string system = std::to_string(kLargeModbus);
  ExecOrFail(db, "INSERT INTO TempSystems (SystemID, SystemName, BusType, Description, LastModifyTime, Playback, "
                 "SystemTypeID) VALUES (" + system + ", 'Modbus Large', 'MODBUS', '', datetime('now'), 0, 1)");
  configdb::AddHostUnit(db, kLargeModbus);
  configdb::CreateHostRecord(db, catalogue, kLargeModbus, "MODBUS", 2, 0, CString());
  SetAliasMode(db, kLargeModbus, 2);

  // The id bases are read before any insert, so new rows are numbered above existing ones; ">
  // base" then selects only the new rows.
  const std::string unitBase = std::to_string(configdb::MaxUnitId(db));
  const std::string cardBase = std::to_string(configdb::MaxCardId(db));
  const std::string ioBase = std::to_string(configdb::MaxIOId(db));
  const std::string paramBase = std::to_string(configdb::MaxIOParamId(db));
  // The recursive CTE yields k = 1..kLargeUnits; unit k gets UnitID base + k, ESN 74290000000000 +
  // k and a description such as 'Large 007'.
  ExecOrFail(db, "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < " +
                     std::to_string(kLargeUnits) +
                     ") INSERT INTO TempBaseUnit (UnitID, SystemID, UnitType, ESN, Description, Version, ParentID, "
                     "IsBase, CanBeSAF, FirmwareName, FirmwareVersion, ScriptSupport, CreatedBy, IsTemplate, IsHost) "
                     "SELECT " + unitBase + " + k, " + system +
                     ", '742', CAST(74290000000000 + k AS TEXT), printf('Large %03d', k), '0', NULL, 0, 1, "
                     "'TavixRemote', (SELECT Version FROM SysDB.Firmwares WHERE Name = 'TavixRemote' ORDER BY Version "
                     "DESC LIMIT 1), 0, 0, 0, 0 FROM n");
  // CardID = cardBase + (unit index - 1) * 6 + n; for example, the second new unit's card 3 gets
  // cardBase + 9.
  ExecOrFail(db, "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < " +
                     std::to_string(kLargeCardsPerUnit) +
                     ") INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) SELECT " +
                     cardBase + " + (u.UnitID - " + unitBase + " - 1) * " + std::to_string(kLargeCardsPerUnit) +
                     " + c.n, u.UnitID, c.n, '797', '8 IO card', '0' FROM TempBaseUnit AS u, c WHERE u.UnitID > " +
                     unitBase + " ORDER BY u.UnitID, c.n");
  // Each card gets the I/Os the catalogue lists for its type and version, with IOIDs consecutive
  // in card order and then I/O number order.
  ExecOrFail(db, "INSERT INTO TempIOs (IOID, CardID, UnitID, IONumber, IOName, IOType, Description, Version, "
                 "AllowRename, TemplateID) SELECT " + ioBase +
                     " + row_number() OVER (ORDER BY c.CardID, v.IONumber), c.CardID, c.UnitID, v.IONumber, "
                     "v.DefaultName, v.IOType, '', v.IOVersion, v.AllowRename, NULL FROM TempCards AS c JOIN "
                     "SysDB.CardIO_View AS v ON (v.CardType = c.CardType AND v.CardVersion = c.Version) WHERE c.CardID > " +
                     cardBase);
  // The first of each parameter name over the type's versions, in catalogue
  // order, as a new I/O receives them.
  ExecOrFail(db, "CREATE TEMP TABLE LargeDefaults AS SELECT IOType, ParamName, DataType, Access, Storage, DefaultValue, "
                 "MIN(IOParamID) AS CatalogueOrder FROM SysDB.IOParameters_View WHERE IOType IN ('DI', 'DO') GROUP BY "
                 "IOType, ParamName");
  // Each new I/O gets one row per parameter name of its type, numbered by IOID and then catalogue
  // order.
  ExecOrFail(db, "INSERT INTO TempIOParams (IOParamID, IOID, ParamName, DataType, Access, Storage, Value) SELECT " +
                     paramBase +
                     " + row_number() OVER (ORDER BY i.IOID, d.CatalogueOrder), i.IOID, d.ParamName, d.DataType, "
                     "d.Access, d.Storage, d.DefaultValue FROM TempIOs AS i JOIN temp.LargeDefaults AS d ON d.IOType = "
                     "i.IOType WHERE i.IOID > " + ioBase);
  // The temporary table is dropped, so a later call can create it again.
  ExecOrFail(db, "DROP TABLE temp.LargeDefaults");
  // The four runs add 5000 + 1000 + 2000 + 2000 mappings.
  MapRun(db, "DO", "desired", 1, 5000);
  MapRun(db, "DO", "flags", 30001, 1000);
  MapRun(db, "DI", "value", 18001, 2000);
  MapRun(db, "DI", "count", 50001, 2000);
  // Commit is expected to return 0; with EXPECT the test continues after reporting a failure.
  EXPECT_EQ(change.Commit(), 0);
}

}  // namespace testsupport::userdb
