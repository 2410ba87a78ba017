// The fit test held over a run: the map rows are read afresh for each
// address (rows written during the run count), what a parameter is follows
// the parameter asked about, and only the chosen system's rows take room.
#include <gtest/gtest.h>

#include "ioconfig/addressing/lists/map_fit.h"
#include "tests/ioconfig/addressing/mapping_lists_fixture.h"

using namespace ioconfig;
using listtest::MappingListsTest;
namespace userdb = testsupport::userdb;

namespace {

using MapFitRunTest = MappingListsTest;

TEST_F(MapFitRunTest, RowsWrittenDuringTheRunCountAndEachParameterKeepsItsSize) {
  const int value = Param(userdb::kModbusDefault, "DI", "value");
  const int availUnits = Param(userdb::kModbusDefault, "INFORMATION", "avail_units");  // 256 bits, aligned to 8
  MappingPageState bits = Page(userdb::kModbusDefault, RangeKind::kBitR);
  MapFitCheck run(Db(), bits, "BIT", "MODBUS");

  EXPECT_EQ(run.Check(10006, value, 1, false), -1);
  db_.AddMapping(value, 10006, 'R');
  EXPECT_EQ(run.Check(10006, value, 1, false), 1);
  EXPECT_EQ(run.Check(10007, value, 1, false), -1);
  EXPECT_EQ(run.Check(10001, availUnits, 1, false), 256);  // over the bit at 10006
  EXPECT_EQ(run.Check(10002, availUnits, 1, false), kMisalignedBase + 8);
  EXPECT_EQ(run.Check(10009, availUnits, 1, false), -256);
  EXPECT_EQ(run.Check(10009, value, 1, false), -1);
  // The same answers as the test asked once.
  EXPECT_EQ(CheckMapFit(Db(), bits, 10006, value, "BIT", "MODBUS", 1, false), 1);
  EXPECT_EQ(CheckMapFit(Db(), bits, 10001, availUnits, "BIT", "MODBUS", 1, false), 256);
}

TEST_F(MapFitRunTest, AnotherSystemsRowsOnTheSameBusTakeNoRoom) {
  const int value = Param(userdb::kModbusDefault, "DI", "value");
  MappingPageState bits = Page(userdb::kModbusDefault, RangeKind::kBitR);
  db_.AddMapping(Param(userdb::kModbusMode7, "DI", "value"), 10005, 'R');
  db_.AddMapping(Param(userdb::kModbusMode7, "DO", "flags"), 30003, 'R');  // folds onto bits 10017..10024
  MapFitCheck run(Db(), bits, "BIT", "MODBUS");
  EXPECT_EQ(run.Check(10005, value, 1, false), -1);
  EXPECT_EQ(run.Check(10020, value, 1, false), -1);
  db_.AddMapping(Param(userdb::kModbusDefault, "DO", "flags"), 30003, 'R');
  EXPECT_EQ(run.Check(10020, value, 1, false), 1);
}

}  // namespace
