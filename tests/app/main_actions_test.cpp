// The main dialog's actions against simulated units on real
// pseudo-terminals (the waits of a restart are the device link's, tested on
// the injected clock there; the program's clock runs here, so the debug
// log's writer keeps real time): connecting to a host with pending
// settings, the capture decision, clearing the capture, radios of a v3
// system (the first-run hint, the unlisted unit's choice, the DCP output
// list), and the editor's launch with the timer's sequences.
#include <filesystem>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/corvane_dlg.h"
#include "app/database_checks.h"
#include "app/feature_launcher.h"
#include "app/host_archives.h"
#include "configdb/connections/db_connections.h"
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/shared/problem_table.h"
#include "dialogs/action_choice_dlg.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "sysdef/state/files_version_state.h"
#include "sysdef/host/host_capture_decision.h"
#include "sysdef/state/model_slots.h"
#include "tests/app/main_program_fixture.h"
#include "tests/app/sim_host_unit.h"
#include "tests/support/simunit/host_action_rules.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/radio_setup_rules.h"
#include "tests/support/simunit/sim_dcp_unit.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/userdb/standard_user_db.h"
#include "ui/user_input.h"
#include "unitsetup/radiosetup/base_dlg.h"

namespace {

using namespace app;

// The dialog of a choice: picks the choice with this value and confirms.
std::function<void(ui::Dialog&)> Choose(int value, std::vector<int>* offered = nullptr,
                                        std::string* situation = nullptr) {
  return [=](ui::Dialog& d) {
    auto& choice = static_cast<dialogs::ActionChoiceDlg&>(d);
    if (offered) offered->assign(choice.choiceValues.begin(), choice.choiceValues.begin() + choice.choiceCount);
    if (situation) *situation = choice.situationText;
    if (value < 0) {
      d.EndDialog(ui::IDCANCEL);
      return;
    }
    for (int i = 0; i < choice.choiceCount; ++i) {
      if (choice.choiceValues[static_cast<std::size_t>(i)] == value) {
        ASSERT_TRUE(ui::user::Click(d, dialogs::kChoiceButtonIds[static_cast<std::size_t>(i)]));
      }
    }
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  };
}

class MainActions : public MainProgram {
protected:
  void SetUp() override {
    MainProgram::SetUp();
    Settle();
    devicelink::ProblemClearAll();
    platform::CreateFolder(home_);
    devicelink::LogSetPaths(home_ + "/corvane_debug.txt", home_ + "/corvane_debug_prev.txt");
    devicelink::LogStart();
  }
  void TearDown() override {
    dlg_.reset();
    devicelink::CommsClosePort();
    SetHostArchiveService(nullptr);
    devicelink::LogStop();
    MainProgram::TearDown();
  }
  void Choose(const char* system, const char* device) {
    profile_->WriteString("Comms", "System", system);
    profile_->WriteString("Comms", "Device", device);
    profile_->WriteInt("Comms", "Port", kUnitPort);
  }
  CorvaneDlg& Open() {
    dlg_ = std::make_unique<CorvaneDlg>();
    EXPECT_TRUE(dlg_->Create());
    dlg_->ShowWindow(true);
    return *dlg_;
  }
  // The debug log so far (the log ends to be read).
  std::string Log() {
    devicelink::LogStop();
    return testsupport::ReadFileText(home_ + "/corvane_debug.txt");
  }

