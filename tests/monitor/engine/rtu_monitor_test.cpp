// The two-wire RTU monitors without a window: the status-line readers, the
// output bits and commands, the RTUx8 arrangements, and the poller against a
// simulated RTU on a pseudo-terminal (byte polling after "error", the
// output command that waits for text mode).
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "monitor/engine/rtu/rtu_monitor_poller.h"
#include "monitor/engine/rtu/rtu_status_lines.h"
#include "monitor/engine/rtu/rtu_x8_arrangement.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/simunit/commands_since.h"
#include "tests/support/simunit/sim_rtu_monitor.h"

namespace monitor {
namespace {

// Exercises the windowless two-wire RTU monitor code. It covers ReadRtuStatusLine and the RTUx8
// output and input line readers, the output bit and "out" command builders, the RTUx8 screen
// arrangements, and RtuMonitorPoller against a SimRtuMonitor on a pseudo-terminal. The poller
// tests keep one poller across several LinkSession scopes and compare the commands the unit
// received after a mark, so each step's traffic is checked on its own.
TEST(RtuStatusLines, PlainStatusLine) {
  const auto s = ReadRtuStatusLine("St=525,510,0,0A1F,50,2C");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->lineTenths, 521) << "525 x 52224 / 52550, truncated";
  // The same scaling applies here: 510 × 52224 / 52550 is 506.8, kept as 506.
  EXPECT_EQ(s->charge1Tenths, 506);
  // The hex word "0A1F" gives input 1 from its high byte (10) and input 2 from its low byte (31).
  EXPECT_EQ(s->input1, 10);
  EXPECT_EQ(s->input2, 31);
  EXPECT_TRUE(s->output1);
  EXPECT_TRUE(s->output2);
  ASSERT_TRUE(s->hasStates);
  EXPECT_EQ(s->state1, 6);  // 0x2C: bits 1-3 = 6, bits 5-7 = 1
  EXPECT_EQ(s->state2, 1);
  EXPECT_STREQ(RtuOutputStateText(s->state1), "to 0");
  EXPECT_STREQ(RtuOutputStateText(s->state2), "O/C");

  // Five fields without the state byte are still accepted, with hasStates false, and text before
  // "St=" is passed over.
  const auto old = ReadRtuStatusLine("x St=100,0,0,0000,10");
  ASSERT_TRUE(old);
  EXPECT_FALSE(old->hasStates);
  EXPECT_TRUE(old->output1);
  EXPECT_FALSE(old->output2);

