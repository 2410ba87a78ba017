// The interface mapping tables read from and programmed into a simulated
// two-wire host over a real pseudo-terminal, in each reply layout.
#include <gtest/gtest.h>

#include "hostcfg/logic/fieldbus/interface_mapping.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_fieldbus_host.h"

namespace {

using namespace hostcfg;
using devicelink::DeviceType;
using devicelink::LinkSession;
using testsupport::SimFieldbusHost;
using Layout = SimFieldbusHost::Layout;

// A table with a value per channel that the host's layout can print.
SimFieldbusHost::Table Pattern(int seed, int limit) {
  // Each value is taken modulo limit + 1, so it stays in 0..limit; with seed 1 and limit 48, k = 7
  // gives {50 % 49, 22 % 49} = {1, 22}.
  SimFieldbusHost::Table t{};
  for (int k = 0; k < 128; ++k) t[k] = {(k * 7 + seed) % (limit + 1), (k * 3 + seed) % (limit + 1)};
  return t;
}

// Same binding of tables and default name lists as in the file tests, with 256 names per
// direction.
struct Bound {
  MappingTable out, in;
  std::vector<std::string> outNames, inNames;
  MappingDirections d;
  explicit Bound(MappingDirections directions) : d(std::move(directions)) {
    d[0].table = &out;
    d[1].table = &in;
    outNames = DefaultPointNames(d[0].itemName, 256);
    inNames = DefaultPointNames(d[1].itemName, 256);
    d[0].names = &outNames;
    d[1].names = &inNames;
  }
};

// host_ is declared before unit_, so it is built first and destroyed last, and the unit built from
// its rules never outlives it.
class InterfaceMapping : public devicelink::LinkTest {
protected:
  void OpenHost() { Open(unit_, DeviceType::TwoWireHost); }
  SimFieldbusHost host_;  // outlives the unit
  testsupport::SimUnit unit_{testsupport::SimDialect::TwoWireHost().With(host_.Rules())};
};

TEST_F(InterfaceMapping, EachLayoutFillsTheTables) {
  struct Case {
    Layout layout;
    InterfaceDescriptor iface;
    MappingDirections directions;
    const char* key;
    int limit;
  };
  // One case per reply layout, each with its interface, directions, command key and the highest
  // value the layout prints.
  const Case cases[] = {{Layout::Narrow, ParallelInterface(1), ParallelDirections(), "w2s ps", 48},
                        {Layout::Wide, ModbusInterface(), ModbusDirections(), "mbs map", 255},
                        {Layout::Mux, IvcInterface(2), IvcDirections(2), "ivc map", 255}};
  OpenHost();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    host_.SetLayout(c.layout);
    SimFieldbusHost::Table out = Pattern(1, c.limit), in = Pattern(5, c.limit);
    // Mux values carry a thousands prefix; for k = 9 with seed 1, output channel 1 becomes (9 % 8
    // + 1) * 1000 + 64 = 2064 and channel 2 becomes (9 % 3 + 1) * 1000 + 28 = 1028.
    if (c.layout == Layout::Mux)
      for (auto* t : {&out, &in})
        for (int k = 0; k < 128; ++k) (*t)[k] = {((k % 8) + 1) * 1000 + (*t)[k][0], ((k % 3) + 1) * 1000 + (*t)[k][1]};
    host_.Store(c.key, 0, out);
    host_.Store(c.key, 1, in);
    Bound b(c.directions);
    int steps = 0;
    {
      LinkSession link;
      // The braces give the two-wire cycle of 128 rows and the host version; the callback counts
      // progress steps.
      ASSERT_EQ(ReadInterfaceMapping(link, c.iface, b.d, {128, "v1.60"}, [&] { ++steps; }), 0);
    }
    // The mux layout is expected to report 32 progress steps, the other layouts 26.
    EXPECT_EQ(steps, c.layout == Layout::Mux ? 32 : 26);
    for (int k = 0; k < 128; ++k)
      for (int l = 1; l <= 2; ++l) {
        // Table channels 1 and 2 match the host table's indices 0 and 1.
        ASSERT_EQ(b.out.At(k, l), out[k][l - 1]) << k << "," << l;
        ASSERT_EQ(b.in.At(k, l), in[k][l - 1]) << k << "," << l;
      }
  }
}

