// The working copy's list indexes on the real window: a save drops them
// (they must not stay in the saved file) and the page makes them again
// when it next builds its lists.
#include "tests/ioconfig/mapping/mapping_window.h"

namespace mappingtest {
namespace {

class ListIndexesWindowTest : public MappingWindowTest {};

TEST_F(ListIndexesWindowTest, TheListsMakeTheirIndexesAgainAfterASave) {
  // A wired system saves without asking for a base unit.
  db_.Exec("UPDATE TempSystems SET SystemTypeID = 2 WHERE SystemID = " + std::to_string(userdb::kModbusDefault));
  Open("Modbus Default", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    const std::string count = "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE '%_Lists%'";
    const std::vector<std::string> made = UserRows(page, count);
    ASSERT_NE(made, std::vector<std::string>{"0"});

    d.Item(ioconfig::kSaveButton).Enable(true);
    script_.ExpectDialog("Saving System to database", [](ui::Dialog&) {});
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kSaveButton));
    EXPECT_EQ(UserRows(page, count), std::vector<std::string>{"0"});

    // Another range: the lists are built again, on their indexes.
    ASSERT_TRUE(ui::user::ChooseItemText(d, ioconfig::kRangeCombo, "BIT    Input"));
    EXPECT_EQ(UserRows(page, count), made);
  });
}

}  // namespace
}  // namespace mappingtest
