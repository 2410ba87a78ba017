// The main dialog with a v3 host that keeps a capture, on a real
// pseudo-terminal: the capture information read at connect, the archive
// list told apart from no list, the host settings ("S&ystem") with the
// restore of a v1 file by playback, the monitor's extended-options switch,
// the database lookup the loader asks through, and a reload for the
// connected host. The restore's waits (the host's restart) run on the
// injected clock.
#include <gtest/gtest.h>

#include "platform/clock.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/corvane_dlg.h"
#include "app/host_archives.h"
#include "configdb/connections/db_connections.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/shared/problem_table.h"
#include "devicelink/link/transcript.h"
#include "dialogs/action_choice_dlg.h"
#include "hostcfg/modbus_dlg.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "sysdef/state/files_version_state.h"
#include "sysdef/host/host_capture_decision.h"
#include "sysdef/host/host_capture_info.h"
#include "sysdef/loader/host_system_lookup.h"
#include "sysdef/state/model_slots.h"
#include "tests/app/host_main_dialog_fixture.h"
#include "tests/app/sim_host_unit.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_folder.h"
#include "tests/support/userdb/standard_user_db.h"
#include "ui/user_input.h"

namespace {

using namespace app;

const std::string kOurs = devicelink::kProgramVersionText;

// A choice dialog: what it offered and said, then Cancel.
struct SeenChoice {
  std::string caption;
  std::string situation;
  std::vector<int> offered;
};
void Note(const dialogs::ActionChoiceDlg& choice, SeenChoice* seen) {
  seen->caption = choice.caption;
  seen->situation = choice.situationText;
  seen->offered.assign(choice.choiceValues.begin(), choice.choiceValues.begin() + choice.choiceCount);
}
std::function<void(ui::Dialog&)> Record(SeenChoice* seen) {
  return [seen](ui::Dialog& d) {
    Note(static_cast<dialogs::ActionChoiceDlg&>(d), seen);
    d.EndDialog(ui::IDCANCEL);
  };
}

// The same, confirming the choice with `value`.
std::function<void(ui::Dialog&)> Pick(int value, SeenChoice* seen) {
  return [value, seen](ui::Dialog& d) {
    auto& choice = static_cast<dialogs::ActionChoiceDlg&>(d);
    Note(choice, seen);
    for (int i = 0; i < choice.choiceCount; ++i) {
      if (choice.choiceValues[static_cast<std::size_t>(i)] == value) {
        ASSERT_TRUE(ui::user::Click(d, dialogs::kChoiceButtonIds[static_cast<std::size_t>(i)]));
      }
    }
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  };
}

// The clock the restore's waits for the host's restart run on. The debug
// log's writer keeps the real clock: it stops before the test clock comes in.
class RestartClock {
public:
  RestartClock() {
    devicelink::LogStop();
    clock_.SetRealPollSlice(100);
    scoped_.emplace(clock_);
  }

private:
  testsupport::FakeClock clock_{testsupport::FakeClock::Mode::Auto};
  std::optional<testsupport::ScopedClock> scoped_;
};

class HostSystem : public HostMainDialog {
protected:
  void SetUp() override {
    HostMainDialog::SetUp();
    devicelink::ProblemClearAll();
    devicelink::LogSetPaths(home_ + "/corvane_debug.txt", home_ + "/corvane_debug_prev.txt");
    devicelink::LogStart();
    profile_->WriteString("Comms", "System", "TavixV3");
    sysdef::SetHostCaptureSystem("", "");
  }
  void TearDown() override {
    dlg_.reset();
    ports_.reset();
    devicelink::PlaybackClose();
    devicelink::LogStop();
    HostMainDialog::TearDown();
  }
  // Connects to the host on the port: the date and time dialog stands in for
  // itself, and the capture decision is recorded and cancelled.
  void Connect(SeenChoice* decision) {
    ui_.ExpectDialog("Options", Record(decision));
    ASSERT_TRUE(ui::user::Click(*dlg_, kConnectId));
    ASSERT_TRUE(devicelink::CommsIsConnected());
  }
  // Opens the main dialog and connects it to `host`.
  CorvaneDlg& OpenConnected(SimHostUnit& host) {
    ports_ = std::make_unique<ScopedPorts>(host.Path());
    OpenMain();
    SeenChoice decision;
    Connect(&decision);
    return *dlg_;
  }
  void Disconnect() {
    ASSERT_TRUE(ui::user::Click(*dlg_, kConnectId));
    ASSERT_FALSE(devicelink::CommsIsConnected());
  }
  // The role button that reads `caption` now.
  // The loader's fixture system "Riverside" in its version folder, with an
  // archive of `archive` when it is not empty; returns the folder.
  std::string WriteFixtureSystem(const std::string& archive = "") {
    std::string folder = home_;
    for (const char* part : {"Tavix_Systems", "Riverside", "20240101_120000"}) {
      folder = platform::JoinPath(folder, part);
      platform::CreateFolder(folder);
    }
    for (const char* name : {"Host.tavix", "nonDCP.tavix", "Base.tavix", "Pump North.tavix", "Pump West.tavix"})
      EXPECT_TRUE(platform::WriteFileAtomic(platform::JoinPath(folder, name),
                                            testsupport::ReadFileText(std::string(SYSDEF_TEST_DATA) + "/" + name)));
    if (!archive.empty()) {
      EXPECT_TRUE(platform::WriteFileAtomic(platform::JoinPath(folder, "Riverside_20240101_120000.TVZ"), archive));
    }
    return folder;
  }
  void WriteUserDatabase() {
    ASSERT_TRUE(platform::WriteFileAtomic(home_ + "/" + configdb::kUserDatabaseFileName,
                                          testsupport::userdb::StandardUserDbFiles().user));
  }

