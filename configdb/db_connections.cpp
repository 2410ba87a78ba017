// The connection set of the configuration tool: catalogue refresh and open,
// user and child databases, scratch databases and closing.
#include "configdb/db_connections.h"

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
#include "configdb/sql_open.h"
#include "configdb/user_schema.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "resources/catalogue/catalogue_image.h"

namespace configdb {
namespace {

// Each statement in this file passes kTrace plus its own small offset, so the numbers stay
// distinct from one call site to the next.
constexpr unsigned kTrace = 10200;

std::string Join(const CString& folder, const char* name) { return platform::JoinPath(folder.str(), name); }

// The caller's pointer is always left null, so a later CloseHandle on it or a null test sees it as
// closed. sqlite3_close_v2 defers the real close while statements are still unfinalised.
void CloseHandle(sqlite3*& db) {
  if (db) sqlite3_close_v2(db);
  db = nullptr;
}

// The whole image, or nothing: a short write removes the file, so a partial
// image is never taken for a catalogue.
bool WriteImage(const std::string& path, std::string_view image) {
  // O_TRUNC keeps an older, longer file from leaving its tail after the new image.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < image.size()) {
    const ssize_t n = ::write(fd, image.data() + done, image.size() - done);
    // An error or a write that makes no progress ends the loop with done short of the image size,
    // which the lines below treat as failure.
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // The result of close counts as well, because a write error can surface only when the file is
  // closed.
  const bool ok = done == image.size() && ::close(fd) == 0;
  if (!ok) {
    // When every byte was written, close already ran in the test above, even if it failed. Only
    // the short-write path still holds an open descriptor.
    if (done != image.size()) ::close(fd);
    platform::DeleteFileQuiet(path);
  }
  return ok;
}

// The SysDBVersion held by a database image in memory; "" when none.
CString ImageVersion(std::string_view image) {
  // An empty image yields "" without opening anything.
  if (image.empty()) return CString();
  sqlite3* db = nullptr;
  CString version;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    // The bytes are copied into memory from sqlite3_malloc64 because FREEONCLOSE hands the buffer
    // to SQLite, which frees it when the handle closes. The image itself is never handed over.
    auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
    if (bytes) {
      std::memcpy(bytes, image.data(), image.size());
      // The database size and the buffer size are the same, and the handle is read-only, so the
      // buffer never needs to grow.
      if (sqlite3_deserialize(db, "main", bytes, static_cast<sqlite3_int64>(image.size()),
                              static_cast<sqlite3_int64>(image.size()),
                              SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) == SQLITE_OK) {
        version = SqlQueryText(db, "SELECT SysDBVersion FROM Version", kTrace + 1);
      }
    }
  }
  // Closing the handle also releases the deserialized copy.
  CloseHandle(db);
  return version;
}

// Two all-digit parts compare by value with no length limit. Leading zeros are stripped, the
// longer digit string is larger, and equal lengths compare character by character. Anything else
// compares as case-insensitive text, where a shorter prefix sorts first.
int CompareParts(const std::string& a, const std::string& b) {
  const bool numberA = !a.empty() && std::all_of(a.begin(), a.end(), [](unsigned char c) { return std::isdigit(c); });
  const bool numberB = !b.empty() && std::all_of(b.begin(), b.end(), [](unsigned char c) { return std::isdigit(c); });
  if (numberA && numberB) {
    // The minimum with size-1 keeps one digit of an all-zero part. "000" gives "0", and "009"
    // against "10" gives "9" against "10", which is -1.
    const std::string x = a.substr(std::min(a.find_first_not_of('0'), a.size() - 1));
    const std::string y = b.substr(std::min(b.find_first_not_of('0'), b.size() - 1));
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
  }
  // Mixed parts fall through to text. "10" against "a" is -1 because '1' sorts before 'a', and
  // "rc1" against "RC2" is -1.
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Every '.' closes a part, so "1..2" gives "1", "", "2", and a trailing dot adds an empty last
// part.
std::vector<std::string> SplitVersion(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == '.') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

// Reads the 2- or 4-byte big-endian unsigned fields of the SQLite file header.
uint32_t ReadBE(const unsigned char* p, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  return value;
}

}  // namespace

int CompareVersionTexts(const CString& a, const CString& b) {
  // An empty text sorts before any non-empty one, and two empty texts are equal.
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() == b.IsEmpty() ? 0 : (a.IsEmpty() ? -1 : 1);
  const std::vector<std::string> x = SplitVersion(a.str());
  const std::vector<std::string> y = SplitVersion(b.str());
  // For "1.9" against "1.12", the second parts give 9 < 12, so the result is -1. When every shared
  // part is equal, the text with more parts is larger: "1.2" < "1.2.0".
  for (std::size_t i = 0; i < x.size() || i < y.size(); ++i) {
    if (i >= x.size()) return -1;
    if (i >= y.size()) return 1;
    if (int c = CompareParts(x[i], y[i]); c != 0) return c;
  }
  return 0;
}

UserDbCheck CheckUserDatabaseFile(const std::string& path, const CString& catalogueVersion, std::string& message) {
  message.clear();
  if (!platform::FileExists(path)) return UserDbCheck::kMissing;
  const std::string name = platform::BaseName(path);
  // The checks run from cheapest to costliest: existence, size, header, page arithmetic, then
  // SQLite's own check.
  const int64_t size = platform::FileSize(path);
  // A file SQLite created but never wrote to is an empty database.
  if (size == 0) return UserDbCheck::kUsable;

  // A file shorter than the 100-byte header fails the read and is reported as not a database.
  unsigned char header[100] = {};
  bool headerRead = false;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    headerRead = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
  }
  // The 16 bytes include the literal's terminating NUL, as the SQLite header stores it.
  if (!headerRead || std::memcmp(header, "SQLite format 3", 16) != 0) {
    message = "\"" + name + "\" is not a Corvane database. It was not opened and has not been changed.";
    return UserDbCheck::kNotSqlite;
  }
  const std::string damaged =
      "\"" + name + "\" is damaged (truncated or corrupt). It was not opened and has not been changed.";
  // Page size sits at offset 16. The stored value 1 stands for 65536 in the SQLite file format.
  uint32_t pageSize = ReadBE(header + 16, 2);
  if (pageSize == 1) pageSize = 65536;
  // The page count at offset 28 is trusted only when the change counter at 24 equals the
  // version-valid-for number at 92, and only when it is non-zero.
  const uint32_t pageCount = ReadBE(header + 28, 4);
  const bool countValid = ReadBE(header + 24, 4) == ReadBE(header + 92, 4) && pageCount != 0;
  // For example, a 4096-byte page, an 8192-byte file and a trusted count of 3 give 8192 < 12288,
  // so the file is damaged. A file longer than its count passes.
  if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || size % pageSize != 0 ||
      (countValid && static_cast<uint64_t>(size) < static_cast<uint64_t>(pageCount) * pageSize)) {
    message = damaged;
    return UserDbCheck::kDamaged;
  }

  sqlite3* db = nullptr;
  // The mode=ro parameter and SQLITE_OPEN_READONLY together keep this look from writing to the
  // file.
  const std::string uri = FileUri(path) + "?mode=ro";
  UserDbCheck verdict = UserDbCheck::kUsable;
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    // quick_check answers "ok" in its first row when it finds nothing wrong.
    const unsigned char* answer = rc == SQLITE_ROW ? sqlite3_column_text(stmt, 0) : nullptr;
    const bool ok = answer && std::strcmp(reinterpret_cast<const char*>(answer), "ok") == 0;
    // A row that is not "ok" counts as corruption. Without a row, the low byte of the extended
    // error code gives the primary code.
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
      // Older files lack the second DBHistory column, so only the version column is read from
      // them.
      SqlRows rows(db,
                   hasProgram ? "SELECT SysDBVersion, CorvaneVersion FROM DBHistory ORDER BY ID DESC LIMIT 1"
                              : "SELECT SysDBVersion FROM DBHistory ORDER BY ID DESC LIMIT 1",
                   kTrace + 2);
      // The row with the highest ID is the latest save. Only a strictly newer version is refused;
      // equal or older passes.
      if (rows.Next() && CompareVersionTexts(rows.Text(0), catalogueVersion) > 0) {
        verdict = UserDbCheck::kNewer;
        message = "\"" + name + "\" was saved by a newer version of Corvane (database version " +
                  rows.Text(0).str() +
                  (hasProgram && !rows.Text(1).IsEmpty() ? ", Corvane " + rows.Text(1).str() : std::string()) +
                  "). It was not opened and has not been changed.";
      }
    }
  }
  // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed on every path.
  CloseHandle(db);
  if (verdict == UserDbCheck::kNotSqlite) {
    message = "\"" + name + "\" is not a Corvane database. It was not opened and has not been changed.";
  } else if (verdict == UserDbCheck::kDamaged) {
    message = damaged;
  }
  return verdict;
}

