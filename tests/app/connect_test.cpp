// The program's Connect against a silent simulated unit on a real
// pseudo-terminal: the "Connecting" window shows while the main dialog keeps
// handling its timer, Cancel ends the attempt at once with the port closed,
// and a worker's "Unit not responding" box is answered without a hang.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/corvane_app.h"
#include "app/corvane_dlg.h"
#include "devicelink/link/connection.h"
#include "devicelink/link/link_state.h"
#include "platform/files.h"
#include "platform/process.h"
#include "tests/app/main_program_fixture.h"
#include "tests/app/scripted_program.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/monitor_host_rules.h"
#include "tests/support/simunit/sim_unit.h"
#include "tests/support/temp_folder.h"
#include "ui/interaction.h"
#include "ui/user_input.h"
#include "unitsetup/connect/connect_dlg.h"

namespace {

using namespace app;
using Clock = std::chrono::steady_clock;

// The line speed the simulated unit's side shows while no program holds it.
constexpr uint32_t kIdleBaud = 50;

void ChooseHostV1OnUnitPort(platform::Profile& profile) {
  profile.WriteString("Comms", "System", "TavixV1");
  profile.WriteString("Comms", "Device", "Host unit");
  profile.WriteInt("Comms", "Port", kUnitPort);
}

class ProgramConnect : public MainProgram {
protected:
  void SetUp() override {
    MainProgram::SetUp();
    Settle();
    ChooseHostV1OnUnitPort(*profile_);
    unit_.SetSilent(true);
  }
  testsupport::SimUnit unit_;
  ScopedPorts ports_{unit_.Path()};
};

TEST_F(ProgramConnect, TheMainDialogKeepsItsTimerWhileConnectingAndCancelEndsTheAttempt) {
  std::string status;
  int ticksWhileWaiting = 0;
  bool portOpenWhileWaiting = false;
  Clock::time_point cancelledAt{};
  ui_.ExpectDialog("Connecting", [&](ui::Dialog& d) {
    CorvaneDlg* main = CorvaneDlg::Current();
    ASSERT_NE(main, nullptr);
    // The worker is at its first "hello" and waits for an echo that never comes.
    ASSERT_TRUE(ui::PumpUntil([&] { return unit_.Received().find("hello") != std::string::npos; }, 5000));
    const int ticksBefore = main->TimerTicks();
    ui::PumpEvents(600);
    ui::PumpUntil([&] { return main->TimerTicks() >= ticksBefore + 3; }, 2000);
    ticksWhileWaiting = main->TimerTicks() - ticksBefore;
    status = d.GetItemText(unitsetup::kConnectStatusId);
    portOpenWhileWaiting = devicelink::CommsPortIsOpen();
    cancelledAt = Clock::now();
    ASSERT_TRUE(ui::user::Click(d, unitsetup::kConnectCancelId));
  });
  Clock::time_point connectEnded{};
  std::string caption, button;
  ui_.ExpectDialog("Corvane (", [&](ui::Dialog& d) {
    EXPECT_TRUE(ui::user::Click(d, kConnectId));
    connectEnded = Clock::now();
    caption = d.GetCaption();
    button = d.GetItemText(kConnectId);
    EXPECT_TRUE(ui::user::Click(d, kExitId));
  });
  EXPECT_EQ(RunCorvane(""), 0);

  EXPECT_EQ(status, "Querying unit");
  EXPECT_GE(ticksWhileWaiting, 3) << "the main dialog's timer stood still while the worker waited";
  EXPECT_TRUE(portOpenWhileWaiting);
  EXPECT_LT(connectEnded - cancelledAt, std::chrono::seconds(1));
  EXPECT_FALSE(devicelink::CommsPortIsOpen());
  EXPECT_FALSE(devicelink::Link().port.IsOpen());
  EXPECT_EQ(unit_.Pty().ProgramBaud(), kIdleBaud) << "the program still holds the line";
  EXPECT_EQ(caption, "Corvane (Tavix Host v1 - disconnected)");
  EXPECT_EQ(button, "Co&nnect");
  const std::string log = testsupport::ReadFileText(home_ + "/corvane_debug.txt");
  EXPECT_NE(log.find("[[[Dialog ConnectDlg "), std::string::npos) << log;
}

TEST_F(ProgramConnect, AllAttemptsFailAndTheAnsweredBoxEndsWithoutAHang) {
  // Fifteen silent attempts cost real time only in short poll slices.
  testsupport::FakeClock clock;
  clock.SetRealPollSlice(5);
  testsupport::ScopedClock scoped(clock);
  ui_.ExpectDialog("Connecting", [&](ui::Dialog&) {});
  ui_.ExpectBox("Unit not responding", platform::kIdRetry);
  ui_.ExpectBox("Unit not responding", platform::kIdCancel);
  std::string caption;
  ui_.ExpectDialog("Corvane (", [&](ui::Dialog& d) {
    EXPECT_TRUE(ui::user::Click(d, kConnectId));
    caption = d.GetCaption();
    EXPECT_TRUE(ui::user::Click(d, kExitId));
  });
  EXPECT_EQ(RunCorvane(""), 0);
  EXPECT_EQ(caption, "Corvane (Tavix Host v1 - disconnected)");
  // Both answers came from the UI thread, the thread that waited for the worker.
  ASSERT_EQ(ui_.BoxThreads().size(), 2u);
  for (const std::thread::id& id : ui_.BoxThreads()) EXPECT_EQ(id, std::this_thread::get_id());
  // Two rounds of fifteen attempts, each with at least one "hello".
  std::size_t hellos = 0;
  const std::string received = unit_.Received();
  for (std::size_t at = 0; (at = received.find("hello", at)) != std::string::npos; ++at) ++hellos;
  EXPECT_GE(hellos, static_cast<std::size_t>(2 * devicelink::kConnectAttempts));
  EXPECT_FALSE(devicelink::CommsPortIsOpen());
}

// The program itself, started as the run command starts it, answered by a
// UI script: Connect, then Cancel in the "Connecting" window, then Exit.
TEST(CorvaneProgram, ConnectAndCancelAsAChildProcess) {
  testsupport::TempFolder temp;
  const std::string home = temp.File("home");
  platform::CreateFolder(home);
  platform::WriteFileAtomic(home + "/TavixIOUser.TVX", "");
  {
    platform::Profile profile(temp.File("Corvane.ini"));
    ChooseHostV1OnUnitPort(profile);
    profile.WriteInt("Radio", "Compliance", 0);
  }
  testsupport::SimUnit unit;
  unit.SetSilent(true);
  platform::WriteFileAtomic(temp.File("script.txt"),
                            "dialog Corvane ( => click 3022; click 1\n"
                            "dialog Connecting => click 3226\n");
  const platform::RunResult r =
      RunScriptedProgram({home, temp.File("Corvane.ini"), temp.File("script.txt"), unit.Path(), "", {}, {}}, 30000);
  ASSERT_EQ(r.startError, 0);
  EXPECT_FALSE(r.timedOut) << "the program hung";
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("UI script: unexpected"), std::string::npos) << r.err;
  const std::string log = testsupport::ReadFileText(home + "/corvane_debug.txt");
  EXPECT_NE(log.find("[[Connect Tavix Host v1]]"), std::string::npos) << log;
  EXPECT_NE(log.find("[[[Dialog ConnectDlg "), std::string::npos) << log;
  EXPECT_NE(log.find("[[[Exiting Corvane "), std::string::npos) << log;
  EXPECT_EQ(unit.Pty().ProgramBaud(), kIdleBaud) << "the port was not closed properly";
}

}  // namespace

