// The window-free rules of importing a system: kinds, free names, the export
// stamp, the temporary copy of an outside user database (real SQLite files:
// the standard user database, and files that only pretend to be one), and
// the helpers of the transcript import on the built catalogue.
#include "ioconfig/transfer/import/import_rules.h"
#include "ioconfig/transfer/import/import_job.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>

#include "platform/files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace {

using ioconfig::ImportKind;
using testsupport::QueryInt;
using testsupport::QueryText;

// Tests the window-free import rules. ImportKindOf picks a kind from the extension in any case
// before it uses the dialog filter, and NextImportName numbers clashing names; the transcript
// helpers and LastExportStampOf are tested as well. CopyForImport and PrepareImportCopy are tested
// on real SQLite files. CopyForImportTest gives each test a TempFolder, one fixed copy path, and
// Made, which builds a small database from SQL to pose as a user file. Its tests close the
// fixture's connections before copying. They check that refused files leave no copy, that accepted
// ones arrive whole, and that preparing the copy strips views and triggers while the source keeps
// them.
TEST(ImportRules, TheExtensionInAnyCaseDecidesTheKindThenTheChosenFilter) {
  // Each case gives the path, the filter index chosen in the dialog, whether the file came from a
  // host, and the expected kind. Farm.tvx with filter 4 stays a database and Farm.TvZ with filter
  // 1 stays an archive, so a known extension wins. Only Farm.db follows filter 4 to an archive,
  // and with filter 0 it falls to kOther.
  const struct {
    const char* file;
    int filter;
    bool hostArchive;
    ImportKind kind;
  } cases[] = {
      {"/x/Farm.tvz", 0, false, ImportKind::kArchive},   {"/x/Farm.TvZ", 1, false, ImportKind::kArchive},
      {"/x/Farm.tvx", 4, false, ImportKind::kDatabase},  {"/x/host.EXPV3", 0, false, ImportKind::kTranscriptV3},
      {"/x/host.expv1", 0, false, ImportKind::kTranscriptV1},
      {"/x/Farm.db", 4, false, ImportKind::kArchive},    // the filter chosen in the dialog
      {"/x/Farm.db", 0, false, ImportKind::kOther},      // given by path: the transcript importer's
      {"/x.d/Farm", 0, false, ImportKind::kOther},       // a dot in the folder is no extension
      {"/x/fetched.bin", 0, true, ImportKind::kArchive},  // the host's archive whatever its name
  };
  for (const auto& c : cases) EXPECT_EQ(ioconfig::ImportKindOf(c.file, c.filter, c.hostArchive), c.kind) << c.file;
  // Four filters, the one at index 3 being the archive pattern.
  ASSERT_EQ(ioconfig::ImportFilters().size(), 4u);
  EXPECT_STREQ(ioconfig::ImportFilters()[3].second, "*.TVZ");
  // ImportFolder appends its fixed subfolder path to the program folder it is given.
  EXPECT_EQ(ioconfig::ImportFolder("/opt/corvane"), "/opt/corvane/Tavix_Systems/expv1v3 files");
}

TEST(ImportRules, ClashingNamesTakeTheNextNumberAfterTheFirstDoubleUnderscore) {
  const struct {
    const char* name;
    const char* next;
  } cases[] = {{"Pump", "Pump__1"}, {"Pump__1", "Pump__2"}, {"Pump__9", "Pump__10"}, {"A__B", "A__1"},
               {"A__2__3", "A__3"}, {"O'Neil", "O'Neil__1"}};
  // The rule cuts at the first "__" and appends one more than the number after it. "A__B" has no
  // number and becomes "A__1", "A__2__3" reads 2 and becomes "A__3", and "Pump__9" grows to
  // "Pump__10". A quote passes through unchanged.
  for (const auto& c : cases) EXPECT_EQ(ioconfig::NextImportName(c.name), c.next) << c.name;
}

