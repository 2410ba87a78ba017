// The route table as a new user reaches it: the program started as the run
// command starts it, a simulated base radio (or a Host v3 with its base) on
// its port, and a UI script that configures the connection, connects, opens
// "Load &Route Table" (or "&Route Table"), loads a layout and programs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/sim_base_radio.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_host_v3_base.h"
#include "tests/support/simunit/sim_host_v3_monitor.h"
#include "tests/support/simunit/sim_unit.h"
#include "tests/support/temp_folder.h"

namespace routedlg {
namespace {

std::string BuiltBin() {
  const char* bin = std::getenv("CORVANE_BIN_DIR");
  return bin && *bin ? bin : CORVANE_BUILT_BIN_DIR;
}

// A copy for a person to look at, beside the other screenshots.
void KeepShot(const std::string& shot, const std::string& name) {
  const std::string keep = std::string(CORVANE_BUILT_BIN_DIR) + "/screenshots";
  platform::CreateFolder(keep);
  platform::WriteFileAtomic(keep + "/" + name, testsupport::ReadFileText(shot));
}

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
                            "dialog Connect a Device => click 3183; click 3186; choose 4444 com7 = " + unit.Path() + "; click 1\n"
                            "dialog Connecting => wait 0\n"
                            "box No system has been activated => OK\n"
                            "dialog Route Table => click 3927; click 3184; shot 0 route_table; click 1\n"
                            "file Open => " + layout + "\n"
                            "dialog Programming Route Table => wait 0\n"
                            // The host comes back from its reset and is identified again.
                            "dialog Connecting => wait 0\n"
                            "box Route data programmed successfully => OK\n");
  platform::SpawnOptions options;
  options.setEnv = {{"CORVANE_HOME", home},
                    {"CORVANE_PROFILE", temp.File("Corvane.ini")},
                    {"CORVANE_UI_SCRIPT", temp.File("script.txt")},
                    {"CORVANE_PORTS", "7=" + unit.Path()},
                    {"CORVANE_SCREENSHOT_DIR", shots},
                    {"QT_QPA_PLATFORM", "offscreen"}};
  const platform::RunResult run = platform::RunProcess(
      {BuiltBin() + "/Corvane"}, "", 90000, options);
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
  KeepShot(shots + "/route_table.png", "program_route_table.png");
}

// The same walk through a Host v3: the main dialog identifies the host (and
// again after the base's reset), and the route lines reach its base as
// text tasks.
TEST(CorvaneProgram, ABaseBehindAHostV3IsProgrammedFromTheMainDialog) {
  testsupport::TempFolder temp;
  testsupport::HostIdentity identity;
  identity.checkLine.clear();  // the base's check line is the host's
  testsupport::SimHostV3Monitor host;
  testsupport::SimHostV3Base base(host);
  testsupport::SimUnit unit(testsupport::SimDialect::Host().With(testsupport::RadioHostIdentRules(identity)));
  base.AnswerIdentification(testsupport::RadioHostIdentRules(identity));
  base.SetStates({"0000 0,"});
  host.Attach(unit);
  base.Attach(unit);
  const std::string layout = temp.File("Riverside_route.txt");
  std::filesystem::copy_file(std::string(ROUTE_TEST_DATA) + "/layouts/comments_and_wakeup.txt", layout);
  const std::string home = temp.File("home");
  const std::string shots = temp.File("shots");
  platform::CreateFolder(home);
  platform::CreateFolder(shots);
  platform::WriteFileAtomic(home + "/TavixIOUser.TVX", "");
  platform::WriteFileAtomic(temp.File("script.txt"),
                            "dialog Corvane ( => click 3021; click 3022; click 3025; click 1\n"
                            "dialog Connect a Device => click 3183; click 3180; choose 4444 com7 = " + unit.Path() + "; click 1\n"
                            "dialog Connecting => wait 0\n"
                            "dialog Host has no Capture => end 2\n"
                            "dialog Checking Base => wait 0\n"
                            "dialog Route Table => click 3927; click 3184; shot 0 host_route_table; click 1\n"
                            "file Open => " + layout + "\n"
                            "box #wk only valid => OK\n"
                            "dialog Programming Route Table => wait 0\n"
                            // The host comes back from its reset and is identified again.
                            "dialog Connecting => wait 0\n"
                            "box Route data programmed successfully => OK\n");
  platform::SpawnOptions options;
  options.setEnv = {{"CORVANE_HOME", home},
                    {"CORVANE_PROFILE", temp.File("Corvane.ini")},
                    {"CORVANE_UI_SCRIPT", temp.File("script.txt")},
                    {"CORVANE_PORTS", "7=" + unit.Path()},
                    {"CORVANE_SCREENSHOT_DIR", shots},
                    {"QT_QPA_PLATFORM", "offscreen"}};
  const platform::RunResult run = platform::RunProcess({BuiltBin() + "/Corvane"}, "", 90000, options);
  const std::string log = testsupport::ReadFileText(home + "/corvane_debug.txt");
  ASSERT_EQ(run.startError, 0);
  EXPECT_FALSE(run.timedOut) << "the program hung";
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("UI script:"), std::string::npos) << run.err;
  EXPECT_NE(log.find("Dialog CRouteTableDlg"), std::string::npos) << log;
  std::vector<std::string> tasks;
  for (const auto& task : base.TextTasks()) {
    EXPECT_EQ(task.target, monitor::BaseTargetCode) << task.word;
    tasks.push_back(task.word + "|" + task.argument);
  }
  EXPECT_EQ(tasks, (std::vector<std::string>{"clear units|", "add unit|6 7420", "route unit|28 0", "wakeup|28",
                                             "cycle|8"}))
      << log;
  // Reset, identified again, verified: any other ending is a box the
  // script does not answer.
  EXPECT_EQ(unit.CountCommand("reset now"), 1);
  EXPECT_EQ(unit.CountCommand("show esn"), 2);
  EXPECT_EQ(unit.CountCommand("base poll 3"), 1);
  ASSERT_TRUE(platform::FileExists(shots + "/host_route_table.png"));
  KeepShot(shots + "/host_route_table.png", "program_host_route_table.png");
}

}  // namespace
}  // namespace routedlg
