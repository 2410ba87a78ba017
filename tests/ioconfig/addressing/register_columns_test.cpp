// The MODBUS register columns and the byte-range flag.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "ioconfig/addressing/buses/byte_show.h"
#include "ioconfig/addressing/buses/modbus_register_columns.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/user_db_fixture.h"

using namespace ioconfig;
using testsupport::QueryRows;
using testsupport::QueryText;
namespace userdb = testsupport::userdb;

namespace {

// Alias starts of BIT_W, BIT_R, BYTE_W, BYTE_R, WORD_W, WORD_R on a page
// that offers all six (positions 0..5).
MappingPageState PageWith(const std::vector<int>& starts) {
  // Builds a MODBUS page whose six ranges sit at positions 0..5 in the order of `kinds`, each with
  // the alias start at the same index of `starts`.
  MappingPageState state;
  state.busType = "MODBUS";
  const RangeKind kinds[] = {RangeKind::kBitW, RangeKind::kBitR,  RangeKind::kByteW,
                             RangeKind::kByteR, RangeKind::kWordW, RangeKind::kWordR};
  for (int i = 0; i < 6; ++i) {
    state.SetPosition(kinds[i], i);
    state.rangeAliasStart[i] = starts[i];
  }
  return state;
}

// The register columns of one row after the six calls the Mapping View makes.
std::string ColumnsOf(const MappingPageState& state, int address, const char* occupied = "NULL") {
  // Builds a one-row LIST1 in an in-memory database of its own, applies the six ranges to it and
  // returns BIT_W|BIT_R|WORD_W|WORD_R, where ~ marks a column that no call numbered.
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db,
               ("CREATE TABLE LIST1 (ID INTEGER PRIMARY KEY, ADDR INTEGER, Occupied INTEGER, BIT_W INTEGER, BIT_R "
                "INTEGER, WORD_W INTEGER, WORD_R INTEGER); INSERT INTO LIST1 (ADDR, Occupied) VALUES (" +
                std::to_string(address) + ", " + occupied + ")")
                   .c_str(),
               nullptr, nullptr, nullptr);
  // Holds the first address of each range, each range 10000 long, and its bits per address: 1 for
  // bits, 8 for bytes and 16 for words.
  const int firsts[] = {1, 10001, 20001, 30001, 40001, 50001};
  const int widths[] = {1, 1, 8, 8, 16, 16};
  for (int i = 0; i < 6; ++i) {
    // Each call takes its range's own first and last address and alias start, and must return 0.
    EXPECT_EQ(SetModbusRegisterColumns(db, state, firsts[i], firsts[i] + 9999, state.rangeAliasStart[i], widths[i],
                                       "LIST1"),
              0);
  }
  const std::string columns = QueryText(db, "SELECT BIT_W, BIT_R, WORD_W, WORD_R FROM LIST1");
  sqlite3_close(db);
  return columns;
}

TEST(RegisterColumnsTest, EachAddressIsNumberedInTheTablesOfItsAliasSpace) {
  const std::vector<int> standard = {1, 10001, 0, 0, 40001, 50001};
  const std::vector<int> bytesInBits = {1, 10001, 1, 10001, 40001, 50001};
  const std::vector<int> bitsInWords = {40001, 50001, 40001, 50001, 40001, 50001};
  const std::vector<int> bytesInWords = {1, 10001, 40001, 50001, 40001, 50001};
  struct Case {
    const std::vector<int>* starts;
    int address;
    const char* occupied;
    const char* columns;  // BIT_W|BIT_R|WORD_W|WORD_R
  };
  // Worked cases: byte 3 (20003) is bits 17..24, since byte n covers bits 8n - 7..8n; byte 1251
  // would start at bit 10001, past the 10000 coils; bit 17 falls in register 40002, which holds
  // bits 17..32; and the WORD_R column numbers input registers from 30001, so 50001 shows as
  // 30001.
  const Case cases[] = {
      {&standard, 37, "NULL", "37|~|~|~"},
      {&standard, 50001, "NULL", "~|~|~|30001"},
      {&standard, 40002, "NULL", "~|~|40002|~"},
      {&standard, 20003, "NULL", "17 - 24|~|~|~"},  // an alias start of 0 counts as the coil space
      {&bytesInBits, 20003, "NULL", "17 - 24|~|~|~"},
      {&bytesInBits, 20001, "10", "1 - 80|~|~|~"},
      {&bytesInBits, 21251, "NULL", "~|~|~|~"},
      {&bytesInBits, 30002, "NULL", "~|10009 - 10016|~|~"},
      {&bitsInWords, 17, "NULL", "17|~|40002|~"},
      {&bitsInWords, 10017, "NULL", "~|10017|~|30002"},
      {&bytesInWords, 20003, "NULL", "~|~|40002|~"},
      {&bytesInWords, 21300, "NULL", "~|~|~|~"},
      {&bytesInWords, 40001, "4", "~|~|40001 - 40002|~"},
  };
  // An Occupied size counts bytes: 10 at byte 20001 spans bits 1..80, and 4 at register 40001
  // spans 40001 - 40002.
  for (const Case& c : cases) {
    EXPECT_EQ(ColumnsOf(PageWith(*c.starts), c.address, c.occupied), c.columns) << c.address;
  }
}

