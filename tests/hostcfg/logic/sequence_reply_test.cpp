// The sequence records, the valves' text forms and the reader of a host's
// "irrigate seq show" reply.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "hostcfg/logic/irrigation/sequence_reply.h"
#include "tests/support/simunit/sim_irrigation_host.h"

namespace {

using namespace hostcfg;
using testsupport::SimIrrigationHost;
using testsupport::SimSequence;

// Feeds a reply line by line; true when it was complete.
bool Read(const std::string& reply, int number, std::vector<IrrigationValve>& valves, SequenceBlock& block,
          SequenceReplyReader** keep = nullptr) {
  // The static pointer keeps the last reader alive after the call returns, so the pointer passed
  // back through keep stays valid until the next call replaces it.
  static std::unique_ptr<SequenceReplyReader> last;
  // Every reader shares the one valves vector. Reading two replies into the same vector lets a
  // valve found in both be merged.
  last = std::make_unique<SequenceReplyReader>(number, valves);
  std::istringstream in(reply);
  std::string line;
  while (std::getline(in, line)) last->Take(line);
  block = last->Block();
  if (keep) *keep = last.get();
  return last->Complete();
}

TEST(SequenceRecord, NumbersComeFromOneSharedMask) {
  // Numbers come from a process-wide mask, so this test relies on every earlier record having been
  // destroyed.
  ASSERT_EQ(SequenceNumbersInUse(), 0);
  SequenceBlock read;
  read.number = 0;
  // A record built from a block takes that block's number. A default record takes the lowest free
  // number, which is 1 here.
  auto first = std::make_unique<SequenceRecord>(read);
  read.number = 2;
  SequenceRecord third(read);
  SequenceRecord fresh;
  EXPECT_EQ(fresh.Number(), 1) << "the lowest free number";
  EXPECT_EQ(SequenceNumbersInUse(), 0b111);
  // Destroying a record frees its bit, 0b111 becomes 0b110, and the next default record gets 0
  // back.
  first.reset();
  EXPECT_EQ(SequenceNumbersInUse(), 0b110);
  SequenceRecord again;
  EXPECT_EQ(again.Number(), 0);
  // A new record is the new sequence of the table.
  const SequenceBlock& b = again.Block();
  EXPECT_EQ(b.startDay, 1);
  EXPECT_EQ(b.endDay, 31);
  EXPECT_EQ(b.endMonth, 12);
  EXPECT_EQ(b.dayMethod, kSelectedWeekdays);
  EXPECT_EQ(b.timeMethod, kCyclicMethod);
  EXPECT_EQ(b.period, (HourMinute{1, 0}));
  EXPECT_EQ(b.repeats, 5);
  EXPECT_EQ(b.slots[0], kNoValve);
  // A block copied in does not take another number.
  SequenceBlock other = b;
  other.number = 9;
  again.SetBlock(other);
  EXPECT_EQ(again.Number(), 0);
}

TEST(IrrigationValve, TextForms) {
  // Byte order: name, net, unit, output, water, fertiliser.
  IrrigationValve v(ValveBlock{"Front_Lawn_North_Side", 2, 17, 3, 45, 6});
  EXPECT_EQ(v.Name(), "Front_Lawn_Nort") << "15 characters";
  // The command form lists net, unit, output as stored, a 0, water, fertiliser and the name cut to
  // 15 characters. The list form shows the output one higher.
  EXPECT_EQ(v.CommandForm(), "2,17,3,0,45,6,Front_Lawn_Nort");
  EXPECT_EQ(v.ListForm(), "Front_Lawn_Nort (N:2, U:17, O:4, Water:45, Fert:6)");
  // Only net, unit and output decide sameness. Name and durations are ignored, and a different
  // output makes a different valve.
  EXPECT_TRUE(v.SameValve(ValveBlock{"Other", 2, 17, 3, 1, 1}));
  EXPECT_FALSE(v.SameValve(ValveBlock{"Front_Lawn_Nort", 2, 17, 4, 45, 6}));
}

TEST(SequenceReply, WeekdaysStartTimesAndAnUnnamedFirstValve) {
  SimSequence s;
  s.startDate = "01/11";
  s.endDate = "28/02";
  s.weekdays = {"Mon", "Thu", "Sun"};
  s.startTimes = {"18:00", "06:00", "12:30"};
  s.valves = {{"", 1, 2, 3, 10, 5}, {"Back", 1, 2, 4, 20, 0}};
  std::vector<IrrigationValve> valves;
  SequenceBlock b;
  // The blank line in front of the reply does not stop it from being read as a complete reply.
  ASSERT_TRUE(Read("\r\n" + SimIrrigationHost::ShowText(s), 3, valves, b));
  EXPECT_EQ(b.number, 3);
  EXPECT_EQ(b.modified, 0);
  EXPECT_EQ(b.startDay, 1);
  EXPECT_EQ(b.startMonth, 11);
  EXPECT_EQ(b.endDay, 28);
  EXPECT_EQ(b.endMonth, 2);
  EXPECT_EQ(b.dayMethod, kSelectedWeekdays);
  // The reply uses weekdays and start times, so the interval and the repeat count keep the values
  // seen here.
  EXPECT_EQ(b.interval, 1);
  EXPECT_EQ(b.weekdays, (std::array<uint8_t, 7>{1, 0, 0, 1, 0, 0, 1}));
  EXPECT_EQ(b.timeMethod, kStartTimesMethod);
  EXPECT_EQ(b.startSet, (std::array<uint8_t, 3>{1, 1, 1}));
  EXPECT_EQ(b.startTimes[0], (HourMinute{18, 0}));
  EXPECT_EQ(b.startTimes[1], (HourMinute{6, 0}));
  EXPECT_EQ(b.startTimes[2], (HourMinute{12, 30}));
  EXPECT_EQ(b.repeats, 1);
  ASSERT_EQ(valves.size(), 2u);
  // A valve without a name gets a generated one. Valves go into the shared vector in the order
  // read, and the slots point at them.
  EXPECT_EQ(valves[0].Block(), (ValveBlock{"Valve_3_0", 1, 2, 3, 10, 5}));
  EXPECT_EQ(valves[1].Block(), (ValveBlock{"Back", 1, 2, 4, 20, 0}));
  EXPECT_EQ(b.slots[0], 0);
  EXPECT_EQ(b.slots[1], 1);
  EXPECT_EQ(b.slots[2], kNoValve);
}

TEST(SequenceReply, EveryNDaysCyclicAndTheSameValveInTwoSequences) {
  SimSequence a;
  a.interval = 3;
  a.cycleStart = "06:00";
  a.period = "01:30";
  a.repeats = 2;
  a.valves = {{"Pump", 4, 9, 0, 30, 2}};
  SimSequence b2 = a;
  b2.valves = {{"Pump_B", 4, 9, 0, 31, 2}, {"Side", 4, 9, 1, 5, 0}};
  std::vector<IrrigationValve> valves;
  SequenceBlock first, second;
  SequenceReplyReader* reader = nullptr;
  // Both replies are read into the one valves vector, so the second reply can find the first one's
  // valve.
  ASSERT_TRUE(Read(SimIrrigationHost::ShowText(a), 0, valves, first));
  ASSERT_TRUE(Read(SimIrrigationHost::ShowText(b2), 1, valves, second, &reader));
  EXPECT_EQ(first.dayMethod, kEveryNDays);
  EXPECT_EQ(first.interval, 3);
  EXPECT_EQ(first.timeMethod, kCyclicMethod);
  EXPECT_EQ(first.cycleStart, (HourMinute{6, 0}));
  EXPECT_EQ(first.period, (HourMinute{1, 30}));
  EXPECT_EQ(first.repeats, 2);
  ASSERT_EQ(valves.size(), 2u) << "one valve for both sequences";
  // The second reply's first valve has the same net, unit and output, 4, 9 and 0, so it is merged
  // rather than added. Its use count becomes 2, and its index 0 is recorded as a disagreement
  // because the name and the water differ. "Side" is new and becomes index 1.
  EXPECT_EQ(valves[0].useCount, 2);
  EXPECT_EQ(valves[0].Name(), "Pump") << "the first name and durations stay";
  EXPECT_EQ(valves[0].Block().water, 30);
  EXPECT_EQ(second.slots[0], 0);
  EXPECT_EQ(second.slots[1], 1);
  EXPECT_EQ(reader->Disagreements(), (std::vector<int>{0}));
}

TEST(SequenceReply, LinesPastTheRecordsRoomAreIgnoredAndNoted) {
  SimSequence s;
  s.weekdays = {"Tue"};
  // Eighteen valves, two more than the 16 slots a sequence has.
  for (int i = 0; i < 18; ++i) s.valves.push_back({"V" + std::to_string(i), 1, i, 0, 5, 0});
  std::string reply = SimIrrigationHost::ShowText(s);
  // Five start times in place of the cyclic lines.
  const std::size_t cyclic = reply.find("Start time ");
  reply = reply.substr(0, cyclic) + "Start time(s):\r\n1 01:00\r\n2 02:00\r\n3 03:00\r\n4 04:00\r\n5 05:00\r\nok\r\nok\r\n";
  std::vector<IrrigationValve> valves;
  SequenceBlock b;
  SequenceReplyReader* reader = nullptr;
  ASSERT_TRUE(Read(reply, 6, valves, b, &reader));
  EXPECT_EQ(valves.size(), 16u);
  // Only the first 16 valve lines are taken, and only three start times fit. Each dropped line is
  // noted with the sequence number and its 1-based line number.
  for (int k = 0; k < 16; ++k) EXPECT_EQ(b.slots[static_cast<std::size_t>(k)], k);
  EXPECT_EQ(b.startTimes[2], (HourMinute{3, 0}));
  EXPECT_EQ(reader->Notes(), (std::vector<std::string>{"sequence 6: valve line 17 ignored", "sequence 6: valve line 18 ignored",
                                                       "sequence 6: start time line 4 ignored",
                                                       "sequence 6: start time line 5 ignored"}));
}

TEST(SequenceReply, FieldsFillOnlyAsFarAsTheirTokensMatch) {
  struct Case {
    const char* what;
    std::string reply;
    std::function<void(const SequenceBlock&, const std::vector<IrrigationValve>&)> check;
  };
  // The tail supplies the rest of a complete reply: the day lines, two valve lines and the cyclic
  // lines.
  const std::string tail = "Days selected\r\nok\r\na\r\nb\r\nok\r\nStart time 01:02\r\nPeriod 03:04\r\nRepeats 5\r\nok\r\n";
  // A field is filled only while its tokens match. A missing, out-of-byte or out-of-range number
  // leaves it at 0, and the reply still counts as complete.
  const std::vector<Case> cases = {
      {"a start date without its month", "Start date 12\r\nEnd date 3/4\r\n" + tail,
       [](const SequenceBlock& b, auto&) {
         EXPECT_EQ(b.startDay, 12);
         EXPECT_EQ(b.startMonth, 0);
         EXPECT_EQ(b.endMonth, 4);
       }},
      {"numbers past a byte or a range", "Start date 257/1\r\nEnd date 3/13\r\n" + tail,
       [](const SequenceBlock& b, auto&) {
         EXPECT_EQ(b.startDay, 0) << "257 is no day, and is not folded into 1";
         EXPECT_EQ(b.endDay, 3);
         EXPECT_EQ(b.endMonth, 0);
       }},
      {"24:00 is no time", "Start date 1/1\r\nEnd date 1/2\r\nEvery 2\r\na\r\nb\r\nok\r\nStart time 24:00\r\nPeriod 1:60\r\nRepeats 300\r\nok\r\n",
       [](const SequenceBlock& b, auto&) {
         EXPECT_EQ(b.interval, 2);
         EXPECT_EQ(b.cycleStart, (HourMinute{0, 0}));
         EXPECT_EQ(b.period, (HourMinute{0, 0}));
         EXPECT_EQ(b.repeats, 0);
       }},
      {"a valve line cut short", "Start date 1/1\r\nEnd date 1/2\r\nEvery 1\r\na\r\nb\r\n7,Short,3,300\r\nok\r\nStart time 00:00\r\nPeriod 1:00\r\nRepeats 1\r\nok\r\n",
       [](const SequenceBlock& b, const std::vector<IrrigationValve>& v) {
         ASSERT_EQ(v.size(), 1u);
         // Fields after the point where the tokens stop matching stay 0.
         EXPECT_EQ(v[0].Block(), (ValveBlock{"Short", 3, 0, 0, 0, 0}));
         EXPECT_EQ(b.slots[0], 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<IrrigationValve> valves;
    SequenceBlock b;
    EXPECT_TRUE(Read(c.reply, 1, valves, b));
    c.check(b, valves);
  }
}

}  // namespace
