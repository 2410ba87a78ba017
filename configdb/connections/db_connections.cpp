// The connection set of the configuration tool: catalogue refresh and open,
// user and child databases, scratch databases and closing.
#include "configdb/connections/db_connections.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "configdb/sql_helpers.h"
#include "configdb/connections/sql_open.h"
#include "configdb/userdb/user_schema.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/version_compare.h"
#include "resources/catalogue/catalogue_image.h"

namespace configdb {
namespace {

// Base of the trace codes passed with each statement; the statements below add small offsets to
// it.
constexpr unsigned kTrace = 10200;

std::string Join(const CString& folder, const char* name) { return platform::JoinPath(folder.str(), name); }

// The pointer is taken by reference so the caller's handle is nulled after closing, and a second
// call does nothing.
void CloseHandle(sqlite3*& db) {
  if (db) sqlite3_close_v2(db);
  db = nullptr;
}

// The whole image, or nothing: a short write removes the file, so a partial
// image is never taken for a catalogue.
bool WriteImage(const std::string& path, std::string_view image) {
  // O_TRUNC makes a reused path start empty, so nothing from a longer earlier file survives.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = platform::WriteAll(fd, image.data(), image.size());
  // close runs even after a failed write, and a failing close also counts as a failed write.
  const bool ok = ::close(fd) == 0 && written;
  if (!ok) platform::DeleteFileQuiet(path);
  return ok;
}

// The SysDBVersion held by a database image in memory; "" when none.
CString ImageVersion(std::string_view image) {
  if (image.empty()) return CString();
  sqlite3* db = nullptr;
  CString version;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    // The image is copied into memory SQLite allocates, because FREEONCLOSE hands the buffer to
    // SQLite to free. READONLY keeps queries from resizing it.
    auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
    if (bytes) {
      std::memcpy(bytes, image.data(), image.size());
      if (sqlite3_deserialize(db, "main", bytes, static_cast<sqlite3_int64>(image.size()),
                              static_cast<sqlite3_int64>(image.size()),
                              SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) == SQLITE_OK) {
        version = SqlQueryText(db, "SELECT SysDBVersion FROM Version", kTrace + 1);
      }
    }
  }
  CloseHandle(db);
  return version;
}

// Big-endian read of 1 to 4 bytes, the byte order of the SQLite file header; for example, bytes
// 0x10 0x00 give 4096.
uint32_t ReadBE(const unsigned char* p, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  return value;
}

}  // namespace

