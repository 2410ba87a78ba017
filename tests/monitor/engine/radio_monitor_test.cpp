// The radio unit monitor: its line rules from memory, and its worker over a
// real pseudo-terminal with a simulated remote, DCP radio and base.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "devicelink/link/port_lock.h"
#include "monitor/engine/common/named_event.h"
#include "monitor/engine/radio/radio_monitor_data.h"
#include "monitor/engine/radio/radio_monitor_worker.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/at_scope_end.h"
#include "tests/support/simunit/monitor_radio_rules.h"

namespace monitor {
namespace {

using devicelink::DeviceType;
using devicelink::LinkResult;
using devicelink::UnitRole;
using testsupport::SimMonitorRadio;

// Checks the radio unit monitor in two layers: its line readers and row builders, fed canned
// LinesListing replies in memory, and RadioMonitorThread polling a SimUnit on a pseudo-terminal
// whose replies come from a shared SimMonitorRadio. KindOf gives both layers a RadioKind whose
// device and link type are the same. The worker fixture fills RadioThreadParams, resets the
// one-second named event and starts the thread. It stops the thread by setting stop and signalling
// that event, so a waiting worker wakes at once. RecordingRadioSink runs each test's hook on the
// worker thread at every refresh, against the data the params own at that moment.
RadioKind KindOf(DeviceType type, UnitRole role) {
  RadioKind k;
  k.deviceType = k.linkType = type;
  k.role = role;
  return k;
}

// The first three characters decide the result: a known model gives its code, a value in range
// with no known model gives 0, and a value out of range, not hex, or shorter than three characters
// gives -1.
TEST(RadioMonitorLines, CardModelCodes) {
  EXPECT_EQ(CardModelCode("7530000000001234"), 753);
  EXPECT_EQ(CardModelCode("8480000000000001"), 848);
  EXPECT_EQ(CardModelCode("5550000000000001"), 0);   // in range, no known model
  EXPECT_EQ(CardModelCode("1990000000000001"), -1);  // below 0x200
  EXPECT_EQ(CardModelCode("99A0000000000001"), -1);  // at 0x99A
  EXPECT_EQ(CardModelCode("7G3"), -1);
  EXPECT_EQ(CardModelCode("75"), -1);
}

// Slot 2's ESN line stores both the code and the full ESN for that slot, while a "not present"
// line is a complete answer that leaves the code at 0.
TEST(RadioMonitorLines, CardRepliesFillASlotLeaveItEmptyOrFailTheAttempt) {
  RadioMonitorData d;
  LinesListing card({"Command: esn 2", "ESN #2 = 7530000000001234"});
  EXPECT_EQ(ReadCardReply(card, 2, d), LinkResult::Ok);
  EXPECT_EQ(d.cardCodes[2], 753);
  EXPECT_EQ(d.cardEsn[2], "7530000000001234");
  LinesListing absent({"Card 3  not present"});
  EXPECT_EQ(ReadCardReply(absent, 3, d), LinkResult::Ok);
  EXPECT_EQ(d.cardCodes[3], 0);
  LinesListing bad({"ESN #4 = 1990000000000001"});
  // A code out of range does not count as an answer, so the reader runs out of lines and reports
  // TimedOut rather than a parse failure.
  EXPECT_EQ(ReadCardReply(bad, 4, d), LinkResult::TimedOut);
  LinesListing noEquals({"ESN #4 7530000000001234"});
  EXPECT_EQ(ReadCardReply(noEquals, 4, d), LinkResult::TimedOut);
  LinesListing otherSlot({"ESN #5 = 7530000000001234"});  // then silence
  EXPECT_EQ(ReadCardReply(otherSlot, 4, d), LinkResult::TimedOut);
}

// Lines off the entry form, like "garbled Din" and "Din9", are skipped without ending the reply,
// so two of the five lines make entries and "Ok" closes it.
TEST(RadioMonitorLines, IoRepliesDiDoAndAi) {
  RadioMonitorData d;
  LinesListing dins({"Din1.1 = 3.5 (2048)", "Din1.2 = 0.7 (16777215)", "garbled Din", "Din9", "Ok"});
  ASSERT_EQ(ReadIoReply(dins, kRadioDi, d), LinkResult::Ok);
  ASSERT_EQ(d.groups[kRadioDi].size(), 2u);
  // Card 1 and point 1 come from the name, 5 from the digit after the point, and 2048 from the
  // brackets.
  EXPECT_EQ(d.groups[kRadioDi][0], (RadioIoEntry{1, 1, 1, 5, 2048, 0, 0}));  // only bit 0 of the state
  EXPECT_EQ(d.changed, 1);
  // The second Dout lacks its closing bracket and is dropped, and a "Total" line ends the reply as
  // Ok, just as "Ok" does.
  LinesListing douts({"Dout2.1 = 1 (0040)", "Dout2.2 = 0 (02", "Total 2"});
  ASSERT_EQ(ReadIoReply(douts, kRadioDo, d), LinkResult::Ok);
  ASSERT_EQ(d.groups[kRadioDo].size(), 1u);
  EXPECT_EQ(d.groups[kRadioDo][0].flags, 0x40);
  LinesListing ains({"Ain3.1 = 512 (1023.4)", "Ok"});
  ASSERT_EQ(ReadIoReply(ains, kRadioAi, d), LinkResult::Ok);
  EXPECT_EQ(d.groups[kRadioAi][0], (RadioIoEntry{3, 1, 512, 1023, 4, 512, 0}));
  LinesListing cut({"Din1.1 = 1.1 (5)"});  // no "Ok": the reply timed out
  EXPECT_EQ(ReadIoReply(cut, kRadioDi, d), LinkResult::TimedOut);
}

// All 300 lines parse, but only the first 256 entries are kept, and the closing "Ok" still makes
// the reply succeed.
TEST(RadioMonitorLines, AGroupStopsAt256Entries) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 300; ++i) lines.push_back("Din1." + std::to_string(i) + " = 1.1 (5)");
  lines.push_back("Ok");
  LinesListing many(lines);
  RadioMonitorData d;
  ASSERT_EQ(ReadIoReply(many, kRadioDi, d), LinkResult::Ok);
  EXPECT_EQ(d.groups[kRadioDi].size(), 256u);
}

