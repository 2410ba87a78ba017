// Unit dialogs as a new user reaches them: the program started as the run
// command starts it, a simulated unit on its port, a UI script that picks
// the system and device, connects and presses the unit's button.
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "tests/app/scripted_program.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_unit.h"

namespace app {
namespace {

// "Two-wire System", "RTU", then "&Setup RTU Configuration", which
// identifies the unit and reads its outputs.
TEST(CorvaneProgram, TheTwoWireRtuSetupOpensFromTheMainDialog) {
  testsupport::SimUnit unit(testsupport::SimDialect::TwoWireRtu().With(
      testsupport::TwoWireRtuSetupRules("IDa:10,0,0311,862000777,3F/0F,00", false, "cfg\r\nSt Cfg:3,FEFF\r\n")));
  ASSERT_TRUE(unit.Ok());
  const UnitWalkRun run = RunUnitWalk(
      unit.Path(), UnitWalk{3189, 3186, 3028, "dialog Setup Two-wire RTUx8 => wait 200; shot 0 program_rtu_setup; click 2"});
  ExpectWalkReached(run, "Setup2WRTUDlg");
  EXPECT_TRUE(unit.WaitForCommand("cfg", 1000)) << "the dialog read the outputs' detection";
  EXPECT_TRUE(platform::FileExists(run.shots + "/program_rtu_setup.png"));
}

// A Kestrum unit (the program started with "-sol"), then "&Battery Check".
TEST(CorvaneProgram, TheBatteryCheckOfAKestrumUnit) {
  testsupport::SimUnit unit(testsupport::SimDialect::Host().With(testsupport::KestrumIdentRules("v2.10")));
  ASSERT_TRUE(unit.Ok());
  unit.Add("batt", "Batt C=87\r\nUnit=3: C=55\r\nok\r\n");
  const UnitWalkRun run = RunUnitWalk(unit.Path(), UnitWalk{3204, 3180, 3023,
                                                            "dialog Synchronise date/time => click 2\n"
                                                            "dialog Battery Charge % => shot 0 program_battery_charge; click 1",
                                                            {"-sol"}});
  ExpectWalkReached(run, "BattChgDlg");
  EXPECT_TRUE(unit.WaitForCommand("batt", 1000));
  EXPECT_TRUE(platform::FileExists(run.shots + "/program_battery_charge.png"));
}

}  // namespace
}  // namespace app
