/*
 * Gives each test its own copy of the user database and the catalogue, written into a temporary
 * folder by the constructor. Three SQLite connections open lazily on first use. User() is
 * read-write with the catalogue attached as SysDB, Catalogue() is read only, and Scratch() is in
 * memory with both files attached. Every helper builds SQL text and runs it on the user
 * connection, and failures are reported through gtest instead of being returned. CloseConnections
 * resets all three handles, so a later getter call reopens a fresh connection on the same files.
 */
#include "tests/support/userdb/user_db_fixture.h"

#include <gtest/gtest.h>

#include "configdb/connections/db_connections.h"
#include "configdb/workingcopy/model_ids.h"
#include "configdb/workingcopy/physical_ios.h"
#include "configdb/connections/sql_open.h"
#include "ioconfig/addressing/buses/elgal_points.h"
#include "ioconfig/addressing/ranges/range_tables.h"
#include "platform/files.h"
#include "tests/support/userdb/working_copy_edits.h"

namespace testsupport {
namespace {

// Shared by every connection. The scratch connection attaches the same user file the user
// connection writes, so a locked file makes the other side wait up to 5 s instead of failing at
// once with SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 5000;

sqlite3* OpenOrFail(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  // ":memory:" goes through unchanged so SQLite opens its own in-memory database. Every other path
  // becomes a file URI, which the SQLITE_OPEN_URI flag below lets sqlite3_open_v2 accept.
  const std::string uri = path == ":memory:" ? path : configdb::FileUri(path);
  const int rc = sqlite3_open_v2(uri.c_str(), &db, flags | SQLITE_OPEN_URI, nullptr);
  EXPECT_EQ(rc, SQLITE_OK) << path;
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // Skips the disk syncs after each write, which only matter if the machine crashes, so fixture
  // writes run faster.
  sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  return db;
}

// The file path is bound as a parameter, so quotes in it need no escaping. The schema name cannot
// be bound, so it is concatenated; callers pass only fixed literals. ASSERT_EQ returns from this
// function when the prepare fails, leaving nothing attached.
void Attach(sqlite3* db, const std::string& path, const char* name) {
  sqlite3_stmt* stmt = nullptr;
  const std::string sql = std::string("ATTACH DATABASE ? AS ") + name;
  ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
  sqlite3_bind_text(stmt, 1, path.c_str(), -1, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
}

// Takes the pointer by reference so it is reset to null, which makes the lazy getters open the
// connection again on their next call.
void Close(sqlite3*& db) {
  if (db) sqlite3_close_v2(db);
  db = nullptr;
}

// Builds an SQL string literal by doubling each single quote, e.g. O'Brien becomes 'O''Brien'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

UserDbFixture::UserDbFixture() : UserDbFixture(userdb::StandardUserDbFiles()) {}

UserDbFixture::UserDbFixture(WithAddressLists) : UserDbFixture(userdb::StandardUserDbFilesWithAddressLists()) {}

// Both files are written before any connection exists, because User() opens without
// SQLITE_OPEN_CREATE and the attaches need the files on disk.
UserDbFixture::UserDbFixture(const userdb::StandardFiles& files) {
  EXPECT_TRUE(platform::WriteFileAtomic(CataloguePath(), files.catalogue));
  EXPECT_TRUE(platform::WriteFileAtomic(UserPath(), files.user));
}

// Runs before the folder_ member is destroyed, so the connections are closed while their files
// still exist.
UserDbFixture::~UserDbFixture() { CloseConnections(); }

std::string UserDbFixture::UserPath() const { return folder_.File(configdb::kUserDatabaseFileName); }
std::string UserDbFixture::CataloguePath() const { return folder_.File(configdb::kCatalogueFileName); }

// The catalogue is attached as SysDB, so statements on this connection can read catalogue tables
// such as SysDB.Firmwares.
sqlite3* UserDbFixture::User() {
  if (!user_) {
    user_ = OpenOrFail(UserPath(), SQLITE_OPEN_READWRITE);
    Attach(user_, CataloguePath(), "SysDB");
  }
  return user_;
}

sqlite3* UserDbFixture::Catalogue() {
  if (!catalogue_) catalogue_ = OpenOrFail(CataloguePath(), SQLITE_OPEN_READONLY);
  return catalogue_;
}

// An in-memory database needs SQLITE_OPEN_CREATE. The user file is attached as UserDB and the
// catalogue as SysDB, so scratch tables can be filled from both.
sqlite3* UserDbFixture::Scratch() {
  if (!scratch_) {
    scratch_ = OpenOrFail(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    Attach(scratch_, UserPath(), "UserDB");
    Attach(scratch_, CataloguePath(), "SysDB");
  }
  return scratch_;
}

// Closes in the order scratch, user, catalogue. Each handle is left null, so the fixture stays
// usable afterwards.
void UserDbFixture::CloseConnections() {
  Close(scratch_);
  Close(user_);
  Close(catalogue_);
}

// Fills the scratch range tables first, then builds the point list from all three connections. Any
// connection not yet open is opened here, and each step is expected to return 0.
void UserDbFixture::FillScratchLists() {
  EXPECT_EQ(ioconfig::FillRangeTables(Scratch()), 0);
  EXPECT_EQ(ioconfig::BuildElgalAddrList({Catalogue(), User(), Scratch()}), 0);
}

void UserDbFixture::Exec(const std::string& sql) { userdb::ExecOrFail(User(), sql); }

// When several rows match, ORDER BY with LIMIT 1 returns the lowest IOParamID. When none match,
// QueryIntOrZero records a failure and returns 0.
int UserDbFixture::ParamId(int systemId, const std::string& ioType, const std::string& paramName) {
  return userdb::QueryIntOrZero(User(), "SELECT IOParamID FROM IOParams_View WHERE SystemID = " +
                                            std::to_string(systemId) + " AND IOType = " + Quoted(ioType) +
                                            " AND ParamName = " + Quoted(paramName) + " ORDER BY IOParamID LIMIT 1");
}

int UserDbFixture::IoId(int systemId, const std::string& ioType) {
  return userdb::QueryIntOrZero(User(), "SELECT IOID FROM IOParams_View WHERE SystemID = " + std::to_string(systemId) +
                                            " AND IOType = " + Quoted(ioType) + " ORDER BY IOID LIMIT 1");
}

// The table name comes from the bus type of the parameter's system, with spaces turned into
// underscores and wrapped as Temp…Map. For example, "IVC MUX" gives TempIVC_MUXMap.
void UserDbFixture::AddMapping(int ioParamId, int address, char access, int channel) {
  const std::string param = std::to_string(ioParamId);
  const int systemId =
      userdb::QueryIntOrZero(User(), "SELECT SystemID FROM IOParams_View WHERE IOParamID = " + param);
  std::string table = userdb::StandardSystemOf(systemId).busType;
  for (char& c : table) c = c == ' ' ? '_' : c;
  table = "Temp" + table + "Map";
  // An access of 0 is not written literally: a subquery copies the parameter's own Access from
  // TempIOParams.
  const std::string accessValue =
      access ? Quoted(std::string(1, access)) : "(SELECT Access FROM TempIOParams WHERE IOParamID = " + param + ")";
  // A channel of 0 leaves the Channel column out of the insert, so the row takes the column's
  // default.
  if (channel != 0) {
    Exec("INSERT INTO " + table + " (IOParamID, Access, Channel, ADDR) VALUES (" + param + ", " + accessValue + ", " +
         std::to_string(channel) + ", " + std::to_string(address) + ")");
  } else {
    Exec("INSERT INTO " + table + " (IOParamID, Access, ADDR) VALUES (" + param + ", " + accessValue + ", " +
         std::to_string(address) + ")");
  }
}

// Access is copied from the parameter's own TempIOParams row, and the point number is stored in
// ADDR.
void UserDbFixture::AddElgalMapping(int ioParamId, int cardId, const std::string& ioType, int unit, int point) {
  const std::string param = std::to_string(ioParamId);
  Exec("INSERT INTO TempELGALMap (IOParamID, Access, CardID, IOType, Unit, ADDR) VALUES (" + param +
       ", (SELECT Access FROM TempIOParams WHERE IOParamID = " + param + "), " + std::to_string(cardId) + ", " +
       Quoted(ioType) + ", " + std::to_string(unit) + ", " + std::to_string(point) + ")");
}

void UserDbFixture::AddLink(int fromIoParamId, int toIoParamId) {
  Exec("INSERT INTO TempDirectMapping (FromIOParamID, ToIOParamID) VALUES (" + std::to_string(fromIoParamId) + ", " +
       std::to_string(toIoParamId) + ")");
}

// The playback row goes in first. The update then finds the system through the I/O's unit (TempIOs
// to TempBaseUnit) and sets that system's Playback flag.
void UserDbFixture::AddPlayback(int ioId, int address) {
  const std::string io = std::to_string(ioId);
  Exec("INSERT INTO TempPlayback (IOID, Addr) VALUES (" + io + ", " + std::to_string(address) + ")");
  Exec("UPDATE TempSystems SET Playback = 1 WHERE SystemID = (SELECT TempBaseUnit.SystemID FROM TempIOs INNER JOIN "
       "TempBaseUnit ON TempIOs.UnitID = TempBaseUnit.UnitID WHERE TempIOs.IOID = " + io + ")");
}

int UserDbFixture::AddRemoteUnit(int systemId, const std::string& description) {
  return userdb::AddRemoteUnit(User(), systemId, description);
}

// The new CardID is the current maximum plus one. The card row must exist before AddPhysicalIOs
// runs, because that call receives the new card's id.
int UserDbFixture::AddCard(int unitId, int cardNumber, const std::string& cardType, const std::string& version) {
  const int cardId = configdb::MaxCardId(User()) + 1;
  Exec("INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) VALUES (" +
       std::to_string(cardId) + ", " + std::to_string(unitId) + ", " + std::to_string(cardNumber) + ", " +
       Quoted(cardType) + ", '', " + Quoted(version) + ")");
  configdb::AddPhysicalIOs(User(), cardId, unitId);
  return cardId;
}

int UserDbFixture::AddIo(int cardId, int ioNumber, const std::string& ioType, const std::string& version) {
  // INSERT … SELECT copies CardID and UnitID from the card's own row, so the I/O lands in the
  // card's unit. The type text fills both IOName and IOType.
  const int ioId = configdb::MaxIOId(User()) + 1;
  Exec("INSERT INTO TempIOs (IOID, CardID, UnitID, IONumber, IOName, IOType, Description, Version, AllowRename) SELECT " +
       std::to_string(ioId) + ", CardID, UnitID, " + std::to_string(ioNumber) + ", " + Quoted(ioType) + ", " +
       Quoted(ioType) + ", '', " + Quoted(version) + ", 1 FROM TempCards WHERE CardID = " + std::to_string(cardId));
  // The default parameters are added only after the TempIOs row exists, using the id chosen above.
  configdb::AddDefaultIOParams(User(), ioId, false);
  return ioId;
}

// Writes both target columns in one statement on the parameter's TempIOParams row.
void UserDbFixture::SetScriptTarget(int ioParamId, int targetIoId, const std::string& targetParam) {
  Exec("UPDATE TempIOParams SET TargetIOID = " + std::to_string(targetIoId) + ", TargetIOParam = " +
       Quoted(targetParam) + " WHERE IOParamID = " + std::to_string(ioParamId));
}

void UserDbFixture::SetAliasMode(int systemId, int mode) { userdb::SetAliasMode(User(), systemId, mode); }

// The catalogue connection is passed along because it supplies the bus types that decide which
// tables get saved.
void UserDbFixture::SaveWorkingCopy() { userdb::SaveWorkingCopy(User(), Catalogue()); }

}  // namespace testsupport