  std::unique_ptr<ScopedPorts> ports_;
};

TEST_F(HostSystem, TheCaptureInformationIsReadAtConnectAndTheArchiveListIsToldFromNoList) {
  WriteUserDatabase();
  OpenMain();
  // A v3.10 host lists its archives: none is sound.
  testsupport::HostIdentity listing;
  SeenChoice listedNone;
  {
    SimHostUnit host(listing, CaptureInformationBlocks("Modbus Default", "20240101_120000", kOurs, kOurs, "v3.10"));
    ScopedPorts ports(host.Path());
    Connect(&listedNone);
    EXPECT_EQ(Identity().hostSystemName, "Modbus Default");
    EXPECT_EQ(Identity().hostSystemVersion, "20240101_120000");
    EXPECT_EQ(sysdef::HostCapture().systemName, "Modbus Default");
    EXPECT_EQ(sysdef::HostCapture().systemVersion, "20240101_120000");
    EXPECT_EQ(Shell().captureExportMatch, 1);
    EXPECT_EQ(Shell().captureProgramMatch, 1);
    EXPECT_EQ(Shell().captureHostMatch, 1);
    EXPECT_EQ(devicelink::ProblemTest(0, 0), 0) << "the host holds a capture";
    EXPECT_EQ(host.Unit().CountCommand("show tvz"), 1);
    ASSERT_FALSE(host.Host().Requests().empty());
    EXPECT_EQ(host.Host().Requests().front(), 0);
    Disconnect();
  }
  // A v3.07 host has no listing; its capture was written by another program
  // for another firmware.
  testsupport::HostIdentity older;
  older.version = "v3.07";
  SeenChoice notListed;
  {
    SimHostUnit host(older, CaptureInformationBlocks("Modbus Default", "20240101_120000", "Corvane Version v3.20.1",
                                                     kOurs, "v3.10"));
    ScopedPorts ports(host.Path());
    Connect(&notListed);
    EXPECT_EQ(Shell().captureExportMatch, 2);
    EXPECT_EQ(Shell().captureProgramMatch, 1);
    EXPECT_EQ(Shell().captureHostMatch, 2);
    EXPECT_EQ(host.Unit().CountCommand("show tvz"), 0);
    Disconnect();
  }
  // A list without a sound archive compares nothing with the database;
  // without a list the database is asked about the host's system itself,
  // and holds a newer version of it.
  const std::string incomplete = "System Capture in Tavix Host is incomplete and should be replaced.\r\r\n";
  const std::string limitedOnly = "Corvane can only Monitor the Host system in Limited mode.\r\r\n";
  EXPECT_EQ(listedNone.caption, "Host has incomplete Capture  -  Options");
  EXPECT_EQ(listedNone.situation, incomplete + limitedOnly);
  EXPECT_EQ(listedNone.offered, (std::vector<int>{10, 0}));
  EXPECT_EQ(notListed.caption, "Host has incomplete Capture  -  Options");
  EXPECT_EQ(notListed.situation, incomplete + "Database contains a newer version of the system in the Host.\r\r\n" +
                                     "There is currently no system activated for use by Corvane.\r\r\n" + limitedOnly);
  EXPECT_EQ(notListed.offered, (std::vector<int>{4, 2, 10, 0}));

  // A host without a capture: nothing is known of it.
  {
    SimHostUnit host(listing);
    ScopedPorts ports(host.Path());
    SeenChoice none;
    Connect(&none);
    EXPECT_EQ(Identity().hostSystemName, "");
    EXPECT_EQ(sysdef::HostCapture().systemName, "");
    EXPECT_EQ(devicelink::ProblemTest(0, 0), 1);
    EXPECT_EQ(none.caption, "Host has no Capture  -  Options");
  }
}

TEST_F(HostSystem, SystemSettingsForgetAClearedCaptureAndRestoreAV1FileByPlayback) {
  RestartClock clock;
  testsupport::HostIdentity id;
  SimHostUnit host(id, CaptureInformationBlocks("Farm", "20240101_101010", kOurs, kOurs, "v3.10"));
  CorvaneDlg& dlg = OpenConnected(host);
  EXPECT_EQ(Identity().hostSystemName, "Farm");
  sysdef::ModelInSlot(sysdef::kSlotHost)->locatedResult = sysdef::kVersionFolderFound;

  // The settings dialog cleared the capture.
  dlg.SetHostSettingsRunner([](ui::Dialog*) { return HostSettingsOutcome{true}; });
  ASSERT_TRUE(ui::user::Click(dlg, RoleButton("S&ystem")));
  EXPECT_EQ(Identity().hostSystemName, "");
  EXPECT_EQ(dlg.GetItemText(kHostLabel1Id), "System: (No Tavix System loaded)");
  EXPECT_EQ(sysdef::ModelInSlot(sysdef::kSlotHost)->locatedResult, 0);

  // A v1 file whose host has another ESN: while it plays, identification and
  // the settings dialogs take their answers from it.
  const std::string v1 = home_ + "/site.v1";
  ASSERT_TRUE(platform::WriteFileAtomic(
      v1, "show cfg\r\n769 Tavix Radio Host v3.10\r\n Id=1 net=2 ctrl=mbs\r\ncheck 1.0.0\r\nok\r\n"
          "show esn\r\nESN = 0769000000009999\r\nok\r\nshow status\r\nalive 12.0\r\nok\r\n"
          "show ps cards\r\nCards 788\r\nok\r\nmbs show\r\nmbs speed=19\r\nmbs parity=EVEN\r\nok\r\n"
          "mbs max offsets\r\nmax coil=100 inp=100\r\nok\r\n"));
  struct Step {
    std::string what;
    int mode;
    bool playing;
    std::string esn;
  };
  std::vector<Step> steps;
  auto note = [&](const std::string& what) {
    steps.push_back({what, sysdef::Automation().mode, devicelink::PlaybackIsOpen(), UnitInfo().unitEsn});
  };
  dlg.SetHostSettingsRunner([&](ui::Dialog*) {
    note("HostSetDlg");
    if (steps.size() == 1) {
      sysdef::Automation().mode = sysdef::kAutoRestoreV1Host;
      sysdef::Automation().step = 0;
      sysdef::Automation().text = v1;
    }
    return HostSettingsOutcome{};
  });
  SeenChoice played;
  ui_.ExpectDialog("Options", Record(&played));
  // A v3 host's control mode dialog takes the file's mode and writes it.
  host.Unit().Add("host ctrl = Mbs", "ok\r\n");
  ui_.ExpectDialog("Select Control Mode", [&](ui::Dialog& d) {
    note("CControlModeDlg");
    d.EndDialog(ui::IDOK);
  });
  // The MODBUS setup reads the host's settings from the file too.
  ui_.ExpectDialog("Modbus Setup", [&](ui::Dialog& d) {
    note("CModbusDlg");
    EXPECT_EQ(d.GetItemText(hostcfg::kMbsId), "1");
    d.EndDialog(ui::IDOK);
  });
  ui_.ExpectBox("Host has been restored to the specified v1 configuration.\n\nThe Route Table in Base may also "
                "need to be restored.\nAfter changing the connection to access the Base\nyou can use the same v1 "
                "file or a route file.",
                platform::kIdOk);
  ASSERT_TRUE(ui::user::Click(dlg, RoleButton("S&ystem")));

  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[1].what, "CControlModeDlg");
  EXPECT_EQ(steps[2].what, "CModbusDlg");
  EXPECT_EQ(steps[3].what, "HostSetDlg");
  EXPECT_EQ(host.Unit().CountCommand("host ctrl = Mbs"), 1);
  for (std::size_t i = 1; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].mode, sysdef::kAutoRestoreV1Host) << steps[i].what;
    EXPECT_TRUE(steps[i].playing) << steps[i].what;
    EXPECT_EQ(steps[i].esn, "0769000000009999") << steps[i].what << " was fed by the file";
  }
  // Then the host restarts keeping the settings, and is identified again.
  EXPECT_GE(host.Unit().CountCommand("reset save"), 1);
  EXPECT_FALSE(devicelink::PlaybackIsOpen());
  EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoNone);
  EXPECT_TRUE(devicelink::CommsIsConnected());
  EXPECT_EQ(UnitInfo().unitEsn, "0769000000004321");
  EXPECT_EQ(dlg.GetItemText(kConnectId), "Disco&nnect");
}

