#pragma once
// A copy of the standard user database with one more radio system, "Creek":
// a base unit, two remote units (firmware 2.54, so store-and-forward units
// of the later kind, each with the 753 platform's DI1, DI2 and DO3) and its
// host, built by the fixture builder on the built catalogue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ioconfig/addressing/connections.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/system_fixture_builder.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace settingstest {

using Strings = std::vector<std::string>;
using testsupport::QueryInt;
using testsupport::QueryRows;
using testsupport::QueryText;

class RadioSettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::userdb::SystemShape shape;
    shape.name = "Creek";
    shape.units = 2;
    std::string error;
    system_ = testsupport::userdb::AddSystem(db_.User(), db_.Catalogue(), shape, &error);
    ASSERT_NE(system_, 0) << error;
    const std::string sys = std::to_string(system_);
    base_ = static_cast<int>(QueryInt(db_.User(), "SELECT UnitID FROM TempBaseUnit WHERE IsBase = 1 AND SystemID = " + sys));
    host_ = static_cast<int>(QueryInt(db_.User(), "SELECT UnitID FROM TempBaseUnit WHERE IsHost = 1 AND SystemID = " + sys));
    remote1_ = static_cast<int>(QueryInt(db_.User(), "SELECT UnitID FROM TempBaseUnit WHERE Description = 'RTU1' AND "
                                                     "SystemID = " + sys));
    remote2_ = static_cast<int>(QueryInt(db_.User(), "SELECT UnitID FROM TempBaseUnit WHERE Description = 'RTU2' AND "
                                                     "SystemID = " + sys));
  }

  ioconfig::Connections Connections() { return {db_.Catalogue(), db_.User(), db_.Scratch()}; }
  void SetRegion(const std::string& region) {
    db_.Exec("DELETE FROM TempRadioSetting WHERE SystemID = " + std::to_string(system_));
    db_.Exec("INSERT INTO TempRadioSetting (SystemID, Region, Frequency, BandWidth, Offset, Power, NetworkID) VALUES (" +
             std::to_string(system_) + ", '" + region + "', 433062500, '12.5', '0.0', '1.0', 1)");
  }
  // The stored rows of a unit, "item|value|card|io" in item order.
  Strings UnitRows(int unit) {
    return QueryRows(db_.User(), "SELECT SettingItemID, SettingValue, CardNumber, IONumber FROM TempUnitSetting WHERE "
                                 "UnitID = " + std::to_string(unit) + " ORDER BY SettingItemID, CardNumber, IONumber");
  }

  testsupport::UserDbFixture db_;
  int system_ = 0;
  int base_ = 0;
  int host_ = 0;
  int remote1_ = 0;
  int remote2_ = 0;
};

}  // namespace settingstest
