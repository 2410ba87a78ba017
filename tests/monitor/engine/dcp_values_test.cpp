// The value lines of the DCP listings: the field readers alone, then folded
// into the status records, the recent contacts and the unit images of a
// compiled system, and the controller statistics; lastly one round of
// value listings from the simulated v3 host over a pseudo-terminal.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "devicelink/shared/problem_table.h"
#include "monitor/engine/dcp/dcp_globals.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/dcp/dcp_value_lines.h"
#include "sysdef/model/esn_text.h"
#include "sysdef/model/system_compiler.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/monitor/engine/memory_tree_view.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_host_v3_monitor.h"
#include "tests/sysdef/sysdef_fixture.h"

namespace monitor {
namespace {

// A fixed "now" for the fake clock; reading times below are checked as offsets from it.
constexpr std::time_t kTen = 1700000400;  // a reading's start, on the injected clock

// 127 marks a side with no usable RSSI: a missing remote value, a 0, text, or a number out of
// range. "?" or an empty value makes the whole line unreadable.
TEST(DcpValueLines, SignalTemperatureAndBattery) {
  struct Rssi {
    const char* line;
    int rssi, remote;
  };
  for (const Rssi& c : {Rssi{"RSSI = -40:-70", -63, -70}, Rssi{"RSSI = -80", -80, 127}, Rssi{"RSSI = 0:-90", 127, -90},
                        Rssi{"RSSI = unknown", 127, 127}, Rssi{"RSSI = -300:-99999999999", 127, 127}}) {
    const std::optional<RssiPair> r = ReadRssi(c.line);
    ASSERT_TRUE(r) << c.line;
    EXPECT_EQ(r->rssi, c.rssi) << c.line;
    EXPECT_EQ(r->remote, c.remote) << c.line;
  }
  EXPECT_FALSE(ReadRssi("RSSI = ?"));
  EXPECT_FALSE(ReadRssi("RSSI ="));

  struct Temp {
    const char* line;
    int code;
  };
  // The expected codes fit code = 2 × degrees + 100, so -5.5 gives 89 and 20.5 gives 141. -60
  // falls below zero and ends as 0, as do "unknown" and an overflowing number.
  for (const Temp& c : {Temp{"temperature = -5.5", 89}, Temp{"temperature = 20", 140}, Temp{"temperature = 20.5", 141},
                        Temp{"temperature = -0.5", 99}, Temp{"temperature = unknown", 0},
                        Temp{"temperature = -60", 0}, Temp{"temperature = 999999999999", 0}}) {
    const std::optional<uint8_t> t = ReadTemperature(c.line);
    EXPECT_EQ(t.value_or(0), c.code) << c.line;
  }
  EXPECT_FALSE(ReadTemperature("temperature = ?"));

  struct Batt {
    const char* line;
    int voltage, state;
  };
  // The voltage drops its decimal point and keeps every digit, but a whole number gains one zero
  // place: 12.345 → 12345, 12 → 120, 3.1 → 31. The state is Fail 1, Low 2, Warn 3, OK 4, and 0
  // when none is given; "Voltage" and "voltage" both match.
  for (const Batt& c : {Batt{"Voltage = 12.345 (Warn)", 12345, 3}, Batt{"voltage = 12 (OK)", 120, 4},
                        Batt{"voltage = 3.1 (Fail)", 31, 1}, Batt{"voltage = 3.2 (Low)", 32, 2},
                        Batt{"voltage = 13.2", 132, 0}}) {
    const std::optional<Battery> b = ReadBattery(c.line);
    ASSERT_TRUE(b) << c.line;
    EXPECT_EQ(b->voltage, c.voltage) << c.line;
    EXPECT_EQ(b->state, c.state) << c.line;
  }
  EXPECT_FALSE(ReadBattery("voltage = unknown (OK)"));
  EXPECT_FALSE(ReadBattery("voltage = 99999.9"));
}

TEST(DcpValueLines, DiagnosticsArecsAndAges) {
  // "3.1:200 (2.100)" gives transmit 3 + 1×256 = 259, receive 200, and latency 2<<12 plus 100 =
  // 8292.
  const std::optional<Diagnostics> d = ReadDiagnostics("Ltr 3.1:200 (2.100)");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->transmitLevel, 3 + 256);
  EXPECT_EQ(d->receiveLevel, 200);
  EXPECT_EQ(d->latency, (2 << 12) + 100);
  // Without a ':' the receive level takes the first number, here 7.
  const std::optional<Diagnostics> noColon = ReadDiagnostics("Ltr 7.2 (0.5)");
  ASSERT_TRUE(noColon);
  EXPECT_EQ(noColon->receiveLevel, 7);
  // "?" is a readable line that gives levels of 255 and a latency of 0.
  const std::optional<Diagnostics> unknown = ReadDiagnostics("Ltr ?");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->transmitLevel, 255);
  EXPECT_EQ(unknown->receiveLevel, 255);
  EXPECT_EQ(unknown->latency, 0);
  // Rejected: no latency part, a latency whole part of 16 (it must fit the bits above 12), a
  // receive level over 255, a bare level, and a latency fraction of 4096 (it must stay below
  // 4096).
  for (const char* bad : {"Ltr 3.1:200", "Ltr 3.1:200 (16.0)", "Ltr 3.1:999 (1.1)", "Ltr 3", "Ltr 3.1:200 (1.4096)"})
    EXPECT_FALSE(ReadDiagnostics(bad)) << bad;