TEST(RadioMonitorLines, Readings) {
  const RadioKind remote = KindOf(DeviceType::Radio, UnitRole::Remote);
  RadioMonitorData d;
  LinesListing vbatt({"vbatt", "Vbatt = 12.45V, 41", "Ok"});
  // The echoed "vbatt" is skipped. "12.45V" is kept as text and as 1245 hundredths, and the "41"
  // after the comma is read as hex.
  ASSERT_EQ(ReadBattery(vbatt, remote, d), LinkResult::Ok);
  EXPECT_EQ(d.batteryText, "12.45V");
  EXPECT_EQ(d.battery, 1245);
  EXPECT_EQ(d.statusByte, 0x41);
  LinesListing rssi({"RSSI: -87", "Ok"});
  ASSERT_EQ(ReadRssi(rssi, remote, d), LinkResult::Ok);
  EXPECT_EQ(d.rssi, -87);
  EXPECT_EQ(d.rssiText, "-87");
  // An RSSI of 0 is still a valid reply: it blanks the shown text, and the line alone completes
  // the reply without "Ok".
  LinesListing zero({"RSSI: 0"});
  ASSERT_EQ(ReadRssi(zero, remote, d), LinkResult::Ok);
  EXPECT_EQ(d.rssiText, "");
  // The temperature is truncated to tenths, not rounded, so 25.57 gives 255 and the text "25.5".
  LinesListing temp({"Temperature: 25.57 [T{1}(0)(1)]"});
  ASSERT_EQ(ReadTemperature(temp, remote, d), LinkResult::Ok);
  EXPECT_EQ(d.temperature, 255);
  EXPECT_EQ(d.temperatureText, "25.5");
  EXPECT_EQ(d.lineState, 1);
  LinesListing itemp({"ITemp: 21.3"});
  ASSERT_EQ(ReadTemperature(itemp, remote, d), LinkResult::Ok);
  EXPECT_EQ(d.temperatureText, "21.3");
  // For a RadioV1 unit the value stored is the number after the comma, 213 tenths, not the 99
  // before it.
  LinesListing firstGen({"ITemp: 99, 213", "Ok"});
  ASSERT_EQ(ReadTemperature(firstGen, KindOf(DeviceType::RadioV1, UnitRole::Remote), d), LinkResult::Ok);
  EXPECT_EQ(d.temperature, 213);
}

