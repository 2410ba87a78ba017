// The setup dialog's two faces as a new user reaches them: the program
// started as the run command starts it with the loader's fixture system
// activated, a simulated unit on its port, and a UI script. On a Tavix
// System v3 host it connects, presses "Tavix System in &Host", then "&Write
// Capture" and Yes; on a data-collection radio it connects, presses
// "Chec&k Plug-in Cards && Config" and answers the examination with
// "&Update Cfg".
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "configdb/connections/db_connections.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "sysdef/state/automation.h"
#include "sysdef/model/system_compiler.h"
#include "tests/app/scripted_program.h"
#include "tests/app/sim_host_unit.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/sim_dcp_unit.h"
#include "tests/support/temp_folder.h"
#include "tests/support/userdb/standard_user_db.h"
#include "unitsetup/capture/dcp_unit_cards.h"
#include "unitsetup/capture/dcp_unit_config.h"

namespace app {
namespace {

constexpr const char* kSystem = "Riverside";
constexpr const char* kStamp = "20240101_120000";

using UnitFiles = std::vector<std::pair<std::string, std::string>>;

// The loader's fixture system, with `moreUnits` beside its files, as the
// activated system of the program in `program.home`.
void ActivateFixtureSystem(const ScriptedProgram& program, const UnitFiles& moreUnits = {}) {
  std::string folder = program.home;
  for (const char* part : {"Tavix_Systems", kSystem, kStamp}) {
    folder = platform::JoinPath(folder, part);
    platform::CreateFolder(folder);
  }
  for (const char* name : {"Host.tavix", "nonDCP.tavix", "Base.tavix", "Pump North.tavix", "Pump West.tavix"})
    EXPECT_TRUE(platform::WriteFileAtomic(platform::JoinPath(folder, name),
                                          testsupport::ReadFileText(std::string(SYSDEF_TEST_DATA) + "/" + name)));
  for (const auto& [name, text] : moreUnits)
    EXPECT_TRUE(platform::WriteFileAtomic(platform::JoinPath(folder, name), text));
  platform::Profile profile(program.profile);
  profile.WriteInt("Radio", "Compliance", 0);
  profile.WriteString("TavixDCP", "CurrentSystem", kSystem);
  profile.WriteString("TavixDCP", "CurrentVersion", kStamp);
}

// The same files loaded here, as the program loads them, for what the
// unit should end up holding.
class ActivatedSystemHere {
public:
  explicit ActivatedSystemHere(const std::string& home) {
    const char* old = std::getenv("CORVANE_HOME");
    const std::string previous = old ? old : "";
    setenv("CORVANE_HOME", home.c_str(), 1);
    const bool quiet = sysdef::QuietModelLoad();
    sysdef::QuietModelLoad() = true;
    model.systemName = kSystem;
    model.systemVersion = kStamp;
    state = model.LoadSystem(sysdef::CaptureLink{});
    sysdef::QuietModelLoad() = quiet;
    if (old) setenv("CORVANE_HOME", previous.c_str(), 1);
    else unsetenv("CORVANE_HOME");
  }
  sysdef::SystemCompiler model;
  int state = 0;
};

TEST(CorvaneProgram, TheCaptureIsWrittenIntoTheHostFromTheMainDialog) {
  testsupport::TempFolder temp;
  testsupport::HostIdentity identity;
  identity.version = "v3.10";
  SimHostUnit host(identity);
  ScriptedProgram program = ProgramInFolder(temp, host.Path());
  ASSERT_TRUE(platform::WriteFileAtomic(program.home + "/TavixIOUser.TVX", testsupport::userdb::StandardUserDbFiles().user));
  ActivateFixtureSystem(program);
  platform::WriteFileAtomic(program.scriptFile,
                            "dialog Corvane ( => click 3021; click 3022; click 3006; click 1\n"
                            "dialog Connect a Device => click 3183; click 3180; choose 4444 " + UnitPortItem(host.Path()) + "; click 1\n"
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

TEST(CorvaneProgram, ADataCollectionRadioIsUpdatedFromTheMainDialog) {
  constexpr const char* kLoggerEsn = "7420000000000050";
  testsupport::TempFolder temp;
  auto dcp = std::make_shared<testsupport::SimDcpUnit>();
  testsupport::SimUnit unit(testsupport::SimDialect::Radio()
                                .With(testsupport::RadioIdentRules("Version: v3.21 b7 DCP (2 Mar 2021)", kLoggerEsn))
                                .With(dcp->Rules()));
  ASSERT_TRUE(unit.Ok());
  dcp->Attach(unit);
  ScriptedProgram program = ProgramInFolder(temp, unit.Path());
  // A logger unit on a 776 platform joins the fixture system.
  const UnitFiles logger = {{"Logger.tavix", "SYSDEF( FORMAT_0 )\nCARDEF( CARD_742 )\nCRDESN( " +
                                                 std::string(kLoggerEsn) +
                                                 " )\nCARDEC( CARD_776, v0 )\nCARDEC( CARD_826, v0 )\n"}};
  ActivateFixtureSystem(program, logger);
  // A radio is followed up only when the activated system is one of the
  // user database's: the standard database's first system is renamed to it.
  ASSERT_TRUE(platform::WriteFileAtomic(program.home + "/" + configdb::kUserDatabaseFileName,
                                        testsupport::userdb::StandardUserDbFiles().user));
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((program.home + "/" + configdb::kUserDatabaseFileName).c_str(), &db), SQLITE_OK);
    // Its last change is the activated version's stamp, so the program finds
    // the database neither older nor newer.
    const int rc = sqlite3_exec(db,
                                "UPDATE Systems SET SystemName = 'Riverside', LastModifyTime = "
                                "datetime('2024-01-01 12:00:00', 'utc') WHERE SystemName = 'Modbus Default'",
                                nullptr, nullptr, nullptr);
    const int changed = sqlite3_changes(db);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);
    ASSERT_GT(changed, 0);
  }

