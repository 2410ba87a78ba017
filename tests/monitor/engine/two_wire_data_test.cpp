// The two-wire host monitor data: its list rules from memory, and loading,
// list passes, capture and the controller mapping over a real
// pseudo-terminal with a simulated two-wire host.
#include <gtest/gtest.h>

#include <cstdlib>

#include "hostcfg/logic/fieldbus/interface_map_view.h"
#include "monitor/engine/twowire/two_wire_monitor_data.h"
#include "monitor/engine/twowire/two_wire_rows.h"
#include "sysdef/state/control_mode.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_elgal_host.h"
#include "tests/support/simunit/sim_fieldbus_host.h"
#include "tests/support/simunit/sim_two_wire_host.h"

namespace monitor {
namespace {

using testsupport::SimTwoWireHost;

// Records what Load reports to the progress interface, so tests can compare the caption and text,
// the number of steps announced and the number actually taken.
class RecordingProgress final : public MonitorProgress {
public:
  // Caption and text are joined with '|' so one comparison checks both. n is the number of steps
  // announced for the load.
  void Start(const std::string& caption, const std::string& text, int n) override {
    started = caption + "|" + text;
    steps = n;
  }
  void Step() override { ++stepped; }
  void Finish() override { finished = true; }
  std::string started;
  int steps = 0, stepped = 0;
  bool finished = false;
};

// A list 0 line of entries; "" an offline unit.
std::string ListLine(int first, int count, char flag = '*') {
  std::string line;
  char entry[16];
  // Each entry is seven characters: '[', the id right-aligned in three columns, the flag, then two
  // spaces. For example, id 10 gives "[ 10*  ". Tests index into a line by this width.
  for (int id = first; id < first + count; ++id) {
    std::snprintf(entry, sizeof entry, "[%3d%c  ", id, flag);
    line += entry;
  }
  return line;
}

// Builds data in memory with no link, for tests that feed replies straight to the readers.
// unitCount sets the cycle length, and missThreshold is the same 1 that Load is checked to set.
TwoWireMonitorData Fresh(uint8_t units) {
  TwoWireMonitorData d({"v1.50", "Two-wire"});
  d.unitCount = units;
  d.missThreshold = 1;
  return d;
}

// Twelve units come in two list lines, entries 0 to 9 and then 10 and 11. The noise line before
// them and the empty line between them are passed over. "Total=12" followed by "ok" ends the pass,
// which returns 0.
TEST(TwoWireListRules, AGoodPassReadsFlagsAndEndsAtTotalAndOk) {
  TwoWireMonitorData d = Fresh(12);
  std::string second = ListLine(10, 2);
  // second[4] is the first entry's flag slot, right after "[ 10". 7 + 5 is index 5 of the second
  // entry, the slot just after unit 11's flag.
  second[4] = '-';   // unit 10 output 1: on and alert
  second[7 + 5] = '_';  // unit 11 output 2: alert only
  LinesListing src({"noise before", ListLine(0, 10), "", second, "Total=12", "ok"});
  EXPECT_EQ(ReadListReply(src, 0, d), 0);
  // Unit 3 carries the default '*' flag, so it reads as online with output 1 on.
  EXPECT_EQ(d.units[3].online, 1);
  EXPECT_EQ(d.units[3].outputOn[0], 1);
  EXPECT_EQ(d.units[10].outputOn[0], 1);
  EXPECT_EQ(d.units[10].outputAlert[0], 1);
  EXPECT_EQ(d.units[11].outputOn[1], 0);
  EXPECT_EQ(d.units[11].outputAlert[1], 1);
  // A pass that changed unit states sets listChanged.
  EXPECT_EQ(d.listChanged, 1);
}

// Lines from outside: nothing past a line or past the table is read; the
// pass fails and the units not reached keep their state.
TEST(TwoWireListRules, MalformedListsFailThePass) {
  // Each row is a reply that must make ReadListReply return 1 and set commsFailed. list picks the
  // list kind: 0 for flag entries, 1 for the hex counter entries of the di rows.
  struct Case {
    const char* why;
    int list;
    uint8_t units;
    std::vector<std::string> lines;
  };
  std::vector<std::string> fourteen;
  // Fourteen lines of ten entries give ids 0 to 139, with no Total or ok after them.
  for (int g = 0; g < 14; ++g) fourteen.push_back(ListLine(g * 10, 10));
  const std::string shortDi = "[  0 12 [  1 3";  // the second entry is cut off
  const Case cases[] = {
      {"entry past a short line", 0, 12, {ListLine(0, 10), ListLine(10, 1), "Total=11", "ok"}},
      {"di entry cut off", 1, 2, {shortDi, "Total=2", "ok"}},
      {"a cycle past the table", 0, 200, fourteen},
      {"a cycle of none", 0, 0, {ListLine(0, 10), "Total=10", "ok"}},
      {"out of step", 0, 3, {"[  0*  [  2*  [  1*  ", "Total=3", "ok"}},
      {"not a number", 0, 2, {"[  0*  [ x1*  ", "Total=2", "ok"}},
      {"counter not hex", 1, 1, {"[  0 G1", "Total=1", "ok"}},
      {"no Total", 0, 1, {ListLine(0, 1)}},
      {"silent after the entries", 0, 1, {ListLine(0, 1), "Total=1"}},
  };
  for (const Case& c : cases) {
    TwoWireMonitorData d = Fresh(c.units);
    LinesListing src(c.lines);
    // Each case gets fresh data, so state left by one failing case cannot carry into the next.
    EXPECT_EQ(ReadListReply(src, c.list, d), 1) << c.why;
    EXPECT_EQ(d.commsFailed, 1) << c.why;
    EXPECT_EQ(d.unitCount, c.units) << c.why;  // nothing written past the table
  }
}

// In list 1 each channel's counter is one hex digit, and the stored count advances by the digit's
// change modulo 16. Channel 0 holds 0xE, whose low digit is E (14). The reply gives 1, and (1 −
// 14) mod 16 = 3, so the count becomes 0x11.
TEST(TwoWireListRules, InputCountersWrapModulo16) {
  TwoWireMonitorData d = Fresh(1);
  d.units[0].inputChanges = {0xE, 0x20};
  LinesListing src({"[  0 10", "Total=1", "ok"});
  ASSERT_EQ(ReadListReply(src, 1, d), 0);
  EXPECT_EQ(d.units[0].inputChanges[0], 0xE + 3);   // E to 1
  EXPECT_EQ(d.units[0].inputChanges[1], 0x20);      // 0 to 0: no change
}

TEST(TwoWireListRules, CaptureAndIvcAndCycleLines) {
  TwoWireMonitorData d = Fresh(128);
  LinesListing capture({"short", "C21 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 "});
  // ReadCaptureReply returns false on success. The short line ahead of the capture line is
  // skipped.
  ASSERT_FALSE(ReadCaptureReply(capture, d));
  EXPECT_EQ(d.units[0].captured, 1);
  EXPECT_EQ(d.units[5].captured, 1);
  EXPECT_EQ(d.units[1].captured, 0);
  EXPECT_EQ(d.units[127].captured, 1);
  LinesListing garbled({"CZZ 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 "});
  // A non-hex value in the capture line makes the reader return true, its failure value.
  EXPECT_TRUE(ReadCaptureReply(garbled, d));

  // on starts at -1 so the test can tell whether the reader wrote to it.
  int on = -1;
  // The key and value are matched whatever their case: "Mapping=ON" here and "mapping=on" in the
  // mapping test both count.
  LinesListing ivc({"ivc show", "ivc speed=19.2", "ivc Mapping=ON", "ok"});
  ASSERT_TRUE(ReadIvcMappingSwitch(ivc, on));
  EXPECT_EQ(on, 1);
  on = -1;
  // With no mapping key the reader still succeeds but leaves the value alone, so callers must
  // preset it.
  LinesListing noKey({"ivc speed=19.2", "ok"});
  ASSERT_TRUE(ReadIvcMappingSwitch(noKey, on));
  EXPECT_EQ(on, -1);

  // count is a uint8_t, so a cycle of 300 is stored as its low byte: 300 & 0xFF = 44.
  uint8_t count = 128;
  LinesListing cfg({"Corvane 2-Wire Host v1.50", "cycle=300", "ok"});
  ASSERT_TRUE(ReadCycleReply(cfg, count));
  EXPECT_EQ(count, 300 & 0xFF);
}

TEST(TwoWireRows, ColoursTextsAndCounts) {
  TwoWireUnitState lostCaptured;
  lostCaptured.captured = 1;
  lostCaptured.neverSeen = 0;
  // The first argument is the previous row code; 0 starts from nothing. A captured unit that is
  // not online is red in both the unit and the availability columns.
  long code = TwoWireRowCode(0, lostCaptured, false, true);
  EXPECT_EQ(CellColourOf(code, kColUnit), kRed);
  EXPECT_EQ(CellColourOf(code, kColAvail), kRed);
  // neverSeen chooses the availability text: "Lost" for a unit once seen, "No" for one never seen.
  EXPECT_EQ(TwoWireRowTexts(lostCaptured)[kColAvail], "Lost");
  lostCaptured.neverSeen = 1;
  EXPECT_EQ(TwoWireRowTexts(lostCaptured)[kColAvail], "No");

  TwoWireUnitState extra;
  extra.online = 1;
  extra.outputOn[0] = 1;
  extra.outputAlert[0] = 1;  // flagged '-'
  code = TwoWireRowCode(0, extra, false, false);
  EXPECT_EQ(TwoWireRowTexts(extra)[kColOut1], "On");
  // An output that is both on and in alert reads "On" but is coloured red.
  EXPECT_EQ(CellColourOf(code, kColOut1), kRed);
  extra.outputAlert[0] = 0;
  // The code is built on the previous one. With the alert cleared, output 1 turns green. The unit
  // is online but not captured, and with the last argument true it is blue.
  code = TwoWireRowCode(code, extra, false, true);
  EXPECT_EQ(CellColourOf(code, kColUnit), kBlue);  // outside the capture from v1.34
  EXPECT_EQ(CellColourOf(code, kColOut1), kGreen);
  EXPECT_EQ(CellColourOf(code, kColCode), kBlack);

  // Only the eight units of the cycle are counted, which is why unit 9 being online changes
  // nothing.
  TwoWireMonitorData d = Fresh(8);
  d.units[1] = lostCaptured;
  d.units[2] = extra;
  d.units[3].online = 1;
  d.units[3].mapped = 1;
  d.units[9].online = 1;  // outside the cycle
  const TwoWireCounts n = CountTwoWireUnits(d);
  // Among the listed units: unit 3, online and mapped, counts as on; unit 2, online but unmapped,
  // as extra; unit 1, captured but offline, as missing.
  EXPECT_EQ(n.units, 3);
  EXPECT_EQ(n.on, 1);
  EXPECT_EQ(n.extra, 1);
  EXPECT_EQ(n.missing, 1);
  // A default state is not listed, so untouched units stay out of every count.
  EXPECT_FALSE(TwoWireUnitListed(TwoWireUnitState{}));
}

class TwoWireData : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    // UTC fixes where a date begins, so per-day drop counts do not depend on the machine's time
    // zone.
    setenv("TZ", "UTC", 1);
    clock_.SetRealPollSlice(5);
    clock_.SetNow(kDay);
    // Drop counts survive a reload (see below), so each test clears them first.
    ResetDailyDrops();
    // Control mode is global state read by Load, so it is reset both before and after each test.
    sysdef::SetControlMode(sysdef::kControlNone);
  }
  void TearDown() override {
    // The simulated unit is stopped before the link fixture tears down.
    unit_.reset();
    sysdef::SetControlMode(sysdef::kControlNone);
    LinkTest::TearDown();
  }
  void Start(const testsupport::RuleTable& extra = {}) {
    unit_ = std::make_unique<testsupport::SimUnit>(
        testsupport::SimDialect::TwoWireHost().With(extra).With(host_.Rules()));
    Open(*unit_, devicelink::DeviceType::TwoWireHost);
  }
  // A unit started with the rules of a host that is a test's local: made
  // after that host, it stops the unit's thread before the host goes.
  struct UnitStopper {
    // Holds a reference to the fixture's pointer, so the destructor resets whichever unit was
    // started after the stopper was made.
    std::unique_ptr<testsupport::SimUnit>& unit;
    ~UnitStopper() { unit.reset(); }
  };
  // Each call makes a new data object from the open link. A null result means the load failed.
  std::unique_ptr<TwoWireMonitorData> Load(const std::string& version = "v1.50") {
    return TwoWireMonitorData::Load({version, "Two-wire"}, &progress_);
  }