TEST_F(HostSystem, AV1FileThatDoesNotOpenChangesNothingInTheHost) {
  RestartClock clock;
  testsupport::HostIdentity id;
  SimHostUnit host(id);
  CorvaneDlg& dlg = OpenConnected(host);
  dlg.SetHostSettingsRunner([&](ui::Dialog*) {
    sysdef::Automation().mode = sysdef::kAutoRestoreV1Host;
    sysdef::Automation().step = 0;
    sysdef::Automation().text = home_ + "/missing.v1";
    return HostSettingsOutcome{};
  });
  ui_.ExpectBox("Cannot open the v1 configuration file\n" + home_ + "/missing.v1", platform::kIdOk);
  // The connection is made again.
  SeenChoice again;
  ui_.ExpectDialog("Options", Record(&again));
  dlg.OnHostSystemSettings();
  EXPECT_EQ(host.Unit().CountCommand("reset save"), 0);
  EXPECT_EQ(host.Unit().CountCommand("reset now"), 0);
  EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoNone);
  EXPECT_TRUE(devicelink::CommsIsConnected());
}

TEST_F(HostSystem, TheMonitorsExtendedOptionsSwitchIsKeptWhenItCloses) {
  testsupport::HostIdentity id;
  SimHostUnit host(id, CaptureInformationBlocks("Farm", "20240101_101010", kOurs, kOurs, "v3.10"));
  CorvaneDlg& dlg = OpenConnected(host);
  std::vector<HostMonitorRun> runs;
  bool closeWith = true;
  dlg.SetHostMonitorRunner([&](ui::Dialog*, HostMonitorRun& run) {
    runs.push_back(run);
    run.extendedOptions = closeWith;
  });
  // The host's system is not here and it keeps no archive: limited mode.
  const std::string limited = "Cannot find information needed for detailed monitoring of system in host.";
  ui_.ExpectBox(limited, platform::kIdYes);
  dlg.OnMonitorHost();
  EXPECT_TRUE(devicelink::Comms().extendedHostOptions);
  ui_.ExpectBox(limited, platform::kIdYes);
  closeWith = false;
  dlg.OnMonitorHost();
  EXPECT_FALSE(devicelink::Comms().extendedHostOptions);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].mode, 0);
  EXPECT_EQ(runs[0].systemName, "Farm");
  EXPECT_FALSE(runs[0].extendedOptions);
  EXPECT_TRUE(runs[1].extendedOptions) << "the monitor starts from the switch it last closed with";
}

