// The .TVZ archive: a saved system written and restored whole, the text's
// own shapes (renumbering, line breaks, long rows, empty tables), the
// reader's refusals and the replay's refusal of anything the writer does
// not write.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "configdb/workingcopy/temp_tables.h"
#include "ioconfig/jobs/system_copy.h"
#include "ioconfig/transfer/archive/tvz_archive.h"
#include "ioconfig/transfer/archive/tvz_format.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "tests/ioconfig/generator/generator_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_folder.h"
#include "tests/support/userdb/every_kind_of_row.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/system_dump.h"

namespace {

using namespace ioconfig;
using testsupport::userdb::DumpSystem;
using testsupport::QueryInt;
using testsupport::QueryRows;

// Fixture over the generator test's user database (db_): it exports a system's archive into a temp
// folder of its own (out_) and restores it back beside the user database, failing the current test
// when either step reports failure.
class TvzArchiveTest : public generatortest::GeneratorTest {
protected:
  // Points the export at the fixture's user and catalogue connections and folder; the system and
  // the destination folder are given to ExportSystemTvz separately.
  TvzExportSetup ExportSetup() {
    TvzExportSetup setup;
    setup.user = db_.User();
    setup.catalogue = db_.Catalogue();
    setup.userFolder = db_.Folder();
    setup.userFileName = "TavixIOUser.TVX";
    return setup;
  }
  // Writes the archive of a system into a folder of its own, restores it.
  std::string Export(int systemId) {
    // An empty path is how ExportSystemTvz reports failure (see the unmakeable export database
    // below), so it is checked here for every test that exports.
    const std::string path = ExportSystemTvz(ExportSetup(), out_.Path(), systemId);
    EXPECT_FALSE(path.empty());
    return path;
  }
  TvzRecovered Recover(const std::string& archive, bool anySystem = false) {
    // The restored file goes under the user folder, and its name starts with "Restored"; anySystem
    // is passed through unchanged, false unless a test asks otherwise.
    TvzRecoverRequest request{archive, db_.Folder(), "Restored", anySystem};
    TvzRecovered recovered;
    // RecoverTvz returns 1 when the archive restores and 0 when it is refused.
    EXPECT_EQ(RecoverTvz(request, &recovered), 1);
    return recovered;
  }
  // Kept apart from db_'s folder, so the archive and the temporary export database can be told
  // apart on disk.
  testsupport::TempFolder out_;
};

// Round trip of a fully populated system: rows must match in both directions, and the text must
// also build the same database when fed to the sqlite3 program.
TEST_F(TvzArchiveTest, RestoresEverySavedRowOfTheSystemAndTheCliReplaysTheSameText) {
  testsupport::userdb::AddEveryKindOfRow(db_.User(), db_.Catalogue(), testsupport::userdb::kModbusDefault);
  const std::string archive = Export(testsupport::userdb::kModbusDefault);
  EXPECT_EQ(archive, out_.File("Modbus Default.TVZ"));
  // The temporary export database is gone once the archive is written.
  EXPECT_FALSE(platform::FileExists(db_.Folder() + "/TempExportDatabase.TVX"));

  const TvzRecovered recovered = Recover(archive);
  EXPECT_EQ(recovered.systemName.str(), "Modbus Default");
  // Only the stamp's length is checked; its value comes from the file.
  EXPECT_EQ(recovered.modifyStamp.str().size(), 15u);
  // Dumped before the rename below, so this dump keeps the "Baseunit" spelling that a replay of
  // the text through the sqlite3 program also produces.
  const auto ourDump = platform::RunProcess({"sqlite3", recovered.databasePath, ".dump"}, "", 60000);
  sqlite3* restored = nullptr;
  ASSERT_EQ(sqlite3_open_v2(recovered.databasePath.c_str(), &restored, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  // The archive names the unit table "Baseunit"; the dump helper looks its
  // tables up by their exact spelling.
  ASSERT_EQ(sqlite3_exec(restored, "ALTER TABLE Baseunit RENAME TO b; ALTER TABLE b RENAME TO BaseUnit", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto expected = DumpSystem(db_.User(), "Modbus Default", true);
  // More than 80 rows, so the two containment loops cannot pass on an empty dump.
  EXPECT_GT(expected.size(), 80u);
  const auto restoredRows = DumpSystem(restored, "Modbus Default");
  for (const std::string& row : expected) {
    EXPECT_NE(std::find(restoredRows.begin(), restoredRows.end(), row), restoredRows.end()) << "lost: " << row;
  }
  // The export copy writes the bus's direct-map rows from DirectMapping.
  for (const std::string& row : restoredRows) {
    // These are the only restored rows allowed without a match in the source dump.
    if (row.rfind("MODBUSDirectMap|", 0) == 0) continue;
    EXPECT_NE(std::find(expected.begin(), expected.end(), row), expected.end()) << "added: " << row;
  }
  sqlite3_close(restored);

  // The text without its first line, as the sqlite3 program runs it, builds
  // the same database as the replay.
  std::string bytes;
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(archive, bytes));
  ASSERT_EQ(UnpackTvz(bytes, text), kTvzOk);
  const std::string cliDb = out_.File("cli.db");
  // The first line is the user file name, not SQL; skipping it leaves the statements. If the text
  // had no newline, find gives npos and npos + 1 wraps to 0, so the whole text would be fed in.
  const auto replay = platform::RunProcess({"sqlite3", cliDb}, text.substr(text.find('\n') + 1), 60000);
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  const auto cliDump = platform::RunProcess({"sqlite3", cliDb, ".dump"}, "", 60000);
  EXPECT_GT(cliDump.out.size(), 1000u);
  // Byte for byte, the sqlite3 program's database and the replayed one dump the same.
  EXPECT_EQ(cliDump.out, ourDump.out);
}

// The restored database is named by the program's clock, so a test can say
// which file a restore makes.
TEST_F(TvzArchiveTest, TheRestoredDatabaseIsNamedFromTheProgramsClock) {
  const std::string archive = Export(testsupport::userdb::kModbusDefault);
  // A manual fake clock stays at the given time, and ScopedClock installs it, so RecoverTvz stamps
  // the file with exactly this time.
  testsupport::FakeClock clock(testsupport::FakeClock::Mode::Manual, 1767225600);
  const testsupport::ScopedClock installed(clock);
  // The expected stamp is built from local time for the same instant, so the test holds in any
  // time zone.
  const std::tm local = platform::LocalTime(1767225600);
  char stamp[32];
  // The stamp is 15 characters, 8 for the date, an underscore and 6 for the time, which fits with
  // its terminator in 32.
  std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
  const TvzRecovered recovered = Recover(archive);
  EXPECT_EQ(recovered.databasePath,
            db_.Folder() + "/Tavix_Systems/RecoverDB files/Restored" + stamp + "_RecoverDB.TVX");
  EXPECT_TRUE(platform::FileExists(recovered.databasePath));
}

// No temporary database, no archive: the user is told what failed and that
// the export stopped for it.
TEST_F(TvzArchiveTest, AnExportDatabaseThatCannotBeMadeIsReportedAndWritesNothing) {
  // A worker that records every message box as "caption: text (style)" and answers 1 instead of
  // showing it.
  struct Boxes final : GeneratorWorker {
    int MessageBox(const std::string& text, const std::string& caption, unsigned style) override {
      shown.push_back(caption + ": " + text + " (" + std::to_string(style) + ")");
      return 1;
    }
    std::vector<std::string> shown;
  } boxes;
  TvzExportSetup setup = ExportSetup();
  // A file where the export database's folder should be.
  setup.userFolder = out_.File("not a folder");
  ASSERT_TRUE(platform::WriteFileAtomic(setup.userFolder, "x"));
  setup.worker = &boxes;
  EXPECT_EQ(ExportSystemTvz(setup, out_.Path(), testsupport::userdb::kModbusDefault), "");
  // Both boxes must appear in this order: the failed open first, then the create error; style is
  // the OR of the platform flags.
  EXPECT_EQ(boxes.shown,
            (std::vector<std::string>{
                "Error: Cannot open or Create tempUserDB (" +
                    std::to_string(platform::kMbOk | platform::kMbIconQuestion) + ")",
                "DB Create error: Error occurred when when tempDB create (" +
                    std::to_string(platform::kMbOk | platform::kMbIconWarning) + ")"}));
  EXPECT_FALSE(platform::FileExists(out_.File("Modbus Default.TVZ")));
}

// A two-wire system (SystemTypeID 2) with W2sIDs on two units goes through export, restore and
// import, and keeps those IDs, its unit settings and its single host; a copy within the database
// does not.
TEST_F(TvzArchiveTest, TwoWireSystemKeepsItsIdsSettingsAndHostThroughArchiveAndImport) {
  const int sys = testsupport::userdb::kModbusDefault;
  const std::string s = std::to_string(sys);
  testsupport::userdb::AddEveryKindOfRow(db_.User(), db_.Catalogue(), sys);
  db_.Exec("UPDATE TempSystems SET SystemTypeID = 2 WHERE SystemID = " + s);
  // MIN and MAX pick units at the two ends of the system's range; the restored count of 2 below
  // shows they are different units.
  db_.Exec("UPDATE TempBaseUnit SET W2sID = 7 WHERE UnitID = (SELECT MIN(UnitID) FROM TempBaseUnit WHERE SystemID = " + s + ")");
  db_.Exec("UPDATE TempBaseUnit SET W2sID = 12 WHERE UnitID = (SELECT MAX(UnitID) FROM TempBaseUnit WHERE SystemID = " + s + ")");
  const TvzRecovered recovered = Recover(Export(sys));

  sqlite3* restored = nullptr;
  ASSERT_EQ(sqlite3_open_v2(recovered.databasePath.c_str(), &restored, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  // The restored file spells the table "Baseunit", as the archive writes it.
  EXPECT_EQ(QueryInt(restored, "SELECT COUNT(*) FROM Baseunit WHERE W2sID IN (7, 12)"), 2);
  EXPECT_GT(QueryInt(restored, "SELECT COUNT(*) FROM UnitSetting"), 0);
  EXPECT_EQ(QueryInt(restored, "SELECT COUNT(*) FROM W2SHost"), 1);
  // The importer works on working copies of the restored file.
  for (const char* table : kTvzTables) ASSERT_EQ(configdb::CopyTableToTemp(restored, restored, table, true), 0);
  sqlite3_close(restored);

  db_.Exec("ATTACH DATABASE ':memory:' AS MemDB");
  // One past the largest system ID, so the import cannot collide with an existing system.
  const int newId = QueryInt(db_.User(), "SELECT MAX(SystemID) + 1 FROM TempSystems");
  // The writer renumbers each table's rows from 1 (57 becomes 1 in the text test), so the only
  // system in the archive has ID 1.
  const int restoredId = 1;
  CopySystemRequest import;
  import.source = CString(recovered.databasePath);
  import.name = "Imported";
  import.destinationId = newId;
  import.sourceId = restoredId;
  import.mode = kCopyImport;
  ASSERT_EQ(CopySystem(db_.User(), db_.Catalogue(), import), 0);
  const std::string imported = std::to_string(newId);
  // ORDER BY on the integer column gives 7 before 12.
  EXPECT_EQ(QueryRows(db_.User(), "SELECT W2sID FROM TempBaseUnit WHERE W2sID IS NOT NULL AND SystemID = " + imported +
                                      " ORDER BY W2sID"),
            (std::vector<std::string>{"7", "12"}));
  const std::string settingsOf = "SELECT COUNT(*) FROM TempUnitSetting JOIN TempBaseUnit USING (UnitID) WHERE SystemID = ";
  // The imported system has as many unit settings as the one it was exported from.
  EXPECT_EQ(QueryInt(db_.User(), settingsOf + imported), QueryInt(db_.User(), settingsOf + s));
  EXPECT_GT(QueryInt(db_.User(), settingsOf + imported), 0);
  EXPECT_EQ(QueryInt(db_.User(), "SELECT COUNT(*) FROM TempW2SHost WHERE SystemID = " + imported), 1);

  // The Copy System command still makes a new system without them.
  CopySystemRequest within;
  within.name = "Copied";
  within.destinationId = newId + 1;
  within.sourceId = sys;
  within.mode = kCopyWithin;
  ASSERT_EQ(CopySystem(db_.User(), db_.Catalogue(), within), 0);
  const std::string copied = std::to_string(newId + 1);
  // A within-database copy of the same source carries no W2sIDs and no host.
  EXPECT_EQ(QueryInt(db_.User(), "SELECT COUNT(*) FROM TempBaseUnit WHERE W2sID IS NOT NULL AND SystemID = " + copied), 0);
  EXPECT_EQ(QueryInt(db_.User(), "SELECT COUNT(*) FROM TempW2SHost WHERE SystemID = " + copied), 0);
}

// A hand-made export database: the shapes of the text on rows chosen for them.
class TvzTextTest : public ::testing::Test {
protected:
  // Rows are chosen to stress the writer: IDs 57, 60 and 61 to be renumbered, text containing
  // "VALUES(57", CR LF, a quote and a trailing LF, a 1500-character value, an empty Templates
  // table, and a table the writer leaves out.
  TvzTextTest() {
    EXPECT_EQ(sqlite3_open(folder_.File("export.db").c_str(), &db_), SQLITE_OK);
    Exec("CREATE TABLE Systems (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, SystemName CHAR(50), Description TEXT)");
    Exec("CREATE TABLE Templates (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, TemplateName TEXT)");
    Exec("CREATE TABLE Host (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Alias TEXT)");
    Exec("CREATE TABLE Unlisted (ID INTEGER PRIMARY KEY, Name TEXT)");
    Exec("INSERT INTO Systems VALUES (57, 'First', 'VALUES(57 inside')");
    Exec("INSERT INTO Systems VALUES (60, 'Two' || char(13) || char(10) || 'lines', NULL)");
    Exec("INSERT INTO Systems VALUES (61, 'Third''s', 'ends' || char(10))");
    Exec("INSERT INTO Host VALUES (4, '" + std::string(1500, 'x') + "')");
    Exec("INSERT INTO Unlisted VALUES (1, 'never written')");
  }
  ~TvzTextTest() override { sqlite3_close(db_); }
  // An ASSERT inside a void helper only returns from the helper; the test itself carries on after
  // a failed statement.
  void Exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

  testsupport::TempFolder folder_;
  sqlite3* db_ = nullptr;
};

TEST_F(TvzTextTest, RowsAreRenumberedOnOneLineEachAndReplayUnchanged) {
  const std::string text = DumpTvzText(db_, "TavixIOUser.TVX");
  EXPECT_EQ(text.rfind("TavixIOUser.TVX\r\nPRAGMA foreign_keys=OFF;\r\nBEGIN TRANSACTION;\r\nCREATE TABLE Systems", 0), 0u);
  // The ID is renumbered from 57 to 1, while the same digits inside the string are left alone.
  EXPECT_NE(text.find("INSERT INTO SYSTEMS VALUES(1,'First','VALUES(57 inside');\r\n"), std::string::npos);
  // Line breaks are written as char() calls joined with ||, so each row stays on one line of text;
  // an empty '' sits between two adjacent control characters.
  EXPECT_NE(text.find("INSERT INTO SYSTEMS VALUES(2,'Two'||char(13)||''||char(10)||'lines',NULL);\r\n"), std::string::npos);
  EXPECT_NE(text.find("INSERT INTO SYSTEMS VALUES(3,"), std::string::npos);
  // The empty table gets its CREATE with no inserts, and COMMIT follows directly, so Templates is
  // written last.
  EXPECT_NE(text.find("CREATE TABLE Templates (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, TemplateName TEXT);\r\n"
                      "COMMIT;\r\n"),
            std::string::npos);
  EXPECT_EQ(text.find("Unlisted"), std::string::npos);
  // The text ends with the 9 bytes "COMMIT;\r\n".
  EXPECT_EQ(text.substr(text.size() - 9), "COMMIT;\r\n");

  std::string archive;
  ASSERT_TRUE(PackTvz(text, archive));
  std::string back;
  ASSERT_EQ(UnpackTvz(archive, back), kTvzOk);
  EXPECT_EQ(back, text);
  const std::string restoredPath = folder_.File("restored.db");
  ASSERT_EQ(ReplayTvzText(back, restoredPath), kTvzOk);
  sqlite3* restored = nullptr;
  ASSERT_EQ(sqlite3_open(restoredPath.c_str(), &restored), SQLITE_OK);
  // Rows join their columns with "|", and IFNULL turns the NULL description into an empty field.
  const std::vector<std::string> expected = {"1|First|VALUES(57 inside", "2|Two\r\nlines|", "3|Third's|ends\n"};
  EXPECT_EQ(QueryRows(restored, "SELECT ID, SystemName, IFNULL(Description, '') FROM Systems ORDER BY ID"), expected);
  // The host row is renumbered from 4 to 1, with all 1500 characters kept.
  EXPECT_EQ(QueryInt(restored, "SELECT length(Alias) FROM Host WHERE ID = 1"), 1500);
  EXPECT_EQ(QueryInt(restored, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'Templates'"), 1);
  sqlite3_close(restored);
}

TEST(TvzLimits, WriterRefusesWhatTheReaderWouldRefuse) {
  std::string archive;
  // One byte over the text limit is refused, and the output is left empty.
  EXPECT_FALSE(PackTvz(std::string(kTvzMaxText + 1, 'a'), archive));
  EXPECT_TRUE(archive.empty());
  // Random bytes do not pack: 800,000 of them pass the packed limit.
  std::mt19937 random(7);
  std::string noise(800000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  EXPECT_FALSE(PackTvz(noise, archive));
}

// An archive's header fields, rewritten.
std::string WithField(std::string archive, std::size_t at, uint32_t value) {
  // Writes value big-endian over the 4 bytes at offset at, so 0x01020304 at 8 becomes bytes 01 02
  // 03 04 at 8 to 11. The tests put the text size at 8 and the packed size at 12; at + 4 must stay
  // within the archive.
  for (int i = 0; i < 4; ++i) archive[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
  return archive;
}

TEST_F(TvzTextTest, ReaderNamesWhatIsWrongWithAnArchive) {
  std::string good;
  ASSERT_TRUE(PackTvz(DumpTvzText(db_, "TavixIOUser.TVX"), good));
  std::string changedByte = good;
  // Flips one bit in the packed body, just past the header.
  changedByte[kTvzHeaderSize + 5] ^= 0x10;
  std::string otherMagic = good;
  // The first 8 bytes are replaced, yet the case below still restores, so the reader does not
  // check them.
  otherMagic.replace(0, 8, "XXXXXXXX");
  // The size of the packed body; a text size one below it gives the "text smaller than packed"
  // case.
  const uint32_t packed = static_cast<uint32_t>(good.size() - kTvzHeaderSize);
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;  // "" when the archive restores
  } cases[] = {
      {"packed size over the limit", WithField(good, 12, kTvzMaxPacked + 1), "Incorrect file size!"},
      {"text size over the limit", WithField(good, 8, kTvzMaxText + 1), "Incorrect file size!"},
      {"text smaller than packed", WithField(good, 8, packed - 1), "Incorrect file size!"},
      {"one packed byte changed", changedByte, "Bad or incomplete data in file!"},
      {"cut short", good.substr(0, good.size() - 3), "Bad or incomplete data in file!"},
      {"another magic", otherMagic, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder_.File("case.TVZ");
    ASSERT_TRUE(platform::WriteFileAtomic(path, c.bytes));
    testsupport::ScriptedMessageBoxes boxes;
    // The message is scripted only for failing cases; Unused() being empty shows it was shown.
    if (*c.message) boxes.Expect(c.message);
    TvzRecovered out;
    // Restores with anySystem set; 0 is expected when a message is due, 1 otherwise.
    EXPECT_EQ(RecoverTvz({path, folder_.Path(), "Case", true}, &out), *c.message ? 0 : 1);
    EXPECT_TRUE(boxes.Unused().empty());
    if (!*c.message) { EXPECT_TRUE(platform::FileExists(out.databasePath)); }
  }
  testsupport::ScriptedMessageBoxes boxes;
  boxes.Expect("File open error");
  // The failing path is taken with a null output pointer; the open fails before anything is
  // written.
  EXPECT_EQ(RecoverTvz({folder_.File("absent.TVZ"), folder_.Path(), "Case", true}, nullptr), 0);
  EXPECT_TRUE(boxes.Unused().empty());
}

TEST(TvzReplay, RunsOnlyTheWritersShapes) {
  const std::string head = "User.TVX\r\nPRAGMA foreign_keys=OFF;\r\nBEGIN TRANSACTION;\r\n"
                           "CREATE TABLE Systems (ID INTEGER PRIMARY KEY, SystemName TEXT);\r\n";
  const std::string tail = "COMMIT;\r\n";
  testsupport::TempFolder folder;
  const std::string path = folder.File("replayed.db");
  // The smallest text the replay accepts: the exact header, one single-row insert built with
  // char(), and COMMIT.
  ASSERT_EQ(ReplayTvzText(head + "INSERT INTO SYSTEMS VALUES(1,'A'||char(10)||'B');\r\n" + tail, path), kTvzOk);
  // Removed, so each refused replay below can be checked for leaving no file behind.
  platform::DeleteFileQuiet(path);
  const char* const refused[] = {
      "ATTACH DATABASE 'other.db' AS x;",
      "INSERT INTO SYSTEMS VALUES(1,'a');DROP TABLE Systems;",
      "INSERT INTO SYSTEMS VALUES((SELECT sql FROM sqlite_master),'a');",
      "INSERT INTO SYSTEMS VALUES(1,load_extension('x'));",
      "INSERT INTO SYSTEMS VALUES(1,readfile('/etc/passwd'));",
      "INSERT INTO Other VALUES(1);",
      "CREATE TABLE Other (ID);",
      "CREATE TABLE Systems2 (ID);",
      "CREATE TRIGGER t AFTER INSERT ON Systems BEGIN DELETE FROM Systems; END;",
      "CREATE TABLE Templates AS SELECT * FROM sqlite_master;",
      "PRAGMA writable_schema=ON;",
      "INSERT INTO SYSTEMS VALUES(1,'a') ON CONFLICT DO NOTHING; VACUUM INTO 'x.db';",
  };
  for (const char* line : refused) {
    SCOPED_TRACE(line);
    // Every refused line gives kTvzBadData, and no database is left at the path.
    EXPECT_EQ(ReplayTvzText(head + line + "\r\n" + tail, path), kTvzBadData);
    EXPECT_FALSE(platform::FileExists(path));
  }
  // A text that never commits is refused.
  EXPECT_EQ(ReplayTvzText(head + "INSERT INTO SYSTEMS VALUES(1,'a');\r\n", path), kTvzBadData);  // no COMMIT
  EXPECT_EQ(ReplayTvzText("User.TVX\r\nPRAGMA foreign_keys=ON;\r\nBEGIN TRANSACTION;\r\n" + tail, path), kTvzBadData);
  EXPECT_FALSE(platform::FileExists(path));
}

}  // namespace
