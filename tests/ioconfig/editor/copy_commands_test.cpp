// "Copy Unit" and "Copy System" reached as a user reaches them: the tool
// launched as the main dialog's "Edit Systems in Corvane" launches it, a
// system row's menu or a unit item's menu, and the copy dialogs answered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ioconfig/editor/transfer/copy_system_dlg.h"
#include "ioconfig/editor/transfer/copy_units_dlg.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "sysdef/state/activated_system.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/ioconfig/editor/launched_tool.h"
#include "tests/ioconfig/editor/systems_list_rows.h"
#include "tests/support/ui/scripted_ui.h"
#include "tests/support/userdb/query.h"
#include "ui/user_input.h"

namespace {

using ioconfig::IoConfigDlg;
using testsupport::QueryInt;
using testsupport::QueryRows;

// Each test builds a program folder, launches the tool on it through LaunchTool with the scripted
// UI, and drives the tool from inside the window callback.
class CopyFromTheTool : public ::testing::Test {
protected:
  // The activated system is process-wide state, so it is reset to a default-constructed one after
  // each test, and no launch's choice reaches the next test.
  void TearDown() override { sysdef::Activated() = sysdef::ActivatedSystem(); }
  void Launch(const std::function<void(IoConfigDlg&)>& inWindow) { editortest::LaunchTool(script_, inWindow); }
  // Looks only at the direct children of the first system node and matches by substring, so "RTU1"
  // also matches "RTU1-Copy". The first match in sibling order wins, and kNoItem comes back when
  // nothing matches.
  static ui::TreeItem UnitItem(IoConfigDlg& d, const std::string& name) {
    ui::TreeCtrl tree = d.Tree(ioconfig::kSystemTree);
    const ui::TreeItem system = tree.GetChild(tree.GetRoot());
    for (ui::TreeItem unit = tree.GetChild(system); unit != ui::kNoItem; unit = tree.GetNextSibling(unit)) {
      if (tree.GetItemText(unit).find(name) != std::string::npos) return unit;
    }
    return ui::kNoItem;
  }
  // The user connection of the child pair, the editing copy that the unit copies are written into.
  static sqlite3* Child(IoConfigDlg& d) { return d.Connections().UserOf(configdb::DbPair::kChild); }

