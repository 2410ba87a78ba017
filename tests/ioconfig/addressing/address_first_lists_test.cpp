// The address-first arrangement: the source tables of the whole system and
// the occupants and candidates of the selected address.
#include <gtest/gtest.h>

#include "ioconfig/addressing/lists/address_first_lists.h"
#include "ioconfig/addressing/lists/left_list.h"
#include "tests/ioconfig/addressing/mapping_lists_fixture.h"

using namespace ioconfig;
using listtest::MappingListsTest;
using Strings = std::vector<std::string>;
namespace userdb = testsupport::userdb;

namespace {

// Builds the address-first lists for one page state: the whole system's sources go into LIST3, and
// a click on a row of the address list LIST2 cuts the occupants of that address into LIST3_FILTER
// and its candidates into LIST4_FILTER, read back as '|'-joined rows.
class AddressFirstTest : public MappingListsTest {
protected:
  // The left list of the range built, and its row (from 0) of an address.
  int Row(int address) {
    // LIST2 IDs start at 1, so subtracting 1 gives the 0-based row the builders take.
    return static_cast<int>(
               testsupport::QueryInt(db_.Scratch(), "SELECT ID FROM LIST2 WHERE ADDR = " + std::to_string(address))) -
           1;
  }
  // A click on the row: the sources when stale, then the cut lists.
  void Click(MappingPageState& state, int row) {
    // The flag is cleared once LIST3 is built, so later clicks reuse it until a test marks it
    // stale after adding a mapping.
    if (state.paramsAtAddressStale) {
      BuildAddressParamList(Ctx(state));
      state.paramsAtAddressStale = false;
    }
    BuildOccupantsAtAddress(Ctx(state), row);
    RefreshMappableParamsAtAddress(Ctx(state), row);
  }
  Strings Occupants() { return Rows("SELECT UNIT, CARD, IO, Param FROM LIST3_FILTER ORDER BY ID"); }
  // The default "1" is an always-true SQL condition, so every candidate is returned.
  Strings Candidates(const std::string& where = "1") {
    return Rows("SELECT IOType, Param, Mapped FROM LIST4_FILTER WHERE " + where + " ORDER BY ID");
  }
};

TEST_F(AddressFirstTest, ABlockOccupiesEveryAddressOfItsSpan) {
  db_.AddMapping(Param(userdb::kModbusDefault, "DRILLDOWN", "drilldown"), 5);
  MappingPageState state = Page(userdb::kModbusDefault, RangeKind::kBitW);
  BuildAddressList(Ctx(state));
  BuildAddressParamList(Ctx(state));
  // The block starts at 5; rows 5 and 612 hold it and rows 4 and 613 do not, so its span is 5 to
  // 612.
  EXPECT_EQ(Rows("SELECT Param, ADDR, Occupied FROM LIST3"), Strings{"drilldown|5|76"});
  const Strings drilldown = {"Tavix Host Unit|0|2|drilldown"};
  // The comma operator builds the occupants first and then reads them.
  EXPECT_EQ((BuildOccupantsAtAddress(Ctx(state), Row(612)), Occupants()), drilldown);
  EXPECT_EQ((BuildOccupantsAtAddress(Ctx(state), Row(5)), Occupants()), drilldown);
  EXPECT_EQ((BuildOccupantsAtAddress(Ctx(state), Row(613)), Occupants()), Strings{});
  EXPECT_EQ((BuildOccupantsAtAddress(Ctx(state), Row(4)), Occupants()), Strings{});
  // Building occupants leaves the middle list empty and redraw switched back on.
  EXPECT_EQ(view_.Count(MappingList::kMiddle), 0);
  EXPECT_FALSE(view_.AnyRedrawOff());
}

TEST_F(AddressFirstTest, BitsAndTheBytesThatHoldThemOccupyEachOther) {
  // Mode 3 keeps the byte ranges apart from the bit ranges' addresses.
  db_.SetAliasMode(userdb::kModbusDefault, 3);
  db_.AddMapping(Param(userdb::kModbusDefault, "DO", "flags"), 30002);
  db_.AddMapping(Param(userdb::kModbusDefault, "DI", "value"), 10012);
  MappingPageState bits = Page(userdb::kModbusDefault, RangeKind::kBitR);
  BuildAddressList(Ctx(bits));
  Click(bits, Row(10009));
  EXPECT_EQ(Occupants(), Strings{"Modbus Default remote|1|3|flags"});
  Click(bits, Row(10017));
  EXPECT_EQ(Occupants(), Strings{});
  MappingPageState bytes = Page(userdb::kModbusDefault, RangeKind::kByteR);
  // The bytes page reuses the LIST3 the bits page built, so no rebuild is asked for.
  bytes.paramsAtAddressStale = false;
  BuildAddressList(Ctx(bytes));
  Click(bytes, Row(30002));
  // The byte at 30002 holds both the DI and the DO, in ID order.
  EXPECT_EQ(Occupants(), (Strings{"Modbus Default remote|1|1|value", "Modbus Default remote|1|3|flags"}));
}

TEST_F(AddressFirstTest, InputsMappedElsewhereAreOfferedOutputsMappedAnywhereAreNot) {
  const int value = Param(userdb::kModbusDefault, "DI", "value");
  const int desired = Param(userdb::kModbusDefault, "DO", "desired");
  db_.AddMapping(value, 10001);
  // Address 0 is where "Do not map" is stored, so this output counts as mapped.
  db_.AddMapping(desired, 0);
  db_.AddLink(value, desired);
  MappingPageState inputs = Page(userdb::kModbusDefault, RangeKind::kBitR);
  BuildAddressList(Ctx(inputs));
  Click(inputs, Row(10005));
  const std::string mine = "ParamID = " + std::to_string(value);
  // An input mapped at 10001 is still offered at 10005, marked as mapped.
  EXPECT_EQ(Candidates(mine), Strings{"DI|value|M,DIO"});
  Click(inputs, Row(10001));
  // At its own address the input is an occupant, not a candidate.
  EXPECT_EQ(Candidates(mine), Strings{});
  EXPECT_EQ(Occupants(), Strings{"Modbus Default remote|1|1|value"});
  EXPECT_EQ(view_.Count(MappingList::kRight), Count("LIST4_FILTER"));

  MappingPageState outputs = Page(userdb::kModbusDefault, RangeKind::kBitW);
  // Forces the source list to be rebuilt for the outputs page.
  outputs.unmappedParamsStale = true;
  BuildAddressList(Ctx(outputs));
  Click(outputs, Row(3));
  // An output already mapped anywhere, even at 0, is not offered.
  EXPECT_EQ(Candidates("ParamID = " + std::to_string(desired)), Strings{});
  EXPECT_GT(Count("LIST4_FILTER WHERE Param = 'clear'"), 0);
  ExpectDisplayOrder("LIST4_FILTER");

  // Nothing selected: the address reads as 0, where "Do not map" is stored.
  BuildOccupantsAtAddress(Ctx(outputs), -1);
  EXPECT_EQ(Occupants(), Strings{"Modbus Default remote|1|3|desired"});
}

TEST_F(AddressFirstTest, RangeMapKeepsTheChosenParameterAndNoBlock) {
  const int remote = static_cast<int>(
      testsupport::QueryInt(db_.User(), "SELECT UnitID FROM TempBaseUnit WHERE IsHost = 0 AND SystemID = 1"));
  const int block = db_.AddIo(db_.AddCard(remote, 2, "771", "serio"), 1, "SER_ARRAY", "BLOCK_READ1");
  // Gives the block I/O a size of 4.
  db_.Exec("UPDATE TempIOParams SET Value = '4' WHERE ParamName = 'size' AND IOID = " + std::to_string(block));
  MappingPageState state = Page(userdb::kModbusDefault, RangeKind::kBitR);
  BuildAddressList(Ctx(state));
  Click(state, Row(10004));
  EXPECT_GT(Count("LIST4_FILTER WHERE IOType = 'SER_ARRAY'"), 0);
  EXPECT_GT(Count("LIST4_FILTER WHERE Param <> 'value'"), 0);
  // With range map on, only the chosen parameter stays, and the block I/O drops out.
  state.rangeMapChecked = true;
  state.rangeMapParam = "value";
  Click(state, Row(10004));
  EXPECT_EQ(Rows("SELECT DISTINCT IOType, Param FROM LIST4_FILTER"), Strings{"DI|value"});
}

TEST_F(AddressFirstTest, TheV1LayoutKeepsReservedPairsToTheirAliasRanges) {
  MappingPageState state = Page(userdb::kModbusV1, RangeKind::kBitW);
  BuildAddressList(Ctx(state));
  Click(state, Row(5));
  // any_error is offered at every bit address.
  EXPECT_EQ(Rows("SELECT DISTINCT IOType, Param FROM LIST4_FILTER WHERE Param <> 'any_error'"), Strings{"DO|desired"});
  // At 8000 desired is not offered, but clear is.
  Click(state, Row(8000));
  EXPECT_EQ(Count("LIST4_FILTER WHERE Param = 'desired'"), 0);
  EXPECT_GT(Count("LIST4_FILTER WHERE Param = 'clear'"), 0);

  // A register mapped in the block of bits 1..16 occupies bit 5.
  db_.AddMapping(Param(userdb::kModbusV1, "DI", "count"), 40001, 'W');
  // The new mapping only shows up after LIST3 is rebuilt.
  state.paramsAtAddressStale = true;
  Click(state, Row(5));
  EXPECT_EQ(Occupants(), Strings{"Modbus V1 remote|1|1|count"});
}

TEST_F(AddressFirstTest, OnlyOneAvailUnitsIsEverMapped) {
  MappingPageState state = Page(userdb::kModbusDefault, RangeKind::kBitR);
  // Returns its row count, and LIST4 holds one avail_units and no size.
  EXPECT_GT(BuildUnmappedParamList(Ctx(state)).rows, 0);
  EXPECT_EQ(Count("LIST4 WHERE Param = 'avail_units'"), 1);
  EXPECT_EQ(Count("LIST4 WHERE Param = 'size'"), 0);
  db_.AddMapping(Param(userdb::kModbusDefault, "INFORMATION", "avail_units"), 10001);
  BuildUnmappedParamList(Ctx(state));
  EXPECT_EQ(Count("LIST4 WHERE Param = 'avail_units'"), 0);
  ExpectDisplayOrder("LIST4");
  EXPECT_EQ(view_.Count(MappingList::kRight), Count("LIST4"));
}

TEST_F(AddressFirstTest, ACrtuInputPointTakesOnlyDiValue) {
  MappingPageState state = Page(userdb::kElgal, RangeKind::kBitR);
  BuildAddressList(Ctx(state));
  const int crtu = static_cast<int>(
      testsupport::QueryInt(db_.Scratch(), "SELECT ID FROM LIST2 WHERE CardType = 'CRTU' ORDER BY ID LIMIT 1")) - 1;
  Click(state, crtu);
  EXPECT_EQ(Rows("SELECT DISTINCT IOType, Param FROM LIST4_FILTER"), Strings{"DI|value"});
  Click(state, 0);  // a Digital card's point
  EXPECT_GT(Count("LIST4_FILTER WHERE Param = 'actual'"), 0);

  // An input is left out only at the point it is mapped to.
  const int value = Param(userdb::kElgal, "DI", "value");
  db_.AddElgalMapping(value, 1, "DI", 1, 1);
  // Marks LIST3 stale so the new mapping is read before the next click.
  state.paramsAtAddressStale = true;
  Click(state, 0);
  EXPECT_EQ(Count("LIST4_FILTER WHERE ParamID = " + std::to_string(value)), 0);
  EXPECT_EQ(Occupants(), Strings{"Elgal remote|1|1|value"});
  Click(state, 1);
  // Row 1 still offers the input, marked M.
  EXPECT_EQ(Candidates("ParamID = " + std::to_string(value)), Strings{"DI|value|M"});
}

TEST_F(AddressFirstTest, ElgalMappingsKeepTheirOwnNativeAddress) {
  // The same point number on two cards: each mapping keeps its own card's address.
  const int value = Param(userdb::kElgal, "DI", "value");
  db_.AddElgalMapping(value, 1, "DI", 1, 2);
  db_.AddElgalMapping(value, 3, "DI", 1, 2);
  MappingPageState state = Page(userdb::kElgal, RangeKind::kBitR);
  EXPECT_TRUE(BuildAddressParamList(Ctx(state)).ok);
  // Both mappings keep ADDR 2, and ordering by OSRADDR tells the two cards apart.
  EXPECT_EQ(Rows("SELECT Param, IOType, ADDR, OSRADDR FROM LIST3 ORDER BY OSRADDR"),
            (Strings{"value|DI|2|10002", "value|DI|2|10514"}));
}

TEST_F(AddressFirstTest, IvcAndParallelOccupantsMatchAddressAndAccess) {
  // Channel 3 is stored and comes back in LIST3.
  db_.AddMapping(Param(userdb::kIvcMux, "DI", "value"), 16660, 0, 3);
  MappingPageState mux = Page(userdb::kIvcMux, RangeKind::kBitR);
  BuildAddressList(Ctx(mux));
  Click(mux, Row(16660));
  EXPECT_EQ(Occupants(), Strings{"IVC Mux remote|1|1|value"});
  // The "~" row is the one candidate left at the occupied address.
  EXPECT_EQ(Candidates(), Strings{"DI|value|~"});  // DI2's value; DI1's is there
  EXPECT_EQ(Rows("SELECT ADDR, Channel, Access FROM LIST3"), Strings{"16660|3|R"});
}

TEST_F(AddressFirstTest, DisplayEsnReordersBothCutLists) {
  const int second = db_.AddRemoteUnit(userdb::kModbusDefault, "A second remote");
  ASSERT_GT(second, 0);
  MappingPageState state = Page(userdb::kModbusDefault, RangeKind::kBitR);
  BuildAddressList(Ctx(state));
  Click(state, Row(10003));
  const Strings byUnit = Rows("SELECT UNIT FROM LIST4_FILTER WHERE Param = 'value' ORDER BY ID");
  // Four value rows, and the unit added last sorts first.
  ASSERT_EQ(byUnit.size(), 4u);
  EXPECT_EQ(byUnit.front(), "A second remote");
  // Returns 0 and moves the original remote to the front.
  EXPECT_EQ(ReorderOccupantLists(db_.Scratch(), true), 0);
  EXPECT_EQ(Rows("SELECT UNIT FROM LIST4_FILTER WHERE Param = 'value' ORDER BY ID").front(), "Modbus Default remote");
  ExpectDisplayOrder("LIST4_FILTER");
}

}  // namespace
