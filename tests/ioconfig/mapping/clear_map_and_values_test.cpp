// Clear Map on a real working copy: a card's mappings, links in both
// directions and playback go, in one change; nothing else does.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "ioconfig/mapping/clear_map.h"
#include "ioconfig/mapping/page/param_double_click.h"
#include "ioconfig/params/io/param_lookups.h"
#include "platform/paths.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/user_db_fixture.h"

using namespace ioconfig;
using Strings = std::vector<std::string>;
namespace userdb = testsupport::userdb;

namespace {

class ClearMapTest : public ::testing::Test {
protected:
  // Moves the current folder to a temporary one for the test and restores it afterwards, so files
  // written to the current folder stay there. folder_ is declared first, so it exists before the
  // body uses it.
  ClearMapTest() : previousFolder_(platform::CurrentFolder()) { platform::SetCurrentFolder(folder_.Path()); }
  ~ClearMapTest() override { platform::SetCurrentFolder(previousFolder_); }

  // Builds a card with one serial-array IO. Its size and addr are mapped, DO desired is mapped at
  // 5, there are links out of and into the card, a direct-map row, and playback on the IO.
  void SetUp() override {
    unit_ = db_.AddRemoteUnit(userdb::kModbusDefault, "Pump");
    card_ = db_.AddCard(unit_, 2, "771", "modbus");
    io_ = db_.AddIo(card_, 1, "SER_ARRAY", "BLOCK_READ");
    cardParam_ = ParamOf(io_, "size");
    otherIn_ = db_.ParamId(userdb::kModbusDefault, "DI", "value");
    otherOut_ = db_.ParamId(userdb::kModbusDefault, "DO", "desired");
    db_.AddMapping(cardParam_, 40010, 'W');
    db_.AddMapping(ParamOf(io_, "addr"), 40011, 'W');
    db_.AddMapping(otherOut_, 5, 'W');
    db_.AddLink(cardParam_, otherOut_);
    db_.AddLink(otherIn_, ParamOf(io_, "hold"));
    db_.Exec("INSERT INTO TempMODBUSDirectMap (FromIOParamID, ToIOParamID) VALUES (" + std::to_string(otherIn_) + ", " +
             std::to_string(cardParam_) + ")");
    db_.AddPlayback(io_, 3);
  }
  int ParamOf(int io, const std::string& name) {
    return static_cast<int>(testsupport::QueryInt(db_.User(), "SELECT IOParamID FROM TempIOParams WHERE IOID = " +
                                                                  std::to_string(io) + " AND ParamName = '" + name + "'"));
  }
  // Every row of the four tables that Clear Map can touch, each prefixed with its table name so
  // rows stay distinct when compared.
  Strings Everything() {
    Strings rows;
    for (const char* table : {"TempMODBUSMap", "TempMODBUSDirectMap", "TempDirectMapping", "TempPlayback"}) {
      for (const std::string& row : testsupport::QueryRows(db_.User(), std::string("SELECT * FROM ") + table)) {
        rows.push_back(std::string(table) + "|" + row);
      }
    }
    return rows;
  }

