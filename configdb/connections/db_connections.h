#pragma once
// The connections of the configuration tool: the catalogue file written out
// from the image the program carries, the user database (parent) and its
// editing copy (child), each with an in-memory scratch database. Inside SQL
// the catalogue is attached as SysDB, a user database as UserDB and an
// in-memory database as MemDB. The set owns every connection it holds and
// closes each when it lets go of it.
#include <string>
#include <string_view>

#include "configdb/connections/db_handle.h"
#include "platform/cstring.h"

struct sqlite3;

namespace configdb {

constexpr const char* kCatalogueFileName = "TavixIOSys.TVXSYS";
constexpr const char* kCatalogueTempFileName = "TavixIOSysTemp.TVXSYS";
constexpr const char* kUserDatabaseFileName = "TavixIOUser.TVX";
constexpr const char* kBlankDatabaseFileName = "BlankDB.bin";
constexpr const char* kChildDatabaseFileName = "ChildDB";
constexpr const char* kImportChildDatabaseFileName = "ImportChildDB";

// Bit 31 of the flags of OpenDefaultUserDatabase: create the file, then close
// it again at once.
constexpr int kOpenAndCloseFlag = static_cast<int>(0x80000000u);

// Why a user database file is refused before it is opened for writing.
enum class UserDbCheck { kUsable, kMissing, kNotSqlite, kDamaged, kNewer };
// Looks at an existing user database without changing a byte of it: its
// header, its length against the page count the header states, SQLite's own
// quick check, and its DBHistory version against `catalogueVersion`.
// `message` receives the text to show for a refusal.
UserDbCheck CheckUserDatabaseFile(const CString& path, const CString& catalogueVersion, CString& message);

// The two pairs of user and scratch connections: the user database itself
// (parent) and the editing copy of one system (child).
enum class DbPair { kParent, kChild };

// Belongs to the thread that opened it (the configuration tool's UI thread,
// or the thread of a database service); another thread borrows a connection
// through Lend() and gives it back by ending the lease.
class DbConnectionSet {
public:
  DbConnectionSet();
  ~DbConnectionSet();
  DbConnectionSet(const DbConnectionSet&) = delete;
  DbConnectionSet& operator=(const DbConnectionSet&) = delete;

  // The image written out as the catalogue file; the embedded one unless a
  // test replaces it.
  void SetCatalogueImage(std::string_view image) { image_ = image; }

  // 0 opened; -1 the catalogue file is in use; -2 it cannot be opened; -3 it
  // does not exist.
  int OpenSystemDatabase();
  // 0 done; 1 the existing catalogue file is in use.
  int RefreshSystemDatabaseFile();
  // The SysDBVersion of a catalogue file; "" when it cannot be read.
  CString ReadSysDbVersion(const CString& path);
  CString GetDbVersion(sqlite3* db);
  bool IsUserDbNewer(sqlite3* db);
  // Opens the program folder's user database into the current pair, in place
  // of what the pair held: 0 opened (or created and closed); 2 not opened; 4
  // not opened although creation was asked.
  int OpenDefaultUserDatabase(int flags);
  // Opens `path` as the parent user database (after CheckUserDatabaseFile);
  // 0 opened, 2 refused or not opened.
  int OpenUserDatabase(const CString& path, int flags);
  // A fresh scratch database for the current pair, attached as MemDB to its
  // user connection; opening again replaces the pair's scratch database.
  // 0 done; -1 the scratch database cannot be made.
  int OpenWorkingDatabases();
  // 0 child copied from BlankDB.bin; 1 or 2 a new empty child was created
  // (blank unusable, blank refused); -1 failure.
  int OpenChildDatabase();
  void UseChildDatabases() { current_ = DbPair::kChild; }
  void UseParentDatabases() { current_ = DbPair::kParent; }
  bool UsingChild() const { return current_ == DbPair::kChild; }
  // Drops the pair's working copies, detaches and closes its user
  // connection.
  void CloseUserDatabase(DbPair pair);
  // Closes the pair's user connection without touching its tables.
  void CloseUserConnection(DbPair pair);
  void CloseChildDatabases();
  void CloseAllDatabases();
  // Whether the requested system exists in the current user database; the
  // marking of the active system belongs to the editor.
  bool RequestedSystemExists() const;

