// The route table as a new user reaches it: the program started as the run
// command starts it, a simulated base radio on its port, and a UI script
// that configures the connection, connects, opens "Load &Route Table",
// loads a layout and programs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/sim_base_radio.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_unit.h"
#include "tests/support/temp_folder.h"

namespace routedlg {
namespace {

TEST(CorvaneProgram, ABaseRadioIsProgrammedFromTheMainDialog) {
  testsupport::TempFolder temp;
  testsupport::SimUnit unit(testsupport::SimDialect::Radio()
                                .With(testsupport::RadioIdentRules("Version: v2.60 b2051 Base (12 May 2019)"))
                                .With(testsupport::BaseRadioRules()));
  const std::string layout = temp.File("Riverside_route.txt");
  std::filesystem::copy_file(std::string(ROUTE_TEST_DATA) + "/layouts/nine_units.txt", layout);
  const std::string home = temp.File("home");
  const std::string shots = temp.File("shots");
  platform::CreateFolder(home);
  platform::CreateFolder(shots);
  platform::WriteFileAtomic(home + "/TavixIOUser.TVX", "");
  {
    platform::Profile profile(temp.File("Corvane.ini"));
    profile.WriteInt("Radio", "Compliance", 0);
  }
  platform::WriteFileAtomic(temp.File("script.txt"),
                            "dialog Corvane ( => click 3021; click 3022; click 3006; click 1\n"
                            "dialog Connect a Device => click 3183; click 3186; choose 4444 com7; click 1\n"
                            "dialog Connecting => wait 0\n"
                            "box No system has been activated => OK\n"
                            "dialog Route Table => click 3927; click 3184; shot 0 route_table; click 1\n"
                            "file Open => " + layout + "\n"
                            "dialog Programming Route Table => wait 0\n"
                            "box Route data programmed successfully => OK\n");
  const char* bin = std::getenv("CORVANE_BIN_DIR");
  platform::SpawnOptions options;
  options.setEnv = {{"CORVANE_HOME", home},
                    {"CORVANE_PROFILE", temp.File("Corvane.ini")},
                    {"CORVANE_UI_SCRIPT", temp.File("script.txt")},
                    {"CORVANE_PORTS", "7=" + unit.Path()},
                    {"CORVANE_SCREENSHOT_DIR", shots},
                    {"QT_QPA_PLATFORM", "offscreen"}};
  const platform::RunResult run = platform::RunProcess(
      {std::string(bin && *bin ? bin : CORVANE_BUILT_BIN_DIR) + "/Corvane"}, "", 90000, options);
  const std::string log = testsupport::ReadFileText(home + "/corvane_debug.txt");
  ASSERT_EQ(run.startError, 0);
  EXPECT_FALSE(run.timedOut) << "the program hung";
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("UI script:"), std::string::npos) << run.err;
  EXPECT_NE(log.find("Dialog CRouteTableDlg"), std::string::npos) << log;
  EXPECT_EQ(unit.CountCommand("clear units"), 1);
  EXPECT_EQ(unit.CountCommand("add unit 9 7420"), 1);
  EXPECT_EQ(unit.CountCommand("cycle 4"), 1);
  ASSERT_TRUE(platform::FileExists(shots + "/route_table.png"));
  // A copy for a person to look at, beside the other screenshots.
  const std::string keep = std::string(CORVANE_BUILT_BIN_DIR) + "/screenshots";
  platform::CreateFolder(keep);
  platform::WriteFileAtomic(keep + "/program_route_table.png", testsupport::ReadFileText(shots + "/route_table.png"));
}

}  // namespace
}  // namespace routedlg