  static constexpr std::time_t kDay = 1767268800;  // 2026-01-01 12:00 UTC
  testsupport::FakeClock clock_{testsupport::FakeClock::Mode::Auto, kDay};
  testsupport::ScopedClock scoped_{clock_};
  SimTwoWireHost host_;
  std::unique_ptr<testsupport::SimUnit> unit_;
  RecordingProgress progress_;
};

TEST_F(TwoWireData, LoadAsksForTheCycleFromV146AndStepsByVersion) {
  struct Case {
    const char* version;
    int units, steps;
    bool askedCfg;
  };
  // Before v1.46 the cycle stays at 128 units and "show cfg" is not sent; v1.45 takes one more
  // step than v1.33. From v1.46 the cycle comes from "show cfg", 20 here.
  const Case cases[] = {{"v1.33", 128, 3, false}, {"v1.45", 128, 4, false}, {"v1.46", 20, 4, true}};
  host_.SetCycle(20);
  Start();
  for (const Case& c : cases) {
    // The count is taken as a difference because one unit serves all three loads.
    const int before = unit_->CountCommand("show cfg");
    std::unique_ptr<TwoWireMonitorData> d = Load(c.version);
    ASSERT_TRUE(d) << c.version;
    EXPECT_EQ(d->unitCount, c.units) << c.version;
    EXPECT_EQ(progress_.steps, c.steps) << c.version;
    EXPECT_EQ(progress_.stepped, c.steps) << c.version;
    EXPECT_EQ(progress_.started, "Loading|Loading Monitor data");
    EXPECT_EQ(unit_->CountCommand("show cfg") - before, c.askedCfg ? 1 : 0) << c.version;
    EXPECT_EQ(d->missThreshold, 1);
    EXPECT_EQ(d->listChanged, 1);
    // stepped keeps counting up across loads, while steps and started are overwritten by each
    // Start.
    progress_.stepped = 0;
  }
}

