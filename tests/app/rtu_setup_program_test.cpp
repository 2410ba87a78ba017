// The two-wire RTU setup as a new user reaches it: the program started as
// the run command starts it, a simulated RTUx8 on its port, a UI script
// that picks "Two-wire System" and "RTU", connects, and opens "&Setup RTU
// Configuration", which identifies the unit and reads its outputs.
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "tests/app/scripted_program.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_unit.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

TEST(CorvaneProgram, TheTwoWireRtuSetupOpensFromTheMainDialog) {
  testsupport::SimUnit unit(testsupport::SimDialect::TwoWireRtu().With(
      testsupport::TwoWireRtuSetupRules("IDa:10,0,0311,862000777,3F/0F,00", false, "cfg\r\nSt Cfg:3,FEFF\r\n")));
  ASSERT_TRUE(unit.Ok());
  testsupport::TempFolder temp;
  ScriptedProgram program;
  program.home = temp.File("home");
  program.profile = temp.File("Corvane.ini");
  program.scriptFile = temp.File("script.txt");
  program.unitPath = unit.Path();
  program.shots = std::string(CORVANE_BUILT_BIN_DIR) + "/screenshots";
  platform::CreateFolder(program.home);
  platform::CreateFolder(program.shots);
  platform::WriteFileAtomic(program.home + "/TavixIOUser.TVX", "");
  // "Two-wire System", "RTU", "Co&nnect", then the first role button.
  platform::WriteFileAtomic(program.scriptFile,
                            "dialog Corvane ( => click 3021; click 3022; click 3028; click 1\n"
                            "dialog Connect a Device => click 3189; click 3186; choose 4444 com7; click 1\n"
                            "dialog Connecting => wait 0\n"
                            "box No system has been activated => OK\n"
                            "dialog Setup Two-wire RTUx8 => wait 200; shot 0 program_rtu_setup; click 2\n");
  const platform::RunResult result = RunScriptedProgram(program, 60000);
  ASSERT_EQ(result.startError, 0);
  EXPECT_FALSE(result.timedOut) << "the program hung";
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err.find("UI script:"), std::string::npos) << result.err;
  const std::string log = testsupport::ReadFileText(program.home + "/corvane_debug.txt");
  EXPECT_NE(log.find("Dialog Setup2WRTUDlg"), std::string::npos) << log;
  EXPECT_TRUE(unit.WaitForCommand("cfg", 1000)) << "the dialog read the outputs' detection";
  EXPECT_TRUE(platform::FileExists(program.shots + "/program_rtu_setup.png"));
}

}  // namespace
}  // namespace app
