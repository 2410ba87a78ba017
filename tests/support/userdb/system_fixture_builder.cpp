/*
 * Adds systems, units, cards and I/Os to a user database's working copy, using SQL statements and
 * the configuration database's own helper calls, for fixtures of any size. Builder holds the
 * connection, stops running statements after the first failure and records its message. AddSystem
 * wraps the whole build in a savepoint with temporary indexes, then calls AddUnit, which calls
 * AddCards, AddCard and TopUpIOs in turn. BuildUserDbFile prepares a fresh user database in a
 * folder, lets the caller's fill function add to it inside one transaction, saves the working copy
 * and restores the environment and current folder.
 */
#include "tests/support/userdb/system_fixture_builder.h"

#include <sqlite3.h>

#include <cstdlib>

#include "configdb/userdb/address_list_job.h"
#include "configdb/connections/db_connections.h"
#include "configdb/workingcopy/host_records.h"
#include "configdb/workingcopy/model_ids.h"
#include "configdb/workingcopy/physical_ios.h"
#include "configdb/connections/sql_open.h"
#include "configdb/userdb/user_prepare.h"
#include "configdb/userdb/user_schema.h"
#include "platform/paths.h"
#include "tests/support/userdb/working_copy_edits.h"

namespace testsupport::userdb {
namespace {

// Statements that stop the build at the first failure, with its reason.
class Builder {
public:
  Builder(sqlite3* user, std::string* error) : db_(user), error_(error) {}
  bool Ok() const { return ok_; }
  void Exec(const std::string& sql) {
    // Once a statement has failed, every later Exec does nothing, so the message kept is the one
    // from the first failure.
    if (!ok_) return;
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      ok_ = false;
      if (error_) *error_ = sql + ": " + (message ? message : "");
    }
    // sqlite3_free accepts a null pointer, so this runs whether or not a message was set.
    sqlite3_free(message);
  }
  sqlite3* Db() const { return db_; }

private:
  sqlite3* db_;
  std::string* error_;
  bool ok_ = true;
};

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  // Single quotes are doubled inside the literal.
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

std::string Num(long long value) { return std::to_string(value); }

// The newest release of a firmware.
std::string LatestFirmware(const std::string& name) {
  // The result is a subquery, not a value: it is pasted into the INSERT and picks the version with
  // the newest ReleaseDate. It yields NULL when there is no release of that name.
  return "(SELECT Version FROM SysDB.Firmwares WHERE Name = '" + name + "' ORDER BY ReleaseDate DESC LIMIT 1)";
}

// Tops the card up to `count` I/Os with totaliser I/Os after its physical ones.
void TopUpIOs(Builder& b, int cardId, int unitId, int count) {
  const std::string where = " WHERE CardID = " + Num(cardId) + " AND UnitID = " + Num(unitId);
  // have counts the I/Os already on the card, and number continues after the highest IONumber.
  // Example: physical I/Os numbered 1 to 3 with count 5 add Total4 and Total5.
  const int have = QueryIntOrZero(b.Db(), "SELECT COUNT(*) FROM TempIOs" + where);
  int number = QueryIntOrZero(b.Db(), "SELECT IFNULL(MAX(IONumber), 0) FROM TempIOs" + where);
  for (int i = have; i < count && b.Ok(); ++i) {
    // The largest IOID is asked for again on each pass, since the previous insert raised it.
    const int ioId = configdb::MaxIOId(b.Db()) + 1;
    ++number;
    b.Exec("INSERT INTO TempIOs (IOID, CardID, UnitID, IONumber, IOType, Version, IOName, AllowRename) VALUES (" +
           Num(ioId) + ", " + Num(cardId) + ", " + Num(unitId) + ", " + Num(number) + ", 'VIRT_TOTAL', '0', 'Total" +
           Num(number) + "', 1)");
    configdb::AddDefaultIOParams(b.Db(), ioId, false);
  }
}

// A card row; card 0 is the unit itself and shares CardID 0.
int AddCard(Builder& b, int unitId, int number, const std::string& type, const std::string& version) {
  // Card 0 keeps CardID 0; any other card takes one above the current largest CardID.
  const int cardId = number == 0 ? 0 : configdb::MaxCardId(b.Db()) + 1;
  b.Exec("INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) VALUES (" + Num(cardId) +
         ", " + Num(unitId) + ", " + Num(number) + ", '" + type + "', '', '" + version + "')");
  return cardId;
}

void AddCards(Builder& b, const SystemShape& shape, int unitId, const std::string& unitType,
              const std::string& platform, const std::string& platformVersion) {
  // Card 0 takes the unit's own type at version 0, card 1 takes the platform when one is given,
  // and any later card is a 758 at version 1. Example: cardsPerUnit 3 on a radio remote gives 742,
  // then 753 version 2, then 758.
  for (int number = 0; number < shape.cardsPerUnit && b.Ok(); ++number) {
    std::string type = "758";
    std::string version = "1";
    if (number == 0) {
      type = unitType;
      version = "0";
    } else if (number == 1 && !platform.empty()) {
      type = platform;
      version = platformVersion;
    }
    const int cardId = AddCard(b, unitId, number, type, version);
    // Physical I/Os go in first, so TopUpIOs counts them towards iosPerCard.
    configdb::AddPhysicalIOs(b.Db(), cardId, unitId);
    if (shape.iosPerCard > 0) TopUpIOs(b, cardId, unitId, shape.iosPerCard);
  }
}

int AddUnit(Builder& b, const SystemShape& shape, int systemId, int index, int parentId,
            const std::string& givenEsn = std::string(), bool canBeSaf = true) {
  const int unitId = configdb::MaxUnitId(b.Db()) + 1;
  const bool twoWire = shape.systemTypeId == 2;
  // Only a radio system has a base, and it is the unit of index 0; in a two-wire system index 0 is
  // described as RTU0.
  const bool base = !twoWire && index == 0;
  std::string description = base ? "Base" : "RTU" + Num(index);
  // A two-wire unit's ESN is 79700000 plus the UnitID modulo 10000, so UnitID 12345 gives
  // 79702345. A radio unit's ESN is 7421000000000000 plus the UnitID.
  std::string esn = twoWire ? Num(79700000LL + unitId % 10000) : Num(7421000000000000LL + unitId);
  if (!givenEsn.empty()) esn = givenEsn;
  const std::string unitType = twoWire ? "797" : "742";
  const std::string firmware = twoWire ? "2-WireRTU" : base ? "TavixBase" : "TavixRemote";
  // CanBeSAF is 1 only for a radio unit that is not the base and whose caller kept canBeSaf true.
  // W2sID is the index for two-wire units and NULL otherwise.
  b.Exec("INSERT INTO TempBaseUnit (UnitID, SystemID, UnitType, ESN, Description, Version, ParentID, IsBase, CanBeSAF, "
         "FirmwareName, FirmwareVersion, ScriptSupport, CreatedBy, IsTemplate, IsHost, W2sID) VALUES (" +
         Num(unitId) + ", " + Num(systemId) + ", '" + unitType + "', " + Quoted(esn) + ", " + Quoted(description) +
         ", '0', " + (parentId > 0 ? Num(parentId) : "NULL") + ", " + (base ? "1" : "0") + ", " +
         (base || twoWire || !canBeSaf ? "0" : "1") +
         ", '" + firmware + "', " + LatestFirmware(firmware) + ", 0, 0, 0, 0, " + (twoWire ? Num(index) : "NULL") + ")");
  if (twoWire) {
    AddCards(b, shape, unitId, unitType, "", "");
  } else {
    // A radio base gets a 764 platform at version 0 on card 1, and other radio units get a 753 at
    // version 2. Two-wire units get no platform, so their card 1 becomes a 758.
    AddCards(b, shape, unitId, unitType, base ? "764" : "753", base ? "0" : "2");
  }
  return unitId;
}

// The program's own per-I/O calls look up the largest I/O and parameter
// ids, a card's I/Os and an I/O's parameters by name. Without an index each
// lookup reads the whole table, and the calls together grow with the square
// of the rows: a working copy of some 100,000 parameter rows took many
// minutes. The build makes its own indexes for its run and always drops
// them, so the schema the caller sees is the one it had.
constexpr const char* kBuildIndexes[][2] = {
    {"FixtureBuild_IOs_ByIOID", "TempIOs (IOID)"},
    {"FixtureBuild_IOs_ByCardAndUnit", "TempIOs (CardID, UnitID)"},
    {"FixtureBuild_IOParams_ByIOAndName", "TempIOParams (IOID, ParamName)"},
    {"FixtureBuild_IOParams_ByParamID", "TempIOParams (IOParamID)"},
};

// Reads the same list as DropBuildIndexes, so every index this creates has a matching drop.
void AddBuildIndexes(Builder& b) {
  for (const auto& index : kBuildIndexes) b.Exec(std::string("CREATE INDEX ") + index[0] + " ON " + index[1]);
}

void DropBuildIndexes(Builder& b) {
  // The drops also run through Builder, so they are skipped after a failure; the rollback in
  // AddSystem then removes the indexes along with everything else.
  for (const auto& index : kBuildIndexes) b.Exec(std::string("DROP INDEX ") + index[0]);
}

}  // namespace

