/*
 * Drives the device-link connection code against simulated units on pseudo-terminals, checking
 * which line speeds are tried, which quietening commands each device type gets, and how failures
 * are reported through scripted message boxes. Each ConnectionTest calls Configure with the unit's
 * path and a device type, then CommsConnect, and reads back what the SimUnit received. Tests whose
 * waits would cost real seconds install a fake clock first with UseFakeClock. ModemTest adds
 * recorded modem control lines and a counting connected window, so dialling, carrier loss, hang-up
 * and inactivity are checked by the order of the RTS and DTR calls.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <grp.h>
#include <unistd.h>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "tests/devicelink/link_fixture.h"
#include "platform/files.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_modem_lines.h"
#include "tests/support/temp_folder.h"

namespace devicelink {
namespace {

using testsupport::SimUnit;

// Stands in for the window shown while a modem link is up and only counts each callback; the
// counters are atomic, so the test can load them without taking a lock.
class RecordingConnectedWindow final : public ConnectedWindow {
public:
  void ShowAndReset() override { ++shows; }
  void Hide() override { ++hides; }
  void Tick() override { ++ticks; }
  std::atomic<int> shows{0}, hides{0}, ticks{0};
};

class ConnectionTest : public LinkTest {
protected:
  // Waits on a silent or noisy line cost real time only in short slices.
  void UseFakeClock() {
    clock_.SetRealPollSlice(5);
    scoped_ = std::make_unique<testsupport::ScopedClock>(clock_);
  }
  // LinkTest's teardown runs while the fake clock is still installed, so any wait it does while
  // closing the port still uses fake time; only then is the clock removed.
  void TearDown() override {
    LinkTest::TearDown();
    scoped_.reset();
  }
  testsupport::FakeClock clock_;
  std::unique_ptr<testsupport::ScopedClock> scoped_;
  // Scripted answers to message boxes: each Expect pairs part of a box's text with the button to
  // return, as Expect("COM9") matches the whole error line, and Shown() lists what was displayed.
  testsupport::ScriptedMessageBoxes boxes_;
};

// A Host unit is brought up at 57600 and quietened; "host monitor = 0" arrives twice while each
// other command arrives once.
TEST_F(ConnectionTest, HostConnectsAndIsQuietened) {
  SimUnit unit(testsupport::SimDialect::Host());
  Configure(unit.Path(), DeviceType::HostV1);
  EXPECT_EQ(CommsConnect(), 0);
  EXPECT_TRUE(CommsPortIsOpen());
  EXPECT_TRUE(CommsIsConnected());
  EXPECT_EQ(CommsCheckConnected(), 0);
  EXPECT_EQ(unit.Pty().ProgramBaud(), 57600u);
  EXPECT_EQ(unit.CountCommand("host monitor = 0"), 2);
  for (const char* c : {"host dbg = 0", "host comms = 0", "host unsol = 0", "debug set 0"})
    EXPECT_EQ(unit.CountCommand(c), 1) << c;
  // CommsRelease(false) leaves the port open and only CommsRelease(true) closes it, after which
  // the check shows "Not connected" and returns -1.
  CommsRelease(false);
  EXPECT_TRUE(CommsPortIsOpen());
  CommsRelease(true);
  EXPECT_FALSE(CommsPortIsOpen());
  boxes_.Expect("Not connected");
  EXPECT_EQ(CommsCheckConnected(), -1);
}

// The radio answers only at 38400, so the earlier attempts fail; SpeedsSeen lists a repeated rate
// once, which is why four attempts show three speeds.
TEST_F(ConnectionTest, RadioAnsweringOnlyAt38400IsFoundOnTheFourthAttempt) {
  UseFakeClock();
  SimUnit unit(testsupport::SimDialect::Radio().AtBaud(38400));
  Configure(unit.Path(), DeviceType::Radio);
  ASSERT_EQ(CommsConnect(), 0);
  EXPECT_EQ(unit.Pty().ProgramBaud(), 38400u);
  // Configured rate, then 9600, 19200, 38400: 9600 is tried twice.
  EXPECT_EQ(unit.SpeedsSeen(), (std::vector<uint32_t>{9600, 19200, 38400}));
  EXPECT_EQ(unit.CountCommand("debug 0"), 1);
  // "unsol 0" may reach the unit after CommsConnect returns, so the test waits up to 1000 ms
  // before counting it.
  EXPECT_TRUE(unit.WaitForCommand("unsol 0", 1000));
  EXPECT_EQ(unit.CountCommand("unsol 0"), 1);
  EXPECT_EQ(unit.CountCommand("timestamp 0"), 0);  // only a Base radio
}

// After the configured 9600 the attempts on a silent two-wire host alternate between 57600 and
// 115200; answering Cancel on the box makes the connect return -1 with the port closed.
TEST_F(ConnectionTest, TwoWireHostAlternatesSpeedsAndGivesUpAfterFifteenAttempts) {
  UseFakeClock();
  SimUnit unit;
  unit.SetSilent(true);
  Configure(unit.Path(), DeviceType::TwoWireHost, 9600);
  boxes_.Expect("Unit not responding", platform::kIdCancel);
  EXPECT_EQ(CommsConnect(), -1);
  EXPECT_FALSE(CommsPortIsOpen());
  const std::vector<uint32_t> speeds = unit.SpeedsSeen();
  ASSERT_GE(speeds.size(), 4u);
  EXPECT_EQ(std::vector<uint32_t>(speeds.begin(), speeds.begin() + 4),
            (std::vector<uint32_t>{9600, 57600, 115200, 57600}));
  // Counts each occurrence of "hello" in everything the unit received, resuming the search one
  // past each match.
  auto hellos = [&] {
    std::size_t n = 0;
    const std::string received = unit.Received();
    for (std::size_t at = 0; (at = received.find("hello", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  // The last hello may still be arriving when CommsConnect returns, so the count is polled for up
  // to about 1000 ms of real time.
  for (int i = 0; i < 1000 && hellos() < static_cast<std::size_t>(kConnectAttempts); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(hellos(), static_cast<std::size_t>(kConnectAttempts));  // one "hello" per attempt
}

// COM20 is mapped to the unit's path through CORVANE_PORTS, and the box names both the COM name
// and, in parentheses, the device path.
TEST_F(ConnectionTest, NotRespondingNamesThePortByItsDevicePath) {
  UseFakeClock();
  SimUnit unit;
  unit.SetSilent(true);
  ::setenv("CORVANE_PORTS", ("20=" + unit.Path()).c_str(), 1);
  Configure("COM20", DeviceType::TwoWireHost, 9600);
  boxes_.Expect("Unit not responding", platform::kIdCancel);
  EXPECT_EQ(CommsConnect(), -1);
  ::unsetenv("CORVANE_PORTS");
  ASSERT_FALSE(boxes_.Shown().empty());
  EXPECT_EQ(boxes_.Shown().back().text, "Unit not responding on COM20 (" + unit.Path() + ")");
}

// The waker waits until every attempt's hello has arrived, then lets the unit answer; Retry on the
// box starts another round that now succeeds, after which the unit gets "ps dbg 0" once and then
// "quiet".
TEST_F(ConnectionTest, RetryAfterNotRespondingGoesOnWithTheNextRates) {
  UseFakeClock();
  SimUnit unit(testsupport::TwoWireHostRules());
  unit.SetSilent(true);
  Configure(unit.Path(), DeviceType::TwoWireHost);
  // The unit wakes up while the box is shown; Retry finds it.
  boxes_.Expect("Unit not responding", platform::kIdRetry);
  std::thread waker([&] {
    auto hellos = [&] {
      int n = 0;
      const std::string r = unit.Received();
      for (std::size_t at = 0; (at = r.find("hello", at)) != std::string::npos; ++at) ++n;
      return n;
    };
    while (hellos() < kConnectAttempts) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    unit.SetSilent(false);
  });
  EXPECT_EQ(CommsConnect(), 0);
  waker.join();
  EXPECT_EQ(unit.CountCommand("ps dbg 0"), 1);
  EXPECT_TRUE(unit.WaitForCommand("quiet", 1000));
}

TEST_F(ConnectionTest, EachLinkTypeQuietensItsUnitItsOwnWay) {
  UseFakeClock();
  struct Case {
    DeviceType type;
    UnitRole role;
    std::vector<std::string> sent;  // the commands the unit got, in order (bare CRs left out)
  };
  // For RadioV1 the Base role adds "timestamp 0" after the commands a plain radio gets.
  const Case cases[] = {
      {DeviceType::TwoWireRtu, UnitRole::None, {"q00"}},
      {DeviceType::Kestrum, UnitRole::None, {"hello"}},
      {DeviceType::RadioV1, UnitRole::Base, {"hello", "debug 0", "unsol 0", "timestamp 0"}},
  };
  for (const Case& c : cases) {
    SimUnit unit(testsupport::SimDialect::For(c.type));
    Configure(unit.Path(), c.type);
    // Set after Configure and before CommsConnect, so the connect sees this case's role.
    Link().unitRole = c.role;
    EXPECT_EQ(CommsConnect(), 0) << Index(c.type);
    // Waiting for the last expected command means the whole sequence has arrived before Commands()
    // is read.
    EXPECT_TRUE(unit.WaitForCommand(c.sent.back(), 1000));
    std::vector<std::string> commands;
    for (const std::string& line : unit.Commands()) {
      if (!line.empty()) commands.push_back(line);
    }
    // A unit slow to echo (a loaded machine) may cost an attempt; the
    // attempt that succeeded sends exactly these.
    ASSERT_GE(commands.size(), c.sent.size()) << Index(c.type);
    // Compares only the last sent.size() commands; for example, with six commands received for
    // RadioV1, the last four must equal the expected list.
    EXPECT_EQ(std::vector<std::string>(commands.end() - static_cast<long>(c.sent.size()), commands.end()), c.sent)
        << Index(c.type);
    // Closes the port before the next case configures a new unit.
    CommsClosePort();
  }
}

// Runs on real time: the canceller presses Cancel on the headless connect window once the first
// hello arrives, and the connect must then end with -1 in under 3 s, the port closed and the
// window run once and hidden.
TEST_F(ConnectionTest, CancelWhileConnectingClosesThePort) {
  SimUnit unit;
  unit.SetSilent(true);
  Configure(unit.Path(), DeviceType::HostV1);
  HeadlessConnectWindow window;
  SetConnectWindows(&window, nullptr);
  std::thread canceller([&] {
    while (unit.Received().find("hello") == std::string::npos)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    window.Cancel();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(CommsConnect(), -1);
  canceller.join();
  EXPECT_FALSE(CommsPortIsOpen());
  EXPECT_EQ(window.Runs(), 1);
  EXPECT_FALSE(window.Showing());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

// Retry on the first box makes CommsOpenPort try again and Cancel on the second makes it give up,
// so exactly two boxes are shown; each gives error 1.2, the port and strerror's reason.
TEST_F(ConnectionTest, MissingPortReportsTheStepAndTheSystemsReason) {
  Configure("/dev/corvane-no-such-port", DeviceType::HostV1);
  boxes_.Expect("opening comm port", platform::kIdRetry);
  boxes_.Expect("opening comm port", platform::kIdCancel);
  EXPECT_EQ(CommsOpenPort(0), -1);
  ASSERT_EQ(boxes_.Shown().size(), 2u);
  EXPECT_EQ(boxes_.Shown()[0].text,
            "Error 1.2 opening comm port /dev/corvane-no-such-port : No such file or directory");

  ::setenv("CORVANE_PORTS", "9=/dev/corvane-unit9", 1);
  // With a mapped COM name, the error text shows the name and then the device path in parentheses.
  Configure("COM9", DeviceType::HostV1);
  boxes_.Expect("COM9", platform::kIdCancel);
  EXPECT_EQ(CommsConnect(), -1);
  EXPECT_EQ(boxes_.Shown().back().text,
            "Error 1.2 opening comm port COM9 (/dev/corvane-unit9) : No such file or directory");
  ::unsetenv("CORVANE_PORTS");
}

// Refused permission is the usual first-day failure on Linux: the text says
// which group grants it and how to join. Other errors keep the system's text.
TEST(OpenPortErrorTextTest, PermissionNamesTheDevicesGroup) {
  // Creates an ordinary file owned by the group dialout so OpenPortErrorText can look up the
  // device's group; chown with uid -1 leaves the owner unchanged.
  testsupport::TempFolder temp;
  const std::string device = temp.Path() + "/ttyS0";
  ASSERT_TRUE(platform::WriteFileAtomic(device, ""));
  const group* dialout = ::getgrnam("dialout");
  ASSERT_NE(dialout, nullptr) << "Debian has the dialout group";
  ASSERT_EQ(::chown(device.c_str(), static_cast<uid_t>(-1), dialout->gr_gid), 0);

  const std::string text = OpenPortErrorText(device, EACCES);
  EXPECT_EQ(text, std::string(std::strerror(EACCES)) + ". Opening " + device +
                      " needs membership of the group dialout: sudo usermod -aG dialout $USER, then log in again");
  EXPECT_NE(OpenPortErrorText("/dev/corvane-no-such-port", EACCES).find("group dialout"), std::string::npos)
      << "a device it cannot look at is taken to be the usual group's";
  EXPECT_EQ(OpenPortErrorText(device, ENOENT), std::strerror(ENOENT));
  EXPECT_EQ(OpenPortErrorText(device, EBUSY), std::strerror(EBUSY));
}

// A bare "4" becomes COM4 and is mapped through CORVANE_PORTS; a Kestrum link gets 115200 8N1 and
// quietOnConnect false, so no "quiet" reaches the unit.
TEST_F(ConnectionTest, PortNamesMapThroughThePortTable) {
  SimUnit unit(testsupport::HostRules());
  ::setenv("CORVANE_PORTS", ("4=" + unit.Path()).c_str(), 1);
  Configure("4", DeviceType::Kestrum);  // a bare number is COMn
  EXPECT_EQ(Link().portName, "COM4");
  EXPECT_EQ(Link().lineSettings, "baud=115200 parity=N data=8 stop=1");
  EXPECT_FALSE(Link().quietOnConnect);
  EXPECT_EQ(CommsConnect(), 0);
  EXPECT_EQ(unit.Pty().ProgramBaud(), 115200u);
  EXPECT_EQ(unit.CountCommand("quiet"), 0);
  ::unsetenv("CORVANE_PORTS");

  // ParseLineSettings fills a LineSettings from key=value pairs; the failing cases show that baud
  // is required and must be numeric, and that data=9 is rejected.
  platform::LineSettings s;
  EXPECT_TRUE(ParseLineSettings("baud=19200 parity=E data=7 stop=2", s));
  EXPECT_EQ(s.baud, 19200u);
  EXPECT_EQ(s.parity, 'E');
  EXPECT_EQ(s.dataBits, 7);
  EXPECT_EQ(s.stopBits, 2);
  EXPECT_FALSE(ParseLineSettings("parity=N data=8", s));
  EXPECT_FALSE(ParseLineSettings("baud=x", s));
  EXPECT_FALSE(ParseLineSettings("baud=9600 data=9", s));
}

// Every modem test runs on the fake clock, installed in SetUp, so dial and answer timeouts pass
// without real waits.
class ModemTest : public ConnectionTest {
protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    UseFakeClock();
  }
  // The fourth Configure argument, true, makes a modem link; the phone number, the recording modem
  // lines and the counting connected window are all in place before any connect.
  void ConfigureModem(SimUnit& unit) {
    Configure(unit.Path(), DeviceType::Kestrum, 0, true);
    ASSERT_TRUE(Link().modem);
    Link().phoneNumber = "5551234";
    // The recording lines write into lines_, whose mutex guards both the call list and the carrier
    // flag the tests clear to simulate a lost carrier.
    Link().port.SetModemLines(std::make_unique<testsupport::RecordingModemLines>(lines_));
    SetConnectWindows(nullptr, &connected_);
  }
  // Copies the call list under the lock, so the caller gets a snapshot.
  std::vector<std::string> Calls() {
    std::lock_guard lock(lines_.mutex);
    return lines_.calls;
  }
  testsupport::ModemLineRecord lines_;
  RecordingConnectedWindow connected_;
};

// A successful dial shows the connected window once, starts the inactivity timer and raises the
// lines in the order RTS, DTR, RTS; each timer run ticks the window.
TEST_F(ModemTest, DialsConnectsAndHangsUpWhenTheCarrierGoes) {
  SimUnit unit(testsupport::ModemRules().Merge(testsupport::HostRules()));
  ConfigureModem(unit);
  ASSERT_EQ(CommsConnect(), 0);
  EXPECT_TRUE(unit.WaitForCommand("atdt5551234", 100));
  EXPECT_EQ(connected_.shows.load(), 1);
  EXPECT_TRUE(ModemTimerRunning());
  EXPECT_EQ(Calls(), (std::vector<std::string>{"RTS+", "DTR+", "RTS+"}));
  ModemInactivityTimer();
  EXPECT_EQ(connected_.ticks.load(), 1);

  {
    std::lock_guard lock(lines_.mutex);
    lines_.carrier = false;
    lines_.calls.clear();
  }
  // With the carrier gone, the check hangs up with "ath", drops RTS before DTR, hides the window
  // and stops the timer.
  EXPECT_FALSE(CommsIsConnected());
  boxes_.Expect("Not connected");
  EXPECT_EQ(CommsCheckConnected(), -1);
  EXPECT_FALSE(CommsPortIsOpen());
  EXPECT_EQ(Calls(), (std::vector<std::string>{"RTS-", "DTR-"}));
  EXPECT_EQ(unit.CountCommand("ath"), 1);
  EXPECT_EQ(connected_.hides.load(), 1);
  EXPECT_FALSE(ModemTimerRunning());
}

// When the carrier is lost at release, the lines drop in the order DTR then RTS, the reverse of
// the check path above.
TEST_F(ModemTest, LostCarrierAtReleaseDropsTheLinesAndClosesThePort) {
  SimUnit unit(testsupport::ModemRules().Merge(testsupport::HostRules()));
  ConfigureModem(unit);
  ASSERT_EQ(CommsConnect(), 0);
  {
    std::lock_guard lock(lines_.mutex);
    lines_.carrier = false;
    lines_.calls.clear();
  }
  CommsRelease(false);
  EXPECT_FALSE(CommsPortIsOpen());
  EXPECT_EQ(Calls(), (std::vector<std::string>{"DTR-", "RTS-"}));
  EXPECT_EQ(connected_.hides.load(), 1);
}

// The modem's reply to the dial becomes the box text: "NO CARRIER" appears as given, and no reply
// at all appears as TIMEOUT; in neither case is the connected window shown.
TEST_F(ModemTest, NoCarrierAndNoAnswerGiveConnectionFailure) {
  {
    SimUnit unit(testsupport::ModemRules("NO CARRIER"));
    ConfigureModem(unit);
    boxes_.Expect("Connection failure (NO CARRIER)", platform::kIdCancel);
    EXPECT_EQ(CommsConnect(), -1);
    EXPECT_FALSE(CommsPortIsOpen());
    EXPECT_EQ(connected_.shows.load(), 0);
  }
  {
    SimUnit unit(testsupport::ModemRules(""));
    ConfigureModem(unit);
    boxes_.Expect("Connection failure (TIMEOUT)", platform::kIdCancel);
    EXPECT_EQ(CommsConnect(), -1);
    EXPECT_FALSE(CommsPortIsOpen());
  }
}

// A silent modem gives "Modem not responding"; a modem that connects to a silent far unit gives
// "Unit not responding" and ends with DTR-, RTS- and "ath\r" sent.
TEST_F(ModemTest, SilentModemAndSilentFarUnit) {
  {
    SimUnit unit;
    unit.SetSilent(true);
    ConfigureModem(unit);
    boxes_.Expect("Modem not responding", platform::kIdCancel);
    EXPECT_EQ(CommsConnect(), -1);
  }
  {
    // The modem connects but nobody answers at the other end: hang up.
    SimUnit unit(testsupport::ModemRules());
    // The rule fires on any command that starts with atdt: it silences the unit and replies
    // CONNECT 9600, so the modem stage passes while the far-unit stage hears nothing.
    unit.AddRule({"atdt", "", testsupport::SimRule::Match::Prefix,
                  [](SimUnit& u, const std::string&) {
                    u.SetSilent(true);
                    return std::string("\r\nCONNECT 9600\r\n");
                  },
                  -1});
    ConfigureModem(unit);
    boxes_.Expect("Unit not responding", platform::kIdOk);
    EXPECT_EQ(CommsConnect(), -1);
    EXPECT_FALSE(CommsPortIsOpen());
    const std::vector<std::string> calls = Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()), (std::vector<std::string>{"DTR-", "RTS-"}));
    EXPECT_TRUE(unit.WaitForReceived("ath\r", 1000));
  }
}

// The canceller waits for the dial command and then cancels; the lines still end DTR-, RTS-, and
// the connected window never shows.
TEST_F(ModemTest, CancelWhileDiallingHangsUp) {
  SimUnit unit(testsupport::ModemRules(""));
  ConfigureModem(unit);
  HeadlessConnectWindow window;
  SetConnectWindows(&window, &connected_);
  std::thread canceller([&] {
    unit.WaitForCommand("atdt5551234", 10000);
    window.Cancel();
  });
  EXPECT_EQ(CommsConnect(), -1);
  canceller.join();
  EXPECT_FALSE(CommsPortIsOpen());
  EXPECT_TRUE(unit.WaitForReceived("ath\r", 1000));  // the hang-up goes out despite the cancel
  const std::vector<std::string> calls = Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()), (std::vector<std::string>{"DTR-", "RTS-"}));
  EXPECT_EQ(connected_.shows.load(), 0);
}

// With inactivityLimit 5, advancing the fake clock 6000 ms and running the timer once closes the
// port and hides the connected window.
TEST_F(ModemTest, InactivityHangsUp) {
  SimUnit unit(testsupport::ModemRules().Merge(testsupport::HostRules()));
  ConfigureModem(unit);
  Link().inactivityLimit = 5;
  ASSERT_EQ(CommsConnect(), 0);
  clock_.Advance(6000);
  ModemInactivityTimer();
  EXPECT_FALSE(CommsPortIsOpen());
  EXPECT_EQ(connected_.hides.load(), 1);
}

}  // namespace
}  // namespace devicelink
