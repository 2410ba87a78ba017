// Converting an IVC mapping to MODBUS on the standard user database.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "ioconfig/mapping/convert_to_modbus.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace {

using Strings = std::vector<std::string>;
namespace userdb = testsupport::userdb;

class ConvertToModbusTest : public ::testing::Test {
protected:
  // ErrorReports.txt is written to the current folder, so moving it to folder_ lets the test read
  // the report.
  ConvertToModbusTest() : previousFolder_(platform::CurrentFolder()) { platform::SetCurrentFolder(folder_.Path()); }
  ~ConvertToModbusTest() override { platform::SetCurrentFolder(previousFolder_); }

  Strings Rows(const std::string& sql) { return testsupport::QueryRows(db_.User(), sql); }
  std::string Bus(int system) {
    return testsupport::QueryText(db_.User(), "SELECT BusType FROM TempSystems WHERE SystemID = " + std::to_string(system));
  }

  testsupport::TempFolder folder_;
  std::string previousFolder_;
  testsupport::UserDbFixture db_;
};

TEST_F(ConvertToModbusTest, CopiesBitsWithTheirCompanionsAndSwitchesTheSystem) {
  const int desired = db_.ParamId(userdb::kIvc64, "DO", "desired");
  const int value = db_.ParamId(userdb::kIvc64, "DI", "value");
  const int drilldown = db_.ParamId(userdb::kIvc64, "DRILLDOWN", "drilldown");
  db_.AddMapping(desired, 5, 'W');
  // 10003 + 768 = 10771 in the IVC mapping; after conversion it is at 10003.
  db_.AddMapping(value, 10003 + 768, 'R');
  db_.AddMapping(drilldown, 65535, 'W');
  db_.AddMapping(db_.ParamId(userdb::kIvc64, "DI", "count"), 70000, 'R');

  // The companions "actual" and "period" also gain addresses, though only desired, value,
  // drilldown and count were mapped.
  ASSERT_EQ(ioconfig::ConvertMappingToModbus(db_.User(), userdb::kIvc64, "MODBUS").status,
            ioconfig::ConvertStatus::kConverted);
  const std::string ids = "(SELECT IOParamID FROM IOParams_View WHERE SystemID = " + std::to_string(userdb::kIvc64) + ")";
  EXPECT_EQ(Rows("SELECT p.ParamName, m.Access, m.ADDR FROM TempMODBUSMap m JOIN TempIOParams p USING (IOParamID) "
                 "WHERE m.IOParamID IN " + ids + " ORDER BY m.ADDR"),
            (Strings{"desired|W|5", "value|R|10003", "actual|R|10005", "drilldown|W|40001", "count|R|50003",
                     "period|R|50259"}));
  EXPECT_EQ(Bus(userdb::kIvc64), "MODBUS");
  // The system and its host row both move to the new bus.
  EXPECT_EQ(Rows("SELECT BusType, PreDef FROM TempHost WHERE SystemID = " + std::to_string(userdb::kIvc64)),
            Strings{"MODBUS|3"});
  EXPECT_EQ(sqlite3_get_autocommit(db_.User()), 1);
}

TEST_F(ConvertToModbusTest, OtherBusesAreLeftAloneSilently) {
  for (int system : {userdb::kIvcMux, userdb::kElgal, userdb::kParallel, userdb::kModbusDefault}) {
    const std::string before = Bus(system);
    // Both the check and the conversion decline these buses, with no box and no error bits.
    EXPECT_FALSE(ioconfig::CanConvertMapping(db_.User(), system, "MODBUS")) << system;
    const ioconfig::ConvertResult result = ioconfig::ConvertMappingToModbus(db_.User(), system, "MODBUS");
    EXPECT_EQ(result.status, ioconfig::ConvertStatus::kNotApplicable) << system;
    EXPECT_EQ(result.errorWord, 0) << system;
    EXPECT_EQ(Bus(system), before);
  }
  EXPECT_TRUE(ioconfig::CanConvertMapping(db_.User(), userdb::kIvcPro, "MODBUS"));
}

TEST_F(ConvertToModbusTest, WithoutAHostNothingChangesAndTheNextSaveWorks) {
  db_.AddMapping(db_.ParamId(userdb::kIvc64, "DO", "desired"), 5, 'W');
  // Without its host row, the IVC 64 conversion has nowhere to record the new bus, and it fails.
  db_.Exec("DELETE FROM TempHost WHERE SystemID = " + std::to_string(userdb::kIvc64));
  const Strings before = Rows("SELECT * FROM TempMODBUSMap ORDER BY 1");
  testsupport::ScriptedMessageBoxes boxes;
  boxes.Expect("Error 128 ");
  const ioconfig::ConvertResult result = ioconfig::ConvertMappingToModbus(db_.User(), userdb::kIvc64, "MODBUS");
  EXPECT_EQ(result.status, ioconfig::ConvertStatus::kFailed);
  EXPECT_EQ(result.errorWord & ioconfig::kNoHostRow, ioconfig::kNoHostRow);
  EXPECT_EQ(Bus(userdb::kIvc64), "IVC 64");
  EXPECT_EQ(Rows("SELECT * FROM TempMODBUSMap ORDER BY 1"), before);
  // No savepoint is left open and the error report notes the rollback.
  EXPECT_EQ(sqlite3_get_autocommit(db_.User()), 1) << "no savepoint is left open";
  std::string report;
  ASSERT_TRUE(platform::ReadWholeFile(folder_.File("ErrorReports.txt"), report));
  EXPECT_NE(report.find("no changes commited"), std::string::npos) << report;
  // A later change of the working copy is kept.
  db_.Exec("UPDATE TempSystems SET SystemName = 'Renamed' WHERE SystemID = " + std::to_string(userdb::kIvc64));
  db_.SaveWorkingCopy();
  EXPECT_EQ(Rows("SELECT SystemName FROM Systems WHERE SystemID = " + std::to_string(userdb::kIvc64)),
            Strings{"Renamed"});
}

}  // namespace
