// The standard user database the bus address tests start from, and its
// helpers: what later issues' tests rely on.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "tests/support/userdb/large_system.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/save_database.h"
#include "tests/support/userdb/user_db_fixture.h"
#include "tests/support/userdb/working_copy_edits.h"

using testsupport::QueryInt;
using testsupport::QueryRows;
using testsupport::QueryText;
namespace userdb = testsupport::userdb;

namespace {

// Each row gives SystemID, BusType, PreDef, alias20000 and the saved base-unit count. MODBUS
// systems 1..3 differ in PreDef (2, 1 and 7) and alias20000, the other buses have no alias, and
// every system has two base units.
TEST(UserDbFixtureTest, OneSavedSystemPerBusWithHostUnitRemoteUnitAndHostRecord) {
  testsupport::UserDbFixture db;
  EXPECT_EQ(QueryRows(db.User(),
                      "SELECT Systems.SystemID, Systems.BusType, TempHost.PreDef, TempHost.alias20000, "
                      "(SELECT COUNT(*) FROM BaseUnit WHERE BaseUnit.SystemID = Systems.SystemID) FROM Systems JOIN "
                      "TempHost ON TempHost.SystemID = Systems.SystemID ORDER BY Systems.SystemID"),
            (std::vector<std::string>{"1|MODBUS|2|1|2", "2|MODBUS|1|40001|2", "3|MODBUS|7|40001|2", "4|IVC MUX|0|~|2",
                                      "5|IVC PRO|0|~|2", "6|IVC 64|0|~|2", "7|ELGAL|0|~|2",
                                      "8|Parallel Controller|0|~|2"}));
  // The ELGAL system has four cards, in slots 1..4.
  EXPECT_EQ(QueryRows(db.User(), "SELECT Slot, CardType FROM ELGALCards WHERE SystemID = 7 ORDER BY Slot"),
            (std::vector<std::string>{"1|Digital", "2|Analog", "3|CRTU", "4|Digital24"}));
  // Every standard system offers a DO desired and a DRILLDOWN drilldown parameter, and its name in
  // the working copy matches StandardSystemOf.
  for (int system = 1; system <= userdb::kSystemCount; ++system) {
    EXPECT_NE(db.ParamId(system, "DO", "desired"), 0) << system;
    EXPECT_NE(db.ParamId(system, "DRILLDOWN", "drilldown"), 0) << system;
    EXPECT_EQ(QueryText(db.User(), "SELECT SystemName FROM TempSystems WHERE SystemID = " + std::to_string(system)),
              userdb::StandardSystemOf(system).name);
  }
}

TEST(UserDbFixtureTest, HelpersWriteWhereTheWorkingCopyIsReadAndSaveIt) {
  testsupport::UserDbFixture db;
  const int value = db.ParamId(userdb::kIvcMux, "DI", "value");
  const int desired = db.ParamId(userdb::kIvcMux, "DO", "desired");
  // Maps at 16401 on channel 2, which the IVC MUX view reports with access R.
  db.AddMapping(value, 16401, 0, 2);
  db.AddLink(value, desired);
  // Adds a playback at 12 on the DI, which sets the system's Playback flag to 1 in the working
  // copy.
  db.AddPlayback(db.IoId(userdb::kIvcMux, "DI"), 12);
  // A remote unit added this way comes with three I/Os.
  const int unit = db.AddRemoteUnit(userdb::kIvcMux, "Second remote");
  EXPECT_EQ(QueryRows(db.User(), "SELECT IOParamID, Access, Channel, Addr FROM IVC_MUXMappedIO_VIEW"),
            std::vector<std::string>{std::to_string(value) + "|R|2|16401"});
  EXPECT_EQ(QueryInt(db.User(), "SELECT COUNT(*) FROM TempDirectMapping WHERE FromIOParamID = " +
                                    std::to_string(value) + " AND ToIOParamID = " + std::to_string(desired)),
            1);
  EXPECT_EQ(QueryText(db.User(), "SELECT Playback FROM TempSystems WHERE SystemID = 4"), "1");
  EXPECT_EQ(QueryInt(db.User(), "SELECT COUNT(*) FROM TempIOs WHERE UnitID = " + std::to_string(unit)), 3);
  // Saving copies the working copy to the saved tables, where the playback, the one IVC MUX
  // mapping and the third base unit of system 4 then appear.
  db.SaveWorkingCopy();
  EXPECT_EQ(QueryInt(db.User(), "SELECT COUNT(*) FROM Playback WHERE Addr = 12"), 1);
  EXPECT_EQ(QueryInt(db.User(), "SELECT COUNT(*) FROM IVC_MUXMap"), 1);
  EXPECT_EQ(QueryInt(db.User(), "SELECT COUNT(*) FROM BaseUnit WHERE SystemID = 4"), 3);
}

TEST(UserDbFixtureTest, CardsIosAndScriptTargetsGoWhereTheWorkingCopyReadsThem) {
  testsupport::UserDbFixture db;
  const int remote = static_cast<int>(QueryInt(db.User(), "SELECT UnitID FROM TempBaseUnit WHERE SystemID = 1 AND IsHost = 0"));
  // Card 797 brings four DI I/Os of version 3, numbered 1..4.
  const int card = db.AddCard(remote, 2, "797", "0");
  EXPECT_EQ(QueryRows(db.User(), "SELECT IONumber, IOType, Version FROM IOParams_View WHERE CardID = " +
                                     std::to_string(card) + " AND ParamName = 'value'"),
            (std::vector<std::string>{"1|DI|3", "2|DI|3", "3|DI|3", "4|DI|3"}));
  // A DO added as I/O 9 gets the parameters actual, desired and flags.
  const int io = db.AddIo(card, 9, "DO", "1");
  EXPECT_EQ(QueryRows(db.User(), "SELECT ParamName FROM TempIOParams WHERE IOID = " + std::to_string(io) +
                                     " ORDER BY ParamName"),
            (std::vector<std::string>{"actual", "desired", "flags"}));
  const int desired = db.ParamId(1, "DO", "desired");
  // The target is stored on the desired parameter's own row, as TargetIOID|TargetIOParam.
  db.SetScriptTarget(desired, io, "flags");
  EXPECT_EQ(QueryText(db.User(), "SELECT TargetIOID, TargetIOParam FROM TempIOParams WHERE IOParamID = " +
                                     std::to_string(desired)),
            std::to_string(io) + "|flags");

  // The scratch database saved to a file is a database of its own.
  testsupport::userdb::ExecOrFail(db.Scratch(), "CREATE TABLE LIST2 (ID INTEGER PRIMARY KEY, ADDR INTEGER); INSERT "
                                                "INTO LIST2 (ADDR) VALUES (7), (9)");
  // The file is opened on a separate connection, so the rows read back come from the file and not
  // from the scratch connection.
  const std::string path = db.Folder() + "/scratch.sqlite";
  ASSERT_TRUE(testsupport::SaveDatabaseToFile(db.Scratch(), path));
  sqlite3* saved = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &saved), SQLITE_OK);
  EXPECT_EQ(QueryRows(saved, "SELECT ADDR FROM LIST2 ORDER BY ID"), (std::vector<std::string>{"7", "9"}));
  sqlite3_close(saved);
}

