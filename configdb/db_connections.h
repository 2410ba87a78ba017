#pragma once
// The connections of the configuration tool: the catalogue file written out
// from the image the program carries, the user database (parent) and its
// editing copy (child), each with an in-memory scratch database. Inside SQL
// the catalogue is attached as SysDB, a user database as UserDB and an
// in-memory database as MemDB. The set owns every handle it holds.
#include <string>
#include <string_view>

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

// Compares version texts such as "1.9" and "1.12" part by part, numbers by
// value and other text without regard to case: <0, 0 or >0.
int CompareVersionTexts(const CString& a, const CString& b);

// Why a user database file is refused before it is opened for writing.
enum class UserDbCheck { kUsable, kMissing, kNotSqlite, kDamaged, kNewer };
// Looks at an existing user database without changing a byte of it: its
// header, its length against the page count the header states, SQLite's own
// quick check, and its DBHistory version against `catalogueVersion`.
// `message` receives the text to show for a refusal.
UserDbCheck CheckUserDatabaseFile(const std::string& path, const CString& catalogueVersion, std::string& message);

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
  // 0 opened (or created and closed); 2 not opened; 4 not opened although
  // creation was asked.
  int OpenDefaultUserDatabase(int flags);
  // Opens `path` as the parent user database (after CheckUserDatabaseFile);
  // 0 opened, 2 refused or not opened.
  int OpenUserDatabase(const std::string& path, int flags);
  // 0 done; -1 the scratch database cannot be made.
  int OpenWorkingDatabases();
  // 0 child copied from BlankDB.bin; 1 or 2 a new empty child was created
  // (blank unusable, blank refused); -1 failure.
  int OpenChildDatabase();
  void UseChildDatabases();
  void UseParentDatabases();
  void CloseUserDatabase(sqlite3* db);
  void CloseChildDatabases();
  void CloseAllDatabases();
  // Whether the requested system exists in the current user database; the
  // marking of the active system belongs to the editor.
  bool RequestedSystemExists() const;

  // Handles.
  sqlite3* catalogue = nullptr;
  sqlite3* currentUser = nullptr;
  sqlite3* currentScratch = nullptr;
  sqlite3* parentUser = nullptr;
  sqlite3* childUser = nullptr;
  sqlite3* parentScratch = nullptr;
  sqlite3* childScratch = nullptr;
  unsigned char childFlag = 0;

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

  // Editor state this Part reads or clears.
  bool pickerMode = false;
  CString programVersion;
  CString requestedSystem;
  CString childSystem;

private:
  bool LockCatalogue(const std::string& path);
  void UnlockCatalogue();
  void DeleteWithRetries(const std::string& path);

  std::string_view image_;
  int catalogueLockFd_ = -1;
};

}  // namespace configdb
