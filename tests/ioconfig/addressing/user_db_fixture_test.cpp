// The standard user database the bus address tests start from, and its
// helpers: what later issues' tests rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/userdb/query.h"
#include "tests/support/userdb/user_db_fixture.h"

using testsupport::QueryInt;
using testsupport::QueryRows;
using testsupport::QueryText;
namespace userdb = testsupport::userdb;

namespace {

TEST(UserDbFixtureTest, OneSavedSystemPerBusWithHostUnitRemoteUnitAndHostRecord) {
  testsupport::UserDbFixture db;
  EXPECT_EQ(QueryRows(db.User(),
                      "SELECT Systems.SystemID, Systems.BusType, TempHost.PreDef, TempHost.alias20000, "
                      "(SELECT COUNT(*) FROM BaseUnit WHERE BaseUnit.SystemID = Systems.SystemID) FROM Systems JOIN "
                      "TempHost ON TempHost.SystemID = Systems.SystemID ORDER BY Systems.SystemID"),
            (std::vector<std::string>{"1|MODBUS|2|1|2", "2|MODBUS|1|40001|2", "3|MODBUS|7|40001|2", "4|IVC MUX|0|~|2",
                                      "5|IVC PRO|0|~|2", "6|IVC 64|0|~|2", "7|ELGAL|0|~|2",
                                      "8|Parallel Controller|0|~|2"}));
  EXPECT_EQ(QueryRows(db.User(), "SELECT Slot, CardType FROM ELGALCards WHERE SystemID = 7 ORDER BY Slot"),
            (std::vector<std::string>{"1|Digital", "2|Analog", "3|CRTU", "4|Digital24"}));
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
  db.AddMapping(value, 16401, 0, 2);
  db.AddLink(value, desired);
  db.AddPlayback(db.IoId(userdb::kIvcMux, "DI"), 12);
  const int unit = db.AddRemoteUnit(userdb::kIvcMux, "Second remote");
  EXPECT_EQ(QueryRows(db.User(), "SELECT IOParamID, Access, Channel, Addr FROM IVC_MUXMappedIO_VIEW"),
            std::vector<std::string>{std::to_string(value) + "|R|2|16401"});
  EXPECT_EQ(QueryInt(db.User(), "SELECT COUNT(*) FROM TempDirectMapping WHERE FromIOParamID = " +
                                    std::to_string(value) + " AND ToIOParamID = " + std::to_string(desired)),
            1);
  EXPECT_EQ(QueryText(db.User(), "SELECT Playback FROM TempSystems WHERE SystemID = 4"), "1");
  EXPECT_EQ(QueryInt(db.User(), "SELECT COUNT(*) FROM TempIOs WHERE UnitID = " + std::to_string(unit)), 3);
  db.SaveWorkingCopy();
  EXPECT_EQ(QueryInt(db.User(), "SELECT COUNT(*) FROM Playback WHERE Addr = 12"), 1);
  EXPECT_EQ(QueryInt(db.User(), "SELECT COUNT(*) FROM IVC_MUXMap"), 1);
  EXPECT_EQ(QueryInt(db.User(), "SELECT COUNT(*) FROM BaseUnit WHERE SystemID = 4"), 3);
}

}  // namespace