int AddSystem(sqlite3* user, sqlite3* catalogue, const SystemShape& shape, std::string* error) {
  Builder b(user, error);
  // The savepoint lets a failure undo every row and index of this system while leaving the
  // caller's earlier work in place.
  b.Exec("SAVEPOINT add_system");
  AddBuildIndexes(b);
  // The new SystemID is one above the largest one, or 1 when TempSystems is empty.
  const int systemId = QueryIntOrZero(user, "SELECT IFNULL(MAX(SystemID), 0) FROM TempSystems") + 1;
  b.Exec("INSERT INTO TempSystems (SystemID, SystemName, BusType, Description, LastModifyTime, Playback, SystemTypeID) "
         "VALUES (" + Num(systemId) + ", " + Quoted(shape.name) + ", " + Quoted(shape.busType) +
         ", '', datetime('now'), 0, " + Num(shape.systemTypeId) + ")");
  // The host unit and host record are made by helper calls directly on the connection, and only
  // when the system row went in.
  if (b.Ok()) {
    configdb::AddHostUnit(user, systemId);
    // Only a MODBUS system passes its alias mode to the host record and gets SetAliasMode; other
    // buses pass 0.
    const bool modbus = shape.busType == "MODBUS";
    configdb::CreateHostRecord(user, catalogue, systemId, shape.busType.c_str(), modbus ? shape.aliasMode : 0, 0,
                               CString());
    if (modbus) SetAliasMode(user, systemId, shape.aliasMode);
  }
  const int first = AddUnit(b, shape, systemId, 0, 0);
  // In a radio system every ordinary unit's ParentID is the base; two-wire units get no parent.
  const int parent = shape.systemTypeId == 1 ? first : 0;
  for (int index = 1; index <= shape.units && b.Ok(); ++index) AddUnit(b, shape, systemId, index, parent);
  DropBuildIndexes(b);
  if (!b.Ok()) {
    // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE is needed to end it.
    sqlite3_exec(user, "ROLLBACK TO add_system; RELEASE add_system", nullptr, nullptr, nullptr);
    return 0;
  }
  b.Exec("RELEASE add_system");
  // The RELEASE runs through Builder too, so a failed RELEASE also makes the result 0.
  return b.Ok() ? systemId : 0;
}

