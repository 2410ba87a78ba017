// Radio compliance and unit setup reached as a user reaches them: the tool
// launched as the main dialog's "Edit Systems in &Corvane" launches it, a
// radio system opened for editing, the tree's commands and double clicks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/feature_launcher.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/settings/radio_compliance_dlg.h"
#include "ioconfig/settings/unit_setup_dlg.h"
#include "sysdef/state/activated_system.h"
#include "sysdef/state/automation.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/ioconfig/editor/launched_tool.h"
#include "tests/ioconfig/editor/tool_session.h"
#include "tests/support/ui/scripted_ui.h"
#include "tests/support/userdb/query.h"
#include "ui/user_input.h"

namespace {

using ioconfig::IoConfigDlg;
using testsupport::QueryInt;
using testsupport::QueryRows;
using testsupport::QueryText;
namespace st = ioconfig::settings;

// Each test runs inside Launch, which opens Creek for editing before it hands over the window. The
// tree therefore already shows that system, and menus_ and script_ answer whatever the window
// raises.
class SettingsFromTheTree : public ::testing::Test {
protected:
  // Resets the process-wide activated system after each test, so that one test's activation does
  // not carry into the next.
  void TearDown() override { sysdef::Activated() = sysdef::ActivatedSystem(); }

  void Launch(const std::function<void(IoConfigDlg&)>& inWindow) {
    editortest::LaunchTool(script_, [&](IoConfigDlg& d) {
      // Queued before the Edit click, because that click shows the Loading System dialog; the
      // empty handler lets it pass.
      script_.ExpectDialog("Loading System", [](ui::Dialog&) {});
      ASSERT_TRUE(ui::user::ClickRow(d, ioconfig::kSystemsList, editortest::RowOf(d, "Creek")));
      ASSERT_TRUE(ui::user::Click(d, ioconfig::kEditButton));
      inWindow(d);
    });
  }
  // Sets the entry to pick before the right click, since the recorder picks it while the menu is
  // up.
  void Choose(IoConfigDlg& d, ui::TreeItem item, const std::string& command) {
    menus_.choose = command;
    ASSERT_TRUE(ui::user::RightClickTreeItem(d, ioconfig::kSystemTree, item));
  }
  // The editor's working copy, which the in-window assertions read; the saved user database is
  // read after the tool closes, through folder_.User().
  static sqlite3* Child(IoConfigDlg& d) { return d.Connections().UserOf(configdb::DbPair::kChild); }

