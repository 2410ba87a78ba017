// The MODBUS and IVC setups' settings read from a simulated host over a
// real pseudo-terminal, checked as typed, and written back.
#include <gtest/gtest.h>

#include "hostcfg/logic/fieldbus/fieldbus_reply.h"
#include "hostcfg/logic/fieldbus/ivc_settings.h"
#include "hostcfg/logic/fieldbus/modbus_settings.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_fieldbus_host.h"

namespace {

using namespace hostcfg;
using devicelink::DeviceType;
using devicelink::LinkSession;
using testsupport::SimFieldbusHost;

// Positional host descriptions: TwoWire sets the first flag, while Radio leaves it clear and
// passes v3 as the second. The version string goes third.
FieldbusHost TwoWire(const std::string& version) { return {true, false, version, false}; }
FieldbusHost Radio(const std::string& version, bool v3 = false) { return {false, v3, version, false}; }

class FieldbusSettings : public devicelink::LinkTest {
protected:
  void OpenHost() { Open(unit_, DeviceType::TwoWireHost); }
  std::vector<std::string> CommandsSince(std::size_t before) const {
    const std::vector<std::string> all = unit_.Commands();
    // The size_t offset is converted to a signed type for the iterator arithmetic.
    return {all.begin() + static_cast<long>(before), all.end()};
  }
  SimFieldbusHost host_;
  // Built after host_, which is declared first, so host_.Rules() runs on a constructed object.
  testsupport::SimUnit unit_{testsupport::SimDialect::TwoWireHost().With(host_.Rules())};
};

// Expects each reply line to map to a field: speed 19.2 to 1, parity even to 2, mode RS232m to 2,
// mapping on to kNonLinearMapping, and the max offsets reply to 900 and 800.
TEST_F(FieldbusSettings, ModbusReadFillsEveryFieldAndOkSendsOnlyTheChanges) {
  host_.SetId(17);
  host_.SetModbusLines({"mbs speed=19.2", "mbs parity=even", "mbs mode=RS232m", "mbs tx_delay=20",
                        "mbs coil_offset=100", "mbs inp_offset=200", "mbs phantom=3", "mbs errto=60",
                        "mbs error_report=12", "mbs variant=1", "mbs mapping=on", "mbs order=off"});
  host_.SetMaxOffsets(900, 800);
  OpenHost();
  const FieldbusHost h = TwoWire("v1.60");
  std::optional<ModbusRead> r;
  {
    LinkSession link;
    r = ReadModbusSettings(link, h);
  }
  ASSERT_TRUE(r);
  const ModbusSettings& s = r->settings;
  EXPECT_EQ(s.id, 17);
  EXPECT_EQ(s.speed, 1);
  EXPECT_EQ(s.parity, 2);
  EXPECT_EQ(s.mode, 2);
  EXPECT_EQ(s.txDelay, 20);
  EXPECT_EQ(s.coilOffset, 100);
  EXPECT_EQ(s.inputOffset, 200);
  EXPECT_EQ(s.secondId, 3);
  EXPECT_EQ(s.errorTimeout, 60);
  EXPECT_EQ(s.errorReport, 12);
  EXPECT_EQ(s.variant, 1);
  EXPECT_EQ(s.mapping, kNonLinearMapping);
  EXPECT_EQ(r->pendingBitOrder, kNonLinearMapping);
  EXPECT_EQ(r->maxCoilOffset, 900u);
  EXPECT_EQ(r->maxInputOffset, 800u);

  ModbusSettings e = s;
  // Of the typed fields only the error timeout changes, from 60 to 300. With speed also moved from
  // 1 to 2, exactly two commands differ: "mbs speed=38.4" and "mbs errto=300".
  ModbusFields f{"17", "3", "20", "300", "12", "100", "200", "", ""};
  ASSERT_TRUE(ValidateModbusFields(f, h, r->maxCoilOffset, r->maxInputOffset, e));
  e.speed = 2;
  const std::vector<std::string> commands = ModbusWriteCommands(s, e, h);
  EXPECT_EQ(commands, (std::vector<std::string>{"mbs speed=38.4", "mbs errto=300"}));
  // Mapping is unchanged, so no bit-order step is gated in.
  EXPECT_FALSE(ModbusBitOrderStep(s, e, r->pendingBitOrder, h, false).gate);
  const std::size_t before = unit_.Commands().size();
  {
    LinkSession link;
    ASSERT_TRUE(SendSettingCommands(link, commands));
  }
  // The commands reach the unit in the given order, with nothing added.
  EXPECT_EQ(CommandsSince(before), commands);
}

TEST_F(FieldbusSettings, ModbusHostsOfEachKind) {
  // A radio host reporting RS232 is put back to RS485; a v1 host's second
  // offset outside 10-2550 shows 256 and, unchanged, is not written.
  host_.SetModbusLines({"mbs mode=RS232", "mbs second_coil_offset=0", "mbs second_inp_offset=300"});
  OpenHost();
  const FieldbusHost radio = Radio("v1.80");
  std::optional<ModbusRead> r;
  {
    LinkSession link;
    r = ReadModbusSettings(link, radio);
  }
  ASSERT_TRUE(r);
  EXPECT_EQ(r->settings.secondCoilOffset, 256);
  EXPECT_EQ(r->settings.secondInputOffset, 300);
  // Even unchanged settings yield "mbs mode=RS485" on a radio host, since its reported RS232 mode
  // is put back.
  EXPECT_EQ(ModbusWriteCommands(r->settings, r->settings, radio), (std::vector<std::string>{"mbs mode=RS485"}));

  // A v3 host's tx delay of 60 reads as 0 and counts as unchanged; typed,
  // 60 is refused on every host.
  host_.SetModbusLines({"mbs tx_delay=60"});
  const FieldbusHost v3 = Radio("v3.10", true);
  {
    LinkSession link;
    r = ReadModbusSettings(link, v3);
  }
  ASSERT_TRUE(r);
  EXPECT_EQ(r->settings.txDelay, 0);
  ModbusSettings e = r->settings;
  EXPECT_EQ(ModbusWriteCommands(r->settings, e, v3), std::vector<std::string>{});
  // Each host kind refuses a typed tx delay of 60, accepts 50, and refuses id 248.
  for (const FieldbusHost& h : {v3, radio, TwoWire("v1.60")}) {
    ModbusFields f{"5", "0", "60", "0", "0", "0", "0", "10", "10"};
    EXPECT_FALSE(ValidateModbusFields(f, h, 10, 10, e)) << h.version;
    f.txDelay = "50";
    EXPECT_TRUE(ValidateModbusFields(f, h, 10, 10, e)) << h.version;
    f.id = "248";
    EXPECT_FALSE(ValidateModbusFields(f, h, 10, 10, e)) << h.version;
  }
}

TEST_F(FieldbusSettings, ModbusPendingBitOrderAndOldHosts) {
  // The host runs with mapping off but has non-linear mapping pending, and the read keeps both
  // apart.
  host_.SetModbusLines({"mbs mapping=off", "mbs pending mapord=on:off"});
  OpenHost();
  std::optional<ModbusRead> r;
  {
    LinkSession link;
    r = ReadModbusSettings(link, Radio("v3.02", true));
  }
  ASSERT_TRUE(r);
  EXPECT_EQ(r->settings.mapping, 0) << "what the host runs with";
  EXPECT_EQ(r->pendingBitOrder, kNonLinearMapping) << "the controls show the pending flags";

  // A host below v1.18 lists its settings with "show cfg".
  host_.SetVersion("v1.10");
  host_.SetModbusLines({"mbs speed=38.4"});
  const std::size_t before = unit_.Commands().size();
  {
    LinkSession link;
    r = ReadModbusSettings(link, Radio("v1.10"));
  }
  ASSERT_TRUE(r);
  EXPECT_EQ(r->settings.speed, 2);
  // Below v1.18, the settings come from "show cfg", followed by "mbs max offsets".
  EXPECT_EQ(CommandsSince(before), (std::vector<std::string>{"show cfg", "mbs max offsets"}));

  // Installed only now, so the earlier reads ran on the real clock; with the unit silent, this
  // read times out and returns no value.
  testsupport::FakeClock clock;
  clock.SetRealPollSlice(5);
  testsupport::ScopedClock scoped(clock);
  unit_.SetSilent(true);
  LinkSession link;
  EXPECT_FALSE(ReadModbusSettings(link, Radio("v1.80")));
}

TEST(ModbusGates, VersionsWithAndWithoutTheLeadingV) {
  // One version rule: "1.60" passes the gates "v1.60" passes.
  ModbusSettings r, e;
  e.secondId = 4;
  e.errorTimeout = 300;
  e.errorReport = 2;
  // From v1.60, with or without the leading v, the second id, error timeout and error report are
  // written. At "1.20" none of them are, and at v1.49 the second id goes out as "mbs second=".
  for (const char* v : {"v1.60", "1.60"}) {
    EXPECT_EQ(ModbusWriteCommands(r, e, TwoWire(v)),
              (std::vector<std::string>{"mbs phantom=4", "mbs errto=300", "mbs error_report=2"}))
        << v;
    EXPECT_TRUE(ModbusRowsFor(TwoWire(v), true).errorTimeoutEnabled) << v;
  }
  EXPECT_EQ(ModbusWriteCommands(r, e, TwoWire("1.20")), std::vector<std::string>{});
  EXPECT_EQ(ModbusWriteCommands(r, e, Radio("v1.49"))[0], "mbs second=4");

  // Shown rows depend on the version and on the flag: at v1.40, passing true hides the second id
  // and bit order, while passing false shows the second id.
  const ModbusRows v1old = ModbusRowsFor(Radio("v1.40"), true);
  EXPECT_FALSE(v1old.secondIdShown);
  EXPECT_FALSE(v1old.bitOrderShown);
  EXPECT_TRUE(ModbusRowsFor(Radio("v1.40"), false).secondIdShown);
  const ModbusRows v3 = ModbusRowsFor(Radio("v3.02", true), true);
  EXPECT_FALSE(v3.addressingShown);
  EXPECT_FALSE(v3.mappingShown);
  EXPECT_TRUE(ModbusRowsFor(TwoWire("1.56"), true).variantShown);
  EXPECT_FALSE(ModbusRowsFor(TwoWire("v1.49"), true).mappingShown);
}

TEST(ModbusGates, BitOrderQuestionByFirmware) {
  ModbusSettings r, e;
  e.mapping = kNonLinearMapping;
  struct Case {
    FieldbusHost host;
    BitOrderStep::Ask ask;
    std::vector<std::string> commands;
  };
  // For requested non-linear mapping, v3.02 asks for a restart to change and v3.04 for a restart
  // later. A v1.60 radio host sends only the mapping command, and a two-wire host uses "mbs map
  // on" plus the order.
  const Case cases[] = {
      {Radio("v3.02", true), BitOrderStep::Ask::RestartToChange, {"mbs mapping=on", "mbs order=0"}},
      {Radio("v3.04", true), BitOrderStep::Ask::RestartLater, {"mbs mapping=on", "mbs order=0"}},
      {Radio("v1.60"), BitOrderStep::Ask::None, {"mbs mapping=on"}},
      {TwoWire("v1.80"), BitOrderStep::Ask::None, {"mbs map on", "mbs order=0"}},
  };
  for (const Case& c : cases) {
    const BitOrderStep s = ModbusBitOrderStep(r, e, 0, c.host, false);
    EXPECT_TRUE(s.gate) << c.host.version;
    EXPECT_EQ(s.ask, c.ask) << c.host.version;
    EXPECT_EQ(s.commands, c.commands) << c.host.version;
  }
  // A two-wire host at v1.49 gets no bit-order step.
  EXPECT_FALSE(ModbusBitOrderStep(r, e, 0, TwoWire("v1.49"), false).gate);
  // With the last flag set, v3.02 asks nothing.
  EXPECT_EQ(ModbusBitOrderStep(r, e, 0, Radio("v3.02", true), true).ask, BitOrderStep::Ask::None);
  EXPECT_TRUE(ModbusBitOrderStep(r, r, 0, Radio("v1.60"), true).gate) << "the automatic mode always sends it";
}

TEST(ModbusGates, TheAutomaticModeSendsEveryGatedSettingWithTheValuesRead) {
  ModbusSettings read;
  read.id = 9;
  read.speed = 1;
  read.mode = 2;
  read.errorTimeout = 30;
  // Differing(read) gives settings unlike read in every field, so each command allowed at v1.60 is
  // emitted carrying read's values. For example, id 9, speed 1 as 19.2, mode 2 as RS232m, error
  // timeout 30, and zeros elsewhere.
  const std::vector<std::string> c = ModbusWriteCommands(Differing(read), read, TwoWire("v1.60"));
  EXPECT_EQ(c, (std::vector<std::string>{"w2s Id = 9", "mbs speed=19.2", "mbs parity=None", "mbs coil_offset=0",
                                         "mbs inp_offset=0", "mbs tx_delay=0", "mbs mode=RS232m", "mbs mode=v 0",
                                         "mbs phantom=0", "mbs errto=30", "mbs error_report=0"}));
  IvcSettings ivc;
  ivc.errorTimeout = 600;
  // The IVC counterpart works the same way through IvcDiffering; the default mode 0 goes out as
  // RS485.
  EXPECT_EQ(IvcWriteCommands(IvcDiffering(ivc), ivc, TwoWire("v1.60")),
            (std::vector<std::string>{"w2s Id = 0", "ivc speed=9.6", "ivc parity=None", "ivc io_offset=0",
                                      "ivc tx_delay=0", "ivc errto=600", "ivc mode=RS485"}));
}

TEST(FieldbusReply, PendingLines) {
  struct Case {
    const char* text;
    uint8_t flags;
  };
  // For mapord, "on:off" gives 1 and "off:on" gives 2, and "map=" and "ord=" set one flag each. A
  // line without "=", or an empty one, gives 0, and "ordmap=on:on" gives 3.
  for (const Case& c : {Case{"mapord=on:off", 1}, Case{"mapord=off:on", 2}, Case{"map=on", 1}, Case{"ord=on", 2},
                        Case{"mapord on:on", 0}, Case{"mapord=on", 1}, Case{"", 0}, Case{"ordmap=on:on", 3}})
    EXPECT_EQ(PendingFlags(c.text), c.flags) << c.text;
}

TEST_F(FieldbusSettings, IvcReadAndWrite) {
  // Expected mapping: speed 38.4 to 2, parity odd to 1, mode RS232m to 2, control IVC-PRO to
  // kIvcProController, and 32 as the max offset.
  host_.SetIvcLines({"ivc speed=38.4", "ivc parity=odd", "ivc mode=RS232m", "ivc io_offset=4", "ivc tx_delay=7",
                     "ivc errto=120", "ivc mapping=off", "ivc control=IVC-PRO"});
  host_.SetIvcMaxOffset(32);
  OpenHost();
  std::optional<IvcRead> r;
  {
    LinkSession link;
    r = ReadIvcSettings(link, TwoWire("v1.60"));
  }
  ASSERT_TRUE(r);
  const IvcSettings& s = r->settings;
  EXPECT_EQ(s.speed, 2);
  EXPECT_EQ(s.parity, 1);
  EXPECT_EQ(s.mode, 2) << "RS232 multi";
  EXPECT_EQ(s.ioOffset, 4);
  EXPECT_EQ(s.txDelay, 7);
  EXPECT_EQ(s.errorTimeout, 120);
  EXPECT_EQ(s.flags, kIvcProController);
  EXPECT_EQ(r->maxOffset, 32u);

  // A radio host's mode is RS485 and its mapping non-linear, whatever they say.
  {
    LinkSession link;
    r = ReadIvcSettings(link, Radio("v1.60"));
  }
  ASSERT_TRUE(r);
  EXPECT_EQ(r->settings.mode, 0);
  EXPECT_EQ(r->settings.flags, kIvcProController | kIvcNonLinear);

  // A refused "ivc map Off" stops before "ivc control=".
  IvcSettings e = s;
  e.flags = kIvcNonLinear;
  // Going from kIvcProController alone to kIvcNonLinear alone turns the mapping on first, then
  // rewrites the control setting.
  const std::vector<std::string> c = IvcWriteCommands(s, e, TwoWire("v1.60"));
  EXPECT_EQ(c, (std::vector<std::string>{"ivc map On", "ivc control=64"}));
  e.flags = 0;
  IvcSettings on = s;
  on.flags = kIvcNonLinear | kIvcProController;
  // Going from both flags to none puts "ivc map Off" before the control command, so the refusal
  // makes SendSettingCommands return false before any control command is sent.
  host_.Refuse("ivc map Off");
  testsupport::FakeClock clock;
  clock.SetRealPollSlice(5);
  testsupport::ScopedClock scoped(clock);
  LinkSession link;
  EXPECT_FALSE(SendSettingCommands(link, IvcWriteCommands(on, e, TwoWire("v1.60"))));
  // Counts over every command the unit saw, so it also shows that the earlier list was only built,
  // never sent.
  EXPECT_EQ(unit_.CountCommand("ivc control=64"), 0);
}

// The host version "1.30", lacking its leading v, still leads to "show cfg", "ivc show" and "ivc
// max offset", and 500 passes as its error timeout.
TEST_F(FieldbusSettings, AVersionWithoutItsVIsAskedForIvcShow) {
  host_.SetVersion("1.30");
  host_.SetIvcLines({"ivc errto=500"});
  OpenHost();
  const std::size_t before = unit_.Commands().size();
  std::optional<IvcRead> r;
  {
    LinkSession link;
    r = ReadIvcSettings(link, TwoWire("1.30"));
  }
  ASSERT_TRUE(r);
  EXPECT_EQ(CommandsSince(before), (std::vector<std::string>{"show cfg", "ivc show", "ivc max offset"}));
  IvcSettings e;
  EXPECT_TRUE(ValidateIvcFields({"5", "0", "0", "500"}, TwoWire("1.30"), 10, e));
}

TEST(IvcGates, ErrorTimeoutRangeAndCaption) {
  struct Case {
    const char* version;
    uint16_t maximum;
  };
  // Versions from 1.22 up allow 600 seconds and lower ones 60, whether written with "v", "V" or
  // neither.
  for (const Case& c : {Case{"v1.21", 60}, Case{"v1.22", 600}, Case{"V1.21", 60}, Case{"1.30", 600}, Case{"1.20", 60}})
    EXPECT_EQ(IvcErrorTimeoutMax(c.version), c.maximum) << c.version;
  EXPECT_EQ(IvcErrorTimeoutLabel("v1.21"), "(0-60 secs)");
  EXPECT_EQ(IvcErrorTimeoutLabel("v1.22"), "(0-600 secs)");
  IvcSettings e;
  EXPECT_FALSE(ValidateIvcFields({"5", "0", "0", "61"}, TwoWire("v1.21"), 10, e));
  EXPECT_TRUE(ValidateIvcFields({"5", "0", "0", "60"}, TwoWire("v1.21"), 10, e));
  EXPECT_TRUE(ValidateIvcFields({"5", "0", "0", "61"}, TwoWire("v1.22"), 10, e));
  // 11 in the third field is refused against the maximum of 10 passed in.
  EXPECT_FALSE(ValidateIvcFields({"5", "0", "11", "0"}, TwoWire("v1.22"), 10, e));
  EXPECT_EQ(IvcSetupCaption(2), "IVC-MUX Interface Setup");
  EXPECT_EQ(IvcSetupCaption(0), "IVC-64 Interface Setup");
}

}  // namespace