  testsupport::TempFolder folder_;
  std::string previousFolder_;
  testsupport::UserDbFixture db_;
  int unit_ = 0, card_ = 0, io_ = 0, cardParam_ = 0, otherIn_ = 0, otherOut_ = 0;
};

TEST_F(ClearMapTest, ACardLosesItsMappingsLinksAndPlayback) {
  EXPECT_EQ(ClearMapQuestion(ClearMapLevel::kCard), "Clear all mapped address for this card, are you sure?");
  EXPECT_EQ(ClearMapQuestion(ClearMapLevel::kIo), "Clear all mapped address for this IO, are you sure?");
  const int removed = ClearMapping(db_.User(), {userdb::kModbusDefault, ClearMapLevel::kCard, card_});
  // 6 = the card's two mappings + two links + one direct-map row + one playback row. DO desired's
  // own mapping at 5 stays.
  EXPECT_EQ(removed, 6);
  const std::string card = "(SELECT IOParamID FROM IOParams_View WHERE CardID = " + std::to_string(card_) + ")";
  EXPECT_EQ(testsupport::QueryInt(db_.User(), "SELECT COUNT(*) FROM TempMODBUSMap WHERE IOParamID IN " + card), 0);
  EXPECT_EQ(testsupport::QueryInt(db_.User(), "SELECT COUNT(*) FROM TempDirectMapping"), 0);
  EXPECT_EQ(testsupport::QueryInt(db_.User(), "SELECT COUNT(*) FROM TempMODBUSDirectMap"), 0);
  EXPECT_EQ(testsupport::QueryInt(db_.User(), "SELECT COUNT(*) FROM TempPlayback WHERE IOID = " + std::to_string(io_)), 0);
  EXPECT_EQ(testsupport::QueryRows(db_.User(), "SELECT ADDR FROM TempMODBUSMap WHERE IOParamID = " +
                                                   std::to_string(otherOut_)),
            Strings{"5"});
  // Autocommit is back on, so the change left no transaction open.
  EXPECT_EQ(sqlite3_get_autocommit(db_.User()), 1);
}

TEST_F(ClearMapTest, OtherNodesAndSystemsAreLeftAlone) {
  const Strings before = Everything();
  // The card's id under another system names nothing there.
  EXPECT_EQ(ClearMapping(db_.User(), {userdb::kIvc64, ClearMapLevel::kCard, card_}), 0);
  // The V1 system and the unknown id 999 have no rows from SetUp, so nothing is removed.
  EXPECT_EQ(ClearMapping(db_.User(), {userdb::kModbusV1, ClearMapLevel::kSystem, userdb::kModbusV1}), 0);
  EXPECT_EQ(ClearMapping(db_.User(), {999, ClearMapLevel::kSystem, 999}), 0);
  EXPECT_EQ(Everything(), before);
  // The whole system: every row of it goes.
  EXPECT_EQ(ClearMapping(db_.User(), {userdb::kModbusDefault, ClearMapLevel::kSystem, userdb::kModbusDefault}), 7);
  EXPECT_EQ(Everything(), Strings{});
}

TEST_F(ClearMapTest, AFailedDeleteUndoesTheWholeChange) {
  const Strings before = Everything();
  // A trigger refuses the last delete: the first three are undone with it.
  db_.Exec("CREATE TEMP TRIGGER refuse BEFORE DELETE ON TempMODBUSMap BEGIN SELECT RAISE(ABORT, 'refused'); END");
  testsupport::ScriptedMessageBoxes boxes;
  boxes.Expect("no changes commited to database. 1");
  // -1 reports the failure. The box carries the rollback text.
  EXPECT_EQ(ClearMapping(db_.User(), {userdb::kModbusDefault, ClearMapLevel::kCard, card_}), -1);
  EXPECT_EQ(Everything(), before);
  EXPECT_EQ(sqlite3_get_autocommit(db_.User()), 1);
}

}  // namespace

namespace {

TEST(DoubleClickValues, CatalogueDescriptionsWithTheCurrentOneChosen) {
  testsupport::UserDbFixture db;
  // The stored value "AI4_20MA" differs from the catalogue's value only in case.
  const OfferedValues port = DoubleClickValues(db.Catalogue(), "AI", "0", "port_cfg", "AI4_20MA");
  ASSERT_EQ(port.texts.size(), 8u);
  EXPECT_EQ(port.choice, "4-20 mA current loop") << "the value is matched without regard to case";
  // The reverse lookup, from a description back to its stored value.
  EXPECT_EQ(ValueOfDescription(db.Catalogue(), "0-5 mA current loop", "port_cfg"), "ai0_5mA");
  const OfferedValues baud = DoubleClickValues(db.Catalogue(), "SER_ARRAY", "BLOCK_READ1", "baudrate", "250");
  EXPECT_EQ(baud.texts.size(), 14u) << "the longest list of the catalogue, under the 20 offered";
  // "250" matches none of the offered values, so nothing is chosen.
  EXPECT_EQ(baud.choice, "");
  // An empty IO type gives an empty list.
  EXPECT_TRUE(DoubleClickValues(db.Catalogue(), "", "0", "port_cfg", "").texts.empty());
}

}  // namespace