TEST_F(HostSystem, TheMainDialogAnswersTheLoadersDatabaseQuestions) {
  WriteUserDatabase();
  EXPECT_EQ(sysdef::FindHostSystemInDatabase("Modbus Default", "20240101_120000"), 0u) << "no main dialog";
  OpenMain();
  EXPECT_NE(sysdef::FindHostSystemInDatabase("Modbus Default", "20240101_120000") & sysdef::kSystemNameFound, 0u);
  EXPECT_EQ(sysdef::FindHostSystemInDatabase("Nowhere", "20240101_120000"), 0u);
  dlg_.reset();
  EXPECT_EQ(sysdef::FindHostSystemInDatabase("Modbus Default", "20240101_120000"), 0u);
}

TEST_F(HostSystem, ASystemLoadedWhileAHostIsConnectedIsBuiltForThatHost) {
  WriteFixtureSystem();
  testsupport::HostIdentity id;
  id.version = "v3.22";
  SimHostUnit host(id);
  OpenConnected(host);
  sysdef::FilesVersionState() = sysdef::kFilesVersionNone;
  sysdef::SetCurrentSystemModel(sysdef::EnsureModelInSlot(sysdef::kSlotActivated));
  EXPECT_EQ(dlg_->SelectAndLoadSystem("Riverside", "20240101_120000"), sysdef::kVersionFolderFound);
  const sysdef::SystemCompiler* model = sysdef::ModelInSlot(sysdef::kSlotActivated);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->loadState, sysdef::kLoaded);
  EXPECT_EQ(model->compile.hostVersion, "v3.22");
  EXPECT_FALSE(model->capturePackets.empty()) << model->captureProblem;
  EXPECT_EQ(sysdef::FilesVersionState(), sysdef::kFilesThisVersion);
}

