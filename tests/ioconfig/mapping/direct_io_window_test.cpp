// The "Direct IO" range of the Mapping Edit page on the real window: link
// from the inputs, "Show All Inputs" with a bus-mapped input that then reads
// "M,DIO", the outputs-first view and unlinking, and the page's picture.
#include "tests/ioconfig/mapping/mapping_window.h"

namespace mappingtest {
namespace {

using Strings = std::vector<std::string>;

class DirectIoWindowTest : public MappingWindowTest {
protected:
  void SetUp() override {
    db_.AddRemoteUnit(userdb::kModbusDefault, "Second");
    // One input of the first remote unit is on the bus.
    db_.AddMapping(db_.ParamId(userdb::kModbusDefault, "DI", "value"), 10001);
  }
  // The links as the lists show their ends ("Display ESN" is ticked).
  static Strings Links(MappingPage& page) {
    return UserRows(page, "SELECT v.ESN || ' DI' || v.IONumber || ' > ' || w.ESN || ' DO' || w.IONumber FROM "
                          "TempDirectMapping AS m JOIN IOParams_View AS v ON v.IOParamID = m.FromIOParamID JOIN "
                          "IOParams_View AS w ON w.IOParamID = m.ToIOParamID ORDER BY 1");
  }
};

TEST_F(DirectIoWindowTest, LinksFromBothSidesShowAllInputsAndUnlinks) {
  script_.ExpectBox("save before exit?", ui::IDNO);
  Open("Modbus Default", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    ASSERT_TRUE(ui::user::ChooseItemText(d, ioconfig::kRangeCombo, "Direct IO"));
    EXPECT_EQ(d.Report(kLeft).GetColumnHeading(0), "Controlling Unit");
    EXPECT_TRUE(d.Item(ioconfig::kShowAllInputs).IsVisible());
    // The bus-mapped input is left out.
    const Strings units = Column(d, kLeft, 0);
    ASSERT_EQ(units.size(), 3u);
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, 0));
    EXPECT_EQ(d.Report(kMiddle).GetItemCount(), 0);
    ASSERT_EQ(d.Report(kRight).GetItemCount(), 2);
    const std::string output = Column(d, kRight, 0)[0] + " DO" + Column(d, kRight, 2)[0];
    ASSERT_TRUE(ui::user::ClickRow(d, kRight, 0));
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kMapButton));
    ASSERT_EQ(Links(page), Strings{units[0] + " DI" + Column(d, kLeft, 2)[0] + " > " + output});
    EXPECT_EQ(d.Report(kLeft).GetItemText(0, 4), "DIO");
    EXPECT_TRUE(d.Item(ioconfig::kSaveButton).IsEnabled());
    // The selection moved on; the linked output is nobody's free output now.
    EXPECT_EQ(d.Report(kLeft).GetSelectedRows(), std::vector<int>{1});
    EXPECT_EQ(d.Report(kMiddle).GetItemCount(), 0);
    EXPECT_EQ(d.Report(kRight).GetItemCount(), 1);

    // "Show All Inputs" offers the bus-mapped input; linked, it reads "M,DIO".
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kShowAllInputs));
    ASSERT_EQ(d.Report(kLeft).GetItemCount(), 4);
    const int mapped = RowWith(d, kLeft, 4, "M");
    ASSERT_GE(mapped, 0);
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, mapped));
    ASSERT_EQ(d.Report(kRight).GetItemCount(), 1);
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kMapButton));
    EXPECT_EQ(d.Report(kLeft).GetItemText(mapped, 4), "M,DIO");
    EXPECT_EQ(Links(page).size(), 2u);
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, 0));
    EXPECT_EQ(d.Report(kMiddle).GetItemCount(), 1);
    testsupport::CheckReadableScreenshot(d, "DirectIo_Modbus");

    // Outputs first: the linked output shows its input; unlinking it keeps
    // the other link.
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kReverseView));
    ASSERT_EQ(d.Report(kLeft).GetItemCount(), 2);
    const int linkedOutput = RowWith(d, kLeft, 0, output.substr(0, output.find(" DO")));
    ASSERT_GE(linkedOutput, 0);
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, linkedOutput));
    ASSERT_EQ(d.Report(kMiddle).GetItemCount(), 1);
    EXPECT_EQ(d.Report(kMiddle).GetItemText(0, 0), units[0]);
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kUnmapButton));
    EXPECT_EQ(Links(page).size(), 1u);
    EXPECT_EQ(UserRows(page, "SELECT COUNT(*) FROM (SELECT FromIOParamID, ToIOParamID FROM TempDirectMapping EXCEPT "
                             "SELECT FromIOParamID, ToIOParamID FROM TempMODBUSDirectMap)"),
              Strings{"0"});
  });
}

}  // namespace
}  // namespace mappingtest
