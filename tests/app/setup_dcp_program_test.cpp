// The capture write as a new user reaches it: the program started as the
// run command starts it with the loader's fixture system activated, a
// simulated Tavix System v3 host on its port, and a UI script that connects,
// presses "Tavix System in &Host", then "&Write Capture" and Yes.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/app/scripted_program.h"
#include "tests/app/sim_host_unit.h"
#include "tests/support/temp_folder.h"
#include "tests/support/userdb/standard_user_db.h"

namespace app {
namespace {

TEST(CorvaneProgram, TheCaptureIsWrittenIntoTheHostFromTheMainDialog) {
  testsupport::TempFolder temp;
  testsupport::HostIdentity identity;
  identity.version = "v3.10";
  SimHostUnit host(identity);
  ScriptedProgram program = ProgramInFolder(temp, host.Path());
  ASSERT_TRUE(platform::WriteFileAtomic(program.home + "/TavixIOUser.TVX", testsupport::userdb::StandardUserDbFiles().user));
  std::string folder = program.home;
  for (const char* part : {"Tavix_Systems", "Riverside", "20240101_120000"}) {
    folder = platform::JoinPath(folder, part);
    platform::CreateFolder(folder);
  }
  for (const char* name : {"Host.tavix", "nonDCP.tavix", "Base.tavix", "Pump North.tavix", "Pump West.tavix"})
    ASSERT_TRUE(platform::WriteFileAtomic(platform::JoinPath(folder, name),
                                          testsupport::ReadFileText(std::string(SYSDEF_TEST_DATA) + "/" + name)));
  {
    platform::Profile profile(program.profile);
    profile.WriteInt("Radio", "Compliance", 0);
    profile.WriteString("TavixDCP", "CurrentSystem", "Riverside");
    profile.WriteString("TavixDCP", "CurrentVersion", "20240101_120000");
  }
  platform::WriteFileAtomic(program.scriptFile,
                            "dialog Corvane ( => click 3021; click 3022; click 3006; click 1\n"
                            "dialog Connect a Device => click 3183; click 3180; choose 4444 com7; click 1\n"
                            "dialog Connecting => wait 0\n"
                            "box Database does not contain => OK\n"
                            "dialog Host has no Capture => end 2\n"
                            "dialog Tavix System Definition => shot 0 program_capture_write; click 3941\n"
                            "box Store Capture into Host => Yes\n"
                            "dialog Writing Tavix Host Capture => wait 0\n"
                            "dialog Connecting => wait 0\n"
                            "box Capture written successfully. => OK\n");
  const platform::RunResult run = RunScriptedProgram(program, 90000);
  ASSERT_EQ(run.startError, 0);
  EXPECT_FALSE(run.timedOut) << "the program hung";
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("UI script:"), std::string::npos) << run.err;
  const std::string log = testsupport::ReadFileText(program.home + "/corvane_debug.txt");
  EXPECT_NE(log.find("Dialog CSetupDCPDlg"), std::string::npos) << log;
  EXPECT_FALSE(host.Host().Written().empty()) << "no packet reached the host";
  EXPECT_EQ(host.Unit().CountCommand("flash erase 0"), 1);
  EXPECT_NE(testsupport::ReadFileText(program.home + "/Tavix_Systems/Riverside/prog_log.csv").find("Write host"),
            std::string::npos);
  EXPECT_TRUE(platform::FileExists(program.shots + "/program_capture_write.png"));
}

}  // namespace
}  // namespace app
