// "System Logs" as a new user reaches it: the program started as the run
// command starts it, a Tavix System v3 host that keeps a log ring on its
// port, and a UI script that configures the connection, connects, opens
// "System &Logs", chooses the log folder, downloads and lets the processing
// run, then exits.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "tests/app/main_program_fixture.h"
#include "tests/app/scripted_program.h"
#include "tests/support/simunit/host_log_rules.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

void Install(const std::string& from, const std::string& to) {
  platform::WriteFileAtomic(to, testsupport::ReadFileText(from));
  ::chmod(to.c_str(), 0755);
}

TEST(CorvaneProgram, SystemLogsDownloadAndProcessing) {
  testsupport::TempFolder temp;
  const std::string home = temp.File("home");
  const std::string logs = temp.File("logs");
  const std::string shots = temp.File("shots");
  for (const std::string& f : {home, home + "/OSRFW", logs, shots}) platform::CreateFolder(f);
  platform::WriteFileAtomic(home + "/TavixIOUser.TVX", "");
  {
    platform::Profile profile(temp.File("Corvane.ini"));
    profile.WriteInt("Radio", "Compliance", 0);
  }
  Install(BuiltBinDir() + "/logcsv", home + "/OSRFW/logcsv");
  Install(BuiltBinDir() + "/log_tool_stub", home + "/OSRFW/logscan");
  Install(BuiltBinDir() + "/log_tool_stub", home + "/OSRFW/Probe Trend Viewer 2.1.0");

  testsupport::SimLogHost host("0769000000000042");
  host.SetRing(20);
  testsupport::HostIdentity identity;
  identity.esn = "0769000000000042";
  identity.version = "v3.12";
  testsupport::SimUnit unit(host.Rules().Merge(testsupport::RadioHostIdentRules(identity)));
  platform::WriteFileAtomic(
      temp.File("script.txt"),
      "dialog Corvane ( => click 3021; click 3022; wait 3000; click 3009; click 1\n"
      "dialog Connect a Device => click 3183; click 3180; choose 4444 " + UnitPortItem(unit.Path()) + "; click 1\n"
      "dialog Connecting => wait 0\n"
      // The host keeps no system yet: the user leaves its options for later.
      "dialog Host has no Capture => end 2\n"
      "folder Select Folder to store Host Logs => " + logs + "\n"
      "box Log Processing => ok\n"
      "dialog System Logs => wait 500; click 3; wait 500; shot 0 program_host_logs; click 5175; wait 8000; click 1\n");
  const platform::RunResult r = RunScriptedProgram(
      {home, temp.File("Corvane.ini"), temp.File("script.txt"), unit.Path(), shots, {{"LOG_STUB_RECORD", temp.File("runs.txt")}}, {}},
      120000);
  ASSERT_EQ(r.startError, 0);
  EXPECT_FALSE(r.timedOut) << "the program hung";
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("UI script:"), std::string::npos) << r.err;
  const std::string log = testsupport::ReadFileText(home + "/corvane_debug.txt");
  EXPECT_NE(log.find("[[[Dialog HostLogsDlg "), std::string::npos) << log << r.err;
  // No master yet: the whole ring, pages 0 to 20, came in this run.
  const std::vector<std::string> commands = unit.Commands();
  for (const char* page : {"show log 0", "show log 20"})
    EXPECT_NE(std::find(commands.begin(), commands.end(), page), commands.end()) << page;
  const std::string master = testsupport::ReadFileText(logs + "/download/TavixHostLog-0769000000000042.txt");
  EXPECT_NE(master.find(host.PageLine(20)), std::string::npos);
  EXPECT_TRUE(platform::FileExists(logs + "/EventTavixHostLog-0769000000000042.csv"));
  EXPECT_TRUE(platform::FileExists(shots + "/program_host_logs.png"));
  const std::string keep = BuiltBinDir() + "/screenshots";
  platform::CreateFolder(keep);
  platform::WriteFileAtomic(keep + "/program_host_logs.png", testsupport::ReadFileText(shots + "/program_host_logs.png"));
}

}  // namespace
}  // namespace app
