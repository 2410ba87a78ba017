/*
 * Tests for the windows shown around a connection attempt. First come the pure helpers: the
 * elapsed-time text, the shared icon counter and the connection clock. Next is the "Connecting"
 * dialog that CommsConnect shows while it tries a simulated host: how it ends on success, on
 * Cancel, when closed from outside, and who answers the worker's message box. Last is the
 * "Connected" window's elapsed time. Each test registers its dialog with SetConnectWindows before
 * calling CommsConnect. TearDown closes the port, clears the registration and resets the link
 * state, so no test sees another's window or port.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "devicelink/link/connection.h"
#include "devicelink/link/link_state.h"
#include "resources/icons/icons.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_unit.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/interaction.h"
#include "ui/user_input.h"
#include "unitsetup/connect/conn_stat_dlg.h"
#include "unitsetup/connect/connect_dlg.h"
#include "unitsetup/connect/connect_windows_logic.h"

namespace unitsetup {
namespace {

// ElapsedText prints whole seconds as hours, minutes and seconds: 3725 = 1 h 2 min 5 s. Negative
// input shows as zero, and hours can run past two digits.
TEST(ConnectWindowsLogicTest, ElapsedTextIconsAndClock) {
  EXPECT_EQ(ElapsedText(3725), "01:02:05");
  EXPECT_EQ(ElapsedText(0), "00:00:00");
  EXPECT_EQ(ElapsedText(-5), "00:00:00");
  EXPECT_EQ(ElapsedText(100 * 3600 + 59), "100:00:59");

  // NextConnectIcon advances a counter shared by the whole program, so the first value depends on
  // earlier tests; the loop checks only that each step adds one and that 418 wraps to 415.
  const int first = NextConnectIcon();
  int icon = first;
  for (int i = 0; i < 8; ++i) {
    const int next = NextConnectIcon();
    EXPECT_EQ(next, icon == 418 ? 415 : icon + 1);
    EXPECT_GE(next, 415);
    EXPECT_LE(next, 418);
    icon = next;
  }
  // ConnectIconFrame turns an icon id into an animation frame, 415 to 0 and 418 to 3, and gives −1
  // outside that range.
  EXPECT_EQ(ConnectIconFrame(415), 0);
  EXPECT_EQ(ConnectIconFrame(418), 3);
  EXPECT_EQ(ConnectIconFrame(419), -1);

  // Reset returns false and does nothing until Created records a start; after that, Text is the
  // time since the last Created or Reset.
  ConnectionClock clock;
  EXPECT_FALSE(clock.Reset(1000));  // before its window exists nothing happens
  EXPECT_FALSE(clock.IsCreated());
  clock.Created(1000);
  EXPECT_EQ(clock.Text(1000 + 3725), "01:02:05");
  EXPECT_TRUE(clock.Reset(5000));
  EXPECT_EQ(clock.Text(5001), "00:00:01");
}

class ConnectWindowsTest : public ::testing::Test {
protected:
  void SetUp() override { devicelink::ResetLinkState(); }
  void TearDown() override {
    devicelink::CommsClosePort();
    devicelink::SetConnectWindows(nullptr, nullptr);
    devicelink::ResetLinkState();
  }
  // Every window test connects as a HostV1 device and link on the unit's port path.
  static void Configure(const std::string& path) {
    devicelink::ConnectionSettings s;
    s.port = path;
    s.deviceType = devicelink::DeviceType::HostV1;
    s.linkType = devicelink::DeviceType::HostV1;
    devicelink::ApplyConnectionSettings(s);
  }
  testsupport::ScriptedUi script_;
};

// With a host that answers, the dialog is shown while CommsConnect runs and is gone when it
// returns 0 with the port open.
TEST_F(ConnectWindowsTest, ConnectingWindowRunsUntilTheWorkerEndsIt) {
  testsupport::SimUnit unit(testsupport::HostRules());
  Configure(unit.Path());
  ConnectDlg dlg;
  devicelink::SetConnectWindows(&dlg, nullptr);
  std::string caption;
  int timer = 0;
  script_.ExpectDialog("Connecting", [&](ui::Dialog& d) {
    caption = d.GetCaption();
    timer = dlg.TimerId();
  });
  EXPECT_EQ(devicelink::CommsConnect(), 0);
  EXPECT_EQ(caption, "Connecting");
  EXPECT_EQ(timer, kConnectTimerFirstId);
  EXPECT_FALSE(dlg.HasWindow());
  EXPECT_TRUE(devicelink::CommsPortIsOpen());
}

// A silent unit keeps the worker querying, so Cancel can be clicked mid-attempt. Refusing id 100
// shows the dialog moving on by kConnectTimerStep to its next timer id.
TEST_F(ConnectWindowsTest, CancelStopsTheAnimationAndTheWindowStaysUntilTheWorkerEnds) {
  testsupport::SimUnit unit;
  unit.SetSilent(true);
  Configure(unit.Path());
  ConnectDlg dlg;
  devicelink::SetConnectWindows(&dlg, nullptr);
  ui::SetTimerPolicy([](int id) { return id != 100; });  // the first id is taken
  bool stillShownAfterCancel = false;
  int timerBefore = 0;
  std::string status;
  script_.ExpectDialog("Connecting", [&](ui::Dialog& d) {
    timerBefore = dlg.TimerId();
    // Waits up to 3000 ms for the worker's status text, so the click lands while the unit is being
    // queried.
    ui::PumpUntil([&] { return d.GetItemText(kConnectStatusId) == "Querying unit"; }, 3000);
    status = d.GetItemText(kConnectStatusId);
    ASSERT_TRUE(ui::user::Click(d, kConnectCancelId));
    // Right after the click, the window must still exist while its timer id is 0 and the old timer
    // is gone: the animation stops at once, and the window waits for the worker.
    stillShownAfterCancel = d.HasWindow() && dlg.TimerId() == 0 && !d.HasTimer(timerBefore);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(devicelink::CommsConnect(), -1);
  // Puts back the default timer policy so later tests get timers normally.
  ui::SetTimerPolicy(nullptr);
  EXPECT_EQ(timerBefore, kConnectTimerFirstId + kConnectTimerStep);
  EXPECT_EQ(status, "Querying unit");
  EXPECT_TRUE(stillShownAfterCancel);
  EXPECT_TRUE(dlg.Cancelled());
  EXPECT_FALSE(devicelink::CommsPortIsOpen());
  // The cancelled attempt must end within 5 s of starting.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// On a fake clock the silent unit makes the worker raise "Unit not responding", answered with
// Cancel. The box must be shown on the test's thread, the one blocked in CommsConnect, not on the
// worker's.
TEST_F(ConnectWindowsTest, TheWorkersBoxIsAnsweredByTheThreadThatWaits) {
  testsupport::FakeClock clock;
  clock.SetRealPollSlice(5);
  testsupport::ScopedClock scoped(clock);
  testsupport::SimUnit unit;
  unit.SetSilent(true);
  Configure(unit.Path());
  ConnectDlg dlg;
  devicelink::SetConnectWindows(&dlg, nullptr);
  script_.ExpectDialog("Connecting", [](ui::Dialog&) {});
  script_.ExpectBox("Unit not responding", platform::kIdCancel);
  EXPECT_EQ(devicelink::CommsConnect(), -1);
  ASSERT_EQ(script_.BoxThreads().size(), 1u);
  EXPECT_EQ(script_.BoxThreads()[0], std::this_thread::get_id());
  EXPECT_FALSE(devicelink::CommsPortIsOpen());
}

// Ending the dialog from outside with IDCANCEL counts as a cancel: CommsConnect returns −1 within
// 3 s and the port is closed.
TEST_F(ConnectWindowsTest, AWindowClosedFromOutsideCancelsTheAttempt) {
  testsupport::SimUnit unit;
  unit.SetSilent(true);
  Configure(unit.Path());
  ConnectDlg dlg;
  devicelink::SetConnectWindows(&dlg, nullptr);
  script_.ExpectDialog("Connecting", [](ui::Dialog& d) { d.EndDialog(ui::IDCANCEL); });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(devicelink::CommsConnect(), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_FALSE(devicelink::CommsPortIsOpen());
}

// Hide, ShowAndResetIfCreated and Tick create nothing before the first ShowAndReset, which creates
// the window, starts kModemTimerId and zeroes the time shown.
TEST_F(ConnectWindowsTest, ConnectedWindowShowsTheTimeSinceTheConnection) {
  testsupport::FakeClock clock;
  testsupport::ScopedClock scoped(clock);
  ConnStatDlg dlg;
  dlg.Hide();
  dlg.ShowAndResetIfCreated();
  dlg.Tick();
  EXPECT_FALSE(dlg.HasWindow());  // nothing before the first modem connection

  dlg.ShowAndReset();
  ASSERT_TRUE(dlg.HasWindow());
  EXPECT_TRUE(dlg.HasTimer(ConnStatDlg::kModemTimerId));
  EXPECT_TRUE(dlg.IsWindowVisible());
  EXPECT_EQ(dlg.GetCaption(), "Connected");
  EXPECT_EQ(dlg.ElapsedShown(), "00:00:00");
  // Advance takes milliseconds: 3725 × 1000 ms shows as 01:02:05 after the next Tick.
  clock.Advance(3725 * 1000);
  dlg.Tick();
  EXPECT_EQ(dlg.ElapsedShown(), "01:02:05");
  testsupport::CheckReadableScreenshot(dlg, "conn_stat_dlg");
  dlg.Hide();
  EXPECT_FALSE(dlg.IsWindowVisible());
  // Showing the window again after Hide also restarts its time from zero.
  dlg.ShowAndReset();
  EXPECT_TRUE(dlg.IsWindowVisible());
  EXPECT_EQ(dlg.ElapsedShown(), "00:00:00");
  dlg.DestroyWindow();
}

TEST_F(ConnectWindowsTest, ConnectingWindowRendersReadably) {
  ConnectDlg dlg;
  devicelink::SetConnectStatus("Initialising modem");
  // The status text set before Create is shown, along with frame 0 of the animation.
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.GetItemText(kConnectStatusId), "Initialising modem");
  EXPECT_EQ(dlg.Picture(kConnectIconId).GetImage().Png(), resources::ConnectingFramePng(0));
  testsupport::CheckReadableScreenshot(dlg, "connect_dlg");
  dlg.DestroyWindow();
}

// Opening shows the template's icon and leaves the program-wide counter
// alone: the first tick shows the icon that follows the last one shown.
TEST_F(ConnectWindowsTest, OnlyTimerTicksMoveTheIconCounter) {
  // Spins the shared counter until it hands out kFirstConnectIcon, so the next call, made by the
  // first tick, gives kFirstConnectIcon + 1.
  while (NextConnectIcon() != kFirstConnectIcon) {
  }
  ConnectDlg dlg;
  // Create shows kFirstConnectIcon without calling NextConnectIcon.
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.CurrentIcon(), kFirstConnectIcon);
  // Each icon is its own picture of the animation.
  EXPECT_EQ(dlg.Picture(kConnectIconId).GetImage().Png(), resources::ConnectingFramePng(0));
  // Waits up to 5 s for a real timer tick to take the counter's next value, shown as frame 1.
  ASSERT_TRUE(ui::PumpUntil([&] { return dlg.CurrentIcon() != kFirstConnectIcon; }, 5000));
  EXPECT_EQ(dlg.CurrentIcon(), kFirstConnectIcon + 1);
  EXPECT_EQ(dlg.Picture(kConnectIconId).GetImage().Png(), resources::ConnectingFramePng(1));
  EXPECT_NE(resources::ConnectingFramePng(0), resources::ConnectingFramePng(1));
  dlg.DestroyWindow();
}

}  // namespace
}  // namespace unitsetup
