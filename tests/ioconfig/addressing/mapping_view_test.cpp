// The Mapping View's rows (LIST1) and cells on the standard systems.
#include <gtest/gtest.h>

#include <algorithm>

#include "ioconfig/addressing/lists/mapping_view.h"
#include "tests/ioconfig/addressing/mapping_lists_fixture.h"

using namespace ioconfig;
using listtest::MappingListsTest;
using Strings = std::vector<std::string>;
namespace userdb = testsupport::userdb;

namespace {

class MappingViewTest : public MappingListsTest {
protected:
  // Rebuilds state_ as a BitW page of the system, or as a default state when systemId is 0 or
  // less, and returns what BuildMappingView returns, which the tests read as the LIST1 row count.
  // request keeps a pointer to state_, and Cells reads state_.busType, so Build must run before
  // Cells.
  int Build(int systemId, const char* range, bool usedOnly, int channel = 0) {
    state_ = systemId > 0 ? Page(systemId, RangeKind::kBitW) : MappingPageState{};
    MappingViewRequest request;
    request.state = &state_;
    // Only the kModbusV1 system is built in v1-compatible mode.
    request.v1Compat = systemId == userdb::kModbusV1;
    request.range = range;
    request.usedAddressOnly = usedOnly;
    request.channel = channel;
    return BuildMappingView(Db(), request);
  }
  // Cells of rows first.. in the key's order, joined by "|".
  Strings Cells(int first, int count, const CString& key = "ID", bool osr = false) {
    // The cells are read from the scratch database and formatted for the bus of the last Build.
    MappingViewCells cells;
    cells.busType = state_.busType;
    cells.showOsrAddress = osr;
    std::vector<std::vector<std::string>> rows;
    EXPECT_TRUE(ReadMappingViewRows(db_.Scratch(), cells, key, first, count, &rows));
    Strings joined;
    for (const auto& row : rows) {
      std::string line;
      // The first cell gets no separator, so a row {"5", "x"} becomes "5|x".
      for (const std::string& cell : row) line += (line.empty() ? "" : "|") + cell;
      joined.push_back(line);
    }
    return joined;
  }
  MappingPageState state_;
};

TEST_F(MappingViewTest, BlocksHideTheAddressesTheyCover) {
  db_.AddMapping(Param(userdb::kModbusDefault, "DRILLDOWN", "drilldown"), 40001);
  // An I/O whose 'var' parameter takes 5 bytes, as its size says: three words.
  const int var = Param(userdb::kModbusDefault, "DO", "desired");
  // The parameter's type becomes 'var', so its width comes from a 'size' parameter instead.
  db_.Exec("UPDATE TempIOParams SET DataType = 'var' WHERE IOParamID = " + std::to_string(var));
  // The 'size' row copies the IOID of the 'var' row, so both parameters belong to the same I/O.
  db_.Exec(
      "INSERT INTO TempIOParams (IOID, ParamName, Value, DataType, Access) SELECT IOID, 'size', '5', 'u8', 'W' FROM "
      "TempIOParams WHERE IOParamID = " + std::to_string(var));
  db_.AddMapping(var, 40101, 'W');

  // Of 10000 word-output rows, the drilldown block 40001..40038 hides 37 rows under its first
  // address. The three-word block 40101..40103 hides 2 more.
  const int rows = Build(userdb::kModbusDefault, "WORD    Output", false);
  EXPECT_EQ(rows, 10000 - 37 - 2);
  ExpectDisplayOrder("LIST1");
  EXPECT_EQ(Count("LIST1 WHERE CAST(ADDR AS INTEGER) BETWEEN 40002 AND 40038"), 0);
  EXPECT_EQ(Count("LIST1 WHERE CAST(ADDR AS INTEGER) IN (40102, 40103)"), 0);
  const Strings top = Cells(0, 2);
  ASSERT_EQ(top.size(), 2u);
  // A block's address cell shows its whole span, and its other cells name the mapped parameter.
  EXPECT_EQ(top[0].substr(0, 13), "40001 - 40038");
  EXPECT_NE(top[0].find("drilldown"), std::string::npos);
  EXPECT_EQ(top[1].substr(0, 6), "40039|");
  // Only the two mapped blocks carry an ESN, in ID order.
  EXPECT_EQ(Rows("SELECT ADDR FROM LIST1 WHERE ESN IS NOT NULL ORDER BY ID"), (Strings{"40001 - 40038", "40101 - 40103"}));

  // "(Full Range)" with used addresses only: the two mapped rows.
  EXPECT_EQ(Build(userdb::kModbusDefault, "(Full Range)", true), 2);
}

TEST_F(MappingViewTest, SortByPutsMappedRowsFirstAndFindsTheRowAsShown) {
  // Address 9 is mapped on the standard unit, and address 5 on a unit whose name sorts first.
  db_.AddMapping(Param(userdb::kModbusDefault, "DO", "desired"), 9);
  // A unit whose name sorts before the standard one's.
  const int first = db_.AddRemoteUnit(userdb::kModbusDefault, "AAA first");
  const int other = static_cast<int>(testsupport::QueryInt(
      db_.User(), "SELECT p.IOParamID FROM TempIOParams p JOIN TempIOs i ON p.IOID = i.IOID WHERE i.UnitID = " +
                      std::to_string(first) + " AND i.IOType = 'DO' AND p.ParamName = 'desired' LIMIT 1"));
  db_.AddMapping(other, 5);
  ASSERT_EQ(Build(userdb::kModbusDefault, "BIT    Output", false), 10000);
  const CString key = MappingViewSortKey(true, false, false);
  EXPECT_EQ(key, "SortAdj, Unit, CARD, IO");
  // The index for the sort key must exist before rows are read or looked up by that key. It
  // returns 0 here.
  ASSERT_EQ(IndexMappingView(db_.Scratch(), key), 0);
  const Strings sorted = Cells(0, 3, key);
  ASSERT_EQ(sorted.size(), 3u);
  // Both mapped rows by unit name, then the free addresses from 1.
  EXPECT_EQ(sorted[0].substr(0, 2), "5|");
  EXPECT_NE(sorted[0].find("AAA first"), std::string::npos);
  EXPECT_EQ(sorted[1].substr(0, 2), "9|");
  EXPECT_EQ(sorted[2].substr(0, 2), "1|");
  // Under the sort key, address 9 is row 1, after the "AAA first" row at 5. Under "ID", rows
  // follow addresses from 1, so address 9 is row 8.
  EXPECT_EQ(MappingViewRowOf(db_.Scratch(), key, 9), 1);
  EXPECT_EQ(MappingViewRowOf(db_.Scratch(), "ID", 9), 8);
  EXPECT_EQ(MappingViewRowOf(db_.Scratch(), key, 7), -1);  // free, not mapped
  // Other flag combinations give other keys, and the plain ID order when the first flag is false.
  EXPECT_EQ(MappingViewSortKey(true, true, true), "ESN, CARD, IO");
  EXPECT_EQ(MappingViewSortKey(false, true, false), "ID");
}

TEST_F(MappingViewTest, EachBusNamesItsAddresses) {
  // IVC: names from the address list, "Unsupported address" for the rest.
  db_.AddMapping(Param(userdb::kIvc64, "DO", "desired"), 5);
  ASSERT_GT(Build(userdb::kIvc64, "BIT    Output", false), 0);
  // Every IVC row below 40000 has a name.
  EXPECT_EQ(Count("LIST1 WHERE Name IS NULL AND CAST(ADDR AS INTEGER) < 40000"), 0);
  // Addresses in these two spans get no row on this system.
  EXPECT_EQ(Count("LIST1 WHERE (ADDR BETWEEN 21251 AND 30000) OR (ADDR BETWEEN 31251 AND 40000)"), 0);
  // Removing address 5 from the IVC write list leaves the mapped row without a listed name.
  db_.Exec("DELETE FROM IVC_64AddrList WHERE Access = 'W' AND Address = 5");
  // With used addresses only, the single mapped row remains, and it falls back to the "Unsupported
  // address" name.
  Build(userdb::kIvc64, "BIT    Output", true);
  EXPECT_EQ(Rows("SELECT ADDR, Name FROM LIST1"), (Strings{"5|Unsupported address"}));

  // A playback input's value shows its output.
  const int input = db_.IoId(userdb::kModbusDefault, "DI");
  // The DI is played back from output 5, so its mapped 'value' row shows "Out5".
  db_.AddPlayback(input, 5);
  db_.AddMapping(Param(userdb::kModbusDefault, "DI", "value"), 10001);
  Build(userdb::kModbusDefault, "(Full Range)", true);
  EXPECT_EQ(Rows("SELECT Playback FROM LIST1 WHERE Param = 'value'"), (Strings{"Out5"}));

  // Parallel controller: outputs of the controller read as its inputs.
  db_.AddMapping(Param(userdb::kParallel, "DO", "desired"), 3);
  // Output 3 and input 10003 are both mapped, but the rows read "Input 3" and then "Output 3".
  db_.AddMapping(Param(userdb::kParallel, "DI", "value"), 10003);
  Build(userdb::kParallel, "(Full Range)", true);
  const Strings parallel = Cells(0, 2);
  ASSERT_EQ(parallel.size(), 2u);
  EXPECT_EQ(parallel[0].substr(0, 8), "Input 3|");
  EXPECT_EQ(parallel[1].substr(0, 9), "Output 3|");
  // With the OSR flag set, the first cell of that row becomes "3".
  EXPECT_EQ(Cells(0, 1, "ID", true)[0].substr(0, 2), "3|");
}

TEST_F(MappingViewTest, ElgalPointsReadAsCardsAndUnits) {
  // CardID = slot in the standard Elgal system; slot 3 holds the CRTU.
  db_.AddElgalMapping(Param(userdb::kElgal, "DI", "value"), 3, "DI", 5, 17);
  db_.AddElgalMapping(Param(userdb::kElgal, "DO", "desired"), 1, "DO", 0, 3);
  Build(userdb::kElgal, "(Full Range)", true);
  Strings first;
  // Only the first cell of each row is kept. Sorting then makes the check independent of row
  // order.
  for (const std::string& row : Cells(0, 2)) first.push_back(row.substr(0, row.find('|')));
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (Strings{"Card 1, Digital, DO 3", "Card 3, CRTU 5, DI 17"}));
}