  editortest::ProgramFolder folder_;
  // Answers menus, dialogs and boxes as they are expected. Each Expect call must come before the
  // user action that raises it.
  testsupport::ScriptedUi script_;
};

TEST_F(CopyFromTheTool, CopyUnitMakesThreeNamedCopiesAfterAnInvalidEsn) {
  folder_.Build({editortest::Radio("Creek", "MODBUS", 1)});
  Launch([&](IoConfigDlg& d) {
    // Clicking Edit makes the editing copy, which shows this window, so it is expected before the
    // clicks.
    script_.ExpectDialog("Loading System", [](ui::Dialog&) {});
    ASSERT_TRUE(ui::user::ClickRow(d, ioconfig::kSystemsList, editortest::RowOf(d, "Creek")));
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kEditButton));
    const ui::TreeItem unit = UnitItem(d, "RTU1");
    ASSERT_NE(unit, ui::kNoItem);
    // Both the menu and the dialog are answered during the right click below. The dialog's handler
    // runs inside that click.
    script_.ExpectMenu("Copy Unit");
    script_.ExpectDialog("Copy Units", [&](ui::Dialog& dlg) {
      testsupport::CheckReadableScreenshot(dlg, "copy_units");
      const std::string proposal = dlg.GetItemText(ioconfig::kCopyUnitsStartEsn);
      // The proposed start ESN is 16 characters, so the six characters typed next fail the length
      // check.
      EXPECT_EQ(proposal.size(), 16u);
      EXPECT_FALSE(dlg.Item(ioconfig::kCopyUnitsPrefix).IsEnabled());
      EXPECT_FALSE(dlg.Item(ioconfig::kCopyUnitsAlignment).IsEnabled());
      // An ESN of the wrong length keeps the dialog open with the ESN selected.
      ASSERT_TRUE(ui::user::TypeText(dlg, ioconfig::kCopyUnitsStartEsn, "742123"));
      script_.ExpectBox("Invalid ESN", ui::IDOK);
      ASSERT_TRUE(ui::user::Click(dlg, ui::IDOK));
      EXPECT_TRUE(dlg.IsWindowVisible());
      // After the box, the whole typed text is selected: start 0, end 6 for "742123".
      const ui::EditSelection selected = dlg.Edit(ioconfig::kCopyUnitsStartEsn).GetSel();
      EXPECT_EQ(selected.start, 0);
      EXPECT_EQ(selected.end, 6);
      // The saved proposal is put back so that the same dialog can pass with three copies.
      ASSERT_TRUE(ui::user::TypeText(dlg, ioconfig::kCopyUnitsStartEsn, proposal));
      ASSERT_TRUE(ui::user::TypeText(dlg, ioconfig::kCopyUnitsCopies, "3"));
      ASSERT_TRUE(ui::user::Click(dlg, ui::IDOK));
    });
    ASSERT_TRUE(ui::user::RightClickTreeItem(d, ioconfig::kSystemTree, unit));
    // Copies are named from the unit's description: "-Copy", then "(1)" and "(2)". Ordering by
    // UnitID gives them in creation order.
    EXPECT_EQ(QueryRows(Child(d), "SELECT Description FROM TempBaseUnit WHERE Description LIKE 'RTU1-%' ORDER BY "
                                  "UnitID"),
              (std::vector<std::string>{"RTU1-Copy", "RTU1-Copy(1)", "RTU1-Copy(2)"}));
    // The copy counts as a change, so Save is enabled.
    EXPECT_TRUE(d.Item(ioconfig::kSaveButton).IsEnabled());
    EXPECT_NE(UnitItem(d, "RTU1-Copy(2)"), ui::kNoItem);

    // Cancel copies nothing.
    script_.ExpectMenu("Copy Unit");
    script_.ExpectDialog("Copy Units", [](ui::Dialog& dlg) { ui::user::PressEscape(dlg); });
    ASSERT_TRUE(ui::user::RightClickTreeItem(d, ioconfig::kSystemTree, UnitItem(d, "RTU1")));
    // Still 3, because the dialog closed with Escape added no row.
    EXPECT_EQ(QueryInt(Child(d), "SELECT COUNT(*) FROM TempBaseUnit WHERE Description LIKE 'RTU1-%'"), 3);
    // Save is still enabled by the first copy, so closing the window asks about saving, and No
    // leaves without a save.
    script_.ExpectBox("Save before exit?", ui::IDNO);
  });
}

