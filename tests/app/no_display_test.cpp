// The run command on a machine without a display: the program says so in
// plain words, with the way to run it offscreen, and ends with an error code
// instead of the toolkit's abort that suggests reinstalling.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/process.h"
#include "tests/support/temp_folder.h"
#include "ui/application.h"

namespace {

TEST(CorvaneProgram, WithoutADisplaySaysSoAndHowToRunOffscreen) {
  testsupport::TempFolder temp;
  const char* bin = std::getenv("CORVANE_BIN_DIR");
  platform::SpawnOptions options;
  options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "CORVANE_UI_SCRIPT"};
  options.setEnv = {{"CORVANE_HOME", temp.File("home")}, {"CORVANE_PROFILE", temp.File("Corvane.ini")}};
  const platform::RunResult r =
      platform::RunProcess({std::string(bin && *bin ? bin : CORVANE_BUILT_BIN_DIR) + "/Corvane"}, "", 20000, options);
  ASSERT_EQ(r.startError, 0);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, ui::kExitNoDisplay) << r.err;
  EXPECT_NE(r.err.find("Corvane: no display was found (DISPLAY is not set)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("QT_QPA_PLATFORM=offscreen Corvane"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("einstall"), std::string::npos) << r.err;
}

}  // namespace