  std::unique_ptr<CorvaneDlg> dlg_;
};

// A v3.10 host without a capture or archives.
std::unique_ptr<SimHostUnit> NewHostV3(const std::string& cfgLine) {
  testsupport::HostIdentity h;
  h.cfgLine = cfgLine;
  return std::make_unique<SimHostUnit>(h);
}

TEST_F(MainActions, PendingSettingsRestartTheHostAndTheCaptureIsCheckedAfterwards) {
  std::unique_ptr<SimHostUnit> host = NewHostV3("pending MODBUS(IVC MUX)");
  testsupport::SimUnit* unit = &host->Unit();
  ScopedPorts ports(unit->Path());
  Choose("TavixV3", "Host unit");
  CorvaneDlg& dlg = Open();
  ui_.ExpectBox("Some previous settings in the Host have been made\nwhich will effect the interface with your "
                "controller,\nincluding changing to MODBUS (from IVC MUX)\nwhich will not come into force until "
                "the host is restarted.\n\nDo you want to restart the Tavix system now\nto allow those changes to "
                "be made?",
                platform::kIdYes);
  std::vector<int> offered;
  std::string situation;
  ui_.ExpectDialog("Host has no Capture  -  Options", ::Choose(sysdef::kCaptureLookOnly, &offered, &situation));
  ASSERT_TRUE(ui::user::Click(dlg, kConnectId));

  const std::vector<std::string> commands = unit->Commands();
  const auto reset = std::find(commands.begin(), commands.end(), "reset save");
  ASSERT_NE(reset, commands.end()) << "no restart was sent";
  EXPECT_EQ(unit->CountCommand("reset save"), 1);
  EXPECT_NE(std::find(reset, commands.end(), "hello"), commands.end()) << "no reconnect after the restart";
  EXPECT_NE(std::find(reset, commands.end(), "show cfg"), commands.end()) << "not identified again";
  EXPECT_EQ(situation, "Tavix Host has no capture. You cannot use the radio system without a capture in the host.");
  EXPECT_EQ(offered, (std::vector<int>{10, 0}));
  EXPECT_EQ(devicelink::ProblemTest(0, 0), 1);
  EXPECT_NE(Log().find("HvP :"), std::string::npos) << Log();
  EXPECT_NE(Log().find("=0\r\n"), std::string::npos);
  EXPECT_EQ(dlg.GetItemText(kConnectId), "Disco&nnect");
}

TEST_F(MainActions, ClearingTheCaptureAsksFirstAndWaitsForTheUnit) {
  std::unique_ptr<SimHostUnit> host = NewHostV3("");
  testsupport::SimUnit* unit = &host->Unit();
  ScopedPorts ports(unit->Path());
  Choose("TavixV3", "Host unit");
  CorvaneDlg& dlg = Open();
  // Without a connection nothing is asked and nothing sent.
  ui_.ExpectBox("Not connected", platform::kIdOk);
  EXPECT_NE(dlg.ClearHostCapture(), 0);

  ui_.ExpectDialog("Host has no Capture", ::Choose(-1));
  ASSERT_TRUE(ui::user::Click(dlg, kConnectId));
  ui_.ExpectBox("Delete capture in Host\nAre you sure?", platform::kIdNo);
  EXPECT_EQ(dlg.ClearHostCapture(), platform::kIdNo);
  EXPECT_EQ(unit->CountCommand("host capture clear"), 0);
  ui_.ExpectBox("Delete capture in Host\nAre you sure?", platform::kIdYes);
  EXPECT_EQ(dlg.ClearHostCapture(), 0);
  EXPECT_EQ(unit->CountCommand("host capture clear"), 1);

  // A sequence that asks to program the host acts at once. With the host's
  // model edited, the host's files are not here: its archive is fetched,
  // and the host lists none.
  sysdef::Automation().flags = sysdef::kAutoFlagProgramHost;
  sysdef::EditSource() = sysdef::kEditHost;
  ui_.ExpectBox("No system captured in Host", platform::kIdOk);
  EXPECT_EQ(dlg.CheckHostCapture(1), 1);
  EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoNone) << "no import was queued";
  // Otherwise the database's version is programmed through the host's
  // model; a model without a capture is never sent, and the sequence ends.
  sysdef::Automation().flags = sysdef::kAutoFlagProgramHost;
  sysdef::EditSource() = sysdef::kEditActivated;
  ui_.ExpectBox("Cannot program capture into host.\n\nNo capture has been built for the system.", platform::kIdOk);
  EXPECT_EQ(dlg.CheckHostCapture(1), 1);
  EXPECT_EQ(sysdef::CurrentSystemModel(), sysdef::ModelInSlot(sysdef::kSlotHost));
  EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoNone);
  const std::string log = Log();
  EXPECT_NE(log.find("ProgHost"), std::string::npos);
  EXPECT_NE(log.find("((ProgramHostCapture refused: No capture has been built for the system.))"), std::string::npos);

  // The host's files here with their archive, written by this program's
  // version: updating the host's capture programs it rather than fetching.
  Identity().hostSystemName = "Farm";
  Identity().hostSystemVersion = "20240101_101010";
  platform::CreateFolder(home_ + "/Tavix_Systems");
  platform::CreateFolder(home_ + "/Tavix_Systems/Farm");
  platform::CreateFolder(home_ + "/Tavix_Systems/Farm/20240101_101010");
  platform::WriteFileAtomic(home_ + "/Tavix_Systems/Farm/20240101_101010/Farm.TVZ", "archive");
  sysdef::FilesVersionState() = sysdef::kFilesThisVersion;
  sysdef::Automation().flags = sysdef::kAutoFlagProgramHost;
  sysdef::EditSource() = sysdef::kEditHost;
  ui_.ExpectBox("Cannot program capture into host.", platform::kIdOk);
  EXPECT_EQ(dlg.CheckHostCapture(1), 1);
  EXPECT_EQ(sysdef::ModelInSlot(sysdef::kSlotHost)->locatedResult, sysdef::kVersionFolderWithArchive);
  sysdef::FilesVersionState() = sysdef::kFilesVersionNone;
}

// A scripted stand-in for the unit setup's card-ESN read and transcript.
class RecordingRadioServices final : public RadioUnitServices {
public:
  bool ReadCardEsns(std::array<std::string, 8>& esns) override {
    esns = {"0753000000001111", "753x", "", "", "", "", "", ""};
    return true;
  }
  int WriteRadioUnitTranscript(const std::string& text, const std::array<std::string, 8>&, bool queue,
                               std::string& path) override {
    written.push_back(text + (queue ? " queued" : ""));
    path = "/tmp/radio.expv3";
    return 1;
  }
  std::vector<std::string> written;
};

class RadioActions : public MainActions {
protected:
  void SetUp() override {
    MainActions::SetUp();
    Choose("TavixV3", "Radio unit");
  }
};