  // Both "assert count" and "Arec count" are read; the count must fit 0–255.
  EXPECT_EQ(ReadArecCount("assert count = 3").value_or(99), 3);
  EXPECT_EQ(ReadArecCount("Arec count = 0").value_or(99), 0);
  EXPECT_FALSE(ReadArecCount("Arec count = 256"));
  EXPECT_FALSE(ReadArecCount("Arec count = ?"));

  // No parenthesis means no age at all; "(Invalid)", "?" or an unclosed "(Age = 5" count as
  // invalid rather than unreadable.
  EXPECT_FALSE(ReadAge("RSSI = -40"));
  EXPECT_TRUE(ReadAge("RSSI = -40 (Invalid)")->invalid);
  EXPECT_TRUE(ReadAge("RSSI = -40 (Age = ? secs)")->invalid);
  EXPECT_TRUE(ReadAge("RSSI = -40 (Age = 5")->invalid);
  EXPECT_EQ(ReadAge("RSSI = -40 (Age = 12 secs)")->seconds, 12);
}

TEST(DcpValueLines, DigitalInputsAndOutputs) {
  // "0.25" is kept in millionths, giving 250000. The count of 11 and the period of 8192 are the
  // values this input must produce.
  const std::optional<DigitalInput> di = ReadDigitalInput("DI 1:2 = 1 transitions = 5 rate = 0.25");
  ASSERT_TRUE(di);
  EXPECT_EQ(di->card, 1);
  EXPECT_EQ(di->io, 2);
  EXPECT_EQ(di->value, 1);
  EXPECT_EQ(di->count, 11);
  EXPECT_EQ(di->flags, 0);
  EXPECT_EQ(di->rate, 250000);
  EXPECT_EQ(PeriodOfRate(di->rate, di->count), 8192);
  // A zero rate or a zero count yields a period of 0 instead of dividing.
  EXPECT_EQ(PeriodOfRate(0, 11), 0);
  EXPECT_EQ(PeriodOfRate(250000, 0), 0);

  // A rate in parentheses is a period given directly: periodGiven is set and the period is 4096.
  const std::optional<DigitalInput> cycles = ReadDigitalInput("digital input 0:1 = ? cycles = 3 rate = (4096)");
  ASSERT_TRUE(cycles);
  EXPECT_EQ(cycles->flags, kDiStateUnknown);
  EXPECT_EQ(cycles->count, 12);
  EXPECT_TRUE(cycles->periodGiven);
  EXPECT_EQ(cycles->period, 4096);

  const std::optional<DigitalInput> unknown = ReadDigitalInput("DI 2:1 = ? transitions = ? rate = ?");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->flags, kDiStateUnknown | kDiCountUnknown | kDiRateUnknown);
  EXPECT_TRUE(unknown->countUnknown);
  // A count that overflows is unknown, not wrapped; an absurd rate stays in range.
  const std::optional<DigitalInput> huge = ReadDigitalInput("DI 1:1 = 1 cycles = 999999999 rate = 999999999.9999999");
  ASSERT_TRUE(huge);
  EXPECT_TRUE(huge->countUnknown);
  EXPECT_EQ(huge->rate, 999999999LL * 1000000 + 999999);
  // Rejected: card 9, I/O 0, a missing ':' or value, a non-digit card, an empty I/O number.
  for (const char* bad : {"DI 9:1 = 1", "DI 1:0 = 1", "DI 1", "DI x:1 = 1", "DI 1:"})
    EXPECT_FALSE(ReadDigitalInput(bad)) << bad;

  // Four hex digits after "F=" give the word; "F=A3" has only two, so haveWord stays false.
  const std::optional<DigitalOutput> d = ReadDigitalOutput("DO 1:3 F=00A3");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->card, 1);
  EXPECT_EQ(d->io, 3);
  EXPECT_TRUE(d->haveWord);
  EXPECT_EQ(d->word, 0xA3);
  EXPECT_FALSE(ReadDigitalOutput("DO 1:3 F=A3")->haveWord);
}

