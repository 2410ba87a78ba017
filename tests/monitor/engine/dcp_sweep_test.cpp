// The fresh lists and the unit sweep against the simulated v3 host: the
// commands of a "get", the peek that follows, the re-fetch period, the
// memory the host must have, the units left alone and the hibernation task;
// and the route check over the same wire.
#include <gtest/gtest.h>

#include "devicelink/shared/network_cycle.h"
#include "devicelink/shared/problem_table.h"
#include "monitor/engine/dcp/dcp_globals.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/common/line_fields.h"
#include "sysdef/model/esn_text.h"
#include "sysdef/model/system_compiler.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/simunit/sim_host_v3_monitor.h"

namespace monitor {
namespace {

constexpr std::time_t kStart = 1700000400;
constexpr uint32_t kImage = 0x2003C;

class DcpSweepTest : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    clock_.SetRealPollSlice(5);
    clock_.SetNow(kStart);
    host_.SetSelectOk(true);
    host_.Attach(unit_);
    Open(unit_, devicelink::DeviceType::HostV3);
    LinkMonitorMode() = true;
    devicelink::NetworkCycle() = 16;
    auto* tree = new sysdef::SystemTree;
    sysdef::AddUnit(*sysdef::AddNetwork(*tree, 1), 1);
    sysdef::NetNode* net = sysdef::AddNetwork(*tree, 2);
    swept_ = sysdef::AddUnit(*net, 4);
    swept_->esnText = "0776000000000123";
    sysdef::EsnTextToBcd(swept_->esnText, swept_->esn);
    asleep_ = sysdef::AddUnit(*net, 5);
    asleep_->esnText = "0776000000000124";
    engine_ = std::make_unique<DcpMonitorEngine>(tree);
    engine_->SetModel(&model_);
    engine_->SetVersion("v3.29.4", 204036);
    engine_->freeMemory = 4000;
    Facts(swept_).state = 129;
    Facts(swept_).imageBase = kImage;
    Facts(asleep_).state = 128;
    Facts(asleep_).imageBase = kImage;
    host_.SetMemory(kImage, {0x07, 0x76, 0, 0, 0, 0, 0x01, 0x23});
    host_.SetMemory(kImage + 56, {3, 0x20, 3, 0x40});
  }
  void TearDown() override {
    engine_.reset();
    LinkMonitorMode() = false;
    devicelink::NetworkCycle() = 8;
    LinkTest::TearDown();
  }
  DcpUnitFacts& Facts(sysdef::UnitNode* unit) { return engine_->Facts(*unit); }
  // The sweep called `calls` times; the unit commands the host saw then.
  std::vector<std::string> Sweep(int calls, bool restart = false) {
    const std::size_t before = host_.UnitCommands().size();
    for (int i = 0; i < calls; ++i) engine_->BatterySweep(restart && i == 0);
    const std::vector<std::string> all = host_.UnitCommands();
    return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
  }

  testsupport::FakeClock clock_;
  testsupport::ScopedClock scoped_{clock_};
  testsupport::SimHostV3Monitor host_;
  testsupport::SimUnit unit_{testsupport::HostRules()};
  sysdef::SystemCompiler model_;
  sysdef::UnitNode* swept_ = nullptr;
  sysdef::UnitNode* asleep_ = nullptr;
  std::unique_ptr<DcpMonitorEngine> engine_;
};

TEST_F(DcpSweepTest, AUnitOnTheAirIsAskedForItsThresholdsThenItsMemoryIsRead) {
  const std::vector<std::string> get = {"net 2", "unit 4", "batt fail get"};
  EXPECT_EQ(Sweep(3, true), get);
  EXPECT_EQ(Facts(swept_).requestTime, kStart | 1);
  EXPECT_EQ(host_.Peeks(), 0);
  // Still waiting for the answer: nothing.
  clock_.SetNow(kStart + 20);
  EXPECT_TRUE(Sweep(3).empty());
  EXPECT_EQ(host_.Peeks(), 0);
  // 31 s after the request it still waits; after more, the unit's memory
  // is read (its image checked first).
  clock_.SetNow(kStart + 32);
  EXPECT_TRUE(Sweep(1).empty());
  EXPECT_EQ(host_.Peeks(), 0);
  clock_.SetNow(kStart + 33);
  EXPECT_TRUE(Sweep(1).empty());
  EXPECT_EQ(host_.Peeks(), 2);
  EXPECT_EQ(unit_.CountCommand("peek 2:116"), 1);  // the image base + 56
  EXPECT_EQ(Facts(swept_).batteryLevels, (std::array<uint8_t, 4>{3, 0x20, 0, 0}));
  // The unit in state 128 was never swept.
  for (const std::string& c : host_.UnitCommands()) EXPECT_NE(c, "unit 5");
  EXPECT_EQ(Facts(asleep_).battery, 0xF000);
  EXPECT_EQ(Facts(swept_).battery & 0x6, 0);
}

