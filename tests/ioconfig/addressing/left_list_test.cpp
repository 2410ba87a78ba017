// The left list: the rebuild entry and LIST2 as parameters, on the standard
// systems.
#include <gtest/gtest.h>

#include "configdb/lookups/record_lookups.h"
#include "ioconfig/addressing/lists/io_type_filter.h"
#include "ioconfig/addressing/lists/left_list.h"
#include "ioconfig/addressing/lists/map_state_marks.h"
#include "tests/ioconfig/addressing/mapping_lists_fixture.h"

using namespace ioconfig;
using listtest::MappingListsTest;
using Strings = std::vector<std::string>;
namespace userdb = testsupport::userdb;

namespace {

class LeftListTest : public MappingListsTest {
protected:
  // A serial card on the system's remote unit with a serial array and a
  // serial I/O (the catalogue does not add them by itself).
  void AddSerialIos(int systemId) {
    const int remote = static_cast<int>(testsupport::QueryInt(
        db_.User(), "SELECT UnitID FROM TempBaseUnit WHERE IsHost = 0 AND SystemID = " + std::to_string(systemId)));
    const int card = db_.AddCard(remote, 2, "771", "serio");
    db_.AddIo(card, 1, "SER_ARRAY", "BLOCK_READ1");
    db_.AddIo(card, 5, "SER_IO", "BLOCK_READ1");
  }
};

TEST_F(LeftListTest, RebuildDispatchesByTabRangeAndArrangement) {
  MappingPageState state = Page(userdb::kModbusDefault, RangeKind::kBitW);
  BuiltList left = RebuildMappingLists(Ctx(state), links_);
  EXPECT_EQ(left.rows, 10000);
  EXPECT_EQ(view_.relayouts, 1);
  EXPECT_EQ(view_.Count(MappingList::kMiddle), 0);
  EXPECT_EQ(view_.Count(MappingList::kRight), 0);
  EXPECT_EQ(view_.buttonUpdates, 1);
  EXPECT_EQ(view_.status, "");
  EXPECT_EQ(view_.busyDepth, 0);
  EXPECT_EQ(view_.busyTimes, 1);

  // Another bus range: no new layout. Reversed: the parameters.
  state.rangeSelection = state.PositionOf(RangeKind::kBitR);
  state.reverseView = true;
  left = RebuildMappingLists(Ctx(state), links_);
  EXPECT_EQ(view_.relayouts, 1);
  EXPECT_GT(left.rows, 0);
  EXPECT_EQ(Count("LIST2 WHERE ParamID IS NULL"), 0);
  EXPECT_EQ(view_.Count(MappingList::kLeft), left.rows);

  // "Direct IO" lays out again and hands over to the direct-link lists.
  state.rangeSelection = state.PositionOf(RangeKind::kDirectIo);
  RebuildMappingLists(Ctx(state), links_);
  state.reverseView = false;
  RebuildMappingLists(Ctx(state), links_);
  EXPECT_EQ(view_.relayouts, 2);

  // Another tab: the playback lists, and the address-first sources go stale.
  state.mappingEditTab = false;
  state.paramsAtAddressStale = state.unmappedParamsStale = state.directLinksStale = false;
  RebuildMappingLists(Ctx(state), links_);
  state.reverseView = true;
  RebuildMappingLists(Ctx(state), links_);
  EXPECT_EQ(links_.calls, (Strings{"direct outputs", "direct inputs", "playback outputs", "playback inputs"}));
  EXPECT_TRUE(state.paramsAtAddressStale && state.unmappedParamsStale && state.directLinksStale);
  EXPECT_EQ(state.lastDirectRebuild, -1);
  EXPECT_FALSE(testsupport::TableExists(db_.Scratch(), "LIST3"));
  EXPECT_EQ(view_.buttonUpdates, 4);
}

TEST_F(LeftListTest, ParameterListsOfferWhatEachBusMaps) {
  struct Case {
    int system;
    RangeKind kind;
    const char* forbidden;  // a condition no row may meet
    const char* required;   // one some row must meet, if any
  };
  const Case cases[] = {
      // The v1 layout places drilldown and avail_units itself.
      {userdb::kModbusV1, RangeKind::kWordW, "Param IN ('drilldown', 'avail_units')", nullptr},
      {userdb::kModbusV1, RangeKind::kBitR, "Param IN ('drilldown', 'avail_units')", "Param = 'value'"},
      {userdb::kModbusDefault, RangeKind::kWordW, "Param = 'avail_units'", "Param = 'drilldown'"},
      {userdb::kModbusDefault, RangeKind::kBitR, "Param = 'desired'", "Param = 'avail_units'"},
      // IVC buses map only DI 'value' and DO 'desired'.
      {userdb::kIvcPro, RangeKind::kBitR, "NOT (IOType = 'DI' AND Param = 'value')", "Param = 'value'"},
      {userdb::kIvcMux, RangeKind::kBitW, "NOT (IOType = 'DO' AND Param = 'desired')", "Param = 'desired'"},
      // Only MODBUS lists bitmap_sizes.
      {userdb::kElgal, RangeKind::kByteR, "Param = 'bitmap_sizes'", "Param = 'count'"},
      {userdb::kModbusDefault, RangeKind::kByteR, "Param = 'size'", "Param = 'bitmap_sizes'"},
  };
  for (const Case& c : cases) {
    MappingPageState state = Page(c.system, c.kind);
    state.reverseView = true;
    const BuiltList built = BuildMappableParamList(Ctx(state));
    EXPECT_TRUE(built.ok);
    EXPECT_EQ(Count(std::string("LIST2 WHERE ") + c.forbidden), 0) << c.system << " " << c.forbidden;
    EXPECT_EQ(view_.Count(MappingList::kLeft), built.rows);
    if (c.required == nullptr) continue;
    EXPECT_GT(Count(std::string("LIST2 WHERE ") + c.required), 0) << c.system << " " << c.required;
    ExpectDisplayOrder("LIST2");
  }
}

TEST_F(LeftListTest, StatusMarksJoinInOrder) {
  const int value = Param(userdb::kModbusDefault, "DI", "value");
  const int desired = Param(userdb::kModbusDefault, "DO", "desired");
  const int count = Param(userdb::kModbusDefault, "DI", "count");
  db_.AddMapping(value, 10005);
  db_.SetScriptTarget(desired, db_.IoId(userdb::kModbusDefault, "DI"), "value");
  db_.AddLink(value, desired);
  db_.AddMapping(count, 0);  // "Do not map" first: its first map row decides
  db_.AddMapping(count, 10010, 'R');
  MappingPageState inputs = Page(userdb::kModbusDefault, RangeKind::kBitR);
  inputs.reverseView = true;
  BuildMappableParamList(Ctx(inputs));
  auto status = [&](int param) {
    return testsupport::QueryText(db_.Scratch(), "SELECT Status FROM LIST2 WHERE ParamID = " + std::to_string(param));
  };
  EXPECT_EQ(status(value), "M,T,DIO");
  EXPECT_EQ(status(desired), "");  // an output is not on an input range
  MappingPageState words = Page(userdb::kModbusDefault, RangeKind::kWordR);
  words.reverseView = true;
  BuildMappableParamList(Ctx(words));
  EXPECT_EQ(status(count), "x");
  // On an output range the link marks the driven output.
  MappingPageState outputs = Page(userdb::kModbusDefault, RangeKind::kBitW);
  outputs.reverseView = true;
  BuildMappableParamList(Ctx(outputs));
  EXPECT_EQ(status(desired), "DIO");
  EXPECT_EQ(MarkParamListStatus(db_.Scratch(), "MODBUS", 'R'), 0);
  EXPECT_EQ(status(desired), "~");
}

TEST_F(LeftListTest, TheIoFilterKeepsTypesParametersAndMapStates) {
  AddSerialIos(userdb::kModbusDefault);
  db_.AddMapping(Param(userdb::kModbusDefault, "DI", "count"), 50001);
  db_.AddMapping(Param(userdb::kModbusDefault, "DO", "flags"), 0);
  MappingPageState state = Page(userdb::kModbusDefault, RangeKind::kWordR);
  state.reverseView = true;
  const int all = BuildMappableParamList(Ctx(state)).rows;
  ASSERT_GT(Count("LIST2 WHERE IOType = 'SER_IO'"), 0);
  ASSERT_GT(Count("LIST2 WHERE IOType = 'SER_ARRAY'"), 0);
  EXPECT_FALSE(view_.ioFilterChecked);

  // Every type but SER_IO, filter on: the SER_IO rows go, nothing else.
  const std::size_t at = static_cast<std::size_t>(state.rangeSelection);
  state.ioFilterTypeWord[at] = (kAllIoTypes & ~0x100) | kIoTypeFilterOn;
  const int withoutSerIo = BuildMappableParamList(Ctx(state)).rows;
  EXPECT_TRUE(view_.ioFilterChecked);
  EXPECT_EQ(Count("LIST2 WHERE IOType = 'SER_IO'"), 0);
  EXPECT_GT(Count("LIST2 WHERE IOType = 'SER_ARRAY'"), 0);
  EXPECT_LT(withoutSerIo, all);

  // A DI choice keeps one parameter of the DI rows.
  state.ioFilterParamChoice[at][0] = configdb::GetParamNameId(db_.Catalogue(), "count");
  BuildMappableParamList(Ctx(state));
  EXPECT_EQ(Rows("SELECT DISTINCT Param FROM LIST2 WHERE IOType = 'DI'"), Strings{"count"});
  EXPECT_GT(Count("LIST2 WHERE IOType = 'DO'"), 0);

  // Only mapped rows: the 'x' and unmapped rows go, a row with several marks would stay.
  state.ioFilterParamChoice[at][0] = 0;
  state.ioFilterStatusWord[at] = kMapStateMapped | kMapStateFilterOn;
  BuildMappableParamList(Ctx(state));
  EXPECT_EQ(Rows("SELECT IOType, Param, Status FROM LIST2"), Strings{"DI|count|M"});
  testsupport::userdb::ExecOrFail(db_.Scratch(), "UPDATE LIST2 SET Status = 'M,T'");
  testsupport::userdb::ExecOrFail(db_.Scratch(), "INSERT INTO LIST2 (IOType, Param, Status) VALUES ('DI', 'x', 'x,DIO')");
  EXPECT_EQ(ApplyMapStatusFilter(db_.Scratch(), kMapStateFilterOn, "LIST2"), 0);
  EXPECT_EQ(Count("LIST2"), 2);

  // Without the filter the words are kept but not applied.
  state.ioFilterTypeWord[at] &= ~kIoTypeFilterOn;
  state.ioFilterStatusWord[at] &= ~kMapStateFilterOn;
  EXPECT_EQ(BuildMappableParamList(Ctx(state)).rows, all);
  EXPECT_FALSE(view_.ioFilterChecked);
}

TEST_F(LeftListTest, ElgalAddressListsFollowTheSlotFilter) {
  MappingPageState state = Page(userdb::kElgal, RangeKind::kWordR);
  BuildAddressList(Ctx(state));
  // Only the Analog card in slot 2 has word inputs: 16 points.
  EXPECT_EQ(Rows("SELECT DISTINCT CardType, Slot, ELGALIOType FROM LIST2"), Strings{"Analog|2|AI"});
  EXPECT_EQ(Rows("SELECT MIN(OSRADDR), MAX(OSRADDR), COUNT(*) FROM LIST2"), Strings{"50065|50080|16"});
  ExpectDisplayOrder("LIST2");

  state.rangeSelection = state.PositionOf(RangeKind::kBitR);
  state.lastChannelSlotSelection = 3;
  state.channelSlotText = " Slot 3  CRTU ";
  BuildAddressList(Ctx(state));
  EXPECT_EQ(Rows("SELECT DISTINCT CardType, Slot FROM LIST2"), Strings{"CRTU|3"});
  EXPECT_EQ(Count("LIST2"), 64 * 4);

  state.lastChannelSlotSelection = 2;
  state.channelSlotText = "(Slot 2  Analog)";
  EXPECT_EQ(BuildAddressList(Ctx(state)).rows, 1);
  EXPECT_EQ(Rows("SELECT OSRADDR, CardType FROM LIST2"), Strings{"Not valid for this slot|~"});

  state.lastChannelSlotSelection = 0;
  state.channelSlotText = "All slots";
  EXPECT_EQ(BuildAddressList(Ctx(state)).rows, 8 + 64 * 4);
}

TEST_F(LeftListTest, TheV1AddressViewLeavesOutTheOtherDirection) {
  MappingPageState state = Page(userdb::kModbusV1, RangeKind::kBitR);
  state.reverseView = true;
  state.v1AddressView = true;
  AddSerialIos(userdb::kModbusV1);
  BuildMappableParamList(Ctx(state));
  EXPECT_EQ(Count("LIST2 WHERE IOType IN ('DO', 'SER_IO')"), 0);
  EXPECT_GT(Count("LIST2 WHERE IOType = 'DI'"), 0);
}

}  // namespace