// image_ only views the bytes, so whoever supplies them must keep them alive as long as the set
// uses them.
DbConnectionSet::DbConnectionSet() : image_(resources::CatalogueImage()) {}

DbConnectionSet::~DbConnectionSet() {
  // A named handle that is also current clears the current pointer first, so the two closes below
  // never close it a second time. They close only current handles that no named member shares.
  for (sqlite3** handle : {&childUser, &childScratch, &parentUser, &parentScratch, &catalogue}) {
    if (*handle == currentUser) currentUser = nullptr;
    if (*handle == currentScratch) currentScratch = nullptr;
    CloseHandle(*handle);
  }
  CloseHandle(currentUser);
  CloseHandle(currentScratch);
  // The lock is released after the catalogue connection is closed.
  UnlockCatalogue();
}

bool DbConnectionSet::LockCatalogue(const std::string& path) {
  // Any earlier lock is dropped first, so the set holds at most one.
  UnlockCatalogue();
  catalogueLockFd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (catalogueLockFd_ < 0) return false;
  // Shared: every holder in this or another process keeps the file from
  // being replaced, while several readers may hold it at once.
  if (::flock(catalogueLockFd_, LOCK_SH | LOCK_NB) != 0) {
    UnlockCatalogue();
    return false;
  }
  return true;
}

