// The link statistics: the host's lines, the two columns and the dialog
// against a simulated host on a pseudo-terminal, on an injected clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/link/link_state.h"
#include "sysdef/state/control_mode.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_unit.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"
#include "unitsetup/twowire/comm_stats.h"
#include "unitsetup/twowire/comm_stats_dlg.h"

namespace unitsetup {
namespace {

// The dialog fixture's fake clock starts here and every tracker is built with it, so each expected
// header, time and rate is an offset from this value.
constexpr std::time_t kStart = 1767225600;  // Thu Jan  1 00:00:00 2026 UTC

// Pins TZ to UTC so the start times printed in the headers compare as fixed strings on any
// machine.
class CommStatsInUtc : public ::testing::Test {
protected:
  // The third argument 1 replaces any TZ already set; TearDown removes it again.
  void SetUp() override { setenv("TZ", "UTC", 1); }
  void TearDown() override { unsetenv("TZ"); }
};

// A stats line needs six counters, with or without a leading label and with an optional "secs = N"
// tail; three counters, no counters or a bare label give an empty result.
TEST(CommStats, StatisticsLines) {
  const auto withSeconds = ParseStatsLine("Mbs Stats: 10 1 8 7 0 2 secs = 3600");
  ASSERT_TRUE(withSeconds);
  // Values are kept in line order, so index 2 is the third number, 8.
  EXPECT_EQ(withSeconds->values[2], 8u);
  EXPECT_TRUE(withSeconds->hostReportsSeconds);
  EXPECT_EQ(withSeconds->hostSeconds, 3600u);
  // Without the tail hostReportsSeconds stays false, which the tracker later shows as blank
  // lifetime time and rate.
  const auto plain = ParseStatsLine("10 1 8 7 0 2");
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->hostReportsSeconds);
  for (const char* line : {"Stats: 10 1 8", "ok", "", "Stats:"}) EXPECT_FALSE(ParseStatsLine(line)) << line;
}

// A host that sends its own seconds sets the lifetime start to feed time minus those seconds:
// kStart − 3600 s, one hour before kStart.
TEST_F(CommStatsInUtc, AHostWithSecondsCountsFromItsOwnStart) {
  CommStatsTracker stats(kStart);
  stats.Feed(*ParseStatsLine("Stats: 10 1 8 7 0 2 secs = 3600"), kStart);
  EXPECT_EQ(stats.Header(), "Lifetime statistics started    Wed Dec 31 23:00:00 2025");
  EXPECT_EQ(ColumnTexts(stats.Lifetime()).rate, "0.002");
  // After a single reading there is no interval yet, so the recent seconds cell shows a single
  // space rather than zero.
  EXPECT_EQ(ColumnTexts(stats.Recent()).seconds, " ");
  stats.Feed(*ParseStatsLine("Stats: 30 1 28 27 0 2 secs = 3610"), kStart + 10);
  // The recent column is the difference of two readings, 30 − 10 = 20 over the 10 s between them,
  // so the rate is 20 / 10 = 2.000.
  EXPECT_EQ(stats.Recent().values[0], 20u);
  EXPECT_EQ(stats.Recent().seconds, 10u);
  EXPECT_EQ(ColumnTexts(stats.Recent()).rate, "2.000");
}

// With no host seconds the header says Recent and starts at the first feed; only after Restart
// does the tracker own the start and call it Lifetime.
TEST_F(CommStatsInUtc, AHostWithoutSecondsShowsRecentUntilARestart) {
  CommStatsTracker stats(kStart);
  stats.Feed(*ParseStatsLine("10 1 8 7 0 2"), kStart);
  EXPECT_EQ(stats.Header(), "Recent statistics started    Thu Jan  1 00:00:00 2026");
  stats.Feed(*ParseStatsLine("14 1 12 7 0 2"), kStart + 8);
  // 12 − 8 = 4 over the 8 s between the two feed times, the only time source here.
  EXPECT_EQ(stats.Recent().values[2], 4u);
  EXPECT_EQ(stats.Recent().seconds, 8u);
  EXPECT_EQ(ColumnTexts(stats.Lifetime()).seconds, " ") << "the host keeps no time";
  EXPECT_EQ(ColumnTexts(stats.Lifetime()).rate, " ");
  // Restart marks kStart + 20 as the new lifetime start; the zero reading fed then becomes the
  // baseline.
  stats.Restart(kStart + 20);
  stats.Feed(*ParseStatsLine("0 0 0 0 0 0"), kStart + 20);
  EXPECT_EQ(stats.Header(), "Lifetime statistics started    Thu Jan  1 00:00:20 2026");
  stats.Feed(*ParseStatsLine("5 0 4 4 0 0"), kStart + 24);
  // The zero reading after the restart is the baseline, so recent is 4 − 0 = 4.
  EXPECT_EQ(stats.Recent().values[2], 4u) << "the zero after a restart is the host's";
  // Lifetime now runs from the restart, 24 − 20 = 4 s, so the rate shown is 4 / 4 = 1.000.
  EXPECT_EQ(stats.Lifetime().seconds, 4u);
  EXPECT_EQ(ColumnTexts(stats.Lifetime()).rate, "1.000");
}

// Each dialog test runs on a fake clock started at kStart against a simulated host. Start must run
// before the dialog opens, because the dialog polls the port it opens.
class CommStatsDlgTest : public CommStatsInUtc {
protected:
  // Start builds a host-dialect unit that answers the given stats command with the current reply
  // and answers both clear commands with ok, then opens the port for that device type.
  void Start(devicelink::DeviceType type, const char* command, std::shared_ptr<std::string> reply) {
    devicelink::ResetLinkState();
    unit_ = std::make_unique<testsupport::SimUnit>(testsupport::SimDialect::Host());
    ASSERT_TRUE(unit_->Ok());
    testsupport::SimRule stats;
    stats.command = command;
    // The lambda holds its own copy of the shared pointer and reads it at each request, so a test
    // can change the answer between two timer ticks.
    stats.respond = [reply](testsupport::SimUnit&, const std::string&) { return *reply; };
    unit_->AddRule(stats);
    unit_->Add("clear stats", "ok\r\n");
    unit_->Add("w2s clear stats", "ok\r\n");
    devicelink::ConnectionSettings s;
    s.port = unit_->Path();
    // The type passed here, together with the control mode, decides which stats and clear commands
    // the dialog sends, as the two dialog tests show.
    s.deviceType = s.linkType = type;
    devicelink::ApplyConnectionSettings(s);
    ASSERT_EQ(devicelink::CommsOpenPort(0), 0);
  }
  // Closes the port before resetting link state, restores the control mode the modbus test
  // changes, then lets the base class remove TZ.
  void TearDown() override {
    devicelink::CommsClosePort();
    devicelink::ResetLinkState();
    sysdef::SetControlMode(sysdef::kControlNone);
    CommStatsInUtc::TearDown();
  }
  // clock_ is declared before scoped_, so it is built first and outlives the ScopedClock that
  // installs it.
  testsupport::FakeClock clock_{testsupport::FakeClock::Mode::Auto, kStart};
  testsupport::ScopedClock scoped_{clock_};
  std::unique_ptr<testsupport::SimUnit> unit_;
  testsupport::ScriptedUi script_;
};

TEST_F(CommStatsDlgTest, PollsShowsChangesOnlyAndRestarts) {
  auto reply = std::make_shared<std::string>("Stats: 10 1 8 7 0 2 secs = 3600\r\nok\r\n");
  Start(devicelink::DeviceType::HostV3, "show stats", reply);
  script_.ExpectDialog("Check Live Comms", [&](ui::Dialog& d) {
    auto& dlg = static_cast<CommStatsDlg&>(d);
    // A nonzero id means the dialog started its poll timer on opening; firing it by hand runs one
    // poll without waiting.
    ASSERT_NE(dlg.TimerId(), 0);
    dlg.FireTimer(dlg.TimerId());
    EXPECT_EQ(d.GetItemText(kCommStatsHeader), "Lifetime statistics started    Wed Dec 31 23:00:00 2025");
    EXPECT_EQ(d.GetItemText(kLifetimeTextIds[0]), "10");
    // Text ids 0 to 5 hold the counters, 6 the seconds and 7 the rate: the host's 3600 s appear in
    // lifetime cell 6.
    EXPECT_EQ(d.GetItemText(kLifetimeTextIds[6]), "3600");
    EXPECT_EQ(d.GetItemText(kRecentTextIds[7]), " ");
    testsupport::CheckReadableScreenshot(d, "comm_stats");
    // A counter that did not change is left as it stands.
    d.SetItemText(kLifetimeTextIds[1], "kept");
    // Counter 1 is 1 in both replies, so its cell must keep the planted text while the changed
    // counters are rewritten.
    unit_->Change([&] { *reply = "Stats: 30 1 28 27 0 2 secs = 3610\r\nok\r\n"; });
    dlg.FireTimer(dlg.TimerId());
    EXPECT_EQ(d.GetItemText(kLifetimeTextIds[1]), "kept");
    EXPECT_EQ(d.GetItemText(kLifetimeTextIds[0]), "30");
    EXPECT_EQ(d.GetItemText(kRecentTextIds[0]), "20");
    EXPECT_EQ(d.GetItemText(kRecentTextIds[7]), "2.000");
    ASSERT_TRUE(ui::user::Click(d, kCommStatsRestart));
    // Clicking Restart sends the clear command; WaitForCommand gives it up to 2000 ms.
    EXPECT_TRUE(unit_->WaitForCommand("clear stats", 2000));
    unit_->Change([&] { *reply = "Stats: 0 0 0 0 0 0 secs = 0\r\nok\r\n"; });
    dlg.FireTimer(dlg.TimerId());
    EXPECT_EQ(d.GetItemText(kRecentTextIds[0]), "0");
    // The zero reading sent after the clear, with its "secs = 0", leaves the lifetime seconds cell
    // blank and starts the recent column from 0.
    EXPECT_EQ(d.GetItemText(kLifetimeTextIds[6]), " ");
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  // DoModal runs the scripted callback while the dialog is open; the OK click makes it return
  // IDOK.
  CommStatsDlg dlg(nullptr);
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
}

// In modbus control mode a two-wire host is polled with "w2s stats" and cleared with "w2s clear
// stats", and row 6 gets its own label.
TEST_F(CommStatsDlgTest, ATwoWireHostInModbusModeAsksItsOwnWay) {
  sysdef::SetControlMode(sysdef::kControlModbus);
  auto reply = std::make_shared<std::string>("10 1 8 7 0 2\r\nok\r\n");
  Start(devicelink::DeviceType::TwoWireHost, "w2s stats", reply);
  script_.ExpectDialog("Check Live Comms", [&](ui::Dialog& d) {
    auto& dlg = static_cast<CommStatsDlg&>(d);
    // The label is set when the dialog opens, before any poll.
    EXPECT_EQ(d.GetItemText(kCommStatsRow6Label), "Messages attempted to receive");
    dlg.FireTimer(dlg.TimerId());
    EXPECT_EQ(d.GetItemText(kCommStatsHeader), "Recent statistics started    Thu Jan  1 00:00:00 2026");
    EXPECT_EQ(d.GetItemText(kLifetimeTextIds[2]), "8");
    ASSERT_TRUE(ui::user::Click(d, kCommStatsRestart));
    EXPECT_TRUE(unit_->WaitForCommand("w2s clear stats", 2000));
    // Escape ends the dialog, which DoModal reports as IDCANCEL.
    ASSERT_TRUE(ui::user::PressEscape(d));
  });
  CommStatsDlg dlg(nullptr);
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
}

}  // namespace
}  // namespace unitsetup
