/*
 * Provides helpers that run SQL on a user connection with the catalogue attached as SysDB,
 * reporting failures through gtest instead of return codes. ExecOrFail and QueryIntOrZero are the
 * building blocks. AddRemoteUnit, SetAliasMode and SaveWorkingCopy combine them with configdb
 * calls to make multi-step working-copy edits.
 */
#include "tests/support/userdb/working_copy_edits.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "configdb/workingcopy/host_records.h"
#include "configdb/workingcopy/model_ids.h"
#include "configdb/statements/nested_transaction.h"
#include "configdb/workingcopy/physical_ios.h"
#include "configdb/sql_helpers.h"
#include "configdb/workingcopy/temp_tables.h"
#include "configdb/userdb/user_schema.h"

#include <vector>

namespace testsupport::userdb {

// sqlite3_exec runs every statement in the text. The error message is freed either way, and
// sqlite3_free accepts null.
void ExecOrFail(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (message ? message : "");
  sqlite3_free(message);
}

// Reads only the first column of the first row. A prepare error or an empty result records a
// failure and yields 0, so callers still get a number.
int QueryIntOrZero(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  int value = 0;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    value = sqlite3_column_int(stmt, 0);
  } else {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  return value;
}

// The unit and its card both get ids one above the current maximums. For example, unitId 3 gives
// the ESN 74210000000003. The firmware version comes from a subquery on SysDB.Firmwares, so the
// connection must have the catalogue attached.
int AddRemoteUnit(sqlite3* db, int systemId, const std::string& description) {
  const int unitId = configdb::MaxUnitId(db) + 1;
  const int cardId = configdb::MaxCardId(db) + 1;
  const std::string unit = std::to_string(unitId);
  const std::string esn = std::to_string(74210000000000LL + unitId);
  // The description is a test's own text, quotes and all: bound, as the
  // product binds every name it is given.
  const std::string sql =
      "INSERT INTO TempBaseUnit (UnitID, SystemID, UnitType, ESN, Description, Version, ParentID, IsBase, CanBeSAF, "
      "FirmwareName, FirmwareVersion, ScriptSupport, CreatedBy, IsTemplate, IsHost) VALUES (" +
      unit + ", " + std::to_string(systemId) + ", '742', '" + esn +
      "', ?, '0', NULL, 0, 1, 'TavixRemote', (SELECT Version FROM SysDB.Firmwares WHERE Name = 'TavixRemote' "
      "ORDER BY Version DESC LIMIT 1), 0, 0, 0, 0)";
  EXPECT_EQ(configdb::SqlExec(db, sql.c_str(), 0, {CString(description)}), 0) << sql << ": " << sqlite3_errmsg(db);
  // Every new unit gets card 1 of type 753. AddPhysicalIOs then creates that card's I/Os, which
  // needs the unit and card rows inserted first.
  ExecOrFail(db, "INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) VALUES (" +
                     std::to_string(cardId) + ", " + unit + ", 1, '753', 'Radio remote with IO', '2')");
  configdb::AddPhysicalIOs(db, cardId, unitId);
  return unitId;
}

void SetAliasMode(sqlite3* db, int systemId, int mode) {
  // A system with no TempHost row yields hostId 0 and a recorded failure. The update below then
  // matches no row.
  const int hostId = QueryIntOrZero(db, "SELECT HostID FROM TempHost WHERE SystemID = " + std::to_string(systemId));
  ExecOrFail(db, "UPDATE TempHost SET PreDef = " + std::to_string(mode) + " WHERE HostID = " + std::to_string(hostId));
  // The predefined aliases are applied only after PreDef holds the new mode.
  EXPECT_EQ(configdb::ApplyPredefAliases(db, hostId), 0);
}

void SaveWorkingCopy(sqlite3* db, sqlite3* catalogue) {
  std::vector<CString> prefixes;
  // The table prefixes come from the catalogue's bus types, so every bus map table is included in
  // the save.
  for (const CString& busType : configdb::ReadBusTypes(catalogue)) prefixes.push_back(configdb::BusTablePrefix(busType));
  configdb::NestedTransaction save(db, {1, 2, 3, 4});
  // ASSERT returns from this function when the transaction did not begin, so no table is copied
  // outside it.
  ASSERT_TRUE(save.Began());
  for (const CString& table : configdb::WorkingCopyTables(prefixes)) {
    // A failed copy is reported, but the loop goes on with the remaining tables before committing.
    EXPECT_EQ(configdb::CopyTempToTable(db, table), 0) << table.str();
  }
  EXPECT_EQ(save.Commit(), 0);
}

}  // namespace testsupport::userdb
