// The Elgal point list, the channel/slot filter and the cards command on the
// standard user database's Elgal system (Digital, Analog, CRTU, Digital24
// in slots 1..4).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "ioconfig/addressing/ranges/channel_slot_filter.h"
#include "ioconfig/addressing/buses/elgal_cards_command.h"
#include "ioconfig/addressing/buses/elgal_points.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/user_db_fixture.h"

using namespace ioconfig;
using testsupport::QueryInt;
using testsupport::QueryRows;
using testsupport::QueryText;
namespace userdb = testsupport::userdb;

namespace {

// Each test gets its own user database fixture. Db bundles its catalogue, user and scratch
// connections, in that order, for the functions under test.
class ElgalPointsTest : public ::testing::Test {
protected:
  Connections Db() { return {db_.Catalogue(), db_.User(), db_.Scratch()}; }
  // The Elgal page: BIT W, BIT R, BYTE R, WORD R and Direct IO.
  MappingPageState ElgalPage(RangeKind chosen) {
    MappingPageState state;
    state.systemId = userdb::kElgal;
    state.busType = "ELGAL";
    // Gives each range kind its place 0 to 4 in the page's range list, then selects the place of
    // the chosen kind, as if that range were picked on the Elgal page.
    state.SetPosition(RangeKind::kBitW, 0);
    state.SetPosition(RangeKind::kBitR, 1);
    state.SetPosition(RangeKind::kByteR, 2);
    state.SetPosition(RangeKind::kWordR, 3);
    state.SetPosition(RangeKind::kDirectIo, 4);
    state.rangeSelection = state.PositionOf(chosen);
    return state;
  }

