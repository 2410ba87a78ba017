// Occupancy of the address lists on the standard systems of every bus.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "ioconfig/addressing/lists/left_list.h"
#include "ioconfig/addressing/lists/occupancy.h"
#include "tests/ioconfig/addressing/mapping_lists_fixture.h"

using namespace ioconfig;
using listtest::MappingListsTest;
using Strings = std::vector<std::string>;
namespace userdb = testsupport::userdb;

namespace {

// Adds to the list fixture a reader of the occupancy marks that a build leaves in LIST2.
class OccupancyTest : public MappingListsTest {
protected:
  // ADDR|OCCUPIED of the marked rows of LIST2 between two addresses.
  Strings Marked(int from, int to) {
    // Ordering by ID returns the rows in the order the build wrote them, so a comparison checks
    // their sequence as well as their marks; BETWEEN includes both ends.
    return Rows("SELECT ADDR, OCCUPIED FROM LIST2 WHERE OCCUPIED IS NOT NULL AND ADDR BETWEEN " + std::to_string(from) +
                " AND " + std::to_string(to) + " ORDER BY ID");
  }
};

// Expected rows for a block covering first..last, numbered from `from`: Spanned(40705, 40707)
// gives 40705|B1, 40706|B2 and 40707|B3, and with from = 0 the numbering starts at B0.
Strings Spanned(int first, int last, int from = 1) {
  Strings rows;
  for (int a = first; a <= last; ++a) rows.push_back(std::to_string(a) + "|B" + std::to_string(a - first + from));
  return rows;
}

TEST_F(OccupancyTest, ModbusBlocksSpanTheirSizeOnEachWidth) {
  // The drilldown block at 40705 is expected to cover 38 registers, 40705..40742, marked B1..B38.
  db_.AddMapping(Param(userdb::kModbusDefault, "DRILLDOWN", "drilldown"), 40705);
  // Although it is mapped with access R, this count still shows a plain M at 40002 in the
  // word-output list.
  db_.AddMapping(Param(userdb::kModbusDefault, "DI", "count"), 40002, 'R');
  // This block lies in the byte outputs, so it shows only in the byte-output build below, as
  // 20011..20020.
  db_.AddMapping(Param(userdb::kModbusDefault, "DRILLDOWN", "bitmap_sizes"), 20011);
  MappingPageState words = Page(userdb::kModbusDefault, RangeKind::kWordW);
  const BuiltList built = BuildAddressList(Ctx(words));
  EXPECT_TRUE(built.ok);
  EXPECT_EQ(built.rows, 10000);
  Strings expected = {"40002|M"};
  for (const std::string& row : Spanned(40705, 40742)) expected.push_back(row);
  EXPECT_EQ(Marked(40001, 50000), expected);
  ExpectDisplayOrder("LIST2");
  // The word-output list runs from 40001 at ID 1 to 50000 at ID 10000, with MODBUS equal to ADDR
  // at both ends.
  EXPECT_EQ(Rows("SELECT ADDR, MODBUS FROM LIST2 WHERE ID IN (1, 10000)"), (Strings{"40001|40001", "50000|50000"}));
  EXPECT_EQ(view_.Count(MappingList::kLeft), 10000);
  EXPECT_FALSE(view_.AnyRedrawOff());

  // Byte outputs offer their first 1250 addresses; the 10-byte block takes ten.
  MappingPageState bytes = Page(userdb::kModbusDefault, RangeKind::kByteW);
  EXPECT_EQ(BuildAddressList(Ctx(bytes)).rows, 1250);
  // Ten bytes from 20011 give the rows 20011..20020, marked B1..B10.
  EXPECT_EQ(Marked(20001, 30000), Spanned(20011, 20020));
}

TEST_F(OccupancyTest, AliasModesRemoveTheAddressesAnotherRangeShares) {
  // Mode 2: bytes are placed as bits, so byte output 20002 is bits 9..16.
  db_.AddMapping(Param(userdb::kModbusDefault, "DI", "count"), 20002, 'W');
  MappingPageState bits = Page(userdb::kModbusDefault, RangeKind::kBitW);
  // The byte at 20002 takes eight bit addresses, so the 10000 bit outputs become 9992.
  EXPECT_EQ(BuildAddressList(Ctx(bits)).rows, 10000 - 8);
  // Between 8 and 17 only those two ends remain, because 9..16 are gone.
  EXPECT_EQ(Rows("SELECT ADDR FROM LIST2 WHERE ADDR BETWEEN 8 AND 17"), (Strings{"8", "17"}));
  // Word ranges share nothing in mode 2.
  MappingPageState words = Page(userdb::kModbusDefault, RangeKind::kWordW);
  EXPECT_EQ(BuildAddressList(Ctx(words)).rows, 10000);

  // Mode 7 folds every kind onto the holding registers: word input 50003 is 40003.
  db_.AddMapping(Param(userdb::kModbusMode7, "DI", "count"), 50003);
  MappingPageState mode7 = Page(userdb::kModbusMode7, RangeKind::kWordW);
  // Input register 50003 removes holding register 40003 from the word outputs, which leaves 9999
  // rows.
  EXPECT_EQ(BuildAddressList(Ctx(mode7)).rows, 9999);
  EXPECT_EQ(Count("LIST2 WHERE ADDR = 40003"), 0);
  EXPECT_EQ(Count("LIST2 WHERE ADDR IN (40002, 40004)"), 2);
}

TEST_F(OccupancyTest, TheV1LayoutMarksTheBitsOfAMappedRegister) {
  // A register mapped at 40001 marks its 16 bits, 1..16, as B1..B16.
  db_.AddMapping(Param(userdb::kModbusV1, "DI", "count"), 40001, 'W');
  db_.AddMapping(Param(userdb::kModbusV1, "DO", "desired"), 20);
  MappingPageState bits = Page(userdb::kModbusV1, RangeKind::kBitW);
  const BuiltList built = BuildAddressList(Ctx(bits));
  // The v1 bit outputs: 1..2560 and the free block 7937..10000.
  EXPECT_EQ(built.rows, 2560 + 2064);
  Strings expected = Spanned(1, 16);
  // The desired at bit 20 is a single point and shows M after the 16 spanned rows.
  expected.push_back("20|M");
  EXPECT_EQ(Marked(1, 10000), expected);

  // A "Do not map" row is no mapping at address 0 of some alias range.
  db_.AddMapping(Param(userdb::kModbusV1, "DI", "period"), 0);
  MappingPageState words = Page(userdb::kModbusV1, RangeKind::kWordR);
  EXPECT_TRUE(BuildAddressList(Ctx(words)).ok);
  EXPECT_EQ(Count("LIST2 WHERE ADDR = 59259"), 1);
  // The address-0 mapping leaves every row of the word-input list unmarked.
  EXPECT_EQ(Count("LIST2 WHERE OCCUPIED IS NOT NULL"), 0);
}

TEST_F(OccupancyTest, MarkBlockSpansTurnsSizesIntoSpans) {
  sqlite3* s = db_.Scratch();
  testsupport::userdb::ExecOrFail(s, "CREATE TABLE T (ID INTEGER PRIMARY KEY, ADDR INTEGER, Occupied INTEGER)");
  testsupport::userdb::ExecOrFail(s, "INSERT INTO T (ADDR, Occupied) VALUES (40099, 1), (40100, 3), (40101, NULL), "
                                     "(40102, NULL), (40103, NULL), (40104, 'M')");
  EXPECT_EQ(MarkBlockSpans(s, "T", 1), 0);
  EXPECT_EQ(Rows("SELECT ADDR, Occupied FROM T ORDER BY ADDR"),
            (Strings{"40099|M", "40100|B1", "40101|B2", "40102|B3", "40103|~", "40104|M"}));
  // A table name that carries further SQL gets 1 instead of 0.
  EXPECT_EQ(MarkBlockSpans(s, "T; DROP TABLE T", 1), 1);
}

TEST_F(OccupancyTest, IvcListsReplaceFreeRowsWithMappedOnesOfTheirOwnChannel) {
  db_.AddMapping(Param(userdb::kIvcMux, "DI", "value"), 16145, 0, 1);
  db_.AddMapping(Param(userdb::kIvcMux, "DI", "value"), 16660, 0, 3);
  MappingPageState all = Page(userdb::kIvcMux, RangeKind::kBitR);
  // With no channel chosen, the list holds 2048 rows and names each mapped row by its channel and
  // input.
  EXPECT_EQ(BuildAddressList(Ctx(all)).rows, 2048);
  EXPECT_EQ(Rows("SELECT ADDR, Name, OCCUPIED FROM LIST2 WHERE OCCUPIED IS NOT NULL ORDER BY ID"),
            (Strings{"16145|IVC 1 Input 1|M", "16660|IVC 3 Input 4|M"}));
  ExpectDisplayOrder("LIST2");

  MappingPageState channel3 = Page(userdb::kIvcMux, RangeKind::kBitR);
  channel3.lastChannelSlotSelection = 3;
  channel3.channelSlotText = "Channel 3";
  // Choosing channel 3 narrows the list to its 256 addresses, 16657..16912 (16912 - 16657 + 1 =
  // 256), and drops the channel-1 mapping at 16145.
  EXPECT_EQ(BuildAddressList(Ctx(channel3)).rows, 256);
  EXPECT_EQ(Count("LIST2 WHERE Name LIKE 'IVC 3 Input %'"), 256);
  EXPECT_EQ(Rows("SELECT ADDR, OCCUPIED FROM LIST2 WHERE OCCUPIED IS NOT NULL"), Strings{"16660|M"});
  EXPECT_EQ(Rows("SELECT MIN(ADDR), MAX(ADDR) FROM LIST2"), Strings{"16657|16912"});
}

TEST_F(OccupancyTest, ParallelAndElgalMarkTheirPoints) {
  db_.AddMapping(Param(userdb::kParallel, "DI", "value"), 10007);
  MappingPageState parallel = Page(userdb::kParallel, RangeKind::kBitR);
  // The parallel bit inputs give 48 rows, and the point at 10007 shows Out7.
  EXPECT_EQ(BuildAddressList(Ctx(parallel)).rows, 48);
  EXPECT_EQ(Rows("SELECT ADDR, Parallel FROM LIST2 WHERE OCCUPIED = 'M'"), Strings{"10007|Out7"});

  // avail_units spans 256 inputs from its point, counted from 0.
  db_.AddElgalMapping(Param(userdb::kElgal, "INFORMATION", "avail_units"), 1, "DI", 1, 3);
  db_.AddElgalMapping(Param(userdb::kElgal, "DI", "value"), 3, "DI", 2, 1);
  MappingPageState elgal = Page(userdb::kElgal, RangeKind::kBitR);
  EXPECT_TRUE(BuildAddressList(Ctx(elgal)).ok);
  ExpectDisplayOrder("LIST2");
  EXPECT_EQ(Rows("SELECT OSRADDR, OCCUPIED FROM LIST2 WHERE OSRADDR BETWEEN 10001 AND 10004 ORDER BY ID"),
            (Strings{"10001|~", "10002|~", "10003|B0", "10004|B1"}));
  // The value at slot 3, unit 2, point 1 is the only marked row on the CRTU card.
  EXPECT_EQ(Rows("SELECT CardType, Slot, Unit, ADDR, OCCUPIED FROM LIST2 WHERE CardType = 'CRTU' AND OCCUPIED IS NOT "
                 "NULL"),
            Strings{"CRTU|3|2|1|M"});
}

}  // namespace
