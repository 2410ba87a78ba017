// Database files and connections: opening by path, the catalogue refresh and
// its in-use test, user databases that must be refused, the child database
// and closing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <thread>

#include "configdb/connections/db_connections.h"
#include "configdb/sql_helpers.h"
#include "configdb/connections/sql_open.h"
#include "configdb/userdb/user_schema.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "resources/catalogue/catalogue_image.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/temp_folder.h"

using namespace configdb;

namespace {

// This opens with plain SQLite instead of SqlOpen, so setup and checks never go through the code
// under test; it creates the file if absent and returns null or a handle without checking the
// result.
sqlite3* OpenPlain(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  return db;
}

// A fatal ASSERT inside a void helper returns only from the helper, so the calling test goes on
// after a failed batch.
void RunSql(const std::string& path, const std::string& sql) {
  sqlite3* db = OpenPlain(path);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// The result of ReadWholeFile is ignored, so a missing or unreadable file reads as an empty
// string.
std::string ReadBytes(const std::string& path) {
  std::string bytes;
  platform::ReadWholeFile(path, bytes);
  return bytes;
}

// Each test points CORVANE_HOME at its own temp folder, where the catalogue and user database
// files in these tests are made; TearDown restores the variable and the platform's current folder.
class DbConnectionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* previous = std::getenv("CORVANE_HOME");
    previousHome_ = previous ? previous : "";
    // Whether the variable existed is kept apart from its value, so TearDown can unset it instead
    // of setting it to an empty string.
    hadHome_ = previous != nullptr;
    setenv("CORVANE_HOME", home_.Path().c_str(), 1);
    previousFolder_ = platform::CurrentFolder();
  }
  void TearDown() override {
    if (hadHome_) {
      setenv("CORVANE_HOME", previousHome_.c_str(), 1);
    } else {
      unsetenv("CORVANE_HOME");
    }
    platform::SetCurrentFolder(previousFolder_);
  }

  // Catalogue() is the file the set refreshes; CatalogueTemp() is a name the tests check is never
  // left behind.
  std::string Catalogue() const { return home_.File("TavixIOSys.TVXSYS"); }
  std::string CatalogueTemp() const { return home_.File("TavixIOSysTemp.TVXSYS"); }

  testsupport::TempFolder home_;
  // Tests register expected message texts with Expect and then inspect Shown() or Unused().
  testsupport::ScriptedMessageBoxes boxes_;
  std::string previousHome_;
  std::string previousFolder_;
  bool hadHome_ = false;
};

TEST_F(DbConnectionsTest, SqlOpenUsesTheFolderWithoutChangingTheProcessFolder) {
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  sqlite3* db = nullptr;
  ASSERT_EQ(SqlOpen((home_.Path() + "/x.TVX").c_str(), &db, kOpenReadWriteCreate), SQLITE_OK);
  EXPECT_EQ(SqlExec(db, "CREATE TABLE t (a)", __LINE__), 0);
  sqlite3_close(db);
  EXPECT_TRUE(platform::FileExists(home_.File("x.TVX")));
  // platform::CurrentFolder ends up as the file's folder while getcwd is unchanged, so the
  // platform's current folder and the process working directory are kept separately.
  EXPECT_EQ(platform::CurrentFolder(), home_.Path());
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);

  // No folder, or a folder that is not there: 1, and the handle untouched.
  sqlite3* untouched = reinterpret_cast<sqlite3*>(0x1);
  // A bare name, a file at the root and a missing folder all give 1, not an SQLite result code.
  EXPECT_EQ(SqlOpen("x.TVX", &untouched, kOpenReadWriteCreate), 1);
  EXPECT_EQ(SqlOpen("/x.TVX", &untouched, kOpenReadWriteCreate), 1);
  EXPECT_EQ(SqlOpen((home_.Path() + "/missing/x.TVX").c_str(), &untouched, kOpenReadWriteCreate), 1);
  EXPECT_EQ(untouched, reinterpret_cast<sqlite3*>(0x1));
}

