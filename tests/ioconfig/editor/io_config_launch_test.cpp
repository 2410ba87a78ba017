// The main dialog's launch of the configuration tool: the activated system
// is what the tool is asked for, and what the user chose comes back. The
// tool is opened as the program opens it, with nothing installed behind its
// seams, so that a command the program leaves on a least form fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/feature_launcher.h"
#include "dialogs/prompt_dlg.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/settings/modbus_aliases_dlg.h"
#include "platform/paths.h"
#include "sysdef/state/activated_system.h"
#include "sysdef/state/automation.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/ioconfig/editor/launched_tool_test.h"
#include "tests/ioconfig/editor/structure_session.h"
#include "tests/support/ui/scripted_ui.h"
#include "tests/support/userdb/query.h"
#include "ui/user_input.h"

namespace {

using ioconfig::IoConfigDlg;
using testsupport::QueryInt;
using testsupport::QueryRows;
using Strings = std::vector<std::string>;

TEST(IoConfigLaunch, AsksForTheActivatedSystemAndReportsTheChoice) {
  editortest::ProgramFolder folder;
  folder.Build({editortest::Radio("Creek", "MODBUS", 1)});
  sysdef::ResetEditTargets();
  sysdef::Activated().name = "Creek";
  sysdef::Activated().version = "19990101_000000";
  const std::string before = platform::CurrentFolder();
  EXPECT_EQ(app::EditorProgramVersion(), "3.26.52");

  testsupport::ScriptedUi script;
  script.ExpectDialog("Loading Systems", [](ui::Dialog&) {});
  script.ExpectDialog("TavixIOConfig", [](ui::Dialog& d) {
    EXPECT_EQ(platform::CurrentFolder(), platform::ProgramFolder());
    d.FireTimer(static_cast<ioconfig::IoConfigDlg&>(d).PollTimer());
    EXPECT_EQ(d.Report(ioconfig::kSystemsList).GetItemText(0, 3), "Active (19990101_000000)");
    ui::user::Click(d, ioconfig::kExitButton);
  });
  script.ExpectBox("Re-load Modified System?", ui::IDYES);
  const app::IoConfigToolResult result = app::LaunchIoConfigTool(nullptr, 0);
  EXPECT_TRUE(result.systemFound);
  EXPECT_TRUE(result.reloadRequested[0]);
  EXPECT_TRUE(result.reloadRequested[1]);
  EXPECT_EQ(result.requestedName, "Creek");
  EXPECT_NE(result.requestedVersion, "19990101_000000");
  EXPECT_EQ(platform::CurrentFolder(), before);
  sysdef::Activated() = sysdef::ActivatedSystem();
}

// The tool as the program launches it, on a folder of the test's own
// systems; `inWindow` runs once the window is open, and the tool is left
// with Exit afterwards, nothing saved.
class LaunchedTool : public editortest::LaunchedToolTest {
protected:
  // The menu line of the system item, choosing `choose` ("" nothing).
  std::string SystemMenu(IoConfigDlg& d, const std::string& choose) {
    ui::TreeCtrl tree = d.Tree(ioconfig::kSystemTree);
    menus_.choose = choose;
    EXPECT_TRUE(ui::user::RightClickTreeItem(d, ioconfig::kSystemTree, tree.GetChild(tree.GetRoot())));
    return menus_.Last();
  }
  // The tab row: the window's positions, as many tabs as they name.
  static Strings Tabs(IoConfigDlg& d) {
    Strings texts = ioconfig::TabTexts(d.Tabs());
    EXPECT_EQ(d.Tab(ioconfig::kViewTabs).GetItemCount(), static_cast<int>(texts.size()));
    return texts;
  }
};

TEST_F(LaunchedTool, PlaybackSupportGivesARadioModbusSystemItsPlaybackTab) {
  folder_.Build({editortest::Radio("Creek", "MODBUS", 1)});
  Launch([&](IoConfigDlg& d) {
    Edit(d, "Creek");
    const Strings before = {"System", "Mapping Edit", "Mapping View", "Direct Mapping View", "Route", "AutoMap"};
    EXPECT_EQ(Tabs(d), before);
    EXPECT_EQ(SystemMenu(d, "Playback Support").find("Playback Support (c)"), std::string::npos);
    EXPECT_EQ(Tabs(d), (Strings{"System", "Mapping Edit", "Mapping View", "Direct Mapping View", "Route", "Playback",
                                "AutoMap"}));
    EXPECT_EQ(QueryInt(Child(d), "SELECT Playback FROM TempSystems WHERE SystemName = 'Creek'"), 1);
    EXPECT_TRUE(d.Item(ioconfig::kSaveButton).IsEnabled());
    // Checked now, and chosen again it goes.
    EXPECT_NE(SystemMenu(d, "Playback Support").find("Playback Support (c)"), std::string::npos);
    EXPECT_EQ(Tabs(d), before);
    EXPECT_EQ(QueryInt(Child(d), "SELECT Playback FROM TempSystems WHERE SystemName = 'Creek'"), 0);
    script_.ExpectBox("Save before exit?", ui::IDNO);
  });
}

// Loading switches a stored parallel controller's playback off; a working
// copy can still hold it on (an edit made before the tool knew better).
TEST_F(LaunchedTool, AParallelControllerSystemLosesItsPlaybackWhenTheMenuOpens) {
  folder_.Build({editortest::Radio("Creek", "MODBUS", 1), editortest::Radio("Bridge", "Parallel Controller", 1)});
  Launch([&](IoConfigDlg& d) {
    Edit(d, "Bridge");
    editortest::Exec(Child(d), "UPDATE TempSystems SET Playback = 1 WHERE SystemName = 'Bridge'");
    EXPECT_FALSE(d.Item(ioconfig::kSaveButton).IsEnabled());
    const std::string menu = SystemMenu(d, "");
    EXPECT_NE(menu.find("| Playback Support (g) |"), std::string::npos) << menu;
    EXPECT_EQ(QueryInt(Child(d), "SELECT Playback FROM TempSystems WHERE SystemName = 'Bridge'"), 0);
    EXPECT_TRUE(d.Item(ioconfig::kSaveButton).IsEnabled());
    const Strings tabs = Tabs(d);
    EXPECT_EQ(std::find(tabs.begin(), tabs.end(), "Playback"), tabs.end());
    script_.ExpectBox("Save before exit?", ui::IDNO);
  });
}

TEST_F(LaunchedTool, ANewV1CompatibleModbusSystemHasItsFixedBlockRows) {
  folder_.Build({editortest::Radio("Creek", "MODBUS", 1)});
  Launch([&](IoConfigDlg& d) {
    editortest::SystemForm form;
    form.name = "Delta";
    form.esn = "7421000000000901";
    script_.ExpectDialog("New System", editortest::FillSystem(form));
    script_.ExpectDialog("MODBUS Aliases", [](ui::Dialog& aliases) {
      EXPECT_TRUE(ui::user::ChooseItemText(aliases, ioconfig::kAliasModeList, "Tavix v1 System Compatible"));
      EXPECT_TRUE(ui::user::Click(aliases, ui::IDOK));
    });
    ui::ReportCtrl list = d.Report(ioconfig::kSystemsList);
    list.SetSelected(editortest::RowOf(d, "Creek"), true);
    ui::Notify click;
    click.code = ui::NM_RCLICK;
    click.id = ioconfig::kSystemsList;
    click.item = editortest::RowOf(d, "Creek");
    menus_.choose = "New System";
    d.Dispatch(click);
    // Saved at once, with the system.
    EXPECT_EQ(QueryRows(Parent(d), "SELECT p.ParamName || ' ' || m.ADDR || ' ' || m.Access FROM MODBUSMap m JOIN "
                                   "IOParams p ON p.IOParamID = m.IOParamID WHERE p.ParamName IN ('drilldown', "
                                   "'avail_units') AND p.IOID IN (SELECT IOID FROM IOs WHERE UnitID IN (SELECT UnitID "
                                   "FROM BaseUnit WHERE SystemID = (SELECT SystemID FROM Systems WHERE SystemName = "
                                   "'Delta'))) ORDER BY p.ParamName"),
              (Strings{"avail_units 40481 W", "drilldown 40705 W"}));
  });
}

TEST_F(LaunchedTool, ManifestOnTheSystemTabWritesTheSystemsConfigurationFiles) {
  folder_.Build({editortest::Radio("Creek", "MODBUS", 1)});
  Launch([&](IoConfigDlg& d) {
    Edit(d, "Creek");
    // A system saved from the editing view: its saved rows are the editing copy's too.
    SystemMenu(d, "Playback Support");
    script_.ExpectDialog("Saving System to database", [](ui::Dialog&) {});
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kSaveButton));
    ASSERT_EQ(d.GetItemText(ioconfig::kEditButton), "Manifest");
    // Hidden in the editing view: the automatic sequences press it.
    ui::Notify press;
    press.code = ui::BN_CLICKED;
    press.id = ioconfig::kEditButton;
    d.Dispatch(press);
  });
  // A version folder of its own, the work folder swapped into place.
  const std::filesystem::path system = std::filesystem::path(platform::ProgramFolder()) / "Tavix_Systems" / "Creek";
  Strings folders;
  for (const auto& entry : std::filesystem::directory_iterator(system)) {
    if (entry.is_directory()) folders.push_back(entry.path().filename().string());
  }
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0].find("_TEMP"), std::string::npos);
  Strings files;
  for (const auto& entry : std::filesystem::directory_iterator(system / folders[0])) {
    files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  // A file per unit, the host's, the units without a file of their own, the
  // stamp, the copy of the editing database, and the route layout with its
  // route file.
  EXPECT_EQ(files, (Strings{"Base.tavix", "ChildDB", "Creek_route.rte", "Creek_route.txt", "DateTime.txt", "Host.tavix",
                            "RTU1.tavix", "nonDCP.tavix"}));
}

}  // namespace