  // Lines off the grammar give nothing, so the monitor keeps its values.
  for (const char* bad : {"", "St=", "St=1,2,3", "St=1,2,3,0A1,10", "St=1,2,3,0A1F0,10", "St=1,2,3,0G1F,10",
                          "St=1,2,3,0A1F", "St=1,2,3,0A1F,", "St=1,2,3,0A1F,Z0", "Status 1,2,3,0A1F,10"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ReadRtuStatusLine(bad));
  }
}

TEST(RtuStatusLines, X8Lines) {
  // Four capacitor values in tenths come before the space. After it come the state word and, third
  // and fourth, the two fault words.
  const auto out = ReadRtuX8OutputLine("StO:123,120,0,99,7 0104,0,FFFF,FEFF");
  ASSERT_TRUE(out);
  EXPECT_EQ(out->capacitorTenths, (std::array<int, 4>{123, 120, 0, 99}));
  EXPECT_EQ(out->states, 0x0104u);
  EXPECT_EQ(RtuX8CapacitorText(123), "12.3");
  // Output 1 is bit 0x100 of the state word, output 2 bit 1, output 6 bit 4.
  EXPECT_EQ(RtuX8OutputText(*out, 1, false), "1");
  EXPECT_EQ(RtuX8OutputText(*out, 2, false), "0");
  EXPECT_EQ(RtuX8OutputText(*out, 6, false), "1");
  // From v3.11 the fault words decide: output 1's bit is clear in the second.
  EXPECT_EQ(RtuX8OutputText(*out, 1, true), "LoC");
  EXPECT_EQ(RtuX8OutputText(*out, 6, true), "1");
  // When both fault bits are set, the state bit shows. With A set and B clear it shows LoC, with A
  // clear and B set O/C, and with both clear S/C.
  RtuX8OutputWords faults{};
  faults.faultA = 0xFFFFu & ~RtuX8StateBit(3);
  faults.faultB = 0xFFFFu;
  EXPECT_EQ(RtuX8OutputText(faults, 3, true), "O/C");
  faults.faultB = 0;
  EXPECT_EQ(RtuX8OutputText(faults, 3, true), "S/C");
  EXPECT_EQ(RtuX8OutputText(faults, 4, true), "LoC");

  // Each of the eight hex words gives two inputs, high byte first: "0102" gives 1 and 2, and
  // "FF01" gives 255 and 1.
  const auto in = ReadRtuX8InputLine("StI:0102,0A0B,0,0,0,0,0,FF01");
  ASSERT_TRUE(in);
  EXPECT_EQ((*in)[0], 1);
  EXPECT_EQ((*in)[1], 2);
  EXPECT_EQ((*in)[2], 10);
  EXPECT_EQ((*in)[3], 11);
  EXPECT_EQ((*in)[14], 255);
  EXPECT_EQ((*in)[15], 1);

  // Rejected: only three words after the space, a negative capacitor value, and a prefix in the
  // wrong case.
  for (const char* bad : {"StO:1,2,3,4,5 1,2,3", "StO:", "StO:1,2,3,-4,5 1,2,3,4", "Sto:1,2,3,4,5 1,2,3,4"})
    EXPECT_FALSE(ReadRtuX8OutputLine(bad)) << bad;
  for (const char* bad : {"StI:1,2,3,4,5,6,7", "StI:", "sti:1,2,3,4,5,6,7,8"}) EXPECT_FALSE(ReadRtuX8InputLine(bad)) << bad;
}

TEST(RtuStatusLines, OutputBitsAndCommands) {
  // Odd outputs use the high byte and even outputs the low byte, one bit per pair of outputs.
  const std::pair<int, unsigned> stateBits[] = {{1, 0x100}, {2, 0x1}, {3, 0x200}, {4, 0x2}, {15, 0x8000}, {16, 0x80}};
  for (const auto& [n, bit] : stateBits) {
    EXPECT_EQ(RtuX8StateBit(n), bit) << n;
    // The command word has the two bytes the other way round.
    EXPECT_EQ(RtuX8CommandBit(n), ((bit & 0xFF) << 8) | (bit >> 8)) << n;
  }
  // Outputs outside 1..16 give no bit.
  EXPECT_EQ(RtuX8CommandBit(0), 0u);
  EXPECT_EQ(RtuX8CommandBit(17), 0u);

  // The first number is the outputs to switch on and the second is every output changed, both as
  // hex command words. Output 3 on gives 2 2, and adding output 2 off brings the changed word to
  // 0x102.
  RtuX8OutputRequests requests;
  EXPECT_EQ(requests.Request(3, true), "\rout 2 2");
  EXPECT_EQ(requests.Request(2, false), "\rout 2 102");
  requests.Sent();
  EXPECT_EQ(requests.Request(3, false), "\rout 0 2") << "only what changed since the last command";

  // While a command is pending, the status is ignored. Once seen, output 2's state seeds the
  // wants, so asking for output 1 on sends both bits, 1 + 2 = 3.
  RtuOutputWants wants;
  RtuStatus s;
  s.output2 = true;
  wants.Seen(s, true);
  EXPECT_EQ(wants.Wanted(1), -1) << "not while a command waits";
  wants.Seen(s, false);
  EXPECT_EQ(wants.Wanted(2), 1);
  EXPECT_EQ(wants.Request(1, true), "\rout 3");
  s.output1 = false;
  wants.Seen(s, false);
  EXPECT_EQ(wants.Wanted(1), 1) << "after the first status only the buttons change it";
  EXPECT_EQ(RtuOutputCommand(0, -1), "\rout 0");

  // The leading "v" is optional, parts compare as numbers so 100 is above 60, and an empty version
  // is never enough.
  EXPECT_TRUE(RtuFirmwareAtLeast("v1.60", "v1.60"));
  EXPECT_TRUE(RtuFirmwareAtLeast("3.11", "v3.11"));
  EXPECT_TRUE(RtuFirmwareAtLeast("v1.100", "v1.60"));
  EXPECT_FALSE(RtuFirmwareAtLeast("v1.59", "v1.60"));
  EXPECT_FALSE(RtuFirmwareAtLeast("", "v3.11"));
}

// Points pair up on mask bits, (n - 1) / 2. Each shown cell needs its own place inside the grid,
// and at most one place may stay empty.
TEST(RtuX8Arrangement, LayoutsPlaceOnlyTheSlotsInUse) {
  for (int layout = 0; layout < kRtuX8Layouts; ++layout) {
    SCOPED_TRACE(layout);
    for (int mask : {0x03, 0x05, 0xFF}) {
      const RtuX8Arrangement a = ArrangeRtuX8(layout, mask);
      std::set<std::pair<int, int>> places;
      int shown = 0;
      for (int n = 1; n <= kRtuX8Points; ++n) {
        const bool inUse = (mask >> ((n - 1) / 2)) & 1;
        const RtuX8Cell& in = a.inputs[static_cast<std::size_t>(n - 1)];
        const RtuX8Cell& out = a.outputs[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(in.shown, inUse) << n;
        EXPECT_EQ(out.shown, inUse) << n;
        for (const RtuX8Cell* c : {&in, &out}) {
          if (!c->shown) continue;
          ++shown;
          EXPECT_LT(c->column, a.columns);
          EXPECT_LT(c->row, a.rows);
          EXPECT_TRUE(places.insert({c->column, c->row}).second) << "two points in one place, point " << n;
        }
      }
      EXPECT_LE(a.columns * a.rows, shown + 1) << "no empty rows or columns";
    }
  }
  // The five layouts differ.
  std::set<std::vector<int>> seen;
  for (int layout = 0; layout < kRtuX8Layouts; ++layout) {
    const RtuX8Arrangement a = ArrangeRtuX8(layout, 0x0F);
    std::vector<int> key;
    for (int n = 0; n < kRtuX8Points; ++n)
      key.insert(key.end(), {a.inputs[n].column, a.inputs[n].row, a.outputs[n].column, a.outputs[n].row});
    seen.insert(key);
  }
  EXPECT_EQ(seen.size(), 5u);
  int layout = 0;
  std::vector<int> steps;
  for (int i = 0; i < 6; ++i) steps.push_back(layout = NextRtuX8Layout(layout));
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 0, 1}));

  EXPECT_EQ(RtuX8Label(true, 16, false, 10), "Input Count 16:");
  EXPECT_EQ(RtuX8Label(false, 3, false, 10), "Output 3:");
  EXPECT_EQ(RtuX8Label(true, 4, true, 10), "id 12 Inp 2:");
  EXPECT_EQ(RtuX8Label(false, 5, true, 10), "id 14 Out 1:");
}