TEST_F(RadioActions, TheFirstRunHintIsShownOnceAndADcpRadioListsItsOutputsFrom328) {
  testsupport::SimUnit unit(testsupport::SimDialect::Radio()
                                .With(testsupport::RadioIdentRules("Version: v3.27 b1 DCP (1 Jan 2020)"))
                                .With(testsupport::RadioOutputRules({"Dout 3 pump", "Dout 4 gate"}))
                                .With(testsupport::RadioSetupRules(std::make_shared<testsupport::SimRadioState>())));
  ScopedPorts ports(unit.Path());
  CorvaneDlg& dlg = Open();
  ui_.ExpectBox("No system has been activated.\n\nIf you intend to use this radio unit", platform::kIdOk);
  ASSERT_TRUE(ui::user::Click(dlg, kConnectId));
  ui_.ExpectBox("These settings should ONLY be changed", platform::kIdOk);
  ui_.ExpectDialog("Setup Tavix", [](ui::Dialog& d) { d.EndDialog(ui::IDOK); });
  dlg.OpenRadioSetup();
  EXPECT_EQ(unit.CountCommand("douts"), 0) << "3.27 has no output list";
  EXPECT_EQ(dlg.LastRadioOutputs().mask, 0xFFFFFFFFu);

  // Disconnect, and connect the same radio at 3.28: no hint the second time.
  ASSERT_TRUE(ui::user::Click(dlg, kConnectId));
  unit.AddRules(testsupport::RadioIdentRules("Version: v3.28 b1 DCP (1 Jan 2020)"));
  ASSERT_TRUE(ui::user::Click(dlg, kConnectId));
  ui_.ExpectBox("These settings should ONLY be changed", platform::kIdOk);
  ui_.ExpectDialog("Setup Tavix", [](ui::Dialog& d) {
    // The radio's own output names, from its list.
    EXPECT_EQ(d.GetItemText(unitsetup::kBaseFirstDoutId + 2).rfind("Dout 3", 0), 0u);
    d.EndDialog(ui::IDOK);
  });
  dlg.OpenRadioSetup();
  EXPECT_EQ(unit.CountCommand("douts"), 1);
  EXPECT_EQ(dlg.LastRadioOutputs().mask, 0xFFFFFFC3u);
  EXPECT_TRUE(dlg.LastRadioOutputs().complete);
}

TEST_F(RadioActions, AnUnlistedRadioIsQueuedThenAddedWithTheQueue) {
  // The activated system is in the database and loaded, without this radio.
  platform::WriteFileAtomic(home_ + "/" + configdb::kUserDatabaseFileName,
                            testsupport::userdb::StandardUserDbFiles().user);
  testsupport::SimUnit unit(testsupport::SimDialect::Radio().With(testsupport::RadioIdentRules()));
  ScopedPorts ports(unit.Path());
  CorvaneDlg& dlg = Open();
  RecordingRadioServices services;
  dlg.SetRadioUnitServices(&services);
  sysdef::Activated().name = "Modbus Default";
  sysdef::SystemCompiler* activated = sysdef::ModelInSlot(sysdef::kSlotActivated);
  ASSERT_NE(activated, nullptr);
  activated->loadState = sysdef::kLoaded;
  activated->units.emplace_back();
  activated->units.back().esnText = "0753000000009999";
  sysdef::EsnTextToBcd("0753000000009999", activated->units.back().esn);
  EXPECT_TRUE(dlg.CheckActivatedInDatabase(false));

  std::vector<int> offered;
  std::string situation;
  ui_.ExpectDialog("Unknown Unit connected  -  Options", ::Choose(2, &offered, &situation));
  ASSERT_TRUE(ui::user::Click(dlg, kConnectId));
  EXPECT_EQ(situation, "Radio unit 0753000000001111 is not a part of the current activated system.");
  EXPECT_EQ(offered, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(services.written, (std::vector<std::string>{"{FakeQueueExpv3Import} queued"}));
  EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoNone);

  unsigned trigger = 0;
  sysdef::AutomationRecord seen;
  dlg.SetEditorRunner([&](ui::Dialog*, unsigned t) {
    trigger = t;
    seen = sysdef::Automation();
    EXPECT_EQ(sysdef::ReloadMask(), 1);
    IoConfigToolResult r;
    r.requestedName = "Modbus Default";
    return r;  // the system was not found: nothing is reloaded
  });
  ASSERT_TRUE(ui::user::Click(dlg, kConnectId));  // disconnect
  ui_.ExpectDialog("Unknown Unit connected  -  Options", ::Choose(3, &offered));
  ASSERT_TRUE(ui::user::Click(dlg, kConnectId));
  EXPECT_EQ(offered, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(trigger, 1u);
  EXPECT_EQ(seen.mode, sysdef::kAutoAddRadioUnit);
  EXPECT_EQ(seen.text, "/tmp/radio.expv3");
  EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoNone);
  EXPECT_FALSE(Shell().queuedUnits);
  EXPECT_NE(Log().find("((Trig=1 found=0 reload=0 Modbus Default:))"), std::string::npos) << Log();
}