TEST_F(InterfaceMapping, TheValueRuleForRepliesAndFiles) {
  struct Case {
    long value;
    ReplyLayout layout;
    int count;
    uint16_t stored;
  };
  // The cases pin the rule: narrow with count 48 keeps 48 but drops 49 and 3005; wide keeps 256
  // even with count 48 but drops -3 and 1001; mux keeps 8256 but drops 12, 9001 and 8257.
  const Case cases[] = {{3005, ReplyLayout::Narrow, 48, 0}, {12, ReplyLayout::Mux, 255, 0},
                        {9001, ReplyLayout::Mux, 255, 0},   {8256, ReplyLayout::Mux, 255, 8256},
                        {8257, ReplyLayout::Mux, 255, 0},   {49, ReplyLayout::Narrow, 48, 0},
                        {48, ReplyLayout::Narrow, 48, 48},  {256, ReplyLayout::Wide, 48, 256},
                        {-3, ReplyLayout::Wide, 255, 0},    {1001, ReplyLayout::Wide, 255, 0}};
  for (const Case& c : cases) EXPECT_EQ(NormaliseReplyValue(c.value, c.layout, c.count), c.stored) << c.value;

  // Over the line: 12 and 9001 in the mux layout store 0.
  host_.SetLayout(Layout::Mux);
  SimFieldbusHost::Table t{};
  // Row 0 holds two values that the rule drops and row 1 two that it keeps, so the read must apply
  // the rule to each value.
  t[0] = {12, 9001};
  t[1] = {3005, 8001};
  host_.Store("ivc map", 0, t);
  OpenHost();
  Bound b(IvcDirections(2));
  LinkSession link;
  ASSERT_EQ(ReadInterfaceMapping(link, IvcInterface(2), b.d, {128, "v1.60"}), 0);
  EXPECT_EQ(b.out.At(0, 1), 0);
  EXPECT_EQ(b.out.At(0, 2), 0);
  EXPECT_EQ(b.out.At(1, 1), 3005);
  EXPECT_EQ(b.out.At(1, 2), 8001);
}

TEST_F(InterfaceMapping, AShortCycleReadsAndProgramsOnlyItsRtus) {
  // The host is set to a 40-row cycle and read with the same cycle, so only rows 0..39 come from
  // the host.
  host_.SetCycle(40);
  host_.Store("mbs map", 0, Pattern(2, 200));
  OpenHost();
  Bound b(ModbusDirections());
  // Preloads 77 so that rows the read leaves alone can be told from rows it wrote.
  for (int k = 0; k < 128; ++k) b.out.At(k, 1) = b.in.At(k, 2) = 77;
  {
    LinkSession link;
    ASSERT_EQ(ReadInterfaceMapping(link, ModbusInterface(), b.d, {40, "v1.60"}), 0);
  }
  const SimFieldbusHost::Table host = Pattern(2, 200);
  for (int k = 0; k < 40; ++k) ASSERT_EQ(b.out.At(k, 1), host[k][0]);
  for (int k = 40; k < 128; ++k) ASSERT_EQ(b.out.At(k, 1), 77) << "rows past the cycle keep their values";
  ProgramContext c;
  c.twoWireCycle = 40;
  for (const ProgramCommand& p : ProgramCommands(ModbusInterface(), b.d, c)) {
    int k = -1;
    // %*s skips the direction word and the row is read before the comma; clear commands have no
    // number there and are skipped.
    if (std::sscanf(p.text.c_str(), "mbs map %*s %d,", &k) == 1) {
      EXPECT_LT(k, 40) << p.text;
    }
  }
}

