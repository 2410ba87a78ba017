// "Con&figure Controller" and "&Playback" open the dialog of the control
// mode; the playback-setup flag is set only while "&Playback" has it open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/corvane_dlg.h"
#include "devicelink/connection.h"
#include "platform/profile.h"
#include "sysdef/control_mode.h"
#include "tests/app/main_program_fixture.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"

namespace {

using namespace app;

// Control id of the main dialog's "&Playback" button, clicked directly by id.
constexpr int kPlaybackButton = 3009;
// Control id of the main dialog's "Con&figure Controller" button.
constexpr int kControllerButton = 3020;

// In parallel mode both buttons open the same mapping designer, and only the "&Playback" click has
// the flag set while it is open; IVC Pro mode opens its own dialog instead.
TEST_F(MainProgram, ParallelControllerOpensTheMappingDesignerAndPlaybackSetsItsFlag) {
  Settle();
  profile_->WriteString("Comms", "System", "TavixV1");
  profile_->WriteString("Comms", "Device", "Host unit");
  CorvaneDlg dlg;
  ASSERT_TRUE(dlg.Create());
  dlg.ShowWindow(true);
  sysdef::SetControlMode(sysdef::kControlParallel);
  std::vector<std::string> seen;
  // The flag is read while the dialog is open, before EndDialog closes it, so each entry shows the
  // flag's state during that dialog.
  auto record = [&](ui::Dialog& d) {
    seen.push_back(d.GetCaption() + (sysdef::ControlModes().playbackSetupFlag.load() ? " playback" : ""));
    d.EndDialog(ui::IDOK);
  };
  // One box for the whole test: after Yes the offline choice holds for the later clicks and is
  // only cleared at the end.
  ui_.ExpectBox("You are currently not connected to a unit.\nDo you want to work Offline?", platform::kIdYes);
  ui_.ExpectDialog("TavixIVCDlg", record);
  ASSERT_TRUE(ui::user::Click(dlg, kControllerButton));
  ui_.ExpectDialog("TavixIVCDlg", record);
  ASSERT_TRUE(ui::user::Click(dlg, kPlaybackButton));
  EXPECT_EQ(seen, (std::vector<std::string>{"TavixIVCDlg", "TavixIVCDlg playback"}));
  // The flag is cleared once the "&Playback" dialog has closed.
  EXPECT_FALSE(sysdef::ControlModes().playbackSetupFlag.load());

  sysdef::SetControlMode(sysdef::kControlIvcPro);
  ui_.ExpectDialog("IVC64Dlg", record);
  ASSERT_TRUE(ui::user::Click(dlg, kControllerButton));
  EXPECT_EQ(seen.back(), "IVC64Dlg");
  // Control mode and offline choice are process-wide, so they are reset for the tests that follow.
  devicelink::SetWorkOffline(false);
  sysdef::SetControlMode(sysdef::kControlNone);
}

}  // namespace
