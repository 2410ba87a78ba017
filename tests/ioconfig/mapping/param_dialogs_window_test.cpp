// The Mapping Edit page's parameter double-click and IO button, and Clear
// Map, in the configuration tool's real window.
#include "ioconfig/params/io/io_configuration_dlg.h"
#include "ioconfig/params/io/io_parameter_dlg.h"
#include "tests/ioconfig/mapping/mapping_window.h"

namespace {

using namespace mappingtest;
using ioconfig::kReverseView;
using Strings = std::vector<std::string>;

// Turns ids into text for the SQL strings that the tests build.
std::string Str(int value) { return std::to_string(value); }

// Adds row selection by parameter id to the mapping window fixture; every test here drives the
// Mapping Edit page of "Modbus Default".
class ParamDialogsWindowTest : public MappingWindowTest {
protected:
  // Shows the parameter-first lists of the bit outputs and selects the
  // parameter's row of the left list; its row.
  int SelectParam(ui::Dialog& d, MappingPage& page, int param) {
    EXPECT_TRUE(ui::user::Click(d, kReverseView));
    // LIST2 numbers its rows from 1, so ID - 1 is the zero-based list row (ID 3 gives row 2);
    // ifnull turns a parameter missing from the list into -1.
    const int row = static_cast<int>(testsupport::QueryInt(
        page.Context().Db().scratch, "SELECT ifnull((SELECT ID - 1 FROM LIST2 WHERE ParamID = " + Str(param) + "), -1)"));
    // This check does not stop the test, so the click below is guarded by hand and the caller
    // asserts on the returned row.
    EXPECT_GE(row, 0);
    if (row >= 0) {
      EXPECT_TRUE(ui::user::ClickRow(d, kLeft, row));
    }
    return row;
  }
};

TEST_F(ParamDialogsWindowTest, DoubleClickEditsTheDescriptionAndKeepsTheMapping) {
  const int working = db_.ParamId(userdb::kModbusDefault, "DO", "desired");
  db_.AddMapping(working, 5, 'W');
  // Queued before Open so that the prompt shown when the window closes after the edits below is
  // answered No.
  script_.ExpectBox("save before exit?", ui::IDNO);
  Open("Modbus Default", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    // The seeded id goes through EditingParamId before it is used against the page's tables and
    // lists.
    const int desired = EditingParamId(page, working);
    const int row = SelectParam(d, page, desired);
    ASSERT_GE(row, 0);
    // OK without a change writes nothing.
    script_.ExpectDialog("IO Parameter: desired", [](ui::Dialog& p) {
      EXPECT_FALSE(p.Item(ioconfig::kParamValue).IsEnabled()) << "kept in RAM";
      EXPECT_EQ(p.GetItemText(ioconfig::kParamMapAddress), "5");
      ui::user::Click(p, ioconfig::kParamOk);
      // Pressing OK on an unchanged dialog leaves it open, so Escape is what closes it in this
      // round.
      EXPECT_TRUE(p.HasWindow()) << "OK is offered only after a change";
      ui::user::PressEscape(p);
    });
    ASSERT_TRUE(ui::user::DoubleClickRow(d, kLeft, row));
    // Save still disabled shows that the unchanged round wrote nothing.
    EXPECT_FALSE(d.Item(ioconfig::kSaveButton).IsEnabled());

    script_.ExpectDialog("IO Parameter: desired", [](ui::Dialog& p) {
      ui::user::TypeText(p, ioconfig::kParamDescription, "Pump's run");
      ui::user::Click(p, ioconfig::kParamOk);
    });
    ASSERT_TRUE(ui::user::DoubleClickRow(d, kLeft, row));
    // After the edited round, the new description is in TempIOParams and the parameter's address 5
    // is untouched.
    EXPECT_EQ(UserRows(page, "SELECT Description FROM TempIOParams WHERE IOParamID = " + Str(desired)),
              Strings{"Pump's run"});
    EXPECT_EQ(UserRows(page, "SELECT ADDR FROM TempMODBUSMap WHERE IOParamID = " + Str(desired)), Strings{"5"});
    EXPECT_TRUE(d.Item(ioconfig::kSaveButton).IsEnabled());
  });
}