// Runs checks from cheapest to dearest: existence, size, the 100-byte header, the header's page
// arithmetic, and then a read-only open with quick_check and the history version. message is set
// only for kNotSqlite, kDamaged and kNewer.
UserDbCheck CheckUserDatabaseFile(const CString& file, const CString& catalogueVersion, CString& message) {
  message.Empty();
  const std::string& path = file.str();
  if (!platform::FileExists(path)) return UserDbCheck::kMissing;
  const std::string name = platform::BaseName(path);
  const int64_t size = platform::FileSize(path);
  // A file SQLite created but never wrote to is an empty database.
  if (size == 0) return UserDbCheck::kUsable;

  unsigned char header[100] = {};
  bool headerRead = false;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    // A file shorter than the 100-byte header fails here and is judged not SQLite.
    headerRead = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
  }
  if (!headerRead || std::memcmp(header, "SQLite format 3", 16) != 0) {
    message = "\"" + name + "\" is not a Corvane database. It was not opened and has not been changed.";
    return UserDbCheck::kNotSqlite;
  }
  const std::string damaged =
      "\"" + name + "\" is damaged (truncated or corrupt). It was not opened and has not been changed.";
  // The page size is at offset 16. A stored 1 stands for 65536, which does not fit in two bytes.
  uint32_t pageSize = ReadBE(header + 16, 2);
  if (pageSize == 1) pageSize = 65536;
  const uint32_t pageCount = ReadBE(header + 28, 4);
  // The page count at offset 28 is trusted only when it is nonzero and the change counter at 24
  // equals the version-valid-for number at 92.
  const bool countValid = ReadBE(header + 24, 4) == ReadBE(header + 92, 4) && pageCount != 0;
  // The file is damaged when the page size is not a power of two of at least 512, when the size is
  // not a whole number of pages, or when it is shorter than a trusted page count says. For
  // example, 4096-byte pages and a count of 10 need at least 40,960 bytes.
  if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || size % pageSize != 0 ||
      (countValid && static_cast<uint64_t>(size) < static_cast<uint64_t>(pageCount) * pageSize)) {
    message = damaged;
    return UserDbCheck::kDamaged;
  }

  sqlite3* db = nullptr;
  const std::string uri = FileUri(path) + "?mode=ro";
  UserDbCheck verdict = UserDbCheck::kUsable;
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    const unsigned char* answer = rc == SQLITE_ROW ? sqlite3_column_text(stmt, 0) : nullptr;
    const bool ok = answer && std::strcmp(reinterpret_cast<const char*>(answer), "ok") == 0;
    // A row from quick_check that is not "ok" counts as corruption. Without a row, the
    // connection's primary result code (the low byte of the extended code) decides.
    const int code = rc == SQLITE_ROW ? SQLITE_CORRUPT : (sqlite3_errcode(db) & 0xFF);
    sqlite3_finalize(stmt);
    // Only what the file itself shows is judged here: a file that merely
    // cannot be read this way now (locked, or with a journal to roll back)
    // is left to the ordinary open.
    if (!ok && code == SQLITE_NOTADB) {
      verdict = UserDbCheck::kNotSqlite;
    } else if (!ok && code == SQLITE_CORRUPT) {
      verdict = UserDbCheck::kDamaged;
    } else if (TableExists(db, "DBHistory")) {
      const bool hasProgram = ColumnExists(db, "DBHistory", "CorvaneVersion");
      // The newest history entry by ID is the one compared. CorvaneVersion is asked for only when
      // that column exists.
      SqlRows rows(db,
                   hasProgram ? "SELECT SysDBVersion, CorvaneVersion FROM DBHistory ORDER BY ID DESC LIMIT 1"
                              : "SELECT SysDBVersion FROM DBHistory ORDER BY ID DESC LIMIT 1",
                   kTrace + 2);
      if (rows.Next() && platform::CompareVersions(rows.Text(0).str(), catalogueVersion.str()) > 0) {
        verdict = UserDbCheck::kNewer;
        message = "\"" + name + "\" was saved by a newer version of Corvane (database version " +
                  rows.Text(0).str() +
                  (hasProgram && !rows.Text(1).IsEmpty() ? ", Corvane " + rows.Text(1).str() : std::string()) +
                  "). It was not opened and has not been changed.";
      }
    }
  }
  CloseHandle(db);
  // The messages for these two verdicts are set after closing, in the same wording as the header
  // checks.
  if (verdict == UserDbCheck::kNotSqlite) {
    message = "\"" + name + "\" is not a Corvane database. It was not opened and has not been changed.";
  } else if (verdict == UserDbCheck::kDamaged) {
    message = damaged;
  }
  return verdict;
}

// The set keeps the catalogue image built into the program. It writes that image as the catalogue
// file and reads its version before any catalogue is open.
DbConnectionSet::DbConnectionSet() : image_(resources::CatalogueImage()) {}

DbConnectionSet::~DbConnectionSet() { UnlockCatalogue(); }

// The catalogue, or the user or scratch connection of the current pair; any other role gets an
// empty lease.
DbLease DbConnectionSet::Lend(Role role) const {
  switch (role) {
    case Role::kCatalogue: return DbLease(catalogue_);
    case Role::kCurrentUser: return DbLease(Pair(current_).user);
    case Role::kCurrentScratch: return DbLease(Pair(current_).scratch);
  }
  return DbLease();
}

bool DbConnectionSet::LockCatalogue(const std::string& path) {
  // A previous lock is dropped first, so at most one descriptor is held.
  UnlockCatalogue();
  catalogueLockFd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (catalogueLockFd_ < 0) return false;
  // Shared: every holder in this or another process keeps the file from
  // being replaced, while several readers may hold it at once.
  if (::flock(catalogueLockFd_, LOCK_SH | LOCK_NB) != 0) {
    // The descriptor is closed too, leaving no lock held.
    UnlockCatalogue();
    return false;
  }
  return true;
}

void DbConnectionSet::UnlockCatalogue() {
  if (catalogueLockFd_ >= 0) ::close(catalogueLockFd_);
  catalogueLockFd_ = -1;
}