TEST_F(DbConnectionsTest, OnlyNewFilesTakeTheProgramsPageSize) {
  const auto pageSize = [](const std::string& path, int flags) {
    sqlite3* db = nullptr;
    EXPECT_EQ(SqlOpen(path.c_str(), &db, flags), SQLITE_OK);
    SqlExec(db, "CREATE TABLE IF NOT EXISTS t (a)", __LINE__);
    const int size = SqlQueryInt(db, "PRAGMA page_size", __LINE__);
    sqlite3_close(db);
    return size;
  };
  // A file that SqlOpen creates gets kNewDatabasePageSize.
  EXPECT_EQ(pageSize(home_.File("new.TVX"), kOpenReadWriteCreate), kNewDatabasePageSize);

  // A file made elsewhere with another page size keeps it, however opened.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(home_.File("old.TVX").c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "PRAGMA page_size = 1024; CREATE TABLE t (a)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  // An existing database keeps 1024 whether or not the create flag is passed, since SQLite fixes
  // the page size once the file has content.
  EXPECT_EQ(pageSize(home_.File("old.TVX"), kOpenReadWriteCreate), 1024);
  EXPECT_EQ(pageSize(home_.File("old.TVX"), kOpenReadWrite), 1024);
}

TEST_F(DbConnectionsTest, SqlOpenOpensNamesWithUriCharactersAsTheyAre) {
  ASSERT_TRUE(platform::CreateFolder(home_.File("a?b#c%41")));
  // If "odd?mode=memory" were read as a URI it would open an in-memory database and create no
  // file, which the FileExists check would catch.
  for (const std::string name : {"odd?mode=memory.TVX", "hash#part.TVX", "pct%41.TVX", "plain.TVX"}) {
    const std::string path = home_.File("a?b#c%41") + "/" + name;
    sqlite3* db = nullptr;
    ASSERT_EQ(SqlOpen(path.c_str(), &db, kOpenReadWriteCreate), SQLITE_OK) << name;
    EXPECT_EQ(SqlExec(db, "CREATE TABLE t (a)", __LINE__), 0);
    sqlite3_close(db);
    EXPECT_TRUE(platform::FileExists(path)) << name;
  }
  std::vector<platform::FolderEntry> entries;
  // Exactly four entries show that each name made its own file and none was cut short at ?, # or
  // %.
  ASSERT_TRUE(platform::ListFolder(home_.File("a?b#c%41"), "*", entries));
  EXPECT_EQ(entries.size(), 4u);
  EXPECT_EQ(FileUri("/x/a?b#c%d"), "file:///x/a%3Fb%23c%25d");
}

TEST_F(DbConnectionsTest, RefreshWithoutFileWritesTheImageStraightToItsName) {
  DbConnectionSet set;
  ASSERT_EQ(set.OpenSystemDatabase(), 0);
  // With no existing file, the catalogue is the image byte for byte and no temp file is used.
  EXPECT_EQ(ReadBytes(Catalogue()), std::string(resources::CatalogueImage()));
  EXPECT_FALSE(platform::FileExists(CatalogueTemp()));
  EXPECT_EQ(set.GetDbVersion(set.Catalogue()), "1.12");
  // workingFolder follows CORVANE_HOME.
  EXPECT_EQ(set.workingFolder, home_.Path().c_str());
  set.CloseAllDatabases();
  // CloseAllDatabases deletes the catalogue file from the home folder.
  EXPECT_FALSE(platform::FileExists(Catalogue()));
}