TEST_F(MappingViewTest, IvcMuxCoversEveryChannelAndNoSystemShowsNothing) {
  // The mux system lists 2048 write addresses, 1..2048, and 2048 read addresses, 16145..18192
  // (16145 + 2047).
  ASSERT_EQ(Build(userdb::kIvcMux, "(Full Range)", false), 2048 * 2);
  EXPECT_EQ(Rows("SELECT MAX(ADDR) FROM LIST1 WHERE Access = 'W'"), (Strings{"2048"}));
  EXPECT_EQ(Rows("SELECT MIN(ADDR), MAX(ADDR) FROM LIST1 WHERE Access = 'R'"), (Strings{"16145|18192"}));
  // System 0 builds from a default state and yields no rows.
  EXPECT_EQ(Build(0, "(Full Range)", false), 0);
}

TEST(MappingViewHeadingsTest, FollowTheBus) {
  MappingViewCells modbus{"MODBUS", true, false, false};
  EXPECT_EQ(MappingViewHeadings(modbus, false),
            (Strings{"Modbus Addr", "v1 Addr", "Bit Out", "Bit In", "Word Out", "Word In", "Unit", "Card", "IO",
                     "IO Type", "Parameter", "Playback"}));
  EXPECT_EQ(MappingViewHeadings({"IVC PRO", false, false, false}, false)[0], "IVC Pro Addr");
  EXPECT_EQ(MappingViewHeadings({"Parallel Controller", false, false, false}, false)[0], "Parallel controller Addr");
  // The second argument switches the address heading to "OSR Addr".
  EXPECT_EQ(MappingViewHeadings(modbus, true)[0], "OSR Addr");
  // An empty bus type produces no headings at all.
  EXPECT_TRUE(MappingViewHeadings({"", false, false, false}, false).empty());
}

}  // namespace