TEST(RadioMonitorLines, DoInformationAndDiPeriod) {
  struct Case {
    int flags, status;
    const char* version;
    const char* text;
  };
  // With status 1, a faulty capacitor is reported only from v2.22. On v2.30, 0x100 wins over 0x200
  // when both bits are set.
  const Case cases[] = {
      {0, 1, "v2.22", "Faulty Cap"},      {0, 1, "v2.21", ""},
      {0xC0, 0, "v2.10", "Faulty Cap"},   {0x40, 0, "v2.10", "Faulty S/C"},
      {0x48, 0, "v2.30", "Faulty O/C"},   {0x40, 0, "v2.30", "Faulty S/C"},
      {0x100, 0, "v2.30", "Override"},    {0x200, 0, "v2.30", "Over2"},
      {0x300, 0, "v2.30", "Override"},    {0x80, 0, "v2.30", "Unsure"},
      {0, 0, "v2.30", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DoInformation(c.flags, c.status, c.version), c.text) << c.flags << " " << c.status << " " << c.version;
  // The period is scaled by 1000 / 2048 and truncated: 2048 gives 1000, and 0xFFFFFE (16777214)
  // gives 8191999.02, shown as 8191999. All ones shows nothing.
  EXPECT_EQ(DiPeriodText(2048), "1000");
  EXPECT_EQ(DiPeriodText(0xFFFFFE), "8191999");
  EXPECT_EQ(DiPeriodText(0xFFFFFF), "");
}

// IoRows lists DI rows before DO rows and numbers each kind in its own order. Entries on a card
// whose code is 771 get no row.
TEST(RadioMonitorLines, IoRowsSkipCode771AndReverseFor848) {
  RadioMonitorData d;
  // The third DI entry is on card 2, which is given code 771 below. It makes no row, so the card 3
  // entry becomes DI2, and its period past 24 bits shows as "Idle".
  d.groups[kRadioDi] = {{1, 1, 1, 4, 2048, 0, 0}, {3, 1, 0, 0, 0x1000000, 0, 0}, {2, 1, 0, 0, 0, 0, 0}};
  d.groups[kRadioDo] = {{1, 1, 1, 0, 0, 0, 0x80}};
  d.cardCodes[2] = 771;
  std::vector<RadioListRow> rows = IoRows(d, "v2.30");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"DI1", "1.1", "1", "4", "1000", ""}));
  EXPECT_EQ(rows[1].cells, (std::vector<std::string>{"DI2", "3.1", "0", "0", "", "Idle"}));
  EXPECT_EQ(rows[2].cells, (std::vector<std::string>{"DO1", "1.1", "1", "", "", "Unsure"}));
  EXPECT_EQ(rows[2].group, kRadioDo);
  d.cardCodes[1] = 848;
  EXPECT_EQ(IoRows(d, "v2.30")[0].cells[0], "DO1");
}

TEST(RadioMonitorLines, AllowedUnitsInDescendingEsnOrderAfterRtcWaits) {
  RadioMonitorData d;
  LinesListing units({"Command: show units", "Waiting for RTC", "Waiting for RTC", "1: 7530000000000101",
                      "2: 8480000000000102", "3: 7530000000000101", "300: 7530000000000999", "4: 77", "Total Units 3"});
  // Three entries pass, slots 1, 2 and 3. The ESN 848...0102 sorts above the two equal 753...0101
  // ESNs, which gives the order 2, 1, 3.
  int entries = 0;
  ASSERT_EQ(ReadAllowedUnits(units, KindOf(DeviceType::Radio, UnitRole::Base), d, [&](bool) { ++entries; }),
            LinkResult::Ok);
  EXPECT_EQ(d.allowedOrder, (std::vector<uint8_t>{2, 1, 3}));  // equal ESNs keep their order
  EXPECT_EQ(d.allowedCount, 2);  // the same ESN twice counts once
  EXPECT_EQ(entries, 3);
  EXPECT_TRUE(d.allowedEsn[44].empty());  // 300 is past the table, not 300 mod 256
}