// Returns 0 when the catalogue is open, -1 when another holder has it, -3 when the file is
// missing, and -2 when it cannot be opened. In picker mode, programFolder is used as already set
// and the file is not refreshed.
int DbConnectionSet::OpenSystemDatabase() {
  if (!pickerMode) {
    programFolder = platform::ProgramFolder().c_str();
    if (RefreshSystemDatabaseFile() == 1) {
      platform::ShowMessageBox("System database is already in use.", "Error", platform::kMbOk);
      return -1;
    }
  }
  catalogueFileName = kCatalogueFileName;
  blankPath = Join(programFolder, kBlankDatabaseFileName).c_str();
  if (workingFolder.IsEmpty()) workingFolder = programFolder;

  const std::string path = Join(programFolder, kCatalogueFileName);
  if (!platform::FileExists(path)) return -3;
  sqlite3* db = nullptr;
  const int rc = SqlOpen(path.c_str(), &db, kOpenReadWrite);
  catalogue_ = DbHandle(db);
  if (rc != SQLITE_OK) {
    platform::ShowMessageBox("No system database found!", "No database", platform::kMbOk);
    catalogue_.reset();
    return -2;
  }
  // The lock's result is not checked: the catalogue stays open either way.
  LockCatalogue(path);
  return 0;
}

// Returns 1 only when an existing catalogue cannot be opened or locked exclusively, and 0
// otherwise, including when the image could not be written.
int DbConnectionSet::RefreshSystemDatabaseFile() {
  const std::string target = Join(programFolder, kCatalogueFileName);
  const std::string temp = Join(programFolder, kCatalogueTempFileName);
  workingFolder = programFolder;

  const bool existed = platform::FileExists(target);
  CString oldVersion;
  // The in-use test: anyone who has the catalogue open holds a shared
  // advisory lock on it, so an exclusive one cannot be had. It is held until
  // the file has been compared and replaced.
  int lockFd = -1;
  if (existed) {
    lockFd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
    if (lockFd < 0) return 1;
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
      ::close(lockFd);
      return 1;
    }
    oldVersion = ReadSysDbVersion(target.c_str());
    // With this placeholder, an unreadable old file is replaced even when the new image's version
    // also reads empty.
    if (oldVersion.IsEmpty()) oldVersion = "XXX";
  }

  // An existing catalogue gets the image in the temp file first, so the versions can be compared.
  // A missing one is written in place.
  const std::string& chosen = existed ? temp : target;
  const bool written = WriteImage(chosen, image_);
  if (existed && written) {
    const CString newVersion = ReadSysDbVersion(temp.c_str());
    // The files are swapped while the exclusive lock is still held; equal versions keep the
    // existing file and drop the temp.
    if (newVersion != oldVersion) {
      platform::DeleteFileQuiet(target);
      std::rename(temp.c_str(), target.c_str());
    } else {
      platform::DeleteFileQuiet(temp);
    }
  }
  // Closing the descriptor releases the exclusive lock.
  if (lockFd >= 0) ::close(lockFd);
  return 0;
}

CString DbConnectionSet::ReadSysDbVersion(const CString& path) {
  CString file = path;
  file.Replace('\\', '/');
  sqlite3* db = nullptr;
  CString version;
  // Backslashes were turned into slashes above. An open failure shows a message box and leaves the
  // version empty.
  if (SqlOpen(file, &db, kOpenReadWrite) != SQLITE_OK) {
    platform::ShowMessageBox("Open database error.", "Database Error", platform::kMbOk);
  } else {
    version = SqlQueryText(db, "SELECT SysDBVersion FROM Version", kTrace + 3);
  }
  CloseHandle(db);
  return version;
}

CString DbConnectionSet::GetDbVersion(sqlite3* db) {
  if (!db) return CString();
  if (db == Catalogue()) return SqlQueryText(db, "SELECT SysDBVersion, AppVersion FROM Version", kTrace + 4);
  // Any connection other than the catalogue and the current user gets an empty version.
  if (db != CurrentUser()) return CString();
  if (ColumnExists(db, "DBHistory", "CorvaneVersion")) {
    SqlRows rows(db, "SELECT SysDBVersion, CorvaneVersion FROM DBHistory ORDER BY ID DESC", kTrace + 5);
    if (!rows.Next()) return CString();
    // Recording the program version here is a side effect that OpenChildDatabase compares against
    // programVersion.
    recordedProgramVersion = rows.Text(1);
    return rows.Text(0);
  }
  return SqlQueryText(db, "SELECT SysDBVersion FROM DBHistory ORDER BY ID DESC", kTrace + 6);
}