  testsupport::UserDbFixture db_;
};

// The list is written to both the scratch and the user database with the same per-slot counts: 24
// + 16 + 512 + 24 = 576 points, the total the other tests check.
TEST_F(ElgalPointsTest, EveryCardGivesItsPointsInBothDatabases) {
  ASSERT_EQ(BuildElgalAddrList(Db()), 0);
  for (sqlite3* db : {db_.Scratch(), db_.User()}) {
    EXPECT_EQ(QueryRows(db, "SELECT Slot, CardType, COUNT(*) FROM ELGALAddrList GROUP BY Slot ORDER BY Slot"),
              (std::vector<std::string>{"1|Digital|24", "2|Analog|16", "3|CRTU|512", "4|Digital24|24"}));
  }
  // Unit 1 of the Digital card: 16 outputs, then 8 inputs, in ID order.
  const std::vector<std::string> digital =
      QueryRows(db_.Scratch(), "SELECT IOType || ADDR FROM ELGALAddrList WHERE Slot = 1 ORDER BY ID");
  // Digital card: IDs 1 to 16 hold DO1 to DO16, and DI1 follows at the seventeenth row.
  ASSERT_EQ(digital.size(), 24u);
  EXPECT_EQ(digital[0], "DO1");
  EXPECT_EQ(digital[15], "DO16");
  EXPECT_EQ(digital[16], "DI1");
  // CRTU: per unit 2 DO, 4 DI, 2 AI.
  EXPECT_EQ(QueryRows(db_.User(),
                      "SELECT Unit, IOType, ADDR FROM ELGALAddrList WHERE Slot = 3 AND Unit = 64 ORDER BY ID"),
            (std::vector<std::string>{"64|DO|1", "64|DO|2", "64|DI|1", "64|DI|2", "64|DI|3", "64|DI|4", "64|AI|1",
                                      "64|AI|2"}));
  // No Elgal point receives an OSRAddr.
  EXPECT_EQ(QueryText(db_.User(), "SELECT COUNT(*) FROM ELGALAddrList WHERE OSRAddr IS NOT NULL"), "0");
}

TEST_F(ElgalPointsTest, ACardTypeTheCatalogueLacksGivesNoPoints) {
  // Slot 5 gets a card type with a quote in it, doubled inside the SQL literal. The catalogue has
  // no such type, so the list keeps its 576 points while the type still reads back with a single
  // quote.
  db_.Exec("INSERT INTO TempELGALCards (SystemID, CardID, Slot, CardType) VALUES (7, 5, 5, 'Relay''8')");
  ASSERT_EQ(BuildElgalAddrList(Db()), 0);
  EXPECT_EQ(QueryInt(db_.User(), "SELECT COUNT(*) FROM ELGALAddrList WHERE Slot = 5"), 0);
  EXPECT_EQ(QueryInt(db_.User(), "SELECT COUNT(*) FROM ELGALAddrList"), 576);
  EXPECT_EQ(GetElgalCardType(db_.User(), 5), "Relay'8");
  // Slot 6 holds no card and gives 0; card 77 does not exist and gives an empty type.
  EXPECT_EQ(GetElgalCardIdBySlot(db_.User(), userdb::kElgal, 5), 5);
  EXPECT_EQ(GetElgalCardIdBySlot(db_.User(), userdb::kElgal, 6), 0);
  EXPECT_EQ(GetElgalCardType(db_.User(), 77), "");
}

TEST_F(ElgalPointsTest, RowsOfAListTableGiveTheirPoint) {
  ASSERT_EQ(BuildElgalAddrList(Db()), 0);
  int slot = -1;
  int unit = -1;
  int address = -1;
  // ID 67: past Digital's 24 and Analog's 16, the CRTU's unit 4, DI 1.
  EXPECT_TRUE(GetElgalPointOfRow(db_.Scratch(), "ELGALAddrList", 66, slot, unit, address));
  // Folding the three outputs into one number compares them at once: 3*10000 + 4*100 + 1 = 30401.
  EXPECT_EQ(slot * 10000 + unit * 100 + address, 3 * 10000 + 4 * 100 + 1);
  // A row past the table's end returns false and leaves the outputs as they were.
  EXPECT_FALSE(GetElgalPointOfRow(db_.Scratch(), "ELGALAddrList", 10000, slot, unit, address));
  EXPECT_EQ(slot, 3);  // untouched
}

// Slots with points of the range's kind are padded with spaces, and the others are wrapped in
// parentheses. "All slots" always comes first, and the selection starts at 0.
TEST_F(ElgalPointsTest, SlotFilterMarksTheSlotsWithPointsOfTheRangesKind) {
  ASSERT_EQ(BuildElgalAddrList(Db()), 0);
  struct Case {
    RangeKind kind;
    std::vector<CString> entries;
  };
  const Case cases[] = {
      {RangeKind::kBitR,
       {" All slots ", " Slot 1  Digital ", "(Slot 2  Analog)", " Slot 3  CRTU ", "(Slot 4  Digital24)"}},
      {RangeKind::kBitW,
       {" All slots ", " Slot 1  Digital ", "(Slot 2  Analog)", " Slot 3  CRTU ", " Slot 4  Digital24 "}},
      {RangeKind::kWordR,
       {" All slots ", "(Slot 1  Digital)", " Slot 2  Analog ", "(Slot 3  CRTU)", "(Slot 4  Digital24)"}},
      {RangeKind::kByteR,
       {" All slots ", "(Slot 1  Digital)", "(Slot 2  Analog)", " Slot 3  CRTU ", "(Slot 4  Digital24)"}},
  };
  for (const Case& c : cases) {
    const ChannelSlotFilter filter = FillChannelSlotFilter(Db(), ElgalPage(c.kind));
    EXPECT_TRUE(filter.visible);
    EXPECT_EQ(filter.entries, c.entries) << static_cast<int>(c.kind);
    EXPECT_EQ(filter.selection, 0);
  }
  MappingPageState state = ElgalPage(RangeKind::kBitR);
  state.lastChannelSlotSelection = 4;
  state.reverseView = true;
  // With reverseView the filter is hidden, yet it is still filled with all five entries and keeps
  // the last selection, 4.
  ChannelSlotFilter filter = FillChannelSlotFilter(Db(), state);
  EXPECT_FALSE(filter.visible);
  EXPECT_EQ(filter.entries.size(), 5u);
  EXPECT_EQ(filter.selection, 4);
  state.lastChannelSlotSelection = 5;
  // A last selection of 5 lies past the five entries (0 to 4), so the selection falls back to 0.
  EXPECT_EQ(FillChannelSlotFilter(Db(), state).selection, 0);

  // A system without cards offers only "All slots".
  state.systemId = userdb::kModbusDefault;
  // After only the system id changes to the MODBUS system, which has no cards, the filter offers
  // just "All slots" even though busType is still ELGAL.
  EXPECT_EQ(FillChannelSlotFilter(Db(), state).entries, std::vector<CString>{" All slots "});
}

// For IVC MUX the filter holds "All channels" followed by eight channel entries ending at "Channel
// 8". A last selection of 8 is kept, since it lies within the nine entries.
TEST_F(ElgalPointsTest, ChannelFilterListsTheCataloguesChannelsAndOtherBusesHaveNone) {
  MappingPageState state;
  state.systemId = userdb::kIvcMux;
  state.busType = "IVC MUX";
  state.reverseView = true;
  state.lastChannelSlotSelection = 8;
  ChannelSlotFilter filter = FillChannelSlotFilter(Db(), state);
  EXPECT_FALSE(filter.visible);  // hidden with "Reverse view", but filled
  ASSERT_EQ(filter.entries.size(), 9u);
  EXPECT_EQ(filter.entries.front(), "All channels");
  EXPECT_EQ(filter.entries.back(), "Channel 8");
  EXPECT_EQ(filter.selection, 8);

  // Every other bus type, including an empty one, gives a hidden empty filter with selection -1.
  for (const char* bus : {"MODBUS", "Parallel Controller", "CAN bus", ""}) {
    state.busType = bus;
    filter = FillChannelSlotFilter(Db(), state);
    EXPECT_FALSE(filter.visible) << bus;
    EXPECT_TRUE(filter.entries.empty()) << bus;
    EXPECT_EQ(filter.selection, -1) << bus;
  }
}

// The dialog stub records which system it was shown for and answers with a fixed changed flag.
TEST_F(ElgalPointsTest, TheCardsCommandRebuildsOnlyAfterAChange) {
  // The cards dialog answering as a person who changed nothing, or something.
  class AnsweringDialog final : public ElgalCardsDialog {
  public:
    explicit AnsweringDialog(bool changed) : changed_(changed) {}
    bool Run(sqlite3*, sqlite3*, int systemId) override {
      shownFor = systemId;
      return changed_;
    }
    int shownFor = 0;

  private:
    bool changed_;
  };
  // One old timestamp on every system lets the test see which LastModifyTime the command touches.
  db_.Exec("UPDATE TempSystems SET LastModifyTime = '2001-01-01 00:00:00'");
  AnsweringDialog unchanged(false);
  // When nothing changed, the command returns false, builds no ELGALAddrList and leaves the
  // timestamp alone.
  EXPECT_FALSE(OnConfigElgalCards(Db(), unchanged, userdb::kElgal));
  EXPECT_EQ(unchanged.shownFor, userdb::kElgal);
  EXPECT_FALSE(testsupport::TableExists(db_.Scratch(), "ELGALAddrList"));
  EXPECT_EQ(QueryText(db_.User(), "SELECT LastModifyTime FROM TempSystems WHERE SystemID = 7"), "2001-01-01 00:00:00");

  AnsweringDialog changed(true);
  // After a change, the command returns true, rebuilds the 576 points in scratch and updates
  // system 7's time, while system 1 keeps the old one.
  EXPECT_TRUE(OnConfigElgalCards(Db(), changed, userdb::kElgal));
  EXPECT_EQ(changed.shownFor, userdb::kElgal);
  EXPECT_EQ(QueryInt(db_.Scratch(), "SELECT COUNT(*) FROM ELGALAddrList"), 576);
  EXPECT_NE(QueryText(db_.User(), "SELECT LastModifyTime FROM TempSystems WHERE SystemID = 7"), "2001-01-01 00:00:00");
  EXPECT_EQ(QueryText(db_.User(), "SELECT LastModifyTime FROM TempSystems WHERE SystemID = 1"), "2001-01-01 00:00:00");
}

}  // namespace