void DbConnectionSet::UnlockCatalogue() {
  if (catalogueLockFd_ >= 0) ::close(catalogueLockFd_);
  catalogueLockFd_ = -1;
}

int DbConnectionSet::OpenSystemDatabase() {
  // In picker mode there is no refresh, and programFolder stays as the caller set it.
  if (!pickerMode) {
    programFolder = platform::ProgramFolder().c_str();
    if (RefreshSystemDatabaseFile() == 1) {
      platform::ShowMessageBox("System database is already in use.", "Error", platform::kMbOk);
      return -1;
    }
  }
  catalogueFileName = kCatalogueFileName;
  blankPath = Join(programFolder, kBlankDatabaseFileName).c_str();
  // Outside picker mode, the refresh has already set workingFolder to programFolder.
  if (workingFolder.IsEmpty()) workingFolder = programFolder;

  const std::string path = Join(programFolder, kCatalogueFileName);
  // A missing file returns -3 without showing a message.
  if (!platform::FileExists(path)) return -3;
  if (SqlOpen(path.c_str(), &catalogue, kOpenReadWrite) != SQLITE_OK) {
    platform::ShowMessageBox("No system database found!", "No database", platform::kMbOk);
    CloseHandle(catalogue);
    return -2;
  }
  // The shared lock is held until CloseAllDatabases or destruction, so a refresh elsewhere finds
  // the file in use.
  LockCatalogue(path);
  return 0;
}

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
    // An existing file that cannot be opened for read and write is reported as in use too.
    if (lockFd < 0) return 1;
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
      ::close(lockFd);
      return 1;
    }
    oldVersion = ReadSysDbVersion(target.c_str());
    // "XXX" keeps an unreadable old version from matching a new version that reads as "". Such a
    // file is then replaced.
    if (oldVersion.IsEmpty()) oldVersion = "XXX";
  }

  // Without an existing file, the image goes straight to the target. Otherwise it goes to the temp
  // file so the versions can be compared first.
  const std::string& chosen = existed ? temp : target;
  const bool written = WriteImage(chosen, image_);
  if (existed && written) {
    const CString newVersion = ReadSysDbVersion(temp.c_str());
    // Different versions replace the file by delete and rename while the exclusive lock is still
    // held. Equal versions keep the existing file and drop the temp copy.
    if (newVersion != oldVersion) {
      platform::DeleteFileQuiet(target);
      std::rename(temp.c_str(), target.c_str());
    } else {
      platform::DeleteFileQuiet(temp);
    }
  }
  // A failed write still returns 0, and no catalogue is written.
  if (lockFd >= 0) ::close(lockFd);
  return 0;
}

