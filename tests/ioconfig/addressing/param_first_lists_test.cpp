// The parameter-first arrangement: the addresses of the selected parameter
// (LIST3) and the addresses it may take (LIST4).
#include <gtest/gtest.h>

#include "ioconfig/addressing/lists/left_list.h"
#include "ioconfig/addressing/lists/param_first_lists.h"
#include "tests/ioconfig/addressing/mapping_lists_fixture.h"

using namespace ioconfig;
using listtest::MappingListsTest;
using Strings = std::vector<std::string>;
namespace userdb = testsupport::userdb;

namespace {

class ParamFirstTest : public MappingListsTest {
protected:
  // The reversed page on the range with the left list built; the left row
  // of the parameter (-1 when it is not listed).
  int Select(MappingPageState& state, int ioParamId) {
    state.reverseView = true;
    BuildMappableParamList(Ctx(state));
    return static_cast<int>(testsupport::QueryInt(
               db_.Scratch(), "SELECT ID FROM LIST2 WHERE ParamID = " + std::to_string(ioParamId))) -
           1;
  }
  // LIST3 and LIST4 for the parameter, as a click on its row builds them.
  void Click(MappingPageState& state, int row) {
    BuildParamAddressList(Ctx(state), ReadParamRow(db_.Scratch(), state, row));
    BuildFreeAddressList(Ctx(state), row);
  }
  // A serial array whose value (a variable block) is an output.
  int SerialBlockWrite(int systemId) {
    const int remote = static_cast<int>(testsupport::QueryInt(
        db_.User(), "SELECT UnitID FROM TempBaseUnit WHERE IsHost = 0 AND SystemID = " + std::to_string(systemId)));
    const int io = db_.AddIo(db_.AddCard(remote, 2, "771", "serio"), 2, "SER_ARRAY", "BLOCK_WRITE1");
    return static_cast<int>(testsupport::QueryInt(
        db_.User(), "SELECT IOParamID FROM TempIOParams WHERE ParamName = 'value' AND IOID = " + std::to_string(io)));
  }
};

TEST_F(ParamFirstTest, AMappedScriptTargetListsItsAddressesThenThePseudoRow) {
  const int value = Param(userdb::kModbusDefault, "DI", "value");
  db_.AddMapping(value, 10020);
  db_.AddMapping(value, 10005);
  db_.SetScriptTarget(Param(userdb::kModbusDefault, "DO", "desired"), db_.IoId(userdb::kModbusDefault, "DI"), "value");
  MappingPageState state = Page(userdb::kModbusDefault, RangeKind::kBitR);
  const int row = Select(state, value);
  ASSERT_GE(row, 0);
  const ParamRowTexts texts = ReadParamRow(db_.Scratch(), state, row);
  EXPECT_EQ(texts.status, "M,T");
  const BuiltList built = BuildParamAddressList(Ctx(state), texts);
  EXPECT_EQ(built.rows, 3);
  EXPECT_EQ(Rows("SELECT ID, ADDR, MODBUS FROM LIST3 ORDER BY ID"),
            (Strings{"1|10005|10005", "2|10020|10020", "3|Target of script|Target of script"}));
  EXPECT_EQ(view_.Count(MappingList::kMiddle), 3);

  // The same by ESN, and nothing for a unit that is not there.
  state.displayEsn = true;
  EXPECT_EQ(BuildParamAddressList(Ctx(state), ReadParamRow(db_.Scratch(), state, row)).rows, 3);
  ParamRowTexts other = texts;
  other.unit = "No such unit' OR 1=1 --";
  EXPECT_EQ(BuildParamAddressList(Ctx(state), other).rows, 1);
}

TEST_F(ParamFirstTest, FreeAddressesOfInputsAndOutputs) {
  // Inputs: an address a block covers is not offered, nor the own ones.
  const int count = Param(userdb::kModbusDefault, "DI", "count");
  db_.AddMapping(Param(userdb::kModbusDefault, "DRILLDOWN", "bitmap_sizes"), 50010);
  db_.AddMapping(count, 50020);
  MappingPageState inputs = Page(userdb::kModbusDefault, RangeKind::kWordR);
  Click(inputs, Select(inputs, count));
  EXPECT_EQ(Count("LIST4 WHERE ADDR BETWEEN 50010 AND 50014"), 0);
  EXPECT_EQ(Count("LIST4 WHERE ADDR IN (50009, 50015, 0)"), 3);
  EXPECT_EQ(Count("LIST4 WHERE ADDR = 50020"), 0);
  EXPECT_EQ(Count("LIST4"), 10000 - 5 - 1 + 1);
  EXPECT_EQ(Rows("SELECT ADDR FROM LIST4 WHERE ID = 1"), Strings{"0"});
  ExpectDisplayOrder("LIST4");

  // Outputs: the block's addresses stay on offer with their marks; a
  // variable block on bits takes whole bytes.
  const int block = SerialBlockWrite(userdb::kModbusDefault);
  db_.AddMapping(Param(userdb::kModbusDefault, "DRILLDOWN", "drilldown"), 40705);
  MappingPageState words = Page(userdb::kModbusDefault, RangeKind::kWordW);
  Click(words, Select(words, block));
  EXPECT_EQ(Rows("SELECT Occupied FROM LIST4 WHERE ADDR = 40710"), Strings{"B6"});
  MappingPageState bits = Page(userdb::kModbusDefault, RangeKind::kBitW);
  Click(bits, Select(bits, block));
  EXPECT_EQ(Count("LIST4"), 1 + 1250);
  EXPECT_EQ(Rows("SELECT ADDR FROM LIST4 WHERE ID <= 4"), (Strings{"0", "1", "9", "17"}));
  EXPECT_EQ(view_.Count(MappingList::kRight), 1251);
}

TEST_F(ParamFirstTest, TheV1LayoutOffersOnlyLabelledAddresses) {
  const int value = Param(userdb::kModbusV1, "DI", "value");
  MappingPageState state = Page(userdb::kModbusV1, RangeKind::kBitR);
  Click(state, Select(state, value));
  EXPECT_GT(Count("LIST4"), 0);
  EXPECT_EQ(Count("LIST4 WHERE ADDR = 0 OR V1_Type IS NULL OR V1_Type = ''"), 0);
  EXPECT_EQ(Rows("SELECT V1_Type FROM LIST4 WHERE ID = 1"), Strings{"Modbus Input 1"});
}

TEST_F(ParamFirstTest, NoSelectionLeavesTheFreeListAlone) {
  MappingPageState state = Page(userdb::kModbusDefault, RangeKind::kBitR);
  Click(state, Select(state, Param(userdb::kModbusDefault, "DI", "value")));
  const long long before = Count("LIST4");
  view_.counts.clear();
  EXPECT_EQ(BuildFreeAddressList(Ctx(state), -1).rows, before);
  EXPECT_EQ(Count("LIST4"), before);
  EXPECT_EQ(view_.Count(MappingList::kRight), -1);
}

TEST_F(ParamFirstTest, ElgalPointsOfAParameterAndItsDoNotMapRow) {
  const int value = Param(userdb::kElgal, "DI", "value");
  const int other = db_.ParamId(userdb::kElgal, "DI", "value") + 7;  // DI2's value
  ASSERT_EQ(testsupport::QueryText(db_.User(), "SELECT ParamName FROM TempIOParams WHERE IOParamID = " +
                                                   std::to_string(other)),
            "value");
  db_.AddElgalMapping(value, 1, "DI", 1, 2);
  db_.AddElgalMapping(value, 3, "DI", 2, 4);
  db_.Exec("INSERT INTO TempELGALMap (IOParamID, Access, CardID, IOType, Unit, ADDR) VALUES (" + std::to_string(value) +
           ", 'R', NULL, NULL, NULL, 0)");
  db_.AddElgalMapping(other, 1, "DI", 1, 5);
  const std::vector<std::string> map = testsupport::DumpTables(db_.User(), "TempELGALMap");

  MappingPageState state = Page(userdb::kElgal, RangeKind::kBitR);
  Click(state, Select(state, value));
  EXPECT_EQ(Rows("SELECT CardType, Slot, Unit, ADDR, ELGALIOType, OSRADDR FROM LIST3 ORDER BY ID"),
            (Strings{"~|0|0|0|DI|~", "Digital|1|1|2|DI|10002", "CRTU|3|2|4|DI|10520"}));
  // Its own points and the point another input takes are not offered.
  EXPECT_EQ(Count("LIST4 WHERE (Slot = 1 AND ADDR IN (2, 5)) OR (Slot = 3 AND Unit = 2 AND ADDR = 4)"), 0);
  EXPECT_EQ(Count("LIST4 WHERE Slot = 1 AND ADDR = 3"), 1);
  EXPECT_EQ(Rows("SELECT ADDR, OSRADDR FROM LIST4 WHERE ID = 1"), Strings{"0|0"});
  EXPECT_EQ(testsupport::DumpTables(db_.User(), "TempELGALMap"), map);
}

}  // namespace