TEST_F(HostSystem, TheHostsArchiveIsFetchedThroughTheLoaderAndItsImportQueued) {
  std::string archive;
  for (int i = 0; i < 3000; ++i) archive.push_back(static_cast<char>(i * 13 + i / 97));
  WriteFixtureSystem(archive);
  // The capture a v3.10 host keeps of the system, archive included.
  KeptBlocks blocks;
  int first = -1, last = -1;
  {
    sysdef::SystemCompiler built;
    built.SelectSystem("Riverside", "20240101_120000", false);
    ASSERT_EQ(built.LoadSystem({"v3.10", true}), sysdef::kLoaded);
    for (const sysdef::HostPacket& packet : built.capturePackets) {
      blocks.push_back(sysdef::KeptCaptureBlock(packet));
      if (packet.frame[5] != sysdef::kSectionArchive) continue;
      if (first < 0) first = static_cast<int>(blocks.size()) - 1;
      last = static_cast<int>(blocks.size()) - 1;
    }
  }
  ASSERT_GT(last, first);
  testsupport::HostIdentity id;
  SimHostUnit host(id, blocks,
                   "TVZ 0[" + std::to_string(first) + "-" + std::to_string(last) +
                       "] 20240102_080000= Riverside, 20240101_120000\r\n");
  ScopedPorts ports(host.Path());
  OpenMain();
  // Not in the (absent) user database: importing it is offered first.
  SeenChoice decision;
  ui_.ExpectDialog("Options", Pick(sysdef::kCaptureImportFromHost, &decision));
  ASSERT_TRUE(ui::user::Click(*dlg_, kConnectId));
  EXPECT_EQ(decision.situation, "Host contains a system capture which is not in the database.\r\r\n");
  ASSERT_FALSE(decision.offered.empty());
  EXPECT_EQ(decision.offered.front(), sysdef::kCaptureImportFromHost);
  EXPECT_EQ(testsupport::ReadFileText(ImportArchiveFile()), archive);
  EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoImportHostArchive);
  EXPECT_EQ(sysdef::Automation().flags, 0x21u);
  EXPECT_EQ(sysdef::Automation().text, ImportArchiveFile());
  const std::vector<int> asked = host.Host().Requests();
  EXPECT_NE(std::find(asked.begin(), asked.end(), first), asked.end()) << "the archive's blocks were read";
  // The read went behind the progress box, stepped once per block answered.
  devicelink::LogStop();
  const std::string log = testsupport::ReadFileText(home_ + "/corvane_debug.txt");
  const std::string box = "((Reading Tavix Host Capture: ";
  const std::size_t at = log.find(box);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_GE(std::atoi(log.c_str() + at + box.size()), last - first + 1);
}

TEST_F(HostSystem, TheDateAndTimeDialogIdentifiesTheHostOnce) {
  testsupport::HostIdentity id;
  SimHostUnit host(id);
  // Five minutes slow, so the date and time dialog asks.
  host.Unit().Add("show time", testsupport::HostClockReply("Time", platform::GetClock().Now() - 300));
  ScopedPorts ports(host.Path());
  OpenMain();
  // The unit is identified before the date and time dialog opens, and not
  // again after it.
  int identifiedInDialog = -1;
  ui_.ExpectDialog("Synchronise date/time", [&](ui::Dialog& d) {
    identifiedInDialog = host.Unit().CountCommand("show cfg");
    d.EndDialog(ui::IDCANCEL);
  });
  SeenChoice decision;
  ui_.ExpectDialog("Options", Record(&decision));
  ASSERT_TRUE(ui::user::Click(*dlg_, kConnectId));
  EXPECT_EQ(identifiedInDialog, 1);
  EXPECT_EQ(host.Unit().CountCommand("show cfg"), 1);
  EXPECT_EQ(host.Unit().CountCommand("show esn"), 1);
  EXPECT_EQ(UnitInfo().unitEsn, "0769000000004321");
}

}  // namespace
