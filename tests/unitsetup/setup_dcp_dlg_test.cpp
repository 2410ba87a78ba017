// The capture and unit setup dialog's host face offscreen, over a simulated
// v3 host on a pseudo-terminal: its layout, the write with its question and
// each way it ends, the automatic update and "&Read Capture".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "devicelink/link/binary_frame.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/link/link_state.h"
#include "dialogs/action_choice_dlg.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "route/dialog/route_table_dlg.h"
#include "sysdef/state/automation.h"
#include "sysdef/capture/host_capture.h"
#include "sysdef/capture/host_packet.h"
#include "sysdef/state/model_slots.h"
#include "sysdef/model/system_compiler.h"
#include "tests/monitor/close_while_loading.h"
#include "tests/support/fake_clock.h"
#include "tests/sysdef/sysdef_fixture.h"
#include "sysdef/catalogue/card_catalogue.h"
#include "sysdef/model/esn_text.h"
#include "tests/support/simunit/host_action_rules.h"
#include "tests/support/simunit/sim_dcp_unit.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_host_v3.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"
#include "unitsetup/capture/capture_write_prog_log.h"
#include "unitsetup/system/setup_dcp_dlg.h"

namespace unitsetup {
namespace {

using devicelink::DeviceType;

constexpr const char* kSystem = "Riverside";
constexpr const char* kVersion = "20240101_120000";

// The write loads its own model from the system's files: the loader's
// fixture system is the activated one, in the program folder.
class SetupDcpDlgTest : public ::testing::Test {
protected:
  SetupDcpDlgTest() : scoped_(clock_), home_(folder_.Path()), profile_(folder_.File("Corvane.ini")) {
    // Unacknowledged packets wait out their whole time-outs: a short real
    // slice keeps that quick.
    clock_.SetRealPollSlice(5);
    Reset();
    platform::SetAppProfile(&profile_);
    unit_ = std::make_unique<testsupport::SimUnit>(testsupport::SimDialect::Host().With(
        testsupport::HostRestartRules(testsupport::RadioHostBanner("v3.10"))));
    store_.Attach(*unit_);
    devicelink::ConnectionSettings s;
    s.port = unit_->Path();
    s.deviceType = DeviceType::HostV3;
    s.linkType = DeviceType::HostV1;
    devicelink::ApplyConnectionSettings(s);
    EXPECT_EQ(devicelink::CommsOpenPort(0), 0);

    WriteSystem(kVersion);
    auto* model = new sysdef::SystemCompiler();
    sysdef::SetModelInSlot(sysdef::kSlotActivated, model);
    sysdef::SetCurrentSystemModel(model);
    model->locatedResult = model->SelectSystem(kSystem, kVersion, false);
    EXPECT_EQ(model->locatedResult, sysdef::kVersionFolderFound);
    model->loadState = sysdef::kLoaded;
    model_ = model;

    opening_.showHostSystem = [this](const std::string& name, const std::string& version) {
      shown_.push_back(name + "|" + version);
    };
    opening_.reconnectAndIdentify = [this] {
      ++reconnects_;
      return devicelink::CommsConnect() == 0;
    };
    opening_.connectedEsn = [] { return std::string("0769000000004321"); };
    opening_.unitVersion = "v3.10";
    opening_.captureLink = {"v3.10", true};
    opening_.programFolder = folder_.Path();
    opening_.routeOpening.hostV3 = false;  // the base check is the route dialog's own business
    opening_.routeOpening.tavixV3System = false;
  }
  ~SetupDcpDlgTest() override {
    sysdef::SetModelInSlot(sysdef::kSlotActivated, nullptr);
    sysdef::SetModelInSlot(sysdef::kSlotHost, nullptr);
    sysdef::SetCurrentSystemModel(nullptr);
    sysdef::EndAutomationSequence();
    devicelink::CommsClosePort();
    platform::SetAppProfile(nullptr);
    Reset();
  }
  static void Reset() {
    devicelink::ResetLinkState();
    devicelink::FrameReceiverOfLink().Reset();
    devicelink::CommsAbortFlag().store(0);
    devicelink::SetConnectWindows(nullptr, nullptr);
  }
  // The fixture system's files as the version's folder, made anew; `more`
  // are written beside them.
  std::string WriteSystem(const std::string& version,
                          const std::vector<std::pair<std::string, std::string>>& more = {}) {
    const std::string folder = sysdeftest::MakeVersionFolder(folder_.Path(), kSystem, version);
    std::filesystem::remove_all(folder);
    platform::CreateFolder(folder);
    for (const char* name : {"Host.tavix", "nonDCP.tavix", "Base.tavix", "Pump North.tavix", "Pump West.tavix"})
      EXPECT_TRUE(platform::WriteFileAtomic(platform::JoinPath(folder, name), sysdeftest::Fixture(name)));
    for (const auto& [name, text] : more) EXPECT_TRUE(platform::WriteFileAtomic(platform::JoinPath(folder, name), text));
    return folder;
  }
  std::string SystemFolder() const { return platform::JoinPath(platform::JoinPath(folder_.Path(), "Tavix_Systems"), kSystem); }
  // The packets of the model the write made, as the host should hold them.
  static std::vector<int> WrittenModelBlocks() {
    std::vector<int> blocks;
    if (const sysdef::SystemCompiler* host = sysdef::ModelInSlot(sysdef::kSlotHost))
      for (std::size_t k = 0; k < host->capturePackets.size(); ++k) blocks.push_back(static_cast<int>(k));
    return blocks;
  }
  // Opens the dialog modally; `action` runs once it is open.
  int Run(std::function<void(CSetupDCPDlg&)> action) {
    CSetupDCPDlg dlg(nullptr, opening_);
    script_.ExpectDialog("Tavix System Definition", [&](ui::Dialog& d) { action(static_cast<CSetupDCPDlg&>(d)); });
    const int ended = dlg.DoModal();
    writeResult_ = dlg.WriteResult();
    return ended;
  }
  void ExpectSaving() { script_.ExpectDialog("Writing Tavix Host Capture", [](ui::Dialog&) {}); }