CString DbConnectionSet::ReadSysDbVersion(const CString& path) {
  CString file = path;
  // SqlOpen splits on '/' first, so backslashes become slashes. The file is opened without the
  // create flag, so a missing file shows the error box.
  file.Replace('\\', '/');
  sqlite3* db = nullptr;
  CString version;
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
  if (db == catalogue) return SqlQueryText(db, "SELECT SysDBVersion, AppVersion FROM Version", kTrace + 4);
  // Only the current user connection answers; any other handle gets "".
  if (db != currentUser) return CString();
  if (ColumnExists(db, "DBHistory", "CorvaneVersion")) {
    SqlRows rows(db, "SELECT SysDBVersion, CorvaneVersion FROM DBHistory ORDER BY ID DESC", kTrace + 5);
    if (!rows.Next()) return CString();
    // This is set only when the column and a row exist, and it is never cleared here.
    // OpenChildDatabase clears it before calling.
    recordedProgramVersion = rows.Text(1);
    return rows.Text(0);
  }
  return SqlQueryText(db, "SELECT SysDBVersion FROM DBHistory ORDER BY ID DESC", kTrace + 6);
}

bool DbConnectionSet::IsUserDbNewer(sqlite3* db) {
  // Creating DBHistory when it is missing gives GetDbVersion a table to read. A new database reads
  // as "", which never counts as newer.
  SqlExec(db,
          "CREATE TABLE IF NOT EXISTS DBHistory (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, SysDBVersion "
          "CHAR(10), LastModifyTime DateTime)",
          kTrace + 7);
  return CompareVersionTexts(GetDbVersion(db), GetDbVersion(catalogue)) > 0;
}

int DbConnectionSet::OpenUserDatabase(const std::string& path, int flags) {
  // Before the catalogue is open, the version comes from the image in memory, so the check works
  // before the file is written.
  const CString catalogueVersion = catalogue ? GetDbVersion(catalogue) : ImageVersion(image_);
  std::string message;
  const UserDbCheck check = CheckUserDatabaseFile(path, catalogueVersion, message);
  // A missing file is let through, so flags that include creation can make it.
  if (check != UserDbCheck::kUsable && check != UserDbCheck::kMissing) {
    platform::ShowMessageBox(message, "Database Error", platform::kMbOk | platform::kMbIconError);
    return 2;
  }
  sqlite3* db = nullptr;
  // kOpenAndCloseFlag is stripped; this method always keeps the connection open.
  if (SqlOpen(path.c_str(), &db, flags & ~kOpenAndCloseFlag) != SQLITE_OK) {
    CloseHandle(db);
    return 2;
  }
  userPath = path.c_str();
  userFolder = platform::DirName(path).c_str();
  userFileName = platform::BaseName(path).c_str();
  // When the parent is current, it is closed through currentUser so that pointer is nulled too. In
  // child mode, currentUser keeps pointing at the child.
  CloseHandle(currentUser == parentUser ? currentUser : parentUser);
  parentUser = db;
  if (!childFlag) currentUser = db;
  return 0;
}

int DbConnectionSet::OpenDefaultUserDatabase(int flags) {
  const CString folder = programFolder.IsEmpty() ? CString(platform::ProgramFolder().c_str()) : programFolder;
  const std::string path = Join(folder, kUserDatabaseFileName);
  const bool create = (flags & SQLITE_OPEN_CREATE) != 0;
  // Only an existing file is checked here, so a missing one goes on to SqlOpen.
  if (platform::FileExists(path)) {
    const CString catalogueVersion = catalogue ? GetDbVersion(catalogue) : ImageVersion(image_);
    std::string message;
    const UserDbCheck check = CheckUserDatabaseFile(path, catalogueVersion, message);
    if (check != UserDbCheck::kUsable) {
      platform::ShowMessageBox(message, "Database Error", platform::kMbOk | platform::kMbIconError);
      return create ? 4 : 2;
    }
  }
  // A connection already open here is replaced, not leaked.
  if (currentUser) {
    // Aliases of the closed connection are cleared so they never dangle.
    if (parentUser == currentUser) parentUser = nullptr;
    if (childUser == currentUser) childUser = nullptr;
    CloseHandle(currentUser);
  }
  if (SqlOpen(path.c_str(), &currentUser, flags & ~kOpenAndCloseFlag) != SQLITE_OK) {
    CloseHandle(currentUser);
    return create ? 4 : 2;
  }
  userPath = path.c_str();
  userFolder = folder;
  // With the open-and-close bit, the file is created and closed again. userPath is still recorded,
  // and currentUser is left null.
  if ((flags & kOpenAndCloseFlag) != 0) CloseHandle(currentUser);
  return 0;
}