TEST_F(CopyFromTheTool, CopySystemRefusesATakenNameThenCopiesAndSaves) {
  // Creek is the system the launch asks for.
  folder_.Build({editortest::Radio("Creek", "MODBUS", 1), editortest::Radio("Farm A", "MODBUS", 1),
                 editortest::Radio("FARM A-COPY", "MODBUS", 1), editortest::TwoWire("Pipe", "MODBUS", 1)});
  Launch([&](IoConfigDlg& d) {
    sqlite3* user = d.Connections().CurrentUser();
    // The highest SystemID before the copy; the new system is expected to take top + 1.
    const int top = static_cast<int>(QueryInt(user, "SELECT MAX(SystemID) FROM TempSystems"));
    ASSERT_TRUE(ui::user::ClickRow(d, ioconfig::kSystemsList, editortest::RowOf(d, "Farm A")));
    script_.ExpectMenu("Copy System");
    script_.ExpectDialog("Copy system", [&](ui::Dialog& dlg) {
      testsupport::CheckReadableScreenshot(dlg, "copy_system");
      // The proposal tests the exact name; OK tests it in any letter case.
      EXPECT_EQ(dlg.GetItemText(ioconfig::kCopySystemName), "Farm A-Copy");
      EXPECT_TRUE(dlg.Item(ioconfig::kCopySystemRoute).IsEnabled());
      script_.ExpectBox("The system name already exists!", ui::IDOK);
      ASSERT_TRUE(ui::user::Click(dlg, ui::IDOK));
      EXPECT_TRUE(dlg.IsWindowVisible());
      // End 11 is the length of "Farm A-Copy", so the whole name is selected.
      EXPECT_EQ(dlg.Edit(ioconfig::kCopySystemName).GetSel().end, 11);
      // The padding is removed: the system is stored as "Farm B".
      ASSERT_TRUE(ui::user::TypeText(dlg, ioconfig::kCopySystemName, "  Farm B "));
      ASSERT_TRUE(ui::user::Click(dlg, ui::IDOK));
    });
    script_.ExpectDialog("Copying and Exporting", [](ui::Dialog&) {});
    ASSERT_TRUE(ui::user::RightClickRow(d, ioconfig::kSystemsList, editortest::RowOf(d, "Farm A")));
    // The copy is written to the saved Systems table at once, not only to TempSystems.
    EXPECT_EQ(QueryInt(user, "SELECT SystemID FROM Systems WHERE SystemName = 'Farm B'"), top + 1);
    EXPECT_GE(editortest::RowOf(d, "Farm B"), 0);

    // A two-wire system keeps its route: the box is set and grey. Blank copies nothing.
    ASSERT_TRUE(ui::user::ClickRow(d, ioconfig::kSystemsList, editortest::RowOf(d, "Pipe")));
    script_.ExpectMenu("Copy System");
    script_.ExpectDialog("Copy system", [&](ui::Dialog& dlg) {
      // A two-wire system's route box is checked and cannot be changed.
      EXPECT_FALSE(dlg.Item(ioconfig::kCopySystemRoute).IsEnabled());
      EXPECT_TRUE(dlg.Button(ioconfig::kCopySystemRoute).GetCheck());
      // Spaces only trim to an empty name, so OK closes the dialog and copies nothing.
      ASSERT_TRUE(ui::user::TypeText(dlg, ioconfig::kCopySystemName, "   "));
      ASSERT_TRUE(ui::user::Click(dlg, ui::IDOK));
    });
    // Counted before the right click, so the blank name can be shown to add no row.
    const long long systems = QueryInt(user, "SELECT COUNT(*) FROM TempSystems");
    ASSERT_TRUE(ui::user::RightClickRow(d, ioconfig::kSystemsList, editortest::RowOf(d, "Pipe")));
    EXPECT_EQ(QueryInt(user, "SELECT COUNT(*) FROM TempSystems"), systems);

    // A copy that fails on its way commits nothing: list, tables and Save stay.
    ASSERT_EQ(sqlite3_exec(user, "CREATE TEMP TRIGGER Refuse BEFORE INSERT ON main.TempBaseUnit BEGIN SELECT "
                                 "RAISE(ABORT, 'refused'); END", nullptr, nullptr, nullptr), SQLITE_OK);
    // The list's column 1 and the Save state are taken now to compare with after the failure.
    const std::vector<std::string> rows = editortest::ListColumn(d, 1);
    const bool saveOn = d.Item(ioconfig::kSaveButton).IsEnabled();
    ASSERT_TRUE(ui::user::ClickRow(d, ioconfig::kSystemsList, editortest::RowOf(d, "Farm A")));
    script_.ExpectMenu("Copy System");
    script_.ExpectDialog("Copy system", [&](ui::Dialog& dlg) {
      ASSERT_TRUE(ui::user::TypeText(dlg, ioconfig::kCopySystemName, "Farm C"));
      ASSERT_TRUE(ui::user::Click(dlg, ui::IDOK));
    });
    script_.ExpectDialog("Copying and Exporting", [](ui::Dialog&) {});
    script_.ExpectBox("Copy failed. No change committed in database", ui::IDOK);
    ASSERT_TRUE(ui::user::RightClickRow(d, ioconfig::kSystemsList, editortest::RowOf(d, "Farm A")));
    // The trigger is dropped before the checks, so nothing later is refused by it.
    ASSERT_EQ(sqlite3_exec(user, "DROP TRIGGER temp.Refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(QueryInt(user, "SELECT COUNT(*) FROM TempSystems WHERE SystemName = 'Farm C'"), 0);
    // Same count as before the blank attempt; neither attempt added a row.
    EXPECT_EQ(QueryInt(user, "SELECT COUNT(*) FROM TempSystems"), systems);
    EXPECT_EQ(editortest::ListColumn(d, 1), rows);
    EXPECT_EQ(d.Item(ioconfig::kSaveButton).IsEnabled(), saveOn);
  });
}

}  // namespace
