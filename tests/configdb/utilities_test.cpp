/*
 * Checks the configdb helpers: number and text formatting with strict parsing, ESN validation
 * against a small unit catalogue, numbered value lists, one-row lookups over working-copy tables,
 * time stamps and time zones, a stopwatch with timer retry, and file helpers. The database tests
 * build in-memory SQLite databases in their fixtures. Time tests set TZ per case and unset it
 * afterwards. Tests that read the clock inject a FakeClock through ScopedClock, so results don't
 * depend on the real time. Value lists are kept outside any object, so their test frees them at
 * start and end.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

#include "configdb/lookups/esn.h"
#include "configdb/utilities/file_utils.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "configdb/utilities/time_utils.h"
#include "configdb/utilities/value_list.h"
#include "platform/files.h"
#include "platform/process.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_folder.h"

using namespace configdb;

namespace {

// Values are rounded to the given decimals: 0.005 gives "0.01" and 123456.789 gives "123456.79".
// -0.001 rounds to "0.00" with no minus sign, and 1e20 is written out in full, not as an exponent.
TEST(TextUtils, DoubleToStr) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {0.25, 2, "0.25"}, {-1.5, 3, "-1.500"}, {12, 2, "12.00"},   {0.005, 2, "0.01"},
      {-0.25, 2, "-0.25"}, {-0.001, 2, "0.00"}, {123456.789, 2, "123456.79"}, {1e20, 2, "100000000000000000000.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(DoubleToStr(c.value, c.decimals), c.text) << c.value;
}

// IsNumericText only checks characters: "" and "-" pass, and with the point flag so does "1.2.3".
// ParseIntStrict also needs a whole number in int range, so those fail, while "007" gives 7 and
// "99999999999" is refused.
TEST(TextUtils, IsNumericTextAndStrictParse) {
  struct Case {
    const char* text;
    bool point;
    bool numeric;
    bool parses;
    int value;
  } cases[] = {
      {"", false, true, false, 0},     {"-", false, true, false, 0},    {"1.2.3", true, true, false, 0},
      {"1.2", false, false, false, 0}, {"12a", false, false, false, 0}, {"-42", false, true, true, -42},
      {"007", false, true, true, 7},   {"4-2", false, false, false, 0}, {"99999999999", false, true, false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsNumericText(c.text, c.point), c.numeric) << c.text;
    // Preset so that a successful parse is seen to overwrite it; after a failed parse the value
    // isn't checked.
    int value = 12345;
    EXPECT_EQ(ParseIntStrict(c.text, value), c.parses) << c.text;
    if (c.parses) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  // The lowest int is spelled this way because the literal 2147483648 doesn't fit in an int.
  EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
  // Every single quote is doubled.
  EXPECT_EQ(SqlQuote("O'Brien's"), "O''Brien''s");
}

class CatalogueFixture : public ::testing::Test {
protected:
  void SetUp() override {
    sqlite3_open(":memory:", &db_);
    ASSERT_EQ(SqlExec(db_, "CREATE TABLE BaseUnit (UnitType TEXT, ESNLength INTEGER)", 1), 0);
    ASSERT_EQ(SqlExec(db_, "INSERT INTO BaseUnit VALUES ('742', 16), ('797', 8)", 2), 0);
  }
  void TearDown() override { sqlite3_close(db_); }
  sqlite3* db_ = nullptr;
};

// The unit type is read from the first three characters, so "74" is reported as type "74 ".
// Results are 1 for valid, 0 for invalid with a message, and 2 for a suggested fix when options is
// 2. "7970123" gets a zero added after the type ("79700123"). "797001234" loses one ("79701234").
// "797012345" has no zero there to drop and stays invalid.
TEST_F(CatalogueFixture, ValidateEsn) {
  struct Case {
    const char* esn;
    int options;
    int result;
    const char* message;
  } cases[] = {
      {"74", 0, 0, "Invalid ESN: 74 , units of type '74 ' are not supported."},
      {"999123", 0, 0, "Invalid ESN: 999123, units of type '999' are not supported."},
      {"7970A123", 0, 0, "Invalid ESN: 7970A123, contains invalid characters."},
      {"79701234", 0, 1, ""},
      {"7420000000039999", 0, 1, ""},
      {"7420000000040000", 0, 0, "Invalid ESN: 7420000000040000, '742' ESNs above 39999 are not supported in this version."},
      {"7970123", 0, 0, "Invalid ESN: 7970123, ESN should be 8 digits."},
      {"7970123", 2, 2, "Detected possible missing digit:\n\nUse 79700123 instead?"},
      {"797001234", 2, 2, "Detected possible extra digit:\n\nUse 79701234 instead?"},
      {"797012345", 2, 0, "Invalid ESN: 797012345, ESN should be 8 digits."},
      {"742000000001234", 2, 2, "Detected possible missing digit:\n\nUse 7420000000001234 instead?"},
      {"74200000000012345", 2, 2, "Detected possible extra digit:\n\nUse 7420000000012345 instead?"},
      {"7' OR '1'='1", 0, 0, "Invalid ESN: 7' OR '1'='1, units of type '7' ' are not supported."},
  };
  for (const auto& c : cases) {
    // Set so that a valid ESN is seen to clear the message to "".
    CString message = "unchanged";
    EXPECT_EQ(ValidateEsn(c.esn, message, db_, c.options), c.result) << c.esn;
    EXPECT_EQ(message, c.message) << c.esn;
  }
}

TEST(ValueLists, FindOrAddFindAndGrowth) {
  // Lists are numbered, not owned by this test, so free them first to start from a known state.
  FreeValueLists();
  EXPECT_EQ(StringListOp(0, "abc", kValueListFindOrAdd), 0);  // never initialised: an integer list
  EXPECT_EQ(ValueListOp(1, kValueListInit, kValueListTexts, 10, ""), 10);
  // FindOrAdd returns the item's 1-based position; Find returns 0 when the item is absent.
  EXPECT_EQ(StringListOp(1, "ABC", kValueListFindOrAdd), 1);
  EXPECT_EQ(StringListOp(1, "abc", kValueListFindOrAdd), 2);  // case-sensitive
  EXPECT_EQ(StringListOp(1, "ABC", kValueListFindOrAdd), 1);  // already there
  EXPECT_EQ(StringListOp(1, "zzz", kValueListFind), 0);
  EXPECT_EQ(IntListOp(1, 5, kValueListFindOrAdd, 0), 0);      // kinds differ
  EXPECT_EQ(ValueListOp(3, kValueListFindOrAdd, 0, 1, ""), 0);  // no such list

  EXPECT_EQ(IntListOp(2, 256, kValueListInit, kValueListInts), 256);
  // The first chunk holds exactly the 256 asked for at Init.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(IntListOp(2, 1000 + i, kValueListFindOrAdd, 0), i + 1);
  EXPECT_EQ(ValueListChunkCount(2), 1);
  EXPECT_EQ(IntListOp(2, 5000, kValueListFindOrAdd, 0), 257);
  EXPECT_EQ(ValueListChunkCount(2), 2);
  EXPECT_EQ(ValueListChunkCapacity(2, 1), 256);
  for (int i = 1; i < 256; ++i) ASSERT_EQ(IntListOp(2, 5000 + i, kValueListFindOrAdd, 0), 257 + i);
  EXPECT_EQ(IntListOp(2, 9999, kValueListFindOrAdd, 0), 513);
  EXPECT_EQ(ValueListChunkCapacity(2, 2), 384);
  // 5000 was item 257 and 5000+i is item 257+i, so 5100 is item 357.
  EXPECT_EQ(IntListOp(2, 5100, kValueListFind, 0), 357);
  EXPECT_EQ(IntListOp(0, 7, kValueListFindOrAdd, 0), 1);  // the uninitialised list takes integers
  FreeValueLists();
  EXPECT_EQ(ValueListChunkCount(2), 0);
}

class WorkingCopyFixture : public ::testing::Test {
protected:
  void SetUp() override {
    sqlite3_open(":memory:", &db_);
    const char* schema[] = {
        "ATTACH ':memory:' AS MemDB",
        "CREATE TABLE TempSystems (SystemID INTEGER, SystemName TEXT, SystemTypeID INTEGER, LastModifyTime TEXT)",
        "CREATE TABLE Systems (SystemID INTEGER, SystemName TEXT, LastModifyTime TEXT)",
        ("CREATE TABLE TempBaseUnit (UnitID INTEGER, SystemID INTEGER, UnitType TEXT, ESN TEXT, Description TEXT, "
         "Version TEXT, FirmwareName TEXT, FirmwareVersion TEXT, W2sID INTEGER, IsHost INTEGER)"),
        "CREATE TABLE TempCards (UnitID INTEGER, CardNumber INTEGER, CardType TEXT)",
        "INSERT INTO TempSystems VALUES (1, 'Radio North', 1, '2024-01-31 17:45:02'), (2, 'Wire''s', 2, NULL)",
        "INSERT INTO Systems VALUES (1, 'Radio North', '2024-01-31 17:45:02'), (2, 'Wire''s', '2024-02-01 08:00:00')",
        "INSERT INTO TempBaseUnit VALUES (10, 1, '742', '7420000000001234', 'Base', 'v2', 'FW', '2.75', NULL, 1)",
        "INSERT INTO TempBaseUnit VALUES (11, 1, '742', '7420000000001235', 'Pump', 'v2', '', '', NULL, 0)",
        "INSERT INTO TempBaseUnit VALUES (20, 2, '797', '79700001', 'Valve A', 'v1', 'W', '1.0', 5, 0)",
        "INSERT INTO TempBaseUnit VALUES (21, 2, '797', '79700002', 'Valve B', 'v1', 'W', '1.0', 42, 0)",
        "INSERT INTO TempBaseUnit VALUES (22, 2, '797', '79700003', 'Valve C', 'v1', 'W', '1.0', 123, 0)",
        "INSERT INTO TempCards VALUES (10, 1, '764'), (11, 1, '765')",
    };
    for (const char* sql : schema) ASSERT_EQ(SqlExec(db_, sql, 1), 0) << sql;
  }
  void TearDown() override { sqlite3_close(db_); }
  sqlite3* db_ = nullptr;
};

TEST_F(WorkingCopyFixture, OneLineLookups) {
  EXPECT_EQ(GetSystemId(db_, "Wire's"), 2);
  EXPECT_EQ(GetSystemId(db_, "Nowhere"), 0);
  EXPECT_EQ(GetMaxSystemId(db_), 2);
  EXPECT_EQ(GetUnitSystemId(db_, 21), 2);
  EXPECT_EQ(GetSystemName(db_, 1), "Radio North");
  EXPECT_EQ(GetSystemTypeId(db_, 2), kSystemTypeTwoWire);
  EXPECT_EQ(GetUnitType(db_, 20), "797");
  EXPECT_EQ(GetUnitDescription(db_, 11), "Pump");
  EXPECT_TRUE(IsHostUnit(db_, 10));
  EXPECT_FALSE(IsHostUnit(db_, 11));
  EXPECT_FALSE(IsHostUnit(db_, 999));
  EXPECT_TRUE(SystemHasBaseUnit(db_, 1));
  // System 2 has units, but none with IsHost set.
  EXPECT_FALSE(SystemHasBaseUnit(db_, 2));
  EXPECT_EQ(TouchSystemModified(db_, 2), 0);
  // System 2 started with a NULL time, so any text here was written by the touch.
  EXPECT_NE(SqlQueryText(db_, "SELECT LastModifyTime FROM TempSystems WHERE SystemID = 2", 1), "");
  // The stamp is YYYYMMDD_HHMMSS: 8 + 1 + 6 = 15 characters.
  EXPECT_EQ(GetLatestModifyStamp(db_).GetLength(), 15);
  // With TZ at UTC, the stored clock time comes back unchanged in the file stamp.
  setenv("TZ", "UTC", 1);
  EXPECT_EQ(GetSystemModifyStamp(db_, "Radio North"), "20240131_174502");
  unsetenv("TZ");
  EXPECT_EQ(GetSystemModifyStamp(db_, "Nowhere"), "");
}

TEST_F(WorkingCopyFixture, UnitLabels) {
  // Two-wire units show their W2sID padded to three places with underscores: 5 is "__5", 42 is
  // "_42" and 123 is "123".
  EXPECT_EQ(GetUnitLabel(db_, 10), "Unit 7420000000001234    Base");
  EXPECT_EQ(GetUnitLabel(db_, 11), "Unit 7420000000001235     (Part Defined)    Pump");
  EXPECT_EQ(GetUnitLabel(db_, 20), "Unit 79700001    ( __5 ) Valve A");
  EXPECT_EQ(GetUnitLabel(db_, 21), "Unit 79700002    ( _42 ) Valve B");
  EXPECT_EQ(GetUnitLabel(db_, 22), "Unit 79700003    ( 123 ) Valve C");
}

TEST_F(WorkingCopyFixture, FreeTwoWireIds) {
  ASSERT_EQ(SqlExec(db_, "DELETE FROM TempBaseUnit WHERE SystemID = 2", 1), 0);
  for (int id : {1, 2, 4})
    ASSERT_EQ(SqlExec(db_, ("INSERT INTO TempBaseUnit (UnitID, SystemID, W2sID) VALUES (" + std::to_string(100 + id) +
                            ", 2, " + std::to_string(id) + ")").c_str(), 1), 0);
  // Ids 1, 2 and 4 are taken, so the lowest free one is 3.
  EXPECT_EQ(GetFreeW2sId(db_, 2), 3);
  EXPECT_EQ(GetFreeW2sId(db_, 1), 1);  // radio units carry no id
  // Fills ids 1 to 255 for system 2; with all of them taken the answer is 0.
  ASSERT_EQ(SqlExec(db_, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 255) "
                         "INSERT INTO TempBaseUnit (UnitID, SystemID, W2sID) SELECT 1000 + i, 2, i FROM n",
                    1), 0);
  EXPECT_EQ(GetFreeW2sId(db_, 2), 0);
}

// The clock time written in a stamp, read as if it were UTC, in every zone;
// `date -u` is the independent reference.
TEST(TimeUtils, ParseTimestampIgnoresTheZone) {
  const auto reference = [](const char* text) {
    // Runs date with a 5-second limit and reads its output as seconds since the epoch.
    auto run = platform::RunProcess({"date", "-u", "-d", text, "+%s"}, "", 5000);
    return std::stoll(run.out);
  };
  const struct {
    const char* sql;
    const char* file;
  } stamps[] = {{"2000-01-01 00:00:00", "20000101_000000"}, {"2024-07-14 02:30:00", "20240714_023000"},
                {"2026-10-04 02:30:00", "20261004_023000"}, {"2026-03-08 02:30:00", "20260308_023000"}};
  for (const char* zone : {"UTC", "Australia/Sydney", "America/New_York"}) {
    setenv("TZ", zone, 1);
    for (const auto& s : stamps) {
      const long long expected = reference(s.sql);
      EXPECT_EQ(ParseTimestamp(s.sql, kStampSql), expected) << zone << " " << s.sql;
      EXPECT_EQ(ParseTimestamp(s.file, kStampFile), expected) << zone << " " << s.file;
    }
  }
  unsetenv("TZ");
  EXPECT_EQ(ParseTimestamp("", kStampSql), 0);
  // A date with no time reads as midnight UTC.
  EXPECT_EQ(ParseTimestamp("2000-01-01", kStampSql), 946684800);
}

TEST(TimeUtils, TimeZoneInfoFromTheInjectedClock) {
  testsupport::FakeClock clock;
  testsupport::ScopedClock use(clock);
  clock.SetNow(1768435200);  // 2026-01-15 00:00 UTC: summer in Sydney, winter in New York
  struct Case {
    const char* zone;
    int offset, shift, flags;
  } cases[] = {{"UTC", 0, 0, 0}, {"Australia/Sydney", 36000, 3600, 0x4000}, {"America/New_York", -18000, 0, 0x4000}};
  for (const auto& c : cases) {
    setenv("TZ", c.zone, 1);
    TimeZoneInfo info;
    // The flags are 0 for UTC and 0x4000 for both zones that use daylight saving. The offsets are
    // standard seconds east of UTC. The shift is the one in force at the clock's now: an hour in
    // the Sydney summer, none in the New York winter.
    EXPECT_EQ(GetTimeZoneInfo(info), c.flags) << c.zone;
    EXPECT_EQ(info.now, 1768435200);
    EXPECT_EQ(info.standardOffset, c.offset) << c.zone;
    EXPECT_EQ(info.daylightShift, c.shift) << c.zone;
  }
  unsetenv("TZ");
}

TEST(TimeUtils, StopwatchAndTimerRetry) {
  testsupport::FakeClock clock;
  testsupport::ScopedClock use(clock);
  StopwatchInit();
  Stopwatch watch;
  StopwatchStart(watch);
  clock.Advance(1500);
  // Advance takes milliseconds: 1500 ms is 1,500,000 µs. A lap restarts the watch, so the next lap
  // with no time passed is 0.
  EXPECT_EQ(StopwatchLapUs(watch), 1500000u);
  EXPECT_EQ(StopwatchLapUs(watch), 0u);

  std::set<unsigned> refused = {1, 30};
  std::vector<unsigned> asked;
  auto request = [&](unsigned id, unsigned) {
    asked.push_back(id);
    return !refused.count(id);
  };
  // Ids step by 29 from the first one asked: 1 is refused, then 30, then 59 is accepted and
  // returned.
  EXPECT_EQ(StartTimer(request, 1, 100), 59u);
  EXPECT_EQ(asked, (std::vector<unsigned>{1, 30, 59}));
  EXPECT_EQ(StartTimer([](unsigned, unsigned) { return false; }, 2, 500), 0u);  // gives up
}

TEST(FileUtils, BigEndianFieldsAndFolders) {
  testsupport::TempFolder dir;
  const std::string path = dir.File("fields.bin");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(WriteU32BE(0x89ABCDEFu, f));
  std::fclose(f);
  // The high byte is written first.
  EXPECT_EQ(testsupport::ReadFileText(path), "\x89\xAB\xCD\xEF");
  f = std::fopen(path.c_str(), "rb");
  uint32_t value = 0;
  EXPECT_TRUE(ReadU32BE(f, value));
  EXPECT_EQ(value, 0x89ABCDEFu);
  // A second read finds end of file and fails.
  EXPECT_FALSE(ReadU32BE(f, value));
  std::fclose(f);

  CString name = "a<b>c:d\"e/f\\g|h?i*j";
  MakeFileNameSafe(name);
  EXPECT_EQ(name, "a_b_c_d_e_f_g_h_i_j");
  EXPECT_FALSE(DeleteFileQuiet(dir.File("missing"), 1));

  // A freshly written "_TEMP" folder replaces the old one.
  const std::string base = dir.File("Sys_v2"), temp = dir.File("Sys_v2_TEMP");
  platform::CreateFolder(base);
  platform::CreateFolder(temp);
  platform::WriteFileAtomic(base + "/old.tavix", "old");
  platform::WriteFileAtomic(temp + "/new.tavix", "new");
  platform::SetReadOnly(base, true);
  // The "_TEMP" suffix is taken off to find the target. The read-only old folder and its files are
  // gone, and the temp folder's contents take its place under the plain name. A name without the
  // suffix comes back unchanged.
  EXPECT_EQ(ReplaceWithTempFolder(temp.c_str()), base);
  EXPECT_FALSE(platform::FolderExists(temp));
  EXPECT_FALSE(platform::FileExists(base + "/old.tavix"));
  EXPECT_EQ(testsupport::ReadFileText(base + "/new.tavix"), "new");
  EXPECT_EQ(ReplaceWithTempFolder("plain"), "plain");

  platform::CreateFolder(base + "/sub");
  platform::WriteFileAtomic(base + "/a", "1");
  EXPECT_EQ(DeleteFilesInFolder(base.c_str()), 0);
  // Only files are deleted, not subfolders; a missing folder gives -1.
  EXPECT_TRUE(platform::FolderExists(base + "/sub"));
  EXPECT_EQ(DeleteFilesInFolder(dir.File("nope").c_str()), -1);
}

}  // namespace
