// "check route": the base's route blocks and group data, the end of the
// table with its warnings and the start-up step, and lines that are short,
// out of place or past the last unit id.
#include <gtest/gtest.h>

#include <cstdio>

#include "devicelink/shared/network_cycle.h"
#include "devicelink/shared/problem_table.h"
#include "monitor/engine/dcp/dcp_globals.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "sysdef/model/system_compiler.h"
#include "tests/support/scripted_message_boxes.h"

namespace monitor {
namespace {

// "ss: pp pp pp pp pp pp pp pp" and, when given, the group data after it.
std::string Block(int first, const std::array<int, 8>& parents, const std::string& group = "") {
  char text[64];
  std::snprintf(text, sizeof text, "%02X: %02X %02X %02X %02X %02X %02X %02X %02X", first, parents[0], parents[1],
                parents[2], parents[3], parents[4], parents[5], parents[6], parents[7]);
  return group.empty() ? std::string(text) : std::string(text) + " < " + group;
}

// The whole table: block 0 as given, every later block without parents.
std::vector<std::string> Table(const std::array<int, 8>& first, const std::string& group = "") {
  std::vector<std::string> lines = {"Route table:", Block(0, first, group)};
  for (int s = 8; s < 256; s += 8) lines.push_back(Block(s, {255, 255, 255, 255, 255, 255, 255, 255}));
  lines.push_back("ok");
  return lines;
}

class DcpRouteCheckTest : public ::testing::Test {
protected:
  void SetUp() override {
    devicelink::ProblemClearAll();
    devicelink::NetworkCycle() = 8;
    SetBaseStartupStep(5);
    SetBaseFirmwareWord(0x420);
  }
  void TearDown() override {
    devicelink::ProblemClearAll();
    SetBaseStartupStep(0);
  }
  int Read(std::vector<std::string> lines) {
    LinesListing source(std::move(lines));
    return engine_.ReadCategoryListing(kDcpRoute, source);
  }

  testsupport::ScriptedMessageBoxes boxes_;
  DcpMonitorEngine engine_;
};

TEST_F(DcpRouteCheckTest, AnEmptyTableWarnsAndEndsTheStartUpSteps) {
  for (const std::vector<std::string>& lines :
       {Table({0, 255, 255, 255, 255, 255, 255, 255}), std::vector<std::string>{"Base has no route table", "ok"}}) {
    SetBaseStartupStep(5);
    boxes_.Expect("empty route table");
    EXPECT_EQ(Read(lines), 0);
    ASSERT_FALSE(boxes_.Shown().empty());
    EXPECT_EQ(boxes_.Shown().back().text,
              "Base has an empty route table!\nNo units can log on until the route table is programmed");
    EXPECT_EQ(BaseStartupStep(), 0);
    EXPECT_TRUE(devicelink::ProblemTest(1, 0));
  }
  EXPECT_TRUE(boxes_.Unused().empty());
}

TEST_F(DcpRouteCheckTest, ARouteThatDiffersFromTheStoredOneIsNamedInTheWarning) {
  sysdef::SystemCompiler model;
  engine_.SetModel(&model);
  // A table with units: no warning without a stored route to compare.
  EXPECT_EQ(Read(Table({0, 0, 1, 255, 255, 255, 255, 255})), 0);
  EXPECT_TRUE(boxes_.Shown().empty());
  EXPECT_EQ(BaseStartupStep(), 6);
  EXPECT_FALSE(devicelink::ProblemTest(1, 0));
  EXPECT_EQ(engine_.baseRoute.parents[2], 1);
  EXPECT_EQ(engine_.baseRoute.parents[200], 255);

  // The stored route has another cycle and another parent for unit 2.
  model.route.entryCount = 2;
  model.route.cycle = 16;
  model.route.slots = engine_.baseRoute.parents;
  model.route.slots[2] = 0;
  model.route.groups = engine_.baseRoute.groups;
  model.route.wakeupMask = engine_.baseRoute.groupSecond;
  SetBaseStartupStep(5);
  boxes_.Expect("do not");
  EXPECT_EQ(Read(Table({0, 0, 1, 255, 255, 255, 255, 255})), 0);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].text,
            "Route settings in the base do not\nmatch the system stored in the host:\n\n"
            "- Cycle duration is different \n- Different units, routing or optimisation \n");
  EXPECT_EQ(BaseStartupStep(), 6);
  EXPECT_TRUE(devicelink::ProblemTest(1, 1));
}

