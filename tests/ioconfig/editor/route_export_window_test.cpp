// The route export as a user reaches it: the main dialog's "Edit Systems in
// Corvane", "Edit System" on a radio system, the Route tab and its "Export"
// button; the layout and its route file appear in the program folder.
#include <gtest/gtest.h>

#include <string>

#include "app/corvane_dlg.h"
#include "app/shell_state.h"
#include "devicelink/comms_settings.h"
#include "devicelink/connection.h"
#include "devicelink/link_state.h"
#include "ioconfig/editor/io_config_dlg.h"
#include "ioconfig/editor/io_config_ids.h"
#include "platform/profile.h"
#include "sysdef/activated_system.h"
#include "sysdef/automation.h"
#include "sysdef/system_compiler.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/ioconfig/editor/systems_list_rows.h"
#include "tests/ioconfig/editor/tool_session.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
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
  platform::Profile profile(folder.Path() + "/Corvane.ini");
  platform::SetAppProfile(&profile);
  profile.WriteString("Comms", "System", "TavixV3");
  profile.WriteString("Comms", "Device", "Host unit");
  profile.WriteInt("Radio", "Compliance", 0);
  devicelink::ResetLinkState();
  app::Shell() = app::ShellState{};
  devicelink::Comms() = devicelink::CommsSettings{};
  app::Shell().programFolder = folder.Path();
  std::string layout;
  std::string routeFile;
  {
    app::CorvaneDlg main;
    ASSERT_TRUE(main.Create());
    main.ShowWindow(true);
    script.ExpectDialog("Loading Systems", [](ui::Dialog&) {});
    script.ExpectDialog("TavixIOConfig", [&](ui::Dialog& window) {
      auto& d = static_cast<IoConfigDlg&>(window);
      d.FireTimer(d.PollTimer());
      script.ExpectDialog("Loading System", [](ui::Dialog&) {});
      ASSERT_TRUE(ui::user::ClickRow(d, ioconfig::kSystemsList, editortest::RowOf(d, "Creek")));
      ASSERT_TRUE(ui::user::Click(d, ioconfig::kEditButton));
      ASSERT_TRUE(ui::user::SelectTab(d, ioconfig::kViewTabs, d.Tabs().route));
      EXPECT_EQ(d.Item(ioconfig::kEditButton).GetText(), "Export");
      ASSERT_TRUE(ui::user::Click(d, ioconfig::kEditButton));
      layout = testsupport::ReadFileText(folder.Path() + "/Creek_route.txt");
      routeFile = testsupport::ReadFileText(folder.Path() + "/Creek_route.rte");
      for (int i = 0; i < 4 && d.IsWindowVisible(); ++i) {
        if (!ui::user::Click(d, ioconfig::kExitButton)) break;
      }
      if (d.IsWindowVisible()) d.EndDialog(ui::IDCANCEL);
    });
    script.ExpectBox("Please activate or create an tavix system.", ui::IDOK);
    ASSERT_TRUE(ui::user::Click(main, app::kEditSystemsId));
    main.DestroyWindow();
  }
  devicelink::CommsClosePort();
  platform::SetAppProfile(nullptr);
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

}  // namespace