TEST_F(RadioActions, ReplacingWithAnUnlistedRadioReadsItsCardsFromTheRadio) {
  platform::WriteFileAtomic(home_ + "/" + configdb::kUserDatabaseFileName,
                            testsupport::userdb::StandardUserDbFiles().user);
  auto cards = std::make_shared<testsupport::SimDcpUnit>();
  cards->SetCard(0, "0753000000001111");
  cards->SetCard(1, "7760000000000322");
  cards->SetCard(3, "8260000000000324");
  testsupport::SimUnit unit(testsupport::SimDialect::Radio().With(cards->Rules()).With(testsupport::RadioIdentRules()));
  ScopedPorts ports(unit.Path());
  CorvaneDlg& dlg = Open();
  sysdef::Activated().name = "Modbus Default";
  sysdef::SystemCompiler* activated = sysdef::ModelInSlot(sysdef::kSlotActivated);
  ASSERT_NE(activated, nullptr);
  activated->loadState = sysdef::kLoaded;
  activated->units.emplace_back();
  activated->units.back().esnText = "0753000000009999";
  sysdef::EsnTextToBcd("0753000000009999", activated->units.back().esn);
  EXPECT_TRUE(dlg.CheckActivatedInDatabase(false));

  sysdef::AutomationRecord seen;
  std::array<std::string, 8> seenCards;
  dlg.SetEditorRunner([&](ui::Dialog*, unsigned) {
    seen = sysdef::Automation();
    if (seen.unitData) seenCards = *static_cast<const std::array<std::string, 8>*>(seen.unitData);
    IoConfigToolResult r;
    r.requestedName = "Modbus Default";
    return r;
  });
  ui_.ExpectDialog("Unknown Unit connected  -  Options", ::Choose(0));
  ASSERT_TRUE(ui::user::Click(dlg, kConnectId));
  // The cards come from the radio itself, an empty slot as blanks.
  EXPECT_EQ(seen.mode, sysdef::kAutoReplaceUnit);
  EXPECT_EQ(seen.unitNumber, 776);
  EXPECT_EQ(seenCards[0], "0753000000001111");
  EXPECT_EQ(seenCards[2], std::string(16, ' '));
  EXPECT_EQ(seenCards[3], "8260000000000324");
  EXPECT_GE(unit.CountCommand("esn 5"), 1);
}

// --- The editor's launch and the timer, without a unit ---

class ScriptedArchives final : public HostArchiveService {
public:
  int ListHostArchives(sysdef::SystemCompiler& model) override {
    ++lists;
    model.hostArchiveIndex = 0;
    return 0;
  }
  int CheckHostArchive(sysdef::SystemCompiler& model) override { return model.hostArchiveComparison = comparison; }
  int FetchHostArchive(sysdef::SystemCompiler&, const std::string& path) override {
    fetchedInto = path;
    return fetchResult;
  }
  int lists = 0;
  int comparison = 0x60;
  int fetchResult = 1;
  std::string fetchedInto;
};

// The loader's fixture system as a version folder of the program, with
// `moreUnits` beside its files.
void WriteFixtureVersion(const std::string& home, const std::string& version,
                         const std::vector<std::pair<std::string, std::string>>& moreUnits = {}) {
  const std::string folder = home + "/Tavix_Systems/Riverside/" + version;
  ASSERT_TRUE(platform::CreateFolder(folder));
  for (const char* name : {"Host.tavix", "nonDCP.tavix", "Base.tavix", "Pump North.tavix", "Pump West.tavix"})
    ASSERT_TRUE(platform::WriteFileAtomic(folder + "/" + name,
                                          testsupport::ReadFileText(std::string(SYSDEF_TEST_DATA) + "/" + name)));
  for (const auto& [name, text] : moreUnits) ASSERT_TRUE(platform::WriteFileAtomic(folder + "/" + name, text));
}

int RoleButtonCaptioned(CorvaneDlg& dlg, const std::string& caption) {
  for (int id : kRoleButtonIds)
    if (dlg.GetItemText(id) == caption && dlg.Item(id).IsVisible()) return id;
  return 0;
}

