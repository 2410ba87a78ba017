// Identification of a unit on the other end of a real pseudo-terminal.
#include <gtest/gtest.h>

#include "app/about_dlg.h"
#include "app/shell_state.h"
#include "app/identification.h"
#include "devicelink/unit/host_queries.h"
#include "devicelink/link/link_session.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/link/link_state.h"
#include "devicelink/unit/rtu_id_line.h"
#include "devicelink/shared/problem_table.h"
#include "sysdef/state/control_mode.h"
#include "sysdef/model/system_compiler.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_unit.h"
#include "tests/support/ui/scripted_ui.h"

namespace {

using namespace app;

testsupport::RuleTable HostV3Rules(const std::string& checkLine, const std::string& cfgLine) {
  testsupport::HostIdentity h;
  h.checkLine = checkLine;
  h.cfgLine = cfgLine;
  return testsupport::RadioHostIdentRules(h);
}

// A two-wire host v1.50 with the MUX controller, answering no check line.
testsupport::RuleTable TwoWireHostV150Rules() {
  testsupport::HostIdentity h;
  h.version = "v1.50";
  h.ctrl = "ivc";
  h.checkLine = "";
  return testsupport::TwoWireHostIdentRules(h);
}

class IdentifyTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The link state, problem table, comms settings and identified unit are global, so they are
    // reset here. Each test then starts from defaults, whatever the previous test left behind.
    devicelink::ResetLinkState();
    devicelink::ProblemClearAll();
    devicelink::Comms() = devicelink::CommsSettings{};
    Identified() = devicelink::UnitIdentity{};
  }
  void TearDown() override {
    // The port is closed before the link state is reset. Models are deleted because identification
    // can fill the host slot, as the first test checks.
    devicelink::CommsClosePort();
    devicelink::ResetLinkState();
    sysdef::DeleteAllModels();
  }
  // The device type and link type are set separately, so a test can reach a HostV3 over a HostV1
  // link. This returns true only when CommsConnect returns 0.
  bool Connect(testsupport::SimUnit& unit, devicelink::DeviceType deviceType, devicelink::DeviceType linkType) {
    devicelink::ConnectionSettings s;
    s.port = unit.Path();
    s.deviceType = deviceType;
    s.linkType = linkType;
    devicelink::ApplyConnectionSettings(s);
    return devicelink::CommsConnect() == 0;
  }
  // Each Expect queues a box text together with the button that answers it.
  testsupport::ScriptedMessageBoxes boxes_;
};

using devicelink::DeviceType;

// What a test supplies of the layers above identification.
class TestServices : public devicelink::IdentifyServices {
public:
  // Reports a fixed capture name and version. The first test expects Identity().hostSystemStatus
  // to be built from these as "System=<name>\n\t(<version>)".
  void ReadHostCaptureInfo(devicelink::LinkSession&, std::string& name, std::string& version) override {
    name = captureName;
    version = captureVersion;
  }
  // Keeps the raw line and forces version "v2.04". The RTU test then expects versionNumber 2*256+4
  // = 516, so the number is derived from this string after the hook returns.
  void ParseRtuIdLine(const std::string& text, devicelink::ConnectedUnitInfo& unit) override {
    rtuLine = text;
    unit.unitVersion = "v2.04";
  }
  // Counts progress callbacks; the RTU test needs at least three.
  void StepRtuProgress() override { ++steps; }
  std::string captureName, captureVersion, rtuLine;
  int steps = 0;
};