// Builds a complete "show route" listing. Each of its 32 rows covers eight slots and is keyed by
// the first slot in two hex digits (00, 08 … F8). A row is an empty "< ? :" row unless a given row
// starts with its key, and the listing ends with "Total Routes".
std::vector<std::string> RouteRows(std::initializer_list<std::string> given) {
  std::vector<std::string> lines = {"Command: show route"};
  char b[8];
  for (int slot = 0; slot < 256; slot += 8) {
    std::snprintf(b, sizeof b, "%02X", slot);
    std::string row = std::string(b) + " < ? :";
    for (const std::string& g : given)
      if (g.rfind(b, 0) == 0) row = g;
    lines.push_back(row);
  }
  lines.push_back("Total Routes");
  return lines;
}

// Each row names the parent slot ("M" for the base) and then the units in eight slots, with FF for
// none. The tree puts allowed units under their parents, gathers allowed but unrouted units under
// "Not routed", and only logs a routed unit that is not allowed.
TEST(RadioMonitorLines, RouteTableTreeAndNotRouted) {
  RadioMonitorData d;
  for (int id : {1, 2, 3, 5}) d.allowedEsn[static_cast<std::size_t>(id)] = "753000000000010" + std::to_string(id);
  d.allowedOrder = {5, 3, 2, 1};
  // Slots 0..2 under the base: units 1, 2, 7; slot 8 (unit 3) under slot 1 (unit 2).
  LinesListing route(RouteRows({"00 < M : 01 02 07 FF FF FF FF FF", "08 < 01 : 03 FF FF FF FF FF FF FF"}));
  ASSERT_EQ(ReadRouteTable(route, d), LinkResult::Ok);
  EXPECT_EQ(d.routeParent[3], 2);
  EXPECT_EQ(d.routeParent[1], kRadioBaseParent);
  d.cycle = 8;
  std::vector<std::string> log;
  const RouteTreeNode root = BuildRouteTree(d, &log);
  EXPECT_EQ(root.text, "Base  (cycle = 8)");
  ASSERT_EQ(root.children.size(), 3u);
  EXPECT_EQ(root.children[0].text, "Unit 7530000000000101");  // the leaf before the parent
  EXPECT_EQ(root.children[1].text, "Unit 7530000000000102");
  ASSERT_EQ(root.children[1].children.size(), 1u);
  EXPECT_EQ(root.children[1].children[0].text, "Unit 7530000000000103");
  EXPECT_EQ(root.children[2].text, "Not routed");
  ASSERT_EQ(root.children[2].children.size(), 1u);
  EXPECT_EQ(root.children[2].children[0].unit, 5);
  EXPECT_EQ(log, (std::vector<std::string>{"[*Route unallowed unit 7]"}));
}

// Each table fails in its own way. A failed read must store nothing, so unit 1's slot stays free
// even though every table places it.
TEST(RadioMonitorLines, BadRouteTablesAreNotShown) {
  const std::vector<std::vector<std::string>> tables = {
      RouteRows({"00 < 10 : 01 FF FF FF FF FF FF FF"}),  // parent slot 0x10 holds no unit
      RouteRows({"00 < M : 01 02"}),                      // a row cut short
      {"00 < M : 01 FF FF FF FF FF FF FF", "10 < M : 02 FF FF FF FF FF FF FF", "Ok"},  // a row skipped
      {"00 < M : 01 FF FF FF FF FF FF FF", "Ok"},  // an incomplete table
  };
  for (const auto& lines : tables) {
    RadioMonitorData d;
    LinesListing route(lines);
    EXPECT_NE(ReadRouteTable(route, d), LinkResult::Ok) << lines[1];
    EXPECT_EQ(d.routeSlot[1], kRadioFree);
  }
}

// Stands in for the monitor window: it counts refreshes, runs the test's hook on the data the
// params own at that moment, and records that the worker ended.
class RecordingRadioSink final : public MonitorSink {
public:
  explicit RecordingRadioSink(RadioThreadParams& p) : p_(p) {}
  // Runs on the worker thread and dereferences p_.data, so hooks copy what they need and report
  // back through atomics.
  void RefreshViews() override {
    ++refreshes;
    if (onRefresh) onRefresh(*p_.data);
  }
  void WorkerEnded() override { ended = true; }
  std::function<void(RadioMonitorData&)> onRefresh;
  std::atomic<int> refreshes{0};
  std::atomic<bool> ended{false};

private:
  RadioThreadParams& p_;
};