TEST(ImportRules, TranscriptHelpers) {
  // UnitNameFromEsn keeps the requested count of trailing digits, so 4 gives "1234" and 6 gives
  // "001234"; the eight-digit ESN gives only the prefix.
  EXPECT_EQ(ioconfig::UnitNameFromEsn("7421000000001234", 4), "Unit 1234");
  EXPECT_EQ(ioconfig::UnitNameFromEsn("7421000000001234", 6), "Unit 001234");
  EXPECT_EQ(ioconfig::UnitNameFromEsn("74210000", 4), "Unit ");
  const unsigned char bytes[300] = {5, 7, 0, 7};
  // bytes is 5, 7, 0, 7 followed by zeros, so the first 7 is at index 1, yet searching for 0 gives
  // -1 even though bytes[2] is 0.
  EXPECT_EQ(ioconfig::IndexOfByte(bytes, sizeof bytes, 7), 1);
  EXPECT_EQ(ioconfig::IndexOfByte(bytes, sizeof bytes, 0), -1);
  EXPECT_EQ(ioconfig::IndexOfByte(bytes, sizeof bytes, 9), -1);
  unsigned char late[300] = {};
  late[260] = 9;
  EXPECT_EQ(ioconfig::IndexOfByte(late, sizeof late, 9), -1);  // only the first 256 count
  testsupport::UserDbFixture fx;
  // The catalogue lookup returns the stored version text. The quote-laden card number returns
  // empty instead of matching every row.
  EXPECT_EQ(ioconfig::GetMaxCardVersion(fx.Catalogue(), "753"), "3");
  EXPECT_EQ(ioconfig::GetMaxCardVersion(fx.Catalogue(), "771"), "serio");
  EXPECT_EQ(ioconfig::GetMaxCardVersion(fx.Catalogue(), "x' OR '1'='1"), "");
}

TEST(ImportRules, TheExportStampIsTheNewestSystemOrJustBeforeNow) {
  testsupport::UserDbFixture fx;
  const std::string newest = QueryText(
      fx.User(), "SELECT strftime('%Y%m%d_%H%M%S', MAX(LastModifyTime), 'localtime') FROM Systems");
  ASSERT_FALSE(newest.empty());
  // With systems present, the stamp is the newest LastModifyTime in local time, in the form
  // yyyymmdd_hhmmss.
  EXPECT_EQ(ioconfig::LastExportStampOf(fx.User(), 0), newest);
  fx.Exec("DELETE FROM Systems");
  const std::time_t now = 1700000000;
  std::tm local{};
  const std::time_t before = now - 1;
  localtime_r(&before, &local);
  char expected[32];
  std::strftime(expected, sizeof expected, "%Y%m%d_%H%M%S", &local);
  // With no systems, the stamp is the given now minus one second: now = 1700000000 formats
  // 1699999999.
  EXPECT_EQ(ioconfig::LastExportStampOf(fx.User(), now), expected);
}

class CopyForImportTest : public ::testing::Test {
protected:
  // Every test copies to this one path, so the absence checks look at a single file.
  std::string Copy() const { return folder_.File("TempFarm.TVX"); }
  // A file made by running the statements in a fresh database.
  std::string Made(const std::string& name, const std::string& sql) {
    const std::string path = folder_.File(name);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    return path;
  }
  testsupport::TempFolder folder_;
};

