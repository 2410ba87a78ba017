// The two-wire host's monitors as a new user reaches them: the program
// started as the run command starts it, a simulated two-wire host on its
// port, a UI script that configures the connection ("Two-wire System",
// "Host unit"), connects, opens "&Monitor" (test mode, a row's output menu,
// both widths) and then "&Voltages" (a started and stopped output test).
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/profile.h"
#include "tests/app/main_program_fixture.h"
#include "tests/app/scripted_program.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_two_wire_host.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

TEST(CorvaneProgram, TheTwoWireMonitorAndVoltageMonitorAsANewUserMeetsThem) {
  testsupport::SimTwoWireHost host;
  host.SetVersion("v1.50");
  host.SetCycle(40);
  host.SetControlWord("mbs");  // Modbus: no mapping tables to read
  testsupport::SimTwoWireHost::Rtu on;
  on.online = true;
  host.SetRtu(2, on);
  host.SetRtu(5, on);
  host.SetCaptured(5, true);
  host.SetCaptured(9, true);
  testsupport::SimUnit unit(
      testsupport::SimDialect::TwoWireHost().With(testsupport::TwoWireHostIdentRules("v1.50", "mbs")).With(host.Rules()));

  testsupport::TempFolder temp;
  const ScriptedProgram program = ProgramInFolder(temp, unit.Path());
  {
    platform::Profile profile(program.profile);
    profile.WriteInt("Radio", "Compliance", 0);
    profile.WriteInt("Comms", "advanced", 1);  // "C&apture" and ">>"
  }
  // "&Monitor" and "&Voltages" are the first and the last role button.
  platform::WriteFileAtomic(
      program.scriptFile,
      "dialog Corvane ( => click 3021; click 3022; click 3028; click 3023; click 1\n"
      "dialog Connect a Device => click 3189; click 3180; choose 4444 " + UnitPortItem(program.unitPath) + "; click 1\n"
      "dialog Connecting => wait 0\n"
      "dialog Two-wire Monitor => until 3924 3; shot 0 program_2wire_monitor; click 3501; rclick 3489 1; wait 2500; "
      "click 3529; wait 300; shot 0 program_2wire_monitor_narrow; click 3486\n"
      "menu Out1 => Out1 On\n"
      "dialog Two-wire Voltage Monitor => until 3668 &Test Out; until 3627 140; shot 0 program_2wire_voltages; "
      "click 3668; wait 2500; "
      "click 3668; wait 1500; click 1\n");
  const platform::RunResult result = RunScriptedProgram(program, 90000);
  const std::string log = testsupport::ReadFileText(program.home + "/corvane_debug.txt");
  ASSERT_EQ(result.startError, 0);
  EXPECT_FALSE(result.timedOut) << "the program hung";
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err.find("UI script:"), std::string::npos) << result.err;
  EXPECT_NE(log.find("Dialog Monitor2WireDlg"), std::string::npos);
  EXPECT_NE(log.find("Dialog Voltages2WireDlg"), std::string::npos);
  // Row 1 is unit 5 (rows in id order: 2, 5, 9).
  EXPECT_EQ(unit.CountCommand("w2s do 5,1 = 1"), 1);
  EXPECT_GE(unit.CountCommand("w2s ctrl = test"), 1);
  EXPECT_GE(unit.CountCommand("show adcstats"), 1);  // the peak of 140 was shown
  // How far the output test got before "Stop Test" depends on the machine;
  // whatever it held, it released.
  EXPECT_LE(unit.CountCommand("man hold = 1"), 1);
  EXPECT_EQ(unit.CountCommand("man hold = 0"), unit.CountCommand("man hold = 1"));
  for (const char* shot : {"program_2wire_monitor", "program_2wire_monitor_narrow", "program_2wire_voltages"})
    EXPECT_TRUE(platform::FileExists(program.shots + "/" + shot + ".png")) << shot;
}

}  // namespace
}  // namespace app
