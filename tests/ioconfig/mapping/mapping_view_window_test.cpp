// The Mapping View tab in the real window: the range combo, "Used address
// only", "Sort by" and the cells of list 1004.
#include "tests/ioconfig/mapping/mapping_window.h"

namespace mappingtest {
namespace {

using ioconfig::kBusCombo;
using ioconfig::kSortBy;
using ioconfig::kSystemsList;
using ioconfig::kUsedAddressOnly;

TEST_F(MappingWindowTest, MappingViewShowsBlocksFreeAddressesAndSortsMappedRowsFirst) {
  db_.AddMapping(db_.ParamId(userdb::kModbusDefault, "DRILLDOWN", "drilldown"), 40001);
  db_.AddMapping(db_.ParamId(userdb::kModbusDefault, "DO", "desired"), 40100, 'W');
  Open("Modbus Default", "Mapping View", [](ui::Dialog& d, MappingPage&) {
    ASSERT_TRUE(ComboEntries(d, kBusCombo).size() > 1);
    EXPECT_EQ(ComboEntries(d, kBusCombo)[0], "(Full Range)");
    EXPECT_EQ(d.Report(kSystemsList).GetColumnHeading(0), "Modbus Addr");
    // "(Full Range)" with used addresses only: the two mapped rows.
    EXPECT_TRUE(d.Button(kUsedAddressOnly).GetCheck());
    EXPECT_EQ(d.Report(kSystemsList).GetItemCount(), 2);
    EXPECT_EQ(Column(d, kSystemsList, 0), (std::vector<std::string>{"40001 - 40038", "40100"}));

    ASSERT_TRUE(ui::user::ChooseItemText(d, kBusCombo, "WORD    Output"));
    ASSERT_TRUE(ui::user::Click(d, kUsedAddressOnly));
    EXPECT_FALSE(d.Button(kUsedAddressOnly).GetCheck());
    EXPECT_EQ(d.Report(kSystemsList).GetItemCount(), 10000 - 37);
    EXPECT_EQ(Column(d, kSystemsList, 0, 0, 2), (std::vector<std::string>{"40001 - 40038", "40039"}));

    ASSERT_TRUE(ui::user::Click(d, kSortBy));
    EXPECT_EQ(d.GetItemText(kSortBy).rfind("Sort by Unit", 0), 0u);
    EXPECT_EQ(Column(d, kSystemsList, 0, 0, 3), (std::vector<std::string>{"40100", "40001 - 40038", "40039"}))
        << "mapped rows first, by unit, card and I/O";
    testsupport::CheckReadableScreenshot(d, "MappingView_Modbus");

    // "(Full Range)" checks "Used address only" again.
    ASSERT_TRUE(ui::user::ChooseItem(d, kBusCombo, 0));
    EXPECT_TRUE(d.Button(kUsedAddressOnly).GetCheck());
    EXPECT_EQ(d.Report(kSystemsList).GetItemCount(), 2);
  });
}

// The view's options change what is shown, nothing stored: Save stays as it
// was, and leaving asks nothing (an unexpected "save before exit?" fails).
TEST_F(MappingWindowTest, MappingViewOptionsAreNoChange) {
  db_.AddMapping(db_.ParamId(userdb::kModbusDefault, "DO", "desired"), 40100, 'W');
  Open("Modbus Default", "Mapping View", [](ui::Dialog& d, MappingPage&) {
    ASSERT_FALSE(d.Item(ioconfig::kSaveButton).IsEnabled());
    ASSERT_TRUE(ui::user::ChooseItemText(d, kBusCombo, "WORD    Output"));
    ASSERT_TRUE(ui::user::Click(d, kUsedAddressOnly));
    ASSERT_FALSE(d.Button(kUsedAddressOnly).GetCheck());
    EXPECT_FALSE(d.Item(ioconfig::kSaveButton).IsEnabled()) << "unticked";
    ASSERT_TRUE(ui::user::Click(d, kSortBy));
    ASSERT_TRUE(ui::user::Click(d, kUsedAddressOnly));
    EXPECT_FALSE(d.Item(ioconfig::kSaveButton).IsEnabled()) << "sorted and ticked again";
  });
}

TEST_F(MappingWindowTest, DirectMappingViewListsTheSystemsLinks) {
  const int input = db_.ParamId(userdb::kModbusDefault, "DI", "value");
  const int output = db_.ParamId(userdb::kModbusDefault, "DO", "desired");
  db_.AddLink(input, output);
  Open("Modbus Default", "Direct Mapping View", [](ui::Dialog& d, MappingPage&) {
    ui::ReportCtrl list = d.Report(kSystemsList);
    ASSERT_EQ(list.GetColumnCount(), 12);
    EXPECT_EQ(list.GetColumnHeading(0), "Input Unit ESN");
    EXPECT_EQ(list.GetColumnHeading(6), "Output Unit ESN");
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetItemText(0, 5), "value");
    EXPECT_EQ(list.GetItemText(0, 11), "desired");
  });
}

}  // namespace
}  // namespace mappingtest
