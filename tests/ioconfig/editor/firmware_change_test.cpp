// The firmware change of a unit on the standard user database and the built
// catalogue (a private copy of it where a test needs a catalogue with less
// in it): serial comms cards between their variants, platforms moved to a
// version of their hardware or deleted, and a failure rolled back whole.
#include "ioconfig/editor/commands/firmware_change.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "tests/support/userdb/query.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace {

using testsupport::QueryInt;
using testsupport::QueryRows;
using testsupport::QueryText;
using Strings = std::vector<std::string>;
namespace userdb = testsupport::userdb;

TEST(NearestBaud, TakesTheNearestListedRateAndTheFirstOfTwoEquallyNear) {
  const std::vector<CString> modbus = {"1200", "2400", "4800", "9600", "19200"};
  const struct {
    const char* old;
    const char* nearest;
  } cases[] = {
      {"14400", "9600"},   // 4800 from both neighbours: the first listed
      {"38400", "19200"},  // above the list: its top
      {"300", "1200"},     // below it: its bottom
      {"9600", "9600"},
      {"", "1200"},        // no rate kept: the nearest to nothing
  };
  for (const auto& c : cases) EXPECT_EQ(ioconfig::NearestBaud(modbus, c.old), c.nearest) << c.old;
  EXPECT_EQ(ioconfig::NearestBaud({}, "9600"), "");
}

class FirmwareChangeTest : public ::testing::Test {
protected:
  std::string Unit() const { return std::to_string(unit_); }
  long long Count(const std::string& sql) { return QueryInt(fx_.User(), sql); }
  std::string Text(const std::string& sql) { return QueryText(fx_.User(), sql); }
  int Change(const char* name, const char* version) {
    ioconfig::FirmwareChange change;
    change.unitId = unit_;
    change.name = name;
    change.version = version;
    return ioconfig::ChangeFirmwareRows(fx_.User(), fx_.Catalogue(), change);
  }
  std::string Firmware() {
    return Text("SELECT FirmwareName || ' ' || FirmwareVersion || ' ' || CanBeSAF FROM TempBaseUnit WHERE UnitID = " +
                Unit());
  }
  Strings Ios(int cardId) {
    return QueryRows(fx_.User(), "SELECT IONumber, IOType, Version FROM TempIOs WHERE CardID = " +
                                     std::to_string(cardId) + " ORDER BY IONumber");
  }
  int Param(int cardId, int ioNumber, const std::string& name) {
    return static_cast<int>(Count("SELECT p.IOParamID FROM TempIOParams p JOIN TempIOs i ON i.IOID = p.IOID WHERE "
                                  "i.CardID = " + std::to_string(cardId) + " AND i.IONumber = " +
                                  std::to_string(ioNumber) + " AND p.ParamName = '" + name + "'"));
  }
  int Io(int cardId, int ioNumber) {
    return static_cast<int>(Count("SELECT IOID FROM TempIOs WHERE CardID = " + std::to_string(cardId) +
                                  " AND IONumber = " + std::to_string(ioNumber)));
  }

  testsupport::UserDbFixture fx_;
  int unit_ = 0;
};

// A data-acquisition unit whose firmware runs both variants of the serial
// comms card, carrying the serial-I/O one.
class SerialCommsCard : public FirmwareChangeTest {
protected:
  void SetUp() override {
    unit_ = fx_.AddRemoteUnit(userdb::kModbusDefault, "Pump");
    fx_.Exec("UPDATE TempCards SET CardType = '776', Description = 'Radio data acquisition', Version = '0' WHERE "
             "CardNumber = 1 AND UnitID = " + Unit());
    fx_.Exec("UPDATE TempBaseUnit SET FirmwareName = 'TavixDCP', FirmwareVersion = '3.33', CanBeSAF = 0 WHERE "
             "UnitID = " + Unit());
    card_ = fx_.AddCard(unit_, 2, "771", "serio");
    // Serial arrays and serial devices are added by the user, not by the card.
    fx_.AddIo(card_, 1, "SER_ARRAY", "BLOCK_READ1");
    fx_.AddIo(card_, 3, "SER_ARRAY", "SUB_READ1");
    fx_.AddIo(card_, 5, "SER_IO", "BLOCK_READ1");
  }
  int card_ = 0;
};

TEST_F(SerialCommsCard, MovedToModbusItsArraysKeepTheNearestRateAndItsSerialDevicesGo) {
  ASSERT_EQ(Ios(card_).size(), 3u);
  const int baudrate = Param(card_, 1, "baudrate");
  ASSERT_GT(baudrate, 0);
  fx_.Exec("UPDATE TempIOParams SET Value = '14400' WHERE IOParamID = " + std::to_string(baudrate));
  fx_.AddMapping(baudrate, 40101);
  // A script elsewhere that reads a serial device of the card.
  const int device = Io(card_, 5);
  const int reader = fx_.ParamId(userdb::kModbusDefault, "DI", "value");
  fx_.SetScriptTarget(reader, device, "value");

  ASSERT_EQ(Change("TavixDCP", "3.25"), 0);  // runs "modbus" only
  EXPECT_EQ(Firmware(), "TavixDCP 3.25 0");
  EXPECT_EQ(Text("SELECT Version FROM TempCards WHERE CardID = " + std::to_string(card_)), "modbus");
  EXPECT_EQ(Ios(card_), (Strings{"1|SER_ARRAY|BLOCK_READ", "3|SER_ARRAY|SUB_READ"}));
  // The rate keeps its parameter id, so its mapping stays with it.
  EXPECT_EQ(Param(card_, 1, "baud"), baudrate);
  EXPECT_EQ(Text("SELECT Value FROM TempIOParams WHERE IOParamID = " + std::to_string(baudrate)), "9600");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM TempMODBUSMap WHERE IOParamID = " + std::to_string(baudrate)), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM TempIOParams p JOIN TempIOs i ON i.IOID = p.IOID WHERE i.CardID = " +
                  std::to_string(card_) + " AND p.ParamName = 'baudrate'"),
            0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM TempIOParams WHERE IOID = " + std::to_string(device)), 0);
  EXPECT_EQ(Count("SELECT TargetIOID IS NULL FROM TempIOParams WHERE IOParamID = " + std::to_string(reader)), 1);
}

