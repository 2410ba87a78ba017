// Checking the base and programming route files into it: a base radio on
// the line, and a Host v3 relaying through the DCP engine, each a simulated
// unit on a real pseudo-terminal, on a fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "devicelink/link/connection.h"
#include "devicelink/shared/network_cycle.h"
#include "devicelink/shared/problem_table.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "platform/files.h"
#include "route/base_programmer.h"
#include "route/base_replies.h"
#include "route/route_compile_file.h"
#include "route/route_compiler.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_base_radio.h"
#include "tests/support/simunit/sim_host_v3_base.h"
#include "tests/support/temp_folder.h"

namespace routetest {
namespace {

using route::BaseProgrammer;
using route::BaseTarget;
using route::CheckMode;

// The route commands through the DCP engine, as the dialog wires them, with
// the clock read around each so the pauses can be seen.
class EngineCommands : public route::RouteCommandSink {
public:
  // Times each relayed command on the fake clock: the ticks spent inside SendTextTask are the
  // pause it honoured. The programming run compares them per word: 500 for clear units, 250 for
  // cycle and 200 for the rest.
  void SendText(const std::string& word, const std::string& argument, uint32_t pauseMs) override {
    const uint32_t before = platform::GetClock().TickCount();
    engine_.SendTextTask(monitor::BaseTargetCode, word, argument, pauseMs);
    waits.push_back({word, platform::GetClock().TickCount() - before});
  }
  std::vector<std::pair<std::string, uint32_t>> waits;

private:
  monitor::DcpMonitorEngine engine_;
};

class Progress : public route::RouteProgress {
public:
  // Stamps every status with the tick it appeared at, so the time between two phases can be
  // measured.
  void Status(const std::string& text) override { statuses.push_back({text, platform::GetClock().TickCount()}); }
  void Range(int) override {}
  void Step() override {}
  // Returns the tick of the first status equal to text, or 0 when none matched, which is why
  // callers only check for a non-zero tick.
  uint32_t At(const std::string& text) const {
    for (const auto& [s, tick] : statuses)
      if (s == text) return tick;
    return 0;
  }
  std::vector<std::pair<std::string, uint32_t>> statuses;
};

class BaseLinkTest : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    clock_.SetRealPollSlice(100);
    devicelink::ProblemClearAll();
    // Both problem bits start set so each run shows which ones it clears: success clears both,
    // while a failure leaves bit (1,1) set and bit (1,0) cleared.
    devicelink::ProblemSet(1, 0, 1);
    devicelink::ProblemSet(1, 1, 1);
  }
  void TearDown() override {
    devicelink::ProblemClearAll();
    LinkTest::TearDown();
  }
  // The route file of a layout compiled for a base version.
  std::string Compiled(const std::string& layoutName, int baseVersion = 572) {
    // Copies the named data layout to a fixed name in the temp folder and compiles it for the
    // given base version, expecting no compiler error. The compiler's line count is kept in
    // lines_, and the returned path is the compiled route file, not the layout.
    const std::string layout = folder_.File("Riverside_route.txt");
    std::filesystem::copy_file(std::string(ROUTE_TEST_DATA) + "/layouts/" + layoutName, layout,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(route::CompileRouteFile(layout, baseVersion));
    EXPECT_EQ(route::TheRouteCompiler().RouteErrorText, "");
    lines_ = route::TheRouteCompiler().RouteLinesWritten;
    return route::RouteFilePath(layout);
  }
  std::string RouteFile(const std::string& text) {
    const std::string path = folder_.File("Hand_route.rte");
    EXPECT_TRUE(platform::WriteFileAtomic(path, text));
    // A hand-written file's line count is its number of newlines, the total ProgramRouteData is
    // handed.
    lines_ = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    return path;
  }
  // Drops the empty entries from a command log, such as the bare CR that opens each run, so only
  // real words are compared.
  static std::vector<std::string> NonEmpty(const std::vector<std::string>& commands) {
    std::vector<std::string> out;
    for (const std::string& c : commands)
      if (!c.empty()) out.push_back(c);
    return out;
  }

  // clock_ is declared before scoped_, which takes it by reference, so it is built first and
  // destroyed last.
  testsupport::FakeClock clock_;
  testsupport::ScopedClock scoped_{clock_};
  testsupport::TempFolder folder_;
  // Line count of the last route file made by Compiled or RouteFile, passed to ProgramRouteData as
  // the total.
  int lines_ = 0;
};

// ---- a base radio on the line ----

class DirectBaseTest : public BaseLinkTest {
protected:
  void Open(testsupport::SimUnit& unit) { LinkTest::Open(unit, devicelink::DeviceType::Radio); }
  // Sets the base version directly instead of reading it through CheckBase; 572 is what firmware
  // 2.60 gives, 2 × 256 + 60.
  BaseProgrammer Programmer(int version = 572) {
    BaseProgrammer p(BaseTarget{});
    p.SetBaseVersion(version);
    return p;
  }
};

TEST_F(DirectBaseTest, ProgrammingSendsTheResetsAndEveryLineThenClearsTheProblemBits) {
  testsupport::SimUnit unit(testsupport::SimDialect::Radio().With(testsupport::BaseRadioRules()));
  Open(unit);
  const std::string file = Compiled("nine_units.txt");
  BaseProgrammer p = Programmer();
  const route::ProgramOutcome out = p.ProgramRouteData(file, lines_);
  EXPECT_TRUE(out.success);
  EXPECT_EQ(out.text, "Route data programmed successfully");
  // The expected order is a seven-command preamble, the file's add and route lines, cycle and show
  // cfg, and then a closing reset sequence.
  std::vector<std::string> expected = {"unsol 0", "clear units", "reset",       "reset",
                                       "unsol 0", "debug 0",     "timestamp 0"};
  // For unit i the compiled layout routes unit 4 + 4i, so i = 1 gives route unit 8 0 and i = 9
  // gives route unit 40 0.
  for (int i = 1; i <= 9; ++i) {
    expected.push_back("add unit " + std::to_string(i) + " 7420");
    expected.push_back("route unit " + std::to_string(4 + 4 * i) + " 0");
  }
  expected.push_back("cycle 4");
  expected.push_back("show cfg");
  for (const char* c : {"reset", "reset", "unsol 0", "debug 0", "timestamp 0"}) expected.push_back(c);
  EXPECT_EQ(NonEmpty(unit.Commands()), expected);
  // A base command carries its own CR: the base sees it followed by two.
  const std::string received = unit.Received();
  for (const char* c : {"clear units\r\r", "unsol 0\r\r", "add unit 1 7420\r\r", "cycle 4\r\r"})
    EXPECT_NE(received.find(c), std::string::npos) << c;
  EXPECT_EQ(received.find('\r'), 0u) << "the run starts with a CR";
  EXPECT_EQ(devicelink::ProblemTest(1, 0), 0);
  EXPECT_EQ(devicelink::ProblemTest(1, 1), 0);
  // A successful direct run leaves the dialog open.
  EXPECT_FALSE(out.closeDialog);
}

TEST_F(DirectBaseTest, AFailedLineEndsTheRunWithItsTextReleasesTheLinkAndSetsTheProblemBit) {
  struct Case {
    const char* file;
    const char* rule;  // a base rule answered with nothing ("" none)
    const char* reply;
    std::string text;
  };
  // Each case pairs a file with a base rule whose matching commands go unanswered, and the exact
  // text the run must end with. The last two silence commands of the preamble, so the file is
  // never reached and the run ends as lost comms.
  const Case cases[] = {
      {"add unit 1 7420\r\n\r\ncycle 8\r\n", "", "", "Unknown cmd "},
      {"add unit 1 7420\r\n", "add unit ", "", "\r\nFailed to add unit 1 7420\n"},
      {"route unit 300 0\r\n", "", "", "\r\nCould not route unit 300 0\n"},
      {"route unit 9 0\r\n", "route unit ", "", "\r\nFailed to route unit 9 0\n"},
      {"wakeup 12\r\n", "wakeup ", "Unit not routed\r\n", "\r\nCould not wakeup 12\n"},
      {"cycle 8\r\n", "cycle ", "", "\r\nProblem setting cycle 8\n"},
      {"cycle 8\r\n", "clear units", "", "Lost comms with base"},
      {"cycle 8\r\n", "reset", "", "Lost comms with base"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testsupport::RuleTable rules = testsupport::BaseRadioRules();
    // An empty rule keeps the standard base rules; otherwise a prefix rule with an empty reply is
    // added for that command.
    if (*c.rule) rules.Add({c.rule, c.reply, testsupport::SimRule::Match::Prefix, nullptr, -1});
    testsupport::SimUnit unit(testsupport::SimDialect::Radio().With(rules));
    Open(unit);
    // Bit (1,1) is cleared first so the failure can be seen setting it again.
    devicelink::ProblemSet(1, 1, 0);
    BaseProgrammer p = Programmer();
    const route::ProgramOutcome out = p.ProgramRouteData(RouteFile(c.file), lines_);
    EXPECT_FALSE(out.success);
    EXPECT_EQ(out.text, c.text);
    EXPECT_TRUE(out.closeDialog);
    EXPECT_FALSE(devicelink::CommsPortIsOpen());
    EXPECT_EQ(devicelink::ProblemTest(1, 1), 1);
    EXPECT_EQ(devicelink::ProblemTest(1, 0), 0);
    // No line after the failed one went out.
    EXPECT_EQ(unit.CountCommand("show cfg"), 0);
  }
}

TEST_F(DirectBaseTest, DuLinesArePassedOverForBasesOfMajorTwoAndThreeAndSentFromFour) {
  // Versions are major × 256 + minor: 0x23C is 2.60 (572) and 0x301 is major 3, and both pass the
  // line over; 0x401 and 0x901 send it.
  for (const auto& [version, sent] : {std::pair{0x23C, false}, {0x301, false}, {0x401, true}, {0x901, true}}) {
    SCOPED_TRACE(version);
    testsupport::SimUnit unit(testsupport::SimDialect::Radio().With(testsupport::BaseRadioRules()));
    Open(unit);
    BaseProgrammer p = Programmer(version);
    // The unit-255 line is the one gated by version; the unit-7 line goes out at every version.
    const route::ProgramOutcome out = p.ProgramRouteData(RouteFile("route unit 255 3\r\nroute unit 7 0\r\n"), lines_);
    EXPECT_TRUE(out.success) << out.text;
    EXPECT_EQ(unit.CountCommand("route unit 255 3"), sent ? 1 : 0);
    EXPECT_EQ(unit.CountCommand("route unit 7 0"), 1);
    // A line that was passed over also leaves its parent slot at -1, so the stored table matches
    // what the base was sent.
    EXPECT_EQ(p.ParentTable()[255], sent ? 3 : -1);
    EXPECT_EQ(p.ParentTable()[7], 0);
  }
}

TEST_F(DirectBaseTest, ARouteLineBeyondTheTableIsRefusedBeforeItsParentIsStored) {
  BaseProgrammer p = Programmer(0x401);
  // Each text is refused with -2: units from 256 up lie past index 255, 65791 must not wrap to
  // 255, and a non-number or an empty line fails too. None of them leaves a parent in the table.
  for (const char* line : {"300 5", "256 5", "65791 5", "x 5", ""}) EXPECT_EQ(p.SendRouteUnit(line, true), -2) << line;
  for (int parent : p.ParentTable()) EXPECT_EQ(parent, -1);
}

// ---- through a Host v3 ----

class HostBaseTest : public BaseLinkTest {
protected:
  void SetUp() override {
    BaseLinkTest::SetUp();
    host_.Attach(unit_);
    base_.Attach(unit_);
    LinkTest::Open(unit_, devicelink::DeviceType::HostV3);
    // Marks the target as a Host v3 with the version text and firmware number the check reads, and
    // wires the command sink and progress the programmer reports through.
    target_.hostV3 = true;
    target_.hostVersionText = "v3.22.4";
    target_.hostFirmwareNumber = 204058;
    target_.commands = &commands_;
    target_.progress = &progress_;
    // A reconnect succeeds only while the port is still open, so a released link stays lost.
    target_.reconnect = [] { return devicelink::CommsPortIsOpen(); };
  }

  // The host and base first: the unit, whose thread answers by their rules,
  // stops before they go.
  testsupport::SimHostV3Monitor host_;
  testsupport::SimHostV3Base base_{host_};
  testsupport::SimUnit unit_{testsupport::HostRules()};
  EngineCommands commands_;
  Progress progress_;
  BaseTarget target_;
};

TEST_F(HostBaseTest, TheCheckReadsTheBaseAndItsCycleAndSetsTheUnsolicitedModeByHostFirmware) {
  struct Case {
    uint32_t firmware;
    const char* unsol;
  };
  // Firmware 204058 gets unsolicited mode 2 and 204057 gets mode 0, the two sides of the check's
  // firmware rule.
  for (const Case& c : {Case{204058, "host unsol = 2"}, Case{204057, "host unsol = 0"}}) {
    host_.SetCycle(2);
    // The base is set up as unit 3 with firmware 2.60 behind another unit's line, and the check
    // must still pick unit 3.
    base_.SetLeadingUnitLines("Net   1 Unit 9 ESN=7420000000000009 FW=1.01 state=77\r\n");
    base_.SetBase("2.60", 3, 129);
    target_.hostFirmwareNumber = c.firmware;
    BaseProgrammer p(target_);
    const route::CheckResult r = p.CheckBase(CheckMode::Full);
    EXPECT_EQ(r.value, 572);
    EXPECT_EQ(r.warning, "");
    EXPECT_EQ(p.BaseUnit(), 3);
    // The host cycle set before the check reads back through the shared NetworkCycle as 8.
    EXPECT_EQ(devicelink::NetworkCycle().load(), 8);
    // The unsol command may still be in flight, so it is waited for; by then the unit command must
    // already have arrived, hence its timeout of 0.
    ASSERT_TRUE(unit_.WaitForCommand(c.unsol, 2000));
    EXPECT_TRUE(unit_.WaitForCommand("unit 3", 0));
  }
}

TEST_F(HostBaseTest, TheCheckFailsForAnOldOrMissingBaseAndForDamagedReplies) {
  struct Case {
    const char* firmware;
    std::vector<std::string> states;
    std::string units;  // the whole "show units" reply, "" built
    std::string warning;
  };
  // 2.56 is below the 2.57 minimum. State 0100 or a firmware without a minor means no base. A
  // units reply the check cannot accept, or a state line without a word, ends as a lost
  // connection, while 230 zeros still parse.
  const Case cases[] = {
      {"2.56", {"0000 0,"}, "", "You need to upgrade Base to at least v2.57\nbefore you can program route table via host."},
      {"2.60", {"0100 0,"}, "", "Base is not detected at the moment."},
      {"2", {"0000 0,"}, "", "Base is not detected at the moment."},
      {"2.60", {"0000 0,"}, "Net   1 Unit 1 FW=2.60 state=3\r\n", "Connection lost"},
      {"2.60", {"no dot here"}, "", "Connection lost"},
      {"2.60", {std::string(230, '0')}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firmware + std::string(" ") + c.states[0]);
    base_.SetBase(c.firmware);
    base_.SetStates(c.states);
    base_.SetUnitsReply(c.units);
    const uint32_t start = clock_.TickCount();
    BaseProgrammer p(target_);
    const route::CheckResult r = p.CheckBase(CheckMode::Full);
    if (c.warning.empty()) {
      // An over-long state line still reads as a state word.
      EXPECT_EQ(r.value, 572);
      continue;
    }
    EXPECT_EQ(r.value, 0);
    EXPECT_EQ(r.warning, c.warning);
    // No wait past the check's own time-outs.
    EXPECT_LT(clock_.TickCount() - start, 15000u);
    if (c.states[0] == "0100 0,") {
      // A base reported absent is waited on for at least ten seconds before the check gives up.
      EXPECT_GE(clock_.TickCount() - start, 10000u);
    }
  }
}

TEST_F(HostBaseTest, TheWaitOnlyCheckGivesUpOnAPendingCountThatNeverEnds) {
  // Pending counts falling 5, 4, 0 end the wait with -1 after exactly three state reads.
  base_.SetStates({"0000 5,", "0000 4,", "0000 0,"});
  BaseProgrammer p(target_);
  EXPECT_EQ(p.CheckBase(CheckMode::WaitOnly).value, -1);
  EXPECT_EQ(base_.StatesRead(), 3);

  // A count stuck at 7 times out between 60 and 65 seconds on the fake clock and is reported as a
  // lost connection.
  base_.SetStates({"0000 7,"});
  const uint32_t start = clock_.TickCount();
  const route::CheckResult r = p.CheckBase(CheckMode::WaitOnly);
  EXPECT_EQ(r.value, 0);
  EXPECT_EQ(r.warning, "Connection lost");
  EXPECT_GE(clock_.TickCount() - start, 60000u);
  EXPECT_LT(clock_.TickCount() - start, 65000u);
}

TEST_F(HostBaseTest, ProgrammingRelaysEveryLineAsATextTaskAndVerifiesTheTable) {
  struct Case {
    const char* name;
    int rogue;
    int dropped;
    bool success;
    std::string text;
  };
  // A rogue unit on the base still succeeds but asks for the host capture to be updated; a unit
  // the base dropped fails the verification.
  const Case cases[] = {
      {"matched", 0, 0, true, "Route data programmed successfully"},
      {"rogue", 99, 0, true,
       "Route data programmed successfully\n\nHOWEVER the Host capture needs to be updated\nbecause it has unrouted "
       "units!"},
      {"missing", 0, 28, false, "Failed to program Route Table properly!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::SimHostV3Monitor host;
    testsupport::SimHostV3Base base(host);
    testsupport::SimUnit unit(testsupport::HostRules());
    host.Attach(unit);
    base.Attach(unit);
    // Unit 99 is one the layout never routes; 28 is the unit the layout does route, which the base
    // then drops.
    if (c.rogue) base.AddRogue(c.rogue);
    if (c.dropped) base.Drop(c.dropped);
    // Checked, ready, two pending, reset: loading with its lines, ready.
    base.SetStates({"0000 0,", "0000 0,", "0000 2,", "0000 0,", "0200 0,", "0000 0,"});
    base.SetLoadingLines("RX 72. unit 1\r\nRX 25. unit 2\r\nLoaded\r\n");
    LinkTest::Open(unit, devicelink::DeviceType::HostV3);
    EngineCommands commands;
    Progress progress;
    target_.commands = &commands;
    target_.progress = &progress;
    BaseProgrammer p(target_);
    // CheckBase runs before programming, as the dialog runs it.
    ASSERT_EQ(p.CheckBase(CheckMode::Full).value, 572);
    const route::ProgramOutcome out = p.ProgramRouteData(Compiled("comments_and_wakeup.txt"), lines_);
    EXPECT_EQ(out.success, c.success);
    EXPECT_EQ(out.text, c.text);
    EXPECT_FALSE(out.closeDialog);
    EXPECT_EQ(devicelink::ProblemTest(1, 1), c.success ? 0 : 1);

    const auto tasks = base.TextTasks();
    std::vector<std::string> seen;
    for (const auto& t : tasks) {
      EXPECT_EQ(t.target, monitor::BaseTargetCode);
      seen.push_back(t.word + "|" + t.argument);
    }
    // Exactly these five tasks reach the base, in this order, each one aimed at the base target.
    EXPECT_EQ(seen, (std::vector<std::string>{"clear units|", "add unit|6 7420", "route unit|28 0", "wakeup|28",
                                              "cycle|8"}));
    for (const auto& [word, waited] : commands.waits)
      EXPECT_EQ(waited, word == "clear units" ? 500u : word == "cycle" ? 250u : 200u) << word;
    // The run's last command may still be on its way to the unit.
    ASSERT_TRUE(unit.WaitForCommand(c.success ? "base poll 2" : "base poll 3", 2000));
    // Around the run the host sends base poll 12 twice, reset now once and host comms = 1 twice.
    // Base poll 3 goes out once in every case, and base poll 2 only after success.
    EXPECT_EQ(unit.CountCommand("base poll 12"), 2);
    EXPECT_EQ(unit.CountCommand("reset now"), 1);
    EXPECT_EQ(unit.CountCommand("host comms = 1"), 2);
    EXPECT_EQ(unit.CountCommand("base poll 3"), 1);
    EXPECT_EQ(unit.CountCommand("base poll 2"), c.success ? 1 : 0);
    ASSERT_NE(progress.At("Loading Route"), 0u);
    // Closes the port opened for this case before the next case opens a fresh unit.
    devicelink::CommsClosePort();
  }
}

TEST_F(HostBaseTest, AfterResetNowTheWaitFollowsTheHostVersionByValue) {
  for (const auto& [version, seconds] :
       {std::pair{"v3.22.4", 6u}, {"3.22", 6u}, {"v3.100", 6u}, {"v10.1", 6u}, {"v3.21.9", 2u}, {"v3.3", 2u}}) {
    SCOPED_TRACE(version);
    target_.hostVersionText = version;
    base_.SetStates({"0000 0,"});
    Progress progress;
    target_.progress = &progress;
    BaseProgrammer p(target_);
    EXPECT_EQ(p.VerifyRouteTable(), 1);
    // The wait is the gap between the Resetting Host and Waiting for Base statuses, with one extra
    // second of slack allowed.
    const uint32_t waited = progress.At("Waiting for Base") - progress.At("Resetting Host");
    EXPECT_GE(waited, seconds * 1000);
    EXPECT_LT(waited, seconds * 1000 + 1000);
  }
}

TEST_F(HostBaseTest, ABaseThatStopsAnsweringEndsAsLostCommsWithTheLinkReleased) {
  base_.SetStates({"0000 0,"});
  BaseProgrammer p(target_);
  ASSERT_EQ(p.CheckBase(CheckMode::Full).value, 572);
  // The simulated line goes dead once show cfg is sent, so the programmer meets silence and must
  // end the run with the port released.
  unit_.DropLineOn("show cfg");
  const route::ProgramOutcome out = p.ProgramRouteData(RouteFile("add unit 1 7420\r\n"), lines_);
  EXPECT_FALSE(out.success);
  EXPECT_EQ(out.text, "Lost comms with base");
  EXPECT_TRUE(out.closeDialog);
  EXPECT_FALSE(devicelink::CommsPortIsOpen());
  EXPECT_EQ(devicelink::ProblemTest(1, 1), 1);
}

TEST_F(HostBaseTest, GarbageFromTheHostIsALostLinkWithinTheTimeOuts) {
  // Every reply turns to garbage; the check must give up as a lost link within 15 seconds rather
  // than keep waiting on unreadable text.
  unit_.SetGarbage(true);
  const uint32_t start = clock_.TickCount();
  BaseProgrammer p(target_);
  const route::CheckResult r = p.CheckBase(CheckMode::Full);
  EXPECT_EQ(r.value, 0);
  EXPECT_EQ(r.warning, "Connection lost");
  EXPECT_LT(clock_.TickCount() - start, 15000u);
}

// ---- the reply readers ----

TEST(BaseReplies, FieldsAreReadOnlyWhenTheyAreWhole) {
  // The state word is the hex after "check.", cut to four digits, so fffff reads as 0xFFFF; no dot
  // or no hex gives nothing.
  EXPECT_EQ(route::BaseStateWord("Host cfg: base check.0201 3, ok"), 0x201u);
  EXPECT_EQ(route::BaseStateWord("check.fffff"), 0xFFFFu);
  EXPECT_EQ(route::BaseStateWord("check ok"), std::nullopt);
  EXPECT_EQ(route::BaseStateWord("check.zz"), std::nullopt);
  // A count of 12 is read, but 1234 and a count without its trailing comma are refused.
  EXPECT_EQ(route::PendingCount("check.0000 12, ok"), 12);
  EXPECT_EQ(route::PendingCount("check.0000 1234, ok"), std::nullopt);
  EXPECT_EQ(route::PendingCount("check.0000 12 ok"), std::nullopt);

  const auto base = route::ReadBaseUnitLine("Net   1 Unit 4 ESN=1 FW=2.57 state=129");
  ASSERT_TRUE(base);
  EXPECT_EQ(base->unit, 4);
  // The firmware version is major × 256 + minor, so 2.57 gives 569. A firmware without a minor, or
  // with three minor digits, reads as 0, and a line without state= is not taken as the base line.
  EXPECT_EQ(base->version, 569);
  EXPECT_EQ(route::ReadBaseUnitLine("Net   1 Unit 4 FW=2 state=129")->version, 0);
  EXPECT_EQ(route::ReadBaseUnitLine("Net   1 Unit 4 FW=2.999 state=129")->version, 0);
  EXPECT_EQ(route::ReadBaseUnitLine("Net   1 Unit 4 FW=2.60"), std::nullopt);
  // The cycle must be a number that fits; an empty or 200-digit value gives nothing.
  EXPECT_EQ(route::ReportedCycle("Net 1 Unit 1 has cycle 16"), 16);
  EXPECT_EQ(route::ReportedCycle("Net 1 Unit 1 has cycle "), std::nullopt);
  EXPECT_EQ(route::ReportedCycle("has cycle " + std::string(200, '9')), std::nullopt);

  // Parent 0 in a routed line reads as 256 and a missing parent reads as -1. A line without routed
  // reads parent 0, a line without Unit takes 256 as its unit, and a line ending after its unit
  // gives nothing.
  EXPECT_EQ(route::ReadRoutedUnitLine("Net   2 Unit 14 routed via 0")->parent, 256);
  EXPECT_EQ(route::ReadRoutedUnitLine("Net   2 Unit 14 routed via 3")->parent, 3);
  EXPECT_EQ(route::ReadRoutedUnitLine("Net   2 Unit 14 routed via ")->parent, -1);
  EXPECT_EQ(route::ReadRoutedUnitLine("Net   2 Unit 0 via 5")->parent, 0);
  EXPECT_EQ(route::ReadRoutedUnitLine("Net   2 rogue")->unit, 256);
  EXPECT_EQ(route::ReadRoutedUnitLine("Net   1 Unit 2"), std::nullopt);
}

}  // namespace
}  // namespace routetest
