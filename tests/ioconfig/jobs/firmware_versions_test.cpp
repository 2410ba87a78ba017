/*
 * Tests the catalogue lookup of a firmware's lowest and highest release and the filling of missing
 * unit firmware versions from it. SetUp adds a firmware with releases "10.00" and "9.99" to the
 * catalogue file, builds a one-system working copy and keeps the id of its first unit that is
 * neither base nor host. Each fill case goes through VersionAfterFill, which writes a firmware
 * name and stored version onto that unit, runs FillMissingFirmwareVersions for the whole system
 * and reads the unit's version back.
 */
#include "ioconfig/jobs/firmware_versions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "tests/support/userdb/query.h"
#include "tests/support/userdb/system_fixture_builder.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace {

using testsupport::QueryText;

// A catalogue copy with one more firmware whose releases sort differently
// as text ("10.00" below "9.99") and as versions.
class FirmwareVersions : public ::testing::Test {
protected:
  void SetUp() override {
    sqlite3* cat = nullptr;
    // The catalogue file is opened on its own connection, so the extra releases are in the file
    // before any lookup reads it.
    ASSERT_EQ(sqlite3_open(fx_.CataloguePath().c_str(), &cat), SQLITE_OK);
    const int rc = sqlite3_exec(cat,
                                "INSERT INTO Firmwares (FirmwareID, Name, Version) VALUES (900, 'TavixTest', '10.00'), "
                                "(900, 'TavixTest', '9.99')",
                                nullptr, nullptr, nullptr);
    // The connection is closed before the result is checked, because a failing ASSERT returns at
    // once and would leave it open.
    sqlite3_close(cat);
    ASSERT_EQ(rc, SQLITE_OK);
    testsupport::userdb::SystemShape shape;
    shape.name = "Plant";
    system_ = testsupport::userdb::AddSystem(fx_.User(), fx_.Catalogue(), shape);
    ASSERT_GT(system_, 0);
    // The id is kept as text because every query below splices it straight into SQL.
    unit_ = QueryText(fx_.User(), "SELECT UnitID FROM TempBaseUnit WHERE SystemID = " + std::to_string(system_) +
                                      " AND IsBase = 0 AND IsHost = 0 ORDER BY UnitID LIMIT 1");
  }
  std::string VersionAfterFill(const std::string& firmware, const char* stored) {
    // A null stored version writes SQL NULL; any other value, even "", is written as a quoted
    // literal.
    fx_.Exec("UPDATE TempBaseUnit SET FirmwareName = '" + firmware + "', FirmwareVersion = " +
             (stored ? "'" + std::string(stored) + "'" : std::string("NULL")) + " WHERE UnitID = " + unit_);
    EXPECT_EQ(ioconfig::FillMissingFirmwareVersions(fx_.User(), system_), 0);
    // IFNULL turns a NULL into the text 'NULL', so a NULL result reads differently from an empty
    // one.
    return QueryText(fx_.User(), "SELECT IFNULL(FirmwareVersion, 'NULL') FROM TempBaseUnit WHERE UnitID = " + unit_);
  }
  testsupport::UserDbFixture fx_;
  int system_ = 0;
  std::string unit_;
};

TEST_F(FirmwareVersions, BoundsCompareAsVersions) {
  EXPECT_EQ(ioconfig::FirmwareVersionBound(fx_.Catalogue(), "TavixTest", true), "10.00");
  EXPECT_EQ(ioconfig::FirmwareVersionBound(fx_.Catalogue(), "TavixTest", false), "9.99");
  // The table can be named, so the same lookup works through the user database with the catalogue
  // attached as SysDB.
  EXPECT_EQ(ioconfig::FirmwareVersionBound(fx_.User(), "TavixTest", false, "SysDB.Firmwares"), "9.99");
  EXPECT_EQ(ioconfig::FirmwareVersionBound(fx_.Catalogue(), "TavixRemote", false), "2.51");
  // A firmware the catalogue does not list gives an empty bound rather than an error.
  EXPECT_EQ(ioconfig::FirmwareVersionBound(fx_.Catalogue(), "NoSuchFirmware", true), "");
}

// Empty or placeholder versions (below "0.1" byte by byte) take the lowest
// release; "0.1" itself, real versions and unknown firmware stay.
TEST_F(FirmwareVersions, PlaceholdersTakeTheLowestRelease) {
  const struct {
    const char* firmware;
    const char* stored;
    const char* expected;
  } cases[] = {
      {"TavixTest", "0.05", "9.99"},     {"TavixTest", "", "9.99"},        {"TavixTest", nullptr, "9.99"},
      {"TavixTest", "0.00", "9.99"},     {"TavixTest", "0.1", "0.1"},      {"TavixTest", "10.00", "10.00"},
      {"TavixRemote", "0.05", "2.51"},   {"TavixOther", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VersionAfterFill(c.firmware, c.stored), c.expected)
        << c.firmware << " " << (c.stored ? c.stored : "NULL");
  }
  // A unit without a platform type is left for the user to define.
  fx_.Exec("UPDATE TempCards SET CardType = '' WHERE CardNumber = 1 AND UnitID = " + unit_);
  EXPECT_EQ(VersionAfterFill("TavixTest", ""), "");
}

}  // namespace
