// The host maintenance rules against simulated hosts on a real
// pseudo-terminal: the control mode and host id, the system settings and
// the two-wire line settings, read, checked and written.
#include <gtest/gtest.h>

#include "hostcfg/logic/host/control_mode_choice.h"
#include "hostcfg/logic/host/host_id.h"
#include "hostcfg/logic/host/host_settings.h"
#include "hostcfg/logic/host/two_wire_settings.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_maintenance_host.h"

namespace {

using namespace hostcfg;
using devicelink::DeviceType;
using devicelink::LinkSession;
using testsupport::SimMaintenanceHost;
using Strings = std::vector<std::string>;

// Builds a connected host on the two-wire link with the given firmware text. Multiplexer support
// is switched on here, so a case that needs it off clears ivcMuxSupported afterwards, as the noMux
// host below does.
ModeHost TwoWire(const std::string& v) {
  ModeHost h;
  h.connected = h.twoWireLink = true;
  h.version = v;
  h.ivcMuxSupported = true;
  return h;
}
// The radio counterpart sets radioLink instead of twoWireLink and leaves ivcMuxSupported at its
// default. Its version text may carry a leading v, as the cases below show.
ModeHost Radio(const std::string& v) {
  ModeHost h;
  h.connected = h.radioLink = true;
  h.version = v;
  return h;
}

// Turns mode numbers into names through kModeNames, so expected mode lists compare as readable
// strings.
Strings Names(const std::vector<int>& modes) {
  Strings out;
  for (int m : modes) out.push_back(kModeNames[m]);
  return out;
}

TEST(ControlModeChoice, ModesOfferedByLinkAndFirmware) {
  const Strings all = {"IVC MUX", "IVC PRO", "IVC 64", "Parallel Controller", "Modbus", "Elgal", "Kestrum"};
  ModeHost kestrum = TwoWire("1.52");
  kestrum.kestrumOption = true;
  ModeHost offline = Radio("v1.80");
  offline.connected = false;
  offline.kestrumOption = true;
  // A connected host with neither link flag set. Per its case below, it is offered Kestrum but not
  // IVC MUX.
  ModeHost other;
  other.connected = true;
  other.kestrumOption = true;
  const struct {
    ModeHost host;
    Strings missing;
  } cases[] = {
      {TwoWire("1.47"), {"IVC MUX", "Kestrum"}},
      {TwoWire("1.48"), {"Kestrum"}},
      {TwoWire("1.100"), {"Kestrum"}},
      {kestrum, {}},
      {Radio("1.81.5"), {"Modbus", "Kestrum"}},
      {Radio("v1.81"), {"Modbus", "Kestrum"}},
      {Radio("1.80"), {"Kestrum"}},
      {Radio("1.82"), {"Kestrum"}},
      // Numbers compare by value: 1.100 is past 1.82.
      {Radio("v1.100"), {"Kestrum"}},
      {offline, {"Kestrum"}},
      {other, {"IVC MUX"}},
  };
  // The expected list is the full list in its fixed order with the case's missing names taken out,
  // so each case also checks that OfferedModes keeps that order.
  for (const auto& c : cases) {
    Strings expected;
    for (const std::string& n : all)
      if (std::find(c.missing.begin(), c.missing.end(), n) == c.missing.end()) expected.push_back(n);
    EXPECT_EQ(Names(OfferedModes(c.host)), expected) << c.host.version << " connected " << c.host.connected;
  }
}

TEST(ControlModeChoice, TheMappingAChangeLoses) {
  const struct {
    const char* version;
    int from, to;
    const char* lost;
  } cases[] = {
      {"1.52", kModeIvcMux, kModeModbus, "IVC Mux"},
      {"1.52", kModeElgal, kModeIvcMux, "IVC, modbus and Elgal"},
      {"1.49", kModeElgal, kModeIvcMux, "IVC and Elgal"},
      {"1.50", kModeModbus, kModeIvc64, "modbus"},
      {"1.50", kModeIvcPro, kModeModbus, "IVC"},
      {"1.49", kModeIvcPro, kModeModbus, ""},
      {"1.52", kModeParallel, kModeElgal, ""},
      {"1.52", kModeModbus, kModeModbus, ""},
  };
  // Each case gets a two-wire host of the given version. What is lost depends on both firmware and
  // direction: Elgal to IVC MUX loses "IVC, modbus and Elgal" on 1.52 but only "IVC and Elgal" on
  // 1.49, and a mode changed to itself loses nothing.
  for (const auto& c : cases) EXPECT_EQ(LostMappingName(c.from, c.to, TwoWire(c.version)), c.lost) << c.version << " " << c.from << ">" << c.to;
  // The same change on a radio host names no lost mapping.
  EXPECT_EQ(LostMappingName(kModeIvcMux, kModeModbus, Radio("v1.80")), "");
  // In these cases a restart is required only where Elgal is one side of the change.
  EXPECT_TRUE(ModeChangeRestarts(kModeElgal, kModeIvcMux));
  EXPECT_TRUE(ModeChangeRestarts(kModeModbus, kModeElgal));
  EXPECT_FALSE(ModeChangeRestarts(kModeIvcPro, kModeModbus));
  // A trailing CR is accepted after the ctrl= name, while an unknown name such as Mbsx gives no
  // mode.
  EXPECT_EQ(ModeFromCfgLine(" Id=5 ctrl=ivcpro\r"), kModeIvcPro);
  EXPECT_EQ(ModeFromCfgLine(" Id=5 ctrl=Mbsx"), std::nullopt);
}

class HostMaintenance : public devicelink::LinkTest {
protected:
  // Returns the host's writes from index from onward. The mark must not exceed the current count,
  // or the iterator would pass the end.
  Strings WritesSince(std::size_t from) const {
    const Strings all = host_->Writes();
    return {all.begin() + static_cast<long>(from), all.end()};
  }
  // The old unit is dropped before the host whose rules it was built from is replaced. The
  // two-wire kind opens as TwoWireHost with its own dialect, RadioV3 as HostV3, and every other
  // kind as HostV1.
  void Connect(SimMaintenanceHost::Kind kind, const std::string& version) {
    unit_.reset();
    host_ = std::make_unique<SimMaintenanceHost>(kind, version);
    const bool twoWire = kind == SimMaintenanceHost::Kind::TwoWire;
    unit_ = std::make_unique<testsupport::SimUnit>(
        (twoWire ? testsupport::SimDialect::TwoWireHost() : testsupport::SimDialect::Host()).With(host_->Rules()));
    Open(*unit_, twoWire ? DeviceType::TwoWireHost
                         : (kind == SimMaintenanceHost::Kind::RadioV3 ? DeviceType::HostV3 : DeviceType::HostV1));
  }
  // The link is torn down before the simulated unit is released.
  void TearDown() override {
    LinkTest::TearDown();
    unit_.reset();
  }
  std::unique_ptr<SimMaintenanceHost> host_;
  std::unique_ptr<testsupport::SimUnit> unit_;
  // Eight empty card kinds, passed wherever the Elgal card list plays no part in the write.
  const std::array<std::string, 8> noCards_{};
};

TEST_F(HostMaintenance, ControlModeWritesByChangeAndRestartsWhereElgalIsInvolved) {
  Connect(SimMaintenanceHost::Kind::TwoWire, "1.52");
  host_->ctrl = "Elgal";
  int restarts = 0;
  {
    LinkSession link;
    EXPECT_EQ(ReadControlMode(link, -1), kModeElgal);
    const ModeHost h = TwoWire("1.52");
    EXPECT_EQ(WriteControlMode(link, kModeIvcMux, h, noCards_, ModeChangeRestarts(kModeElgal, kModeIvcMux),
                               [&] { ++restarts; }),
              0);
  }
  // Leaving Elgal for IVC MUX on 1.52 takes three commands in this order, and the restart callback
  // runs once.
  EXPECT_EQ(host_->Writes(), (Strings{"w2s ctrl = Ivc", "ivc control=Pro", "ivc mux=1"}));
  EXPECT_EQ(restarts, 1);

  // IVC PRO to Modbus: one command, no restart.
  std::size_t mark = host_->Writes().size();
  {
    LinkSession link;
    EXPECT_EQ(WriteControlMode(link, kModeModbus, TwoWire("1.50"), noCards_, ModeChangeRestarts(kModeIvcPro, kModeModbus),
                               [&] { ++restarts; }),
              0);
  }
  EXPECT_EQ(WritesSince(mark), Strings{"w2s ctrl = Mbs"});
  EXPECT_EQ(restarts, 1);

  // A refused change to Elgal still restarts (from 1.51) and says which
  // command failed; without a multiplexer no "ivc mux" follows IVC 64.
  host_->Refuse("w2s ctrl = Elgal");
  {
    LinkSession link;
    // From 1.51 the refused Elgal change still calls the restart callback. The 1.50 call on the
    // next line does not, which is why the count only reaches 2.
    EXPECT_EQ(WriteControlMode(link, kModeElgal, TwoWire("1.51"), noCards_, true, [&] { ++restarts; }), kCtrlNoOk);
    EXPECT_EQ(WriteControlMode(link, kModeElgal, TwoWire("1.50"), noCards_, true, [&] { ++restarts; }), kCtrlNoOk);
    ModeHost noMux = TwoWire("1.52");
    noMux.ivcMuxSupported = false;
    mark = host_->Writes().size();
    EXPECT_EQ(WriteControlMode(link, kModeIvc64, noMux, noCards_, false, nullptr), 0);
    // Mode 9 is past the seven named modes. It writes nothing, so WritesSince(mark) below holds
    // only the IVC 64 commands.
    EXPECT_EQ(WriteControlMode(link, 9, noMux, noCards_, false, nullptr), kCtrlSendFailed);
  }
  EXPECT_EQ(restarts, 2);
  EXPECT_EQ(WritesSince(mark), (Strings{"w2s ctrl = Ivc", "ivc control=64"}));
}

TEST_F(HostMaintenance, ElgalOnARadioHostV3WritesEverySlotEvenAfterAFailure) {
  Connect(SimMaintenanceHost::Kind::RadioV3, "v3.20");
  host_->Refuse("elgal card 2 ");
  std::array<std::string, 8> kinds;
  // Even slots get DIO16 and odd slots get None, so slot 2 (refused) carries DIO16 and slot 7
  // carries None.
  for (std::size_t i = 0; i < kinds.size(); ++i) kinds[i] = i % 2 ? "None" : "DIO16";
  ModeHost h = Radio("v3.20");
  h.v3 = true;
  int errors = 0;
  {
    LinkSession link;
    errors = WriteControlMode(link, kModeElgal, h, kinds, false, nullptr);
  }
  EXPECT_EQ(errors, kElgalNoOk);
  const Strings w = host_->Writes();
  // One mode command plus one per slot for all eight slots gives 9 writes. The refusal of slot 2
  // shows at index 3 and does not stop slots 3 to 7.
  ASSERT_EQ(w.size(), 9u);
  EXPECT_EQ(w[0], "host ctrl = Elgal");
  EXPECT_EQ(w[3], "refused: elgal card 2 DIO16");
  EXPECT_EQ(w[8], "elgal card 7 None");
}

TEST_F(HostMaintenance, HostIdIsTestedReadAndWrittenByLink) {
  const struct {
    const char* text;
    std::optional<int> id;
  } cases[] = {{"17", 17}, {"1 2", 1}, {" 7", 7}, {"0", 0}, {"247", 247}, {"250", std::nullopt},
               {"99999999999", std::nullopt}, {"", std::nullopt}, {"  ", std::nullopt}, {"1a", std::nullopt},
               {"-1", std::nullopt}};
  // Leading spaces are skipped and only the first number counts, so "1 2" gives 1. Empty, blank,
  // negative, oversized and digit-then-letter texts give no id, and 247 is accepted where 250 is
  // not.
  for (const auto& c : cases) EXPECT_EQ(TestHostIdText(c.text), c.id) << '"' << c.text << '"';
  // The command prefix follows the link flag: host for true, w2s for false.
  EXPECT_EQ(HostIdCommand(true, 17), "host Id = 17");
  EXPECT_EQ(HostIdCommand(false, 17), "w2s Id = 17");

  Connect(SimMaintenanceHost::Kind::RadioV3, "v3.20");
  host_->id = 42;
  int id = 0;
  {
    LinkSession link;
    EXPECT_TRUE(ReadHostId(link, id));
  }
  EXPECT_EQ(id, 42);
  // With show cfg unanswered, the read fails and id keeps its prior value 3. The fake clock is
  // installed only around this silenced read.
  host_->Silence("show cfg");
  id = 3;
  testsupport::FakeClock clock(testsupport::FakeClock::Mode::Auto);
  clock.SetRealPollSlice(5);
  testsupport::ScopedClock scoped(clock);
  {
    LinkSession link;
    EXPECT_FALSE(ReadHostId(link, id));
  }
  EXPECT_EQ(id, 3);
}

TEST(HostSettingsRules, ListsAndIndexArithmetic) {
  const Strings delays = DoutDelayChoices();
  ASSERT_EQ(delays.size(), 64u);
  // The steps are 15 seconds: index 5 is 75 s, shown as "1 min 15", and index 63 is 945 s, shown
  // as "15 min 45".
  EXPECT_EQ(delays[5], "1 min 15");
  EXPECT_EQ(delays[63], "15 min 45");
  const Strings coarse = RefreshChoices(false), fine = RefreshChoices(true);
  EXPECT_EQ(coarse.size(), 18u);
  EXPECT_EQ(coarse.back(), "4 hr 15");
  EXPECT_EQ(fine.size(), 22u);
  EXPECT_EQ(PeriodChoices(), (Strings{"30 sec", "1 min", "2 min", "4 min", "8 min", "16 min", "32 min", "64 min"}));
  const struct {
    int minutes;
    bool fine;
    const char* shown;
    int back;
  } cases[] = {{50, false, "45 min", 45}, {5, false, "Off", 0},     {255, false, "4 hr 15", 255},
               {5, true, "5 min", 5},     {45, true, "45 min", 45}, {60, true, "1 hr", 60},
               {255, true, "4 hr 15", 255}, {999, false, "4 hr 15", 255}};
  // A time that falls between choices maps to the choice below it (50 coarse reads back as 45).
  // Coarse 5 shows Off and reads back as 0, and 999 clamps to the last entry, 255.
  for (const auto& c : cases) {
    const int index = RefreshIndex(c.minutes, c.fine);
    const Strings& list = c.fine ? fine : coarse;
    ASSERT_LT(index, static_cast<int>(list.size()));
    EXPECT_EQ(list[static_cast<std::size_t>(index)], c.shown) << c.minutes;
    EXPECT_EQ(RefreshMinutes(index, c.fine), c.back) << c.minutes;
  }
  // A shift count of 8 reads as 2, not as the top value 7.
  EXPECT_EQ(PeriodShiftFromLine("Period Shifts = 8"), 2);
  EXPECT_EQ(PeriodShiftFromLine("Period Shifts = 7"), 7);
  // After a space the word is hex; after = it is decimal. Only the first four hex digits are kept,
  // so 12345678 gives 0x1234.
  EXPECT_EQ(ConfigWordFromLine("cfg 0A93"), 0x0A93u);
  EXPECT_EQ(ConfigWordFromLine("cfg=1234"), 1234u);
  EXPECT_EQ(ConfigWordFromLine("cfg 12345678"), 0x1234u);
  // The delay is cut to six bits: 130 & 0x3F is 2.
  EXPECT_EQ(DelayFromLine("Delayed Do = 130"), 130 & 0x3F);
  // The bits of 0x297 are cleared from the old word and 0x013 is set for these boxes; all other
  // bits of 0xF0FF stay.
  EXPECT_EQ(MergeConfigWord(0xF0FF, {false, true, false, true, false, false}), (0xF0FFu & ~0x297u) | 0x013u);
}

TEST(HostSettingsRules, ChangeTestAndWriteListByFirmware) {
  // Below 1.84 the word is not read: the forced Hi-Res bit is no change.
  const HostSettingsGates old = HostSettingsGatesFor("v1.80", true);
  HostSettingsValues read{4, 50, 0, 0};
  // Refresh index 50 maps to the 45-minute entry. NewSettingsValues still keeps the read 50,
  // because the user did not pick another entry.
  SettingsChoice shown{4, RefreshIndex(50, false), 0, {true, false, false, false, false, false}};
  HostSettingsValues next = NewSettingsValues(read, shown, false, old);
  EXPECT_FALSE(SettingsChanged(read, next, old));
  // A time that is no choice stays when another value changes, and
  // becomes the choice when the user picks another entry.
  shown.delayIndex = 5;
  next = NewSettingsValues(read, shown, false, old);
  EXPECT_TRUE(SettingsChanged(read, next, old));
  // The old gates write only delay and refresh; the refresh stays 50.
  EXPECT_EQ(SettingsWriteCommands(next, old), (Strings{"delay do 5", "host refresh = 50"}));
  shown.refreshIndex = 4;
  // Picking index 4 replaces the odd time with that entry's 60 minutes.
  EXPECT_EQ(NewSettingsValues(read, shown, false, old).refresh, 60);

  const HostSettingsGates v3 = HostSettingsGatesFor("v3.20", false);
  read = {0, 30, 0x0001, 3};
  SettingsChoice same{0, RefreshIndex(30, false), 3, {true, false, false, false, false, false}};
  EXPECT_FALSE(SettingsChanged(read, NewSettingsValues(read, same, false, v3), v3));
  same.boxes[3] = true;
  // Ticking box 3 on top of cfg 0x0001 gives 17 (0x11), which counts as a DI period change. The v3
  // gates then add cfg and period shift commands.
  next = NewSettingsValues(read, same, false, v3);
  EXPECT_TRUE(DiPeriodsChanged(read.cfg, next.cfg, v3));
  EXPECT_EQ(SettingsWriteCommands(next, v3),
            (Strings{"delay do 0", "host refresh = 30", "host cfg = 17", "period shifts = 3"}));
}

TEST(HostSettingsRules, RowsByFirmwareAndMode) {
  const struct {
    const char* version;
    bool advanced;
    bool period, boxes123, diag, maintenance, drops, restore, exportShown;
    unsigned transcript;
  } cases[] = {
      {"v1.80", true, false, false, false, true, false, true, true, 1},
      {"v1.80", false, false, false, false, false, false, false, false, 1},
      {"v2.19", true, true, true, false, false, false, false, true, 1},
      {"v3.18", true, true, true, false, true, true, false, true, 3},
      {"v3.20", false, true, true, true, false, false, false, false, 3},
  };
  for (const auto& c : cases) {
    const SettingsLayout l = SettingsLayoutFor(HostSettingsGatesFor(c.version, c.advanced));
    EXPECT_EQ(l.periodShown, c.period) << c.version;
    // Box 3 is shown exactly when the period row is.
    EXPECT_EQ(l.boxShown[3], c.period) << c.version;
    EXPECT_EQ(l.boxShown[0] && l.boxShown[1] && l.boxShown[2], c.boxes123) << c.version;
    EXPECT_EQ(l.boxShown[4] && l.boxShown[5], c.diag) << c.version;
    EXPECT_EQ(l.maintenanceRowShown, c.maintenance) << c.version;
    EXPECT_EQ(l.dropsCaptureShown, c.drops) << c.version;
    EXPECT_EQ(l.restoreShown, c.restore) << c.version;
    EXPECT_EQ(l.exportShown, c.exportShown) << c.version;
    EXPECT_EQ(HostSettingsGatesFor(c.version, c.advanced).transcriptVersion, c.transcript) << c.version;
  }
  sysdef::HostArchiveEntry e[3];
  e[0].firstBlock = 17;
  e[1].firstBlock = 800;
  e[1].systemName = "CORRUPT";
  e[2].firstBlock = 1600;
  // Three archive entries give two erase commands, the middle one named CORRUPT among them,
  // followed by one capture clear.
  EXPECT_EQ(ClearCaptureCommands(e, 3), (Strings{"flash erase 2", "flash erase 200", "host capture clear"}));
}

TEST_F(HostMaintenance, SettingsAreReadByFirmwareAndWrittenInOrder) {
  const struct {
    SimMaintenanceHost::Kind kind;
    const char* version;
    bool decimal;
    HostSettingsValues expected;
  } cases[] = {
      {SimMaintenanceHost::Kind::RadioV1, "v1.80", false, {9, 50, 0, 0}},
      {SimMaintenanceHost::Kind::RadioV1, "v2.19", true, {9, 50, 0x0A93, 2}},
      {SimMaintenanceHost::Kind::RadioV3, "v3.20", false, {9, 50, 0x0A93, 2}},
  };
  for (const auto& c : cases) {
    Connect(c.kind, c.version);
    // 73 is stored; reading keeps six bits, so 9 is expected.
    host_->delay = 9 + 64;  // the host's count past six bits
    host_->refresh = 50;
    host_->cfg = 0x0A93;
    host_->cfgDecimal = c.decimal;
    host_->periodShifts = 8;
    std::optional<HostSettingsValues> v;
    {
      LinkSession link;
      v = ReadHostSettings(link, c.version, false);
    }
    ASSERT_TRUE(v) << c.version;
    // v1.80 reads only delay and refresh. The later firmwares also read cfg (hex or decimal give
    // the same 0x0A93) and period shifts, where 8 reads as 2.
    EXPECT_EQ(*v, c.expected) << c.version;
    const HostSettingsGates g = HostSettingsGatesFor(c.version, true);
    int steps = 0;
    host_->Refuse("delay do ");
    const Strings commands = SettingsWriteCommands(*v, g);
    {
      LinkSession link;
      // A refused delay makes the write report failure, yet the progress step runs for every
      // command.
      EXPECT_FALSE(WriteHostSettings(link, commands, [&] { ++steps; })) << c.version;
    }
    EXPECT_EQ(steps, static_cast<int>(commands.size()));
    // The rest still goes after the refused one.
    EXPECT_EQ(host_->Writes().back(), commands.back()) << c.version;
    // The link is reopened between cases, because each Connect builds a fresh simulated unit.
    LinkTest::TearDown();
    LinkTest::SetUp();
  }

  // Cut short: no "Period Shifts =" line.
  Connect(SimMaintenanceHost::Kind::RadioV3, "v3.20");
  // With no period shifts answer the whole read fails; the fake clock stands in for the wait.
  host_->Silence("show period shifts");
  testsupport::FakeClock clock(testsupport::FakeClock::Mode::Auto);
  clock.SetRealPollSlice(5);
  testsupport::ScopedClock scoped(clock);
  LinkSession link;
  EXPECT_FALSE(ReadHostSettings(link, "v3.20", false));
}

TEST_F(HostMaintenance, TwoWireSettingsReadByBannerVersionAndWrittenByGate) {
  // The version keeps any leading v, the banner matches in either case and with "2 wire" spelt
  // with a space, and "3-Wire" or a missing version gives nothing.
  EXPECT_EQ(TwoWireBannerVersion("Corvane 2-Wire Host 1.52 (Jan 1 2026)"), "1.52");
  EXPECT_EQ(TwoWireBannerVersion("Corvane 2-Wire Host v1.47 (Mar 3 2014)\r"), "v1.47");
  EXPECT_EQ(TwoWireBannerVersion("CORVANE 2 wire host v1.27"), "v1.27");
  EXPECT_EQ(TwoWireBannerVersion("Corvane 3-Wire Host 1.52"), std::nullopt);
  EXPECT_EQ(TwoWireBannerVersion("Corvane 2-Wire Host"), std::nullopt);

  const struct {
    const char* version;
    TwoWireSettings expected;
    std::size_t commands;
  } cases[] = {
      {"1.27", {128, 60, 90, 2, 0, 10, 400, 120}, 2},
      {"1.46", {33, 60, 90, 7, 1, 25, 400, 120}, 6},
      {"1.52", {33, 60, 90, 7, 1, 25, 300, 60}, 8},
  };
  // Older firmware reads fewer fields: 1.27 keeps its defaults for all but slots and width and
  // writes 2 commands. 1.46 writes 6, and only 1.52 reads trip and period, writing 8.
  for (const auto& c : cases) {
    Connect(SimMaintenanceHost::Kind::TwoWire, c.version);
    host_->cycle = 33;
    host_->slots = 60;
    host_->width = 90;
    host_->awolMax = 7;
    host_->stagger = 4;
    host_->staggerRate = 25;
    host_->trip = 300;
    host_->tripPeriod = 60;
    TwoWireSettings s;
    std::string version;
    {
      LinkSession link;
      ASSERT_TRUE(ReadTwoWireSettings(link, s, version)) << c.version;
    }
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(s, c.expected) << c.version;
    const Strings commands = TwoWireWriteCommands(s, TwoWireGatesFor(version));
    EXPECT_EQ(commands.size(), c.commands) << c.version;
    {
      LinkSession link;
      EXPECT_EQ(WriteTwoWireSettings(link, commands), commands.size());
    }
    EXPECT_EQ(host_->Writes(), commands);
    LinkTest::TearDown();
    LinkTest::SetUp();
  }
  // Default settings under 1.46 gates end their command list with the cycle command.
  EXPECT_EQ(TwoWireWriteCommands(TwoWireSettings{}, TwoWireGatesFor("1.46")).back(), "w2s cycle = 128");

  // "period=" on a line of its own is a failed read; a refused write ends
  // the list.
  Connect(SimMaintenanceHost::Kind::TwoWire, "1.52");
  host_->tripPeriodOwnLine = true;
  TwoWireSettings s;
  std::string version;
  LinkSession link;
  // The read fails when "period=" stands on its own line. The settings left in s still build the
  // command list below.
  EXPECT_FALSE(ReadTwoWireSettings(link, s, version));
  host_->Refuse("man width");
  // The refused man width stops the list, and the write reports 1 command.
  EXPECT_EQ(WriteTwoWireSettings(link, TwoWireWriteCommands(s, TwoWireGatesFor("1.52"))), 1u);
}

TEST(TwoWireRules, FieldsOutOfRangeAreRefused) {
  const std::array<std::string, 7> good = {"128", "64", "82", "2", "10", "400", "120"};
  TwoWireSettings e;
  // No error is returned for fields all in range. With true passed, e.stagger comes out as 1.
  EXPECT_FALSE(CheckTwoWireFields(good, true, e));
  EXPECT_EQ(e.stagger, 1);
  const struct {
    int field;
    const char* text;
    int low, high;
  } cases[] = {{0, "7", 8, 128}, {1, "71", 32, 70}, {5, "149", 150, 546}, {6, "", 30, 240}, {2, "8x", 75, 200},
               {3, "99999999999", 2, 60}};
  // Fields are indexed in the order of good. Each error names the first bad field and its range;
  // empty text, trailing letters and an overflowing number are all refused.
  for (const auto& c : cases) {
    std::array<std::string, 7> f = good;
    f[static_cast<std::size_t>(c.field)] = c.text;
    const auto error = CheckTwoWireFields(f, false, e);
    ASSERT_TRUE(error) << c.text;
    EXPECT_EQ(error->field, c.field);
    EXPECT_EQ(error->low, c.low);
    EXPECT_EQ(error->high, c.high);
  }
}

}  // namespace
