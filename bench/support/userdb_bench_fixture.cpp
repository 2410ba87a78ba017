/*
 * Builds the large benchmark user database. The catalogue image, with the test rows applied, is
 * written into a temporary folder beside a template file. The template's user schema is then
 * filled by generated SQL, one INSERT per table, inside a single transaction. Series supplies the
 * counting table each INSERT selects from, and Exec prints any statement that fails. The
 * constructor points CORVANE_HOME at the folder before anything is written there.
 */
#include "bench/support/userdb_bench_fixture.h"

#include <cstdio>
#include <cstdlib>

#include "configdb/connections/db_connections.h"
#include "configdb/userdb/user_schema.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "resources/catalogue/catalogue_image.h"

namespace benchsupport {
namespace {

// The delivered catalogue with the card I/Os and parameters the tests use.
std::string CatalogueWithTestRows(const std::string& path) {
  // The file is written, amended in place through SQLite with the test rows, closed and read back
  // whole, so the returned image includes those rows.
  platform::WriteFileAtomic(path, std::string(resources::CatalogueImage()));
  std::string rows;
  platform::ReadWholeFile(platform::DirName(__FILE__) + "/../../tests/configdb/data/catalogue_test_rows.sql", rows);
  sqlite3* catalogue = nullptr;
  sqlite3_open_v2(path.c_str(), &catalogue, SQLITE_OPEN_READWRITE, nullptr);
  Exec(catalogue, rows);
  sqlite3_close(catalogue);
  std::string image;
  platform::ReadWholeFile(path, image);
  return image;
}

void WriteSystems(sqlite3* db, const LargeUserDbShape& shape) {
  // Rows are numbered from i = 0 throughout and IDs are i + 1. With the default shape, units run 1
  // to 5,000 and I/Os 1 to 50,000.
  const int units = shape.systems * shape.unitsPerSystem;
  const int ios = units * shape.iosPerUnit;
  const std::string perSystem = std::to_string(shape.unitsPerSystem);
  const std::string iosPerUnit = std::to_string(shape.iosPerUnit);
  Exec(db, "BEGIN");
  Exec(db, Series(shape.systems) +
               "INSERT INTO Systems (SystemID, SystemName, BusType, LastModifyTime, Playback, SystemTypeID) "
               "SELECT i + 1, 'System ' || (i + 1), 'MODBUS', datetime('now'), 0, 1 FROM n");
  Exec(db, Series(shape.systems) +
               "INSERT INTO Host (SystemID, HostID, BusType, PreDef, alias20000, alias30000, MaximumPeriod) "
               "SELECT i + 1, i + 1, 'MODBUS', 2, 1, 10001, 60 FROM n");
  // Unit 1 of each system is its base; the others are remotes on a 753
  // platform.
  const std::string parentColumn = shape.remotesUnderBase ? "ParentID, " : "";
  // With 250 units per system, i = 251 (unit 252, in system 2) gets parent 251 - 1 + 1 = 251,
  // which is the base unit of system 2. i = 250 is a base itself and gets NULL.
  const std::string parent = shape.remotesUnderBase
                                 ? "CASE WHEN i % " + perSystem + " = 0 THEN NULL ELSE i - i % " + perSystem + " + 1 END, "
                                 : "";
  Exec(db, Series(units) + "INSERT INTO BaseUnit (UnitID, SystemID, UnitType, ESN, Description, Version, " +
               parentColumn +
               "IsBase, CanBeSAF, FirmwareName, FirmwareVersion, ScriptSupport, CreatedBy, IsTemplate, IsHost) "
               "SELECT i + 1, i / " + perSystem + " + 1, '742', printf('742100%010d', i + 1), 'Unit ' || (i + 1), '0', " +
               parent + "i % " + perSystem + " = 0, 1, 'TavixRemote', '2.60', 1, 32768, 0, 0 FROM n");
  // Each unit has exactly one card, card i + 1 on unit i + 1: type 764, version 0 for a base, and
  // type 753, version 2 for a remote.
  Exec(db, Series(units) + "INSERT INTO Cards (CardID, UnitID, CardNumber, CardType, Description, Version) "
                           "SELECT i + 1, i + 1, 1, CASE WHEN i % " + perSystem +
               " = 0 THEN '764' ELSE '753' END, 'Platform', CASE WHEN i % " + perSystem + " = 0 THEN '0' ELSE '2' END "
               "FROM n");
  // An I/O qualifies when i is a multiple of both 10 and iosPerUnit x unitsPerSystem. With the
  // defaults (2,500 I/Os per system) that is i = 0, 2500, 5000 and so on, the first I/O of each
  // system.
  const std::string information =
      shape.informationIo
          ? "WHEN i % 10 = 0 AND i % " + std::to_string(shape.iosPerUnit * shape.unitsPerSystem) + " = 0 THEN 'INFORMATION' "
          : "";
  // I/O i sits on unit i / iosPerUnit + 1 and on the card with the same ID. Within each group of
  // ten, the third (i % 10 = 2) is DO, the INFORMATION case is tried next, and the rest are DI.
  Exec(db, Series(ios) + "INSERT INTO IOs (IOID, CardID, UnitID, IONumber, IOName, IOType, Version, AllowRename) "
                         "SELECT i + 1, i / " + iosPerUnit + " + 1, i / " + iosPerUnit + " + 1, i % " + iosPerUnit +
               " + 1, 'IO ' || (i % 10 + 1), CASE WHEN i % 10 = 2 THEN 'DO' " + information + "ELSE 'DI' END, '0', 1 FROM n");
  // Parameter i belongs to I/O i / paramsPerIo + 1. Names cycle through param0 to param19 whatever
  // paramsPerIo is, access is W for even i and R for odd, and the value is i modulo 1000 as text.
  Exec(db, Series(ios * shape.paramsPerIo) +
               "INSERT INTO IOParams (IOParamID, IOID, ParamName, DataType, Access, Storage, Value) SELECT i + 1, i / " +
               std::to_string(shape.paramsPerIo) +
               " + 1, 'param' || (i % 20), 'u16', CASE WHEN i % 2 THEN 'R' ELSE 'W' END, 'EE', CAST(i % 1000 AS TEXT) "
               "FROM n");
  // shape.history is pasted into the statement as SQL, so it must hold one or more complete
  // parenthesised tuples of the three columns.
  Exec(db, "INSERT INTO DBHistory (SysDBVersion, LastModifyTime, CorvaneVersion) VALUES " + shape.history);
  Exec(db, "COMMIT");
}

}  // namespace

void Exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  // A failure is printed, not raised, so setup goes on with the later statements.
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::fprintf(stderr, "setup failed: %s\n%s\n", message ? message : "", sql.c_str());
  }
  // Runs on success too, when message is still null.
  sqlite3_free(message);
}

std::string Series(int count) {
  // For count = 3 this yields i = 0, 1, 2, since the recursion stops once i reaches 2. The
  // trailing space lets the INSERT follow directly.
  return "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count - 1) + ") ";
}

LargeUserDb::LargeUserDb(const LargeUserDbShape& shape) {
  // CORVANE_HOME is set to the temporary folder before the catalogue and template are written into
  // it.
  setenv("CORVANE_HOME", home.Path().c_str(), 1);
  catalogueImage = CatalogueWithTestRows(home.File("catalogue.db"));
  templatePath = home.File("template.TVX");
  userPath = home.File(configdb::kUserDatabaseFileName);
  sqlite3* db = nullptr;
  sqlite3_open_v2(templatePath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // With synchronous off, commits do not wait for the disk, which shortens building about a
  // million parameter rows.
  Exec(db, "PRAGMA synchronous = OFF");
  // The schema is created for these six bus types before WriteSystems fills its tables.
  configdb::CreateUserSchema(db, {"ELGAL", "IVC 64", "IVC MUX", "IVC PRO", "MODBUS", "Parallel Controller"});
  WriteSystems(db, shape);
  sqlite3_close(db);
}

}  // namespace benchsupport
