// The main dialog's launch of the configuration tool: the activated system
// is what the tool is asked for, and what the user chose comes back.
#include <gtest/gtest.h>

#include "app/feature_launcher.h"
#include "ioconfig/editor/io_config_dlg.h"
#include "ioconfig/editor/io_config_ids.h"
#include "platform/paths.h"
#include "sysdef/activated_system.h"
#include "sysdef/automation.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"

namespace {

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

}  // namespace