TEST(UserDbFixtureTest, TheLargeSystemHasItsUnitsParametersAndMappings) {
  testsupport::UserDbFixture db;
  // Adds the large system beside the eight standard ones.
  testsupport::userdb::AddLargeModbusSystem(db.User(), db.Catalogue());
  const std::string large = std::to_string(userdb::kLargeModbus);
  // The large system has 254 remote units, 67056 parameters on cards numbered above 0, and 10000
  // mappings.
  EXPECT_EQ(QueryInt(db.User(), "SELECT COUNT(*) FROM TempBaseUnit WHERE IsHost = 0 AND SystemID = " + large), 254);
  EXPECT_EQ(QueryInt(db.User(), "SELECT COUNT(*) FROM IOParams_View WHERE CardNumber > 0 AND SystemID = " + large),
            67056);
  EXPECT_EQ(QueryInt(db.User(), "SELECT COUNT(*) FROM MODBUSMappedIO_View WHERE SystemID = " + large), 10000);
  // The mappings fill four blocks: 5000 desired at 1..5000, 2000 value at 18001..20000, 1000 flags
  // at 30001..31000 and 2000 count at 50001..52000, 10000 in all.
  EXPECT_EQ(QueryRows(db.User(), "SELECT ParamName, MIN(ADDR), MAX(ADDR) FROM MODBUSMappedIO_View WHERE SystemID = " +
                                     large + " GROUP BY ParamName ORDER BY MIN(ADDR)"),
            (std::vector<std::string>{"desired|1|5000", "value|18001|20000", "flags|30001|31000",
                                      "count|50001|52000"}));
  // Like system 1, the large system uses PreDef 2.
  EXPECT_EQ(QueryText(db.User(), "SELECT PreDef FROM TempHost WHERE SystemID = " + large), "2");
}

}  // namespace