  testsupport::FakeClock clock_;
  testsupport::ScopedClock scoped_;
  testsupport::TempFolder folder_;
  sysdeftest::ProgramFolderScope home_;
  platform::Profile profile_;
  testsupport::ScriptedUi script_;
  testsupport::SimHostV3 store_;
  std::unique_ptr<testsupport::SimUnit> unit_;
  sysdef::SystemCompiler* model_ = nullptr;
  SetupDcpOpening opening_;
  std::vector<std::string> shown_;
  int reconnects_ = 0;
  unsigned writeResult_ = 0;
};

TEST_F(SetupDcpDlgTest, HostFaceShowsOneRowOfButtons) {
  for (bool advanced : {false, true}) {
    SCOPED_TRACE(advanced ? "advanced" : "plain");
    opening_.advancedMode = advanced;
    Run([&](CSetupDCPDlg& d) {
      EXPECT_TRUE(d.HostFace());
      EXPECT_EQ(d.GetItemText(kSdWriteSystem), "&Write Capture");
      EXPECT_TRUE(d.Item(kSdWriteSystem).IsVisible());
      EXPECT_TRUE(d.Item(kSdWriteSystem).IsEnabled());
      EXPECT_EQ(d.Item(kSdSaveSystem).IsVisible(), advanced);
      EXPECT_EQ(d.GetItemText(ui::IDOK), "&Close");
      for (int id : {static_cast<int>(kSdUnitGroup), CardEsnId(0), CardStatusId(5), static_cast<int>(kSdUpdateCfg),
                     static_cast<int>(ui::IDCANCEL)})
        EXPECT_FALSE(d.Item(id).IsVisible()) << id;
      // The window holds just the row.
      const ui::Rect close = d.Item(ui::IDOK).GetRect();
      EXPECT_LT(d.GetClientRect().bottom, close.bottom * 2);
      EXPECT_GE(d.GetClientRect().right, close.right);
      if (advanced) testsupport::CheckReadableScreenshot(d, "setup_dcp_host_face");
      d.EndDialog(ui::IDOK);
    });
  }
  EXPECT_TRUE(unit_->WaitForCommand("host dbg=0", 1000));
}

TEST_F(SetupDcpDlgTest, WriteAskedForIsWrittenLoggedAndClosesTheDialog) {
  script_.ExpectBox("Store Capture into Host\nAre you sure?", ui::IDYES);
  ExpectSaving();
  script_.ExpectBox("Capture written successfully.", ui::IDOK);
  Run([](CSetupDCPDlg& d) { ui::user::Click(d, kSdWriteSystem); });
  EXPECT_EQ(writeResult_, 2u);
  EXPECT_FALSE(store_.Written().empty());
  EXPECT_EQ(store_.Written(), WrittenModelBlocks());
  EXPECT_EQ(reconnects_, 1);
  EXPECT_EQ(shown_.back(), "Riverside|20240101_120000");
  const std::string log = testsupport::ReadFileText(platform::JoinPath(SystemFolder(), capture::kProgLogName));
  EXPECT_EQ(log.rfind(capture::kProgLogHeader, 0), 0u);
  EXPECT_NE(log.find(",\"0769000000004321\",Riverside,20240101_120000,Write host\r\n"), std::string::npos);
}

// The model loaded earlier is not what goes out: the write loads the
// system's files as they are now into a model of its own, which the main
// dialog then works on as the host's, and the written system stays the
// activated one.
TEST_F(SetupDcpDlgTest, TheWriteSendsTheSystemsFilesAsTheyAreNow) {
  const std::vector<uint8_t> stale(3 * sysdef::kCaptureBlockData - 2, 0x5A);
  sysdef::AppendSectionPackets(model_->capturePackets, sysdef::kSectionArchive, stale, 0);
  // Since that load a unit has joined the system.
  WriteSystem(kVersion, {{"Pump East.tavix", sysdeftest::JoinLines({"SYSDEF( FORMAT_0 )", "CARDEF( CARD_742 )",
                                                                      "CRDESN( 7420000000000077 )",
                                                                      "CARDEC( CARD_753, v2 )"})}});
  profile_.WriteString("TavixDCP", "CurrentSystem", "Elsewhere");
  script_.ExpectBox("Store Capture into Host\nAre you sure?", ui::IDYES);
  ExpectSaving();
  script_.ExpectBox("Capture written successfully.", ui::IDOK);
  Run([](CSetupDCPDlg& d) { ui::user::Click(d, kSdWriteSystem); });
  EXPECT_EQ(writeResult_, 2u);

  sysdef::SystemCompiler* host = sysdef::ModelInSlot(sysdef::kSlotHost);
  ASSERT_NE(host, nullptr);
  EXPECT_NE(host, model_);
  EXPECT_EQ(sysdef::ModelInSlot(sysdef::kSlotActivated), model_) << "the activated model stays";
  EXPECT_EQ(host->loadState, sysdef::kLoaded);
  EXPECT_NE(host->FindUnitByEsnText("7420000000000077"), nullptr) << "the unit that joined is in the written system";
  ASSERT_EQ(store_.Written(), WrittenModelBlocks());
  const std::vector<std::vector<uint8_t>> kept = store_.Store();
  ASSERT_GE(kept.size(), host->capturePackets.size());
  for (std::size_t k = 0; k < host->capturePackets.size(); ++k)
    EXPECT_EQ(kept[k], sysdef::KeptCaptureBlock(host->capturePackets[k])) << "block " << k;
  EXPECT_EQ(sysdef::EditSource(), sysdef::kEditHost);
  EXPECT_EQ(sysdef::ReloadMask(), sysdef::kReloadHost);
  EXPECT_EQ(profile_.GetString("TavixDCP", "CurrentSystem", ""), kSystem);
  EXPECT_EQ(profile_.GetString("TavixDCP", "CurrentVersion", ""), kVersion);
}

TEST_F(SetupDcpDlgTest, RefusedAndFailedWrites) {
  struct Case {
    const char* name;
    std::function<void()> spoil;  // what is wrong with the system's files
    int question;  // the answer to the first question
    std::vector<std::pair<const char*, int>> boxes;
  };
  const std::string junk("\x00\xFF\x01garbage\r\nCARDEC(\r\n", 20);
  const Case cases[] = {
      {"said No", [] {}, ui::IDNO, {}},
      {"nothing loaded", [&] { std::filesystem::remove_all(platform::JoinPath(SystemFolder(), kVersion)); }, ui::IDYES,
       {{"Files needed for system could not be found.\n\nGenerate system files now?", ui::IDNO},
        {"No system has been successfully loaded into Corvane, so you cannot write a capture into the host.", ui::IDOK}}},
      {"faulty, said No", [&] { WriteSystem(kVersion, {{"Junk.tavix", junk}}); }, ui::IDYES,
       {{"System Capture is faulty.\n\nAre you sure you want to store it in the host?", ui::IDNO}}},
      // A faulty load builds no capture.
      {"faulty, no capture", [&] { WriteSystem(kVersion, {{"Junk.tavix", junk}}); }, ui::IDYES,
       {{"System Capture is faulty.\n\nAre you sure you want to store it in the host?", ui::IDYES},
        {"System Capture is invalid.\nIt will not be stored into the host.", ui::IDOK}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil();
    script_.ExpectBox("Store Capture into Host\nAre you sure?", c.question);
    for (const auto& [text, answer] : c.boxes) script_.ExpectBox(text, answer);
    bool stillOpen = false;
    Run([&](CSetupDCPDlg& d) {
      ui::user::Click(d, kSdWriteSystem);
      stillOpen = true;
      d.EndDialog(ui::IDOK);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(writeResult_, 0u);
    EXPECT_TRUE(store_.Written().empty());
    EXPECT_TRUE(store_.Erased().empty());
    EXPECT_TRUE(script_.Unused().empty());
    WriteSystem(kVersion);
  }
  // A write the user confirmed stopped the host's monitor output first.
  EXPECT_TRUE(unit_->WaitForCommand("host monitor = 0", 2000));
  EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoNone) << "no regeneration was asked for";
}

// A packet the host never acknowledges: the host is shown without a system,
// the port is closed and the dialog closes.
// The window closed from outside while the capture is written behind the
// Saving box (which refuses Escape: a capture cut short leaves the host
// without one): the write finishes, its worker ends with the box, the
// outcome is kept for the main dialog, and nothing is shown for a window
// that has gone.
TEST_F(SetupDcpDlgTest, ClosedWhileWritingNothingFollowsTheClose) {
  unit_->SetLineTiming(true);
  // Paced bytes take real time: a poll waits long enough for them before it
  // counts as silent on the fake clock.
  clock_.SetRealPollSlice(250);
  script_.ExpectBox("Store Capture into Host\nAre you sure?", ui::IDYES);
  CSetupDCPDlg dlg(nullptr, opening_);
  script_.ExpectDialog("Tavix System Definition", [](ui::Dialog& d) { ui::user::Click(d, kSdWriteSystem); });
  {
    monitortest::CloseWhen close(
        script_, "Writing Tavix Host Capture", [&] { return !store_.Written().empty(); },
        [] { return std::string("no block was written"); }, monitortest::CloseBy::kOutside, 0, nullptr, &dlg);
    (void)dlg.DoModal();
  }
  EXPECT_FALSE(dlg.HasWindow());
  EXPECT_EQ(store_.Written(), WrittenModelBlocks()) << "the write was cut short";
  EXPECT_EQ(dlg.WriteResult(), 2u);
}

TEST_F(SetupDcpDlgTest, UnacknowledgedPacketClosesPortAndDialog) {
  store_.DropAcks(1, -1);
  script_.ExpectBox("Store Capture into Host\nAre you sure?", ui::IDYES);
  ExpectSaving();
  script_.ExpectBox("Problem storing capture into host!\nPlease try again.", ui::IDOK);
  Run([](CSetupDCPDlg& d) { ui::user::Click(d, kSdWriteSystem); });
  EXPECT_EQ(writeResult_, 3u);
  EXPECT_EQ(shown_.back(), "|");
  EXPECT_FALSE(devicelink::CommsPortIsOpen());
  EXPECT_EQ(reconnects_, 0);
}

// The main dialog's automatic update: no question, the dialog closes by
// itself, and a v3 host is offered its routing with the system's layout.
TEST_F(SetupDcpDlgTest, AutomaticUpdateWritesWithoutAskingAndOffersTheRouting) {
  sysdef::Automation().mode = sysdef::kAutoProgramCapture;
  ExpectSaving();
  script_.ExpectBox("Capture written successfully.\n\nDo you want to update the system Routing?", ui::IDYES);
  std::string layout;
  int modeInRoute = 0;
  script_.ExpectDialog("Route Table", [&](ui::Dialog& d) {
    layout = static_cast<routedlg::RouteTableDlg&>(d).fileName;
    modeInRoute = sysdef::Automation().mode;
    d.EndDialog(ui::IDCANCEL);
  });
  CSetupDCPDlg dlg(nullptr, opening_);
  script_.ExpectDialog("Tavix System Definition", [](ui::Dialog&) {});
  dlg.DoModal();
  EXPECT_EQ(dlg.WriteResult(), 2u);
  EXPECT_FALSE(store_.Written().empty());
  EXPECT_EQ(store_.Written(), WrittenModelBlocks());
  EXPECT_EQ(layout, SystemFolder() + "/Riverside_route.txt");
  EXPECT_EQ(modeInRoute, sysdef::kAutoSetupDcpRadio);
  EXPECT_TRUE(script_.Unused().empty());
}

// A sequence that has had its write already (step 222) gets no second one.
TEST_F(SetupDcpDlgTest, FinishedSequenceWritesNothing) {
  sysdef::Automation().mode = sysdef::kAutoProgramCapture;
  sysdef::Automation().step = sysdef::kAutoStepCaptureDone;
  CSetupDCPDlg dlg(nullptr, opening_);
  script_.ExpectDialog("Tavix System Definition", [](ui::Dialog&) {});
  dlg.DoModal();
  EXPECT_EQ(dlg.WriteResult(), 0u);
  EXPECT_TRUE(store_.Erased().empty());
  EXPECT_EQ(sysdef::Automation().step, 2) << "the step was cleared, and the dialog's end marked";
  EXPECT_TRUE(unit_->WaitForCommand("host monitor = 0", 2000)) << "the host's monitor output is stopped all the same";
}

TEST_F(SetupDcpDlgTest, ReadCaptureImportsWithTheChosenFlags) {
  opening_.advancedMode = true;
  std::vector<unsigned> queued;
  int fetchResult = 1;
  opening_.fetchAndQueueArchive = [&](unsigned flags) {
    queued.push_back(flags);
    return fetchResult;
  };
  // No user database yet.
  script_.ExpectBox("No database was found.\n\nPlease restart Corvane.", ui::IDOK);
  Run([](CSetupDCPDlg& d) {
    ui::user::Click(d, kSdSaveSystem);
    d.EndDialog(ui::IDOK);
  });
  std::ofstream(folder_.File("TavixIOUser.TVX")) << "x";

  auto* host = new sysdef::SystemCompiler();
  sysdef::SetModelInSlot(sysdef::kSlotHost, host);
  host->hostArchiveIndex = 0;
  host->hostArchiveComparison = 0x40;  // the database has a system of that name
  opening_.hostSystemName = "Riverside";
  opening_.hostSystemVersion = "20240101_120000";
  int choices = 0;
  script_.ExpectDialog("Load Capture from Host  -  Options", [&](ui::Dialog& d) {
    for (int id : dialogs::kChoiceButtonIds) choices += d.Item(id).IsVisible() ? 1 : 0;
    ui::user::Click(d, dialogs::kChoiceButtonIds[2]);
    ui::user::Click(d, ui::IDOK);
  });
  Run([](CSetupDCPDlg& d) { ui::user::Click(d, kSdSaveSystem); });
  EXPECT_EQ(choices, 3);
  EXPECT_EQ(queued, (std::vector<unsigned>{32u | 0x13u}));

  // Without a system of that name: a plain question; a failed fetch says why.
  host->hostArchiveComparison = 0;
  fetchResult = -3;
  script_.ExpectBox("Confirm to import system from host into database?", ui::IDYES);
  script_.ExpectBox("Error extracting capture from Host", ui::IDOK);
  Run([](CSetupDCPDlg& d) { ui::user::Click(d, kSdSaveSystem); });
  EXPECT_EQ(queued.back(), 32u);
  EXPECT_TRUE(script_.Unused().empty());
}

}  // namespace
}  // namespace unitsetup

namespace unitsetup {
namespace {

int KindOfCard(int code) {
  for (int kind = 1; kind < 20; ++kind)
    if (sysdef::CardCodeOfKind(kind) == code) return kind;
  return 0;
}

// The data-collection face over a simulated radio with its card slots: the
// caption, the group, the card rows against the system's record of the
// unit, and whether "&Update Cfg" is offered.
class SetupDcpUnitFaceTest : public ::testing::Test {
protected:
  SetupDcpUnitFaceTest() : scoped_(clock_) {
    // Unacknowledged packets wait out their whole time-outs: a short real
    // slice keeps that quick.
    clock_.SetRealPollSlice(5);
    devicelink::ResetLinkState();
    devicelink::FrameReceiverOfLink().Reset();
    devicelink::SetConnectWindows(nullptr, nullptr);
    dcp_->SetCard(0, "7420000000000101");
    unit_ = std::make_unique<testsupport::SimUnit>(testsupport::SimDialect::Radio().With(dcp_->Rules()));
    dcp_->Attach(*unit_);
    devicelink::ConnectionSettings s;
    s.port = unit_->Path();
    s.deviceType = DeviceType::Radio;
    s.linkType = DeviceType::Radio;
    devicelink::ApplyConnectionSettings(s);
    EXPECT_EQ(devicelink::CommsOpenPort(0), 0);
    opening_.connectedEsn = [] { return std::string("0742000000000101"); };
    opening_.unitVersion = "3.21";
  }
  ~SetupDcpUnitFaceTest() override {
    sysdef::SetModelInSlot(sysdef::kSlotActivated, nullptr);
    sysdef::SetCurrentSystemModel(nullptr);
    devicelink::CommsClosePort();
    devicelink::ResetLinkState();
  }
  // A loaded system holding the unit, with these cards in slots 0 and 1.
  void SystemWithUnit(int card0, int card1) {
    auto* model = new sysdef::SystemCompiler();
    sysdef::SetModelInSlot(sysdef::kSlotActivated, model);
    sysdef::SetCurrentSystemModel(model);
    model->loadState = sysdef::kLoaded;
    sysdef::UnitRecord record;
    record.name = "Pump North";
    record.esnText = "0742000000000101";
    sysdef::EsnTextToBcd(record.esnText, record.esn);
    record.cards[0].cardKind = static_cast<uint8_t>(KindOfCard(card0));
    record.cards[1].cardKind = static_cast<uint8_t>(KindOfCard(card1));
    model->units.push_back(record);
  }
  void Run(std::function<void(CSetupDCPDlg&)> check) {
    CSetupDCPDlg dlg(nullptr, opening_);
    script_.ExpectDialog("Check Plug-in cards", [&](ui::Dialog& d) {
      check(static_cast<CSetupDCPDlg&>(d));
      d.EndDialog(ui::IDOK);
    });
    dlg.DoModal();
  }

  testsupport::FakeClock clock_;
  testsupport::ScopedClock scoped_;
  testsupport::ScriptedUi script_;
  std::shared_ptr<testsupport::SimDcpUnit> dcp_ = std::make_shared<testsupport::SimDcpUnit>();
  std::unique_ptr<testsupport::SimUnit> unit_;
  SetupDcpOpening opening_;
};

TEST_F(SetupDcpUnitFaceTest, UnitOutsideTheSystemIsNamedByItsFirstCard) {
  dcp_->SetCard(1, "7760000000000202");
  SystemWithUnit(742, 776);
  opening_.connectedEsn = [] { return std::string("0742000000009999"); };  // not the system's unit
  Run([](CSetupDCPDlg& d) {
    EXPECT_FALSE(d.HostFace());
    EXPECT_EQ(d.GetCaption(), "Check Plug-in cards and Config for:  7420000000000101  -  NOT PART OF CURRENT SYSTEM!");
    EXPECT_EQ(d.GetItemText(CardTypeId(1)), "776   Data Collection Platform");
    EXPECT_EQ(d.GetItemText(CardStatusId(0)), "Should be blank");
    EXPECT_EQ(d.GetItemText(CardStatusId(2)), "Correct");
    EXPECT_FALSE(d.Item(kSdUpdateCfg).IsEnabled());
    EXPECT_FALSE(d.ExaminationPending());
    EXPECT_FALSE(d.Item(kSdWriteSystem).IsVisible());
  });
}

TEST_F(SetupDcpUnitFaceTest, RadioWithoutThePlatformCardHasNoConfigToCheck) {
  dcp_->SetCard(1, "7580000000000303");
  SystemWithUnit(742, 776);
  Run([](CSetupDCPDlg& d) {
    EXPECT_EQ(d.GetCaption(), "Check Plug-in cards for:  Pump North");
    EXPECT_EQ(d.GetItemText(kSdUnitGroup), "Tavix Radio Unit");
    EXPECT_EQ(d.GetItemText(CardStatusId(0)), "Correct");
    EXPECT_EQ(d.GetItemText(CardStatusId(1)), "Should be 776");
    EXPECT_EQ(d.CardMismatches(), 1);
    EXPECT_FALSE(d.Item(kSdUpdateCfg).IsVisible());
    EXPECT_FALSE(d.ExaminationPending());
    testsupport::CheckReadableScreenshot(d, "setup_dcp_unit_face");
  });
}

TEST_F(SetupDcpUnitFaceTest, UnitGoneDuringTheCardCheckLosesTheConnection) {
  unit_->DropLineOn("esn 0");
  script_.ExpectBox("Connection lost", ui::IDOK);
  CSetupDCPDlg dlg(nullptr, opening_);
  script_.ExpectDialog("Setup Data Collection Platform", [](ui::Dialog&) {});
  dlg.DoModal();
  EXPECT_FALSE(devicelink::CommsPortIsOpen());
  EXPECT_TRUE(script_.Unused().empty());
}

}  // namespace
}  // namespace unitsetup