TEST_F(SerialCommsCard, AFirmwareWithoutAnyVariantDeletesTheCardAndTheCurrentOneChangesNothing) {
  const Strings before = Ios(card_);
  // The same firmware supports the card: only the firmware row is written.
  ASSERT_EQ(Change("TavixDCP", "3.33"), 0);
  EXPECT_EQ(Ios(card_), before);
  ASSERT_EQ(Change("TavixDCP", "3.10"), 0);  // before the card existed
  EXPECT_EQ(Count("SELECT COUNT(*) FROM TempCards WHERE CardID = " + std::to_string(card_)), 0);
  EXPECT_TRUE(Ios(card_).empty());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM TempIOParams WHERE IOID NOT IN (SELECT IOID FROM TempIOs)"), 0);
}

TEST_F(SerialCommsCard, AFailedStepRollsBackTheFirmwareAndEveryCard) {
  const Strings before = Ios(card_);
  const std::string firmware = Firmware();
  fx_.Exec("CREATE TEMP TRIGGER refuse BEFORE DELETE ON TempIOs BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_NE(Change("TavixDCP", "3.25"), 0);
  EXPECT_EQ(Firmware(), firmware);
  EXPECT_EQ(Text("SELECT Version FROM TempCards WHERE CardID = " + std::to_string(card_)), "serio");
  EXPECT_EQ(Ios(card_), before);
  EXPECT_GT(Param(card_, 1, "baudrate"), 0);
}

// A remote unit on version 2 of the radio platform, which one firmware
// family runs while the other runs version 3 of the same hardware.
class RadioPlatform : public FirmwareChangeTest {
protected:
  void Prepare(bool onlyOneVersion) {
    if (onlyOneVersion) {
      sqlite3* catalogue = nullptr;
      ASSERT_EQ(sqlite3_open(fx_.CataloguePath().c_str(), &catalogue), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(catalogue, "DELETE FROM Platform WHERE CardType = '753' AND Version = '3'", nullptr,
                             nullptr, nullptr),
                SQLITE_OK);
      sqlite3_close(catalogue);
    }
    unit_ = fx_.AddRemoteUnit(userdb::kModbusDefault, "Pump");
    platform_ = static_cast<int>(Count("SELECT CardID FROM TempCards WHERE CardNumber = 1 AND UnitID = " + Unit()));
    ASSERT_EQ(Firmware(), "TavixRemote 2.80 1");
  }
  int platform_ = 0;
};

TEST_F(RadioPlatform, MovesToTheVersionTheFirmwareRunsWithThatVersionsIOs) {
  Prepare(false);
  ASSERT_EQ(Change("TavixRemoteTot", "2.80"), 0);
  EXPECT_EQ(Firmware(), "TavixRemoteTot 2.80 1");
  EXPECT_EQ(Text("SELECT Version FROM TempCards WHERE CardID = " + std::to_string(platform_)), "3");
  const Strings expected = QueryRows(fx_.Catalogue(), "SELECT IONumber, IOVersion FROM CardIO_View WHERE CardType = "
                                                      "'753' AND CardVersion = '3' ORDER BY IONumber");
  EXPECT_EQ(QueryRows(fx_.User(), "SELECT IONumber, Version FROM TempIOs WHERE CardID = " + std::to_string(platform_) +
                                      " ORDER BY IONumber"),
            expected);
}

TEST_F(RadioPlatform, WithNoOtherVersionOfItsHardwareItGoesWithItsIOsMapsAndTheTargetsOnIt) {
  Prepare(true);
  const int io = Io(platform_, 1);
  const int param = static_cast<int>(Count("SELECT MIN(IOParamID) FROM TempIOParams WHERE IOID = " + std::to_string(io)));
  fx_.AddMapping(param, 40102);
  const int reader = fx_.ParamId(userdb::kModbusDefault, "DI", "value");
  fx_.SetScriptTarget(reader, io, "value");
  ASSERT_EQ(Change("TavixRemoteTot", "2.80"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM TempCards WHERE CardID = " + std::to_string(platform_)), 0);
  EXPECT_TRUE(Ios(platform_).empty());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM TempMODBUSMap WHERE IOParamID = " + std::to_string(param)), 0);
  EXPECT_EQ(Count("SELECT TargetIOID IS NULL FROM TempIOParams WHERE IOParamID = " + std::to_string(reader)), 1);
}

}  // namespace
