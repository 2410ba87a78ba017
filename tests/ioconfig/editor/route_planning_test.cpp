// The route planner behind the configuration tool, tried as a user would:
// the tool as the main dialog's "Edit Systems in Corvane" launches it, with
// nothing installed behind its seams, on a radio system whose stored route
// cycle is too short for its route tree.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/feature_launcher.h"
#include "sysdef/model/system_compiler.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/route/route_planning_link.h"
#include "sysdef/state/activated_system.h"
#include "sysdef/state/automation.h"
#include "tests/ioconfig/editor/edit_from_main_dialog.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/ioconfig/editor/launched_tool_test.h"
#include "tests/ioconfig/editor/structure_session.h"
#include "tests/support/ui/scripted_ui.h"
#include "tests/support/userdb/query.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace {

using ioconfig::IoConfigDlg;
using testsupport::QueryRows;
using testsupport::QueryText;
using Strings = std::vector<std::string>;

class PlannedRoutes : public editortest::LaunchedToolTest {
protected:
  // "Creek": the base and five radio units in a chain, base -> 1 -> 2 -> 3
  // -> 4 -> 5: groups at depths 0 to 4 take 4 + 6 + 8 + 10 + 12 = 40 slots,
  // more than the 28 of 4 s; the stored cycle is 4.
  void BuildCreek() {
    folder_.Build({editortest::Radio("Creek", "MODBUS", 5)});
    sqlite3* db = folder_.User();
    editortest::Exec(db, "UPDATE BaseUnit SET ParentID = (SELECT MAX(p.UnitID) FROM BaseUnit p WHERE p.SystemID = "
                         "BaseUnit.SystemID AND p.UnitID < BaseUnit.UnitID AND p.IsHost = 0) WHERE IsBase = 0 AND "
                         "IsHost = 0");
    editortest::Exec(db, "INSERT INTO RouteCycles (SystemID, Cycle, Optimisation) SELECT SystemID, 4, 0 FROM Systems "
                         "WHERE SystemName = 'Creek'");
    folder_.CloseUser();
  }
  void ChooseOnSystem(IoConfigDlg& d, const std::string& choose) {
    ui::TreeCtrl tree = d.Tree(ioconfig::kSystemTree);
    menus_.choose = choose;
    EXPECT_TRUE(ui::user::RightClickTreeItem(d, ioconfig::kSystemTree, tree.GetChild(tree.GetRoot())));
  }
};

TEST_F(PlannedRoutes, SavingRaisesACycleTooShortForTheRouteTreeAndWritesTheGroups) {
  BuildCreek();
  Launch([&](IoConfigDlg& d) {
    Edit(d, "Creek");
    ChooseOnSystem(d, "Playback Support");  // a change: Save is offered
    ASSERT_TRUE(d.Item(ioconfig::kSaveButton).IsEnabled());
    script_.ExpectBox("Route cycle time was too small and has been increased.", ui::IDOK);
    script_.ExpectDialog("Saving System to database", [](ui::Dialog&) {});
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kSaveButton));
    EXPECT_TRUE(script_.Transcribed("[Route Cycle was too small]"));
    EXPECT_EQ(QueryText(Parent(d), "SELECT Cycle FROM RouteCycles JOIN Systems USING (SystemID) WHERE SystemName = "
                                   "'Creek'"),
              "8");
    // The groups were numbered at the raised cycle before the save copied
    // them: each parent's one child in a group of its own, the base's first.
    EXPECT_EQ(QueryRows(Parent(d), "SELECT u.RouteGroupNum FROM BaseUnit u JOIN Systems USING (SystemID) WHERE "
                                   "SystemName = 'Creek' AND u.IsBase = 0 AND u.IsHost = 0 ORDER BY u.UnitID"),
              (Strings{"1", "2", "3", "4", "5"}));
  });
}