bool DbConnectionSet::IsUserDbNewer(sqlite3* db) {
  // The history table is created when missing, so the version query on the user database has a
  // table to read.
  SqlExec(db,
          "CREATE TABLE IF NOT EXISTS DBHistory (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, SysDBVersion "
          "CHAR(10), LastModifyTime DateTime)",
          kTrace + 7);
  return platform::CompareVersions(GetDbVersion(db).str(), GetDbVersion(Catalogue()).str()) > 0;
}

// Returns 2 when the check rejects the file or the open fails, and 0 otherwise. The connection
// goes to the parent pair, not the current one. A failed open leaves the previous connection in
// place, and a missing file passes the check, so whether it is created is up to flags.
int DbConnectionSet::OpenUserDatabase(const CString& path, int flags) {
  // Before the catalogue is open, its version is read from the built-in image instead.
  const CString catalogueVersion = Catalogue() ? GetDbVersion(Catalogue()) : ImageVersion(image_);
  CString message;
  const UserDbCheck check = CheckUserDatabaseFile(path, catalogueVersion, message);
  if (check != UserDbCheck::kUsable && check != UserDbCheck::kMissing) {
    platform::ShowMessageBox(message.str(), "Database Error", platform::kMbOk | platform::kMbIconError);
    return 2;
  }
  sqlite3* db = nullptr;
  const int rc = SqlOpen(path, &db, flags & ~kOpenAndCloseFlag);
  DbHandle opened(db);
  if (rc != SQLITE_OK) return 2;
  userPath = path;
  userFolder = platform::DirName(path.str()).c_str();
  userFileName = platform::BaseName(path.str()).c_str();
  parent_.user = std::move(opened);
  return 0;
}

// Opens the default user database in the program folder into the current pair. A failure returns 4
// when flags ask to create and 2 otherwise.
int DbConnectionSet::OpenDefaultUserDatabase(int flags) {
  const CString folder = programFolder.IsEmpty() ? CString(platform::ProgramFolder().c_str()) : programFolder;
  const std::string path = Join(folder, kUserDatabaseFileName);
  const bool create = (flags & SQLITE_OPEN_CREATE) != 0;
  if (platform::FileExists(path)) {
    const CString catalogueVersion = Catalogue() ? GetDbVersion(Catalogue()) : ImageVersion(image_);
    CString message;
    const UserDbCheck check = CheckUserDatabaseFile(path, catalogueVersion, message);
    // Unlike OpenUserDatabase, the check runs only for a file that exists.
    if (check != UserDbCheck::kUsable) {
      platform::ShowMessageBox(message.str(), "Database Error", platform::kMbOk | platform::kMbIconError);
      return create ? 4 : 2;
    }
  }
  // The connection the pair held is let go (and closed), never leaked.
  DbHandle& user = Pair(current_).user;
  user.reset();
  sqlite3* db = nullptr;
  const int rc = SqlOpen(path.c_str(), &db, flags & ~kOpenAndCloseFlag);
  DbHandle opened(db);
  if (rc != SQLITE_OK) return create ? 4 : 2;
  userPath = path.c_str();
  userFolder = folder;
  // With kOpenAndCloseFlag the file is only opened, which may create it, and is closed when
  // `opened` goes out of scope. The pair keeps no user connection, since it was reset above.
  if ((flags & kOpenAndCloseFlag) == 0) user = std::move(opened);
  return 0;
}