int DbConnectionSet::OpenWorkingDatabases() {
  SqlExec(currentUser, "ATTACH DATABASE ':memory:' as MemDB", kTrace + 10);

  sqlite3* scratch = nullptr;
  if (sqlite3_open_v2(":memory:", &scratch, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    ReportError("Create memory database error!", -1, __FILE__, __LINE__);
    CloseHandle(scratch);
    childSystem.Empty();
    return -1;
  }

  // The pair owns its scratch database even when nothing can be attached,
  // so that closing the pair closes it.
  if (childFlag) {
    childScratch = scratch;
  } else {
    parentScratch = scratch;
  }
  // The attach paths resolve against the picker folder in picker mode, otherwise against the
  // program folder.
  const CString folder = pickerMode ? pickerFolder : programFolder;
  if (platform::FolderExists(folder.str())) {
    platform::SetCurrentFolder(folder.str());
    // In child mode UserDB is the child file. Otherwise it is userPath, or userFileName in the
    // folder when no path has been recorded.
    const std::string attach = childFlag ? childPath.str()
                                         : (userPath.IsEmpty() ? Join(folder, userFileName) : userPath.str());
    // The path is bound, never pasted into the statement.
    SqlExec(scratch, "ATTACH DATABASE ? AS UserDB", kTrace + 11, {CString(attach.c_str())});
  }
  if (platform::FolderExists(workingFolder.str())) {
    platform::SetCurrentFolder(workingFolder.str());
    SqlExec(scratch, "ATTACH DATABASE ? as SysDB", kTrace + 12, {CString(Join(workingFolder, kCatalogueFileName).c_str())});
  }
  // The scratch database becomes current even when a folder is missing and nothing was attached.
  currentScratch = scratch;
  return 0;
}

void DbConnectionSet::DeleteWithRetries(const std::string& path) {
  // Up to 11 attempts are made, 100 ms apart. A file that still exists afterwards clears
  // childSystem.
  for (int attempt = 0; attempt < 11 && platform::FileExists(path); ++attempt) {
    if (platform::DeleteFileQuiet(path)) return;
    platform::GetClock().Sleep(100);
  }
  if (platform::FileExists(path)) childSystem.Empty();
}

int DbConnectionSet::OpenChildDatabase() {
  const CString folder = userFolder.IsEmpty() ? programFolder : userFolder;
  // Backslashes become slashes below so that SqlOpen can split the path.
  std::string path = pickerFolder.IsEmpty() ? Join(folder, kChildDatabaseFileName)
                                            : Join(pickerFolder, kImportChildDatabaseFileName);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  childPath = path.c_str();

  // Any old child file is removed before the blank is copied over it.
  DeleteWithRetries(path);
  int result = 1;
  const std::string blank = blankPath.IsEmpty() ? Join(programFolder, kBlankDatabaseFileName) : blankPath.str();
  // Result 1 means the blank is missing or not readable and writable. Result 2 means the blank
  // exists but the copy, the open or its check failed.
  if (platform::FileExists(blank) && ::access(blank.c_str(), R_OK | W_OK) == 0) {
    result = 2;
    if (platform::CopyFile(blank, path, false) && SqlOpen(childPath, &childUser, kOpenReadWrite) == SQLITE_OK) {
      recordedProgramVersion.Empty();
      // The child becomes current first because GetDbVersion answers only for currentUser.
      UseChildDatabases();
      GetDbVersion(childUser);
      // The blank is kept only when the recorded program version equals programVersion and the
      // TempSystems query yields 0.
      if (recordedProgramVersion == programVersion &&
          SqlQueryInt(childUser, "SELECT SystemID FROM TempSystems", kTrace + 20) == 0) {
        result = 0;
      }
    }
    if (result != 0) {
      // After UseChildDatabases, currentUser points at the child, so it is nulled before the child
      // is closed.
      if (currentUser == childUser) currentUser = nullptr;
      CloseHandle(childUser);
      DeleteWithRetries(path);
    }
  }
  if (result != 0) {
    // The fallback creates an empty file, which SqlOpen gives the new-database page size.
    const int rc = SqlOpen(childPath, &childUser, kOpenReadWriteCreate);
    if (rc != SQLITE_OK) {
      ReportError("Create memory database error!", rc, __FILE__, __LINE__);
      CloseHandle(childUser);
      childSystem.Empty();
      return -1;
    }
    UseChildDatabases();
  }
  // SysDB is attached to the child user connection itself, from the catalogue copy in
  // workingFolder.
  if (platform::FolderExists(workingFolder.str())) {
    platform::SetCurrentFolder(workingFolder.str());
    SqlExec(childUser, "ATTACH DATABASE ? as SysDB", kTrace + 21, {CString(Join(workingFolder, kCatalogueFileName).c_str())});
  }
  return result;
}

void DbConnectionSet::UseChildDatabases() {
  // childFlag decides which pair OpenWorkingDatabases fills and whether OpenUserDatabase moves
  // currentUser.
  childFlag = 1;
  currentUser = childUser;
  currentScratch = childScratch;
}

void DbConnectionSet::UseParentDatabases() {
  childFlag = 0;
  currentUser = parentUser;
  currentScratch = parentScratch;
}

void DbConnectionSet::CloseUserDatabase(sqlite3* db) {
  if (!db) return;
  std::vector<CString> drops;
  for (const char* table : {"TempSystems", "TempBaseUnit", "TempCards", "TempIOs", "TempIOParams", "TempRouteCycles",
                            "TempHost", "TempPlayback", "TempRadioSetting", "TempUnitSetting", "TempW2SHost",
                            "TempTemplates", "TempTemplateParams", "TempAutomap"}) {
    drops.push_back(table);
  }
  // Each bus type listed in the catalogue adds its own map tables, and ELGAL also adds a cards
  // table.
  for (const CString& busType : ReadBusTypes(catalogue)) {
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
    // Each failed drop sets the bit at its list index modulo 32. A failure of the third table sets
    // bit 2, giving 4.
    if (SqlExec(db, sql, kTrace + 30) != 0) errorWord |= 1u << (bit % 32);
    ++bit;
  }
  // ParamList lives in the current scratch database, not in db.
  if (currentScratch) SqlExec(currentScratch, "DROP TABLE IF EXISTS ParamList", kTrace + 31);
  SqlExec(db, "DETACH DATABASE SysDB", kTrace + 32);
  SqlExec(db, "DETACH DATABASE MemDB", kTrace + 33);
  if (errorWord != 0) {
    ReportError("Errors occurred when closing database. ", static_cast<int>(errorWord), __FILE__, __LINE__);
  }
  // Set members that point at db are not cleared here; callers clear them.
  sqlite3_close_v2(db);
}

void DbConnectionSet::CloseChildDatabases() {
  CloseUserDatabase(childUser);
  if (childScratch) {
    SqlExec(childScratch, "DETACH DATABASE UserDB", kTrace + 34);
    SqlExec(childScratch, "DETACH DATABASE SysDB", kTrace + 35);
    sqlite3_close_v2(childScratch);
  }
  // Current handles never point at a closed connection.
  const bool wasCurrent = currentUser == childUser || currentScratch == childScratch;
  childUser = nullptr;
  childScratch = nullptr;
  if (wasCurrent) UseParentDatabases();
}

void DbConnectionSet::CloseAllDatabases() {
  // The child pair closes first, then the parent pair, each through the current pointers. In
  // picker mode, user connections close without dropping the temporary tables.
  for (bool child : {true, false}) {
    if (child) {
      UseChildDatabases();
    } else {
      UseParentDatabases();
    }
    if (currentUser) {
      if (pickerMode) {
        sqlite3_close_v2(currentUser);
      } else {
        CloseUserDatabase(currentUser);
      }
      currentUser = nullptr;
    }
    if (currentScratch) {
      SqlExec(currentScratch, "DETACH DATABASE UserDB", kTrace + 36);
      SqlExec(currentScratch, "DETACH DATABASE SysDB", kTrace + 37);
      sqlite3_close_v2(currentScratch);
      currentScratch = nullptr;
    }
    // The pair's handles are closed: forget them before the next pair.
    if (child) {
      childUser = childScratch = nullptr;
    } else {
      parentUser = parentScratch = nullptr;
    }
  }
  // The set ends in parent mode with every handle null.
  childFlag = 0;
  CloseHandle(catalogue);
  UnlockCatalogue();
  // The catalogue copy in workingFolder is deleted after its lock is released, except in picker
  // mode.
  if (!pickerMode && !workingFolder.IsEmpty()) platform::DeleteFileQuiet(Join(workingFolder, kCatalogueFileName));
}

bool DbConnectionSet::RequestedSystemExists() const {
  // There is no answer without a requested name or a current connection. The name is bound as a
  // parameter.
  if (requestedSystem.IsEmpty() || !currentUser) return false;
  return SqlQueryInt(currentUser, "SELECT COUNT(*) FROM Systems WHERE SystemName=?", kTrace + 40,
                     {requestedSystem}) != 0;
}

}  // namespace configdb
