// The radio setup as a new user reaches it: the program started as the run
// command starts it, a simulated radio on its port, a UI script that
// configures the connection ("Tavix System v3", "Radio unit"), connects,
// opens "&Setup Tavix Radio", lowers the power and answers the last chance,
// then opens "Compl&iance" and exits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "tests/app/main_program_fixture.h"
#include "tests/app/scripted_program.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/radio_setup_rules.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_unit.h"
#include "tests/support/temp_folder.h"
#include "unitsetup/radio/compliance.h"

namespace app {
namespace {

// Pairs the process result with the debug log that the program writes into its home folder.
struct ProgramRun {
  platform::RunResult result;
  std::string log;
};

// Prepares a settled program folder, the same as MainProgram::Settle: an empty TavixIOUser.TVX and
// Compliance 0 in the profile. Then runs the program under the given UI script against the
// simulated unit's port.
ProgramRun RunWithScript(testsupport::TempFolder& temp, testsupport::SimUnit& unit, const std::string& script,
                         const std::string& shots) {
  const std::string home = temp.File("home");
  platform::CreateFolder(home);
  platform::CreateFolder(shots);
  platform::WriteFileAtomic(home + "/TavixIOUser.TVX", "");
  {
    // The profile object goes out of scope before the program starts, so the child process is the
    // only one using the file.
    platform::Profile profile(temp.File("Corvane.ini"));
    profile.WriteInt("Radio", "Compliance", 0);
  }
  platform::WriteFileAtomic(temp.File("script.txt"), script);
  ProgramRun run;
  // Home, profile, script, unit port path and screenshot folder are passed in that order, with the
  // last two fields left empty.
  run.result =
      RunScriptedProgram({home, temp.File("Corvane.ini"), temp.File("script.txt"), unit.Path(), shots, {}, {}}, 90000);
  // The log is read only after the process has ended, so it holds the whole run.
  run.log = testsupport::ReadFileText(home + "/corvane_debug.txt");
  return run;
}

// Copies for a person to look at, beside the other screenshots.
void Keep(const std::string& shots, const std::string& name) {
  // The screenshots are copied into the build folder's screenshots directory with a program_
  // prefix. They stay there after the temporary folder is gone.
  const std::string keep = std::string(CORVANE_BUILT_BIN_DIR) + "/screenshots";
  platform::CreateFolder(keep);
  platform::WriteFileAtomic(keep + "/program_" + name + ".png", testsupport::ReadFileText(shots + "/" + name + ".png"));
}

// Script lines for the main dialog, the connection dialog with the unit's port chosen by its list
// item, the connecting wait, and the message shown when no system is active. The tests append
// their own lines after these.
std::string ConnectRadio(const std::string& path) {
  return "dialog Corvane ( => click 3021; click 3022; click 3028; click 3025; click 1\n"
         "dialog Connect a Device => click 3183; click 3186; choose 4444 " +
         UnitPortItem(path) +
         "; click 1\n"
         "dialog Connecting => wait 0\n"
         "box No system has been activated => OK\n";
}

TEST(CorvaneProgram, SetupOfARadioProgramsTheLoweredPower) {
  testsupport::TempFolder temp;
  auto radio = std::make_shared<testsupport::SimRadioState>();
  // The comma operator sets all four thresholds in one statement, on state shared with the setup
  // rules.
  radio->good = 75, radio->warn = 60, radio->low = 50, radio->fail = 40;
  testsupport::SimUnit unit(
      testsupport::SimDialect::Radio().With(testsupport::RadioIdentRules()).With(testsupport::RadioSetupRules(radio)));
  const std::string shots = temp.File("shots");
  const ProgramRun run = RunWithScript(
      temp, unit,
      ConnectRadio(unit.Path()) +
          "box These settings should ONLY be changed => OK\n"
          "dialog Setup Tavix Remote => wait 200; shot 0 radio_setup; choose 4577 5; click 1\n"
          "box LAST CHANCE WARNING => Yes\n"
          // The radio is connected again after its resets.
          "dialog Connecting => wait 0\n"
          "dialog Radio Compliance => shot 0 compliance; click 2\n",
      shots);
  ASSERT_EQ(run.result.startError, 0);
  EXPECT_FALSE(run.result.timedOut) << "the program hung";
  EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
  EXPECT_EQ(run.result.err.find("UI script:"), std::string::npos) << run.result.err;
  EXPECT_NE(run.log.find("Dialog CBaseDlg"), std::string::npos) << run.log;
  // The power is read through Sample, because the radio state is shared with the simulated unit's
  // rules. It must equal the index for 50, which the message calls the 5 mW chosen in the dialog.
  EXPECT_EQ(unit.Sample([&] { return radio->power; }), radio::PowerToDbmIndex(50)) << "the 5 mW chosen in the dialog";
  // At least two resets are expected, because the radio is reconnected after its resets before the
  // compliance dialog appears.
  EXPECT_GE(unit.CountCommand("reset"), 2);
  EXPECT_TRUE(platform::FileExists(shots + "/radio_setup.png"));
  Keep(shots, "radio_setup");
  Keep(shots, "compliance");
}

// With factory firmware, the setup dialog's scripted click leads to one "radio up" command and no
// reset. That shows this path programs nothing.
TEST(CorvaneProgram, FactoryFirmwareOpensTheTestPanel) {
  testsupport::TempFolder temp;
  auto radio = std::make_shared<testsupport::SimRadioState>();
  radio->factoryFirmware = true;
  testsupport::SimUnit unit(
      testsupport::SimDialect::Radio().With(testsupport::RadioIdentRules()).With(testsupport::RadioSetupRules(radio)));
  const std::string shots = temp.File("shots");
  const ProgramRun run = RunWithScript(
      temp, unit,
      ConnectRadio(unit.Path()) +
          "dialog Setup Tavix Remote => click 4600; wait 600; shot 0 radio_factory; click 2\n"
          "dialog Radio Compliance => click 2\n",
      shots);
  ASSERT_EQ(run.result.startError, 0);
  EXPECT_FALSE(run.result.timedOut) << "the program hung";
  EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
  EXPECT_EQ(run.result.err.find("UI script:"), std::string::npos) << run.result.err;
  // Counted after the process has exited, so the count covers the whole run.
  EXPECT_EQ(unit.CountCommand("radio up"), 1);
  EXPECT_EQ(unit.CountCommand("reset"), 0);
  Keep(shots, "radio_factory");
}

}  // namespace
}  // namespace app