TEST(DcpValueLines, StatisticsProblemMasks) {
  struct Case {
    std::array<int32_t, 6> now;
    std::optional<uint16_t> r;
  };
  // The baseline has every counter at 10 and 0 seconds; each case compares it with counters 30 s
  // later. A counter that went down (9 here) gives no mask at all.
  const DcpStatistics before{{10, 10, 10, 10, 10, 10}, 0};
  for (const Case& c : {Case{{10, 10, 10, 10, 10, 10}, 1}, Case{{11, 10, 10, 10, 10, 10}, 1},
                        Case{{10, 10, 10, 10, 11, 10}, 2}, Case{{10, 10, 11, 10, 10, 10}, 8},
                        Case{{10, 10, 11, 10, 11, 10}, 12}, Case{{11, 10, 10, 11, 10, 10}, 0},
                        Case{{10, 11, 10, 10, 10, 10}, 0x11}, Case{{11, 11, 10, 10, 10, 10}, 0x21},
                        Case{{10, 9, 99, 10, 10, 10}, std::nullopt}}) {
    DcpStatistics now{c.now, 30};
    EXPECT_EQ(StatisticsProblem(before, now), c.r);
  }
}

TEST(DcpValueLines, PeekRepliesOfTheAddressAskedOnly) {
  uint8_t bytes[16] = {};
  // A line must name exactly the asked address and carry sixteen hex bytes.
  const std::string good = "2003C: 07 76 00 00 00 00 01 23 03 20 03 40 00 00 00 FF";
  ASSERT_TRUE(ReadPeekLine(good, 0x2003C, bytes));
  EXPECT_EQ(bytes[0], 0x07);
  EXPECT_EQ(bytes[9], 0x20);
  EXPECT_EQ(bytes[15], 0xFF);
  uint8_t untouched[16] = {};
  for (const std::string& bad : {std::string("12003C: 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10"),
                                std::string("2003D: 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10"),
                                good.substr(0, good.size() - 1), std::string("2003C:"),
                                std::string("2003C: 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F GG")})
    EXPECT_FALSE(ReadPeekLine(bad, 0x2003C, untouched)) << bad;
  // None of the rejected lines wrote any of their bytes, not even the truncated copy of the good
  // line.
  for (uint8_t b : untouched) EXPECT_EQ(b, 0);
}

// ---- the lines folded into a tree and a compiled system ----