TEST_F(TwoWireData, DropsCountAfterLoadingAndRestartOnANewDate) {
  host_.SetCycle(10);
  host_.SetOnline(3, true);
  Start();
  std::unique_ptr<TwoWireMonitorData> d = Load();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->units[3].online, 1);
  EXPECT_EQ(d->units[3].dropsToday, 0);  // answering while loading is no drop
  EXPECT_EQ(d->units[4].online, 0);
  EXPECT_EQ(d->units[4].missedPasses, 2u);  // silent while loading: not lost
  EXPECT_EQ(d->units[3].neverSeen, 1);
  EXPECT_TRUE(d->TakeChange());

  host_.SetOnline(3, false);
  // With a threshold of 1, a single missed pass after loading takes unit 3 offline.
  ASSERT_EQ(d->ReadList(0), 0);
  EXPECT_EQ(d->units[3].online, 0);  // one miss after loading
  EXPECT_FALSE(d->Present(3));
  EXPECT_TRUE(d->TakeChange());
  host_.SetOnline(3, true);
  ASSERT_EQ(d->ReadList(0), 0);
  // Answering again after being lost counts as one drop.
  EXPECT_EQ(d->units[3].dropsToday, 1);
  EXPECT_TRUE(d->Present(3));

  EXPECT_EQ(Load()->units[3].dropsToday, 1);  // reopened the same day
  // Drops are kept per date, so matching only the day of the year does not keep them.
  clock_.SetNow(kDay + 365 * 86400);  // the same day of the year, a year later
  EXPECT_EQ(Load()->units[3].dropsToday, 0);
  d = Load();
  host_.SetOnline(3, false);
  ASSERT_EQ(d->ReadList(0), 0);
  host_.SetOnline(3, true);
  ASSERT_EQ(d->ReadList(0), 0);
  EXPECT_EQ(Load()->units[3].dropsToday, 1);
  clock_.SetNow(kDay + 366 * 86400);  // the next day
  EXPECT_EQ(Load()->units[3].dropsToday, 0);
}