// Version A activated and loaded at connection, version B activated in the
// editor afterwards: "&Write Capture" sends B, and the host holds B.
TEST_F(MainActions, TheCaptureWrittenAfterASecondActivationIsTheNewVersion) {
  constexpr const char* kFirst = "20240101_120000";
  constexpr const char* kSecond = "20240301_120000";
  WriteFixtureVersion(home_, kFirst);
  // The second version has a unit more.
  WriteFixtureVersion(home_, kSecond,
                      {{"Pump East.tavix", "SYSDEF( FORMAT_0 )\nCARDEF( CARD_742 )\nCRDESN( 7420000000000077 )\n"
                                           "CARDEC( CARD_753, v2 )\n"}});
  profile_->WriteString("TavixDCP", "CurrentSystem", "Riverside");
  profile_->WriteString("TavixDCP", "CurrentVersion", kFirst);
  ASSERT_TRUE(platform::WriteFileAtomic(home_ + "/" + configdb::kUserDatabaseFileName,
                                        testsupport::userdb::StandardUserDbFiles().user));
  std::unique_ptr<SimHostUnit> host = NewHostV3("");
  ScopedPorts ports(host->Unit().Path());
  Choose("TavixV3", "Host unit");
  ui_.ExpectBox("Database does not contain the current Activated system", platform::kIdOk);
  CorvaneDlg& dlg = Open();
  ui_.ExpectDialog("Host has no Capture", ::Choose(sysdef::kCaptureLookOnly));
  ASSERT_TRUE(ui::user::Click(dlg, kConnectId));
  ASSERT_NE(sysdef::ModelInSlot(sysdef::kSlotActivated), nullptr);
  ASSERT_EQ(sysdef::ModelInSlot(sysdef::kSlotActivated)->systemVersion, kFirst);

  IoConfigToolResult activation;
  activation.systemFound = true;
  activation.reloadRequested = {true, true};
  activation.requestedName = "Riverside";
  activation.requestedVersion = kSecond;
  dlg.SetEditorRunner([&](ui::Dialog*, unsigned) { return activation; });
  ui_.ExpectDialog("Host has no Capture", ::Choose(sysdef::kCaptureLookOnly));
  ASSERT_TRUE(ui::user::Click(dlg, kEditSystemsId));
  EXPECT_EQ(sysdef::Activated().version, kSecond);

  ui_.ExpectDialog("Tavix System Definition", [](ui::Dialog& d) { ui::user::Click(d, 3941); });
  ui_.ExpectBox("Store Capture into Host\nAre you sure?", platform::kIdYes);
  ui_.ExpectDialog("Writing Tavix Host Capture", [](ui::Dialog&) {});
  ui_.ExpectBox("Capture written successfully.", platform::kIdOk);
  const int button = RoleButtonCaptioned(dlg, "Tavix System in &Host");
  ASSERT_NE(button, 0);
  ASSERT_TRUE(ui::user::Click(dlg, button));

  // What the second version's files make for this host, block by block.
  sysdef::SystemCompiler* written = sysdef::ModelInSlot(sysdef::kSlotHost);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->systemVersion, kSecond);
  EXPECT_NE(written->FindUnitByEsnText("7420000000000077"), nullptr);
  const std::vector<std::vector<uint8_t>> kept = host->Host().Store();
  ASSERT_FALSE(written->capturePackets.empty());
  ASSERT_GE(kept.size(), written->capturePackets.size());
  for (std::size_t k = 0; k < written->capturePackets.size(); ++k)
    EXPECT_EQ(kept[k], sysdef::KeptCaptureBlock(written->capturePackets[k])) << "block " << k;
  // Identified again after the restart, the host names the second version.
  EXPECT_EQ(Identity().hostSystemVersion, kSecond);
  EXPECT_EQ(profile_->GetString("TavixDCP", "CurrentVersion", ""), kSecond);
}

class EditorLaunch : public MainActions {
protected:
  void SetUp() override {
    MainActions::SetUp();
    Choose("TavixV3", "Host unit");
    Open();
    dlg_->SetEditorRunner([this](ui::Dialog*, unsigned t) {
      triggers.push_back(t);
      states.push_back(sysdef::Automation());
      masks.push_back(sysdef::ReloadMask());
      sources.push_back(sysdef::EditSource());
      const int before = dlg_->TimerTicks();
      dlg_->FireTimer(kMainTimerId);  // the timer stands still while the editor is open
      EXPECT_EQ(dlg_->TimerTicks(), before + 1);
      EXPECT_EQ(sysdef::Automation().mode, states.back().mode);
      return result;
    });
  }
  void Tick() { dlg_->FireTimer(kMainTimerId); }
  std::vector<unsigned> triggers;
  std::vector<sysdef::AutomationRecord> states;
  std::vector<int> masks, sources;
  IoConfigToolResult result;
};

TEST_F(EditorLaunch, TheTimerAdvancesOnlyItsOwnStepsAndEndsSequences) {
  sysdef::AutomationRecord& a = sysdef::Automation();
  a.mode = sysdef::kAutoProgramCapture;
  a.step = sysdef::kAutoStepCaptureDone;
  Tick();
  EXPECT_EQ(a.mode, sysdef::kAutoProgramCapture);
  a.step = 3;
  sysdef::ReloadMask() = 2;
  Tick();
  EXPECT_EQ(a.mode, sysdef::kAutoNone);
  EXPECT_EQ(sysdef::ReloadMask(), 1);

  // Auto update, step 0: the editor opens on the third model.
  a.mode = sysdef::kAutoUpdateFiles;
  a.step = 0;
  sysdef::ReloadMask() = 0;
  Tick();
  ASSERT_EQ(triggers, (std::vector<unsigned>{6}));
  EXPECT_EQ(states[0].step, 1);
  EXPECT_EQ(masks[0], 4);
  // Steps 1 to 3 belong to the editor.
  a.step = 2;
  Tick();
  EXPECT_EQ(triggers.size(), 1u);
  // Step 4 with no loaded files fails the update.
  a.step = 4;
  ui_.ExpectBox("Auto Update failed!\n\nUpdated files for system could not be found.\n", platform::kIdOk);
  Tick();
  EXPECT_EQ(a.mode, sysdef::kAutoNone);
  // Step 4 with the files loaded and no unit: only told.
  a.mode = sysdef::kAutoUpdateFiles;
  a.step = 4;
  sysdef::CurrentSystemModel()->loadState = sysdef::kLoaded;
  ui_.ExpectBox("System files have been updated.", platform::kIdOk);
  Tick();
  EXPECT_EQ(a.mode, sysdef::kAutoNone);

  // The archive import: the editor on the host's system, reloading the third model.
  a.mode = sysdef::kAutoImportHostArchive;
  a.step = 0;
  sysdef::EnsureModelInSlot(sysdef::kSlotThird)->loadState = sysdef::kLoaded;
  Tick();
  EXPECT_EQ(triggers.back(), 7u);
  EXPECT_EQ(sources.back(), 2);
  EXPECT_EQ(masks.back(), 4);
  EXPECT_EQ(sysdef::ModelInSlot(sysdef::kSlotThird)->loadState, sysdef::kNothingLoaded);

  // A route table sequence opens the route table once its step is above 10.
  a.mode = sysdef::kAutoLoadRouteTable;
  a.step = 10;
  Tick();
  a.step = 11;
  // The real dialog on a Host v3 checks the base first; no host answers
  // here, so it says so and closes.
  ui_.ExpectDialog("Checking Base", [](ui::Dialog&) {});
  ui_.ExpectBox("Connection lost", ui::IDOK);
  Tick();

  // The reopen message keeps a route table's step 10.
  a.mode = sysdef::kAutoLoadRouteTable;
  a.step = 10;
  a.flags = 0x40;
  EXPECT_EQ(dlg_->SendMessage(kWmReopenEditor), 0);
  EXPECT_EQ(triggers.back(), 8u);
  EXPECT_EQ(states.back().mode, sysdef::kAutoImportTranscript);
  EXPECT_EQ(states.back().step, 10);
  EXPECT_EQ(states.back().flags, 0u);
  EXPECT_EQ(sources.back(), 4);
  EXPECT_EQ(masks.back(), 4);
}