class RadioMonitorWorker : public devicelink::LinkTest {
protected:
  // The worker and the unit run while the object Start returns lives.
  using Running = testsupport::AtScopeEnd;
  // Stop comes before the unit is reset, so the worker is joined while the pseudo-terminal it
  // talks to still exists.
  [[nodiscard]] Running StopAtScopeEnd() {
    return Running([this] {
      Stop();
      unit_.reset();
    });
  }

  // The unit and link are opened and the params filled before the thread starts, because the
  // worker reads them as soon as it runs.
  [[nodiscard]] Running Start(DeviceType type, UnitRole role) {
    unit_ = std::make_unique<testsupport::SimUnit>(testsupport::SimDialect::Radio().With(testsupport::MonitorRadioRules(radio_)));
    Open(*unit_, type);
    params_.kind = KindOf(type, role);
    params_.data = std::make_unique<RadioMonitorData>();
    params_.sink = &sink_;
    NamedEvent::Open(kOneSecondEvent)->Reset();
    worker_ = std::thread([this] { RadioMonitorThread(params_); });
    return StopAtScopeEnd();
  }
  // The stop flag is set before the signal so that the woken worker sees it. The joinable check
  // lets both the scope-end object and TearDown call this.
  void Stop() {
    params_.stop = 1;
    NamedEvent::Open(kOneSecondEvent)->Signal();
    if (worker_.joinable()) worker_.join();
  }
  void TearDown() override {
    Stop();
    unit_.reset();
    LinkTest::TearDown();
  }
  // Polls every 5 ms for up to ms milliseconds, then checks once more, so a condition that comes
  // true at the deadline still counts.
  static bool WaitFor(const std::function<bool()>& condition, int ms = 10000) {
    for (int i = 0; i < ms / 5 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return condition();
  }
  std::vector<std::string> Sent() {
    std::vector<std::string> out;
    for (const std::string& c : unit_->Commands())
      if (!c.empty()) out.push_back(c);
    return out;
  }

  std::shared_ptr<SimMonitorRadio> radio_ = std::make_shared<SimMonitorRadio>();
  std::unique_ptr<testsupport::SimUnit> unit_;
  RadioThreadParams params_;
  RecordingRadioSink sink_{params_};
  std::thread worker_;
};

// A user who closes the monitor at once may do so before its thread runs.
TEST_F(RadioMonitorWorker, AStopAskedBeforeTheWorkerRunsEndsIt) {
  params_.stop = 1;
  const Running running = Start(DeviceType::Radio, UnitRole::Remote);
  EXPECT_TRUE(WaitFor([&] { return sink_.ended.load(); }, 5000));
}

TEST_F(RadioMonitorWorker, ARemoteLoadsItsCardsAndPollsWithoutNetworkListings) {
  radio_->cards[2] = "7530000000001234";
  radio_->dins = {"Din2.1 = 1.4 (2048)"};
  radio_->douts = {"Dout2.1 = 1 (0100)"};
  std::atomic<int> polled{0};
  RadioMonitorData seen;
  // Refreshes before the first poll are ignored. Later ones copy the whole data while still on the
  // worker thread.
  sink_.onRefresh = [&](RadioMonitorData& d) {
    if (d.polls == 0) return;
    seen = d;
    ++polled;
  };
  const Running running = Start(DeviceType::Radio, UnitRole::Remote);
  ASSERT_TRUE(WaitFor([&] { return polled >= 2; }));
  Stop();
  EXPECT_EQ(seen.cardCodes[2], 753);
  ASSERT_EQ(seen.groups[kRadioDi].size(), 1u);
  EXPECT_EQ(IoRows(seen, "v2.30")[0].cells[4], "1000");
  EXPECT_EQ(seen.temperatureText, "25.5");
  EXPECT_EQ(seen.batteryText, "12.45V");
  const std::vector<std::string> sent = Sent();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "show units"), 0);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "show route"), 0);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "ains"), 0);
  // Slot 7 is asked for only once across two polls, so the cards are loaded once and not at every
  // poll.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "esn 7"), 1);
  EXPECT_TRUE(sink_.ended);
  EXPECT_EQ(params_.data, nullptr);
}