TEST_F(TwoWireData, AFailedPassSendsNothingUntilCleared) {
  host_.SetCycle(3);
  host_.SetOnline(0, true);
  Start();
  std::unique_ptr<TwoWireMonitorData> d = Load();
  ASSERT_TRUE(d);
  ASSERT_EQ(d->commsFailed, 0);
  // Unit 1 is repeated in this reply, so the entries are out of step and the pass fails.
  host_.SetRawList(0, "[  1*  [  1*  [  2*  \r\nTotal=3\r\nok\r\n");
  EXPECT_EQ(d->ReadList(0), 1);
  // Counted after the failure: while commsFailed is set, neither ReadList nor Refresh sends the
  // list command.
  const int asked = unit_->CountCommand("w2s list");
  EXPECT_EQ(d->ReadList(0), 1);
  EXPECT_FALSE(d->Refresh());
  EXPECT_EQ(unit_->CountCommand("w2s list"), asked);
  // Only clearing commsFailed lets passes resume. After that, exactly one list command is sent and
  // the pass succeeds.
  d->commsFailed = 0;
  host_.SetRawList(0, "");
  EXPECT_EQ(d->ReadList(0), 0);
  EXPECT_EQ(unit_->CountCommand("w2s list"), asked + 1);
}

TEST_F(TwoWireData, AHostThatFallsSilentFailsThePassAndUnitsGoLostLater) {
  host_.SetCycle(4);
  host_.SetOnline(2, true);
  Start();
  std::unique_ptr<TwoWireMonitorData> d = Load();
  ASSERT_TRUE(d);
  host_.SilenceListsAfter(0);
  // A host that stops answering mid-list fails the pass. Units the pass never reached keep the
  // state they had after loading.
  EXPECT_EQ(d->ReadList(0), 1);
  EXPECT_EQ(d->units[2].online, 1);  // not reached: kept
}