  // The connections; null when not open. The set owns them: a caller uses
  // them on the set's thread and never closes them.
  sqlite3* Catalogue() const { return catalogue_.get(); }
  sqlite3* CurrentUser() const { return Pair(current_).user.get(); }
  sqlite3* CurrentScratch() const { return Pair(current_).scratch.get(); }
  sqlite3* UserOf(DbPair pair) const { return Pair(pair).user.get(); }
  sqlite3* ScratchOf(DbPair pair) const { return Pair(pair).scratch.get(); }

  // Another thread's scoped loan of a connection: it stays open while the
  // lease lives.
  enum class Role { kCatalogue, kCurrentUser, kCurrentScratch };
  DbLease Lend(Role role) const;

  // Names and folders (absolute, "/"-separated).
  CString catalogueFileName;
  CString userFileName = kUserDatabaseFileName;
  CString userFolder;
  CString userPath;
  CString programFolder;
  CString workingFolder;
  CString pickerFolder;
  CString childPath;
  CString blankPath;
  CString recordedProgramVersion;

  // Editor state the connections read or clear.
  bool pickerMode = false;
  CString programVersion;
  CString requestedSystem;
  CString childSystem;

private:
  struct Connections {
    DbHandle user;
    DbHandle scratch;
  };
  const Connections& Pair(DbPair pair) const { return pair == DbPair::kChild ? child_ : parent_; }
  Connections& Pair(DbPair pair) { return pair == DbPair::kChild ? child_ : parent_; }
  void CloseScratch(DbPair pair);
  bool LockCatalogue(const std::string& path);
  void UnlockCatalogue();
  void DeleteWithRetries(const std::string& path);

  DbHandle catalogue_;
  Connections parent_;
  Connections child_;
  DbPair current_ = DbPair::kParent;
  std::string_view image_;
  int catalogueLockFd_ = -1;
};

// The catalogue opened for one short task (a database service of the main
// program); once opened, closed again when the object goes, on every path:
// the file's lock released and the written-out file removed. A catalogue
// that did not open is left as it is (another instance may be using it).
class ScopedCatalogue {
public:
  explicit ScopedCatalogue(DbConnectionSet& set) : set_(set), result_(set.OpenSystemDatabase()) {}
  ~ScopedCatalogue() {
    if (result_ == 0) set_.CloseAllDatabases();
  }
  ScopedCatalogue(const ScopedCatalogue&) = delete;
  ScopedCatalogue& operator=(const ScopedCatalogue&) = delete;
  // What OpenSystemDatabase answered (0 opened).
  int Result() const { return result_; }
  sqlite3* Db() const { return set_.Catalogue(); }

private:
  DbConnectionSet& set_;
  int result_;
};

// The program folder's user database opened for one short task into the
// current pair, and closed again (without touching its tables) when the
// object goes.
class ScopedUserDatabase {
public:
  ScopedUserDatabase(DbConnectionSet& set, int flags)
      : set_(set), pair_(set.UsingChild() ? DbPair::kChild : DbPair::kParent),
        result_(set.OpenDefaultUserDatabase(flags)) {}
  ~ScopedUserDatabase() { set_.CloseUserConnection(pair_); }
  ScopedUserDatabase(const ScopedUserDatabase&) = delete;
  ScopedUserDatabase& operator=(const ScopedUserDatabase&) = delete;
  // What OpenDefaultUserDatabase answered (0 opened).
  int Result() const { return result_; }
  sqlite3* Db() const { return set_.UserOf(pair_); }

private:
  DbConnectionSet& set_;
  DbPair pair_;
  int result_;
};

}  // namespace configdb