  editortest::ProgramFolder folder_;
  testsupport::ScriptedUi script_;
  editortest::MenuRecorder menus_;
};

TEST_F(SettingsFromTheTree, RadioComplianceOfTheBaseUnitAndUnitSetupOfARemote) {
  folder_.Build({editortest::Radio("Creek", "MODBUS", 1)});
  Launch([&](IoConfigDlg& d) {
    ui::TreeCtrl tree = d.Tree(ioconfig::kSystemTree);
    const ui::TreeItem system = editortest::ToolSession::Find(d, {"Creek"});
    // The system's first child is the host item, so its next sibling is the base unit and the
    // sibling after that is the first remote.
    const ui::TreeItem base = tree.GetNextSibling(tree.GetChild(system));  // after the host item
    const ui::TreeItem rtu1 = tree.GetNextSibling(base);
    ASSERT_NE(rtu1, ui::kNoItem);
    sqlite3* child = Child(d);

    // A unit without a region: the unit setup says so and closes.
    script_.ExpectBox("Please select region in radio compliance setup under base unit.", ui::IDOK);
    Choose(d, rtu1, "Unit Setup");
    EXPECT_FALSE(d.Item(ioconfig::kSaveButton).IsEnabled());

    script_.ExpectDialog("Radio Compliance", [&](ui::Dialog& dlg) {
      EXPECT_EQ(dlg.Combo(st::kRcFrequency).GetCount(), 5761);
      EXPECT_EQ(dlg.Combo(st::kRcFrequency).GetDroppedHeight(), 200);
      ASSERT_TRUE(ui::user::ChooseItemText(dlg, st::kRcRegion, "United Kingdom"));
      ASSERT_TRUE(ui::user::ChooseItemText(dlg, st::kRcFrequency, "458.512500 MHz"));
      ASSERT_TRUE(ui::user::ChooseItemText(dlg, st::kRcNetwork, "2"));
      testsupport::CheckReadableScreenshot(dlg, "Tool_RadioCompliance");
      ui::user::Click(dlg, st::kRcSave);
    });
    Choose(d, base, "Radio Compliance");
    EXPECT_TRUE(d.Item(ioconfig::kSaveButton).IsEnabled());
    // The chosen 458.512500 MHz is stored in hertz as 458512500. Power, which the test never
    // chose, holds 1.0.
    EXPECT_EQ(QueryText(child, "SELECT Region || '|' || Frequency || '|' || Power || '|' || NetworkID FROM "
                               "TempRadioSetting"),
              "United Kingdom|458512500|1.0|2");

    // The double click on a "Radio Settings" item of the base unit. No tree
    // fill makes such items; the test puts one there.
    const ui::TreeItem radioSettings = tree.InsertItem("Radio Settings", base);
    tree.Select(radioSettings);
    script_.ExpectDialog("Radio Compliance", [&](ui::Dialog& dlg) {
      // The region saved above is preselected when the dialog reopens; Escape closes it without
      // writing.
      EXPECT_EQ(dlg.Combo(st::kRcRegion).GetItemText(dlg.Combo(st::kRcRegion).GetCurSel()), "United Kingdom");
      ui::user::PressEscape(dlg);
    });
    EXPECT_TRUE(ui::user::DoubleClickTreeItem(d, ioconfig::kSystemTree, radioSettings));

    // The unit setup of the remote, every tab shown; its first opening
    // writes its defaults.
    const int unit = d.ItemUnitId(rtu1);
    script_.ExpectDialog("Setup Tavix Unit", [&](ui::Dialog& dlg) {
      ui::TabCtrl tabs = dlg.Tab(st::kUsTabs);
      ASSERT_EQ(tabs.GetItemCount(), 6);
      // The last entry of the first row's list is 10 mW, the top of the choices offered.
      EXPECT_EQ(dlg.Combo(st::kUsRow1).GetItemText(dlg.Combo(st::kUsRow1).GetCount() - 1), "10 mW");
      const char* names[] = {"General", "Battery", "OpenCircuitTest", "DinReportAsap", "CommCheck", "DinReporting"};
      for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(ui::user::SelectTab(dlg, st::kUsTabs, i));
        testsupport::CheckReadableScreenshot(dlg, std::string("Tool_UnitSetup_") + names[i]);
      }
      ui::user::Click(dlg, ui::IDCANCEL);
    });
    Choose(d, rtu1, "Unit Setup");
    // Even though the dialog was cancelled, the first opening left 13 default rows, and setting
    // item 6 holds 1.0; that is the item the 5.0 mW choice changes below.
    EXPECT_EQ(QueryInt(child, "SELECT COUNT(*) FROM TempUnitSetting WHERE UnitID = " + std::to_string(unit)), 13);
    EXPECT_EQ(QueryText(child, "SELECT SettingValue FROM TempUnitSetting WHERE SettingItemID = 6 AND UnitID = " +
                                   std::to_string(unit)),
              "1.0");

    const ui::TreeItem unitSettings = tree.InsertItem("Unit Settings", rtu1);
    tree.Select(unitSettings);
    script_.ExpectDialog("Setup Tavix Unit", [&](ui::Dialog& dlg) {
      ASSERT_TRUE(ui::user::ChooseItemText(dlg, st::kUsRow1, "5.0 mW"));
      ui::user::Click(dlg, st::kUsSave);
    });
    EXPECT_TRUE(ui::user::DoubleClickTreeItem(d, ioconfig::kSystemTree, unitSettings));
    // Choosing 5.0 mW in the first row and saving stores "5.0" for setting item 6 of this unit.
    EXPECT_EQ(QueryText(child, "SELECT SettingValue FROM TempUnitSetting WHERE SettingItemID = 6 AND UnitID = " +
                                   std::to_string(unit)),
              "5.0");

    // Saved with the system.
    script_.ExpectDialog("Saving System to database", [](ui::Dialog&) {});
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kSaveButton));
  });
  sqlite3* user = folder_.User();
  EXPECT_EQ(QueryText(user, "SELECT r.Region || '|' || r.Frequency FROM RadioSetting r JOIN Systems s ON s.SystemID = "
                            "r.SystemID WHERE s.SystemName = 'Creek'"),
            "United Kingdom|458512500");
  // Across the whole user database, only the remote set above has a value for setting item 6, and
  // it is the saved 5.0.
  EXPECT_EQ(QueryRows(user, "SELECT u.SettingValue FROM UnitSetting u WHERE u.SettingItemID = 6"),
            std::vector<std::string>{"5.0"});
}

}  // namespace