TEST_F(TwoWireData, CaptureReadsTheFlagsFromV134Only) {
  host_.SetOnline(4, true);
  host_.SetOnline(9, true);
  host_.SetCaptured(9, true);
  Start();
  // v1.40 is past v1.34, so Load reads the capture flags.
  std::unique_ptr<TwoWireMonitorData> d = Load("v1.40");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->units[9].captured, 1);
  EXPECT_EQ(d->units[4].captured, 0);
  // Returns false on success and marks unit 4, which answers, as captured. A silent capture reply
  // makes it return true.
  EXPECT_FALSE(d->CaptureUnits());
  EXPECT_EQ(d->units[4].captured, 1);
  host_.SetCaptureSilent(true);
  EXPECT_TRUE(d->CaptureUnits());

  // Below v1.34 no flags are read, and CaptureUnits sends nothing yet still returns false.
  std::unique_ptr<TwoWireMonitorData> old = Load("v1.33");
  ASSERT_TRUE(old);
  EXPECT_EQ(old->units[9].captured, 0);
  const int captures = unit_->CountCommand("w2s capture");
  EXPECT_FALSE(old->CaptureUnits());
  EXPECT_EQ(unit_->CountCommand("w2s capture"), captures);
}

// Unit 6 has an entry in the outputs table and unit 7 in the inputs table of "ivc map". Only the
// outputs table is also stored under "w2s ps".
TEST_F(TwoWireData, MappedUnitsByControlMode) {
  testsupport::SimFieldbusHost tables;
  testsupport::SimFieldbusHost::Table outputs{};
  outputs[6][1] = 12;
  tables.Store("ivc map", 0, outputs);
  testsupport::SimFieldbusHost::Table inputs{};
  inputs[7][0] = 3;
  tables.Store("ivc map", 1, inputs);
  tables.Store("w2s ps", 0, outputs);
  // Declared after tables, so it is destroyed first and stops the unit before the rules it uses go
  // away.
  const UnitStopper stopper{unit_};
  Start(tables.Rules());
  struct Case {
    int mode;
    std::vector<std::string> ivcLines;
    int known;
    bool unit6, unit7;
  };
  // IVC mode maps units only when a mapping=on line is seen. Parallel mode reads "w2s ps", which
  // maps only unit 6. No control gives a known mapping with no units mapped.
  const Case cases[] = {
      {sysdef::kControlModbus, {}, 0, false, false},
      {sysdef::kControlKestrum, {}, 0, false, false},
      {sysdef::kControlIvcPro, {"ivc mapping=off"}, 0, false, false},
      {sysdef::kControlIvcPro, {"ivc speed=19.2"}, 0, false, false},
      {sysdef::kControlIvcPro, {"ivc speed=19.2", "ivc mapping=on"}, 1, true, true},
      {sysdef::kControlParallel, {}, 1, true, false},
      {sysdef::kControlNone, {}, 1, false, false},
  };
  for (const Case& c : cases) {
    sysdef::SetControlMode(c.mode);
    host_.SetIvcLines(c.ivcLines);
    std::unique_ptr<TwoWireMonitorData> d = Load();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->mappingKnown, c.known) << c.mode;
    EXPECT_EQ(d->units[6].mapped != 0, c.unit6) << c.mode;
    EXPECT_EQ(d->units[7].mapped != 0, c.unit7) << c.mode;
  }
}