TEST_F(EditorLaunch, TheModelsAreReloadedInTheirOrderAndTheHostArchiveIsCheckedAfterwards) {
  ScriptedArchives archives;
  SetHostArchiveService(&archives);
  sysdef::EnsureModelInSlot(sysdef::kSlotHost);
  result.systemFound = true;
  result.reloadRequested = {true, true};
  result.requestedName = "Farm";
  result.requestedVersion = "20240101_101010";
  sysdef::ReloadMask() = 2 | 4 | 8;  // bit 8 is no model's

  // No systems folder, and none can be made: a file holds its name.
  std::filesystem::remove_all(home_ + "/Tavix_Systems");
  ASSERT_TRUE(platform::WriteFileAtomic(home_ + "/Tavix_Systems", ""));
  // Each of the three models reloaded tries to make it and warns.
  for (int model = 0; model < 3; ++model) ui_.ExpectBox("Can't create directory for Tavix Systems", platform::kIdOk);
  ui_.ExpectBox("Cannot load specified tavix system because the Tavix systems repository has not yet been created.",
                platform::kIdOk);
  dlg_->LaunchIoConfigTool(0);
  EXPECT_EQ(triggers, (std::vector<unsigned>{0}));
  // The activated model is handled last and stays current; each slot got the system.
  EXPECT_EQ(sysdef::CurrentSystemModel(), sysdef::ModelInSlot(sysdef::kSlotActivated));
  for (int slot : {1, 2, 4}) EXPECT_EQ(sysdef::ModelInSlot(slot)->systemName, "Farm") << slot;
  EXPECT_EQ(profile_->GetString("TavixDCP", "CurrentSystem", ""), "Farm");
  EXPECT_EQ(profile_->GetString("TavixDCP", "CurrentVersion", ""), "20240101_101010");
  EXPECT_EQ(archives.lists, 1);
  EXPECT_FALSE(dlg_->EditorOpen());
  // Slots 4, 2 and 1 were loaded in that order, after the editor's line.
  const std::string log = Log();
  const std::size_t trig = log.find("((Trig=0 found=1 reload=1 Farm:20240101_101010))");
  const std::size_t third = log.find("((Reload 4 Farm:20240101_101010=0))");
  const std::size_t host = log.find("((Reload 2 Farm:20240101_101010=0))");
  const std::size_t activated = log.find("((Reload 1 Farm:20240101_101010=0))");
  ASSERT_NE(trig, std::string::npos) << log;
  ASSERT_NE(activated, std::string::npos) << log;
  EXPECT_LT(trig, third);
  EXPECT_LT(third, host);
  EXPECT_LT(host, activated);
  devicelink::LogStart();

  // The version folder missing.
  ASSERT_TRUE(platform::DeleteFileQuiet(home_ + "/Tavix_Systems"));
  platform::CreateFolder(home_ + "/Tavix_Systems");
  platform::CreateFolder(home_ + "/Tavix_Systems/Farm");
  ui_.ExpectBox("Can't find files to load the specified version of tavix system:\n\nFarm\n20240101_101010\n\n"
                "Please Activate it again to regenerate the system files.",
                platform::kIdOk);
  dlg_->OnEditSystems();

  // Found: the decision ran (no unit, nothing asked), so the newer database
  // version of the host's archive does not ask again. An editor that did not
  // find its system reloads nothing.
  platform::CreateFolder(home_ + "/Tavix_Systems/Farm/20240101_101010");
  dlg_->OnEditSystems();
  EXPECT_EQ(sysdef::Activated().selectResult, sysdef::kVersionFolderFound);
  result.systemFound = false;
  sysdef::ModelInSlot(sysdef::kSlotHost)->systemName = "Other";
  dlg_->OnEditSystems();
  EXPECT_EQ(sysdef::ModelInSlot(sysdef::kSlotHost)->systemName, "Other");
}