TEST_F(InterfaceMapping, InputsAreReadFromV142ByTheOneVersionRule) {
  // A host that says "1.50" lists its inputs as "v1.50" does; one below
  // v1.42 ends after the output section.
  struct Case {
    const char* version;
    bool inputs;
  };
  OpenHost();
  // Versions with and without a leading v follow one rule: from 1.42 the host lists its inputs.
  for (const Case& c : {Case{"v1.41", false}, Case{"v1.42", true}, Case{"1.50", true}, Case{"1.41", false}}) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(HostListsInputs(c.version), c.inputs);
    host_.SetVersion(c.version);
    host_.Store("mbs map", 1, Pattern(9, 200));
    Bound b(ModbusDirections());
    LinkSession link;
    ASSERT_EQ(ReadInterfaceMapping(link, ModbusInterface(), b.d, {128, c.version}), 0);
    // Pattern(9, 200) gives 9 at row 0, channel 1; a host that lists no inputs leaves the table at
    // 0.
    EXPECT_EQ(b.in.At(0, 1), c.inputs ? 9 : 0);
  }
}

TEST_F(InterfaceMapping, RepliesThatBreakTheirLayoutFailTheRead) {
  const std::string head = "Output Mappings\r\n  x8    x9\r\n";
  const std::string good = "  1:  2\r\n";
  const char* const bad[] = {
      "Output Mappings\r\n  x8    x9\r\n  1:  2\r\nno colon here\r\n",        // a row without its separator
      "Output Mappings\r\n  x8    x9\r\n  1:abc\r\n",                          // a field that is no number
      "Output Mappings\r\n   x8   x9\r\n 7  1  2\r\n",                          // a narrow row of the wrong number
  };
  OpenHost();
  // The failing reads below run under this clock, which stays installed until the end of the test.
  testsupport::FakeClock clock;
  clock.SetRealPollSlice(5);
  testsupport::ScopedClock scoped(clock);
  for (const char* reply : bad) {
    SCOPED_TRACE(reply);
    host_.SetRawList("mbs map", reply);
    Bound b(ModbusDirections());
    LinkSession link;
    EXPECT_EQ(ReadInterfaceMapping(link, ModbusInterface(), b.d, {128, "v1.60"}), 1);
  }
  // A row longer than the 79 characters of a line: its rest is read as the
  // next row, which breaks the layout.
  host_.SetRawList("mbs map", head + std::string(85, '1') + ":\r\n" + good);
  Bound b(ModbusDirections());
  LinkSession link;
  EXPECT_EQ(ReadInterfaceMapping(link, ModbusInterface(), b.d, {128, "v1.60"}), 1);
  // A silent host fails by time-out.
  unit_.SetSilent(true);
  EXPECT_EQ(ReadInterfaceMapping(link, ModbusInterface(), b.d, {128, "v1.60"}), 1);
}

TEST_F(InterfaceMapping, ProgramSendsWhatEachInterfaceNeeds) {
  Bound modbus(ModbusDirections());
  modbus.out.At(12, 2) = 7;
  modbus.in.At(3, 1) = 5;
  // Row 4 of channel 1 set to 300 produces no command.
  modbus.out.At(4, 1) = 300;  // no point of the interface: not sent
  ProgramContext c;
  const std::vector<ProgramCommand> commands = ProgramCommands(ModbusInterface(), modbus.d, c);
  std::vector<std::string> texts;
  for (const ProgramCommand& p : commands) texts.push_back(p.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"mbs map do clear", "mbs map do 12,2 = 7", "mbs map di clear",
                                             "mbs map di 3,1 = 5"}));
  // Clear commands wait 10000 ms, single entries 2500 ms.
  EXPECT_EQ(commands[0].timeoutMs, 10000u);
  EXPECT_EQ(commands[1].timeoutMs, 2500u);

  // Cleared, only the two clear commands.
  ClearMapping(ModbusInterface(), modbus.d, 0);
  EXPECT_EQ(ProgramCommands(ModbusInterface(), modbus.d, c).size(), 2u);

  // The parallel interface writes every channel of its one direction.
  Bound parallel(ParallelDirections());
  parallel.in.At(2, 1) = 9;
  // With direction 1 and a 40-row cycle the parallel interface sends all 40 * 2 = 80 input
  // channels, zeros included; index 4 is row 2, channel 1.
  c.currentDirection = 1;
  c.twoWireCycle = 40;
  const auto ps = ProgramCommands(ParallelInterface(2), parallel.d, c);
  ASSERT_EQ(ps.size(), 80u);
  EXPECT_EQ(ps[0].text, "w2s ps di 0,1 = 0");
  EXPECT_EQ(ps[4].text, "w2s ps di 2,1 = 9");

  // IVC MUX on a two-wire host with the multiplexer.
  Bound mux(IvcDirections(2));
  mux.out.At(12, 2) = 3007;
  c = ProgramContext{};
  // With mux mode, mux support and a two-wire host, 3007 is sent as mux 3, point 7.
  c.muxMode = c.ivcMuxSupported = c.twoWireHost = true;
  const auto m = ProgramCommands(IvcInterface(2), mux.d, c);
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].text, "ivc mux map do clear");
  EXPECT_EQ(m[1].text, "ivc mux map do 12,2 = 3,7");
  EXPECT_EQ(m[2].text, "ivc mux map di clear");
}

