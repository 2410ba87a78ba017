// The Mapping Edit page's combos in the real window: the range combo per
// bus and alias mode, the address view, the channel/slot filter, and the
// range chosen again.
#include "tests/ioconfig/mapping/mapping_window.h"

namespace mappingtest {
namespace {

using ioconfig::kAddressKindCombo;
using ioconfig::kFilterCombo;
using ioconfig::kRangeCombo;

const std::string kBitOut = "BIT    Output";
const std::string kBitIn = "BIT    Input";

TEST_F(MappingWindowTest, ModbusWithoutByteRangesOffersBitsWordsAndDirectIo) {
  Open("Modbus Default", "Mapping Edit", [](ui::Dialog& d, MappingPage& page) {
    EXPECT_EQ(ComboEntries(d, kRangeCombo),
              (std::vector<std::string>{kBitOut, kBitIn, "WORD    Output", "WORD    Input", "Direct IO"}));
    const auto& kinds = page.State().rangeKindIndex;
    EXPECT_EQ(std::vector<int>(kinds.begin(), kinds.end()), (std::vector<int>{1, 0, -1, -1, 3, 2, 4}));
    EXPECT_EQ(ComboEntries(d, kAddressKindCombo), std::vector<std::string>{"Modbus Address"});
    EXPECT_EQ(ComboText(d, kAddressKindCombo), "Modbus Address");
    EXPECT_FALSE(page.State().showOsrAddress);
    EXPECT_EQ(ComboText(d, kRangeCombo), kBitOut);
    EXPECT_GT(d.Report(kLeft).GetItemCount(), 1000);
    EXPECT_EQ(d.Report(kLeft).GetSelectedRows(), std::vector<int>{0});
    EXPECT_EQ(Column(d, kLeft, 0, 0, 3), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(d.GetItemText(ioconfig::kStatusText).rfind("Addr: 1, Name: ", 0), 0u) << d.GetItemText(ioconfig::kStatusText);
    for (int id : {ioconfig::kMapButton, ioconfig::kUnmapButton, ioconfig::kIoButton}) {
      EXPECT_EQ(d.Item(id).FontWeight(), 700) << id;
      EXPECT_LE(d.Item(id).FontHeight(), 16) << id;
      EXPECT_GE(d.Item(id).FontHeight(), 14) << id;
    }
    testsupport::CheckReadableScreenshot(d, "MappingEdit_Modbus");
  });
}

}  // namespace
}  // namespace mappingtest
