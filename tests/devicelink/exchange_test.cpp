/*
 * Tests a LinkSession talking to a simulated unit over the LinkTest fixture: sending with and
 * without an echo check, reading text lines and binary frames, waiting for "ok" or a given text,
 * comparing a unit's clock line with the PC's, and logging what is received. Each test opens a
 * SimUnit with Open before building its LinkSession, so every exchange goes through that open
 * port. Later tests cover losing the line, the shared abort flag, the 32-slot command ring filled
 * and drained from several threads, and the port lock that a holder may take again. The abort
 * flag, command ring and port lock are process-wide, so tests reset or set them as needed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "devicelink/debug/debug_log.h"
#include "devicelink/link/port_lock.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"
#include "devicelink/link/reply_scanner.h"
#include "platform/crc16.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/fake_clock.h"

namespace devicelink {
namespace {

using testsupport::SimUnit;

// Builds a frame as the tests expect it: two start bytes, the sequence byte, the payload length
// less one in two bytes with the high byte first, the payload, then its CRC-16/Modbus with the low
// byte first. For "AB" the length bytes are 0x00 0x01 and the whole frame is 9 bytes.
std::string FrameBytes(uint8_t seq, const std::string& payload) {
  std::string f = {'\x1E', '\xCF', static_cast<char>(seq), static_cast<char>((payload.size() - 1) >> 8),
                   static_cast<char>((payload.size() - 1) & 0xFF)};
  f += payload;
  const uint16_t crc = platform::Crc16Modbus(payload.data(), payload.size());
  f.push_back(static_cast<char>(crc & 0xFF));
  f.push_back(static_cast<char>(crc >> 8));
  return f;
}

class ExchangeTest : public LinkTest {};

TEST_F(ExchangeTest, CommandEchoRepliesAndOk) {
  SimUnit unit(testsupport::SimDialect::Host().Answer("ver", "Tavix Host v3.10\r\nok\r\n"));
  Open(unit, DeviceType::HostV1);
  LinkSession link;
  EXPECT_EQ(link.Send("", SendFlag::Echo), LinkResult::Ok);  // nothing at all is written
  // The simulated host answers "ver" with its banner and "ok"; the echo check consumes the echoed
  // text, leaving the echoed CR to read as a line.
  EXPECT_EQ(link.Send("ver", SendFlag::Echo | SendFlag::Paced), LinkResult::Ok);
  std::string line;
  ASSERT_EQ(link.ReadLine(line, 128, 1000), LinkResult::Ok);
  EXPECT_EQ(line, "");  // the echoed CR
  ASSERT_EQ(link.ReadLine(line, 128, 1000), LinkResult::Ok);
  EXPECT_EQ(line, "Tavix Host v3.10");
  EXPECT_EQ(link.WaitOk(1000), LinkResult::Ok);
  // Only a CR ends the command; no line feed is sent.
  EXPECT_EQ(unit.Received(), "ver\r");
  EXPECT_EQ(link.SendWaitOk("host dbg = 0"), LinkResult::Ok);
  EXPECT_EQ(link.EnterTerminal(), LinkResult::Ok);
  // The simulated unit must see "quiet" as a command within a second.
  EXPECT_EQ(CommsLockedSend("quiet"), 0);  // a session of its own inside this one
  EXPECT_TRUE(unit.WaitForCommand("quiet", 1000));
}

TEST_F(ExchangeTest, EchoThatStuttersOrCarriesStatusLines) {
  SimUnit unit(testsupport::SimDialect::Host());
  Open(unit, DeviceType::HostV1);
  LinkSession link;
  // "helo" and then "hello": the match restarts and completes on the second word.
  unit.SetEchoFilter([](char, const std::string& line) { return line == "hello" ? std::string("helohello") : ""; });
  EXPECT_EQ(link.Send("hello", SendFlag::Echo), LinkResult::Ok);
  EXPECT_EQ(link.Flush(), LinkResult::Ok);

  // A status line starting with '#' in the middle of the echo.
  unit.SetEchoFilter([](char c, const std::string& line) {
    // When the echo reaches "he" the unit sends the 'e' and then a whole '#' status line, so the
    // echo matcher meets a foreign line in the middle.
    return line == "he" ? std::string("e#status 12 ok\r\n") : std::string(1, c);
  });
  // Borrowing the two-wire RTU's skip set lets the matcher pass over the '#' line and finish the
  // echo.
  link.State().echoSkipSet = DialectOf(DeviceType::TwoWireRtu).echoSkipSet;
  EXPECT_EQ(link.Send("hello", SendFlag::Echo), LinkResult::Ok);
  EXPECT_EQ(link.Flush(), LinkResult::Ok);
  link.State().echoSkipSet.clear();
  // Without the skip set the echo never completes.
  EXPECT_EQ(link.Send("hello", SendFlag::Echo), LinkResult::TimedOut);
}

TEST_F(ExchangeTest, FrameCuttingIntoTheEchoMakesTheCommandGoAgain) {
  SimUnit unit(testsupport::SimDialect::Host());
  Open(unit, DeviceType::HostV1);
  LinkSession link;
  const std::string frame = FrameBytes(9, "AB");
  unit.SetEchoFilter([frame](char c, const std::string& line) {
    // After "hel" the unit echoes the second 'l' followed by a complete frame with sequence 9.
    // Received starting with "hellohello" shows the command went out a second time, and Ready
    // shows the frame was kept.
    return line == "hel" ? std::string("l") + frame : std::string(1, c);
  });
  EXPECT_EQ(link.Send("hello", SendFlag::Echo), LinkResult::Ok);
  EXPECT_TRUE(FrameReceiverOfLink().Ready());
  EXPECT_EQ(unit.Received().substr(0, 10), "hellohello");
}

TEST_F(ExchangeTest, RadioPromptAlreadySeenGetsNoExtraCr) {
  SimUnit unit(testsupport::SimDialect::Radio());
  Open(unit, DeviceType::Radio);
  LinkSession link;
  // The radio dialect makes the link wait for a prompt before sending.
  ASSERT_TRUE(link.State().waitForPrompt);
  unit.Send("\r\n> ");
  int byte = 0;
  // Characters are read one by one until the link notes the "> " prompt.
  while (!link.State().promptSeen && link.ReadChar(byte, 1000) == LinkResult::Ok) {
  }
  ASSERT_TRUE(link.State().promptSeen);
  EXPECT_EQ(link.Send("free", SendFlag::Echo), LinkResult::Ok);
  std::string line;
  // "free:" matches "Free: 12034", so case does not matter; the whole line is copied out.
  EXPECT_EQ(link.WaitFor("free:", &line, 1000), LinkResult::Ok);
  EXPECT_EQ(line, "Free: 12034");
  EXPECT_TRUE(unit.WaitForCommand("free", 1000));
  // The prompt was already seen, so the command went out with no CR before it.
  EXPECT_EQ(unit.Received(), "free\r");

  // Output after the prompt: the link asks for a fresh prompt with a CR first.
  unit.Send("noise");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(link.Send("free", SendFlag::Echo), LinkResult::Ok);
  // Polls for up to about a second until the unit has seen "free" twice.
  for (int i = 0; i < 1000 && unit.CountCommand("free") < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(unit.Commands().back(), "free");
  // The empty command just before the last one is the bare CR that asks for a fresh prompt.
  EXPECT_EQ(unit.Commands()[unit.Commands().size() - 2], "");
}

TEST_F(ExchangeTest, RadioThatNeverShowsItsPromptFailsAnEchoedCommand) {
  testsupport::FakeClock clock;
  clock.SetRealPollSlice(2);
  testsupport::ScopedClock scoped(clock);
  SimUnit unit;
  // A silent unit never shows a prompt.
  unit.SetSilent(true);
  Open(unit, DeviceType::Radio);
  LinkSession link;
  // The command is not sent; with an echo check that cannot be a success.
  EXPECT_EQ(link.Send("free", SendFlag::Echo), LinkResult::TimedOut);
  // Without the echo check the same call reports Ok, but only a CR reaches the unit; the next line
  // confirms no 'f' was sent.
  EXPECT_EQ(link.Send("free", SendFlag::None), LinkResult::Ok);
  EXPECT_TRUE(unit.WaitForReceived("\r", 1000));
  EXPECT_EQ(unit.Received().find('f'), std::string::npos);
}

TEST_F(ExchangeTest, LongLinesSplitAndFramesComeInsteadOfText) {
  SimUnit unit;
  Open(unit, DeviceType::HostV1);
  LinkSession link;
  unit.Send(std::string(200, 'x') + "\r\n");
  std::string line;
  ASSERT_EQ(link.ReadLine(line, 128, 1000), LinkResult::Ok);
  // One byte of the 128 is kept for the terminator, so 127 characters come back and the other 73
  // of the 200 form the next line.
  EXPECT_EQ(line, std::string(127, 'x'));
  ASSERT_EQ(link.ReadLine(line, 128, 1000), LinkResult::Ok);
  EXPECT_EQ(line, std::string(73, 'x'));
  // A buffer of zero with nothing pending simply runs out its 10 ms.
  EXPECT_EQ(link.ReadLine(line, 0, 10), LinkResult::TimedOut);
  // A buffer of one holds only its terminator: an empty line, nothing taken.
  unit.Send("xyz\r\n");
  ASSERT_EQ(link.ReadLine(line, 1, 1000), LinkResult::Ok);
  EXPECT_EQ(line, "");
  // A buffer of two gives one character, leaving "yz" for the next read.
  ASSERT_EQ(link.ReadLine(line, 2, 1000), LinkResult::Ok);
  EXPECT_EQ(line, "x");
  ASSERT_EQ(link.ReadLine(line, 128, 1000), LinkResult::Ok);
  EXPECT_EQ(line, "yz");

  unit.Send("ab" + FrameBytes(5, "PAYLOAD") + "cd\r\n");
  ASSERT_EQ(link.ReadLine(line, 128, 1000), LinkResult::Ok);
  // The frame comes back as the line: the "ab" before it is not returned, and the "cd" after it is
  // the next line.
  EXPECT_EQ(line, "PAYLOAD");
  EXPECT_EQ(link.LastFrameLength(), 7);
  ASSERT_EQ(link.ReadLine(line, 128, 1000), LinkResult::Ok);
  EXPECT_EQ(line, "cd");
  // A text line resets the last frame length to 0.
  EXPECT_EQ(link.LastFrameLength(), 0);

  // A frame that starts but never ends.
  unit.Send(FrameBytes(6, "XYZ").substr(0, 6));
  EXPECT_EQ(link.ReadLine(line, 128, 200), LinkResult::TimedOut);
  // After the time-out the receiver is back in its starting state.
  EXPECT_EQ(FrameReceiverOfLink().State(), 0);
}

TEST_F(ExchangeTest, ReadBinaryCopiesFramesAndDropsOnesTooLong) {
  SimUnit unit;
  Open(unit, DeviceType::HostV3);
  LinkSession link;
  uint8_t buffer[32] = {};
  int length = -1;
  unit.Send(FrameBytes(0x85, "0123456789A"));
  EXPECT_EQ(link.ReadFrame(buffer, 10, 1000, length), LinkResult::Ok);
  // With room for only 10, the 11-byte payload leaves length 0.
  EXPECT_EQ(length, 0);  // 11 bytes do not fit: dropped
  EXPECT_FALSE(FrameReceiverOfLink().Ready());
  // The dropped frame is not offered again, so this read times out.
  EXPECT_EQ(link.ReadFrame(buffer, 10, 100, length), LinkResult::TimedOut);
  unit.Send(FrameBytes(0x85, "hi"));
  // A negative size is accepted here, and the 2-byte payload is copied in.
  EXPECT_EQ(link.ReadFrame(buffer, -32, 1000, length), LinkResult::Ok);
  EXPECT_EQ(length, 2);
  // The buffer was zeroed, so the copied "hi" is followed by a terminator.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), "hi");
  EXPECT_EQ(link.Ack(), LinkResult::Ok);
  // The pause gives the acknowledgement time to reach the unit before its bytes are compared.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(unit.Received(), std::string("\x1F\xD8\x05\x00\x01\xAC\x70\x2D", 8));
}

TEST_F(ExchangeTest, WaitOkNeedsOkAsTheFirstWord) {
  SimUnit unit;
  Open(unit, DeviceType::HostV1);
  LinkSession link;
  unit.Send("OK 3\r\n");
  // "OK 3" is accepted: the first word is ok, whatever its case.
  EXPECT_EQ(link.WaitOk(1000), LinkResult::Ok);
  unit.Send("not ok\r\n");
  // For a host, "ok" that is not the first word is not enough, so the wait times out.
  EXPECT_EQ(link.WaitOk(200), LinkResult::TimedOut);
  link.State().linkType = DeviceType::TwoWireRtu;
  link.State().unitVariant = kVariantRtuX8;  // the eight-way RTU says "ok" anywhere in the line
  unit.Send("not ok\r\n");
  EXPECT_EQ(link.WaitOk(1000), LinkResult::Ok);
}

TEST_F(ExchangeTest, WaitForOnRadios) {
  SimUnit unit;
  Open(unit, DeviceType::Radio);
  LinkSession link;
  unit.Send("Reg 5 = 17\r\nSystem Busy, try again later\r\n");
  std::string copy;
  // "reg 5" matches "Reg 5 = 17" without regard to case, and the whole line is copied.
  EXPECT_EQ(link.WaitFor("reg 5", &copy, 1000), LinkResult::Ok);
  EXPECT_EQ(copy, "Reg 5 = 17");
  // The "System Busy" line ends the wait with Refused instead of letting it run out.
  EXPECT_EQ(link.WaitFor("never", nullptr, 1000), LinkResult::Refused);
  unit.Send("\x90");
  // With only this byte pending, the radio wait runs out its time instead.
  EXPECT_EQ(link.WaitFor("never", nullptr, 1000), LinkResult::TimedOut);
  link.State().linkType = DeviceType::HostV1;  // other units: lines, bounded by the time-out
  unit.Send("abc\r\n");
  EXPECT_EQ(link.WaitFor("zzz", nullptr, 200), LinkResult::TimedOut);
}

TEST_F(ExchangeTest, TimeLinesCompareTheUnitsClock) {
  // PC at 11 minutes 0 seconds past the hour.
  const std::time_t pc = 1767225600 + 11 * 60;
  // Only minutes and seconds are compared: the unit's 12:30 is 750 s, the PC's 11:00 is 660 s,
  // giving 90.
  EXPECT_EQ(ClockDifference("Time=10:12:30", pc), 90);
  EXPECT_EQ(ClockDifference("Time=10:12:30 100%s", pc), 90);
  // The unit's 59:59 is 3599 s and the PC's 00:01 is 1 s; the result is taken across the hour
  // boundary, giving -2 rather than 3598.
  EXPECT_EQ(ClockDifference("x Time=00:59:59", 1767225600 + 1), -2);  // across the hour
  // No clock, or a field that is not exactly hh:mm:ss: nothing is compared.
  for (const char* line : {"no clock", "Time=", "Time=10:12", "Time=10:12:3", "Time=10:35791395:30",
                           "Time=10:12:3099999999999", "Time=1:12:30", "Time=10-12-30", "Time=10:1x:30"}) {
    EXPECT_EQ(ClockDifference(line, pc), std::nullopt) << line;
  }
}

TEST_F(ExchangeTest, TimeLineAndReceivedBytesGoIntoTheDebugLog) {
  testsupport::TempFolder temp;
  const std::string log = temp.Path() + "/corvane_debug.txt";
  // The log and its previous copy go into the temporary folder, so the test reads back only its
  // own output.
  LogSetPaths(log, temp.Path() + "/corvane_debug_prev.txt");
  LogStart();
  // Time stands still while the line is read: a clock that the log writer's
  // sleeps moved on would run out the read's time-out whenever the line took
  // a moment to cross the pseudo-terminal.
  testsupport::FakeClock clock(testsupport::FakeClock::Mode::Manual);
  clock.SetNow(1767225600 + 3 * 3600 + 11 * 60);  // 11 minutes past the hour
  {
    testsupport::ScopedClock scoped(clock);
    SimUnit unit;
    Open(unit, DeviceType::HostV1);
    LinkSession link;
    unit.Send("Time=10:12:30 100%s\r\n");
    std::string line;
    ASSERT_EQ(link.ReadLine(line, 128, 1000), LinkResult::Ok);
    EXPECT_EQ(line, "Time=10:12:30 100%s");
    // Closing the port here, while the fake clock is still scoped, lets the writer reach its wait
    // on that clock.
    CommsClosePort();
    // The writer waits on the test clock until time moves, which it does
    // once the real clock is back.
    ASSERT_TRUE(clock.WaitForSleepers(1));
  }
  // Moving the clock releases the writer so LogStop finds everything written.
  clock.Advance(1000);
  LogStop();
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(log, text));
  EXPECT_NE(text.find("Time=10:12:30 100%s\r"), std::string::npos);  // each byte, verbatim
  // The PC's minutes and seconds, then the unit's clock (12:30) less the PC's.
  EXPECT_NE(text.find("\r\nPC calc=11:00\r\nDiff=90\r\n"), std::string::npos) << text;
  // The log also holds a marker for the port being set up.
  EXPECT_NE(text.find("[[uart init 0]]"), std::string::npos);
}

TEST_F(ExchangeTest, UnitThatDisappearsEndsTheExchangeAtOnce) {
  SimUnit unit(testsupport::SimDialect::Host());
  // The simulated unit drops the line when it receives "status".
  unit.DropLineOn("status");
  Open(unit, DeviceType::HostV1);
  const auto start = std::chrono::steady_clock::now();
  {
    LinkSession link;
    EXPECT_EQ(link.SendWaitOk("status"), LinkResult::Lost);
    EXPECT_TRUE(CommsLineLost());
    // The lost line is reported at once, well inside a normal wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    std::string line;
    // Later reads on the same session report Lost at once instead of waiting out their 3.5 s.
    EXPECT_EQ(link.ReadLine(line, 128, 3500), LinkResult::Lost);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
  }
  EXPECT_FALSE(CommsPortIsOpen()) << "the session that lost the line closed the port";
}

TEST_F(ExchangeTest, AbortEndsEveryWait) {
  SimUnit unit;
  unit.SetSilent(true);
  Open(unit, DeviceType::HostV1);
  LinkSession link;
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A second thread sets the process-wide abort flag 100 ms into the echo wait.
    CommsAbortFlag().store(1);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(link.Send("hello", SendFlag::Echo), LinkResult::Aborted);
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  int byte = 0;
  // The flag stays set, so the next read also returns Aborted and sets the byte to -1.
  EXPECT_EQ(link.ReadChar(byte, 5000), LinkResult::Aborted);
  EXPECT_EQ(byte, -1);
  EXPECT_EQ(CommsQueueCommand("x"), 0);  // the ring's lock is free: no wait, no abort
}

TEST(CommandRingTest, ThirtyTwoSlotsAndBinaryEntries) {
  CommandRingClear();
  const uint8_t payload[5] = {0, 1, 0, 2, 0};
  const std::string binary = MakeBinaryEntry(payload, 5);
  // Five payload bytes give a 7-byte entry.
  EXPECT_EQ(binary.size(), 7u);
  EXPECT_TRUE(IsBinaryEntry(binary));
  // A 128-byte payload is refused with an empty entry.
  EXPECT_EQ(MakeBinaryEntry(payload, 128), "");
  EXPECT_EQ(CommsQueueCommand(binary), 0);
  // The binary entry plus 31 text commands fill all 32 slots.
  for (int i = 1; i < kCommandRingSlots; ++i) EXPECT_EQ(CommsQueueCommand("cmd " + std::to_string(i)), 0);
  EXPECT_FALSE(CommandRingHasRoom(1));
  // With the ring full, queuing returns 1 and the count stays at 32.
  EXPECT_EQ(CommsQueueCommand("the 33rd"), 1);
  EXPECT_EQ(CommandRingCount(), 32);

  // A failed exchange leaves the entry; a good one removes it.
  EXPECT_EQ(CommandRingSendNext([](const std::string&) { return false; }), -1);
  EXPECT_EQ(CommandRingCount(), 32);
  std::string sent;
  EXPECT_EQ(CommandRingSendNext([&](const std::string& e) {
              sent = e;
              return true;
            }),
            1);
  // The oldest entry, the binary one, is the first sent.
  EXPECT_EQ(sent, binary);
  // Sending one entry freed a slot.
  EXPECT_EQ(CommsQueueCommand("again"), 0);
  CommandRingClear();
  // An empty ring gives 0 and never calls the sender.
  EXPECT_EQ(CommandRingSendNext([](const std::string&) { return true; }), 0);
}

TEST(CommandRingTest, QueueAndDrainFromManyThreads) {
  CommandRingClear();
  std::atomic<int> queued{0}, refused{0}, drained{0};
  std::atomic<bool> producing{true};
  std::thread drainer([&] {
    // The drainer keeps going until the producers have stopped and the ring is empty, so no queued
    // command is left behind.
    while (producing.load() || CommandRingCount() > 0) {
      if (CommandRingSendNext([&](const std::string&) { return true; }) == 1) ++drained;
    }
  });
  std::vector<std::thread> producers;
  for (int t = 0; t < 4; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        // A return of 0 means queued; a full ring refuses the command.
        if (CommsQueueCommand("t" + std::to_string(t)) == 0) ++queued;
        else ++refused;
        EXPECT_LE(CommandRingCount(), kCommandRingSlots);
      }
    });
  }
  for (auto& p : producers) p.join();
  producing.store(false);
  drainer.join();
  // Four producers each make 500 attempts, so every one of the 2000 is counted once as either
  // queued or refused.
  EXPECT_EQ(queued.load() + refused.load(), 2000);
  // Every queued command was drained exactly once.
  EXPECT_EQ(drained.load(), queued.load());
  EXPECT_EQ(CommandRingCount(), 0);
}

TEST(PortLockTest, AWholeExchangeKeepsOtherThreadsOut) {
  // The lock is set up again before the threads share it.
  CommsInitLock();
  std::atomic<int> inside{0};
  std::atomic<int> worst{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        std::lock_guard lock(CommsPortLock());
        std::lock_guard again(CommsPortLock());  // the holder may take it again
        const int now = ++inside;
        // Tracks the highest number of threads ever inside together; any overlap would push it
        // above 1.
        if (now > worst) worst = now;
        --inside;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(worst.load(), 1);
}

}  // namespace
}  // namespace devicelink