TEST(RegisterColumnsTest, ALaterTableInTheSameSpaceStopsAtItsEnd) {
  // The v1-compatible mode: bit and byte inputs fold 160 registers after the
  // outputs, so byte outputs reach the discrete inputs from their 321st on,
  // and only for as many bytes as the 10,000 discrete inputs hold.
  const MappingPageState v1 = PageWith({40001, 40161, 40001, 40161, 40001, 40743});
  // Byte 321 covers bits 2561..2568. The 160-register fold, 2560 bits, turns these into discrete
  // inputs 10001..10008, and they lie in output register 161.
  EXPECT_EQ(ColumnsOf(v1, 20321), "2561 - 2568|10001 - 10008|40161|~");
  // Byte 1570 covers bits 12553..12560, which are inputs 9993..10000 and show as 19993 - 20000.
  // Its register 785 is the 43rd from the word-input start 40743, hence 30043.
  EXPECT_EQ(ColumnsOf(v1, 21570), "~|19993 - 20000|~|30043");
  // Byte 1571 would start at input 10001, past the 10000, so only its word column is set.
  EXPECT_EQ(ColumnsOf(v1, 21571), "~|~|~|30044");
  // Bit 9999 is discrete input 9999 - 2560 = 7439, shown as 17439, and it lies in register (9999 -
  // 1) / 16 + 1 = 625.
  EXPECT_EQ(ColumnsOf(v1, 9999), "9999|17439|40625|~");
}

TEST(RegisterColumnsTest, RangesInAByteSpaceAndBadTablesWriteNothing) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE TABLE LIST1 (ID INTEGER PRIMARY KEY, ADDR INTEGER, Occupied, BIT_W, BIT_R, WORD_W, WORD_R); "
                   "INSERT INTO LIST1 (ADDR) VALUES (20001)",
               nullptr, nullptr, nullptr);
  const MappingPageState state = PageWith({1, 10001, 20001, 30001, 40001, 50001});
  // A byte range whose alias start is in the byte space writes nothing, yet still returns 0.
  EXPECT_EQ(SetModbusRegisterColumns(db, state, 20001, 30000, 20001, 8, "LIST1"), 0);
  // A table name with trailing SQL text gets 1.
  EXPECT_EQ(SetModbusRegisterColumns(db, state, 20001, 30000, 1, 8, "LIST1 --"), 1);
  EXPECT_EQ(QueryText(db, "SELECT BIT_W, BIT_R, WORD_W, WORD_R FROM LIST1"), "~|~|~|~");
  sqlite3_close(db);
}

TEST(ByteShowTest, SystemsWithByteMappingsAreMarked) {
  testsupport::UserDbFixture db;
  const Connections connections{db.Catalogue(), db.User(), db.Scratch()};
  // Both system-1 mappings fall within 20001..40000, the byte ranges, but system 3's only mapping,
  // at 40001, does not, so the table gets a row only for system 1.
  db.AddMapping(db.ParamId(userdb::kModbusDefault, "DI", "count"), 20001);
  db.AddMapping(db.ParamId(userdb::kModbusDefault, "DI", "period"), 40000);
  db.AddMapping(db.ParamId(userdb::kModbusMode7, "DI", "count"), 40001);
  ASSERT_EQ(BuildByteShowTable(connections), 0);
  EXPECT_EQ(QueryRows(db.Scratch(), "SELECT SysID, ShowByte FROM BYTE_SHOW"), std::vector<std::string>{"1|1"});
  EXPECT_EQ(GetShowByte(connections, userdb::kModbusDefault), 1);
  EXPECT_EQ(GetShowByte(connections, userdb::kModbusMode7), 0);
  // AddByteShowRow appends a row and returns its flag. It does not look for an existing row of the
  // system, so system 1 ends up with two.
  EXPECT_EQ(AddByteShowRow(connections, userdb::kModbusMode7), 0);
  EXPECT_EQ(AddByteShowRow(connections, userdb::kModbusDefault), 1);
  EXPECT_EQ(QueryRows(db.Scratch(), "SELECT SysID, ShowByte FROM BYTE_SHOW ORDER BY ID"),
            (std::vector<std::string>{"1|1", "3|0", "1|1"}));
}

}  // namespace