// The add-unit check reads the room the planner's table leaves: a tree the
// planner cannot evaluate refuses a new unit.
TEST_F(PlannedRoutes, TheAddUnitCheckRefusesAUnitWhileTheRouteTreeIsInvalid) {
  BuildCreek();
  Launch([&](IoConfigDlg& d) {
    Edit(d, "Creek");
    sqlite3* child = d.Connections().CurrentUser();
    const int systemId = static_cast<int>(testsupport::QueryInt(child, "SELECT SystemID FROM TempSystems WHERE "
                                                                       "SystemName = 'Creek'"));
    editortest::Exec(child, "UPDATE TempRouteCycles SET Cycle = 8");
    EXPECT_EQ(d.CheckAddUnit(systemId, "", "", ""), 0);
    // The third unit of the chain its own parent: the tree no longer reaches the base.
    editortest::Exec(child, "UPDATE TempBaseUnit SET ParentID = UnitID WHERE UnitID = (SELECT UnitID FROM TempBaseUnit "
                            "WHERE IsBase = 0 AND IsHost = 0 ORDER BY UnitID LIMIT 1 OFFSET 2)");
    EXPECT_EQ(d.CheckAddUnit(systemId, "", "", ""), 2);
  });
}

// A save job's worker asks for the system of the systems combo: the window
// answers through its JobOwner while the UI thread serves events.
TEST_F(PlannedRoutes, AnOptimisationOnAJobsWorkerReadsTheSystemsComboThroughTheWindow) {
  BuildCreek();
  Launch([&](IoConfigDlg& d) {
    Edit(d, "Creek");
    sqlite3* child = d.Connections().CurrentUser();
    editortest::Exec(child, "UPDATE TempRouteCycles SET Cycle = 8");
    std::unique_ptr<ioconfig::RoutePage> page = ioconfig::MakePlannedRoutePage(d, d.Jobs().Owner());
    ui::ComboCtrl systems = d.Combo(ioconfig::kSystemsCombo);
    const auto onWorker = [&] {
      std::atomic<int> result{99};
      std::atomic<bool> done{false};
      std::thread worker([&] {
        result = page->OptimiseRoute(0);
        done = true;
      });
      while (!done) ui::PumpEvents(5);
      worker.join();
      return result.load();
    };
    ASSERT_GE(systems.SelectString("(System Name)"), 0);
    EXPECT_EQ(onWorker(), -1);
    EXPECT_EQ(QueryText(child, "SELECT COUNT(RouteGroupNum) FROM TempBaseUnit"), "0");
    ASSERT_GE(systems.SelectString("Creek"), 0);
    EXPECT_EQ(onWorker(), 0);
    EXPECT_EQ(QueryRows(child, "SELECT RouteGroupNum FROM TempBaseUnit WHERE IsBase = 0 AND IsHost = 0 ORDER BY UnitID"),
              (Strings{"1", "2", "3", "4", "5"}));
  });
}

// The same from the main dialog's "Edit Systems in Corvane", as a user
// reaches it: a Tavix v3 system, nothing activated yet.
TEST_F(PlannedRoutes, FromTheMainDialogASaveRaisesTheCycle) {
  BuildCreek();
  // Nothing is activated yet: the tool says so when it opens.
  editortest::EditFromMainDialog(folder_, script_, "Creek", [&](IoConfigDlg& d) {
    ASSERT_TRUE(d.Item(ioconfig::kSystemTree).IsVisible());
    ChooseOnSystem(d, "Playback Support");
    script_.ExpectBox("Route cycle time was too small and has been increased.", ui::IDOK);
    script_.ExpectDialog("Saving System to database", [](ui::Dialog&) {});
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kSaveButton));
    EXPECT_EQ(QueryText(Parent(d), "SELECT Cycle FROM RouteCycles JOIN Systems USING (SystemID) WHERE SystemName = "
                                   "'Creek'"),
              "8");
    for (int i = 0; i < 4 && d.IsWindowVisible(); ++i) {
      if (!ui::user::Click(d, ioconfig::kExitButton)) break;
    }
  });
  EXPECT_TRUE(script_.Transcribed("[Route Cycle was too small]"));
  sysdef::DeleteAllModels();
}

}  // namespace