// A unit of a 758 card (two DIs, two DOs) in slot 1, compiled with the host.
const char* const kUnitText =
    "SYSDEF( FORMAT_0 | BYTE_SIZE | LITTLE_ENDIAN )\n"
    "CARDEF( CARD_742 )\n"
    "CRDESN( 7420000000054321 )\n"
    "IO_DEC( UNIT, 0 )\n"
    "CARDEC( CARD_758, v0 )\n";
// The same ESN as CRDESN in kUnitText, so the tree unit and the compiled record match.
const char* const kEsn = "7420000000054321";

class DcpValuesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The problem table is shared state, so each test starts with it empty.
    devicelink::ProblemClearAll();
    // Every test here starts at kTen on the fake clock.
    clock_.SetNow(kTen);
    tree_ = new sysdef::SystemTree;
    sysdef::AddNetwork(*tree_, 1);
    sysdef::NetNode* net = sysdef::AddNetwork(*tree_, 2);
    unit_ = sysdef::AddUnit(*net, 3);
    unit_->esnText = kEsn;
    sysdef::EsnTextToBcd(unit_->esnText, unit_->esn);
    engine_ = std::make_unique<DcpMonitorEngine>(tree_);
    engine_->SetViews(&captured_, &live_);
    engine_->statusRecords = 1;
    engine_->RebuildTrees();
  }
  int Read(int category, const std::string& values) {
    // A single value line behind the unit's prefix, then the total and "ok" that end a listing.
    LinesListing source({std::string("Net 2 Unit 3 ESN=") + kEsn + " " + values, "Total=1", "ok"});
    return engine_->ReadCategoryListing(category, source);
  }
  UnitStatus& Status() { return *engine_->StatusOf(*unit_); }
  // Loads the unit's record and gives the tree unit its card 1 from it.
  sysdef::UnitRecord& LoadModel() {
    EXPECT_EQ(load_.AddUnit("Pump East.tavix", kUnitText), 0);
    load_.model.loadState = sysdef::kLoaded;
    sysdef::UnitRecord& record = load_.model.units.back();
    EXPECT_NE(sysdef::CardNode::FromRecord(*unit_, 1, record, load_.model), nullptr);
    engine_->SetModel(&load_.model);
    return record;
  }
  uint32_t Param(sysdef::UnitRecord& record, int io, const char* name) {
    const sysdef::CardSlot& slot = record.cards[1];
    // io counts from the first I/O of slot 1; at() throws for an index past the record's entries.
    return load_.model.GetParamByName(&record, &record.ioEntries.at(slot.firstIo + static_cast<std::size_t>(io)), name);
  }

  testsupport::FakeClock clock_;
  testsupport::ScopedClock scoped_{clock_};
  sysdef::SystemTree* tree_ = nullptr;
  sysdef::UnitNode* unit_ = nullptr;
  MemoryTreeView captured_, live_;
  std::unique_ptr<DcpMonitorEngine> engine_;
  sysdeftest::Load load_;
};