TEST(DcpRouteDifference, OldBasesNameWhatTheyCannotHold) {
  struct Case {
    int bits, firmware;
    const char* lines;
  };
  for (const Case& c : {Case{0x4, 0x400, "- Units have different parents \n"},
                        Case{0x8, 0x400, "- Different DoubleUpstream settings \n"},
                        Case{0x4, 0x3FF, "- Different hibernation wakeup settings \n"},
                        Case{0x8, 0x3FF, "- Base does not support DoubleUpstream \n"},
                        Case{0x13, 0x3FF, "- Cycle duration is different \n- Different units, routing or optimisation \n"}}) {
    EXPECT_EQ(RouteDifferenceMessage(c.bits, c.firmware),
              std::string("Route settings in the base do not\nmatch the system stored in the host:\n\n") + c.lines)
        << c.bits << " " << c.firmware;
  }
}

TEST_F(DcpRouteCheckTest, GroupDataAndBlocksThatAreShortOutOfPlaceOrPastTheEnd) {
  const std::array<int, 8> none = {255, 255, 255, 255, 255, 255, 255, 255};
  std::vector<std::string> lines = {
      "Route table:", Block(0, {0, 0, 1, 255, 255, 255, 255, 255}, "02 05 04.10 20 30 40"),
      // Group 1: owned by the base; its record's first value lacks bit 2.
      Block(8, none, "01 00 00.11 22 33 44"),
      // Short, unaligned, garbled: no block.
      "10: 01 02", "0C: 07 07 07 07 07 07 07 07", "1Z: 07 07 07 07 07 07 07 07", "10: 07 07 07 07 07 07 07 0?",
      // Group data that is cut short leaves the group alone.
      Block(0x10, none, "02 06 04."), Block(0xF8, {7, 7, 7, 7, 7, 7, 7, 7}),
      // The block that reaches the last unit id ended the table.
      Block(0xF8, {9, 9, 9, 9, 9, 9, 9, 9}), "ok"};
  EXPECT_EQ(Read(lines), 0);
  EXPECT_EQ(engine_.baseRoute.groups[0], 5);
  EXPECT_EQ(engine_.baseRoute.groupRecords[0], (std::array<uint8_t, 5>{0x04, 0x10, 0x20, 0x30, 0x40}));
  EXPECT_EQ(engine_.baseRoute.groupSecond[0], 0x30);
  EXPECT_EQ(engine_.baseRoute.groups[1], 255);
  EXPECT_EQ(engine_.baseRoute.groupSecond[1], 0x33);
  EXPECT_EQ(engine_.baseRoute.groups[2], 0);
  EXPECT_EQ(engine_.baseRoute.groupSecond[2], 255);
  EXPECT_EQ(engine_.baseRoute.differenceMask, 1u);
  EXPECT_EQ(engine_.baseRoute.parents[12], 255);
  for (int id = 16; id < 24; ++id) EXPECT_EQ(engine_.baseRoute.parents[static_cast<std::size_t>(id)], 255) << id;
  EXPECT_EQ(engine_.baseRoute.parents[0xF8], 7);
  EXPECT_FALSE(engine_.baseRoute.empty);
  EXPECT_EQ(BaseStartupStep(), 6);
  // A block past the last unit id is refused whatever comes after it.
  EXPECT_FALSE(engine_.ReadRouteLine("FC: 01 01 01 01 01 01 01 01"));
  EXPECT_EQ(engine_.baseRoute.parents[0xFC], 7);
}

}  // namespace
}  // namespace monitor
