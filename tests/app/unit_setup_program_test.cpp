// Unit dialogs as a new user reaches them: the program started as the run
// command starts it, a simulated unit on its port, a UI script that picks
// the system and device, connects and presses the unit's button.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "tests/app/scripted_program.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_unit.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

struct UnitRun {
  platform::RunResult result;
  std::string log;
  std::string shots;
};

// Picks family and device in "Connect a Device", connects, presses the
// role button, and answers the dialog with `dialogLine`.
UnitRun RunUnitScript(testsupport::SimUnit& unit, int family, int device, int roleButton,
                      const std::string& dialogLine, std::vector<std::string> arguments = {}) {
  testsupport::TempFolder temp;
  ScriptedProgram program = ProgramInFolder(temp, unit.Path());
  program.arguments = std::move(arguments);
  platform::WriteFileAtomic(program.scriptFile,
                            "dialog Corvane ( => click 3021; click 3022; click " + std::to_string(roleButton) +
                                "; click 1\n"
                                "dialog Connect a Device => click " +
                                std::to_string(family) + "; click " + std::to_string(device) +
                                "; choose 4444 com7; click 1\n"
                                "dialog Connecting => wait 0\n"
                                "box No system has been activated => OK\n" +
                                dialogLine + "\n");
  UnitRun run;
  run.result = RunScriptedProgram(program, 60000);
  run.log = testsupport::ReadFileText(program.home + "/corvane_debug.txt");
  run.shots = program.shots;
  return run;
}

void ExpectCleanRun(const UnitRun& run, const std::string& dialog) {
  ASSERT_EQ(run.result.startError, 0);
  EXPECT_FALSE(run.result.timedOut) << "the program hung";
  EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
  EXPECT_EQ(run.result.err.find("UI script:"), std::string::npos) << run.result.err;
  EXPECT_NE(run.log.find("Dialog " + dialog), std::string::npos) << run.log;
}

// "Two-wire System", "RTU", then "&Setup RTU Configuration", which
// identifies the unit and reads its outputs.
TEST(CorvaneProgram, TheTwoWireRtuSetupOpensFromTheMainDialog) {
  testsupport::SimUnit unit(testsupport::SimDialect::TwoWireRtu().With(
      testsupport::TwoWireRtuSetupRules("IDa:10,0,0311,862000777,3F/0F,00", false, "cfg\r\nSt Cfg:3,FEFF\r\n")));
  ASSERT_TRUE(unit.Ok());
  const UnitRun run = RunUnitScript(unit, 3189, 3186, 3028,
                                    "dialog Setup Two-wire RTUx8 => wait 200; shot 0 program_rtu_setup; click 2");
  ExpectCleanRun(run, "Setup2WRTUDlg");
  EXPECT_TRUE(unit.WaitForCommand("cfg", 1000)) << "the dialog read the outputs' detection";
  EXPECT_TRUE(platform::FileExists(run.shots + "/program_rtu_setup.png"));
}

// A Kestrum unit (the program started with "-sol"), then "&Battery Check".
TEST(CorvaneProgram, TheBatteryCheckOfAKestrumUnit) {
  testsupport::SimUnit unit(testsupport::SimDialect::Host().With(testsupport::KestrumIdentRules("v2.10")));
  ASSERT_TRUE(unit.Ok());
  unit.Add("batt", "Batt C=87\r\nUnit=3: C=55\r\nok\r\n");
  const UnitRun run = RunUnitScript(unit, 3204, 3180, 3023,
                                    "dialog Synchronise date/time => click 2\n"
                                    "dialog Battery Charge % => shot 0 program_battery_charge; click 1",
                                    {"-sol"});
  ExpectCleanRun(run, "BattChgDlg");
  EXPECT_TRUE(unit.WaitForCommand("batt", 1000));
  EXPECT_TRUE(platform::FileExists(run.shots + "/program_battery_charge.png"));
}

}  // namespace
}  // namespace app