TEST_F(DcpValuesTest, EachReadingGoesToTheStatusRecordAndItsChangeToTheRecentContacts) {
  // Age 5 at kTen puts the reading at kTen − 5.
  EXPECT_EQ(Read(kDcpRssi, "RSSI = -40:-70 (Age = 5 secs)"), 0);
  EXPECT_EQ(Status().rssi1, -63);
  EXPECT_EQ(Status().rssi2, -70);
  EXPECT_EQ(Status().readingTime, kTen - 5);
  EXPECT_EQ(Read(kDcpTemp, "temperature = -5.5"), 0);
  EXPECT_EQ(Status().temperature, 89);
  EXPECT_EQ(Read(kDcpVbatt, "voltage = 12.345 (Warn) (Age = 1 secs)"), 0);
  EXPECT_EQ(Status().voltage, 12345);
  EXPECT_EQ(Status().batteryState, 3);
  EXPECT_EQ(Read(kDcpDiag, "Ltr 3.1:200 (2.100)"), 0);
  EXPECT_EQ(Status().transmitLevel, 259);
  EXPECT_EQ(Status().latency, (2 << 12) + 100);
  EXPECT_EQ(Read(kDcpArecs, "Arec count = 2"), 0);
  EXPECT_EQ(Status().arecCount, 2);
  EXPECT_EQ(engine_->arecSeen, 1);
  const std::string e = kEsn;
  // Each reading that changed a value adds one line naming the ESN and its kind; diagnostics show
  // as "Inf".
  EXPECT_EQ(engine_->RecentContacts(), e + " Rss\n" + e + " Tmp\n" + e + " Bat\n" + e + " Inf");
  // The reading's time stays put while a later read is within 8 s of it;
  // "(Invalid)" clears it; an unchanged value logs nothing.
  clock_.SetNow(kTen + 6);
  // At kTen + 6, age 4 gives kTen + 2, which is 7 s after kTen − 5. Being within 8 s, readingTime
  // stays and only latestTime moves.
  Read(kDcpRssi, "RSSI = -40:-70 (Age = 4 secs)");
  EXPECT_EQ(Status().readingTime, kTen - 5);
  EXPECT_EQ(Status().latestTime, kTen + 2);
  clock_.SetNow(kTen + 20);
  // At kTen + 20, age 4 gives kTen + 16, 21 s after the old time, so readingTime moves to it.
  Read(kDcpRssi, "RSSI = -40:-70 (Age = 4 secs)");
  EXPECT_EQ(Status().readingTime, kTen + 16);
  Read(kDcpRssi, "RSSI = -40:-70 (Invalid)");
  EXPECT_EQ(Status().readingTime, 0);
  EXPECT_EQ(Status().latestTime, 0);
  // The repeated RSSI values matched the stored ones, so the list is as before.
  EXPECT_EQ(engine_->RecentContacts(), e + " Rss\n" + e + " Tmp\n" + e + " Bat\n" + e + " Inf");
  // Unknown values are stored as none and fail nothing.
  EXPECT_EQ(Read(kDcpTemp, "temperature = unknown"), 0);
  EXPECT_EQ(Status().temperature, 0);
  EXPECT_EQ(Read(kDcpRssi, "RSSI = unknown"), 0);
  // Unknown RSSI is stored as 127 on both sides.
  EXPECT_EQ(Status().rssi1, 127);
}

TEST_F(DcpValuesTest, InputsAndOutputsWriteTheirParametersIntoTheUnitImage) {
  sysdef::UnitRecord& record = LoadModel();
  ASSERT_EQ(unit_->FindCard(1)->IoCount(), 4);
  // "DI 1:2" is I/O number 2, which is the card's Io(1): the numbers in the lines start at 1.
  EXPECT_EQ(Read(kDcpDi, "DI 1:2 = 1 transitions = 5 rate = 0.25"), 0);
  sysdef::TreeIoEntry& in = unit_->FindCard(1)->Io(1);
  EXPECT_EQ(in.flags & sysdef::kNodeLive, sysdef::kNodeLive);
  EXPECT_EQ(engine_->IoStatusOf(in).count, 11);
  EXPECT_EQ(engine_->IoStatusOf(in).period, 8192);
  EXPECT_EQ(Param(record, 1, "count"), 11u);
  EXPECT_EQ(Param(record, 1, "period"), 8192u);
  EXPECT_EQ(Param(record, 1, "value"), 1u);
  EXPECT_EQ(Read(kDcpDo, "DO 1:3 F=0003"), 0);
  // "F=0003" is stored whole as the output word and is also written as desired 1, actual 1 and
  // flags 3 in the image.
  EXPECT_EQ(engine_->IoStatusOf(unit_->FindCard(1)->Io(2)).outputWord, 3);
  EXPECT_EQ(Param(record, 2, "desired"), 1u);
  EXPECT_EQ(Param(record, 2, "actual"), 1u);
  EXPECT_EQ(Param(record, 2, "flags"), 3u);
  EXPECT_EQ(engine_->RecentContacts(), std::string(kEsn) + " Di\n" + kEsn + " Do");
  // A DI line naming a DO, and a DO line naming a DI, change nothing; a DI
  // with nothing known marks its entry's value unknown and writes nothing.
  EXPECT_EQ(Read(kDcpDi, "DI 1:3 = 0 transitions = 9"), 0);
  EXPECT_EQ(Param(record, 2, "flags"), 3u);
  EXPECT_EQ(Read(kDcpDo, "DO 1:1 F=0000"), 0);
  EXPECT_EQ(Param(record, 0, "value"), 0u);
  EXPECT_EQ(Read(kDcpDi, "DI 1:1 = ? transitions = ? rate = ?"), 0);
  EXPECT_EQ(unit_->FindCard(1)->Io(0).flags & 0x2, 0x2u);
  // A DI the card does not have is not created.
  EXPECT_EQ(Read(kDcpDi, "DI 1:9 = 1 transitions = 1"), 0);
  // The I/O count stays 4; no entry is added for I/O 9.
  EXPECT_EQ(unit_->FindCard(1)->IoCount(), 4);
}