TEST_F(DbConnectionsTest, RefreshReplacesOtherVersionsAndKeepsTheSameVersion) {
  struct Case {
    const char* name;
    std::string content;  // written as the existing catalogue file ("" = SQL below)
    const char* sql;
    bool replaced;
    const char* box;
  };
  // An older version, a missing Version table and a file that is not a database are all replaced;
  // only the same SysDBVersion "1.12" keeps the file, even though its AppVersion differs.
  const Case cases[] = {
      {"older", "", "CREATE TABLE Version (ID INTEGER PRIMARY KEY, SysDBVersion, AppVersion);"
                    "INSERT INTO Version VALUES (1, '1.05', '3.0');", true, nullptr},
      {"no version table", "", "CREATE TABLE Other (a);", true, nullptr},
      {"unreadable", std::string(4096, 'x'), nullptr, true, nullptr},
      {"same", "", "CREATE TABLE Version (ID INTEGER PRIMARY KEY, SysDBVersion, AppVersion);"
                   "INSERT INTO Version VALUES (1, '1.12', 'mine');", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Deleted first because RunSql opens with create and would otherwise add tables to the
    // previous case's file.
    platform::DeleteFileQuiet(Catalogue());
    if (c.sql) {
      RunSql(Catalogue(), c.sql);
    } else {
      ASSERT_TRUE(platform::WriteFileAtomic(Catalogue(), c.content));
    }
    const std::string before = ReadBytes(Catalogue());
    DbConnectionSet set;
    // RefreshSystemDatabaseFile is called directly, with programFolder set by hand instead of
    // through OpenSystemDatabase.
    set.programFolder = home_.Path().c_str();
    EXPECT_EQ(set.RefreshSystemDatabaseFile(), 0);
    EXPECT_FALSE(platform::FileExists(CatalogueTemp()));
    if (c.replaced) {
      EXPECT_EQ(ReadBytes(Catalogue()), std::string(resources::CatalogueImage()));
    } else {
      EXPECT_EQ(ReadBytes(Catalogue()), before);
    }
  }
  // No case shows a message box, including the unreadable file.
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(DbConnectionsTest, CatalogueInUseByAnotherProcessStopsTheOpen) {
  {
    DbConnectionSet set;
    ASSERT_EQ(set.OpenSystemDatabase(), 0);
  }
  // Another process holds the catalogue while this one starts.
  const std::string ready = home_.File("ready");
  platform::ChildProcess holder;
  // flock -s holds a shared lock on the catalogue while the shell touches the ready file and
  // sleeps; the ready file signals that the lock is held.
  ASSERT_EQ(holder.Start({"flock", "-s", Catalogue(), "sh", "-c", "touch '" + ready + "'; sleep 20"}), 0);
  // This waits at most 500 × 10 ms, five seconds, for the holder to be ready.
  for (int i = 0; i < 500 && !platform::FileExists(ready); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(platform::FileExists(ready));

  const std::string before = ReadBytes(Catalogue());
  // The expected message is registered before the open that shows it.
  boxes_.Expect("System database is already in use.");
  DbConnectionSet second;
  // The open fails with -1 and keeps no catalogue connection; the unchanged bytes and missing temp
  // file show that the in-use test comes before any refresh write.
  EXPECT_EQ(second.OpenSystemDatabase(), -1);
  EXPECT_EQ(second.Catalogue(), nullptr);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].caption, "Error");
  EXPECT_EQ(ReadBytes(Catalogue()), before);
  EXPECT_FALSE(platform::FileExists(CatalogueTemp()));
  holder.Terminate();
}

// A second set in the same process sees the catalogue in use while the first holds it, and a third
// opens normally once the first has closed.
TEST_F(DbConnectionsTest, ASecondSetFindsTheCatalogueInUseUntilTheFirstCloses) {
  DbConnectionSet first;
  ASSERT_EQ(first.OpenSystemDatabase(), 0);
  boxes_.Expect("System database is already in use.");
  DbConnectionSet second;
  EXPECT_EQ(second.OpenSystemDatabase(), -1);
  first.CloseAllDatabases();
  DbConnectionSet third;
  EXPECT_EQ(third.OpenSystemDatabase(), 0);
}

TEST_F(DbConnectionsTest, PickerModeOpensTheCatalogueUnchangedAndLeavesIt) {
  DbConnectionSet tool;
  ASSERT_EQ(tool.OpenSystemDatabase(), 0);
  DbConnectionSet picker;
  picker.pickerMode = true;
  picker.programFolder = home_.Path().c_str();
  picker.workingFolder = home_.Path().c_str();
  // In picker mode the open succeeds although the tool's set holds the catalogue.
  EXPECT_EQ(picker.OpenSystemDatabase(), 0);
  picker.CloseAllDatabases();
  // Closing the picker set leaves the catalogue file in place.
  EXPECT_TRUE(platform::FileExists(Catalogue()));
}

TEST_F(DbConnectionsTest, DefaultUserDatabaseCreateAndOpen) {
  DbConnectionSet set;
  // Without the create flag a missing user database gives 2 and no connection.
  EXPECT_EQ(set.OpenDefaultUserDatabase(kOpenReadWritePrivateCache), 2);
  EXPECT_EQ(set.CurrentUser(), nullptr);
  // With kOpenAndCloseFlag the file is created but no connection is kept.
  EXPECT_EQ(set.OpenDefaultUserDatabase(kOpenReadWriteCreate | kOpenAndCloseFlag), 0);
  EXPECT_EQ(set.CurrentUser(), nullptr);
  EXPECT_TRUE(platform::FileExists(home_.File("TavixIOUser.TVX")));
  EXPECT_EQ(set.OpenDefaultUserDatabase(kOpenReadWritePrivateCache), 0);
  EXPECT_NE(set.CurrentUser(), nullptr);
}

TEST_F(DbConnectionsTest, BadUserDatabasesAreRefusedAndLeftByteIdentical) {
  const std::string path = home_.File("TavixIOUser.TVX");
  // A valid database to cut short and to mark as newer.
  const std::string good = home_.File("good.TVX");
  {
    sqlite3* db = OpenPlain(good);
    ASSERT_EQ(CreateUserSchema(db, {"ELGAL", "MODBUS"}), 0);
    // Two hundred rows push the file past 8192 bytes, so cutting off the last 4096 bytes still
    // leaves a partial database rather than an empty one; the third argument is the line number
    // used for logging.
    for (int i = 0; i < 200; ++i) SqlExec(db, "INSERT INTO IOParams (IOParamID, ParamName) VALUES (1, 'some text')", 1);
    sqlite3_close(db);
  }
  const std::string goodBytes = ReadBytes(good);
  ASSERT_GT(goodBytes.size(), 8192u);

  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  // The newer file is the good one with two history rows added; the expected message quotes the
  // values of the 1.13 row.
  std::string newer;
  {
    ASSERT_TRUE(platform::CopyFile(good, home_.File("newer.TVX"), false));
    RunSql(home_.File("newer.TVX"),
           "INSERT INTO DBHistory (SysDBVersion, LastModifyTime, CorvaneVersion) VALUES ('1.12', '2020-01-01', '3.0');"
           "INSERT INTO DBHistory (SysDBVersion, LastModifyTime, CorvaneVersion) VALUES ('1.13', '2024-01-01', '4.0')");
    newer = ReadBytes(home_.File("newer.TVX"));
  }
  // Text and junk bytes give the "not a database" message, a header alone or a truncated file
  // gives "damaged", and a newer history gives the version message.
  const Case cases[] = {
      {"text file", "this is not a database\n", "is not a Corvane database"},
      {"binary junk", std::string(2048, '\x7f'), "is not a Corvane database"},
      {"header only", goodBytes.substr(0, 100), "is damaged"},
      {"truncated", goodBytes.substr(0, goodBytes.size() - 4096), "is damaged"},
      {"newer", newer, "newer version of Corvane (database version 1.13, Corvane 4.0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(platform::WriteFileAtomic(path, c.bytes));
    // Registered twice because each case opens the file twice and each open shows the message
    // once.
    boxes_.Expect(c.message);
    boxes_.Expect(c.message);
    DbConnectionSet set;
    // A bad file gives 2 without the create flag and 4 with it, so the create flag never replaces
    // a refused file.
    EXPECT_EQ(set.OpenDefaultUserDatabase(kOpenReadWritePrivateCache), 2);
    EXPECT_EQ(set.OpenDefaultUserDatabase(kOpenReadWriteCreate), 4);
    EXPECT_EQ(set.CurrentUser(), nullptr);
    // Identical bytes and no journal file show that checking and refusing never wrote to the file.
    EXPECT_EQ(ReadBytes(path), c.bytes);
    EXPECT_FALSE(platform::FileExists(path + "-journal"));
  }
  // Every expected message was shown.
  EXPECT_TRUE(boxes_.Unused().empty());
}

TEST_F(DbConnectionsTest, ADatabaseBusyElsewhereIsNotRefused) {
  const std::string path = home_.File("TavixIOUser.TVX");
  {
    sqlite3* db = OpenPlain(path);
    ASSERT_EQ(CreateUserSchema(db, {"MODBUS"}), 0);
    sqlite3_close(db);
  }
  sqlite3* holder = OpenPlain(path);
  // An exclusive transaction on another connection makes the file busy; the check still reports
  // kUsable, so busy is not taken as damage.
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  CString message;
  EXPECT_EQ(CheckUserDatabaseFile(path, "1.12", message), UserDbCheck::kUsable) << message;
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  // A file that does not exist gives kMissing, not a refusal, and shows no box.
  EXPECT_EQ(CheckUserDatabaseFile(home_.File("none.TVX"), "1.12", message), UserDbCheck::kMissing);
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(DbConnectionsTest, ANewerUserDatabaseIsFoundByTheNumericVersionRule) {
  DbConnectionSet set;
  ASSERT_EQ(set.OpenSystemDatabase(), 0);
  ASSERT_EQ(set.OpenUserDatabase(home_.File("TavixIOUser.TVX"), kOpenReadWriteCreate), 0);
  EXPECT_FALSE(set.IsUserDbNewer(set.CurrentUser()));
  EXPECT_TRUE(TableExists(set.CurrentUser(), "DBHistory"));
  AddColumn(set.CurrentUser(), "DBHistory", "CorvaneVersion", "CHAR(30)");
  // A 1.13 row makes the user database newer than the program's 1.12, and its CorvaneVersion is
  // recorded.
  SqlExec(set.CurrentUser(), "INSERT INTO DBHistory (SysDBVersion, CorvaneVersion) VALUES ('1.13', '9.1')", __LINE__);
  EXPECT_TRUE(set.IsUserDbNewer(set.CurrentUser()));
  EXPECT_EQ(set.recordedProgramVersion, "9.1");
  // After the 1.9 row is added the answer is false: the later row decides, and 1.9 compares as
  // older than 1.12 because the parts compare as numbers, 9 < 12, not as text or as a decimal.
  SqlExec(set.CurrentUser(), "INSERT INTO DBHistory (SysDBVersion, CorvaneVersion) VALUES ('1.9', '9.2')", __LINE__);
  EXPECT_FALSE(set.IsUserDbNewer(set.CurrentUser()));
}

class ChildDatabaseTest : public DbConnectionsTest {
protected:
  // BlankDB.bin is written in the home folder with the user schema, a history row carrying the
  // given program version and a TempSystems table that can optionally hold one system.
  void MakeBlank(const char* programVersion, bool withSystem) {
    const std::string blank = home_.File("BlankDB.bin");
    platform::DeleteFileQuiet(blank);
    sqlite3* db = OpenPlain(blank);
    ASSERT_EQ(CreateUserSchema(db, {"MODBUS"}), 0);
    SqlExec(db, "INSERT INTO DBHistory (SysDBVersion, CorvaneVersion) VALUES ('1.12', ?)", __LINE__,
            {CString(programVersion)});
    SqlExec(db, "CREATE TABLE TempSystems (ID INTEGER PRIMARY KEY, SystemID INTEGER)", __LINE__);
    if (withSystem) SqlExec(db, "INSERT INTO TempSystems (SystemID) VALUES (7)", __LINE__);
    sqlite3_close(db);
  }

  // The program version is set to compare against the blank's recorded version; the catalogue and
  // parent user database are opened before the child.
  int OpenChild(DbConnectionSet& set) {
    set.programVersion = "3.26.42";
    EXPECT_EQ(set.OpenSystemDatabase(), 0);
    EXPECT_EQ(set.OpenUserDatabase(home_.File("TavixIOUser.TVX"), kOpenReadWriteCreate), 0);
    return set.OpenChildDatabase();
  }
};

// A blank whose version matches and whose TempSystems is empty gives 0, and a leftover ChildDB
// file is overwritten.
TEST_F(ChildDatabaseTest, BlankOfThisVersionIsUsed) {
  MakeBlank("3.26.42", false);
  // A leftover child file is replaced.
  ASSERT_TRUE(platform::WriteFileAtomic(home_.File("ChildDB"), "stale"));
  DbConnectionSet set;
  EXPECT_EQ(OpenChild(set), 0);
  EXPECT_EQ(set.childPath, home_.File("ChildDB").c_str());
  EXPECT_TRUE(set.UsingChild());
  // After the open, the child pair is current.
  EXPECT_EQ(set.CurrentUser(), set.UserOf(DbPair::kChild));
  EXPECT_TRUE(TableExists(set.UserOf(DbPair::kChild), "IOParams"));
  // The catalogue is attached by its absolute path.
  EXPECT_EQ(SqlQueryText(set.UserOf(DbPair::kChild), "SELECT SysDBVersion FROM SysDB.Version", __LINE__), "1.12");
  EXPECT_EQ(SqlQueryText(set.UserOf(DbPair::kChild), "SELECT file FROM pragma_database_list WHERE name='SysDB'", __LINE__),
            Catalogue().c_str());
}

TEST_F(ChildDatabaseTest, BlankOfAnotherVersionOrHoldingASystemIsRefused) {
  for (bool otherVersion : {true, false}) {
    SCOPED_TRACE(otherVersion ? "other version" : "holds a system");
    // A different program version, or a matching one with a system in TempSystems, each give 2
    // with a fresh child that still has the catalogue attached.
    MakeBlank(otherVersion ? "3.20.1" : "3.26.42", !otherVersion);
    DbConnectionSet set;
    EXPECT_EQ(OpenChild(set), 2);
    ASSERT_NE(set.UserOf(DbPair::kChild), nullptr);
    EXPECT_FALSE(TableExists(set.UserOf(DbPair::kChild), "IOParams"));  // a new, empty database
    EXPECT_EQ(SqlQueryText(set.UserOf(DbPair::kChild), "SELECT SysDBVersion FROM SysDB.Version", __LINE__), "1.12");
  }
}

TEST_F(ChildDatabaseTest, NoBlankGivesAnEmptyChild) {
  DbConnectionSet set;
  // With no blank at all the result is 1, and an empty ChildDB file is still created.
  EXPECT_EQ(OpenChild(set), 1);
  EXPECT_TRUE(platform::FileExists(home_.File("ChildDB")));
}

TEST_F(ChildDatabaseTest, WorkingDatabasesAttachAndClosingDropsWorkingCopies) {
  DbConnectionSet set;
  ASSERT_EQ(set.OpenSystemDatabase(), 0);
  ASSERT_EQ(set.OpenUserDatabase(home_.File("TavixIOUser.TVX"), kOpenReadWriteCreate), 0);
  // The parent pair is made current before the schema is created through CurrentUser().
  set.UseParentDatabases();
  ASSERT_EQ(CreateUserSchema(set.CurrentUser(), ReadBusTypes(set.Catalogue())), 0);
  ASSERT_EQ(set.OpenWorkingDatabases(), 0);
  ASSERT_NE(set.CurrentScratch(), nullptr);
  EXPECT_EQ(set.ScratchOf(DbPair::kParent), set.CurrentScratch());
  // The scratch connection has the user database attached as UserDB and the catalogue as SysDB;
  // the image holds six bus types.
  EXPECT_EQ(SqlQueryInt(set.CurrentScratch(), "SELECT COUNT(*) FROM UserDB.Systems", __LINE__), 0);
  EXPECT_EQ(SqlQueryInt(set.CurrentScratch(), "SELECT COUNT(*) FROM SysDB.BusTypes", __LINE__), 6);
  EXPECT_EQ(SqlExec(set.CurrentUser(), "CREATE TABLE MemDB.Probe (a)", __LINE__), 0);
  // The doubled quote stores the name O'Hara.
  ASSERT_EQ(SqlExec(set.CurrentUser(), "INSERT INTO Systems (SystemID, SystemName) VALUES (1, 'O''Hara')", __LINE__), 0);
  set.requestedSystem = "O'Hara";
  // The name is bound, so the name containing a quote is found and the injection text matches
  // nothing.
  EXPECT_TRUE(set.RequestedSystemExists());
  set.requestedSystem = "x' OR '1'='1";
  EXPECT_FALSE(set.RequestedSystemExists());

  // These are the working-copy tables that closing is expected to drop.
  for (const char* table : {"TempSystems", "TempIVC_MUXMap", "TempELGALCards", "TempParallel_ControllerDirectMap",
                            "TempDirectMapping", "TempAutomap"}) {
    ASSERT_EQ(SqlExec(set.CurrentUser(), (std::string("CREATE TABLE ") + table + " (a)").c_str(), __LINE__), 0);
  }
  ASSERT_EQ(SqlExec(set.CurrentUser(), "CREATE TABLE KeepMe (a)", __LINE__), 0);
  set.CloseAllDatabases();
  EXPECT_EQ(set.CurrentUser(), nullptr);
  EXPECT_EQ(set.UserOf(DbPair::kParent), nullptr);
  EXPECT_EQ(set.Catalogue(), nullptr);
  EXPECT_FALSE(platform::FileExists(Catalogue()));

  sqlite3* db = OpenPlain(home_.File("TavixIOUser.TVX"));
  // GLOB 'Temp[A-Z]*' matches Temp followed by an uppercase letter; none remain, while the
  // unrelated KeepMe table survives.
  EXPECT_EQ(SqlQueryInt(db, "SELECT COUNT(*) FROM sqlite_master WHERE name GLOB 'Temp[A-Z]*'", __LINE__), 0);
  EXPECT_TRUE(TableExists(db, "KeepMe"));
  sqlite3_close(db);
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(DbConnectionsTest, ClosingAUserDatabaseLeavesNoHandleToTheClosedConnection) {
  DbConnectionSet set;
  ASSERT_EQ(set.OpenSystemDatabase(), 0);
  ASSERT_EQ(set.OpenUserDatabase(home_.File("TavixIOUser.TVX"), kOpenReadWriteCreate), 0);
  ASSERT_EQ(set.OpenWorkingDatabases(), 0);
  ASSERT_NE(set.CurrentUser(), nullptr);
  // Closing only the parent user database clears CurrentUser and UserOf, but the scratch
  // connection stays open until CloseAllDatabases.
  set.CloseUserDatabase(DbPair::kParent);
  // Before, the set went on handing out the closed connection, and closing
  // everything closed it a second time.
  EXPECT_EQ(set.CurrentUser(), nullptr);
  EXPECT_EQ(set.UserOf(DbPair::kParent), nullptr);
  EXPECT_NE(set.CurrentScratch(), nullptr);
  set.CloseAllDatabases();
  EXPECT_EQ(set.CurrentScratch(), nullptr);
  EXPECT_EQ(set.Catalogue(), nullptr);
}

TEST_F(DbConnectionsTest, OpeningTheWorkingDatabasesAgainReplacesThemWithoutALeak) {
  const auto openTwiceAndClose = [&](int opens) {
    DbConnectionSet set;
    EXPECT_EQ(set.OpenSystemDatabase(), 0);
    EXPECT_EQ(set.OpenUserDatabase(home_.File("TavixIOUser.TVX"), kOpenReadWriteCreate), 0);
    for (int i = 0; i < opens; ++i) {
      // The failure count is compared because OpenWorkingDatabases returns 0 even when the MemDB
      // attach fails.
      const unsigned failuresBefore = SqlLogFailureCount();
      EXPECT_EQ(set.OpenWorkingDatabases(), 0);
      EXPECT_EQ(SqlLogFailureCount(), failuresBefore) << SqlLogNewest();  // the MemDB attach worked
      // Exactly one MemDB after each open shows that reopening does not attach it twice.
      EXPECT_EQ(SqlQueryInt(set.CurrentUser(), "SELECT COUNT(*) FROM pragma_database_list WHERE name = 'MemDB'",
                            __LINE__),
                1);
      EXPECT_EQ(SqlQueryInt(set.CurrentScratch(), "SELECT COUNT(*) FROM SysDB.BusTypes", __LINE__), 6);
    }
    set.CloseAllDatabases();
  };
  // A warm-up run with one open, so SQLite's first-use allocations are not counted in the
  // comparison.
  openTwiceAndClose(1);  // SQLite's own first-use allocations happen here
  // After two opens and a close, memory must come back to this baseline; a replaced scratch
  // connection left open would still hold its memory.
  const sqlite3_int64 before = sqlite3_memory_used();
  openTwiceAndClose(2);
  // A scratch database left open would still hold its memory.
  EXPECT_EQ(sqlite3_memory_used(), before);
}

TEST_F(DbConnectionsTest, ALeaseKeepsItsConnectionOpenAfterTheSetLetsGo) {
  DbConnectionSet set;
  ASSERT_EQ(set.OpenSystemDatabase(), 0);
  ASSERT_EQ(set.OpenUserDatabase(home_.File("TavixIOUser.TVX"), kOpenReadWriteCreate), 0);
  ASSERT_EQ(set.OpenWorkingDatabases(), 0);
  ASSERT_EQ(SqlExec(set.CurrentScratch(), "CREATE TABLE LIST1 (a)", __LINE__), 0);
  // The lease holds the scratch connection independently of the set.
  DbLease lease = set.Lend(DbConnectionSet::Role::kCurrentScratch);
  ASSERT_EQ(lease.get(), set.CurrentScratch());
  std::thread borrower;
  set.CloseAllDatabases();
  EXPECT_EQ(set.CurrentScratch(), nullptr);
  // The borrowing thread still works on what it was lent.
  int rows = -1;
  // The thread uses the leased handle after the set has closed everything, and resetting the lease
  // inside the thread releases the connection there.
  borrower = std::thread([&] {
    SqlExec(lease.get(), "INSERT INTO LIST1 VALUES (1)", __LINE__);
    rows = SqlQueryInt(lease.get(), "SELECT COUNT(*) FROM LIST1", __LINE__);
    lease = DbLease();
  });
  borrower.join();
  EXPECT_EQ(rows, 1);
  // After closing, lending the catalogue yields an empty lease.
  EXPECT_EQ(set.Lend(DbConnectionSet::Role::kCatalogue).get(), nullptr);
}

}  // namespace