// Gives the current pair a fresh in-memory scratch database, with the user database attached as
// UserDB and the working catalogue as SysDB. The user connection gets a fresh MemDB. Returns -1
// only when the scratch database cannot be created.
int DbConnectionSet::OpenWorkingDatabases() {
  Connections& pair = Pair(current_);
  // Opening again starts from a fresh scratch database: the old one is let
  // go, and the user connection's MemDB with it.
  CloseScratch(current_);
  if (pair.user) {
    // An attached MemDB is detached first, so the name is free for the new in-memory database.
    if (SqlQueryInt(pair.user.get(), "SELECT COUNT(*) FROM pragma_database_list WHERE name = 'MemDB'", kTrace + 9) != 0)
      SqlExec(pair.user.get(), "DETACH DATABASE MemDB", kTrace + 9);
    SqlExec(pair.user.get(), "ATTACH DATABASE ':memory:' as MemDB", kTrace + 10);
  }

  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  DbHandle scratch(db);
  if (rc != SQLITE_OK) {
    ReportError("Create memory database error!", -1, __FILE__, __LINE__);
    childSystem.Empty();
    return -1;
  }
  // The pair owns its scratch database even when nothing can be attached,
  // so that closing the pair closes it.
  pair.scratch = std::move(scratch);
  // The user database is looked for in the picker folder in picker mode and in the program folder
  // otherwise. The child database, when in use, takes precedence over both.
  const CString folder = pickerMode ? pickerFolder : programFolder;
  if (platform::FolderExists(folder.str())) {
    platform::SetCurrentFolder(folder.str());
    const std::string attach = UsingChild() ? childPath.str()
                                            : (userPath.IsEmpty() ? Join(folder, userFileName) : userPath.str());
    // The path is bound, never pasted into the statement.
    SqlExec(pair.scratch.get(), "ATTACH DATABASE ? AS UserDB", kTrace + 11, {CString(attach)});
  }
  // Each attach is skipped when its folder does not exist, leaving the scratch database without
  // that schema.
  if (platform::FolderExists(workingFolder.str())) {
    platform::SetCurrentFolder(workingFolder.str());
    SqlExec(pair.scratch.get(), "ATTACH DATABASE ? as SysDB", kTrace + 12, {CString(Join(workingFolder, kCatalogueFileName))});
  }
  return 0;
}

void DbConnectionSet::DeleteWithRetries(const std::string& path) {
  // Up to 11 attempts 100 ms apart, about a second in all; a file that still exists afterwards
  // clears childSystem.
  for (int attempt = 0; attempt < 11 && platform::FileExists(path); ++attempt) {
    if (platform::DeleteFileQuiet(path)) return;
    platform::GetClock().Sleep(100);
  }
  if (platform::FileExists(path)) childSystem.Empty();
}

// Returns 0 when the copied blank is a usable child database. It returns 1 when no readable and
// writable blank exists, and 2 when the copy was rejected. In both those cases an empty child
// database is created instead, and -1 is returned when even that fails.
int DbConnectionSet::OpenChildDatabase() {
  const CString folder = userFolder.IsEmpty() ? programFolder : userFolder;
  std::string path = pickerFolder.IsEmpty() ? Join(folder, kChildDatabaseFileName)
                                            : Join(pickerFolder, kImportChildDatabaseFileName);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  childPath = path.c_str();

  // Any earlier child file is removed first, so the copy starts from the blank.
  DeleteWithRetries(path);
  int result = 1;
  const std::string blank = blankPath.IsEmpty() ? Join(programFolder, kBlankDatabaseFileName) : blankPath.str();
  if (platform::FileExists(blank) && ::access(blank.c_str(), R_OK | W_OK) == 0) {
    result = 2;
    if (platform::CopyFile(blank, path, false)) {
      sqlite3* db = nullptr;
      const int rc = SqlOpen(childPath, &db, kOpenReadWrite);
      child_.user = DbHandle(db);
      if (rc == SQLITE_OK) {
        recordedProgramVersion.Empty();
        UseChildDatabases();
        GetDbVersion(child_.user.get());
        // The copy is kept only if its history recorded this program's version and the SystemID
        // query over TempSystems yields 0.
        if (recordedProgramVersion == programVersion &&
            SqlQueryInt(child_.user.get(), "SELECT SystemID FROM TempSystems", kTrace + 20) == 0) {
          result = 0;
        }
      }
    }
    // A rejected copy is closed and deleted before a new file is created at the same path.
    if (result != 0) {
      child_.user.reset();
      DeleteWithRetries(path);
    }
  }
  if (result != 0) {
    sqlite3* db = nullptr;
    const int rc = SqlOpen(childPath, &db, kOpenReadWriteCreate);
    child_.user = DbHandle(db);
    if (rc != SQLITE_OK) {
      ReportError("Create memory database error!", rc, __FILE__, __LINE__);
      child_.user.reset();
      childSystem.Empty();
      return -1;
    }
    UseChildDatabases();
  }
  if (platform::FolderExists(workingFolder.str())) {
    platform::SetCurrentFolder(workingFolder.str());
    SqlExec(child_.user.get(), "ATTACH DATABASE ? as SysDB", kTrace + 21, {CString(Join(workingFolder, kCatalogueFileName).c_str())});
  }
  return result;
}