int AddRoutedUnit(sqlite3* user, int systemId, int parentId, const std::string& esn, bool canBeSaf,
                  std::string* error) {
  Builder b(user, error);
  SystemShape shape;
  // The index is the number of units the system already has and gives the RTU<n> description. The
  // default shape makes the unit a radio unit with two cards.
  const int index = QueryIntOrZero(user, "SELECT COUNT(*) FROM TempBaseUnit WHERE SystemID = " + Num(systemId));
  const int unitId = AddUnit(b, shape, systemId, index, parentId, esn, canBeSaf);
  return b.Ok() ? unitId : 0;
}

int AddPartlyDefinedUnit(sqlite3* user, int systemId, int parentId, const std::string& esn, std::string* error) {
  Builder b(user, error);
  // The row is written directly, not through AddUnit, so it has no firmware columns and no W2sID.
  // An empty ESN becomes 7429000000000000 plus the UnitID.
  const int unitId = configdb::MaxUnitId(user) + 1;
  b.Exec("INSERT INTO TempBaseUnit (UnitID, SystemID, UnitType, ESN, Description, Version, ParentID, IsBase, CanBeSAF, "
         "ScriptSupport, CreatedBy, IsTemplate, IsHost) VALUES (" + Num(unitId) + ", " + Num(systemId) + ", '742', " +
         Quoted(esn.empty() ? Num(7429000000000000LL + unitId) : esn) + ", 'Partly " + Num(unitId) + "', '0', " +
         (parentId > 0 ? Num(parentId) : "NULL") + ", 0, 0, 0, 0, 0, 0)");
  AddCard(b, unitId, 0, "742", "0");
  AddCard(b, unitId, 1, "", "");
  return b.Ok() ? unitId : 0;
}

