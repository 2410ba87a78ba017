// Database services of the main program over real SQLite files.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "configdb/connections/country_table.h"
#include "configdb/connections/db_connections.h"
#include "configdb/connections/main_services.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace configdb;

// Each test starts from a user database that holds only an empty Systems table, built by SQLite
// directly rather than by the code under test. The services therefore see exactly the rows each
// test inserts through Exec.
class MainServices : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("CORVANE_HOME", temp_.Path().c_str(), 1);
    sqlite3* db = nullptr;
    // CORVANE_HOME is set first, so the services look for the user database in the same temporary
    // folder where this file is created.
    ASSERT_EQ(sqlite3_open(temp_.File(kUserDatabaseFileName).c_str(), &db), SQLITE_OK);
    // The return code is not checked here. A missing table surfaces later as a failed insert in
    // Exec or a refused service call.
    sqlite3_exec(db,
                 "CREATE TABLE Systems (ID INTEGER PRIMARY KEY, SystemID INTEGER, SystemName TEXT, "
                 "LastModifyTime DATETIME, Description TEXT, LastProgSysName TEXT, LastProgSysLMT TEXT, "
                 "LastProgDateTime DATETIME, LastProgHostESN TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The connection set is pointed at the same folder, so its databases resolve to the files this
    // fixture creates.
    set_.programFolder = temp_.Path();
  }
  void TearDown() override { unsetenv("CORVANE_HOME"); }
  // Each call opens its own connection and closes it before returning, so the services under test
  // never meet a handle this fixture still holds. A failing statement is printed with the
  // assertion.
  void Exec(const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(temp_.File(kUserDatabaseFileName).c_str(), &db);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  }
  testsupport::TempFolder temp_;
  DbConnectionSet set_;
};

// One Systems row named Farm. Recording against it succeeds with 0, and a name with no row gives
// -1. The ESN holds a quote so that it must be bound as a value to be stored intact.
TEST_F(MainServices, RecordLastProgrammedBindsDeviceValues) {
  Exec("INSERT INTO Systems (SystemID, SystemName) VALUES (1, 'Farm')");
  EXPECT_EQ(RecordLastProgrammed(set_, "07'69", "Farm", "20240101_101010"), 0);
  EXPECT_EQ(RecordLastProgrammed(set_, "x", "Nobody", "s"), -1);
  LastProgrammedQuery q{"Farm", "20240101_101010", "07'69", "", ""};
  const int r = FindLastProgrammedSystem(set_, q);
  ASSERT_GE(r, 0);
  // Name row: at S both ways, named N, ESN equal, SystemName N.
  EXPECT_EQ(r & 0xFF, 0x01 | 0x02 | 0x04 | 0x08 | 0x40 | ((r & 0x30)));
  EXPECT_EQ(q.versionStamp, "Farm");
}

// Rows A and B share the queried stamp 20240101_000000. That gives two matches and sets bit 24.
// Row C carries the later 2025 stamp.
TEST_F(MainServices, FindLastProgrammedCases) {
  Exec("INSERT INTO Systems (SystemID, SystemName, Description, LastProgSysName, LastProgSysLMT, LastProgHostESN) "
       "VALUES (1, 'A', 'Active', 'A', '20240101_000000', 'E1'),"
       "(2, 'B', '', 'A', '20240101_000000', 'E1'),"
       "(3, 'C', '', 'A', '20250101_000000', '')");
  LastProgrammedQuery q{"A", "20240101_000000", "", "", ""};
  const int r = FindLastProgrammedSystem(set_, q);
  ASSERT_GE(r, 0);
  EXPECT_TRUE(r & (1 << 24)) << "two rows equal S";
  // The query's ESN is empty, so no ESN comparison is made even though rows A and B store E1.
  EXPECT_EQ(r & 0x08, 0) << "no ESN compared";
  // The name row carries S, so the candidate is the newest row (C).
  EXPECT_EQ(q.versionStamp, "C");
  EXPECT_EQ(q.programmedStamp, "A");

  // A name that matches no row returns 0 and clears the query's name and version stamp.
  LastProgrammedQuery none{"Z", "", "", "T", ""};
  EXPECT_EQ(FindLastProgrammedSystem(set_, none), 0);
  EXPECT_EQ(none.name, "");
  EXPECT_EQ(none.versionStamp, "");
}

TEST_F(MainServices, CountrySchemesFromTheCatalogue) {
  CountrySchemeResult out;
  // An empty clause with a limit of 0 still reports the largest country and radio scheme ids.
  EXPECT_EQ(LoadCountrySchemes(set_, "", {}, 0, out), 0);
  EXPECT_GT(out.maxCountrySchemeId, 0);
  EXPECT_GT(out.maxRadioSchemeId, 0);
  // The country name is passed as a bound parameter. Its quote and OR are compared as text, so no
  // row matches.
  const int n = LoadCountrySchemes(set_, "WHERE CountryName = ? ORDER BY CountrySchemeID DESC",
                                   {CString("Australia' OR '1'='1")}, 1, out);
  EXPECT_EQ(n, 0) << "a quote in the locale's country name is only a value";
  const int all = LoadCountrySchemes(set_, "ORDER BY CountrySchemeID", {}, 1000, out);
  EXPECT_GT(all, 0);
  // With a limit of 1000 the count is checked against the largest id reported by the first call.
  EXPECT_LE(all, out.maxCountrySchemeId + 1);
}

TEST_F(MainServices, TheCountriesComeFromTheCataloguesSchemes) {
  const std::vector<CountryTerritory> countries = LoadCountryTerritories(set_);
  std::vector<std::string> seen;
  for (const CountryTerritory& c : countries) {
    seen.push_back(c.territory.str() + "=" + std::to_string(c.phone) + " " + c.name.str());
    EXPECT_GT(c.phone, 0);
  }
  // The schemes without a country (the unlimited, CE and FCC rows) are left out.
  EXPECT_EQ(seen, (std::vector<std::string>{"AU=61 Australia", "GB=44 United Kingdom", "IL=972 Israel",
                                            "US=1 United States of America", "CA=1 Canada"}));
  // The service opens the catalogue for its own query and closes it before returning.
  EXPECT_EQ(set_.Catalogue(), nullptr) << "the catalogue is closed again";
}

TEST_F(MainServices, EveryWayOutOfAServiceClosesWhatItOpened) {
  CountrySchemeResult out;
  // A query that cannot be prepared leaves early; the catalogue is closed,
  // unlocked and removed all the same.
  EXPECT_EQ(LoadCountrySchemes(set_, "WHERE NoSuchColumn = 1", {}, 1, out), -2);
  EXPECT_EQ(set_.Catalogue(), nullptr);
  EXPECT_FALSE(platform::FileExists(temp_.File(kCatalogueFileName)));
  DbConnectionSet other;
  // A second connection set opening the system database with result 0 shows that the first set
  // released its lock.
  EXPECT_EQ(other.OpenSystemDatabase(), 0) << "the catalogue file is still locked";
  other.CloseAllDatabases();
  // Likewise the user database after a refusal.
  EXPECT_EQ(RecordLastProgrammed(set_, "x", "Nobody", "s"), -1);
  EXPECT_EQ(set_.CurrentUser(), nullptr);
}

}  // namespace