TEST_F(DcpValuesTest, AReadingWaitsWhileACommandHoldsTheModel) {
  LoadModel();
  // The test holds modelLock as a command would, so the worker's Read must block on it.
  std::unique_lock<std::mutex> command(engine_->modelLock);
  std::atomic<bool> read{false};
  std::thread worker([&] {
    Read(kDcpDo, "DO 1:3 F=0003");
    read = true;
  });
  // The 100 ms wait only shows that the read did not finish while the lock was held.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(read.load()) << "the reading changed the output word under the command";
  command.unlock();
  worker.join();
  // Once the lock is released, the blocked reading completes and stores its word.
  EXPECT_EQ(engine_->IoStatusOf(unit_->FindCard(1)->Io(2)).outputWord, 3);
}

TEST_F(DcpValuesTest, ARepeatedContactIsLoggedOnlyWhenItsLastTimeIsFiveSecondsOld) {
  engine_->LogRecentContact("A", kContactRssi);
  engine_->LogRecentContact("B", kContactTemp);
  // "B Tmp" repeats every 3 s: its last time was never set, so the first
  // repetition is logged; each later one finds it 3 s old.
  for (int i = 0; i < 4; ++i) {
    clock_.SetNow(kTen + 3 * (i + 1));
    engine_->LogRecentContact("B", kContactTemp);
  }
  EXPECT_EQ(engine_->RecentContacts(), "A Rss\nB Tmp\nB Tmp");
  clock_.SetNow(kTen + 30);
  engine_->LogRecentContact("B", kContactTemp);
  // At kTen + 30 the last "B Tmp" is 18 s old, so this one is logged.
  EXPECT_EQ(engine_->RecentContacts(), "A Rss\nB Tmp\nB Tmp\nB Tmp");
  engine_->LogRecentContact("B", 10);
  engine_->LogRecentContact("B", -1);
  // Twenty BAD contacts overflow the list; only the newest eleven, "9" through "19", remain, which
  // gives ten newlines.
  for (int i = 0; i < 20; ++i) engine_->LogRecentContact(std::to_string(i), kContactBad);
  const std::string text = engine_->RecentContacts();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10);
  EXPECT_EQ(text.substr(0, 6), "9 BAD\n");
  // Logging sets recentContactsChanged for whoever shows the list.
  EXPECT_EQ(engine_->recentContactsChanged.load(), 1);
}