bool SetRouteCycle(sqlite3* user, int systemId, std::optional<int> cycle, std::optional<int> optimisation,
                   std::string* error) {
  Builder b(user, error);
  // Deleting first means the system ends with exactly one row.
  b.Exec("DELETE FROM TempRouteCycles WHERE SystemID = " + Num(systemId));
  b.Exec("INSERT INTO TempRouteCycles (SystemID, Cycle, Optimisation) VALUES (" + Num(systemId) + ", " +
         (cycle ? Num(*cycle) : "NULL") + ", " + (optimisation ? Num(*optimisation) : "NULL") + ")");
  return b.Ok();
}

bool RemoveRouteCycle(sqlite3* user, int systemId, std::string* error) {
  Builder b(user, error);
  b.Exec("DELETE FROM TempRouteCycles WHERE SystemID = " + Num(systemId));
  return b.Ok();
}

bool SetRouteGroup(sqlite3* user, int unitId, std::optional<int> group, std::string* error) {
  Builder b(user, error);
  b.Exec("UPDATE TempBaseUnit SET RouteGroupNum = " + (group ? Num(*group) : std::string("NULL")) +
         " WHERE UnitID = " + Num(unitId));
  return b.Ok();
}

int BaseUnitOf(sqlite3* user, int systemId) {
  return QueryIntOrZero(user, "SELECT UnitID FROM TempBaseUnit WHERE IsBase = 1 AND SystemID = " + Num(systemId));
}

std::vector<int> AddSystemsOfEachBus(sqlite3* user, sqlite3* catalogue, int perBus, const SystemShape& shape,
                                     std::string* error) {
  std::vector<int> ids;
  // Systems are added bus by bus in the order the catalogue gives. The first failure ends the
  // loop, and the ids made so far are returned.
  for (const CString& busType : configdb::ReadBusTypes(catalogue)) {
    for (int n = 1; n <= perBus; ++n) {
      SystemShape system = shape;
      system.busType = busType.str();
      system.name = busType.str() + " " + Num(n);
      const int id = AddSystem(user, catalogue, system, error);
      if (id == 0) return ids;
      ids.push_back(id);
    }
  }
  return ids;
}

bool BuildUserDbFile(const std::string& folder, const std::function<bool(sqlite3* user, sqlite3* catalogue)>& fill,
                     std::string* error) {
  // The environment value and current folder are saved here by hand and restored after the block,
  // whatever its outcome.
  const char* home = std::getenv("CORVANE_HOME");
  const std::string previousHome = home ? home : "";
  const std::string previousFolder = platform::CurrentFolder();
  setenv("CORVANE_HOME", folder.c_str(), 1);
  bool ok = false;
  {
    configdb::DbConnectionSet set;
    set.programVersion = "3.26.52";
    if (set.OpenSystemDatabase() == 0 &&
        set.OpenUserDatabase(platform::JoinPath(folder, configdb::kUserDatabaseFileName).c_str(),
                             configdb::kOpenReadWriteCreate) == 0) {
      // Durability is not needed while the file is built, and turning off the per-transaction
      // flush speeds up the preparation and the fill.
      sqlite3_exec(set.CurrentUser(), "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
      configdb::AddressListRunner runner;
      ok = configdb::PrepareUserDb(set, runner, false) == 0;
      if (!ok && error) *error = "the user database could not be prepared";
      if (ok) {
        sqlite3* db = set.CurrentUser();
        // A single transaction around fill keeps its many inserts from committing one by one. The
        // lookup indexes exist only during the fill and are dropped before COMMIT.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        configdb::AddIoLookupIndexes(db);
        ok = fill(db, set.Catalogue());
        configdb::DropIoLookupIndexes(db);
        // COMMIT runs even when fill failed, and ok becomes false if either of them failed.
        ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
        // The working copy is saved only when the preparation, the fill and the commit all
        // succeeded.
        if (ok) SaveWorkingCopy(db, set.Catalogue());
      }
    } else if (error) {
      *error = "the catalogue or the user database could not be opened in " + folder;
    }
    // The set goes without CloseAllDatabases, which would drop the working
    // copy and delete the catalogue file: both belong to the result.
  }
  // home is still the pointer read before the change, so a variable that was unset before is unset
  // again.
  if (home) {
    setenv("CORVANE_HOME", previousHome.c_str(), 1);
  } else {
    unsetenv("CORVANE_HOME");
  }
  platform::SetCurrentFolder(previousFolder);
  return ok;
}

}  // namespace testsupport::userdb