// Drops the working-copy Temp tables, including each catalogue bus type's map tables named from
// BusTablePrefix, plus a cards table for ELGAL. It then detaches SysDB and MemDB and closes the
// connection.
void DbConnectionSet::CloseUserDatabase(DbPair which) {
  DbHandle& user = Pair(which).user;
  sqlite3* db = user.get();
  if (!db) return;
  std::vector<CString> drops;
  for (const char* table : {"TempSystems", "TempBaseUnit", "TempCards", "TempIOs", "TempIOParams", "TempRouteCycles",
                            "TempHost", "TempPlayback", "TempRadioSetting", "TempUnitSetting", "TempW2SHost",
                            "TempTemplates", "TempTemplateParams", "TempAutomap"}) {
    drops.push_back(table);
  }
  for (const CString& busType : ReadBusTypes(Catalogue())) {
    const CString prefix = BusTablePrefix(busType);
    drops.push_back("Temp" + prefix + "Map");
    if (prefix.EqualsNoCase("ELGAL")) drops.push_back("Temp" + prefix + "Cards");
    drops.push_back("Temp" + prefix + "DirectMap");
  }
  drops.push_back("TempDirectMap");
  drops.push_back("TempDirectMapping");

  unsigned errorWord = 0;
  unsigned bit = 0;
  for (const CString& table : drops) {
    const CString sql = "DROP Table IF EXISTS " + table;
    // Each failed drop sets the bit of its position in the list, wrapping after 32. A failure on
    // the third table, for example, sets bit 2 (value 4).
    if (SqlExec(db, sql, kTrace + 30) != 0) errorWord |= 1u << (bit % 32);
    ++bit;
  }
  // ParamList is dropped from the current pair's scratch database, which may not be `which`'s.
  // CloseAllDatabases sets current_ first so that the two agree.
  if (CurrentScratch()) SqlExec(CurrentScratch(), "DROP TABLE IF EXISTS ParamList", kTrace + 31);
  SqlExec(db, "DETACH DATABASE SysDB", kTrace + 32);
  SqlExec(db, "DETACH DATABASE MemDB", kTrace + 33);
  if (errorWord != 0) {
    ReportError("Errors occurred when closing database. ", static_cast<int>(errorWord), __FILE__, __LINE__);
  }
  user.reset();
}

void DbConnectionSet::CloseUserConnection(DbPair which) { Pair(which).user.reset(); }

void DbConnectionSet::CloseScratch(DbPair which) {
  DbHandle& scratch = Pair(which).scratch;
  if (!scratch) return;
  // UserDB and SysDB are detached before the scratch connection is closed.
  SqlExec(scratch.get(), "DETACH DATABASE UserDB", kTrace + 34);
  SqlExec(scratch.get(), "DETACH DATABASE SysDB", kTrace + 35);
  scratch.reset();
}

void DbConnectionSet::CloseChildDatabases() {
  CloseUserDatabase(DbPair::kChild);
  CloseScratch(DbPair::kChild);
  // After the child pair is closed, the parent pair becomes current again.
  UseParentDatabases();
}

void DbConnectionSet::CloseAllDatabases() {
  // The child pair is closed before the parent. In picker mode, user connections are closed
  // without dropping Temp tables. Then the catalogue is closed, its lock released, and outside
  // picker mode the working catalogue file deleted.
  for (DbPair pair : {DbPair::kChild, DbPair::kParent}) {
    current_ = pair;
    if (pickerMode) {
      CloseUserConnection(pair);
    } else {
      CloseUserDatabase(pair);
    }
    CloseScratch(pair);
  }
  current_ = DbPair::kParent;
  catalogue_.reset();
  UnlockCatalogue();
  if (!pickerMode && !workingFolder.IsEmpty()) platform::DeleteFileQuiet(Join(workingFolder, kCatalogueFileName));
}

bool DbConnectionSet::RequestedSystemExists() const {
  if (requestedSystem.IsEmpty() || !CurrentUser()) return false;
  // The name is bound, not pasted. The result is true when the current user database holds at
  // least one system of that name.
  return SqlQueryInt(CurrentUser(), "SELECT COUNT(*) FROM Systems WHERE SystemName=?", kTrace + 40,
                     {requestedSystem}) != 0;
}

}  // namespace configdb
