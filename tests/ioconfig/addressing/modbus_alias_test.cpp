// MODBUS alias modes and the v1-compatible layout, on the standard user
// database and the built catalogue.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ioconfig/addressing/buses/modbus_alias_modes.h"
#include "ioconfig/addressing/buses/modbus_compat_mode.h"
#include "platform/files.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/user_db_fixture.h"

using namespace ioconfig;
using testsupport::QueryRows;
using testsupport::QueryText;
namespace userdb = testsupport::userdb;

namespace {

class ModbusAliasTest : public ::testing::Test {
protected:
  // The connections are bundled in the order catalogue, user database, scratch.
  Connections Db() { return {db_.Catalogue(), db_.User(), db_.Scratch()}; }
  // A MODBUS page whose combo offers the bit and word ranges, and the byte
  // ranges when asked.
  MappingPageState Page(int systemId, bool bytes) {
    // Combo positions are handed out in the loop's order, and byte kinds are skipped when bytes is
    // false. With bytes, kWordW sits at position 4; without, it sits at 2. kDirectIo always comes
    // last.
    MappingPageState state;
    state.systemId = systemId;
    state.busType = "MODBUS";
    state.showByteRanges = bytes;
    int position = 0;
    for (RangeKind kind : {RangeKind::kBitW, RangeKind::kBitR, RangeKind::kByteW, RangeKind::kByteR,
                           RangeKind::kWordW, RangeKind::kWordR, RangeKind::kDirectIo}) {
      const bool byteKind = kind == RangeKind::kByteW || kind == RangeKind::kByteR;
      if (byteKind && !bytes) continue;
      state.SetPosition(kind, position++);
    }
    return state;
  }
  // The starts come in the fixed order BitW, BitR, ByteW, ByteR, WordW, WordR, which is the order
  // the expected vectors below use.
  std::vector<int> AliasStarts(const MappingPageState& state) {
    std::vector<int> starts;
    for (RangeKind kind : {RangeKind::kBitW, RangeKind::kBitR, RangeKind::kByteW, RangeKind::kByteR,
                           RangeKind::kWordW, RangeKind::kWordR}) {
      starts.push_back(state.AliasStartOf(kind));
    }
    return starts;
  }
  // Each "Access|ADDR" row of the parameter is joined by commas. No mapping gives an empty string.
  std::string MapRows(int ioParamId) {
    const std::vector<std::string> rows = QueryRows(
        db_.User(), "SELECT Access, ADDR FROM TempMODBUSMap WHERE IOParamID = " + std::to_string(ioParamId));
    std::string joined;
    for (const std::string& row : rows) joined += (joined.empty() ? "" : ",") + row;
    return joined;
  }