namespace app {
namespace {

// The v1 monitor as a new user reaches it: the program started as the run
// command starts it, the simulated v1 host on its port, a UI script that
// configures the connection ("Tavix System v1", "Host unit", its port),
// connects, opens "&Monitor", goes through every tab taking a screenshot of
// each, switches "&Test" on and closes the monitor, then exits.
TEST(CorvaneProgram, MonitorOfAV1HostTabByTab) {
  testsupport::TempFolder temp;
  const std::string home = temp.File("home");
  const std::string shots = temp.File("shots");
  platform::CreateFolder(home);
  platform::CreateFolder(shots);
  platform::WriteFileAtomic(home + "/TavixIOUser.TVX", "");
  {
    platform::Profile profile(temp.File("Corvane.ini"));
    profile.WriteInt("Radio", "Compliance", 0);
  }
  testsupport::SimMonitorHost host;
  testsupport::HostIdentity identity;
  identity.version = "v1.86";
  testsupport::SimUnit unit(host.Rules().Merge(testsupport::RadioHostIdentRules(identity)));
  std::string monitor = "dialog Monitor Tavix System => wait 3000";
  for (int tab = 0; tab < 6; ++tab)
    monitor += "; tab 4049 " + std::to_string(tab) + "; wait 300; shot 0 monitor_tab" + std::to_string(tab);
  monitor += "; click 3501; wait 1500; click 3486\n";
  // The "Connecting" window shows when the connection takes a moment: it
  // stays until the connection is made.
  platform::WriteFileAtomic(temp.File("script.txt"),
                            "dialog Corvane ( => click 3021; click 3022; click 3028; click 1\n"
                            "dialog Connect a Device => click 3167; click 3180; choose 4444 " + UnitPortItem(unit.Path()) + "; click 1\n"
                            "dialog Connecting => wait 0\n" +
                                monitor);
  const platform::RunResult r =
      RunScriptedProgram({home, temp.File("Corvane.ini"), temp.File("script.txt"), unit.Path(), shots, {}, {}}, 90000);
  ASSERT_EQ(r.startError, 0);
  EXPECT_FALSE(r.timedOut) << "the program hung";
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string log = testsupport::ReadFileText(home + "/corvane_debug.txt");
  EXPECT_EQ(r.err.find("UI script:"), std::string::npos) << r.err;
  EXPECT_NE(log.find("[[init comms for device 0 (Tavix Host v1) on COM7"), std::string::npos) << log;
  EXPECT_NE(log.find("[[[Dialog MonitorTavixDlg "), std::string::npos) << log << r.err;
  const std::vector<std::string> commands = unit.Commands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), "show capture"), commands.end());
  EXPECT_NE(std::find(commands.begin(), commands.end(), "host ctrl=test"), commands.end());
  for (int tab = 0; tab < 6; ++tab)
    EXPECT_TRUE(platform::FileExists(shots + "/monitor_tab" + std::to_string(tab) + ".png")) << tab;
  // Copies for a person to look at, beside the other screenshots.
  const std::string keep = std::string(CORVANE_BUILT_BIN_DIR) + "/screenshots";
  platform::CreateFolder(keep);
  for (int tab = 0; tab < 6; ++tab)
    platform::WriteFileAtomic(keep + "/program_monitor_tab" + std::to_string(tab) + ".png",
                              testsupport::ReadFileText(shots + "/monitor_tab" + std::to_string(tab) + ".png"));
}

}  // namespace
}  // namespace app