// Selecting a parameter row and pressing the IO button opens the IO dialog for the IO that owns
// that parameter; its edit lands in TempIOs and enables Save.
TEST_F(ParamDialogsWindowTest, IoButtonOpensTheIoOfTheSelectedRow) {
  const int working = db_.ParamId(userdb::kModbusDefault, "DO", "desired");
  script_.ExpectBox("save before exit?", ui::IDNO);
  Open("Modbus Default", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    const int desired = EditingParamId(page, working);
    ASSERT_GE(SelectParam(d, page, desired), 0);
    // The owning IO is read before the dialog opens so the later check targets it; at(0) throws if
    // the parameter has no row.
    const std::string io = UserRows(page, "SELECT IOID FROM TempIOParams WHERE IOParamID = " + Str(desired)).at(0);
    script_.ExpectDialog("IO Configuration for Unit", [](ui::Dialog& c) {
      // The IO number combo offers only the one IO, numbered 3.
      EXPECT_EQ(c.Combo(ioconfig::kIoConfigIoNumber).GetCount(), 1);
      EXPECT_EQ(c.Combo(ioconfig::kIoConfigIoNumber).GetItemText(0), "3");
      ui::user::TypeText(c, ioconfig::kIoConfigDescription, "Main pump");
      ui::user::Click(c, ioconfig::kIoConfigOk);
    });
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kIoButton));
    EXPECT_EQ(UserRows(page, "SELECT Description FROM TempIOs WHERE IOID = " + io), Strings{"Main pump"});
    EXPECT_TRUE(d.Item(ioconfig::kSaveButton).IsEnabled());
  });
}

}  // namespace

namespace {

// The tree item of a card; kNoItem when the tree has none.
ui::TreeItem FindCardItem(IoConfigDlg& w, ui::TreeItem item, int cardId) {
  ui::TreeCtrl tree = w.Tree(ioconfig::kSystemTree);
  for (ui::TreeItem child = tree.GetChild(item); child != ui::kNoItem; child = tree.GetNextSibling(child)) {
    if (w.ItemDepth(child) == 3 && w.ItemCardId(child) == cardId) return child;
    const ui::TreeItem found = FindCardItem(w, child, cardId);
    if (found != ui::kNoItem) return found;
  }
  return ui::kNoItem;
}

// Two mappings on the remote unit's first card; answering No to Clear Map keeps both and leaves
// Save disabled, answering Yes removes both and enables Save.
TEST_F(ParamDialogsWindowTest, ClearMapOnACardAsksThenRemovesItsMappings) {
  db_.AddMapping(db_.ParamId(userdb::kModbusDefault, "DO", "desired"), 5, 'W');
  db_.AddMapping(db_.ParamId(userdb::kModbusDefault, "DI", "value"), 10003, 'R');
  script_.ExpectBox("save before exit?", ui::IDNO);
  Open("Modbus Default", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    // The cast gives access to the system tree and to OnClearMap, which the test calls directly.
    auto& w = static_cast<IoConfigDlg&>(d);
    // The card id is kept as text for the SQL below and converted with stoi for the tree search;
    // at(0) throws if the non-host unit has no card 1.
    const std::string card = UserRows(page, "SELECT c.CardID FROM TempCards c JOIN TempBaseUnit u ON u.UnitID = "
                                            "c.UnitID WHERE u.IsHost = 0 AND c.CardNumber = 1").at(0);
    const ui::TreeItem item = FindCardItem(w, w.Tree(ioconfig::kSystemTree).GetRoot(), std::stoi(card));
    ASSERT_NE(item, ui::kNoItem);
    // The selected tree item is the card that Clear Map acts on.
    w.Tree(ioconfig::kSystemTree).Select(item);
    // Counts the map rows of every parameter whose view row belongs to this card.
    const std::string mapped = "SELECT COUNT(*) FROM TempMODBUSMap WHERE IOParamID IN (SELECT IOParamID FROM "
                               "IOParams_View WHERE CardID = " + card + ")";
    // Both seeded mappings, the DO and the DI parameter, are on this card, so the count starts at
    // 2.
    ASSERT_EQ(UserRows(page, mapped), Strings{"2"});
    script_.ExpectBox("Clear all mapped address for this card, are you sure?", ui::IDNO);
    w.OnClearMap();
    EXPECT_EQ(UserRows(page, mapped), Strings{"2"});
    EXPECT_FALSE(d.Item(ioconfig::kSaveButton).IsEnabled());
    script_.ExpectBox("Clear all mapped address for this card, are you sure?", ui::IDYES);
    w.OnClearMap();
    EXPECT_EQ(UserRows(page, mapped), Strings{"0"});
    EXPECT_TRUE(d.Item(ioconfig::kSaveButton).IsEnabled());
  });
}

}  // namespace
