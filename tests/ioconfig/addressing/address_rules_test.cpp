// The native address rules as tables of cases over real SQLite tables.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "ioconfig/addressing/buses/bus_address_rules.h"
#include "ioconfig/addressing/buses/elgal_osr_address.h"
#include "ioconfig/addressing/buses/elgal_points.h"
#include "ioconfig/addressing/buses/ivc_mux_numbering.h"
#include "ioconfig/addressing/buses/native_address.h"
#include "ioconfig/addressing/table_names.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/user_db_fixture.h"

using namespace ioconfig;
using testsupport::QueryRows;
using testsupport::QueryText;

namespace {

// An in-memory database holding one list table.
class ListTable {
public:
  // Each instance opens its own in-memory database, so every case starts from an empty schema.
  explicit ListTable(const std::string& create) {
    sqlite3_open(":memory:", &db_);
    Exec(create);
  }
  ~ListTable() { sqlite3_close(db_); }
  void Exec(const std::string& sql) {
    char* message = nullptr;
    // A failed statement is reported with its SQL and SQLite's message. sqlite3_free accepts the
    // null pointer left when there is no message.
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << sql << (message ? message : "");
    sqlite3_free(message);
  }
  sqlite3* db() const { return db_; }

private:
  sqlite3* db_ = nullptr;
};

// A MODBUS page whose combo offers all six ranges, BYTE_W at position 2.
MappingPageState ModbusPage(int byteWAliasStart) {
  MappingPageState state;
  state.busType = "MODBUS";
  const RangeKind kinds[] = {RangeKind::kBitW, RangeKind::kBitR,  RangeKind::kByteW,
                             RangeKind::kByteR, RangeKind::kWordW, RangeKind::kWordR};
  for (int i = 0; i < 6; ++i) state.SetPosition(kinds[i], i);
  state.SetPosition(RangeKind::kDirectIo, 6);
  // The alias starts are indexed by position, so index 2 is the BYTE_W start under test, and
  // DirectIo at position 6 gets 0.
  state.rangeAliasStart = {1, 10001, byteWAliasStart, 10001, 40001, 50001, 0};
  return state;
}

std::string ModbusOf(const ListTable& table, const std::string& list) {
  std::string joined;
  // NULL values show as "~" in the expected strings, as the case tables use them.
  for (const std::string& row : QueryRows(table.db(), "SELECT MODBUS FROM " + list + " ORDER BY ID")) {
    joined += (joined.empty() ? "" : ",") + row;
  }
  return joined;
}

TEST(NativeModbusTest, ByteRangesFollowTheByteOutputAliasStart) {
  struct Case {
    int byteWAliasStart;
    const char* expected;  // for ADDR 20001, 21250, 21251, 30002, 50001, 7, 45000, 'x'
  };
  // With alias start 1, byte outputs count eight bits per address: 1 + (21250 − 20001) × 8 = 9993,
  // and 21251 gets NULL. Byte inputs use their own start: 10001 + 8 = 10009. With 40001, two bytes
  // share a register: 40001 + 1249 / 2 = 40625 with integer division.
  const Case cases[] = {
      {1, "1,9993,~,10009,30001,7,45000,99"},                // bytes as bits
      {0, "1,9993,~,10009,30001,7,45000,99"},                // a start of 0 is the bit space
      {40001, "40001,40625,40626,30001,30001,7,45000,99"},   // two bytes to a register
      {50001, "40001,40625,40626,30001,30001,7,45000,99"},
      {20001, "~,~,~,~,30001,7,45000,99"},                   // bytes in the byte space: no number
  };
  for (const Case& c : cases) {
    // A fresh table for each case, because the computation overwrites MODBUS in place.
    ListTable table("CREATE TABLE LIST3 (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, ADDR INTEGER, MODBUS INTEGER)");
    // Every numeric row starts at 5, so an unchanged value would show. The 'x' row starts at 99
    // and keeps it.
    table.Exec("INSERT INTO LIST3 (ADDR, MODBUS) VALUES (20001, 5), (21250, 5), (21251, 5), (30002, 5), (50001, 5), "
               "(7, 5), (45000, 5), ('x', 99)");
    EXPECT_EQ(ComputeNativeModbus(table.db(), ModbusPage(c.byteWAliasStart), "LIST3"), 0);
    EXPECT_EQ(ModbusOf(table, "LIST3"), c.expected) << c.byteWAliasStart;
  }
  // Byte ranges not offered: BYTE_W has no alias start and counts as 0.
  ListTable table("CREATE TABLE MapExport (ID INTEGER PRIMARY KEY, ADDR INTEGER, MODBUS INTEGER)");
  table.Exec("INSERT INTO MapExport (ADDR) VALUES (20003)");
  MappingPageState page = ModbusPage(40001);
  // Position -1 takes BYTE_W out of the combo.
  page.SetPosition(RangeKind::kByteW, -1);
  ComputeNativeModbus(table.db(), page, "MapExport");
  // 20003 is two bytes past 20001, so 1 + 2 × 8 = 17, the same result as an alias start of 1.
  EXPECT_EQ(ModbusOf(table, "MapExport"), "17");
}

TEST(NativeModbusTest, ATableNameThatIsNotANameIsRefusedAndAMissingTableChangesNothing) {
  ListTable table("CREATE TABLE LIST3 (ID INTEGER PRIMARY KEY, ADDR INTEGER, MODBUS INTEGER)");
  // Returns 1 both for a name that is not a plain table name and for a table that does not exist.
  EXPECT_EQ(ComputeNativeModbus(table.db(), ModbusPage(1), "LIST3; DROP TABLE LIST3"), 1);
  EXPECT_EQ(ComputeNativeModbus(table.db(), ModbusPage(1), "NoSuchList"), 1);
  // LIST3 still exists, so the appended statement never ran.
  EXPECT_EQ(QueryText(table.db(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'LIST3'"), "1");
  // Neither refusal leaves a transaction open.
  EXPECT_TRUE(sqlite3_get_autocommit(table.db()));
}

TEST(IvcAddressTest, ChannelBlocksFoldOntoPointNumbers) {
  struct Case {
    bool muxOrParallel;
    const char* expected;  // for ADDR 1, 256, 513, 2048, 16145, 16401, 10001, 10048, 10769, 11024, 257
  };
  // With MUX or Parallel Controller numbering, every listed address maps to a point: 513 → 1, 2048
  // → 256, 10048 → 48. Otherwise only 1..256 and 10769..11024 give a point, and the rest become
  // NULL.
  const Case cases[] = {
      {true, "1,256,1,256,1,1,1,48,1,256,1"},
      {false, "1,256,~,~,~,~,~,~,1,256,~"},
  };
  for (const Case& c : cases) {
    ListTable table("CREATE TABLE MapExport (ID INTEGER PRIMARY KEY, ADDR INTEGER, MODBUS INTEGER)");
    table.Exec("INSERT INTO MapExport (ADDR, MODBUS) VALUES (1, 9), (256, 9), (513, 9), (2048, 9), (16145, 9), "
               "(16401, 9), (10001, 9), (10048, 9), (10769, 9), (11024, 9), (257, 9)");
    EXPECT_EQ(ComputeIvcAddress(table.db(), "MapExport", c.muxOrParallel), 0);
    EXPECT_EQ(ModbusOf(table, "MapExport"), c.expected);
  }
}

TEST(IvcMuxNumberingTest, ListAddressesAreAbsoluteAndSplitIntoChannelAndPoint) {
  struct Case {
    char access;
    int channel;
    int point;
    int address;
  };
  // The cases fit (channel − 1) × 256 + point for outputs and 16144 + (channel − 1) × 256 + point
  // for inputs. For example, channel 8, point 256 gives 16144 + 1792 + 256 = 18192.
  const Case cases[] = {{'W', 1, 1, 1},         {'W', 2, 1, 257},      {'W', 8, 256, 2048},
                        {'R', 1, 1, 16145},     {'R', 2, 1, 16401},    {'R', 8, 256, 18192}};
  for (const Case& c : cases) {
    EXPECT_EQ(IvcMuxListAddress(c.access, c.channel, c.point), c.address);
    EXPECT_EQ(IvcMuxChannelOf(c.address), c.channel) << c.address;
    EXPECT_EQ(IvcMuxPointOf(c.address), c.point) << c.address;
  }
  // The addresses just past each end of both blocks, and 10001, give 0 for both channel and point.
  for (int outside : {0, 2049, 16144, 18193, 10001}) {
    EXPECT_EQ(IvcMuxChannelOf(outside), 0) << outside;
    EXPECT_EQ(IvcMuxPointOf(outside), 0) << outside;
  }
  // Channel 9, point 257 and access 'X' form no address, and 0 marks that.
  EXPECT_EQ(IvcMuxListAddress('W', 9, 1), 0);
  EXPECT_EQ(IvcMuxListAddress('W', 1, 257), 0);
  EXPECT_EQ(IvcMuxListAddress('X', 1, 1), 0);
}

TEST(ElgalOsrAddressTest, CardTypeSlotAndUnitPlaceEachPoint) {
  struct Case {
    const char* kind;
    const char* card;
    int slot;
    int unit;
    int point;
    const char* osr;  // "~" for NULL; 777 marks a value kept
  };
  // Card names appear in several cases of letters. OSRADDR starts at 777, so AI on a Digital card
  // and AO on an Analog card show their old value kept.
  const Case cases[] = {
      {"DO", "Digital", 2, 1, 5, "133"},   {"DO", "CRTU", 2, 3, 1, "133"},  {"DO", "crtu", 1, 64, 2, "128"},
      {"DI", "Digital", 3, 1, 8, "10520"}, {"DI", "CRTU", 1, 2, 4, "10008"}, {"AI", "Analog", 2, 1, 16, "50080"},
      {"AI", "ANALOG", 1, 1, 1, "50001"},  {"AI", "CRTU", 3, 64, 2, "32432"}, {"AI", "DIGITAL", 1, 1, 1, "777"},
      {"AO", "Analog", 1, 1, 1, "777"},
  };
  // The same cases run against both column layouts: CardType, Slot and Unit, or the ELGAL-prefixed
  // names.
  for (const char* table : {"ELGALLIST", "LIST1"}) {
    const bool mapView = std::string(table) == "LIST1";
    ListTable list(std::string("CREATE TABLE ") + table + " (ID INTEGER PRIMARY KEY, " +
                   (mapView ? "ELGALCard CHAR(10), ELGALSlot INTEGER, ELGALUnit INTEGER" : "CardType CHAR(10), Slot "
                                                                                           "INTEGER, Unit INTEGER") +
                   ", ADDR INTEGER, ELGALIOType CHAR(5), OSRADDR INTEGER)");
    for (const Case& c : cases) {
      // Values in column order: ID (NULL takes the next rowid), card, slot, unit, ADDR holding the
      // point, IO type, and OSRADDR.
      list.Exec(std::string("INSERT INTO ") + table + " VALUES (NULL, '" + c.card + "', " + std::to_string(c.slot) +
                ", " + std::to_string(c.unit) + ", " + std::to_string(c.point) + ", '" + c.kind + "', 777)");
    }
    EXPECT_EQ(ComputeElgalOsrAddress(list.db(), table), 0);
    const std::vector<std::string> osr = QueryRows(list.db(), std::string("SELECT OSRADDR FROM ") + table + " ORDER BY ID");
    ASSERT_EQ(osr.size(), std::size(cases));
    for (std::size_t i = 0; i < osr.size(); ++i) {
      EXPECT_EQ(osr[i], cases[i].osr) << table << " " << cases[i].kind << " " << cases[i].card;
    }
  }
}

TEST(ElgalOsrAddressTest, AddressTextNamesCardUnitAndPointWhileBusAddressesAreShown) {
  ListTable table("CREATE TABLE LIST3 (ID INTEGER PRIMARY KEY, CardType, Slot, Unit, ADDR, ELGALIOType, OSRADDR, Occupied)");
  // Row 3 has no unit and row 4 has a lowercase card, to exercise the cases below.
  table.Exec("INSERT INTO LIST3 VALUES (1, 'CRTU', 2, 3, 5, 'DI', 10269, NULL), (2, 'ANALOG', 1, 1, 7, 'AI', 50007, "
             "'M'), (3, 'CRTU', 2, NULL, 5, 'DI', 10261, NULL), (4, 'crtu', 1, 2, 1, 'DO', 3, 'B1')");
  MappingPageState busAddresses;
  // A default state shows OSR addresses. This one shows bus addresses instead.
  busAddresses.showOsrAddress = false;
  MappingPageState osrAddresses;
  struct Case {
    int id;
    int kind;
    const MappingPageState* state;
    const char* text;
  };
  // Kind 0 gives the address text, kind 1 the Occupied value (empty when NULL), and kind 2 empty
  // text. An ANALOG card omits the unit, and a missing unit falls back to the OSR address 10261.
  const Case cases[] = {
      {1, 0, &busAddresses, "Card 2, CRTU 3, DI 5"}, {2, 0, &busAddresses, "Card 1, ANALOG, AI 7"},
      {3, 0, &busAddresses, "10261"},                {4, 0, &busAddresses, "Card 1, crtu 2, DO 1"},
      {1, 0, &osrAddresses, "10269"},                {2, 1, &busAddresses, "M"},
      {1, 1, &busAddresses, ""},                     {2, 2, &busAddresses, ""},
  };
  for (const Case& c : cases) {
    sqlite3_stmt* row = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(table.db(),
                                 ("SELECT CardType, Slot, Unit, ADDR, ELGALIOType, OSRADDR, Occupied FROM LIST3 WHERE "
                                  "ID = " + std::to_string(c.id)).c_str(),
                                 -1, &row, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
    EXPECT_EQ(ElgalAddressText(row, c.kind, *c.state), c.text) << c.id << " kind " << c.kind;
    sqlite3_finalize(row);
  }
}

TEST(ElgalOsrAddressTest, EnsureAddsTheColumnAndFillsMappingsAndPointList) {
  testsupport::UserDbFixture db;
  const Connections connections{db.Catalogue(), db.User(), db.Scratch()};
  ASSERT_EQ(BuildElgalAddrList(connections), 0);
  const int value = db.ParamId(testsupport::userdb::kElgal, "DI", "value");
  db.AddElgalMapping(value, 3, "DI", 2, 1);                                     // CRTU in slot 3
  db.AddElgalMapping(db.ParamId(testsupport::userdb::kElgal, "DO", "desired"), 1, "DO", 1, 16);  // Digital in slot 1
  // Fills OSRAddr in the mapping table and in every ELGALAddrList row.
  EnsureElgalOsrAddr(connections);
  EXPECT_EQ(QueryRows(db.User(), "SELECT IOParamID, OSRAddr FROM TempELGALMap ORDER BY ID"),
            (std::vector<std::string>{std::to_string(value) + "|10517",
                                      std::to_string(db.ParamId(testsupport::userdb::kElgal, "DO", "desired")) + "|16"}));
  EXPECT_EQ(QueryText(db.User(), "SELECT COUNT(*) FROM ELGALAddrList WHERE OSRAddr IS NULL"), "0");
  // The same 32432 as the table test's AI CRTU case in slot 3, unit 64, point 2.
  EXPECT_EQ(QueryText(db.User(), "SELECT OSRAddr FROM ELGALAddrList WHERE Slot = 3 AND Unit = 64 AND IOType = 'AI' AND "
                                 "ADDR = 2"),
            "32432");
  // ELGALLIST is not left in the scratch database, and no transaction stays open there.
  EXPECT_EQ(QueryText(db.Scratch(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'ELGALLIST'"), "0");
  EXPECT_TRUE(sqlite3_get_autocommit(db.Scratch()));
}

TEST(RangeKindTest, WidthAccessAndBaseFollowTheChosenPosition) {
  MappingPageState state = ModbusPage(1);
  struct Case {
    int selection;
    const char* width;
    const char* access;
    int base;
  };
  // Position 6 (DirectIo) and -1 (nothing chosen) both give BIT, R and base 0.
  const Case cases[] = {{0, "BIT", "W", 1},       {1, "BIT", "R", 10001},  {2, "BYTE", "W", 20001},
                        {3, "BYTE", "R", 30001},  {4, "WORD", "W", 40001}, {5, "WORD", "R", 50001},
                        {6, "BIT", "R", 0},       {-1, "BIT", "R", 0}};
  for (const Case& c : cases) {
    state.rangeSelection = c.selection;
    const WidthAccess widthAccess = GetRangeWidthAccess(state);
    EXPECT_EQ(widthAccess.width, c.width) << c.selection;
    EXPECT_EQ(widthAccess.access, c.access) << c.selection;
    EXPECT_EQ(RangeBaseOfKind(state), c.base) << c.selection;
  }
}

TEST(RangeKindTest, DataTypeWidthsAndAliasSpaces) {
  // Type names match in any case. Empty text gives 8.
  const std::pair<const char*, int> widths[] = {{"var", -1},  {"U16X4", 80},  {"drilldown", 608}, {"bitx256", 256},
                                                {"BITX512", 512}, {"Bit", 1}, {"U32", 16},        {"union16", 16},
                                                {"f32", 8},   {"u8", 8},      {"", 8}};
  for (const auto& [type, bits] : widths) EXPECT_EQ(GetDataTypeBits(type), bits) << type;
  // For positive starts the cases fit (start − 1) / 10000 with integer division: 10000 → 0, 10001
  // → 1, 50000 → 4, 60000 → 5.
  const std::pair<int, int> spaces[] = {{0, 0}, {1, 0}, {10000, 0}, {10001, 1}, {40001, 4}, {50000, 4}, {60000, 5}};
  for (const auto& [start, space] : spaces) EXPECT_EQ(AliasSpaceOf(start), space) << start;
}

TEST(IoFilterDefaultsTest, TheParallelControllerFiltersItsTwoRangesOnly) {
  MappingPageState state;
  state.busType = "Parallel Controller";
  // Every word starts at 0x17F and position 2 at 0x5, so the test can tell which positions the
  // reset rewrote.
  state.ioFilterTypeWord.fill(0x17F);
  state.ioFilterTypeWord[2] = 0x5;
  // For the Parallel Controller only positions 0 and 1 get new words and choices. Position 2 stays
  // 0x5, and the filter is marked checked.
  ResetIoFilterForBus(state);
  EXPECT_EQ(state.ioFilterTypeWord[0], 0x82);
  EXPECT_EQ(state.ioFilterParamChoice[0][1], 10);
  EXPECT_EQ(state.ioFilterTypeWord[1], 0x81);
  EXPECT_EQ(state.ioFilterParamChoice[1][0], 52);
  EXPECT_EQ(state.ioFilterTypeWord[2], 0x5);
  EXPECT_TRUE(state.ioFilterChecked);

  state.busType = "MODBUS";
  state.ioFilterTypeWord[6] = 0x3;
  // For MODBUS, positions 0..5 go back to 0x17F with no choices, including 0 and 2, which had been
  // changed. Position 6 keeps 0x3, and checked is cleared.
  ResetIoFilterForBus(state);
  for (int position = 0; position < 6; ++position) {
    EXPECT_EQ(state.ioFilterTypeWord[position], 0x17F);
    for (int choice : state.ioFilterParamChoice[position]) EXPECT_EQ(choice, 0);
  }
  EXPECT_EQ(state.ioFilterTypeWord[6], 0x3);
  EXPECT_FALSE(state.ioFilterChecked);
}

TEST(TableNamesTest, OnlyTheSixBusesFormTableNames) {
  // Case does not matter, but spacing does. The underscore form, a double space, empty text and
  // appended SQL give no stem.
  const std::pair<const char*, const char*> stems[] = {
      {"MODBUS", "MODBUS"},   {"IVC MUX", "IVC_MUX"}, {"ivc pro", "IVC_PRO"},
      {"IVC 64", "IVC_64"},   {"ELGAL", "ELGAL"},     {"Parallel Controller", "Parallel_Controller"},
      {"IVC_MUX", ""},        {"", ""},               {"MODBUS; DROP TABLE Systems", ""},
      {"IVC  MUX", ""},
  };
  for (const auto& [busType, stem] : stems) EXPECT_EQ(BusStem(busType), stem) << busType;
  EXPECT_EQ(AddrListTable("IVC MUX"), "IVC_MUXAddrList");
  // ELGAL has a stem but no AddrList table name.
  EXPECT_EQ(AddrListTable("ELGAL"), "");
  EXPECT_EQ(MapTable("Parallel Controller"), "TempParallel_ControllerMap");
  EXPECT_EQ(RangeTableName("IVC 64", "BIT", "R"), "IVC_64_BIT_R");
  // A width containing a quote, or an unknown access, gives no range table name.
  EXPECT_EQ(RangeTableName("MODBUS", "BIT'", "R"), "");
  EXPECT_EQ(RangeTableName("MODBUS", "WORD", "X"), "");
  // One schema qualifier is accepted. A WHERE clause, two dots or empty text are not.
  EXPECT_TRUE(IsTableName("UserDB.IVC_MUXAddrList"));
  EXPECT_FALSE(IsTableName("LIST1 WHERE 1"));
  EXPECT_FALSE(IsTableName("a.b.c"));
  EXPECT_FALSE(IsTableName(""));
}

}  // namespace