// Opens the link as a two-wire RTU only after the simulated unit reports itself ready.
class RtuPollerTest : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    ASSERT_TRUE(rtu_.Unit().Ok());
    Open(rtu_.Unit(), devicelink::DeviceType::TwoWireRtu);
  }
  std::vector<std::string> CommandsSince(std::size_t first) { return testsupport::CommandsSince(rtu_.Unit(), first); }
  testsupport::SimRtuMonitor rtu_;
};

// An "error" reply switches the poller to byte polling and holds the pending command. The next
// poll's byte answer brings "q00", which returns the unit to text mode, and only then is the
// command sent.
TEST_F(RtuPollerTest, ErrorSwitchesToBytePollingAndQ00ReturnsToText) {
  rtu_.SetStatusLine("St=525,0,0,0102,10");
  RtuMonitorPoller poller(RtuKind::Plain);
  {
    devicelink::LinkSession link;
    ASSERT_TRUE(poller.Handshake(link));
    const RtuPollResult first = poller.Poll(link);
    ASSERT_TRUE(first.status);
    EXPECT_EQ(first.status->lineTenths, 521);
  }
  rtu_.SetBusy();
  poller.SetPending("\rout 1");
  std::size_t mark = rtu_.Unit().Commands().size();
  {
    devicelink::LinkSession link;
    const RtuPollResult busy = poller.Poll(link);
    EXPECT_FALSE(busy.status);
    EXPECT_TRUE(poller.BytePolling());
    EXPECT_TRUE(busy.commandSent.empty()) << "no command while byte polling";
    EXPECT_EQ(poller.Pending(), "\rout 1");
  }
  EXPECT_EQ(CommandsSince(mark), (std::vector<std::string>{"status 0"}));
  mark = rtu_.Unit().Commands().size();
  {
    devicelink::LinkSession link;
    const RtuPollResult back = poller.Poll(link);
    EXPECT_EQ(rtu_.BytePollsAnswered(), 1);
    EXPECT_FALSE(poller.BytePolling());
    EXPECT_EQ(back.commandSent, "\rout 1") << "back in text mode the command goes out";
  }
  const std::vector<std::string> sent = CommandsSince(mark);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[0].find("q00"), std::string::npos) << sent[0];
  EXPECT_EQ(sent[1], "out 1");
  mark = rtu_.Unit().Commands().size();
  {
    devicelink::LinkSession link;
    EXPECT_TRUE(poller.Poll(link).status);
  }
  EXPECT_EQ(CommandsSince(mark), (std::vector<std::string>{"status 0"}));
  EXPECT_FALSE(poller.Failed());
}

// The handshake itself recovers a unit stuck answering "error", so the first X8 poll reads both
// lines.
TEST_F(RtuPollerTest, HandshakeLeavesAUnitThatAnswersError) {
  rtu_.SetBusy();
  RtuMonitorPoller poller(RtuKind::X8);
  devicelink::LinkSession link;
  ASSERT_TRUE(poller.Handshake(link));
  EXPECT_TRUE(rtu_.Unit().WaitForCommand("qq00", 2000)) << "the byte answer brought \"q00\"";
  EXPECT_FALSE(rtu_.Busy());
  rtu_.SetX8Lines("StO:100,101,102,103,0 0100,0,FFFF,FFFF", "StI:0300,0,0,0,0,0,0,0");
  const RtuPollResult r = poller.Poll(link);
  ASSERT_TRUE(r.outputs);
  ASSERT_TRUE(r.inputs);
  EXPECT_EQ(r.outputs->capacitorTenths[3], 103);
  EXPECT_EQ((*r.inputs)[0], 3);
}

// After a failed handshake the poller stays failed, and later polls do nothing on the link.
TEST_F(RtuPollerTest, SilentUnitFailsTheHandshake) {
  rtu_.Unit().SetSilent(true);
  RtuMonitorPoller poller(RtuKind::Plain);
  devicelink::LinkSession link;
  EXPECT_FALSE(poller.Handshake(link));
  EXPECT_TRUE(poller.Failed());
  EXPECT_FALSE(poller.Poll(link).status) << "a failed poller sends and reads nothing";
}

}  // namespace
}  // namespace monitor
