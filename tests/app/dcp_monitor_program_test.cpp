// The v3 system monitor as a new user reaches it: the program started as the
// run command starts it, a Tavix System v3 host on its port whose system the
// database does not know, and a UI script that configures the connection,
// connects, opens "&Monitor", agrees to limited mode, looks at each tab and
// presses "C&apture", which asks for the transcript's name.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/files.h"
#include "platform/profile.h"
#include "tests/app/scripted_program.h"
#include "tests/app/sim_host_unit.h"
#include "devicelink/transcript.h"
#include "tests/support/simunit/sim_host_v3_monitor.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

TEST(CorvaneProgram, TheV3MonitorInLimitedModeShowsEachTabAndCaptureAsksForTheName) {
  testsupport::TempFolder temp;
  testsupport::HostIdentity identity;
  identity.version = "v3.29";
  // The monitor's answers go in first: the identification's and the
  // capture's own answers take precedence over its catch-all "show".
  testsupport::SimHostV3Monitor monitor;
  monitor.SetListing("show nets", "Network 2 Gateway\r\n");
  monitor.SetListing("show units", "Net 1 Unit 1 FW=3.29 state=129 ESN=0001000000000001\r\n"
                                   "Net 2 Unit 4 FW=3.35 state=129 ESN=0776000000000123\r\n");
  testsupport::SimHostV3 capture(CaptureInformationBlocks("North Farm", "20240305_140709",
                                                          devicelink::kProgramVersionText,
                                                          devicelink::kProgramVersionText, "v3.29"));
  testsupport::SimUnit unit(testsupport::SimDialect::Host());
  monitor.Attach(unit);
  unit.AddRules(testsupport::RadioHostIdentRules(identity)
                    .Merge(testsupport::HostRestartRules(testsupport::RadioHostBanner(identity.version, identity.esn))));
  capture.Attach(unit);

  ScriptedProgram program = ProgramInFolder(temp, unit.Path());
  {
    platform::Profile profile(program.profile);
    profile.WriteInt("Radio", "Compliance", 0);
    profile.WriteInt("Comms", "advanced", 1);
  }
  std::string monitorLine = "dialog Monitor Live Tavix System => wait 1500";
  for (int tab = 0; tab < 4; ++tab)
    monitorLine += "; tab 4049 " + std::to_string(tab) + "; wait 400; shot 0 program_dcp_monitor_limited_" +
                   std::to_string(tab);
  monitorLine += "; click 4064\n";
  platform::WriteFileAtomic(
      program.scriptFile,
      "dialog Corvane ( => click 3021; click 3022; wait 2000; click 3028; click 1\n"
      "dialog Connect a Device => click 3183; click 3180; choose 4444 com7; click 1\n"
      "dialog Connecting => wait 0\n"
      "dialog Options => end 2\n"
      "box Cannot find information needed for detailed monitoring => yes\n" +
          monitorLine +
          "dialog Enter Name for System => shot 0 program_dcp_monitor_capture_name; click 2\n");
  const platform::RunResult r = RunScriptedProgram(program, 90000);
  ASSERT_EQ(r.startError, 0);
  EXPECT_FALSE(r.timedOut) << "the program hung";
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("UI script:"), std::string::npos) << r.err;
  const std::string log = testsupport::ReadFileText(program.home + "/corvane_debug.txt");
  EXPECT_NE(log.find("Dialog MonitorTavixDCPDlg"), std::string::npos) << log;
  // The worker put the host into monitor mode and read its units.
  EXPECT_GE(unit.CountCommand("show units"), 1);
  EXPECT_GE(unit.CountCommand("host monitor = 326"), 1);
  for (int tab = 0; tab < 4; ++tab)
    EXPECT_TRUE(platform::FileExists(program.shots + "/program_dcp_monitor_limited_" + std::to_string(tab) + ".png"))
        << tab;
  EXPECT_TRUE(platform::FileExists(program.shots + "/program_dcp_monitor_capture_name.png"));
}

}  // namespace
}  // namespace app