  // The unit holds a structure of another version of the system, and other
  // values: the update writes both, and the structure write is logged.
  ActivatedSystemHere here(program.home);
  ASSERT_EQ(here.state, sysdef::kLoaded) << here.model.loadErrors;
  const sysdef::UnitRecord* record = capture::FindConnectedUnit(&here.model, kLoggerEsn);
  ASSERT_NE(record, nullptr);
  const std::vector<uint8_t> image = capture::DcpStructureImage(here.model, *record);
  ASSERT_GT(image.size(), 8u);
  std::vector<uint8_t> older = image;
  older.back() ^= 0x5A;
  dcp->SetCard(0, kLoggerEsn);
  dcp->SetCard(1, "7760000000000051");
  dcp->SetCard(2, "8260000000000052");
  dcp->SetStructure(older);
  dcp->SetValueCrc("0000");
  const std::string values = capture::DcpValueCrcText(*record);
  ASSERT_NE(values, "0000");

  // The examination waits for the dialog's first idle moment: the script
  // lets it run before the shot and the update.
  platform::WriteFileAtomic(program.scriptFile,
                            "dialog Corvane ( => click 3021; click 3022; click 3006; click 1\n"
                            "dialog Connect a Device => click 3183; click 3186; choose 4444 " + UnitPortItem(unit.Path()) + "; click 1\n"
                            "dialog Connecting => wait 0\n"
                            "box Config needs to be updated => OK\n"
                            "dialog Check Plug-in cards and Config for:  Logger => "
                            "wait 200; shot 0 program_dcp_update; click 3943; click 1\n"
                            "box Unit programmed properly. => OK\n");
  const platform::RunResult run = RunScriptedProgram(program, 90000);
  ASSERT_EQ(run.startError, 0);
  EXPECT_FALSE(run.timedOut) << "the program hung";
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("UI script:"), std::string::npos) << run.err;
  const std::string log = testsupport::ReadFileText(program.home + "/corvane_debug.txt");
  EXPECT_NE(log.find("Dialog CSetupDCPDlg"), std::string::npos) << log;
  EXPECT_EQ(dcp->Erases(), 1);
  EXPECT_EQ(dcp->StructureBlocks(), 1);
  EXPECT_EQ(dcp->Builds(), 1);
  const std::vector<uint8_t> taken = dcp->Structure();
  EXPECT_TRUE(taken.size() >= image.size() && std::equal(image.begin(), image.end(), taken.begin()))
      << "the unit does not hold the system's structure";
  EXPECT_EQ(dcp->ValueBlocks(), 1);
  EXPECT_EQ(dcp->ValueCrc(), values);
  EXPECT_NE(testsupport::ReadFileText(program.home + "/Tavix_Systems/Riverside/prog_log.csv")
                .find(std::string("Write RTU ") + kLoggerEsn),
            std::string::npos);
  EXPECT_TRUE(platform::FileExists(program.shots + "/program_dcp_update.png"));
}

}  // namespace
}  // namespace app
