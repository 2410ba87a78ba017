// Identification of a unit on the other end of a real pseudo-terminal.
#include <gtest/gtest.h>

#include "app/shell_state.h"
#include "app/unit_identity.h"
#include "devicelink/connection.h"
#include "devicelink/link_state.h"
#include "devicelink/problem_table.h"
#include "sysdef/system_compiler.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/simunit/sim_unit.h"

namespace {

using namespace app;

testsupport::RuleTable HostV3Rules(const std::string& checkLine, const std::string& cfgLine) {
  testsupport::RuleTable t = testsupport::HostRules();
  t.Add("host unsol=0", "ok\r\n");
  t.Add("host pc=1", "ok\r\n");
  t.Add("show esn", "ESN = 0769000000004321\r\nok\r\n");
  t.Add("show cfg", "769 Tavix Radio Host v3.10\r\nId=1 net=2 ctrl=mbs\r\n" + checkLine + cfgLine + "ok\r\n");
  t.Add("show status", "alive 12.0\r\nok\r\n");
  t.Add("mbs show", "speed=19\r\nok\r\n");
  t.Add("show ps cards", "Cards 788 771\r\nok\r\n");
  t.AddPrefix("host cfg = ", "ok\r\n");
  return t;
}

class IdentifyTest : public ::testing::Test {
protected:
  void SetUp() override { devicelink::ResetLinkState(); devicelink::ProblemClearAll(); }
  void TearDown() override {
    devicelink::CommsClosePort();
    devicelink::ResetLinkState();
    sysdef::DeleteAllModels();
  }
  bool Connect(testsupport::SimUnit& unit, int deviceType, int linkType) {
    devicelink::ConnectionSettings s;
    s.port = unit.Path();
    s.deviceType = deviceType;
    s.linkType = linkType;
    devicelink::ApplyConnectionSettings(s);
    return devicelink::CommsConnect() == 0;
  }
  testsupport::ScriptedMessageBoxes boxes_;
};

TEST_F(IdentifyTest, HostV3WithCaptureProblemWarnsAndCorrectsCfg) {
  testsupport::SimUnit unit(HostV3Rules("check 1.1.0\r\n", "cfg=4\r\n"));
  ASSERT_TRUE(unit.Ok());
  ASSERT_TRUE(Connect(unit, 8, 0));
  boxes_.Expect("WARNING !\n\nProblems with captured system in Host!\n\nMapping is Faulty", platform::kIdOk);
  IdentifyHooks hooks;
  hooks.readHostCaptureInfo = [](std::string* name, std::string* version) {
    *name = "Farm";
    *version = "20240101_101010";
  };
  SetIdentifyHooks(hooks);
  std::string line;
  EXPECT_EQ(IdentifyConnectedDevice(line, nullptr, 0), 0);
  EXPECT_TRUE(unit.WaitForCommand("host cfg = 5", 2000));
  EXPECT_EQ(UnitInfo().unitVersion, "v3.10");
  EXPECT_EQ(UnitInfo().unitEsn, "0769000000004321");
  EXPECT_EQ(UnitInfo().unitCards, (std::vector<int>{788, 771}));
  EXPECT_EQ(Shell().controlMode, 4);
  EXPECT_EQ(devicelink::ProblemTest(0, 2), 1);
  EXPECT_EQ(UnitInfo().versionNumber, 3 * 256 + 10);
  EXPECT_EQ(Identity().hostSystemStatus, "System=Farm\n\t(20240101_101010)");
  SetIdentifyHooks({});
}

TEST_F(IdentifyTest, OddCfgSendsNothingAndAHostV1IsRefusedAsV3) {
  testsupport::SimUnit unit(HostV3Rules("check 1.0.0\r\n", "cfg=5\r\n"));
  ASSERT_TRUE(Connect(unit, 0, 0));
  boxes_.Expect("You have been disconnected!\n\nHost 0769000000004321 v3.10\nis not a standard Tavix Host v1.",
                platform::kIdOk);
  std::string line;
  EXPECT_EQ(IdentifyConnectedDevice(line, nullptr, 0), 1);
  EXPECT_EQ(unit.CountCommand("host cfg = 6"), 0);
}

TEST_F(IdentifyTest, RadioVersionAndEsn) {
  testsupport::RuleTable t = testsupport::RadioRules();
  t.Add("ver", "Version: v3.12.5 b2051 Remote (12 May 2019)\r\n");
  t.Add("esn 0", "ESN #0 = 0753000000001111\r\n");
  testsupport::SimUnit unit(t);
  unit.SetPrompt(testsupport::kRadioPrompt);
  ASSERT_TRUE(Connect(unit, 2, 2));
  Shell().systemKind = 1;
  std::string line;
  EXPECT_EQ(IdentifyConnectedDevice(line, nullptr, 0), 0);
  EXPECT_EQ(UnitInfo().unitEsn, "0753000000001111");
  EXPECT_EQ(devicelink::Link().unitRole, 2);
  EXPECT_EQ(Shell().unitProductIndex, 3);
}

TEST_F(IdentifyTest, NoUnitConnectedReturnsOneQuietly) {
  std::string line;
  EXPECT_EQ(IdentifyConnectedDevice(line, nullptr, 0), 1);
}

}  // namespace
