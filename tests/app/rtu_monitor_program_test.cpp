// The two-wire RTU monitors as a new user reaches them: the program started
// as the run command starts it, a simulated RTU on its port, a UI script that
// picks "Two-wire System" and "RTU", connects and presses "&Monitor".
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "tests/app/scripted_program.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/sim_rtu_monitor.h"

namespace app {
namespace {

// "Two-wire System", "RTU", "Co&nnect", then "&Monitor".
UnitWalkRun RunMonitorWalk(testsupport::SimRtuMonitor& rtu, const std::string& dialogLine) {
  return RunUnitWalk(rtu.Unit().Path(), UnitWalk{3189, 3186, 3020, dialogLine});
}

TEST(CorvaneProgram, AnRtuX8OpensItsOwnMonitor) {
  testsupport::SimRtuMonitor rtu(testsupport::TwoWireRtuIdentRules("IDa:10,0,0311,862000777,3F/03,00"));
  ASSERT_TRUE(rtu.Unit().Ok());
  rtu.SetX8Lines("StO:123,120,0,99,7 0304,0,FFFF,FDFF", "StI:0102,0304,0506,0708,0,0,0,0");
  const UnitWalkRun run =
      RunMonitorWalk(rtu, "dialog Monitor Two-wire RTUx8 => wait 1500; shot 0 program_rtu_x8_monitor; click 1");
  ExpectWalkReached(run, "Monitor2WRTUX8Dlg");
  EXPECT_GE(rtu.Unit().CountCommand("status"), 1) << "the monitor polled";
  EXPECT_TRUE(platform::FileExists(run.shots + "/program_rtu_x8_monitor.png"));
}

TEST(CorvaneProgram, APlainRtuOpensThePlainMonitor) {
  testsupport::SimRtuMonitor rtu(testsupport::TwoWireRtuIdentRules("ID:5,18,0160,733000042"));
  ASSERT_TRUE(rtu.Unit().Ok());
  rtu.SetStatusLine("St=525,500,0,0A1F,10,0C");
  const UnitWalkRun run =
      RunMonitorWalk(rtu, "dialog Monitor Two-wire RTU => wait 1500; shot 0 program_rtu_monitor; click 1");
  ExpectWalkReached(run, "Monitor2WRTUDlg");
  EXPECT_GE(rtu.Unit().CountCommand("status 0"), 1);
  EXPECT_TRUE(platform::FileExists(run.shots + "/program_rtu_monitor.png"));
}

}  // namespace
}  // namespace app