TEST_F(DcpValuesTest, StatisticsTwentyOneSecondsApartStoreTheProblemMask) {
  auto read = [&](const std::string& line) {
    // The unreadable first line is skipped; the statistics line and "ok" follow it.
    LinesListing source({"garbage", line, "ok"});
    return engine_->ReadCategoryListing(kDcpStats, source);
  };
  EXPECT_EQ(read("Stats: 1 1 1 1 1 1 secs = 100"), 0);
  EXPECT_EQ(devicelink::ProblemWord(3), 0u);
  // Only 20 s after the baseline, so nothing is compared and the baseline stays at 100.
  EXPECT_EQ(read("Stats: 1 1 5 1 1 1 secs = 120"), 0);  // 20 s: nothing
  EXPECT_EQ(devicelink::ProblemWord(3), 0u);
  EXPECT_EQ(engine_->previousStatistics.seconds, 100);
  EXPECT_EQ(read("Stats: 1 1 5 1 1 1 secs = 121"), 0);
  // 21 s after the baseline, counter 2 rose from 1 to 5, and mask 8 is stored in problem word 3.
  EXPECT_EQ(devicelink::ProblemWord(3), 8u);
  // A counter that went down changes no problem but becomes the baseline.
  EXPECT_EQ(read("Stats: 1 1 2 1 9 1 secs = 150"), 0);
  EXPECT_EQ(devicelink::ProblemWord(3), 8u);
  EXPECT_EQ(engine_->previousStatistics.counters[2], 2);
  // 21 s after the new baseline at 150, counter 4 rose from 9 to 10, and mask 2 replaces 8.
  EXPECT_EQ(read("Stats: 1 1 2 1 10 1 secs = 171"), 0);
  EXPECT_EQ(devicelink::ProblemWord(3), 2u);
  // Without "secs =" the clock gives the time; a line that never scans
  // ends in the time-out, not a hang.
  EXPECT_EQ(read("1 2 3 4 5 6"), 0);
  EXPECT_EQ(engine_->statistics.seconds, kTen);
  LinesListing nothing({"Stats: ? ? ? ? ? ?"});
  // The line has no "ok", so the read ends in the time-out and reports kReadFailed.
  EXPECT_EQ(engine_->ReadCategoryListing(kDcpStats, nothing) & kReadFailed, kReadFailed);
}

// ---- over the wire ----

class DcpValuesLinkTest : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    // Short real poll slices keep the link waits brief while the fake clock gives the time.
    clock_.SetRealPollSlice(5);
    clock_.SetNow(kTen);
    host_.Attach(unit_);
    Open(unit_, devicelink::DeviceType::HostV3);
    // Monitor mode is switched off again in TearDown, so later tests see the default.
    LinkMonitorMode() = true;
  }
  void TearDown() override {
    LinkMonitorMode() = false;
    LinkTest::TearDown();
  }
  testsupport::FakeClock clock_;
  testsupport::ScopedClock scoped_{clock_};
  testsupport::SimHostV3Monitor host_;
  testsupport::SimUnit unit_{testsupport::HostRules()};
};

TEST_F(DcpValuesLinkTest, OneRoundOfValueListingsFromTheHost) {
  auto* tree = new sysdef::SystemTree;
  sysdef::AddNetwork(*tree, 1);
  sysdef::NetNode* net = sysdef::AddNetwork(*tree, 2);
  sysdef::UnitNode* u = sysdef::AddUnit(*net, 4);
  u->esnText = "0002000000000004";
  MemoryTreeView captured, live;
  DcpMonitorEngine e(tree);
  e.SetViews(&captured, &live);
  e.statusRecords = 1;
  e.RebuildTrees();
  const std::string unitLine = "Net 2 Unit 4 ESN=0002000000000004 ";
  host_.SetListing("show rssi", unitLine + "RSSI = -71:-80 (Age = 3 secs)\r\n");
  host_.SetListing("show vbatt", unitLine + "voltage = 12 (OK) (Age = 3 secs)\r\n");
  host_.SetListing("show temp", unitLine + "temperature = 21.5 (Age = 3 secs)\r\n");
  host_.SetReply("show stats", "Stats: 4 0 0 0 0 0 secs = 50\r\nok\r\n");
  for (int c : {kDcpRssi, kDcpVbatt, kDcpTemp}) EXPECT_EQ(e.ReadCategory(c), 0) << c;
  const UnitStatus& s = *e.StatusOf(*u);
  EXPECT_EQ(s.rssi1, -71);
  EXPECT_EQ(s.rssi2, -80);
  EXPECT_EQ(s.voltage, 120);
  EXPECT_EQ(s.batteryState, 4);
  // 21.5 degrees gives 2 × 21.5 + 100 = 143.
  EXPECT_EQ(s.temperature, 143);
  EXPECT_EQ(s.readingTime, kTen - 3);
  // Statistics are read only from a host that has them, in a control mode
  // that has them.
  EXPECT_EQ(e.ReadCategory(kDcpStats), 0);
  // With the default host and control mode, statistics are not read and firstStatistics stays 1.
  EXPECT_EQ(e.firstStatistics, 1);
  e.hostStatistics = true;
  e.controlMode = 2;
  EXPECT_EQ(e.ReadCategory(kDcpStats), 0);
  // Once the host has statistics and the control mode is 2, the read happens and clears
  // firstStatistics.
  EXPECT_EQ(e.firstStatistics, 0);
  EXPECT_EQ(e.statistics.counters[0], 4);
  EXPECT_EQ(e.failed.load(), 0);
}