// Slot 1 is asked three times and slot 2 never: after three failed attempts the card load stops
// there, yet polling still reaches "dins".
TEST_F(RadioMonitorWorker, ACardOutOfRangeFailsEveryAttemptAndTheWorkerGoesOn) {
  radio_->cards[1] = "1990000000000001";
  const Running running = Start(DeviceType::Radio, UnitRole::Remote);
  ASSERT_TRUE(unit_->WaitForCommand("dins", 20000));
  Stop();
  const std::vector<std::string> sent = Sent();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "esn 1"), 3);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "esn 2"), 0);
}

TEST_F(RadioMonitorWorker, ADcpRadioIsAlsoAskedForItsAnalogInputs) {
  radio_->kind = SimMonitorRadio::Kind::Dcp;
  radio_->ains = {"Ain1.1 = 300 (12.0)"};
  const Running running = Start(DeviceType::DcpRadio, UnitRole::Remote);
  ASSERT_TRUE(unit_->WaitForCommand("ains", 20000));
  ASSERT_TRUE(unit_->WaitForCommand("temp", 20000));
}

TEST_F(RadioMonitorWorker, ABaseLoadsAllowedUnitsRouteAndCycleAndPollsNoIo) {
  radio_->kind = SimMonitorRadio::Kind::Base;
  radio_->rtcWaits = 2;
  radio_->units = {{1, "7530000000000101"}, {2, "8480000000000102"}};
  radio_->routeRows = {"00 < M : 01 02 FF FF FF FF FF FF"};
  std::atomic<bool> routed{false};
  RouteTreeNode tree;
  sink_.onRefresh = [&](RadioMonitorData& d) {
    if (!(params_.updateFlags & kRadioRouteChanged) || routed) return;
    tree = BuildRouteTree(d);
    routed = true;
  };
  const Running running = Start(DeviceType::Radio, UnitRole::Base);
  ASSERT_TRUE(WaitFor([&] { return routed.load(); }));
  ASSERT_TRUE(unit_->WaitForCommand("vbatt", 20000));
  Stop();
  EXPECT_EQ(params_.remotesText, "2  Remotes");
  EXPECT_EQ(tree.text, "Base  (cycle = 8)");
  ASSERT_EQ(tree.children.size(), 3u);
  EXPECT_EQ(tree.children[0].text, "Unit 7530000000000101");
  const std::vector<std::string> sent = Sent();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "dins"), 0);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "cycle"), 1);
}

// Signalling the one-second event wakes the worker early, so the queued command reaches the unit
// in under a second.
TEST_F(RadioMonitorWorker, AQueuedOutputCommandReachesTheUnitWithinASecond) {
  std::atomic<int> polled{0};
  sink_.onRefresh = [&](RadioMonitorData& d) {
    if (d.polls > 0) ++polled;
  };
  const Running running = Start(DeviceType::Radio, UnitRole::Remote);
  ASSERT_TRUE(WaitFor([&] { return polled >= 1; }));
  const auto queued = std::chrono::steady_clock::now();
  ASSERT_EQ(devicelink::CommsQueueCommand("do set 2.1"), 0);
  NamedEvent::Open(kOneSecondEvent)->Signal();
  ASSERT_TRUE(unit_->WaitForCommand("do set 2.1", 5000));
  EXPECT_LT(std::chrono::steady_clock::now() - queued, std::chrono::seconds(1));
}

