// The "irrigate" exchanges over a real pseudo-terminal with the simulated
// irrigation host on its other end.
#include <gtest/gtest.h>

#include "hostcfg/logic/irrigation/irrigation_exchange.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_irrigation_host.h"

namespace {

using namespace hostcfg;
using devicelink::DeviceType;
using devicelink::LinkSession;
using testsupport::SimIrrigationHost;
using testsupport::SimSequence;

// One sequence with a date range, two weekdays, a cycle start, period and repeat count, and two
// valves, the second without a name.
SimSequence Cyclic() {
  SimSequence s;
  s.startDate = "01/09";
  s.endDate = "30/04";
  s.weekdays = {"Mon", "Fri"};
  s.cycleStart = "05:30";
  s.period = "02:00";
  s.repeats = 3;
  s.valves = {{"Main", 1, 4, 0, 20, 0}, {"", 1, 4, 1, 15, 3}};
  return s;
}

class IrrigationExchange : public devicelink::LinkTest {
protected:
  // The host is given sequence 1 (cyclic) and sequence 7 (two start times at an interval), and
  // both use the valve "Main".
  void SetUp() override {
    LinkTest::SetUp();
    host_.Store(1, Cyclic());
    SimSequence times;
    times.interval = 2;
    times.startTimes = {"18:00", "06:00"};
    times.valves = {{"Main", 1, 4, 0, 20, 0}};
    host_.Store(7, times);
  }
  SimIrrigationHost host_;  // outlives the unit
  testsupport::SimUnit unit_{testsupport::IrrigationHostDialect(host_)};
};

TEST_F(IrrigationExchange, ListReadWriteAndReadAgain) {
  Open(unit_, DeviceType::Kestrum);
  std::vector<IrrigationValve> valves;
  SequenceBlock one, seven;
  {
    LinkSession link;
    // The list is a bit mask with bit n set for sequence n: (1 << 1) | (1 << 7) = 2 + 128 = 130.
    ASSERT_EQ(ListSequences(link), (1u << 1) | (1u << 7));
    // Both reads fill one shared valve list, so "Main" appears once with a use count of 2 and the
    // unnamed valve gets "Valve_1_1".
    ASSERT_TRUE(ReadSequence(link, 1, one, valves));
    ASSERT_TRUE(ReadSequence(link, 7, seven, valves));
  }
  EXPECT_EQ(unit_.CountCommand("quiet"), 0) << "the Kestrum link is not quietened";
  EXPECT_EQ(one.startMonth, 9);
  EXPECT_EQ(one.endDay, 30);
  EXPECT_EQ(one.cycleStart, (HourMinute{5, 30}));
  EXPECT_EQ(seven.interval, 2);
  EXPECT_EQ(seven.startTimes[1], (HourMinute{6, 0}));
  ASSERT_EQ(valves.size(), 2u);
  EXPECT_EQ(valves[1].Name(), "Valve_1_1");
  EXPECT_EQ(valves[0].useCount, 2);

  // Sequence 7 written with valve 1 as its master.
  seven.slots[1] = seven.slots[0];
  seven.slots[0] = 1;
  // Sequence 7 has no dates of its own, so 1/1 and 31/12 are sent, and times are sent without zero
  // padding, as in 18:0.
  const std::vector<std::string> expected = {
      "irrigate reset",          "irrigate startdate 1/1",   "irrigate enddate 31/12",
      "irrigate interval 2",     "irrigate schedat 18:0",    "irrigate schedat 6:0",
      "irrigate valve 1,4,1,0,15,3,Valve_1_1", "irrigate valve 1,4,0,0,20,0,Main", "irrigate seq write 7"};
  EXPECT_EQ(WriteCommands(seven, valves), expected);
  // Only commands sent after this count are compared with the expected list.
  const std::size_t before = unit_.Commands().size();
  {
    LinkSession link;
    ASSERT_TRUE(WriteSequence(link, seven, valves));
  }
  // Waits until the last command of the write has reached the unit.
  ASSERT_TRUE(unit_.WaitForCommand("irrigate seq write 7", 2000));
  const std::vector<std::string> all = unit_.Commands();
  EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), expected);

  // A second reading shows what was written.
  std::vector<IrrigationValve> again;
  SequenceBlock reread;
  {
    LinkSession link;
    ASSERT_TRUE(ReadSequence(link, 7, reread, again));
  }
  // The valves in slot order, each as its own list numbers it.
  for (std::size_t k = 0; k < 2; ++k)
    EXPECT_EQ(again[static_cast<std::size_t>(reread.slots[k])].Block(), valves[static_cast<std::size_t>(seven.slots[k])].Block());
  // modified and slots are aligned first so the remaining fields compare as a whole.
  seven.modified = 0;
  reread.slots = seven.slots;
  EXPECT_EQ(reread, seven);

  {
    LinkSession link;
    EXPECT_TRUE(DeleteSequence(link, 1));
    EXPECT_TRUE(AbortSequence(link));
    // After deleting sequence 1 only bit 7 is left, which is 128.
    EXPECT_EQ(ListSequences(link), 1u << 7);
  }
  EXPECT_EQ(host_.Aborts(), 1);
}

// On a link with quietOnConnect, "quiet" is the command sent just before the list command; on a
// silent host each exchange reports failure.
TEST_F(IrrigationExchange, AQuietLinkSaysQuietFirstAndASilentHostFails) {
  Open(unit_, DeviceType::HostV1);
  ASSERT_TRUE(devicelink::Link().quietOnConnect);
  {
    LinkSession link;
    EXPECT_EQ(ListSequences(link), (1u << 1) | (1u << 7));
  }
  const std::vector<std::string> commands = unit_.Commands();
  ASSERT_GE(commands.size(), 2u);
  EXPECT_EQ(commands[commands.size() - 2], "quiet");

  testsupport::FakeClock clock;
  clock.SetRealPollSlice(5);
  testsupport::ScopedClock scoped(clock);
  // With the unit silent, the list gives no value and every other call returns false.
  unit_.SetSilent(true);
  LinkSession link;
  std::vector<IrrigationValve> valves;
  SequenceBlock b;
  EXPECT_EQ(ListSequences(link), std::nullopt);
  EXPECT_FALSE(ReadSequence(link, 1, b, valves));
  EXPECT_FALSE(WriteSequence(link, b, valves));
  EXPECT_FALSE(AbortSequence(link));
}

TEST_F(IrrigationExchange, AReplyCutShortFails) {
  // The show reply for sequence 1 stops after the first day, so the read must fail.
  host_.SetRawShow(1, "Start date 01/01\r\nEnd date 31/12\r\nDays selected\r\nMon\r\n");
  Open(unit_, DeviceType::Kestrum);
  testsupport::FakeClock clock;
  clock.SetRealPollSlice(5);
  testsupport::ScopedClock scoped(clock);
  LinkSession link;
  std::vector<IrrigationValve> valves;
  SequenceBlock b;
  EXPECT_FALSE(ReadSequence(link, 1, b, valves));
}

}  // namespace