  testsupport::UserDbFixture db_;
};

TEST_F(ModbusAliasTest, PredefinedStartsComeFromTheCatalogue) {
  struct Case {
    int mode;
    int index;
    int start;
  };
  // Each case is {mode, index, start}. A start of -1 means the catalogue has none: mode 1 index 6,
  // a negative index, unknown mode 9, and mode 7 index 4. By contrast, mode 1 index 4 has a listed
  // start of 0.
  const Case cases[] = {{1, 4, 0},   {1, 0, 40001}, {1, 5, 40743}, {2, 0, -1}, {2, 2, 1},
                        {2, 3, 10001}, {1, 6, -1},  {1, -1, -1},   {9, 2, -1}, {7, 4, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetPredefAlias(db_.Catalogue(), c.mode, c.index), c.start) << c.mode << "/" << c.index;
  }
  // The catalogue's v1-compatible mode is mode 1, the mode IsV1CompatMode finds for the kModbusV1
  // host.
  EXPECT_EQ(FindV1CompatMode(db_.Catalogue()), 1);
  EXPECT_EQ(GetHostPreDef(db_.User(), userdb::kModbusMode7), 7);
  EXPECT_TRUE(IsV1CompatMode(db_.User(), userdb::kModbusV1, 1));
  EXPECT_FALSE(IsV1CompatMode(db_.User(), userdb::kModbusDefault, 1));
  // An unknown system id such as 99 reads as mode 0.
  EXPECT_EQ(GetHostPreDef(db_.User(), 99), 0);
}

TEST_F(ModbusAliasTest, AliasLinesEndInCrLf) {
  const std::string path = db_.Folder() + "/Host.tavix";
  struct Case {
    int mode;
    std::string bytes;
  };
  const Case cases[] = {
      {2, "PARVAL( alias2, 1 )\r\nPARVAL( alias3, 10001 )\r\n"},
      {1, "PARVAL( alias0, 40001 )\r\nPARVAL( alias1, 40161 )\r\nPARVAL( alias2, 40001 )\r\nPARVAL( alias3, 40161 "
          ")\r\nPARVAL( alias4, 0 )\r\nPARVAL( alias5, 40743 )\r\n"},
      {9, ""},
  };
  for (const Case& c : cases) {
    // Opening in binary mode keeps the written "\r\n" bytes as they are, with no newline
    // translation on read or write.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Mode 9 has no catalogue entries, yet the write still succeeds and leaves the file empty.
    EXPECT_TRUE(WriteAliasParamLines(file, db_.Catalogue(), c.mode));
    std::fclose(file);
    std::string written;
    ASSERT_TRUE(platform::ReadWholeFile(path, written));
    // Mode 1 writes alias0..alias5 in index order, alias4 included with its start of 0. Mode 2
    // writes only alias2 and alias3, the indices whose start is not -1.
    EXPECT_EQ(written, c.bytes) << c.mode;
  }
}

TEST_F(ModbusAliasTest, RangeAliasStartsFollowTheHostsMode) {
  MappingPageState state = Page(userdb::kModbusDefault, true);
  db_.SetAliasMode(userdb::kModbusDefault, 3);
  // Starts come from the host's alias mode, here set to 3, and are stored per range kind in state.
  LoadRangeAliasStarts(db_.Catalogue(), db_.User(), state);
  EXPECT_EQ(AliasStarts(state), (std::vector<int>{1, 10001, 40001, 50001, 40001, 50001}));

  // Without byte ranges the byte kinds have no start.
  state = Page(userdb::kModbusV1, false);
  LoadRangeAliasStarts(db_.Catalogue(), db_.User(), state);
  EXPECT_EQ(AliasStarts(state), (std::vector<int>{40001, 40161, 0, 0, 40001, 40743}));

  // A mode the catalogue lacks: every kind in its own place, bytes at 0.
  db_.Exec("UPDATE TempHost SET PreDef = 9 WHERE SystemID = " + std::to_string(userdb::kModbusMode7));
  state = Page(userdb::kModbusMode7, true);
  LoadRangeAliasStarts(db_.Catalogue(), db_.User(), state);
  EXPECT_EQ(AliasStarts(state), (std::vector<int>{1, 10001, 0, 0, 40001, 50001}));
}

TEST_F(ModbusAliasTest, ZerulTableAddressIsItsMapping) {
  // The address is 0 until the system's ZerulTable parameter has a mapping. It is then that
  // mapping's address, and only for that system.
  EXPECT_EQ(GetZerulTableAddress(db_.User(), userdb::kModbusDefault), 0);
  db_.AddMapping(db_.ParamId(userdb::kModbusDefault, "ZerulTable", "ZerulTable"), 40100);
  EXPECT_EQ(GetZerulTableAddress(db_.User(), userdb::kModbusDefault), 40100);
  EXPECT_EQ(GetZerulTableAddress(db_.User(), userdb::kModbusV1), 0);
}

TEST_F(ModbusAliasTest, CompatModbusNumbersWhatTheNativeRuleLeavesByTheV1Layout) {
  sqlite3* scratch = db_.Scratch();
  // LIST4 holds only ADDR values, and ComputeCompatModbus fills MODBUS for each row.
  ASSERT_EQ(sqlite3_exec(scratch,
                         "CREATE TABLE LIST4 (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, ADDR INTEGER, MODBUS "
                         "INTEGER); INSERT INTO LIST4 (ADDR) VALUES (7940), (21251), (26606), (21409), (36287), "
                         "(31300), (50001), (45000), (20001)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // The v1 system with the byte ranges hidden: bytes are numbered as bits.
  MappingPageState state = Page(userdb::kModbusV1, false);
  LoadRangeAliasStarts(db_.Catalogue(), db_.User(), state);
  // Under the v1 layout some addresses keep their number, such as 7940, 21409, 31300 and 45000.
  // Others are renumbered: 21251 becomes 40626, 26606 becomes 43303, 50001 becomes 30001, and
  // 20001 becomes 1.
  ASSERT_EQ(ComputeCompatModbus(Db(), state, "LIST4"), 0);
  EXPECT_EQ(QueryRows(scratch, "SELECT MODBUS FROM LIST4 ORDER BY ID"),
            (std::vector<std::string>{"7940", "40626", "43303", "21409", "43304", "31300", "30001", "45000", "1"}));
  EXPECT_EQ(ApplyCompatAlias(scratch, "LIST4", 0, 1, 1, 100), 1);
}

TEST_F(ModbusAliasTest, V1TrimAndLabels) {
  sqlite3* scratch = db_.Scratch();
  MappingPageState state = Page(userdb::kModbusV1, false);
  for (RangeKind kind : {RangeKind::kBitR, RangeKind::kBitW}) {
    // LIST2 is recreated for each kind because the trim deletes rows.
    ASSERT_EQ(sqlite3_exec(scratch,
                           "DROP TABLE IF EXISTS LIST2; CREATE TABLE LIST2 (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT "
                           "NULL, ADDR INTEGER); INSERT INTO LIST2 (ADDR) VALUES (15121), (5), (12561), (2561), "
                           "(15120), (12560), (2560)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The range is chosen by its combo position, so it follows the layout Page gave that kind.
    state.rangeSelection = state.PositionOf(kind);
    // BitR keeps 12561 and 15120, and BitW keeps 5 and 2560. Neighbours just outside, such as
    // 12560, 15121 and 2561, are dropped. The kept rows stay in their old order but are renumbered
    // from ID 1.
    ASSERT_EQ(TrimToV1Ranges(scratch, state, "LIST2"), 0);
    const std::vector<std::string> expected =
        kind == RangeKind::kBitR ? std::vector<std::string>{"1|12561", "2|15120"}
                                 : std::vector<std::string>{"1|5", "2|2560"};
    EXPECT_EQ(QueryRows(scratch, "SELECT ID, ADDR FROM LIST2 ORDER BY ID"), expected);
  }

  ASSERT_EQ(sqlite3_exec(scratch,
                         "CREATE TABLE LIST3 (ID INTEGER PRIMARY KEY, MODBUS INTEGER, V1_Type CHAR(20)); INSERT INTO "
                         "LIST3 (MODBUS, V1_Type) VALUES (5, 'x'), (12563, 'x'), (10007, 'x'), (30002, 'x'), (2561, "
                         "'x'), (15121, 'x'), (32561, 'x'), (2560, 'x')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // In this example, 5 becomes "Modbus Output 5" and 12563 becomes "Modbus Input 3", three past
  // 12560. The values 10007 and 30002 get parenthesised labels. 2561, 15121 and 32561 keep their
  // old V1_Type, and 2560 is still labelled.
  ASSERT_EQ(SetV1AddressLabels(scratch, "LIST3"), 0);
  EXPECT_EQ(QueryRows(scratch, "SELECT V1_Type FROM LIST3 ORDER BY ID"),
            (std::vector<std::string>{"Modbus Output 5", "Modbus Input 3", "(Modbus Output 7)", "(Modbus Input 2)", "x",
                                      "x", "x", "Modbus Output 2560"}));
}

TEST_F(ModbusAliasTest, AddressFilterKeepsReservedBlocksForTheirOwnPair) {
  struct Case {
    bool v1;
    const char* width;
    const char* access;
    const char* ioType;
    const char* param;
    bool written;
    const char* condition;
  };
  // Each case is {v1, width, access, ioType, param, expected return, expected condition}. Not v1
  // with BIT W writes nothing and returns false, leaving "unchanged" in place.
  const Case cases[] = {
      {false, "BYTE", "W", "", "", true, " WHERE ADDR BETWEEN 20001 AND 21250"},
      {false, "BYTE", "R", "", "", true, " WHERE ADDR BETWEEN 30001 AND 31250"},
      {false, "BIT", "W", "", "", false, "unchanged"},
      {true, "WORD", "R", "AI", "value", true,
       " WHERE (ADDR BETWEEN 59259 AND 60000) OR (ADDR BETWEEN 52561 AND 54258) OR (ADDR BETWEEN 54259 AND 54418) OR "
       "(ADDR BETWEEN 54419 AND 59258)"},
      {true, "WORD", "R", "DI", "count", true, " WHERE (ADDR BETWEEN 50001 AND 52560)"},
      {true, "BIT", "R", "DI", "value", true, " WHERE (ADDR BETWEEN 12561 AND 15120)"},
      {true, "bit", "r", "DI", "clear", true, " WHERE (ADDR BETWEEN 15377 AND 17440) OR (ADDR BETWEEN 17441 AND 18704)"},
      {true, "BIT", "W", "DO", "desired", true, " WHERE (ADDR BETWEEN 1 AND 2560)"},
      {true, "BIT", "W", "DO' OR '1'='1", "desired", true, " WHERE (ADDR BETWEEN 7937 AND 10000)"},
      {true, "WORD", "W", "", "", true,
       " WHERE (ADDR BETWEEN 40497 AND 40625) OR (ADDR BETWEEN 40626 AND 40704) OR (ADDR BETWEEN 43303 AND 45000) OR "
       "(ADDR BETWEEN 45001 AND 45160) OR (ADDR BETWEEN 45161 AND 50000)"},
      {true, "BYTE", "W", "DO", "desired", true, " WHERE ADDR < 0"},
  };
  for (const Case& c : cases) {
    CString condition = "unchanged";
    EXPECT_EQ(CompatAddressFilter(db_.Catalogue(), c.v1, condition, c.width, c.access, c.ioType, c.param), c.written);
    EXPECT_EQ(condition, c.condition) << c.width << c.access << " " << c.ioType << " " << c.param;
  }
}

TEST_F(ModbusAliasTest, ReservedCompanionsFollowTheirParameter) {
  const int system = userdb::kModbusV1;
  const int desired = db_.ParamId(system, "DO", "desired");
  const int actual = db_.ParamId(system, "DO", "actual");
  const int value = db_.ParamId(system, "DI", "value");
  const int count = db_.ParamId(system, "DI", "count");
  const Connections db = Db();

  // Mapping 'desired' at 5 maps 'actual' at read 10005, and mapping 'actual' at 10005 maps
  // 'desired' back at write 5.
  EXPECT_EQ(SyncReservedAliasMapping(db, desired, 5, true), 0);
  EXPECT_EQ(MapRows(actual), "R|10005");
  EXPECT_EQ(SyncReservedAliasMapping(db, actual, 10005, true), 0);
  EXPECT_EQ(MapRows(desired), "W|5");
  // DI 'value' at 12600, 40 past 12560, places 'count' at read 50040, 40 past 50000.
  EXPECT_EQ(SyncReservedAliasMapping(db, value, 12600, true), 0);
  EXPECT_EQ(MapRows(count), "R|50040");

  // Outside the 2560 reserved outputs the companion has no place: its old
  // mapping goes all the same.
  EXPECT_EQ(SyncReservedAliasMapping(db, desired, 2561, true), 1);
  EXPECT_EQ(MapRows(actual), "");
  // Passing false removes the companion's mapping and returns 0.
  EXPECT_EQ(SyncReservedAliasMapping(db, value, 12600, false), 0);
  EXPECT_EQ(MapRows(count), "");

  // A parameter with no companion returns 0, while an unknown parameter id returns 1.
  EXPECT_EQ(SyncReservedAliasMapping(db, db_.ParamId(system, "CONTROLLER", "CtrlType"), 40001, true), 0);
  EXPECT_EQ(SyncReservedAliasMapping(db, 99999, 5, true), 1);
  // No transaction is left open on the user database, the failing calls included.
  EXPECT_TRUE(sqlite3_get_autocommit(db_.User()));
}

TEST_F(ModbusAliasTest, AliasKindsConvertInsideTheirRegisterBlock) {
  struct Case {
    int address;
    const char* from;
    const char* to;
    bool found;
    int result;
    int count;
  };
  // Each case is {address, from kind, to kind, found, start, count}. Count is how many target
  // units one source unit spans: a word gives 16 bits or 2 bytes.
  const Case cases[] = {
      {7940, "BITW", "WORDW", true, 40497, 1},  {40500, "WORDW", "BYTER", true, 30679, 2},
      {40705, "WORDW", "WORDR", false, 0, 0},   {40500, "wordw", "BITR", true, 15425, 16},
      {50001, "WORDR", "WORDW", true, 40743, 1}, {7940, "BITW", "bitw", false, 0, 0},
      {7940, "BITW", "Word", false, 0, 0},      {5, "BITW", "WORDW", true, 40001, 1},
      {39000, "BYTER", "WORDW", true, 44660, 1},
  };
  for (const Case& c : cases) {
    // Result and count start at 0, so a miss must leave them at 0.
    int result = 0;
    int count = 0;
    EXPECT_EQ(FindCompatAliasRange(db_.Catalogue(), c.address, result, count, c.from, c.to), c.found)
        << c.address << " " << c.from << ">" << c.to;
    EXPECT_EQ(result, c.result) << c.address << " " << c.from << ">" << c.to;
    EXPECT_EQ(count, c.count) << c.address << " " << c.from << ">" << c.to;
  }
}

}  // namespace
