// The route export as a user reaches it: the main dialog's "Edit Systems in
// Corvane", "Edit System" on a radio system, the Route tab and its "Export"
// button; the layout and its route file appear in the program folder.
#include <gtest/gtest.h>

#include <string>

#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "sysdef/model/system_compiler.h"
#include "tests/ioconfig/editor/edit_from_main_dialog.h"
#include "tests/ioconfig/editor/tool_session.h"
#include "tests/support/temp_folder.h"
#include "ui/user_input.h"

namespace {

using ioconfig::IoConfigDlg;

TEST(RouteExportWindow, TheRouteTabsExportWritesTheLayoutAndItsRouteFile) {
  editortest::ProgramFolder folder;
  folder.Build({editortest::Radio("Creek", "MODBUS", 3)});
  editortest::Exec(folder.User(), "INSERT INTO RouteCycles (SystemID, Cycle, Optimisation) SELECT SystemID, 8, 0 FROM "
                                  "Systems WHERE SystemName = 'Creek'");
  folder.CloseUser();
  testsupport::ScriptedUi script;
  std::string layout;
  std::string routeFile;
  editortest::EditFromMainDialog(folder, script, "Creek", [&](IoConfigDlg& d) {
    ASSERT_TRUE(ui::user::SelectTab(d, ioconfig::kViewTabs, d.Tabs().route));
    EXPECT_EQ(d.Item(ioconfig::kEditButton).GetText(), "Export");
    script.ExpectBox("Route Export", ui::IDOK);
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kEditButton));
    layout = testsupport::ReadFileText(folder.Path() + "/Creek_route.txt");
    routeFile = testsupport::ReadFileText(folder.Path() + "/Creek_route.rte");
    for (int i = 0; i < 4 && d.IsWindowVisible(); ++i) {
      if (!ui::user::Click(d, ioconfig::kExitButton)) break;
    }
  });
  sysdef::DeleteAllModels();
  // The base's three units in one block, each compiled into its two lines.
  EXPECT_EQ(layout.rfind("# Optimised for lowest SAF energy\r\ncycle 8\r\n{\r\n  ", 0), 0u) << layout;
  int units = 0;
  for (std::size_t at = routeFile.find("add unit "); at != std::string::npos; at = routeFile.find("add unit ", at + 1)) {
    ++units;
  }
  EXPECT_EQ(units, 3) << routeFile;
  EXPECT_NE(routeFile.find("cycle 8\r\n"), std::string::npos) << routeFile;
}

// A new user's first radio system: a base and one remote as New System made
// them, no cycle stored yet. Export ends with the files it wrote, named.
TEST(RouteExportWindow, ANewSystemsExportSaysWhichFilesItWrote) {
  editortest::ProgramFolder folder;
  folder.Build({editortest::Radio("Farm", "MODBUS", 1)});
  editortest::Exec(folder.User(), "DELETE FROM RouteCycles");
  folder.CloseUser();
  testsupport::ScriptedUi script;
  editortest::EditFromMainDialog(folder, script, "Farm", [&](IoConfigDlg& d) {
    ASSERT_TRUE(ui::user::SelectTab(d, ioconfig::kViewTabs, d.Tabs().route));
    script.ExpectBox("Route Export", ui::IDOK);
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kEditButton));
    for (int i = 0; i < 4 && d.IsWindowVisible(); ++i) {
      if (!ui::user::Click(d, ioconfig::kExitButton)) break;
    }
  });
  sysdef::DeleteAllModels();
  const std::string layout = folder.Path() + "/Farm_route.txt";
  const std::string routeFile = folder.Path() + "/Farm_route.rte";
  EXPECT_NE(testsupport::ReadFileText(layout).find("{\r\n"), std::string::npos);
  EXPECT_NE(testsupport::ReadFileText(routeFile).find("add unit "), std::string::npos);
  EXPECT_TRUE(script.Transcribed(layout));
  EXPECT_TRUE(script.Transcribed(routeFile));
  EXPECT_EQ(script.UnexpectedCount(), 0);
}

}  // namespace
