// The radio unit monitor and the surveyor monitor as a new user reaches
// them: the program started as the run command starts it, a simulated unit
// on its port, a UI script that configures the connection, connects, opens
// "&Monitor", looks at each tab (a screenshot of each) and closes it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/profile.h"
#include "tests/app/scripted_program.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/monitor_radio_rules.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_unit.h"

namespace app {
namespace {

// "Tavix System v3", the device, "Co&nnect", then "&Monitor" (the fifth
// role button), with the radio compliance check off.
UnitWalkRun RunMonitorWalk(testsupport::SimUnit& unit, int device, const std::string& monitorLines) {
  UnitWalk walk{3183, device, 3020, monitorLines};
  walk.prepare = [](const ScriptedProgram& program) {
    platform::Profile profile(program.profile);
    profile.WriteInt("Radio", "Compliance", 0);
  };
  walk.timeoutMs = 90000;
  return RunUnitWalk(unit.Path(), walk);
}

TEST(CorvaneProgram, TheMonitorOfARemoteAndOfABaseShowsEachTab) {
  struct Case {
    const char* name;
    const char* version;
    int tabs;
  };
  for (const Case& c : {Case{"remote", "Version: v3.12.5 b2051 Remote (12 May 2019)", 2},
                        Case{"base", "Version: v3.12.5 b2051 Base (12 May 2019)", 4}}) {
    SCOPED_TRACE(c.name);
    auto radio = std::make_shared<testsupport::SimMonitorRadio>();
    // Slot 0 is the radio's own board: identification asks for it too.
    radio->cards[0] = "7530000000001111";
    radio->cards[2] = "7530000000001234";
    radio->dins = {"Din2.1 = 1.4 (2048)"};
    radio->douts = {"Dout2.1 = 0 (0100)"};
    if (c.tabs == 4) {
      radio->kind = testsupport::SimMonitorRadio::Kind::Base;
      radio->units = {{1, "7530000000000101"}, {2, "8480000000000102"}};
      radio->routeRows = {"00 < M : 01 FF FF FF FF FF FF FF"};
    }
    testsupport::SimUnit unit(testsupport::SimDialect::Radio()
                                  .With(testsupport::RadioIdentRules(c.version))
                                  .With(testsupport::MonitorRadioRules(radio)));
    std::string lines = "dialog Tavix Radio Monitor => wait 1000";
    for (int t = 0; t < c.tabs; ++t)
      lines += "; tab 4049 " + std::to_string(t) + "; wait 300; shot 0 program_radio_monitor_" + c.name + "_" +
               std::to_string(t);
    const UnitWalkRun run = RunMonitorWalk(unit, 3186, lines + "; click 2");
    ExpectWalkReached(run, "CMonitorRadioDlg");
    // The worker started and reached the window with its loading box. (The
    // script's own steps hold back the worker's calls into the window until
    // they are done, so how far it got by the close varies; the dialog tests
    // of the monitor folder check what it shows.)
    EXPECT_NE(run.log.find("Dialog BusyDlg"), std::string::npos);
    for (int t = 0; t < c.tabs; ++t)
      EXPECT_TRUE(platform::FileExists(run.shots + "/program_radio_monitor_" + c.name + "_" + std::to_string(t) + ".png"));
  }
}

TEST(CorvaneProgram, TheSurveyorMonitorShowsEachTab) {
  auto surveyor = std::make_shared<testsupport::SimMonitorSurveyor>();
  testsupport::SimUnit unit(testsupport::SimDialect::Radio()
                                .With(testsupport::RadioIdentRules(testsupport::kSurveyorVersionLine))
                                .With(testsupport::MonitorSurveyorRules(surveyor)));
  const UnitWalkRun run = RunMonitorWalk(
      unit, 3202,
      "dialog Monitor Tavix Surveyor => wait 1200; click 4162; wait 1500; shot 0 program_surveyor_rssi; "
      "tab 4049 1; wait 300; shot 0 program_surveyor_interference; "
      "tab 4049 2; click 3503; wait 1500; shot 0 program_surveyor_quality; click 2");
  ExpectWalkReached(run, "MonitorSurveyorDlg");
  // Connected as the surveyor it is, and still connected when the monitor
  // measured: no refusal, no lost link.
  EXPECT_EQ(run.result.err.find("CONNECTION ERROR"), std::string::npos) << run.result.err;
  EXPECT_EQ(run.log.find("CONNECTION ERROR"), std::string::npos) << run.log;
  EXPECT_FALSE(unit.LineDropped());
  EXPECT_GE(unit.CountCommand("rssi"), 1);
  EXPECT_EQ(unit.CountCommand("ber test 20"), 1);
  EXPECT_TRUE(platform::FileExists(run.shots + "/program_surveyor_quality.png"));
}

}  // namespace
}  // namespace app
