// The About box shows the program's icon, drawn at build time, in a static
// picture that still switches the comms debug console, and the program's
// windows carry the same icon.
#include <gtest/gtest.h>

#include "app/about_dlg.h"
#include "devicelink/debug/debug_log.h"
#include "resources/icons/icons.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/application.h"
#include "ui/user_input.h"

namespace {

TEST(AboutBox, ShowsTheProgramIconWhichSwitchesTheDebugConsole) {
  ASSERT_TRUE(ui::Application::SetWindowIcon(ui::Image(resources::ProgramIconPng(64))));
  EXPECT_FALSE(ui::Application::SetWindowIcon(ui::Image("no picture")));
  app::AboutDlg about;
  ASSERT_TRUE(about.Create());
  EXPECT_TRUE(about.HasWindowIcon());
  ui::PictureCtrl icon = about.Picture(app::kAboutIconId);
  ASSERT_TRUE(icon.IsValid());
  EXPECT_TRUE(icon.HasImage());
  EXPECT_EQ(icon.GetText(), "") << "no \"i\" caption any more";

  const bool before = devicelink::ConsoleEnabled();
  ASSERT_TRUE(ui::user::Click(about, app::kAboutIconId));
  EXPECT_NE(devicelink::ConsoleEnabled(), before);
  ASSERT_TRUE(ui::user::Click(about, app::kAboutIconId));
  EXPECT_EQ(devicelink::ConsoleEnabled(), before);
  testsupport::CheckReadableScreenshot(about, "about_icon");
}

}  // namespace