TEST_F(DcpSweepTest, AThresholdIsFetchedAgainAfterThePeriodOfTheCycle) {
  struct Case {
    int cycle;
    std::time_t period;
  };
  const std::time_t asked = kStart | 1;
  for (const Case& c : {Case{16, 64}, Case{20, 128}}) {
    devicelink::NetworkCycle() = c.cycle;
    Facts(swept_).battery = 0x0001;
    Facts(swept_).requestTime = asked;
    clock_.SetNow(asked + c.period - 1);
    EXPECT_TRUE(Sweep(2).empty()) << c.cycle;
    clock_.SetNow(asked + c.period);
    EXPECT_EQ(Sweep(2), (std::vector<std::string>{"net 2", "unit 4", "batt fail get"})) << c.cycle;
  }
  // With too little free memory nothing goes, and the end of the pass asks
  // for the host's free memory again.
  Facts(swept_).battery = 0x0001;
  Facts(swept_).requestTime = 0;
  engine_->freeMemory = 1469;
  engine_->sweep.pass = 0;
  engine_->freeMemoryRefresh = 0;
  EXPECT_TRUE(Sweep(3).empty());
  EXPECT_EQ(engine_->freeMemoryRefresh, 1);
}

TEST_F(DcpSweepTest, AUnitWhoseHibernationDiffersFromTheWantedGetsTheTask) {
  Facts(swept_).battery = 0x0080;
  Facts(swept_).hibernationWanted = 1;
  Facts(swept_).hibernation = 0;
  EXPECT_TRUE(Sweep(2).empty());
  const std::vector<testsupport::SimFrame> tasks = host_.Tasks();
  ASSERT_EQ(tasks.size(), 1u);
  const std::string payload(tasks[0].payload.begin(), tasks[0].payload.end());
  EXPECT_NE(payload.find("hibernate"), std::string::npos);
  EXPECT_NE(payload.find("1 0"), std::string::npos);
  EXPECT_EQ(Facts(swept_).battery & 0x80, 0);
  // Settings the unit reports as the wanted ones send nothing.
  Facts(swept_).battery = 0x0080;
  Facts(swept_).hibernation = 0x0200;
  EXPECT_TRUE(Sweep(2).empty());
  EXPECT_EQ(host_.Tasks().size(), 1u);
}

TEST_F(DcpSweepTest, FreshListsMarkTheUnitsWithFreshValues) {
  Facts(swept_).battery = 0;
  // Unit 4 is bit 4 of the first byte.
  host_.SetReply("show fresh lists", "Fresh Batts: 10" + std::string(62, '0') + "\r\nFresh OCs: 01" +
                                         std::string(62, '0') + "\r\nok\r\n");
  EXPECT_EQ(engine_->ReadFreshLists(false), 1);
  EXPECT_EQ(Facts(swept_).battery, 0x44);
  EXPECT_EQ(engine_->ReadFreshLists(false), 0);
  host_.SetReply("show fresh lists", "Fresh OCs: 10" + std::string(62, '0') + "\r\nok\r\n");
  EXPECT_EQ(engine_->ReadFreshLists(false), 1);
  EXPECT_EQ(Facts(swept_).battery, 0x444);
  // A restart leaves every unit with nothing to do; an old host is not asked.
  EXPECT_EQ(engine_->ReadFreshLists(true), 0);
  EXPECT_EQ(Facts(swept_).battery, 0xF000);
  engine_->SetVersion("v3.29.3", 204035);
  const int asked = unit_.CountCommand("show fresh lists");
  EXPECT_EQ(engine_->ReadFreshLists(false), 0);
  EXPECT_EQ(unit_.CountCommand("show fresh lists"), asked);
}

TEST_F(DcpSweepTest, TheHibernationSettingsComeFromTheUnitsListingBytesSwapped) {
  struct Case {
    const char* tail;
    uint16_t settings;
  };
  for (const Case& c : {Case{"cd=1234 H0201", 0x0102}, Case{"cd=1234 H02", 0x0102}, Case{"cd=1234 HZZ01", 0x0102},
                        Case{"cd=1234 H0002", 0x0200}, Case{"H0301", 0x0200}}) {
    LinesListing units({std::string("Net 2 Unit 4 FW=3.35 state=129 ") + c.tail + " ESN=0776000000000123", "Total=1",
                        "ok"});
    engine_->ReadCategoryListing(kDcpUnits, units);
    EXPECT_EQ(Facts(swept_).hibernation, c.settings) << c.tail;
  }
  // Each change is a recent contact of its own.
  EXPECT_EQ(engine_->RecentContacts(), "0776000000000123 Hib\n0776000000000123 Hib");
}

// The route check over the wire: the host's empty table stops the start-up
// steps with the warning, shown through the program's box hook.
TEST_F(DcpSweepTest, AnEmptyRouteTableFromTheHostEndsTheStartUpSteps) {
  testsupport::ScriptedMessageBoxes boxes;
  boxes.Expect("empty route table");
  std::string table;
  for (int s = 0; s < 256; s += 8) table += (s < 16 ? "0" : "") + Format("%X: FF FF FF FF FF FF FF FF\r\n", s);
  host_.SetReply("check route", table + "ok\r\n");
  SetBaseStartupStep(5);
  EXPECT_EQ(engine_->ReadCategory(kDcpRoute), 0);
  EXPECT_EQ(BaseStartupStep(), 0);
  EXPECT_TRUE(boxes.Unused().empty());
  EXPECT_TRUE(devicelink::ProblemTest(1, 0));
  EXPECT_EQ(engine_->failed.load(), 0);
  devicelink::ProblemClearAll();
}

}  // namespace
}  // namespace monitor
