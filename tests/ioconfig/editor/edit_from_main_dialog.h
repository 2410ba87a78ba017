#pragma once
// The editor as a user reaches a system in it: the program's main dialog on
// a test's program folder (a Host v3 profile, compliance answered), "Edit
// Systems in Corvane", the system chosen in the list and "Edit System".
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/corvane_dlg.h"
#include "app/shell_state.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/link/link_state.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "platform/profile.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/ioconfig/editor/systems_list_rows.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"

namespace editortest {

// `inWindow` runs with the system open for editing; a window it leaves open
// is closed with Cancel, and the main dialog goes with it.
inline void EditFromMainDialog(ProgramFolder& folder, testsupport::ScriptedUi& script, const std::string& system,
                               const std::function<void(ioconfig::IoConfigDlg&)>& inWindow) {
  platform::Profile profile(folder.Path() + "/Corvane.ini");
  platform::SetAppProfile(&profile);
  profile.WriteString("Comms", "System", "TavixV3");
  profile.WriteString("Comms", "Device", "Host unit");
  profile.WriteInt("Radio", "Compliance", 0);
  devicelink::ResetLinkState();
  app::Shell() = app::ShellState{};
  devicelink::Comms() = devicelink::CommsSettings{};
  app::Shell().programFolder = folder.Path();
  {
    app::CorvaneDlg main;
    ASSERT_TRUE(main.Create());
    main.ShowWindow(true);
    script.ExpectDialog("Loading Systems", [](ui::Dialog&) {});
    script.ExpectDialog("TavixIOConfig", [&](ui::Dialog& window) {
      auto& d = static_cast<ioconfig::IoConfigDlg&>(window);
      d.FireTimer(d.PollTimer());
      script.ExpectDialog("Loading System", [](ui::Dialog&) {});
      ASSERT_TRUE(ui::user::ClickRow(d, ioconfig::kSystemsList, RowOf(d, system)));
      ASSERT_TRUE(ui::user::Click(d, ioconfig::kEditButton));
      inWindow(d);
      if (d.IsWindowVisible()) d.EndDialog(ui::IDCANCEL);
    });
    script.ExpectBox("Please activate or create an tavix system.", ui::IDOK);
    ASSERT_TRUE(main.Item(app::kEditSystemsId).IsVisible());
    ASSERT_TRUE(ui::user::Click(main, app::kEditSystemsId));
    main.DestroyWindow();
  }
  devicelink::CommsClosePort();
  platform::SetAppProfile(nullptr);
}

}  // namespace editortest
