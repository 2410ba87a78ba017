/*
 * Exercises the platform layer's clock, process runner, message-box defaults, console input and
 * serial port. The clock tests install a FakeClock through ScopedClock, so platform::GetClock and
 * the serial read timeout run on test-controlled time rather than the wall clock. The process,
 * console and serial tests use real child processes, a pipe in place of stdin and a
 * pseudo-terminal pair. They restore stdin afterwards and check that the port's terminal settings
 * return after Close.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

#include "platform/clock.h"
#include "platform/console_input.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/serial_port.h"
#include "tests/support/fake_clock.h"
#include "tests/support/pty_pair.h"
#include "tests/support/recording_modem_lines.h"

namespace {

TEST(ClockTest, TickDifferencesSurviveTheWrap) {
  testsupport::FakeClock clock;
  testsupport::ScopedClock use(clock);
  // Starting 0x100 ticks below the wrap and advancing 0x200 lands at 0x100. TicksSince must still
  // report 0x200, which unsigned subtraction gives: 0x100 - 0xFFFFFF00 = 0x200 modulo 2^32.
  clock.SetTick(0xFFFFFF00u);
  const uint32_t start = platform::GetClock().TickCount();
  clock.Advance(0x200);
  EXPECT_EQ(platform::GetClock().TickCount(), 0x100u);
  EXPECT_EQ(platform::TicksSince(start), 0x200u);
}

TEST(ClockTest, ManualClockSleepsUntilAdvanced) {
  testsupport::FakeClock clock(testsupport::FakeClock::Mode::Manual);
  testsupport::ScopedClock use(clock);
  std::atomic<bool> woke{false};
  std::thread sleeper([&] {
    platform::GetClock().Sleep(1000);
    woke = true;
  });
  // Waiting until the thread is inside Sleep makes sure the advances below happen while it sleeps.
  ASSERT_TRUE(clock.WaitForSleepers(1));
  clock.Advance(999);
  // A short real pause gives the sleeper a chance to wake wrongly after 999 of its 1000 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(woke);
  clock.Advance(1);
  sleeper.join();
  EXPECT_TRUE(woke);
}

TEST(ProcessTest, ArgumentsReachTheProgramUninterpreted) {
  // The format is reused for each argument. The space, the $( ) and the ; come out verbatim, so no
  // shell expanded them.
  auto run = platform::RunProcess({"printf", "%s|", "a b", "$(id)", ";ls"}, "", 5000);
  EXPECT_EQ(run.startError, 0);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "a b|$(id)|;ls|");
}

TEST(ProcessTest, InputExitCodesTimeOutAndMissingProgram) {
  auto cat = platform::RunProcess({"cat"}, "line one\nline two\n", 5000);
  EXPECT_EQ(cat.out, "line one\nline two\n");
  auto fail = platform::RunProcess({"sh", "-c", "echo err >&2; exit 3"}, "", 5000);
  EXPECT_EQ(fail.exitCode, 3);
  EXPECT_EQ(fail.err, "err\n");
  // A 200 ms limit on a 30 s sleep must report timedOut and a non-zero exit code.
  auto slow = platform::RunProcess({"sleep", "30"}, "", 200);
  EXPECT_TRUE(slow.timedOut);
  EXPECT_NE(slow.exitCode, 0);
  // A program that cannot start reports a non-zero startError.
  auto missing = platform::RunProcess({"/nonexistent/program"}, "", 1000);
  EXPECT_NE(missing.startError, 0);
}

TEST(MessageBoxTest, DefaultAnswersWithoutAHook) {
  // With no hook installed, the answer is the default button: the first one, unless kMbDefButton2
  // or kMbDefButton3 picks the second or third. Icon flags do not change it.
  EXPECT_EQ(platform::DefaultAnswer(platform::kMbYesNo), platform::kIdYes);
  EXPECT_EQ(platform::DefaultAnswer(platform::kMbYesNo | platform::kMbDefButton2), platform::kIdNo);
  EXPECT_EQ(platform::DefaultAnswer(platform::kMbOkCancel | platform::kMbIconWarning), platform::kIdOk);
  EXPECT_EQ(platform::DefaultAnswer(platform::kMbYesNoCancel | platform::kMbDefButton3), platform::kIdCancel);
}

TEST(ConsoleInputTest, EndOfInputCountsAsNoKey) {
  int pipeFds[2];
  // A pipe stands in for stdin. Its 6 bytes give one line ending in CR LF and then a single key,
  // and the write end is closed so later reads hit end of input.
  ASSERT_EQ(::pipe(pipeFds), 0);
  const int savedStdin = ::dup(STDIN_FILENO);
  ::dup2(pipeFds[0], STDIN_FILENO);
  ::close(pipeFds[0]);
  ASSERT_EQ(::write(pipeFds[1], "yes\r\nn", 6), 6);
  ::close(pipeFds[1]);
  std::string line;
  EXPECT_TRUE(platform::ReadLine(line, 1000));
  EXPECT_EQ(line, "yes");
  EXPECT_EQ(platform::ReadKey(1000), 'n');
  // After end of input, every read returns -1 again rather than blocking or failing.
  EXPECT_EQ(platform::ReadKey(1000), -1);
  EXPECT_EQ(platform::ReadKey(1000), -1);
  EXPECT_FALSE(platform::KeyWaiting());
  ::dup2(savedStdin, STDIN_FILENO);
  ::close(savedStdin);
}

TEST(SerialPortTest, ConfiguresReadsWritesAndRestoresOnAPseudoTerminal) {
  testsupport::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  // These are the slave's settings before the port opens, kept to compare after Close restores
  // them.
  termios before{};
  {
    int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ::tcgetattr(fd, &before);
    ::close(fd);
  }
  platform::SerialPort port;
  ASSERT_EQ(port.Open(pty.SlavePath()), platform::kSerialOk);
  // This sets 38400 baud, 8 data bits, even parity and 2 stop bits. ProgramBaud reads the speed
  // the pseudo-terminal now carries.
  ASSERT_EQ(port.Configure({38400, 8, 'E', 2}), platform::kSerialOk);
  EXPECT_EQ(pty.ProgramBaud(), 38400u);
  EXPECT_EQ(port.SetBaud(115200), platform::kSerialOk);
  EXPECT_EQ(pty.ProgramBaud(), 115200u);
  EXPECT_EQ(port.Configure({12345, 8, 'N', 1}), platform::kSerialError);  // not a line speed

  platform::SerialPort second;
  // While the first port holds the device, a second Open is refused.
  EXPECT_EQ(second.Open(pty.SlavePath()), platform::kSerialError);  // exclusive

  EXPECT_EQ(port.Write("ver\r"), 4);
  EXPECT_EQ(pty.ReadExactly(4, 2000), "ver\r");
  pty.WriteAll("ok\r\n");
  char buffer[16] = {};
  EXPECT_EQ(port.ReadExact(buffer, 4, 2000), 4);
  EXPECT_EQ(std::string(buffer, 4), "ok\r\n");
  EXPECT_EQ(port.Drain(1000), platform::kSerialOk);

  // A pseudo-terminal has no modem lines: reported, not fatal.
  EXPECT_EQ(port.SetDtr(true), platform::kSerialUnsupported);
  unsigned status = 0;
  EXPECT_EQ(port.GetModemStatus(status), platform::kSerialUnsupported);
  testsupport::ModemLineRecord lines;
  // Recording modem lines replace the missing hardware ones, so DTR, break and status calls
  // succeed and are logged.
  port.SetModemLines(std::make_unique<testsupport::RecordingModemLines>(lines));
  {
    // The break's 250 ms runs on the fake clock installed here.
    testsupport::FakeClock clock;
    testsupport::ScopedClock use(clock);
    EXPECT_EQ(port.SetDtr(false), platform::kSerialOk);
    EXPECT_EQ(port.SendBreak(250), platform::kSerialOk);
    EXPECT_EQ(port.GetModemStatus(status), platform::kSerialOk);
  }
  EXPECT_EQ(status, platform::kModemCarrier);
  // A break is logged as the break line raised and then dropped.
  EXPECT_EQ(lines.Calls(), (std::vector<std::string>{"DTR-", "BRK+", "BRK-"}));

  port.Close();
  int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
  termios after{};
  ::tcgetattr(fd, &after);
  ::close(fd);
  // Close must put back the slave's speed and control flags, and must release the exclusive hold
  // so the second port can open.
  EXPECT_EQ(::cfgetospeed(&after), ::cfgetospeed(&before));
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(second.Open(pty.SlavePath()), platform::kSerialOk);  // free again
}

TEST(SerialPortTest, SilenceTimesOutOnTheInjectedClockAndMissingPortsFail) {
  testsupport::PtyPair pty;
  platform::SerialPort port;
  ASSERT_EQ(port.Open(pty.SlavePath()), platform::kSerialOk);
  testsupport::FakeClock clock;
  testsupport::ScopedClock use(clock);
  const uint32_t start = clock.TickCount();
  char c;
  // No data arrives, so the read times out, and the fake clock must have advanced by the full
  // 30000 ms.
  EXPECT_EQ(port.Read(&c, 1, 30000), platform::kSerialTimeout);
  EXPECT_GE(clock.TickCount() - start, 30000u);  // thirty seconds of the clock, not of the test

  platform::SerialPort missing;
  EXPECT_EQ(missing.Open("/dev/does-not-exist"), platform::kSerialError);
  EXPECT_EQ(missing.LastError(), ENOENT);
  // /dev/null exists but is not a terminal, so Open fails there too. A port whose Open failed
  // reports kSerialNotOpen on Read.
  EXPECT_EQ(missing.Open("/dev/null"), platform::kSerialError);  // not a terminal
  EXPECT_EQ(missing.Read(&c, 1, 10), platform::kSerialNotOpen);
}

}  // namespace
