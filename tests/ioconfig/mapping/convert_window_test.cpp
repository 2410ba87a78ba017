// "Convert Mapping to Modbus" from the tree menu of the real window: an
// IVC 64 system becomes MODBUS with its labels; without a host row the
// failure is reported and nothing changes; another bus is left alone
// without a word.
#include "ioconfig/mapping/convert_to_modbus.h"
#include "tests/ioconfig/mapping/mapping_window.h"

namespace mappingtest {
namespace {

using Strings = std::vector<std::string>;

class ConvertWindowTest : public MappingWindowTest {
protected:
  // The tree item of the system (its label starts with the name).
  static ui::TreeItem SystemItem(ui::Dialog& d, const std::string& name) {
    ui::TreeCtrl tree = d.Tree(ioconfig::kSystemTree);
    for (ui::TreeItem item = tree.GetChild(tree.GetRoot()); item != ui::kNoItem; item = tree.GetNextSibling(item)) {
      if (tree.GetItemText(item).rfind(name, 0) == 0) return item;
    }
    return ui::kNoItem;
  }
  static ioconfig::MappingPagesLink& Pages(ui::Dialog& d) {
    return static_cast<ioconfig::MappingPagesLink&>(static_cast<IoConfigDlg&>(d).Mapping());
  }
  void ChooseConvert(ui::Dialog& d, ui::TreeItem item) {
    script_.ExpectMenu("Convert Mapping to Modbus");
    script_.ExpectBox(ioconfig::kConvertCaption, ui::IDYES);
    ASSERT_TRUE(ui::user::RightClickTreeItem(d, ioconfig::kSystemTree, item));
  }
  static Strings Bus(MappingPage& page, int systemId) {
    return UserRows(page, "SELECT BusType FROM TempSystems WHERE SystemID = " + std::to_string(systemId));
  }
};

TEST_F(ConvertWindowTest, TheTreeMenuConvertsAnIvc64System) {
  db_.AddMapping(db_.ParamId(userdb::kIvc64, "DO", "desired"), 5, 'W');
  script_.ExpectBox("save before exit?", ui::IDNO);
  Open("IVC 64", "System", [&](ui::Dialog& d, MappingPage& page) {
    const ui::TreeItem item = SystemItem(d, "IVC 64");
    ASSERT_NE(item, ui::kNoItem);
    const std::string label = d.Tree(ioconfig::kSystemTree).GetItemText(item);
    const std::string name = label.substr(0, label.find("    "));
    const int systemId = configdb::GetSystemId(page.Context().Db().user, name);
    ASSERT_NE(systemId, 0);
    ui::TreeCtrl tree = d.Tree(ioconfig::kSystemTree);
    EXPECT_EQ(tree.GetItemText(tree.GetChild(item)), "Host    IVC 64");
    ChooseConvert(d, item);
    EXPECT_EQ(Bus(page, systemId), Strings{"MODBUS"});
    EXPECT_EQ(tree.GetItemText(item), name + "    MODBUS");
    // The host item names the new bus as well.
    EXPECT_EQ(tree.GetItemText(tree.GetChild(item)), "Host    MODBUS");
    EXPECT_EQ(UserRows(page, "SELECT p.ParamName || ' ' || m.ADDR FROM TempMODBUSMap AS m JOIN IOParams_View AS p USING "
                             "(IOParamID) WHERE p.SystemID = " + std::to_string(systemId) + " ORDER BY m.ADDR"),
              (Strings{"desired 5", "actual 10005"}));
    EXPECT_TRUE(d.Item(ioconfig::kSaveButton).IsEnabled());
  });
}

TEST_F(ConvertWindowTest, AFailureIsReportedAndAnotherBusIsLeftAloneSilently) {
  db_.AddMapping(db_.ParamId(userdb::kIvc64, "DO", "desired"), 5, 'W');
  Open("IVC 64", "System", [&](ui::Dialog& d, MappingPage& page) {
    const ui::TreeItem item = SystemItem(d, "IVC 64");
    ASSERT_NE(item, ui::kNoItem);
    const std::string label = d.Tree(ioconfig::kSystemTree).GetItemText(item);
    sqlite3* user = page.Context().Db().user;
    const int systemId = configdb::GetSystemId(user, label.substr(0, label.find("    ")));
    ASSERT_NE(systemId, 0);
    UserRows(page, "DELETE FROM TempHost WHERE SystemID = " + std::to_string(systemId));
    const Strings before = UserRows(page, "SELECT * FROM TempMODBUSMap ORDER BY 1");
    script_.ExpectBox("Error 128", ui::IDOK);
    ChooseConvert(d, item);
    EXPECT_EQ(Bus(page, systemId), Strings{"IVC 64"});
    EXPECT_EQ(UserRows(page, "SELECT * FROM TempMODBUSMap ORDER BY 1"), before);
    EXPECT_EQ(d.Tree(ioconfig::kSystemTree).GetItemText(item), label);

    // The same through the window's command: a failure, told apart from a
    // system the conversion does not apply to, which shows nothing.
    script_.ExpectBox(ioconfig::kConvertCaption, ui::IDYES);
    script_.ExpectBox("Error 128", ui::IDOK);
    const ioconfig::ConvertResult failed = Pages(d).OnConvertMappingToModbus(systemId, "MODBUS");
    EXPECT_EQ(failed.status, ioconfig::ConvertStatus::kFailed);
    EXPECT_EQ(failed.errorWord & ioconfig::kNoHostRow, ioconfig::kNoHostRow);
    const std::size_t boxes = script_.Transcript().size();
    const ioconfig::ConvertResult alone =
        Pages(d).OnConvertMappingToModbus(configdb::GetSystemId(user, "IVC Mux"), "MODBUS");
    EXPECT_EQ(alone.status, ioconfig::ConvertStatus::kNotApplicable);
    EXPECT_EQ(script_.Transcript().size(), boxes);
  });
}

}  // namespace
}  // namespace mappingtest