// Both queued resets go out. Then the reconnect flag makes the worker close the port and connect
// again, and the worker clears the flag when done.
TEST_F(RadioMonitorWorker, ResetIsSentTwiceThenTheLinkIsMadeAgain) {
  std::atomic<int> polled{0};
  sink_.onRefresh = [&](RadioMonitorData& d) {
    if (d.polls > 0) ++polled;
  };
  const Running running = Start(DeviceType::Radio, UnitRole::Remote);
  ASSERT_TRUE(WaitFor([&] { return polled >= 1; }));
  ASSERT_EQ(devicelink::CommsQueueCommand("reset"), 0);
  ASSERT_EQ(devicelink::CommsQueueCommand("reset"), 0);
  params_.reconnect = 1;
  NamedEvent::Open(kOneSecondEvent)->Signal();
  ASSERT_TRUE(WaitFor([&] { return unit_->CountCommand("reset") == 2 && params_.reconnect == 0; }));
  // The reconnect closes the port and connects afresh: the unit is asked who it is again.
  const std::size_t before = unit_->Commands().size();
  ASSERT_TRUE(WaitFor([&] { return unit_->Commands().size() > before + 2; }));
  EXPECT_EQ(devicelink::CommandRingCount(), 0);
}

// Each Ctrl-C the stop sends comes back as 100 'x' characters and no Ctrl-C, so the stop never
// sees its echo. It gives up after four tries, and the worker still ends.
TEST_F(RadioMonitorWorker, TheStopSendsCtrlCAtMostFourTimes) {
  std::atomic<int> polled{0};
  sink_.onRefresh = [&](RadioMonitorData& d) {
    if (d.polls > 0) ++polled;
  };
  const Running running = Start(DeviceType::Radio, UnitRole::Remote);
  ASSERT_TRUE(WaitFor([&] { return polled >= 1; }));
  // The unit chatters instead of echoing the Ctrl-C: every attempt reads its 100 characters.
  unit_->SetEchoFilter([](char ch, const std::string&) { return ch == '\x03' ? std::string(100, 'x') : std::string(1, ch); });
  Stop();
  const std::string received = unit_->Received();
  EXPECT_EQ(std::count(received.begin(), received.end(), '\x03'), 4);
  EXPECT_TRUE(sink_.ended);
}

// A poll whose reply is lost clears the readings. The worker then sends "unsol 0" and a fresh
// "debug 0" before a later poll succeeds and refreshes.
TEST_F(RadioMonitorWorker, ALostReplyClearsTheReadingsAndTheNextPollStartsAfresh) {
  std::atomic<int> polled{0};
  sink_.onRefresh = [&](RadioMonitorData& d) {
    if (d.polls > 0) ++polled;
  };
  const Running running = Start(DeviceType::Radio, UnitRole::Remote);
  ASSERT_TRUE(WaitFor([&] { return polled >= 1; }));
  // "temp" stops answering: the poll fails and its readings go.
  unit_->AddRule({"temp", "", testsupport::SimRule::Match::Exact, nullptr, 1});
  const int before = unit_->CountCommand("debug 0");
  ASSERT_TRUE(WaitFor([&] { return unit_->CountCommand("unsol 0") >= 1 && unit_->CountCommand("debug 0") > before; }));
  const int after = polled;
  ASSERT_TRUE(WaitFor([&] { return polled > after; }));
  Stop();
}

// The worker must hold the port lock from sending "dins" until its reply ends, so that a reply
// split by a pause cannot be interleaved with another thread's command.
TEST_F(RadioMonitorWorker, AReplyIsReadUnderOneHoldOfThePort) {
  // "dins" answers its first line, pauses, then the rest: between the two
  // another thread must not get the port.
  std::atomic<bool> gap{false};
  radio_->dins = {"Din1.1 = 1.1 (5)"};
  const Running running = Start(DeviceType::Radio, UnitRole::Remote);
  unit_->AddRule({"dins", "", testsupport::SimRule::Match::Exact, [&](testsupport::SimUnit& u, const std::string&) {
                    u.Send("Din1.1 = 1.1 (5)\r\n");
                    gap = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    gap = false;
                    return std::string("Din1.2 = 0.0 (5)\r\nOk\r\n");
                  }, 1});
  ASSERT_TRUE(WaitFor([&] { return gap.load(); }, 20000));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the first line is read by now
  // try_lock from this thread must fail while the worker reads. If it succeeds, the lock is
  // released at once so the worker is not held up.
  const bool free = devicelink::CommsPortLock().try_lock();
  if (free) devicelink::CommsPortLock().unlock();
  EXPECT_FALSE(free);
}

}  // namespace
}  // namespace monitor