TEST_F(DcpValuesLinkTest, AUnitsMemoryIsReadOnlyBehindItsOwnEsn) {
  auto* tree = new sysdef::SystemTree;
  sysdef::NetNode* net = sysdef::AddNetwork(*tree, 2);
  sysdef::UnitNode* u = sysdef::AddUnit(*net, 4);
  u->esnText = "0776000000000123";
  sysdef::EsnTextToBcd(u->esnText, u->esn);
  DcpMonitorEngine e(tree);
  // The units listing gives the image base.
  LinesListing units({"Net 2 Unit 4 FW=3.35 state=129 im=00:02003C ESN=0776000000000123", "Total=1", "ok"});
  e.ReadCategoryListing(kDcpUnits, units);
  ASSERT_EQ(e.Facts(*u).imageBase, 0x2003Cu);
  // The bytes at the image base hold the unit's ESN in BCD, which the engine checks before
  // trusting the image.
  host_.SetMemory(0x2003C, {0x07, 0x76, 0, 0, 0, 0, 0x01, 0x23});
  host_.SetMemory(0x2003C + 56, {3, 0x20, 3, 0x40});
  EXPECT_EQ(e.PeekUnitMemory(*u, 56), 0);
  EXPECT_EQ(e.peekBuffer[1], 0x20);
  EXPECT_EQ(e.peekBuffer[3], 0x40);
  // Two peeks: one at the base to check the ESN, one at base + 56 for the data.
  EXPECT_EQ(host_.Peeks(), 2);
  // The image checked once is not checked again.
  EXPECT_EQ(e.PeekUnitMemory(*u, 586), 0);
  EXPECT_EQ(host_.Peeks(), 3);
  EXPECT_EQ(unit_.CountCommand("peek 2:116"), 1);  // 0x2003C + 56
  // Another unit's image, or a wrong base: 3, and the image is checked again.
  sysdef::UnitNode* other = sysdef::AddUnit(*net, 5);
  other->esnText = "0776000000000999";
  sysdef::EsnTextToBcd(other->esnText, other->esn);
  e.Facts(*other).imageBase = 0x2003C;
  // The base holds u's ESN, so the check fails and 3 is returned after one peek, with no data
  // peek.
  EXPECT_EQ(e.PeekUnitMemory(*other, 56), 3);
  EXPECT_EQ(e.PeekUnitMemory(*other, 56), 3);
  EXPECT_EQ(host_.Peeks(), 5);
  // The failed check on the other unit means u's image is checked again, so this call costs two
  // peeks (5 → 7).
  EXPECT_EQ(e.PeekUnitMemory(*u, 56), 0);
  EXPECT_EQ(host_.Peeks(), 7);
}

}  // namespace
}  // namespace monitor