// With check line "check 1.1.0" and "cfg=4", identification warns about the capture, sends "host
// cfg = 5" within 2000 ms and sets problem bit 0.2.
TEST_F(IdentifyTest, HostV3WithCaptureProblemWarnsAndCorrectsCfg) {
  testsupport::SimUnit unit(HostV3Rules("check 1.1.0", "cfg=4"));
  ASSERT_TRUE(unit.Ok());
  ASSERT_TRUE(Connect(unit, DeviceType::HostV3, DeviceType::HostV1));
  boxes_.Expect("WARNING !\n\nProblems with captured system in Host!\n\nMapping is Faulty", platform::kIdOk);
  TestServices services;
  services.captureName = "Farm";
  services.captureVersion = "20240101_101010";
  // A return of 0 means the unit was identified and accepted.
  EXPECT_EQ(IdentifyConnectedDevice(0, &services), 0);
  EXPECT_TRUE(unit.WaitForCommand("host cfg = 5", 2000));
  EXPECT_EQ(UnitInfo().unitVersion, "v3.10");
  EXPECT_EQ(UnitInfo().unitEsn, "0769000000004321");
  EXPECT_EQ(UnitInfo().unitCards, (std::vector<int>{788, 771}));
  EXPECT_EQ(sysdef::ControlModes().controlMode, devicelink::kControlModbus);
  EXPECT_EQ(devicelink::ProblemTest(0, 2), 1);
  // The version number is major*256+minor: v3.10 gives 3*256+10 = 778.
  EXPECT_EQ(UnitInfo().versionNumber, 3 * 256 + 10);
  EXPECT_EQ(Identity().hostSystemStatus, "System=Farm\n\t(20240101_101010)");
  EXPECT_EQ(sysdef::CurrentSystemModel(), sysdef::ModelInSlot(sysdef::kSlotHost)) << "the host's model is current";
  EXPECT_EQ(sysdef::ModelInSlot(sysdef::kSlotHost)->systemName, "Farm");
}

// With "check 1.0.0", cfg=5 is not advanced, so "host cfg = 6" never appears. A unit reporting
// v3.10 chosen as HostV1 is disconnected, and the call returns 1.
TEST_F(IdentifyTest, OddCfgSendsNothingAndAHostV1IsRefusedAsV3) {
  testsupport::SimUnit unit(HostV3Rules("check 1.0.0", "cfg=5"));
  ASSERT_TRUE(Connect(unit, DeviceType::HostV1, DeviceType::HostV1));
  boxes_.Expect("You have been disconnected!\n\nHost 0769000000004321 v3.10\nis not a standard Tavix Host v1.",
                platform::kIdOk);
  EXPECT_EQ(IdentifyConnectedDevice(), 1);
  EXPECT_EQ(unit.CountCommand("host cfg = 6"), 0);
}

TEST_F(IdentifyTest, RadioVersionAndEsn) {
  testsupport::SimUnit unit(testsupport::SimDialect::Radio().With(testsupport::RadioIdentRules()));
  ASSERT_TRUE(Connect(unit, DeviceType::Radio, DeviceType::Radio));
  // The system kind is set after connecting and before identifying, because identification reads
  // it.
  devicelink::Comms().systemKind = devicelink::SystemKind::TavixV3;
  EXPECT_EQ(IdentifyConnectedDevice(), 0);
  EXPECT_EQ(UnitInfo().unitEsn, "0753000000001111");
  EXPECT_EQ(devicelink::Link().unitRole, devicelink::UnitRole::Remote);
  EXPECT_EQ(devicelink::Comms().unitProductIndex, 3);
}

TEST_F(IdentifyTest, DcpRadioInAV1SystemIsRefused) {
  testsupport::SimUnit unit(
      testsupport::SimDialect::Radio().With(testsupport::RadioIdentRules("Version: v3.40 b1 DCP (1 Jan 2020)")));
  ASSERT_TRUE(Connect(unit, DeviceType::Radio, DeviceType::Radio));
  // A DCP radio in a TavixV1 system is refused. The device type survives, but the port is closed.
  devicelink::Comms().systemKind = devicelink::SystemKind::TavixV1;
  boxes_.Expect("CONNECTION ERROR !\n\nYou cannot use a DCP radio\n in a v1 radio system\n\nUnit connected:\n"
                "  ESN = 0753000000001111\n  Version = 3.40",
                platform::kIdOk);
  EXPECT_EQ(IdentifyConnectedDevice(), 1);
  EXPECT_EQ(devicelink::Link().deviceType, DeviceType::Radio) << "a refused radio keeps the types";
  EXPECT_FALSE(devicelink::CommsPortIsOpen()) << "the link was released";
}

