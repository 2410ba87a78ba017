// Setting a unit's clock: the replies, the comparison in and out of summer
// time, the commands, and the dialog against a simulated host and Kestrum
// unit on a pseudo-terminal with the PC's clock injected.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_state.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_unit.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"
#include "unitsetup/connect/clock_sync.h"
#include "unitsetup/connect/sync_time_dlg.h"

namespace unitsetup {
namespace {

// This is a POSIX TZ rule with a summer-time period; the tests check through asStandardTime that
// the July instant below falls in it and the January one does not.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr std::time_t kWinterNoonUtc = 1767268800;  // 2026-01-01 12:00:00 UTC
constexpr std::time_t kSummerNoonUtc = 1782907200;  // 2026-07-01 12:00:00 UTC

// Host units answer "Date=YYYY/MM/DD" and "Time=HH:MM:SS", Kestrum units "time = HH:MM:SS" and
// "date = DD/MM/YYYY", so 02/03/2026 gives month 3. Each parser rejects the other field's line,
// and one UnitClock gathers fields from several lines.
TEST(ClockSync, UnitReplies) {
  UnitClock c;
  ASSERT_TRUE(ParseHostDateLine("Date=2026/12/13", c));
  EXPECT_EQ(c.year, 2026);
  EXPECT_EQ(c.day, 13);
  ASSERT_TRUE(ParseHostTimeLine("Time=10:20:30", c));
  EXPECT_EQ(c.minute, 20);
  EXPECT_FALSE(ParseHostTimeLine("Date=2026/12/13", c));
  EXPECT_FALSE(ParseHostDateLine("Time=10:20:30", c));
  ASSERT_TRUE(ParseKestrumTimeLine("time = 07:08:09", c));
  EXPECT_EQ(c.second, 9);
  ASSERT_TRUE(ParseKestrumDateLine("date = 02/03/2026", c));
  EXPECT_EQ(c.month, 3);
  EXPECT_FALSE(ParseKestrumDateLine("time = 07:08:09", c));
}

// Hosts get unpadded day:month:year, while Kestrum units get zero-padded fields and a two-digit
// year. From v1.85 the time goes first with 00 seconds, then the date, then the time again with
// the real seconds.
TEST(ClockSync, CommandsByUnitVersionAndSeconds) {
  std::tm pc{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 are 2026 and December, which the
  // commands show as 12.
  pc.tm_year = 126, pc.tm_mon = 11, pc.tm_mday = 3, pc.tm_hour = 9, pc.tm_min = 5, pc.tm_sec = 42;
  using V = std::vector<std::string>;
  EXPECT_EQ(ClockSetCommands(false, "v1.84", 0x015400, pc), (V{"time = 9:05", "date = 3:12:2026"}));
  EXPECT_EQ(ClockSetCommands(false, "v1.85", 0x015500, pc),
            (V{"time = 9:05:00", "date = 3:12:2026", "time = 9:05:42"}));
  EXPECT_EQ(ClockSetCommands(true, "K2.04", 0x020400, pc),
            (V{"set time 09:05:00", "set date 03/12/26", "set time 09:05:42"}));
  // With the seconds at 0 the version code decides: one byte per version part, so 0x031D15 pairs
  // with v3.29.21 and sends two commands, while v3.29.22 sends a third with the seconds one past
  // the PC's.
  pc.tm_sec = 0;
  EXPECT_EQ(ClockSetCommands(false, "v3.29.21", 0x031D15, pc), (V{"time = 9:05:00", "date = 3:12:2026"}));
  EXPECT_EQ(ClockSetCommands(false, "v3.29.22", 0x031D16, pc),
            (V{"time = 9:05:00", "date = 3:12:2026", "time = 9:05:01"}));
}

// TZ is removed in TearDown, so a zone set by one test never carries into the next.
class ClockZone : public ::testing::Test {
protected:
  void SetZone(const char* zone) { setenv("TZ", zone, 1); }
  void TearDown() override { unsetenv("TZ"); }
};

// The PC's 14:00 CEST is compared as 13:00 standard time, so the unit's 12:57:00 gives -180: a
// difference is the unit's reading less the PC's. In winter, noon UTC is 13:00 CET, and 13:01:30
// gives +90.
TEST_F(ClockZone, SummerTimeIsComparedAsStandardTime) {
  SetZone(kCentralEurope);
  // 14:00 CEST; a unit on standard time three minutes slow reads 12:57.
  const ClockComparison summer = CompareClocks({2026, 7, 1, 12, 57, 0}, kSummerNoonUtc);
  EXPECT_TRUE(summer.asStandardTime);
  EXPECT_DOUBLE_EQ(summer.difference, -180);
  EXPECT_EQ(summer.pc.tm_hour, 13) << "the PC an hour back";
  // Lines are CRLF-separated and the difference is right-aligned in six characters: "  -180" here
  // and "    90" in the host test below.
  EXPECT_EQ(ClockDifferenceText(summer), "\r\nPC date=2026-07-01\r\nPC time=13:00:00\r\nDiff=  -180\r\n");
  const ClockComparison winter = CompareClocks({2026, 1, 1, 13, 1, 30}, kWinterNoonUtc);
  EXPECT_FALSE(winter.asStandardTime);
  EXPECT_DOUBLE_EQ(winter.difference, 90);
  EXPECT_TRUE(ClockCloseEnough(winter.difference));
  EXPECT_FALSE(ClockCloseEnough(-121));
}

// Captures what the debug console is given.
class ConsoleRecord : public devicelink::ConsoleSink {
public:
  void Open(const std::string&) override {}
  void Close() override {}
  // Everything written is appended, so a test can search the whole console output afterwards.
  void Write(const std::string& text) override { written += text; }
  std::string written;
};

class SyncTimeDlgTest : public ClockZone {
protected:
  // The link state is reset before the simulated unit starts, and the settings point at the unit's
  // path before the port opens. Device and link type both take the same value, and the sink is set
  // before the console is switched on.
  void Start(testsupport::RuleTable rules, devicelink::DeviceType type) {
    devicelink::ResetLinkState();
    unit_ = std::make_unique<testsupport::SimUnit>(testsupport::SimDialect::Host().With(std::move(rules)));
    ASSERT_TRUE(unit_->Ok());
    devicelink::ConnectionSettings s;
    s.port = unit_->Path();
    s.deviceType = s.linkType = type;
    devicelink::ApplyConnectionSettings(s);
    ASSERT_EQ(devicelink::CommsOpenPort(0), 0);
    devicelink::SetConsoleSink(&console_);
    devicelink::SetConsoleState(1);
  }
  void TearDown() override {
    // Teardown runs the start in reverse: the console goes off before its sink is cleared, then
    // the port is closed, the link state reset and TZ removed last.
    devicelink::SetConsoleState(0);
    devicelink::SetConsoleSink(nullptr);
    devicelink::CommsClosePort();
    devicelink::ResetLinkState();
    ClockZone::TearDown();
  }
  // A host whose clock reads `unitTime` (its own local reading).
  static testsupport::RuleTable HostAt(std::time_t unitTime) {
    testsupport::RuleTable t;
    t.Add("show date", testsupport::HostClockReply("Date", unitTime));
    t.Add("show time", testsupport::HostClockReply("Time", unitTime));
    // Every set command in either dialect is answered "ok" and stays in the unit's command log for
    // SetCommands.
    for (const char* prefix : {"time = ", "date = ", "set time ", "set date "}) t.AddPrefix(prefix, "ok\r\n");
    return t;
  }
  SyncTimeOpening Opening(const std::string& version, uint32_t code) {
    SyncTimeOpening opening;
    // It records each option it is called with and reports the given version and code as
    // identified; since it captures this, the opening must not outlive the fixture.
    opening.identify = [version, code, this](int option, SyncTimeUnit& unit) {
      options_.push_back(option);
      unit.version = version;
      unit.versionCode = code;
      return true;
    };
    return opening;
  }
  std::vector<std::string> SetCommands() {
    std::vector<std::string> sent;
    for (const std::string& c : unit_->Commands())
      if (c.rfind("time =", 0) == 0 || c.rfind("date =", 0) == 0 || c.rfind("set ", 0) == 0) sent.push_back(c);
    return sent;
  }
  // clock_ is declared before scoped_, so it is built before the scope object that takes it and
  // destroyed after it.
  testsupport::FakeClock clock_{testsupport::FakeClock::Mode::Auto, kWinterNoonUtc};
  testsupport::ScopedClock scoped_{clock_};
  std::unique_ptr<testsupport::SimUnit> unit_;
  testsupport::ScriptedUi script_;
  ConsoleRecord console_;
  std::vector<int> options_;
};

TEST_F(SyncTimeDlgTest, AHostNinetySecondsFastIsNotAsked) {
  SetZone("UTC");
  // Under UTC the host reads 90 seconds ahead, which is close enough. No dialog is scripted, the
  // run returns IDCANCEL after one identify call with option 1, and nothing is set.
  Start(HostAt(kWinterNoonUtc + 90), devicelink::DeviceType::HostV1);
  EXPECT_EQ(RunSyncTime(nullptr, Opening("v1.85", 0x015500)), ui::IDCANCEL);
  EXPECT_EQ(options_, std::vector<int>{1});
  EXPECT_NE(console_.written.find("Diff=    90"), std::string::npos) << console_.written;
  EXPECT_TRUE(SetCommands().empty());
}

TEST_F(SyncTimeDlgTest, AHostThreeMinutesSlowInSummerIsSetFromStandardTime) {
  SetZone(kCentralEurope);
  // The PC reads 14:00:07 CEST here; taking off the hour and then 180 seconds gives the host's
  // 12:57:07.
  clock_.SetNow(kSummerNoonUtc + 7);
  // The host keeps standard time: 13:00:07 CET, three minutes slow.
  Start(HostAt(kSummerNoonUtc + 7 - 3600 - 180), devicelink::DeviceType::HostV1);
  script_.ExpectDialog("Synchronise date/time", [&](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kSyncPcGroup), " PC (as Standard Time) ");
    EXPECT_EQ(d.GetItemText(kSyncPcTime), "13:00:07");
    EXPECT_EQ(d.GetItemText(kSyncUnitTime), "12:57:07");
    EXPECT_EQ(d.GetItemText(kSyncUnitDate), "2026/07/01");
    testsupport::CheckReadableScreenshot(d, "sync_time");
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  EXPECT_EQ(RunSyncTime(nullptr, Opening("v1.85", 0x015500)), ui::IDOK);
  const std::vector<std::string> sent = SetCommands();
  ASSERT_EQ(sent.size(), 3u);
  // The third set carries the running seconds, so only its prefix is checked; the date is
  // day:month:year without padding.
  EXPECT_EQ(sent[0], "time = 13:00:00");
  EXPECT_EQ(sent[2].rfind("time = 13:00:", 0), 0u) << sent[2];
  EXPECT_EQ(sent[1], "date = 1:7:2026");
}

TEST_F(SyncTimeDlgTest, ADayChangeAroundTheTimeReadRepeatsIt) {
  SetZone("UTC");
  testsupport::RuleTable t = HostAt(kWinterNoonUtc - 600);
  // The counter lives in a shared_ptr, so copies of the lambda share one count of date reads.
  auto dates = std::make_shared<int>(0);
  t.AddFunction("show date", testsupport::SimRule::Match::Exact, [dates](testsupport::SimUnit&, const std::string&) {
    // Before midnight, then after it for every later read.
    return testsupport::HostClockReply("Date", ++*dates == 1 ? kWinterNoonUtc - 86400 : kWinterNoonUtc);
  });
  Start(std::move(t), devicelink::DeviceType::HostV1);
  script_.ExpectDialog("Synchronise date/time", [](ui::Dialog& d) { ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL)); });
  EXPECT_EQ(RunSyncTime(nullptr, Opening("v1.85", 0x015500)), ui::IDCANCEL);
  // The date changed between the reads, so the time is read a second time; the dialog, cancelled
  // here, then sends nothing.
  EXPECT_EQ(unit_->CountCommand("show time"), 2);
  EXPECT_TRUE(SetCommands().empty()) << "No sets nothing";
}

TEST_F(SyncTimeDlgTest, AKestrumUnitIsAlwaysAskedAndSetItsOwnWay) {
  SetZone("UTC");
  clock_.SetNow(kWinterNoonUtc + 7);
  Start(testsupport::KestrumIdentRules("K2.04").Merge(HostAt(kWinterNoonUtc)), devicelink::DeviceType::Kestrum);
  // Seven seconds apart, closer than the 90 a host passes silently, the Kestrum unit still gets
  // the dialog; under UTC in winter the group carries no standard-time note.
  script_.ExpectDialog("Synchronise date/time", [&](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kSyncPcGroup), " PC ");
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  SyncTimeOpening opening;
  // Only option 0 identifies, and a failed send or no "version" line within the 2000 wait also
  // returns false.
  opening.identify = [](int option, SyncTimeUnit& unit) {
    // The unit's version line comes first; its clock lines follow.
    devicelink::LinkSession link;
    if (link.Send("show cfg") != devicelink::LinkResult::Ok) return false;
    std::string line;
    if (link.WaitFor("version", &line, 2000) != devicelink::LinkResult::Ok) return false;
    unit.version = "K2.04";
    return option == 0;
  };
  EXPECT_EQ(RunSyncTime(nullptr, opening), ui::IDOK);
  const std::vector<std::string> sent = SetCommands();
  ASSERT_EQ(sent.size(), 3u);
  // Kestrum sets use "set time" and "set date", with zero-padded fields and a two-digit year.
  EXPECT_EQ(sent[0], "set time 12:00:00");
  EXPECT_EQ(sent[2].rfind("set time 12:00:", 0), 0u) << sent[2];
  EXPECT_EQ(sent[1], "set date 01/01/26");
}

}  // namespace
}  // namespace unitsetup
