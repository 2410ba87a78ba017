#include "ioconfig/jobs/unit_memory.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/userdb/query.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace {

using testsupport::QueryInt;
using testsupport::UserDbFixture;

// A fresh remote unit whose parameters the test writes itself, so that each
// case shows exactly which rows the count reads.
class UnitMemoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    unit_ = fx_.AddRemoteUnit(testsupport::userdb::kModbusDefault, "Memory");
    io_ = static_cast<int>(QueryInt(fx_.User(), "SELECT MIN(IOID) FROM TempIOs WHERE UnitID = " + std::to_string(unit_)));
    ASSERT_GT(io_, 0);
    fx_.Exec("DELETE FROM TempIOParams WHERE IOID IN (SELECT IOID FROM TempIOs WHERE UnitID = " +
             std::to_string(unit_) + ")");
  }
  void Add(int count, const std::string& type, const std::string& access = "R", const std::string& storage = "V",
           const std::string& name = "p", const std::string& value = "0") {
    for (int i = 0; i < count; ++i) {
      fx_.Exec("INSERT INTO TempIOParams (IOID, ParamName, DataType, Access, Storage, Value) VALUES (" +
               std::to_string(io_) + ", '" + name + "', '" + type + "', '" + access + "', '" + storage + "', '" +
               value + "')");
    }
  }
  int Use() { return ioconfig::GetUnitMemoryUse(fx_.User(), unit_); }

  UserDbFixture fx_;
  int unit_ = 0;
  int io_ = 0;
};

TEST_F(UnitMemoryTest, BitsPackPerGroupWordsAndLongsCountPerParameter) {
  EXPECT_EQ(Use(), 0);
  Add(8, "bit");
  Add(3, "u16");
  EXPECT_EQ(Use(), 8);  // 8 bits: 8/8 + 1 = 2 bytes; 3 words: 6
  Add(1, "BIT", "W");   // a second group, type case ignored: 1 byte more, bit total 3 -> 4
  EXPECT_EQ(Use(), 10);
  Add(2, "U32");
  Add(1, "s32");
  Add(1, "union32");
  Add(1, "f32");
  EXPECT_EQ(Use(), 30);
  Add(4, "var");
  EXPECT_EQ(Use(), 30);
  Add(1, "s16");
  EXPECT_EQ(Use(), 32);
}

TEST_F(UnitMemoryTest, DeclaredSizesAreRoundedUpToEvenBytes) {
  // A 'size' parameter counts as a word of its type and reserves its size.
  Add(1, "VAR", "R", "V", "size", "5");
  EXPECT_EQ(Use(), 6);
  Add(1, "VAR", "R", "V", "size", "4");
  EXPECT_EQ(Use(), 10);
  Add(1, "u16", "R", "V", "size", "1");
  EXPECT_EQ(Use(), 14);  // the word itself (2) and the size rounded up (2)
}

TEST_F(UnitMemoryTest, OnlyTheUnitsOwnParametersCount) {
  Add(2, "u16");
  const int other = fx_.AddRemoteUnit(testsupport::userdb::kModbusDefault, "Other");
  EXPECT_GT(ioconfig::GetUnitMemoryUse(fx_.User(), other), 0);
  EXPECT_EQ(Use(), 4);
  EXPECT_EQ(ioconfig::GetUnitMemoryUse(fx_.User(), 9999), 0);
}

}  // namespace