TEST_F(IdentifyTest, TwoWireHostWithCardsAndMux) {
  testsupport::SimUnit unit(TwoWireHostV150Rules());
  ASSERT_TRUE(Connect(unit, DeviceType::TwoWireHost, DeviceType::TwoWireHost));
  EXPECT_EQ(IdentifyConnectedDevice(), 0);
  EXPECT_EQ(UnitInfo().unitVersion, "v1.50");
  // A two-wire host v1.50 with controller "ivc" is expected to give route cycle 40, mux
  // capability, hostIsV3 and the IVC-with-mux control mode.
  EXPECT_EQ(Identity().routeCycle, 40);
  EXPECT_TRUE(Identity().muxCapable);
  EXPECT_TRUE(Identity().hostIsV3);
  EXPECT_EQ(sysdef::ControlModes().controlMode, devicelink::kControlIvcMux) << "IVC with the multiplexer on";
  EXPECT_EQ(UnitInfo().muxEsn, "0837000000000042");
  EXPECT_EQ(UnitInfo().unitCards, (std::vector<int>{788, 771}));
  EXPECT_EQ(devicelink::Comms().unitProductIndex, 2);
}

TEST_F(IdentifyTest, KestrumReportsItsVersion) {
  testsupport::SimUnit unit(testsupport::KestrumIdentRules("K2.04"));
  ASSERT_TRUE(Connect(unit, DeviceType::Kestrum, DeviceType::Kestrum));
  EXPECT_EQ(IdentifyConnectedDevice(), 0);
  EXPECT_EQ(UnitInfo().unitVersion, "K2.04");
  EXPECT_EQ(devicelink::Comms().unitProductIndex, 12);
}

TEST_F(IdentifyTest, HostQueriesSpeedParityAndAliveRestarts) {
  testsupport::HostIdentity h;
  h.version = "v3.05";
  testsupport::SimUnit unit(testsupport::RadioHostIdentRules(h));
  ASSERT_TRUE(Connect(unit, DeviceType::HostV3, DeviceType::HostV1));
  devicelink::LinkSession link;
  devicelink::HostQuery query(link);
  // The sim host's rules answer the speed/parity query with 17.
  uint8_t speedParity = 0;
  EXPECT_EQ(devicelink::ReadModbusSpeedParity(query, speedParity), devicelink::kQueryFound);
  EXPECT_EQ(speedParity, 17);
  {
    // The silent wait after the last line runs on a test clock.
    testsupport::FakeClock clock;
    clock.SetRealPollSlice(20);
    testsupport::ScopedClock scoped(clock);
    // A key the unit never prints ends in kQueryTimeout, not kQueryFound. ScopedClock keeps the
    // fake clock only inside this block.
    EXPECT_EQ(query.Setting("mbs show", "no such="), devicelink::kQueryTimeout);
  }

  // Health is reset and its restart limits are set for v3.05 before the read. The problem table is
  // cleared so that ProblemWord(2) holds only what this read sets.
  unit.Add("show status", "alive 1.8\r\nok\r\n");
  Health() = HostHealth{};
  devicelink::SetRestartLimits("v3.05", Health());
  devicelink::ProblemClearAll();
  EXPECT_TRUE(devicelink::ReadHostAliveStatus(link, "v3.05", Health()));
  // The "alive 1.8" line is expected to give 1 alive minute and 8 restarts.
  EXPECT_EQ(Health().aliveMinutes, 1);
  EXPECT_EQ(Health().restartCount, 8);
  // The bits 2, 3 and 4 of word 2 make 4+8+16 = 28.
  EXPECT_EQ(devicelink::ProblemWord(2), (1u << 2) | (1u << 3) | (1u << 4));
}

TEST_F(IdentifyTest, TwoWireRtuAnswersItsIdLine) {
  testsupport::SimUnit unit(testsupport::TwoWireRtuIdentRules("ID 797 2.04"));
  ASSERT_TRUE(Connect(unit, DeviceType::TwoWireRtu, DeviceType::TwoWireRtu));
  TestServices services;
  EXPECT_EQ(IdentifyConnectedDevice(0, &services), 0);
  EXPECT_EQ(services.rtuLine, "ID 797 2.04");
  EXPECT_EQ(UnitInfo().versionNumber, 2 * 256 + 4);
  // The expected skip set is the seven characters from '!' to '\''.
  EXPECT_EQ(devicelink::Link().echoSkipSet, "!\"#$%&'");
  EXPECT_GE(services.steps, 3);
  // The "id" command must have reached the unit within 100 ms.
  EXPECT_TRUE(unit.WaitForCommand("id", 100));
}

