// The fit test of the map commands, as a table of cases on the standard
// systems.
#include <gtest/gtest.h>

#include "ioconfig/addressing/lists/map_fit.h"
#include "tests/ioconfig/addressing/mapping_lists_fixture.h"

using namespace ioconfig;
using listtest::MappingListsTest;
namespace userdb = testsupport::userdb;

namespace {

using MapFitTest = MappingListsTest;

// Each case gets a fresh page on the default MODBUS system and asks CheckMapFit once. The sizes
// show in the answers: avail_units is 256 bits, which comes out as 32 on bytes, and bitmap_sizes
// is ten bytes, which comes out as 5 on words.
TEST_F(MapFitTest, SizeAlignmentTakenAddressesAndRoom) {
  const int availUnits = Param(userdb::kModbusDefault, "INFORMATION", "avail_units");  // bitx256, input
  const int desired = Param(userdb::kModbusDefault, "DO", "desired");
  const int count = Param(userdb::kModbusDefault, "DI", "count");
  const int value = Param(userdb::kModbusDefault, "DI", "value");
  const int bitmapSizes = Param(userdb::kModbusDefault, "DRILLDOWN", "bitmap_sizes");  // 10 bytes
  // Maps the parameter whose ID follows DI value's as an output at 40001, so a row sits at the
  // word address where both word-output cases start.
  db_.AddMapping(Param(userdb::kModbusDefault, "DI", "value") + 1, 40001, 'W');        // anything at 40001
  // flags at byte input 30002 covers bits 10009..10016 once bytes are folded onto bits (30003
  // folds onto 10017..10024). So bit 10009 meets it and gives 1, while 10017, the first bit past
  // it, gives -1.
  db_.AddMapping(Param(userdb::kModbusDefault, "DO", "flags"), 30002);                  // a byte input

  // width is the range's unit as passed to CheckMapFit, count is how many units are asked for from
  // start, and force is passed straight through.
  struct Case {
    const char* what;
    RangeKind kind;
    const char* width;
    int start;
    int param;
    int count;
    bool force;
    int expected;
  };
  // Two bits from 20000 give the positive 2, while one byte at 31250 gives -1 and one at 31251
  // gives 1, which puts the edge of each range's room exactly there.
  const Case cases[] = {
      {"bitx256 input at bit 9", RangeKind::kBitR, "BIT", 9, availUnits, 1, false, -256},
      {"bitx256 input misaligned", RangeKind::kBitR, "BIT", 10, availUnits, 1, false, 32608},
      {"bitx256 on bytes", RangeKind::kByteR, "BYTE", 30010, availUnits, 1, false, -32},
      {"word output, taken", RangeKind::kWordW, "WORD", 40001, desired, 1, false, -1},
      {"word output forced", RangeKind::kWordW, "WORD", 40001, desired, 1, true, 1},
      {"byte input, last room", RangeKind::kByteR, "BYTE", 31250, count, 1, false, -1},
      {"byte input, no room", RangeKind::kByteR, "BYTE", 31251, count, 1, false, 1},
      {"two bits, one left", RangeKind::kBitR, "BIT", 20000, value, 2, false, 2},
      {"bit folded onto a mapped byte", RangeKind::kBitR, "BIT", 10009, value, 1, false, 1},
      {"the bit next to it", RangeKind::kBitR, "BIT", 10017, value, 1, false, -1},
      {"ten bytes on words", RangeKind::kWordR, "WORD", 50001, bitmapSizes, 1, false, -5},
      {"start 0", RangeKind::kBitR, "BIT", 0, value, 1, false, 0},
      {"count 0", RangeKind::kBitR, "BIT", 10001, value, 0, false, 0},
      {"a parameter that is gone", RangeKind::kBitR, "BIT", 10001, 999999, 1, false, -8},
  };
  // The page is rebuilt per case so that its range selection matches the case's kind.
  for (const Case& c : cases) {
    MappingPageState state = Page(userdb::kModbusDefault, c.kind);
    EXPECT_EQ(CheckMapFit(Db(), state, c.start, c.param, c.width, "MODBUS", c.count, c.force), c.expected) << c.what;
  }

  // An output never looks further than its size unless forced.
  db_.Exec("UPDATE TempIOParams SET Access = 'W' WHERE IOParamID = " + std::to_string(availUnits));
  MappingPageState bits = Page(userdb::kModbusDefault, RangeKind::kBitW);
  EXPECT_EQ(CheckMapFit(Db(), bits, 9, availUnits, "BIT", "MODBUS", 1, false), -256);
  EXPECT_EQ(CheckMapFit(Db(), bits, 10, availUnits, "BIT", "MODBUS", 1, false), -256);
}

// Each bus is checked only against its own room and its own rows. For example, 2048 bits from
// 16145 fit on IVC_MUX and 2049 do not.
TEST_F(MapFitTest, EachBusHasItsOwnRoom) {
  const int muxValue = Param(userdb::kIvcMux, "DI", "value");
  MappingPageState mux = Page(userdb::kIvcMux, RangeKind::kBitR);
  EXPECT_EQ(CheckMapFit(Db(), mux, 16145, muxValue, "BIT", "IVC_MUX", 2048, false), -2048);
  EXPECT_EQ(CheckMapFit(Db(), mux, 16145, muxValue, "BIT", "IVC_MUX", 2049, false), 2049);
  // After a row is mapped at 16146, two bits from 16145 overlap it, and the answer turns from -2
  // to 2.
  db_.AddMapping(muxValue, 16146, 0, 1);
  EXPECT_EQ(CheckMapFit(Db(), mux, 16145, muxValue, "BIT", "IVC_MUX", 2, false), 2);

  MappingPageState pro = Page(userdb::kIvcPro, RangeKind::kBitR);
  EXPECT_EQ(CheckMapFit(Db(), pro, 10769, Param(userdb::kIvcPro, "DI", "value"), "BIT", "IVC_PRO", 256, false), -256);
  MappingPageState parallel = Page(userdb::kParallel, RangeKind::kBitR);
  const int parallelValue = Param(userdb::kParallel, "DI", "value");
  // On the parallel controller one bit fits at 10048 but two do not.
  EXPECT_EQ(CheckMapFit(Db(), parallel, 10048, parallelValue, "BIT", "Parallel_Controller", 1, false), -1);
  EXPECT_EQ(CheckMapFit(Db(), parallel, 10048, parallelValue, "BIT", "Parallel_Controller", 2, false), 2);

  // Elgal: room is the points the cards have, taken the mapped native addresses.
  const int elgalValue = Param(userdb::kElgal, "DI", "value");
  MappingPageState elgal = Page(userdb::kElgal, RangeKind::kBitR);
  // From 10001 eight Elgal points fit and nine do not, so the room here is what the cards provide.
  EXPECT_EQ(CheckMapFit(Db(), elgal, 10001, elgalValue, "BIT", "ELGAL", 8, false), -8);
  EXPECT_EQ(CheckMapFit(Db(), elgal, 10001, elgalValue, "BIT", "ELGAL", 9, false), 9);
  // After this native mapping, two points from 10001 no longer fit, and a single point at 10003
  // still does.
  db_.AddElgalMapping(elgalValue, 1, "DI", 1, 2);
  EXPECT_EQ(CheckMapFit(Db(), elgal, 10001, elgalValue, "BIT", "ELGAL", 2, false), 2);
  EXPECT_EQ(CheckMapFit(Db(), elgal, 10003, elgalValue, "BIT", "ELGAL", 1, false), -1);
}

}  // namespace
