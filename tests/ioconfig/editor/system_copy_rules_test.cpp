// The Copy System command's proposals, name test and new id on the standard
// user database.
#include "ioconfig/editor/transfer/system_copy_rules.h"

#include <gtest/gtest.h>

#include "tests/support/userdb/user_db_fixture.h"

namespace {

TEST(SystemCopyRules, ProposalsCountOnTheExactNameAndTheIdSkipsNoGap) {
  testsupport::UserDbFixture fx;
  sqlite3* db = fx.User();
  const auto add = [&](int id, const std::string& name) {
    fx.Exec("INSERT INTO TempSystems (SystemID, SystemName, BusType, SystemTypeID) VALUES (" + std::to_string(id) +
            ", '" + name + "', 'MODBUS', 1)");
  };
  add(20, "Farm A");
  add(40, "FARM A-COPY");
  // Only a name in other letters is there: proposed all the same, but taken.
  EXPECT_EQ(ioconfig::ProposeSystemCopyName(db, "Farm A"), "Farm A-Copy");
  EXPECT_TRUE(ioconfig::SystemCopyNameTaken(db, " farm a-copy "));
  add(41, "Farm A-Copy");
  EXPECT_EQ(ioconfig::ProposeSystemCopyName(db, "Farm A"), "Farm A-Copy(1)");
  add(42, "Farm A-Copy(1)");
  EXPECT_EQ(ioconfig::ProposeSystemCopyName(db, "Farm A"), "Farm A-Copy(2)");
  EXPECT_FALSE(ioconfig::SystemCopyNameTaken(db, "Farm A-Copy(2)"));
  // Ids 9..19 and 21..39 are free: the copy still takes the one after the largest.
  EXPECT_EQ(ioconfig::NextSystemId(db), 43);
}

}  // namespace
