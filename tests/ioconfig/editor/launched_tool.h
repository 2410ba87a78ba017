#pragma once
// The tool as the program launches it (the main dialog's "Edit Systems in
// Corvane"), for tests that reach the editor as a user would.
#include <functional>

#include "app/feature_launcher.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "sysdef/state/activated_system.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"

namespace editortest {

// Opens the tool with "Creek" as the activated system; `inWindow` runs once
// the window is open, then the tool is left with Exit (forced closed when
// Exit keeps it open), declining the reload question, nothing saved.
inline void LaunchTool(testsupport::ScriptedUi& script, const std::function<void(ioconfig::IoConfigDlg&)>& inWindow) {
  sysdef::ResetEditTargets();
  sysdef::Activated().name = "Creek";
  sysdef::Activated().version = "19990101_000000";
  script.ExpectDialog("Loading Systems", [](ui::Dialog&) {});
  script.ExpectDialog("TavixIOConfig", [&](ui::Dialog& window) {
    auto& d = static_cast<ioconfig::IoConfigDlg&>(window);
    d.FireTimer(d.PollTimer());
    inWindow(d);
    for (int i = 0; i < 4 && d.IsWindowVisible(); ++i) {
      if (!ui::user::Click(d, ioconfig::kExitButton)) break;
    }
    if (d.IsWindowVisible()) d.EndDialog(ui::IDCANCEL);
  });
  script.ExpectBox("Re-load Modified System?", ui::IDNO);
  app::LaunchIoConfigTool(nullptr, 0);
}

}  // namespace editortest
