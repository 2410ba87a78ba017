// The catalogue lookups of the structural edits, on the built catalogue image
// and a working copy made in it for the two working-copy lookups.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "configdb/lookups/catalogue_lookups.h"
#include "platform/files.h"
#include "resources/catalogue/catalogue_image.h"
#include "tests/support/temp_folder.h"

namespace {

// Each test gets its own writable copy of the built catalogue image in a fresh temp folder, so the
// tables one test adds never reach another test.
class CatalogueLookups : public ::testing::Test {
protected:
  // The image bytes are written atomically and then opened read-write without SQLITE_OPEN_CREATE,
  // so a failed write makes the open fail instead of yielding an empty database; a failed ASSERT
  // here stops the test before its body runs.
  void SetUp() override {
    const std::string path = folder_.File("catalogue.db");
    ASSERT_TRUE(platform::WriteFileAtomic(path, std::string(resources::CatalogueImage())));
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  }
  // sqlite3_close_v2 is a harmless no-op on a null handle, so teardown is fine even when the open
  // in SetUp failed.
  void TearDown() override { sqlite3_close_v2(db_); }

  testsupport::TempFolder folder_;
  sqlite3* db_ = nullptr;
};

TEST_F(CatalogueLookups, VersionsOfCardsPlatformsAndUnitTypes) {
  // Cards first, then platforms, then unit types; the newest of each.
  EXPECT_EQ(configdb::GetLatestCatalogueVersion(db_, "758"), "4");
  EXPECT_EQ(configdb::GetLatestCatalogueVersion(db_, "771"), "serio");
  EXPECT_EQ(configdb::GetLatestCatalogueVersion(db_, "753"), "3");
  EXPECT_EQ(configdb::GetLatestCatalogueVersion(db_, "742"), "0");
  // An id that is neither a card, a platform nor a unit type gives an empty string, not an error.
  EXPECT_EQ(configdb::GetLatestCatalogueVersion(db_, "999"), "");
  // A type is bound: quotes are part of the value, not of the statement.
  EXPECT_EQ(configdb::GetLatestCatalogueVersion(db_, "753' OR '1'='1"), "");
}

TEST_F(CatalogueLookups, PlatformOfFirmwareAndWhatIsAPlatform) {
  EXPECT_EQ(configdb::GetPlatformVersionForFirmware(db_, "TavixRemote", "2.80", "753"), "2");
  EXPECT_EQ(configdb::GetPlatformVersionForFirmware(db_, "TavixRemoteTot", "2.80", "753"), "3");
  // A firmware version with no entry gives an empty string.
  EXPECT_EQ(configdb::GetPlatformVersionForFirmware(db_, "TavixRemote", "9.99", "753"), "");
  EXPECT_TRUE(configdb::GetLatestPlatformFactoryId(db_, "753"));
  EXPECT_TRUE(configdb::GetLatestPlatformFactoryId(db_, "764"));
  // The result is used here only as a yes/no: "758", which resolves as a card above, is not a
  // platform.
  EXPECT_FALSE(configdb::GetLatestPlatformFactoryId(db_, "758"));
  // The prefix is compared as a whole string, and its length differs by unit type: eleven
  // characters for "742", four for "797".
  EXPECT_EQ(configdb::GetEsnPrefixForUnitType(db_, "742"), "74210000000");
  EXPECT_EQ(configdb::GetEsnPrefixForUnitType(db_, "797"), "7970");
  EXPECT_EQ(configdb::GetEsnPrefixForUnitType(db_, "000"), "");
}

TEST_F(CatalogueLookups, CardVersionAndUnitFirmwareFromTheWorkingCopy) {
  // The two working-copy tables are made by hand with only the columns the lookups read; unit 4
  // has NULL firmware columns to cover null handling.
  ASSERT_EQ(sqlite3_exec(db_,
                         "CREATE TABLE TempCards (CardID INTEGER, UnitID INTEGER, Version CHAR(10));"
                         "CREATE TABLE TempBaseUnit (UnitID INTEGER, FirmwareName CHAR(20), FirmwareVersion CHAR(10));"
                         "INSERT INTO TempCards VALUES (7, 3, '2');"
                         "INSERT INTO TempBaseUnit VALUES (3, 'TavixRemote', '2.80'), (4, NULL, NULL);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(configdb::GetCardVersion(db_, 7), "2");
  EXPECT_EQ(configdb::GetCardVersion(db_, 8), "");
  // The outputs are preset so the test can see whether a miss writes to them.
  CString name = "untouched", version = "untouched";
  EXPECT_FALSE(configdb::GetUnitFirmware(db_, 5, name, version));
  EXPECT_EQ(name, "untouched");
  EXPECT_TRUE(configdb::GetUnitFirmware(db_, 3, name, version));
  EXPECT_EQ(name, "TavixRemote");
  EXPECT_EQ(version, "2.80");
  // A row whose columns are NULL still counts as found, and a NULL name reads back as an empty
  // string.
  EXPECT_TRUE(configdb::GetUnitFirmware(db_, 4, name, version));
  EXPECT_EQ(name, "");
}

}  // namespace
