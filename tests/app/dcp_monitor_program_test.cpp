// The v3 system monitor as a new user reaches it: the program started as the
// run command starts it, a Tavix System v3 host on its port whose system the
// database does not know, and a UI script that configures the connection,
// connects, opens "&Monitor", agrees to limited mode, looks at each tab and
// presses "C&apture", which asks for the transcript's name; then a host
// holding the activated system's capture, monitored in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/app/scripted_program.h"
#include "tests/app/sim_host_unit.h"
#include "devicelink/link/transcript.h"
#include "tests/support/simunit/sim_host_v3_monitor.h"
#include "tests/support/temp_folder.h"
#include "tests/support/userdb/standard_user_db.h"

namespace app {
namespace {

// The standard user database and the Riverside system's files of version
// 20240101_120000 in the program folder; *folder is the version folder.
void WriteRiversideSystem(const ScriptedProgram& program, std::string* folder) {
  ASSERT_TRUE(platform::WriteFileAtomic(program.home + "/TavixIOUser.TVX",
                                        testsupport::userdb::StandardUserDbFiles().user));
  *folder = program.home;
  for (const char* part : {"Tavix_Systems", "Riverside", "20240101_120000"}) {
    *folder = platform::JoinPath(*folder, part);
    platform::CreateFolder(*folder);
  }
  for (const char* name : {"Host.tavix", "nonDCP.tavix", "Base.tavix", "Pump North.tavix", "Pump West.tavix"})
    ASSERT_TRUE(platform::WriteFileAtomic(platform::JoinPath(*folder, name),
                                          testsupport::ReadFileText(std::string(SYSDEF_TEST_DATA) + "/" + name)));
}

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
      "dialog Connect a Device => click 3183; click 3180; choose 4444 " + UnitPortItem(program.unitPath) + "; click 1\n"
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


// The same walk with the host holding the capture of the activated system,
// which the database has: the monitor opens without asking, with the
// system's own tabs, its problems report and the units' test commands.
TEST(CorvaneProgram, TheV3MonitorOfTheActivatedSystemShowsEachTabTheProblemsAndAUnitsTestMenu) {
  testsupport::TempFolder temp;
  testsupport::HostIdentity identity;
  identity.version = "v3.29";
  // Three kinds of problem: the host restarted more often than its firmware
  // allows, its playback setup is faulty, and the database lacks the system.
  identity.alive = "alive 120.30";
  identity.checkLine = "check 1.2.0";
  identity.esn = "7690000000001234";  // the system's own host
  testsupport::SimHostV3Monitor monitor;
  monitor.SetListing("show nets", "Network 2 Gateway\r\n");
  // The base last: its line rebuilds both trees.
  monitor.SetListing("show units", "Net 2 Unit 1 FW=2.75 state=129 ESN=7420000000012345\r\n"
                                   "Net 2 Unit 2 FW=2.75 state=129 ESN=7420000000012346\r\n"
                                   "Net 1 Unit 1 FW=3.29 state=129 ESN=0001000000000001\r\n");
  monitor.SetSelectOk(true);
  testsupport::SimHostV3 capture(CaptureInformationBlocks("Riverside", "20240101_120000",
                                                          devicelink::kProgramVersionText,
                                                          devicelink::kProgramVersionText, "v3.29"));
  testsupport::SimUnit unit(testsupport::SimDialect::Host());
  monitor.Attach(unit);
  unit.AddRules(testsupport::RadioHostIdentRules(identity)
                    .Merge(testsupport::HostRestartRules(testsupport::RadioHostBanner(identity.version, identity.esn))));
  capture.Attach(unit);

  ScriptedProgram program = ProgramInFolder(temp, unit.Path());
  std::string folder;
  ASSERT_NO_FATAL_FAILURE(WriteRiversideSystem(program, &folder));
  {
    platform::Profile profile(program.profile);
    profile.WriteInt("Radio", "Compliance", 0);
    profile.WriteInt("Comms", "advanced", 1);
    profile.WriteString("TavixDCP", "CurrentSystem", "Riverside");
    profile.WriteString("TavixDCP", "CurrentVersion", "20240101_120000");
  }
  // The Units tab under "&Test" first, once the worker has listed both
  // pumps: its first row's menu polls that unit. Then each tab, the lists
  // once the worker has filled them. (The problem count on "View N System
  // Problems" is no point to wait for: it grows as the listings find the
  // pumps outside the host's capture, sooner or later by the machine's pace.)
  std::string monitorLine =
      "dialog Monitor Live Tavix System => tab 4049 1; rows 3489 2; "
      "click 3501; wait 1500; rclick 3489 0; wait 1000";
  for (int tab = 0; tab < 4; ++tab)
    monitorLine += "; tab 4049 " + std::to_string(tab) +
                   (tab < 2 ? "; rows 3489 " + std::to_string(tab + 1) : "; wait 400") +
                   "; shot 0 program_dcp_monitor_full_" + std::to_string(tab);
  // "&Snapshot" on the Units tab writes what the monitor shows, its mode
  // among it.
  monitorLine += "; click 4066; tab 4049 1; rows 3489 2; click 4068; click 3486\n";
  platform::WriteFileAtomic(
      program.scriptFile,
      "dialog Corvane ( => click 3021; click 3022; wait 2000; click 3028; click 1\n"
      "dialog Connect a Device => click 3183; click 3180; choose 4444 " + UnitPortItem(program.unitPath) + "; click 1\n"
      "dialog Connecting => wait 0\n"
      "dialog Host has incomplete Capture => end 2\n"
      "box Database does not contain => OK\n"
      "box Problems with captured system => OK\n" +
          monitorLine +
          "box CURRENT PROBLEMS FOR TAVIX SYSTEM => OK\n"
          "dialog System Problems => shot 0 program_dcp_monitor_full_problems; click 1\n"
          "menu => Poll\n");
  const platform::RunResult r = RunScriptedProgram(program, 90000);
  ASSERT_EQ(r.startError, 0);
  EXPECT_FALSE(r.timedOut) << "the program hung";
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("UI script:"), std::string::npos) << r.err;
  const std::string log = testsupport::ReadFileText(program.home + "/corvane_debug.txt");
  EXPECT_NE(log.find("Dialog MonitorTavixDCPDlg"), std::string::npos) << log;
  EXPECT_NE(log.find("Dialog SystemProblemsDlg"), std::string::npos) << log;
  EXPECT_GE(unit.CountCommand("show units"), 1);
  // "Poll" on the first row polls Pump North, unit 1 of network 2.
  const std::vector<std::string> commands = unit.Commands();
  const auto poll = std::find(commands.begin(), commands.end(), "rssi req");
  ASSERT_NE(poll, commands.end()) << "the unit's Poll reached no host";
  ASSERT_GE(poll - commands.begin(), 2);
  EXPECT_EQ(*(poll - 2), "net 2");
  EXPECT_EQ(*(poll - 1), "unit 1");
  std::vector<platform::FolderEntry> entries;
  ASSERT_TRUE(platform::ListFolder(program.home + "/Tavix_Systems/Riverside/Reports/Monitor", "SaveUnits_*", entries));
  ASSERT_EQ(entries.size(), 1u);
  const std::string snapshot =
      testsupport::ReadFileText(program.home + "/Tavix_Systems/Riverside/Reports/Monitor/" + entries[0].name);
  EXPECT_NE(snapshot.find("Limited mode\r\nNo"), std::string::npos) << snapshot;
  EXPECT_NE(snapshot.find("7420000000012346"), std::string::npos) << snapshot;
  for (const char* problem : {"Host is in Safe mode", "Database does not contain the current Activated system",
                              "Capture in the Host has faulty playbacks"})
    EXPECT_NE(snapshot.find(problem), std::string::npos) << problem;
  for (const char* shot : {"0", "1", "2", "3", "problems"})
    EXPECT_TRUE(platform::FileExists(program.shots + "/program_dcp_monitor_full_" + shot + ".png")) << shot;
}

// Outside safe mode the monitor of the activated system shows the I/O
// tabs, and the units' own words reach the cells: a unit outside the
// capture ("UnCap") whose configuration failed ("Bad Cfg"), one whose
// valve card the unit disabled (Dig Outs "Disabled"), the firmware's build
// text in the detail view, and the unit with unmapped serial data in
// "System Problems".
TEST(CorvaneProgram, TheV3MonitorOutsideSafeModeShowsTheUnitsOwnWordsOnEachTab) {
  testsupport::TempFolder temp;
  testsupport::HostIdentity identity;
  identity.version = "v3.29";
  identity.esn = "7690000000001234";  // the system's own host; "alive 12.0": no restarts
  testsupport::SimHostV3Monitor monitor;
  monitor.SetListing("show nets", "Network 1 Gateway\r\nNetwork 2 Gateway\r\n");
  monitor.SetListing("show cards", "Net 2 Unit 1 Cards 742|753|791|000|000|000 ESN=7420000000012345\r\n"
                                   "Net 2 Unit 2 Cards 742|753|758|771|000|000 ESN=7420000000012346\r\n");
  // Pump North: outside the capture (capture mark 2), its configuration
  // failed (both result bits), firmware 2.75 with its build text and
  // configuration code. Pump West runs normally at first; from the second
  // listing on it reports the state that keeps its progress and marks its
  // valve card (slot 2) as not in use.
  const std::string pumpNorth =
      "Net 2 Unit 1 FW=2.75 state=3 f=0100.0000:0000 rs=0001 d=2 cd=00C0 H0000 "
      "dt<Build_0412abc> cc<17> im=00:004000 ESN=7420000000012345\r\n";
  const std::string base = "Net 1 Unit 1 FW=3.29 state=129 ESN=7420000000000001\r\n";
  monitor.SetListing("show units", pumpNorth +
                                       "Net 2 Unit 2 FW=2.75 state=129 f=0000.0000:0000 cd=0004 H0000 "
                                       "ESN=7420000000012346\r\n" +
                                       base);
  // The valve card's first output is reported, so it is present.
  monitor.SetListing("show do", "Net 2 Unit 2 ESN=7420000000012346 DO 2:3 F=0000\r\n");
  monitor.SetSelectOk(true);
  testsupport::SimHostV3 capture(CaptureInformationBlocks("Riverside", "20240101_120000",
                                                          devicelink::kProgramVersionText,
                                                          devicelink::kProgramVersionText, "v3.29"));
  testsupport::SimUnit unit(testsupport::SimDialect::Host());
  monitor.Attach(unit);
  unit.AddRules(testsupport::RadioHostIdentRules(identity)
                    .Merge(testsupport::HostRestartRules(testsupport::RadioHostBanner(identity.version, identity.esn))));
  capture.Attach(unit);

  ScriptedProgram program = ProgramInFolder(temp, unit.Path());
  std::string folder;
  ASSERT_NO_FATAL_FAILURE(WriteRiversideSystem(program, &folder));
  // The monitor builds its captured tree only for a system of two networks
  // or more: the base declares network 2, a repeater network 3.
  ASSERT_TRUE(platform::WriteFileAtomic(platform::JoinPath(folder, "Repeater.tavix"),
                                        "SYSDEF( FORMAT_0 )\r\nNETDEF( 3, 434000000 )\r\nCARDEF( CARD_742 )\r\n"
                                        "CRDESN( 7420000000000030 )\r\nCARDEC( CARD_753, v2 )\r\n"));
  {
    platform::Profile profile(program.profile);
    profile.WriteInt("Radio", "Compliance", 0);
    profile.WriteInt("Comms", "advanced", 1);
    profile.WriteString("TavixDCP", "CurrentSystem", "Riverside");
    profile.WriteString("TavixDCP", "CurrentVersion", "20240101_120000");
  }
  // Tabs in kind order once the captured tree is in: Networks, Units, Dig
  // Ins, Dig Outs, An Ins, Internals, Virtuals, Serial, Routing, System.
  // The problems once the listings have come round twice (the counts start
  // with units already known); "&Snapshot" on System turns the detail view
  // on, and a snapshot of Units keeps what it shows. A Dig Outs snapshot
  // ends at its parameter columns: its "Information" ("Disabled" for Pump
  // West's valve output) is seen in the tab's screenshot.
  std::string monitorLine = "dialog Monitor Live Tavix System => rows 3489 4; wait 6000; click 4066";
  for (int tab = 0; tab < 10; ++tab)
    monitorLine += "; tab 4049 " + std::to_string(tab) + (tab < 8 ? "; rows 3489 1" : "") + "; wait 400" +
                   "; shot 0 program_dcp_monitor_words_" + std::to_string(tab);
  monitorLine += "; click 4068; tab 4049 1; rows 3489 4; wait 1500; shot 0 program_dcp_monitor_words_detail"
                 "; click 4068; click 3486\n";
  platform::WriteFileAtomic(
      program.scriptFile,
      "dialog Corvane ( => click 3021; click 3022; wait 2000; click 3028; click 1\n"
      "dialog Connect a Device => click 3183; click 3180; choose 4444 " + UnitPortItem(program.unitPath) + "; click 1\n"
      "dialog Connecting => wait 0\n"
      "dialog Host has incomplete Capture => end 2\n"
      "box Database does not contain => OK\n" +
          monitorLine +
          "box CURRENT PROBLEMS FOR TAVIX SYSTEM => OK\n"
          "dialog System Problems => shot 0 program_dcp_monitor_words_problems; click 1\n");
  std::atomic<bool> ended{false};
  std::thread secondListing([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ended.load() && unit.CountCommand("show units") < 1 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    monitor.SetListing("show units", pumpNorth +
                                         "Net 2 Unit 2 FW=2.75 state=255 f=0000.0000:0000 cd=0004 H0000 "
                                         "ESN=7420000000012346\r\n" +
                                         base);
  });
  const platform::RunResult r = RunScriptedProgram(program, 120000);
  ended = true;
  secondListing.join();
  ASSERT_EQ(r.startError, 0);
  EXPECT_FALSE(r.timedOut) << "the program hung";
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("UI script:"), std::string::npos) << r.err;
  const std::string log = testsupport::ReadFileText(program.home + "/corvane_debug.txt");
  EXPECT_NE(log.find("Dialog SystemProblemsDlg"), std::string::npos) << log;

  std::vector<platform::FolderEntry> entries;
  const std::string reports = program.home + "/Tavix_Systems/Riverside/Reports/Monitor";
  ASSERT_TRUE(platform::ListFolder(reports, "SaveUnits_*", entries));
  ASSERT_EQ(entries.size(), 1u);
  const std::string units = testsupport::ReadFileText(reports + "/" + entries[0].name);
  EXPECT_EQ(units.find("Host is in Safe mode"), std::string::npos) << units;
  for (const char* word : {"UnCap", "Bad Cfg", "BadCards", "2.75 Build_0412 abc.17",
                           "Unit has unmapped Serial Read data"})
    EXPECT_NE(units.find(word), std::string::npos) << word << "\n" << units;
  // The valve output reported by "show do" counts as present.
  EXPECT_NE(units.find("Dig Outs\t7\t1\t6\t0\t0"), std::string::npos) << units;
  for (const char* shot : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "detail", "problems"})
    EXPECT_TRUE(platform::FileExists(program.shots + "/program_dcp_monitor_words_" + shot + ".png")) << shot;
}

}  // namespace
}  // namespace app