TEST_F(TwoWireData, ElgalCardPointsMarkTheUnitsOfTheirPorts) {
  testsupport::SimElgalHost elgal(testsupport::SimElgalHost::Flavour::TwoWire);
  elgal.SetCard(0, "digital");
  elgal.SetPoint("din 0-7", "3:17:1");   // network 2W1, unit 17, port 1
  elgal.SetPoint("din 0-8", "4:18:0");   // another two-wire network
  elgal.SetPoint("din 0-9", "3:19:2");   // not one of a unit's two points
  sysdef::SetControlMode(sysdef::kControlElgal);
  const UnitStopper stopper{unit_};
  Start(elgal.Rules());
  std::unique_ptr<TwoWireMonitorData> d = Load();
  ASSERT_TRUE(d);
  // Only the point on network 3 at port 1 marks its unit.
  EXPECT_EQ(d->mappingKnown, 1);
  EXPECT_EQ(d->units[17].mapped, 1);
  EXPECT_EQ(d->units[18].mapped, 0);
  EXPECT_EQ(d->units[19].mapped, 0);

  elgal.SilenceSlot(0);  // the cards cannot be read: the mapping is unknown
  d = Load();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->mappingKnown, 0);
}

// "Only show Available/Used Units" of the interface mapping: the host's
// answering RTUs, re-read on the dialog's timer.
TEST_F(TwoWireData, ThePresenceOfTheInterfaceMappingFollowsTheHost) {
  host_.SetCycle(6);
  host_.SetOnline(3, true);
  Start();
  // The loaded data is used through the presence interface that the mapping view reads.
  std::unique_ptr<hostcfg::RtuPresenceSource> presence = Load();
  ASSERT_TRUE(presence);
  EXPECT_TRUE(presence->TakeChange());
  hostcfg::MappingTable outputs, inputs;
  hostcfg::MappingDirections d = hostcfg::ParallelDirections();
  d[0].table = &outputs;
  d[1].table = &inputs;
  // Units 2 and 3 get mapping entries, so the view activates two channels; only unit 3 answers.
  outputs.At(2, 1) = 1;
  outputs.At(3, 1) = 1;
  hostcfg::InterfaceMapView view(d, 0, false);
  view.SetPresence(presence.get());
  std::vector<hostcfg::ChannelEntry> active = view.Activated();
  ASSERT_EQ(active.size(), 2u);
  EXPECT_TRUE(active[0].absent);  // unit 2 does not answer
  EXPECT_FALSE(active[1].absent);
  // Refresh re-reads the list. TakeChange is false when nothing changed and true after unit 2
  // comes online, and the view then sees it present without being rebuilt.
  ASSERT_TRUE(presence->Refresh());
  EXPECT_FALSE(presence->TakeChange());
  host_.SetOnline(2, true);
  ASSERT_TRUE(presence->Refresh());
  EXPECT_TRUE(presence->TakeChange());
  EXPECT_FALSE(view.Activated()[0].absent);
}

TEST_F(TwoWireData, NoConnectionNoData) {
  // No unit was started, so there is no link and Load returns null.
  EXPECT_FALSE(Load());
}

}  // namespace
}  // namespace monitor