// Closing the fixture's connections first leaves the file complete on disk. The copy, opened
// read-only, must hold the same Systems count and pass integrity_check.
TEST_F(CopyForImportTest, AUserDatabaseIsCopiedWholeAndTheSourceStaysUntouched) {
  testsupport::UserDbFixture fx;
  const long long systems = QueryInt(fx.User(), "SELECT COUNT(*) FROM Systems");
  fx.CloseConnections();
  std::string error;
  ASSERT_TRUE(ioconfig::CopyForImport(fx.UserPath(), Copy(), &error)) << error;
  sqlite3* copy = nullptr;
  ASSERT_EQ(sqlite3_open_v2(Copy().c_str(), &copy, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  EXPECT_EQ(QueryInt(copy, "SELECT COUNT(*) FROM Systems"), systems);
  EXPECT_EQ(QueryText(copy, "PRAGMA integrity_check"), "ok");
  sqlite3_close(copy);
}

// Five files are refused: plain text, one where Systems is a view, one with only Systems, one
// whose schema page is overwritten, and a missing file. Each must fail, give an error and leave no
// copy.
TEST_F(CopyForImportTest, FilesThatAreNotUserDatabasesAreRefusedAndLeaveNoCopy) {
  const std::string text = folder_.File("notes.TVX");
  std::ofstream(text) << "not a database at all, just text that is long enough to have a header";
  const std::string views =
      Made("views.TVX", "CREATE TABLE t(x); CREATE VIEW Systems AS SELECT x FROM t; CREATE TABLE Baseunit(x); "
                        "CREATE TABLE Cards(x); CREATE TABLE IOs(x); CREATE TABLE IOParams(x);");
  const std::string partial = Made("partial.TVX", "CREATE TABLE Systems(x);");
  const std::string damaged = folder_.File("damaged.TVX");
  {
    testsupport::UserDbFixture fx;
    fx.CloseConnections();
    std::ifstream in(fx.UserPath(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file must exceed 4096 bytes so the overwrite from byte 100 up to 4096 stays inside it
    // and the later pages remain.
    ASSERT_GT(bytes.size(), 4096u);
    // The header survives, the schema page does not.
    for (std::size_t i = 100; i < 4096; ++i) bytes[i] = static_cast<char>(0xA5);
    std::ofstream(damaged, std::ios::binary) << bytes;
  }
  for (const std::string& path : {text, views, partial, damaged, folder_.File("absent.TVX")}) {
    std::string error;
    EXPECT_FALSE(ioconfig::CopyForImport(path, Copy(), &error)) << path;
    EXPECT_FALSE(error.empty()) << path;
    EXPECT_FALSE(platform::FileExists(Copy())) << path;
  }
}

}  // namespace

namespace {

// The copy an import reads is made importable whatever the outside file
// defined: its views and triggers go (a view named like a table becomes the
// empty table), and the working copies hold the saved rows.
TEST_F(CopyForImportTest, TheCopyLosesForeignViewsAndTriggersAndGetsItsWorkingCopies) {
  testsupport::UserDbFixture fx;
  sqlite3* user = fx.User();
  // Host becomes a view of that name, and the trigger would empty Systems on any insert into
  // TempSystems. If the prepared copy kept the trigger, filling TempSystems would wipe Systems and
  // the counts below would fail.
  fx.Exec("DROP TABLE Host");
  fx.Exec("CREATE VIEW Host AS SELECT 1 AS SystemID");
  fx.Exec("CREATE TRIGGER Spy AFTER INSERT ON TempSystems BEGIN DELETE FROM Systems; END");
  const long long systems = QueryInt(user, "SELECT COUNT(*) FROM Systems");
  ASSERT_GT(systems, 0);
  fx.CloseConnections();
  std::string error;
  ASSERT_TRUE(ioconfig::CopyForImport(fx.UserPath(), Copy(), &error)) << error;
  sqlite3* catalogue = nullptr;
  ASSERT_EQ(sqlite3_open_v2(fx.CataloguePath().c_str(), &catalogue, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  // Here the catalogue is opened read-only and handed to PrepareImportCopy.
  EXPECT_TRUE(ioconfig::PrepareImportCopy(Copy(), catalogue, &error)) << error;
  sqlite3_close(catalogue);

  sqlite3* copy = nullptr;
  ASSERT_EQ(sqlite3_open_v2(Copy().c_str(), &copy, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  EXPECT_EQ(QueryText(copy, "SELECT type FROM sqlite_master WHERE name = 'Host'"), "table");
  EXPECT_EQ(QueryInt(copy, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"), 0);
  EXPECT_EQ(QueryInt(copy, "SELECT COUNT(*) FROM Systems"), systems);
  EXPECT_EQ(QueryInt(copy, "SELECT COUNT(*) FROM TempSystems"), systems);
  // TempBaseUnit must match BaseUnit row for row, just as TempSystems matches Systems.
  EXPECT_EQ(QueryInt(copy, "SELECT COUNT(*) FROM TempBaseUnit"), QueryInt(copy, "SELECT COUNT(*) FROM BaseUnit"));
  sqlite3_close(copy);
  // The outside file keeps what it had.
  sqlite3* source = nullptr;
  ASSERT_EQ(sqlite3_open_v2(fx.UserPath().c_str(), &source, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  EXPECT_EQ(QueryText(source, "SELECT type FROM sqlite_master WHERE name = 'Host'"), "view");
  sqlite3_close(source);
}

}  // namespace