TEST_F(EditorLaunch, AFailedFetchSaysWhyAndQueuesNothing) {
  ScriptedArchives archives;
  SetHostArchiveService(&archives);
  sysdef::SystemCompiler* host = sysdef::EnsureModelInSlot(sysdef::kSlotHost);
  archives.fetchResult = -2;
  ui_.ExpectBox("Couldn't open TVZ file", platform::kIdOk);
  EXPECT_FALSE(FetchAndQueueHostArchive(dlg_.get(), *host, 0x21));
  EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoNone);

  archives.fetchResult = 1;
  host->hostArchiveIndex = 0;
  devicelink::ProblemSet(0, 4, 1);
  EXPECT_TRUE(FetchAndQueueHostArchive(dlg_.get(), *host, 0x73));
  EXPECT_EQ(archives.fetchedInto, home_ + "/CVimporthoststvz.TVZ");
  EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoImportHostArchive);
  EXPECT_EQ(sysdef::Automation().flags, 0x73u);
  EXPECT_EQ(sysdef::Automation().unitData, &host->hostArchives[0]);
  EXPECT_EQ(sysdef::EditSource(), 2);
  EXPECT_EQ(devicelink::ProblemTest(0, 4), 0);
  for (int r : {0, -1, -3, -4, -9}) EXPECT_FALSE(FetchFailureText(r).empty());
  EXPECT_EQ(FetchFailureText(-9), "Couldn't fetch capture from Host");
}

TEST_F(EditorLaunch, TheHostCaptureButtonOffersTheEditorWhenNothingIsLoaded) {
  ui_.ExpectBox("Cannot program capture into host because no tavix system is loaded in Corvane.\n\nChoose a system "
                "from the database now?",
                platform::kIdNo);
  dlg_->OnHostCaptureButton();
  EXPECT_TRUE(triggers.empty());

  // No systems folder can be made: the editor's reload says so.
  std::filesystem::remove_all(home_ + "/Tavix_Systems");
  ASSERT_TRUE(platform::WriteFileAtomic(home_ + "/Tavix_Systems", ""));
  ui_.ExpectBox("Cannot program capture into host because no tavix system is loaded", platform::kIdYes);
  ui_.ExpectBox("Can't create directory for Tavix Systems", platform::kIdOk);
  ui_.ExpectBox("Cannot load specified tavix system", platform::kIdOk);
  // A Host v3 is reached over a host's link: the setup dialog opens on its host face.
  ui_.ExpectDialog("Tavix System Definition", [](ui::Dialog& d) { d.EndDialog(ui::IDOK); });
  sysdef::ReloadMask() = 4;
  dlg_->OnHostCaptureButton();
  EXPECT_EQ(triggers, (std::vector<unsigned>{5}));
  EXPECT_EQ(masks.back(), 1);

  // A loaded system whose capture could not be built: the dialog that would
  // send it does not open, and the user is told why.
  sysdef::SystemCompiler* activated = sysdef::EnsureModelInSlot(sysdef::kSlotActivated);
  activated->locatedResult = sysdef::kVersionFolderFound;
  activated->loadState = sysdef::kLoaded;
  activated->captureProblem = "The capture needs more than 1536 blocks.";
  ui_.ExpectBox("Cannot program capture into host.\n\nThe capture needs more than 1536 blocks.", platform::kIdOk);
  dlg_->OnHostCaptureButton();
  EXPECT_EQ(triggers.size(), 1u);
}

// The v3 host's monitor when the host's system is not here.
class MonitorHost : public EditorLaunch {
protected:
  void SetUp() override {
    EditorLaunch::SetUp();
    SetHostArchiveService(&archives);
    Identity().hostSystemName = "Farm";
    Identity().hostSystemVersion = "20240101_101010";
  }
  // The runner says how the monitor was asked to monitor.
  void ExpectMonitor(std::string* text) {
    dlg_->SetHostMonitorRunner([text](ui::Dialog*, HostMonitorRun& run) {
      *text = std::string(run.mode < 0 ? "full" : "limited") + " monitoring of " + run.systemName + ":" +
              run.systemVersion;
    });
  }
  ScriptedArchives archives;
};

TEST_F(MonitorHost, WithoutAnArchiveOnlyLimitedMonitoringIsOffered) {
  const char* question = "Cannot find information needed for detailed monitoring of system in host.";
  ui_.ExpectBox(question, platform::kIdNo);
  dlg_->OnMonitorHost();
  std::string monitor;
  ui_.ExpectBox(question, platform::kIdYes);
  ExpectMonitor(&monitor);
  dlg_->OnMonitorHost();
  EXPECT_NE(monitor.find("limited monitoring of Farm:20240101_101010"), std::string::npos) << monitor;
  EXPECT_EQ(sysdef::ReloadMask(), 2);
  EXPECT_EQ(sysdef::EditSource(), 2);
}