TEST_F(InterfaceMapping, ProgrammedTablesReadBackAndAMissingOkStops) {
  OpenHost();
  Bound b(ModbusDirections());
  b.out.At(12, 2) = 7;
  b.out.At(0, 1) = 255;
  b.in.At(127, 2) = 1;
  {
    LinkSession link;
    int steps = 0;
    // Five commands are sent: two clears and three entries, one progress step each.
    ASSERT_TRUE(ProgramInterfaceMapping(link, ProgramCommands(ModbusInterface(), b.d, {}), [&] { ++steps; }));
    EXPECT_EQ(steps, 5);
  }
  EXPECT_EQ(host_.Clears("mbs map do clear"), 1);
  Bound again(ModbusDirections());
  {
    LinkSession link;
    ASSERT_EQ(ReadInterfaceMapping(link, ModbusInterface(), again.d, {128, "v1.60"}), 0);
  }
  EXPECT_EQ(again.out, b.out);
  EXPECT_EQ(again.in, b.in);

  // The host refuses the third command, so programming stops there; the input clear keeps the
  // single count from the first run.
  host_.Refuse("mbs map do 12,2 = 7");
  testsupport::FakeClock clock;
  clock.SetRealPollSlice(5);
  testsupport::ScopedClock scoped(clock);
  LinkSession link;
  EXPECT_FALSE(ProgramInterfaceMapping(link, ProgramCommands(ModbusInterface(), b.d, {})));
  EXPECT_EQ(unit_.CountCommand("mbs map di clear"), 1) << "nothing after the refused command";
  EXPECT_FALSE(link.Lost()) << "the link stays open";
  // The open link still carries a command after the failure.
  EXPECT_EQ(link.SendWaitOk("mbs map di clear"), devicelink::LinkResult::Ok);
  EXPECT_EQ(ProgramErrorText(ModbusInterface()), "Modbus Interface program error");
}

TEST(InterfaceMappingVariant, SwitchingToIvc64CountsTheValuesAbove64) {
  Bound b(IvcDirections(1));
  b.out.At(1, 1) = 65;
  b.out.At(2, 2) = 200;
  b.in.At(3, 1) = 255;
  b.in.At(4, 1) = 64;
  // Values 65, 200 and 255 lie above 64; 64 itself is not counted, so the count is 3.
  EXPECT_EQ(CountAbove64(b.d), 3);
  EXPECT_EQ(SwitchToIvc64Question(3),
            "The current mapping uses  3  I/Os which are only available in IVC-PRO mode.\n"
            "Are you sure you want to switch to IVC-64?");
  ClearAbove64(b.d);
  EXPECT_EQ(CountAbove64(b.d), 0);
  EXPECT_EQ(b.in.At(4, 1), 64);
  EXPECT_EQ(IvcInterface(0).title, "Configure IVC-64 Address Mapping");
  EXPECT_EQ(IvcDirections(0)[1].count, 64);
}

}  // namespace
