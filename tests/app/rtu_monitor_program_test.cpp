// The two-wire RTU monitors as a new user reaches them: the program started
// as the run command starts it, a simulated RTU on its port, a UI script that
// picks "Two-wire System" and "RTU", connects and presses "&Monitor".
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "tests/app/scripted_program.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/sim_rtu_monitor.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

struct MonitorRun {
  platform::RunResult result;
  std::string log;
  std::string shots;
};

MonitorRun RunMonitorScript(testsupport::SimRtuMonitor& rtu, const std::string& dialogLine) {
  testsupport::TempFolder temp;
  ScriptedProgram program = ProgramInFolder(temp, rtu.Unit().Path());
  platform::WriteFileAtomic(program.scriptFile,
                            "dialog Corvane ( => click 3021; click 3022; click 3020; click 1\n"
                            "dialog Connect a Device => click 3189; click 3186; choose 4444 com7; click 1\n"
                            "dialog Connecting => wait 0\n"
                            "box No system has been activated => OK\n" +
                                dialogLine + "\n");
  MonitorRun run;
  run.result = RunScriptedProgram(program, 60000);
  run.log = testsupport::ReadFileText(program.home + "/corvane_debug.txt");
  run.shots = program.shots;
  return run;
}

void ExpectMonitorRan(const MonitorRun& run, const std::string& dialog) {
  ASSERT_EQ(run.result.startError, 0);
  EXPECT_FALSE(run.result.timedOut) << "the program hung";
  EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
  EXPECT_EQ(run.result.err.find("UI script:"), std::string::npos) << run.result.err;
  EXPECT_NE(run.log.find("Dialog " + dialog), std::string::npos) << run.log;
}

TEST(CorvaneProgram, AnRtuX8OpensItsOwnMonitor) {
  testsupport::SimRtuMonitor rtu(testsupport::TwoWireRtuIdentRules("IDa:10,0,0311,862000777,3F/03,00"));
  ASSERT_TRUE(rtu.Unit().Ok());
  rtu.SetX8Lines("StO:123,120,0,99,7 0304,0,FFFF,FDFF", "StI:0102,0304,0506,0708,0,0,0,0");
  const MonitorRun run =
      RunMonitorScript(rtu, "dialog Monitor Two-wire RTUx8 => wait 1500; shot 0 program_rtu_x8_monitor; click 1");
  ExpectMonitorRan(run, "Monitor2WRTUX8Dlg");
  EXPECT_GE(rtu.Unit().CountCommand("status"), 1) << "the monitor polled";
  EXPECT_TRUE(platform::FileExists(run.shots + "/program_rtu_x8_monitor.png"));
}

TEST(CorvaneProgram, APlainRtuOpensThePlainMonitor) {
  testsupport::SimRtuMonitor rtu(testsupport::TwoWireRtuIdentRules("ID:5,18,0160,733000042"));
  ASSERT_TRUE(rtu.Unit().Ok());
  rtu.SetStatusLine("St=525,500,0,0A1F,10,0C");
  const MonitorRun run =
      RunMonitorScript(rtu, "dialog Monitor Two-wire RTU => wait 1500; shot 0 program_rtu_monitor; click 1");
  ExpectMonitorRan(run, "Monitor2WRTUDlg");
  EXPECT_GE(rtu.Unit().CountCommand("status 0"), 1);
  EXPECT_TRUE(platform::FileExists(run.shots + "/program_rtu_monitor.png"));
}

}  // namespace
}  // namespace app