TEST_F(MonitorHost, ABackupOnlyOffersThreeChoicesAndLimitedArrivesAsTwo) {
  sysdef::EnsureModelInSlot(sysdef::kSlotHost)->hostArchiveIndex = 0;
  Identity().hostSystemVersion.clear();
  std::vector<int> offered;
  std::string situation, monitor;
  ui_.ExpectDialog("Monitor Host  -  Options", ::Choose(2, &offered, &situation));
  ExpectMonitor(&monitor);
  dlg_->OnMonitorHost();
  EXPECT_EQ(offered, (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(situation, "Host does not have a valid system capture, but it contains a backup of a system.");
  EXPECT_NE(monitor.find("limited"), std::string::npos);
  EXPECT_NE(Log().find("((Prob: Host does not have a valid system capture, but it contains a backup of a system.=>2))"),
            std::string::npos);
}

TEST_F(MonitorHost, TheHostsArchiveIsImportedOrLimitedMonitoringOfferedWhenItCannotBe) {
  sysdef::SystemCompiler* host = sysdef::EnsureModelInSlot(sysdef::kSlotHost);
  host->hostArchiveIndex = 0;
  host->hostArchiveComparison = 0x40;  // the database has the system
  std::vector<int> offered;
  ui_.ExpectDialog("Monitor Host  -  Options", ::Choose(4, &offered));
  dlg_->OnMonitorHost();
  EXPECT_EQ(offered, (std::vector<int>{4, 1, 2, 3}));
  EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoImportHostArchive);
  EXPECT_EQ(sysdef::Automation().flags, 0x10u);

  sysdef::Automation() = sysdef::AutomationRecord{};
  archives.fetchResult = -3;
  std::string monitor;
  ui_.ExpectDialog("Monitor Host  -  Options", ::Choose(1));
  ui_.ExpectBox("Failed in attempt to\nLoad data from Host so can Monitor without Limited mode\n\nWould you like to "
                "monitor the system in Limited mode instead?",
                platform::kIdYes);
  ExpectMonitor(&monitor);
  dlg_->OnMonitorHost();
  EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoNone);
  EXPECT_NE(monitor.find("limited"), std::string::npos);
}

TEST_F(EditorLaunch, TheActivatedSystemAgainstTheDatabase) {
  platform::WriteFileAtomic(home_ + "/" + configdb::kUserDatabaseFileName,
                            testsupport::userdb::StandardUserDbFiles().user);
  const DatabaseLookup found = FindHostSystemInDatabase("Modbus Default", "", "", "");
  ASSERT_FALSE(found.failed);
  ASSERT_TRUE(found.word & 0x40);
  const std::string stamp = LastCandidateStamp();
  ASSERT_EQ(stamp.size(), 15u);

  struct Case {
    std::string name, version;
    bool inDatabase;
    int bit;  // problem bit 4.n set, -1 none
    const char* message;
  } cases[] = {
      {"Modbus Default", stamp, true, -1, nullptr},
      {"Modbus Default", "20000101_000000", true, 6, "Database contains an updated version of the Activated system"},
      {"Modbus Default", "29990101_000000", true, 5, "Database contains an old version of the Activated system"},
      {"Nowhere", "20000101_000000", false, 4, "Database does not contain the current Activated system"},
  };
  for (const Case& c : cases) {
    sysdef::Activated().name = c.name;
    sysdef::Activated().version = c.version;
    sysdef::Activated().selectResult = sysdef::kVersionFolderFound;
    if (c.message) ui_.ExpectBox(c.message, platform::kIdOk);
    EXPECT_EQ(dlg_->CheckActivatedInDatabase(true), c.inDatabase) << c.version;
    for (int bit : {4, 5, 6}) EXPECT_EQ(devicelink::ProblemTest(4, static_cast<uint16_t>(bit)), bit == c.bit ? 1 : 0);
    EXPECT_EQ(devicelink::ProblemTest(4, 3), 0);
  }
  // What was programmed into which host is recorded against the system.
  EXPECT_EQ(RecordProgrammedSystem("0769000000004321", "Modbus Default", stamp), 0);
  EXPECT_EQ(RecordProgrammedSystem("0769000000004321", "Nowhere", stamp), -1);
  const DatabaseLookup programmed = FindHostSystemInDatabase("Modbus Default", stamp, stamp, "0769000000004321");
  EXPECT_EQ(programmed.word & 0x0C, 0x0C) << "programmed with that name, into that host";

  // Not located, nothing activated: only 4.3, and nothing is said.
  sysdef::Activated() = sysdef::ActivatedSystem{};
  EXPECT_FALSE(dlg_->CheckActivatedInDatabase(true));
  EXPECT_EQ(devicelink::ProblemTest(4, 3), 1);
  EXPECT_EQ(devicelink::ProblemTest(4, 4), 0);

  // A database that is no database is told as such, not as a missing system.
  platform::WriteFileAtomic(home_ + "/" + configdb::kUserDatabaseFileName, "not a database");
  sysdef::Activated().name = "Modbus Default";
  sysdef::Activated().selectResult = sysdef::kVersionFolderFound;
  ui_.ExpectBox("is not a Corvane database", platform::kIdOk);
  ui_.ExpectBox("The user database could not be read", platform::kIdOk);
  EXPECT_FALSE(dlg_->CheckActivatedInDatabase(true));
  EXPECT_EQ(devicelink::ProblemTest(4, 4), 0);
  EXPECT_NE(Log().find("((FindHostSystem Modbus Default:"), std::string::npos);
}

}  // namespace