// Without a hook of its own, identification reads the RTU from its id
// line, and an RTUx8 after a plain RTU leaves nothing of the first.
TEST_F(IdentifyTest, TwoWireRtuIdLineGivesVersionEsnAndLayout) {
  {
    // "ID:5,18,0134,733000042" is expected to give RTU id 5, version v1.34 from "0134", ESN
    // 733000042, variant 0 and in-use mask 1.
    testsupport::SimUnit unit(testsupport::TwoWireRtuIdentRules("ID:5,18,0134,733000042"));
    ASSERT_TRUE(Connect(unit, DeviceType::TwoWireRtu, DeviceType::TwoWireRtu));
    devicelink::IdentifyServices services;
    EXPECT_EQ(IdentifyConnectedDevice(0, &services), 0);
    EXPECT_EQ(UnitInfo().unitVersion, "v1.34");
    EXPECT_EQ(UnitInfo().unitEsn, "733000042");
    EXPECT_EQ(devicelink::LinkUnitVariant(), 0);
    EXPECT_EQ(devicelink::ConnectedRtu().rtuId, 5);
    EXPECT_EQ(devicelink::ConnectedRtu().layout.inUseMask, 1);
    // The first port is released before the second unit connects. The second block's checks then
    // show that nothing of the first remains.
    devicelink::CommsRelease(true);
  }
  // "IDa:120,0,0210,862000007,3F/0F,0" is expected to give id 120, version v2.10, the RtuX8
  // variant and role, and in-use mask 0x0F. Its four set bits match idsFitted 4.
  testsupport::SimUnit unit(testsupport::TwoWireRtuIdentRules("IDa:120,0,0210,862000007,3F/0F,0"));
  ASSERT_TRUE(Connect(unit, DeviceType::TwoWireRtu, DeviceType::TwoWireRtu));
  devicelink::IdentifyServices services;
  EXPECT_EQ(IdentifyConnectedDevice(0, &services), 0);
  EXPECT_EQ(UnitInfo().unitVersion, "v2.10");
  EXPECT_EQ(devicelink::LinkUnitVariant(), devicelink::kVariantRtuX8);
  EXPECT_EQ(devicelink::LinkUnitRole(), devicelink::UnitRole::RtuX8);
  EXPECT_EQ(devicelink::ConnectedRtu().rtuId, 120);
  EXPECT_EQ(devicelink::ConnectedRtu().layout.inUseMask, 0x0F);
  EXPECT_EQ(devicelink::ConnectedRtu().layout.idsFitted, 4);
}

// No identification is run here; the about box is filled from the connection alone.
TEST_F(IdentifyTest, AboutBoxOfAConnectedTwoWireHost) {
  testsupport::SimUnit unit(TwoWireHostV150Rules());
  ASSERT_TRUE(Connect(unit, DeviceType::TwoWireHost, DeviceType::TwoWireHost));
  AboutDlg about;
  ASSERT_TRUE(about.Create());
  EXPECT_EQ(about.GetItemText(kAboutUnitId), "Host version = v1.50.  Cards=788,771");
  EXPECT_EQ(about.GetItemText(kAboutEsnId), "ESN=0769000000004321");
  EXPECT_EQ(about.GetItemText(kAboutMuxId), "837 Mux version 1.02, ESN=0837000000000042");
  // The status line stays empty for this host.
  EXPECT_EQ(about.GetItemText(kAboutStatusId), "");
  testsupport::CheckReadableScreenshot(about, "about_two_wire_host");
}

// Nothing is connected, so identification returns 1 and no message box is scripted.
TEST_F(IdentifyTest, NoUnitConnectedReturnsOneQuietly) { EXPECT_EQ(IdentifyConnectedDevice(), 1); }

}  // namespace
