// The Mapping Edit page's combos in the real window: the range combo per
// bus and alias mode, the address view, the channel/slot filter, and the
// range chosen again.
#include "tests/ioconfig/mapping/mapping_window.h"

namespace mappingtest {
namespace {

using ioconfig::kAddressKindCombo;
using ioconfig::kFilterCombo;
using ioconfig::kRangeCombo;

// The entries carry the combo's exact spacing, four spaces between kind and direction, so
// comparisons must match it.
const std::string kBitOut = "BIT    Output";
const std::string kBitIn = "BIT    Input";

// With no byte mapping, Modbus offers bit, word and direct ranges, addresses only by Modbus
// number, and starts on bit outputs from address 1 with the first row selected.
TEST_F(MappingWindowTest, ModbusWithoutByteRangesOffersBitsWordsAndDirectIo) {
  Open("Modbus Default", "Mapping Edit", [](ui::Dialog& d, MappingPage& page) {
    EXPECT_EQ(ComboEntries(d, kRangeCombo),
              (std::vector<std::string>{kBitOut, kBitIn, "WORD    Output", "WORD    Input", "Direct IO"}));
    const auto& kinds = page.State().rangeKindIndex;
    // One entry per range kind holding its combo position, or -1 for a kind the combo leaves out;
    // the non-negative values cover positions 0 to 4, the five entries above.
    EXPECT_EQ(std::vector<int>(kinds.begin(), kinds.end()), (std::vector<int>{1, 0, -1, -1, 3, 2, 4}));
    EXPECT_EQ(ComboEntries(d, kAddressKindCombo), std::vector<std::string>{"Modbus Address"});
    EXPECT_EQ(ComboText(d, kAddressKindCombo), "Modbus Address");
    // Only one address kind is offered, so OSR addresses are off.
    EXPECT_FALSE(page.State().showOsrAddress);
    EXPECT_EQ(ComboText(d, kRangeCombo), kBitOut);
    EXPECT_GT(d.Report(kLeft).GetItemCount(), 1000);
    EXPECT_EQ(d.Report(kLeft).GetSelectedRows(), std::vector<int>{0});
    EXPECT_EQ(Column(d, kLeft, 0, 0, 3), (std::vector<std::string>{"1", "2", "3"}));
    // rfind from position 0 returning 0 means the status text starts with that prefix.
    EXPECT_EQ(d.GetItemText(ioconfig::kStatusText).rfind("Addr: 1, Name: ", 0), 0u) << d.GetItemText(ioconfig::kStatusText);
    // The header is bold and keeps to one line beside the tabs.
    const ui::Control header = d.Item(ioconfig::kStatusText);
    EXPECT_EQ(header.FontWeight(), 700);
    // The text fits the control's width, so it stays on one line.
    EXPECT_LE(header.TextWidth(header.GetText()), header.GetRect().Width()) << header.GetText();
    for (int id : {ioconfig::kMapButton, ioconfig::kUnmapButton, ioconfig::kIoButton}) {
      EXPECT_EQ(d.Item(id).FontWeight(), 700) << id;
      EXPECT_LE(d.Item(id).FontHeight(), 16) << id;
      EXPECT_GE(d.Item(id).FontHeight(), 14) << id;
    }
    testsupport::CheckReadableScreenshot(d, "MappingEdit_Modbus");
  });
}

TEST_F(MappingWindowTest, ModbusWithByteRangesOffersSixRangesAndStartsOnOsrAddresses) {
  // A byte mapping makes the system one that shows byte ranges.
  db_.AddMapping(db_.ParamId(userdb::kModbusDefault, "DI", "count"), 30001);
  Open("Modbus Default", "Mapping Edit", [](ui::Dialog& d, MappingPage& page) {
    // The two byte ranges sit between the bit and word ranges, which moves Direct IO to position
    // 6.
    EXPECT_EQ(ComboEntries(d, kRangeCombo), (std::vector<std::string>{kBitOut, kBitIn, "BYTE    Output", "BYTE    Input",
                                                                      "WORD    Output", "WORD    Input", "Direct IO"}));
    EXPECT_EQ(page.State().PositionOf(ioconfig::RangeKind::kDirectIo), 6);
    // OSR Address is offered first and is the one chosen at start.
    EXPECT_EQ(ComboEntries(d, kAddressKindCombo), (std::vector<std::string>{"OSR Address", "Modbus Address"}));
    EXPECT_EQ(ComboText(d, kAddressKindCombo), "OSR Address");
    EXPECT_TRUE(page.State().showOsrAddress);
  });
}

// Elgal shows a slot filter with more than one choice; choosing the current range (position 0)
// again keeps row 5 selected and the status text as it was.
TEST_F(MappingWindowTest, ElgalShowsTheSlotFilterAndTheSameRangeAgainChangesNothing) {
  Open("Elgal", "Mapping Edit", [](ui::Dialog& d, MappingPage& page) {
    EXPECT_EQ(ComboEntries(d, kRangeCombo),
              (std::vector<std::string>{kBitOut, kBitIn, "BYTE    Input", "WORD    Input", "Direct IO"}));
    EXPECT_TRUE(d.Item(kFilterCombo).IsVisible());
    EXPECT_GT(d.Combo(kFilterCombo).GetCount(), 1);
    ASSERT_GT(d.Report(kLeft).GetItemCount(), 5);
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, 5));
    const std::string status = d.GetItemText(ioconfig::kStatusText);
    ASSERT_TRUE(ui::user::ChooseItem(d, kRangeCombo, 0));
    EXPECT_EQ(d.Report(kLeft).GetSelectedRows(), std::vector<int>{5});
    EXPECT_EQ(d.GetItemText(ioconfig::kStatusText), status);
    // The page records position 0 as the last range chosen.
    EXPECT_EQ(page.LastRangeSelection(), 0);
    testsupport::CheckReadableScreenshot(d, "MappingEdit_Elgal");
  });
}

// With the placeholder system chosen, changing the range empties all three lists and drops the
// scratch tables behind them.
TEST_F(MappingWindowTest, NoSystemChosenEmptiesTheListsAndDropsTheirTables) {
  Open("Modbus Default", "Mapping Edit", [](ui::Dialog& d, MappingPage& page) {
    ASSERT_GT(d.Report(kLeft).GetItemCount(), 0);
    ASSERT_EQ(d.Combo(ioconfig::kSystemsCombo).GetItemText(0), "(System Name)");
    // The tree's root chosen leaves the (hidden) system combo there.
    d.Combo(ioconfig::kSystemsCombo).SetCurSel(0);
    // Choosing a range reloads the lists, which now read the placeholder system.
    ASSERT_TRUE(ui::user::ChooseItem(d, kRangeCombo, 1));
    for (int list : {kLeft, kMiddle, kRight}) EXPECT_EQ(d.Report(list).GetItemCount(), 0) << list;
    sqlite3* scratch = page.Context().Db().scratch;
    for (const char* table : {"LIST2", "LIST3", "LIST4"}) EXPECT_FALSE(testsupport::TableExists(scratch, table)) << table;
  });
}

}  // namespace
}  // namespace mappingtest
