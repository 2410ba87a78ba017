/*
 * Tests the debug log module: LogText output is batched and written by a background writer,
 * LogDirect and LogTiming write at once, stamps have a fixed form, the file rotates to a
 * previous-log path after idle time at half the size limit, and the limit is kept in the profile.
 * DebugLogTest points the log at a temporary folder with its own profile and current folder, and
 * resets the module state after each test. ManualClockLogTest adds a manual fake clock, so a test
 * advances time and waits for exactly one writer cycle. Later tests cover the error-id list, the
 * errors-file viewer, the debug console sink and the blackbox trace file with its recovery into
 * the next log.
 */
#include "devicelink/debug/debug_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "devicelink/debug/debug_log_testing.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace devicelink;
using testsupport::FakeClock;
using testsupport::ReadFileText;

// Local calendar time, so the stamp checks hold in any time zone.
std::time_t LocalWhen(int year, int month, int day, int hour, int minute, int second) {
  // tm_isdst of -1 lets mktime decide whether daylight saving applies, so a summer date is not
  // shifted by an hour.
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// Polls done every real millisecond, whatever clock is installed, and returns false once the given
// number of seconds has passed.
bool WaitReally(const std::function<bool()>& done, int seconds = 10) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A log in a temporary program folder with its own profile and current
// folder; the module state goes back to program start afterwards.
class DebugLogTest : public ::testing::Test {
protected:
  // The profile is installed and the current folder moved before LogSetPaths, so the limit lookup
  // and the files kept in the current folder (errors.txt, bbox.txt) land in the temporary folder.
  void SetUp() override {
    savedFolder_ = platform::CurrentFolder();
    platform::SetAppProfile(&profile_);
    platform::SetCurrentFolder(dir_.Path());
    LogSetPaths(LogPath(), PrevPath());
  }
  void TearDown() override {
    // The log is stopped before the module state is reset; the folder and the profile are restored
    // last.
    StopLog();
    DebugResetForTests();
    platform::SetCurrentFolder(savedFolder_);
    platform::SetAppProfile(nullptr);
  }
  // Stops the log; overridden where time only moves when the test says so.
  virtual void StopLog() { LogStop(); }

  std::string LogPath() const { return dir_.File("corvane_debug.txt"); }
  std::string PrevPath() const { return dir_.File("corvane_debug_prev.txt"); }
  std::string LogContent() const { return ReadFileText(LogPath()); }

  testsupport::TempFolder dir_;
  // Declared after dir_, so the temporary folder exists when the profile's path is built.
  platform::Profile profile_{dir_.File("corvane.ini")};
  std::string savedFolder_;
};

// Time moves only when the test advances it, one writer cycle at a time.
class ManualClockLogTest : public DebugLogTest {
protected:
  // The writer sleeps on the manual clock, so this loop keeps advancing it in 5 ms steps until the
  // stopper thread's LogStop returns; otherwise the stop could wait on a clock that never moves.
  void StopLog() override {
    std::atomic<bool> done{false};
    std::thread stopper([&] {
      LogStop();
      done = true;
    });
    while (!done) {
      clock_.Advance(5);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stopper.join();
  }
  // Lets the sleeping writer run one cycle after `ms` of clock time and
  // waits until it has finished that cycle.
  void Cycle(uint32_t ms) {
    // WaitForSleepers(1) makes sure the writer is already asleep on the clock, so the advance
    // wakes it instead of passing before it sleeps; LogWriterCycles shows when that cycle has
    // finished.
    ASSERT_TRUE(clock_.WaitForSleepers(1));
    uint64_t before = LogWriterCycles();
    clock_.Advance(ms);
    ASSERT_TRUE(WaitReally([&] { return LogWriterCycles() > before; }));
  }

  FakeClock clock_{FakeClock::Mode::Manual};
  // Declared after clock_, so it is destroyed first and the clock is uninstalled before it goes
  // away.
  testsupport::ScopedClock scoped_{clock_};
};

// A stamp is CR LF, "[[[", the tag, the time with an unpadded hour, then day/two-digit
// month/two-digit year, "]]]" and CR LF; for example, 9:05:07 on 3 February 2026 gives "9:05:07
// 3/02/26", and a tag containing % passes through untouched.
TEST(DebugLogStampTest, StampBlockHasTheExactForm) {
  struct Case {
    int year, month, day, hour, minute, second;
    const char* tag;
    const char* expected;
  } cases[] = {
      {2026, 2, 3, 9, 5, 7, "Dialog CBaseDlg", "\r\n[[[Dialog CBaseDlg 9:05:07 3/02/26]]]\r\n"},
      {2031, 12, 31, 23, 59, 59, "Exiting Corvane", "\r\n[[[Exiting Corvane 23:59:59 31/12/31]]]\r\n"},
      {2000, 1, 1, 0, 0, 0, "Starting Corvane", "\r\n[[[Starting Corvane 0:00:00 1/01/00]]]\r\n"},
      {2109, 10, 10, 12, 0, 9, "100% %s", "\r\n[[[100% %s 12:00:09 10/10/09]]]\r\n"},
  };
  for (const Case& c : cases) {
    std::time_t when = LocalWhen(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(LogFormatStamp(c.tag, when), c.expected) << c.tag;
  }
  // Every tag is written in full, however long.
  std::string longTag(600, 'x');
  EXPECT_EQ(LogFormatStamp(longTag, LocalWhen(2026, 2, 3, 9, 5, 7)),
            "\r\n[[[" + longTag + " 9:05:07 3/02/26]]]\r\n");
}

// Printf directives reach the file as typed, so no path treats the text as a format; stamp and
// text land together after one writer cycle, while LogDirect's line is in the file at once.
TEST_F(ManualClockLogTest, StampAndTextReachTheFileVerbatim) {
  clock_.SetNow(LocalWhen(2026, 2, 3, 9, 5, 7));
  LogStart();
  ASSERT_TRUE(LogIsOpen());
  LogStamp("Dialog CBaseDlg");
  LogText("reply 100% %s %d %n %x\n");
  Cycle(5);
  EXPECT_EQ(LogContent(), "\r\n[[[Dialog CBaseDlg 9:05:07 3/02/26]]]\r\nreply 100% %s %d %n %x\n");
  LogDirect("direct %s\n");
  EXPECT_EQ(LogContent(), "\r\n[[[Dialog CBaseDlg 9:05:07 3/02/26]]]\r\nreply 100% %s %d %n %x\ndirect %s\n");
}

TEST_F(ManualClockLogTest, TextWaitsForTheWriterCycle) {
  LogStart();
  LogText("batched\n");
  // Still empty: LogText only queues until the writer runs.
  EXPECT_EQ(LogContent(), "");
  Cycle(5);
  EXPECT_EQ(LogContent(), "batched\n");
}

// With the log folder missing, every call does nothing, BlackboxRecover returns -1 as it does with
// no log open, and no file is created.
TEST_F(DebugLogTest, LogThatCannotBeOpenedStaysSilent) {
  LogSetPaths(dir_.File("missing/folder/corvane_debug.txt"), dir_.File("missing/folder/prev.txt"));
  LogStart();
  EXPECT_FALSE(LogIsOpen());
  LogText("lost\n");
  LogStamp("tag");
  LogDirect("lost\n");
  LogReopen();
  EXPECT_EQ(BlackboxRecover(), -1);
  LogStop();
  EXPECT_FALSE(platform::FileExists(dir_.File("missing/folder/corvane_debug.txt")));
}

// Starting appends after the earlier content, and LogStop writes out the pending text.
TEST_F(DebugLogTest, LogAppendsToAnExistingFile) {
  ASSERT_TRUE(platform::WriteFileAtomic(LogPath(), "earlier run\n"));
  LogStart();
  LogText("this run\n");
  LogStop();
  EXPECT_EQ(LogContent(), "earlier run\nthis run\n");
  EXPECT_FALSE(LogIsOpen());
  LogText("after stop\n");  // does nothing, and does not crash
  EXPECT_EQ(LogContent(), "earlier run\nthis run\n");
}

// The log rotates only when it has been idle for more than 1.6 s and its
// size, rounded to whole KB, is at least half the limit.
TEST_F(ManualClockLogTest, RotationAfterIdleTimeAtHalfTheLimit) {
  // Each finalSize sits at the rounding edge: (51199488 + 512) / 1024 is exactly 50000 KB, half of
  // 100000, while one byte less rounds down to 49999.
  struct Case {
    int limitKb;
    int64_t finalSize;
    bool rotates;
  } cases[] = {
      {100000, 51199488, true},   // (51199488 + 512) / 1024 = 50000
      {100000, 51199487, false},  // 49999 KB
      {20000, 10239488, true},    // 10000 KB
      {20000, 10239487, false},
  };
  const std::string text = "last line before idle\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finalSize);
    // The limit is read from the profile at LogStart, so it is written before the start.
    profile_.WriteInt("log", "DebugLimit", c.limitKb);
    ASSERT_TRUE(platform::WriteFileAtomic(PrevPath(), "older log"));
    platform::DeleteFileQuiet(LogPath());
    // A sparse file stands in for a long session's log.
    ASSERT_TRUE(platform::WriteFileAtomic(LogPath(), ""));
    // The empty file is extended to finalSize minus the text, so once the cycle writes the text
    // the file is exactly finalSize.
    ASSERT_EQ(::truncate(LogPath().c_str(), c.finalSize - static_cast<int64_t>(text.size())), 0);
    LogStart();
    LogText(text);
    Cycle(5);
    ASSERT_EQ(platform::FileSize(LogPath()), c.finalSize);

    // 5 + 1595 = 1600 ms since the write, which is not more than 1.6 s, so nothing rotates until
    // the next 10 ms.
    Cycle(1595);  // not yet idle long enough
    EXPECT_EQ(platform::FileSize(LogPath()), c.finalSize);
    EXPECT_EQ(ReadFileText(PrevPath()), "older log");

    Cycle(10);  // idle: closed, maybe rotated, and opened again at once
    EXPECT_TRUE(LogIsOpen());
    if (c.rotates) {
      EXPECT_EQ(platform::FileSize(PrevPath()), c.finalSize);
      EXPECT_EQ(platform::FileSize(LogPath()), 0);
    } else {
      EXPECT_EQ(platform::FileSize(LogPath()), c.finalSize);
      EXPECT_EQ(ReadFileText(PrevPath()), "older log");
    }
    LogText("after\n");
    Cycle(5);
    // After a rotation the new file holds only "after\n", 6 bytes; without one, those 6 bytes
    // follow finalSize.
    EXPECT_EQ(platform::FileSize(LogPath()), (c.rotates ? 0 : c.finalSize) + 6);
    // Stopped at the end of each case, so the next LogStart reads the next limit.
    StopLog();
  }
}

TEST_F(ManualClockLogTest, SteadyTrafficPostponesRotation) {
  ASSERT_TRUE(platform::WriteFileAtomic(LogPath(), ""));
  // 60000 KB is above half the default limit of 100000, so only the writes keep this file from
  // rotating.
  ASSERT_EQ(::truncate(LogPath().c_str(), 60000 * 1024), 0);  // above half the default limit
  LogStart();
  // Every write lands on an even tick, where forcing bit 0 puts the
  // last-write tick one ahead of the clock.
  for (int i = 0; i < 5; ++i) {
    LogText("x");
    Cycle(1000);  // each write restarts the idle time
  }
  EXPECT_FALSE(platform::FileExists(PrevPath()));
  // The last write is stamped one tick ahead, so 1601 ms later the idle time is exactly 1600, not
  // more than 1.6 s; the extra 5 ms cycle passes the limit.
  Cycle(1601);
  Cycle(5);
  EXPECT_TRUE(platform::FileExists(PrevPath()));
}

// Values under 10000, negatives included, are raised to 10000 and stored, while larger values are
// stored as given.
TEST_F(DebugLogTest, SetLimitRules) {
  // Not yet set: 0 becomes the minimum and is stored.
  EXPECT_EQ(LogSetLimit(0), 10000);
  EXPECT_EQ(profile_.GetInt("log", "DebugLimit"), 10000);

  EXPECT_EQ(LogSetLimit(50000), 50000);
  EXPECT_EQ(profile_.GetInt("log", "DebugLimit"), 50000);
  // 0 only reads the limit in force and stores nothing.
  ASSERT_TRUE(profile_.DeleteValue("log", "DebugLimit"));
  EXPECT_EQ(LogSetLimit(0), 50000);
  EXPECT_FALSE(profile_.HasValue("log", "DebugLimit"));

  struct Case {
    int given, inForce;
  } cases[] = {{9999, 10000}, {-5, 10000}, {10000, 10000}, {10001, 10001}, {250000, 250000}};
  for (const Case& c : cases) {
    EXPECT_EQ(LogSetLimit(c.given), c.inForce) << c.given;
    EXPECT_EQ(profile_.GetInt("log", "DebugLimit"), c.inForce) << c.given;
  }
}

// A missing value gives 100000 and stored values below 10000, 0 included, give 10000; the value in
// force is then written back to the profile.
TEST_F(DebugLogTest, StartTakesTheLimitFromTheProfile) {
  struct Case {
    const char* stored;  // nullptr: no value
    int inForce;
  } cases[] = {{nullptr, 100000}, {"20000", 20000}, {"500", 10000}, {"0", 10000}};
  for (const Case& c : cases) {
    // Reset for each case, so the previous case's limit does not carry over.
    DebugResetForTests();
    profile_.DeleteValue("log", "DebugLimit");
    if (c.stored) profile_.WriteString("log", "DebugLimit", c.stored);
    LogStart();
    EXPECT_EQ(LogSetLimit(0), c.inForce) << (c.stored ? c.stored : "none");
    EXPECT_EQ(profile_.GetInt("log", "DebugLimit"), c.inForce);
    LogStop();
  }
}

// Timing lines skip the writer and appear at once, each followed by " @ " and a number: the first
// shows the tick 70000 and the next the 250 ms that passed since; nothing is written while the
// flag is clear.
TEST_F(ManualClockLogTest, TimingLinesGoStraightIntoTheFile) {
  clock_.SetTick(70000);
  LogStart();
  LogTiming("ignored while the flag is clear");
  EXPECT_EQ(LogContent(), "");
  LogSetTimingFlag(true);
  LogTiming("scan %s");
  clock_.Advance(250);
  LogTiming("next");
  EXPECT_EQ(LogContent(), "scan %s @ 70000\nnext @ 250\n");
}

// After the file is moved, the old handle's text stays in moved.txt and the reopen creates a new
// file at the log path.
TEST_F(ManualClockLogTest, ReopenStartsWritingTheFileAtTheLogPathAgain) {
  LogStart();
  LogDirect("before\n");
  ASSERT_TRUE(platform::MoveFile(LogPath(), dir_.File("moved.txt")));
  LogReopen();
  EXPECT_TRUE(LogIsOpen());
  LogDirect("after\n");
  EXPECT_EQ(ReadFileText(dir_.File("moved.txt")), "before\n");
  EXPECT_EQ(LogContent(), "after\n");
}

// A clock whose tick read on the writer thread, right after the writer has
// written its batch, appends more text and has the shut-down request arrive
// before the writer looks at the stop flag.
class StopRaceClock final : public platform::Clock {
public:
  explicit StopRaceClock(std::string logPath) : logPath_(std::move(logPath)) {}
  // On the first tick read off the main thread once "first\n" is in the file, it queues
  // "Exiting\n", starts LogStop on another thread and waits until that thread has called Sleep, so
  // the stop request comes after the new text was queued.
  uint32_t TickCount() override {
    if (armed_ && std::this_thread::get_id() != mainThread_ &&
        ReadFileText(logPath_).find("first\n") != std::string::npos) {
      armed_ = false;
      LogText("Exiting\n");
      stopper_ = std::thread([this] {
        stopperId_ = std::this_thread::get_id();
        LogStop();
      });
      WaitReally([&] { return stopperPolling_.load(); });
    }
    // Starts at 1000 and rises by one on every read, so time always moves forward.
    return ++tick_;
  }
  void Sleep(uint32_t ms) override {
    // Marks that the stopper thread has reached a sleep inside LogStop, which releases the wait in
    // TickCount.
    if (std::this_thread::get_id() == stopperId_.load()) stopperPolling_ = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  std::time_t Now() override { return 1767225600; }
  uint64_t PerfCounter() override { return tick_; }
  uint64_t PerfFrequency() override { return 1000; }
  int PollFor(pollfd* fds, nfds_t count, uint32_t ms) override { return ::poll(fds, count, static_cast<int>(ms)); }

  void Arm() { armed_ = true; }
  void JoinStopper() {
    if (stopper_.joinable()) stopper_.join();
  }

private:
  std::string logPath_;
  std::thread::id mainThread_ = std::this_thread::get_id();
  std::atomic<std::thread::id> stopperId_{};
  std::atomic<bool> armed_{false};
  std::atomic<bool> stopperPolling_{false};
  std::atomic<uint32_t> tick_{1000};
  std::thread stopper_;
};

// Armed only after LogStart, so ticks read during start-up do not set off the race; the expected
// content needs the text queued after the last batch to be written before the log closes.
TEST_F(DebugLogTest, TextAppendedJustBeforeStopIsWritten) {
  StopRaceClock clock(LogPath());
  testsupport::ScopedClock scoped(clock);
  LogStart();
  clock.Arm();
  LogText("first\n");
  // Waits in real time, because this clock's Sleep really sleeps.
  ASSERT_TRUE(WaitReally([] { return !LogIsOpen(); }));
  clock.JoinStopper();
  EXPECT_EQ(LogContent(), "first\nExiting\n");
}

// Thread 0 uses LogDirect and threads 1 to 3 use LogText; each line carries the thread, an index
// and i % 37 copies of one letter, so a torn or reordered line fails the parse or the per-thread
// order check.
TEST_F(DebugLogTest, ManyThreadsLoseNoLineAndInterleaveNone) {
  LogStart();
  constexpr int kThreads = 4;
  constexpr int kLines = 1500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) {
        std::string line = "T" + std::to_string(t) + " " + std::to_string(i) + " ";
        line.append(static_cast<std::size_t>(i % 37), static_cast<char>('a' + t));
        line += "\n";
        if (t == 0)
          LogDirect(line);  // the byte reader's path, beside the batched one
        else
          LogText(line);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  LogStop();

  std::istringstream in(LogContent());
  std::string line;
  std::map<int, int> next;  // per thread, the line number expected next
  int total = 0;
  while (std::getline(in, line)) {
    int t = -1, i = -1;
    char rest[64] = {};
    // At least the thread and the index must parse; when i % 37 is 0, rest stays empty and matches
    // the empty expected string.
    ASSERT_GE(std::sscanf(line.c_str(), "T%d %d %63s", &t, &i, rest), 2) << line;
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    EXPECT_EQ(i, next[t]) << "thread " << t;
    EXPECT_EQ(std::string(rest), std::string(static_cast<std::size_t>(i % 37), static_cast<char>('a' + t)))
        << line;
    next[t] = i + 1;
    ++total;
  }
  // 4 × 1500 = 6000 lines in all.
  EXPECT_EQ(total, kThreads * kLines);
}

TEST_F(DebugLogTest, ErrorIdsGoToTheListInTheCurrentFolder) {
  ASSERT_TRUE(platform::WriteFileAtomic(dir_.File("errors.txt"), "from an earlier run\n"));
  // The count starts at 0 despite the earlier file, and the file is replaced, so only this run's
  // two ids remain in it.
  EXPECT_EQ(ErrorIdCount(), 0u);
  ErrorIdWrite(5);
  // A later change of the current folder keeps the list where it was opened.
  platform::SetCurrentFolder(dir_.File("elsewhere"));
  // The largest 32-bit unsigned value is written in full.
  ErrorIdWrite(4294967295u);
  EXPECT_EQ(ErrorIdCount(), 2u);
  EXPECT_EQ(ReadFileText(dir_.File("errors.txt")), "ID 5\nID 4294967295\n");
}

// With no folder to create the list in, the id is dropped and not counted.
TEST_F(DebugLogTest, ErrorListThatCannotBeCreatedStaysSilent) {
  platform::SetCurrentFolder(dir_.File("no/such/folder"));
  ErrorIdWrite(7);
  EXPECT_EQ(ErrorIdCount(), 0u);
}

// Restores PATH when the test ends.
class PathOverride {
public:
  // Remembers whether PATH was set at all, so the destructor can unset it instead of leaving it
  // empty.
  explicit PathOverride(const std::string& value) {
    const char* old = std::getenv("PATH");
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv("PATH", value.c_str(), 1);
  }
  ~PathOverride() {
    if (had_)
      ::setenv("PATH", old_.c_str(), 1);
    else
      ::unsetenv("PATH");
  }

private:
  bool had_ = false;
  std::string old_;
};

// The fake xdg-open writes its own path and each argument, one per line, to a temporary file and
// then renames it, so the test never reads a half-written record; the record must be exactly the
// viewer and folder + "/errors.txt" as one argument, and the $( ) text must not have run in either
// folder.
TEST_F(DebugLogTest, ErrorsFileViewerGetsTheAbsolutePathAsOneArgument) {
  // A folder name that a shell would split and expand.
  std::string folder = dir_.File("odd $(touch pwned) name; echo");
  ASSERT_TRUE(platform::CreateFolder(folder));
  ASSERT_TRUE(platform::CreateFolder(dir_.File("bin")));
  std::string record = dir_.File("viewer-args.txt");
  std::string viewer = dir_.File("bin/xdg-open");
  ASSERT_TRUE(platform::WriteFileAtomic(
      viewer, "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record + ".tmp'\n/bin/mv '" +
                  record + ".tmp' '" + record + "'\n"));
  ASSERT_EQ(::chmod(viewer.c_str(), 0755), 0);
  platform::SetCurrentFolder(folder);
  {
    // PATH holds only bin, so the fake viewer is found; the record is awaited after the override
    // ends because the viewer may run after ShowErrorsFile returns.
    PathOverride path(dir_.File("bin"));
    ShowErrorsFile();
  }
  ASSERT_TRUE(WaitReally([&] { return platform::FileExists(record); }));
  EXPECT_EQ(ReadFileText(record), viewer + "\n" + folder + "/errors.txt\n");
  EXPECT_FALSE(platform::FileExists(folder + "/pwned"));
  EXPECT_FALSE(platform::FileExists(dir_.File("pwned")));
}

// With PATH an empty folder, or empty itself, no viewer is found and ShowErrorsFile must simply
// return.
TEST_F(DebugLogTest, NoViewerMeansNothingHappens) {
  ASSERT_TRUE(platform::CreateFolder(dir_.File("empty")));
  PathOverride path(dir_.File("empty"));
  ShowErrorsFile();
  PathOverride none("");
  ShowErrorsFile();
}

// Records each console call as a string, so the order of open, write and close can be compared.
class RecordingSink final : public ConsoleSink {
public:
  void Open(const std::string& title) override { events.push_back("open " + title); }
  void Close() override { events.push_back("close"); }
  void Write(const std::string& text) override { events.push_back("write " + text); }
  std::vector<std::string> events;
};

// While disabled, opening leaves state 0 and nothing reaches the sink, yet open and close stamps
// are still logged, as the two stamp pairs at the end show.
TEST_F(ManualClockLogTest, ConsoleOpensOnlyWhenEnabledAndAlwaysStamps) {
  clock_.SetNow(LocalWhen(2026, 2, 3, 9, 5, 7));
  RecordingSink sink;
  SetConsoleSink(&sink);
  LogStart();

  OpenDebugConsole();  // not enabled
  EXPECT_EQ(ConsoleState(), 0);
  ConsoleWrite("unseen");
  CloseDebugConsole();
  EXPECT_TRUE(sink.events.empty());

  SetConsoleEnabled(true);
  OpenDebugConsole();
  EXPECT_EQ(ConsoleState(), 1);
  // The explicit length of 5 keeps the embedded NUL; the sink gets the 0x07 byte as 0xE1, with the
  // NUL and the other bytes unchanged.
  ConsoleWrite(std::string("a\x07" "b\0c", 5));
  SetConsoleState(2);  // held by a monitor: still written to
  ConsoleWrite("held");
  CloseDebugConsole();
  EXPECT_EQ(ConsoleState(), 0);
  // After the close nothing reaches the sink, so the event list ends with "close".
  ConsoleWrite("after close");
  EXPECT_EQ(sink.events, (std::vector<std::string>{"open Corvane Comms Debug", std::string("write a\xE1" "b\0c", 11),
                                                   "write held", "close"}));
  Cycle(5);
  std::string open = "\r\n[[[Open Console 9:05:07 3/02/26]]]\r\n";
  std::string close = "\r\n[[[Close Console 9:05:07 3/02/26]]]\r\n";
  EXPECT_EQ(LogContent(), open + close + open + close);
}

// The toggle flips the enabled flag and opens the console only when a port is open; disabling
// closes an open console first.
TEST_F(DebugLogTest, AboutBoxToggleFollowsThePort) {
  RecordingSink sink;
  SetConsoleSink(&sink);
  struct Step {
    bool portOpen;
    bool enabledAfter;
    int stateAfter;
    std::vector<std::string> events;
  } steps[] = {
      {false, true, 0, {}},                                     // enabled, but no port to echo
      {true, false, 0, {}},                                     // disabled again
      {true, true, 1, {"open Corvane Comms Debug"}},            // enabled with the port open
      {true, false, 0, {"open Corvane Comms Debug", "close"}},  // closed first, then disabled
  };
  for (const Step& step : steps) {
    ToggleDebugConsole(step.portOpen);
    EXPECT_EQ(ConsoleEnabled(), step.enabledAfter);
    EXPECT_EQ(ConsoleState(), step.stateAfter);
    EXPECT_EQ(sink.events, step.events);
  }
  // Held by a monitor and opened again: one window, state back to 1.
  SetConsoleEnabled(true);
  OpenDebugConsole();
  SetConsoleState(2);
  OpenDebugConsole();
  EXPECT_EQ(ConsoleState(), 1);
  EXPECT_EQ(sink.events.size(), 3u);
}

// Without a sink, the state still goes to 1 and back to 0, and writes are dropped.
TEST_F(DebugLogTest, ConsoleWithoutSinkKeepsItsState) {
  SetConsoleEnabled(true);
  OpenDebugConsole();
  EXPECT_EQ(ConsoleState(), 1);
  ConsoleWrite("nowhere to go");
  CloseDebugConsole();
  EXPECT_EQ(ConsoleState(), 0);
}

// --- Blackbox trace ---

TEST_F(ManualClockLogTest, TraceRecordsCreationMarksAndIsDeletedWhenClosed) {
  clock_.SetNow(LocalWhen(2026, 2, 3, 9, 5, 7));
  // The trace file lives in the current folder, which SetUp made dir_.
  std::string trace = dir_.File("bbox.txt");
  // Create returns 1 and writes a blank line, a yyyymmdd hh:mm:ss stamp and the reason as given; 3
  // February 2026 at 9:05:07 gives "20260203 09:05:07".
  EXPECT_EQ(BlackboxCreate(1, "Crash while Writing to Host %s"), 1);
  std::string created = "\n20260203 09:05:07 Create Blackbox trace 1: Crash while Writing to Host %s\n";
  EXPECT_EQ(ReadFileText(trace), created);

  std::string marks;
  // Each mark of the active trace is written at once as its number and a space, or a newline after
  // every 16th; marks for trace 2 are ignored.
  for (int i = 1; i <= 32; ++i) {
    BlackboxMark(1, i);
    BlackboxMark(2, 1000 + i);  // not the active trace
    marks += std::to_string(i) + (i % 16 == 0 ? "\n" : " ");
  }
  EXPECT_EQ(ReadFileText(trace), created + marks);
  EXPECT_EQ(marks, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32\n");

  BlackboxClose(2);  // not the active trace: nothing written, but no trace stays active
  EXPECT_EQ(ReadFileText(trace), created + marks);
  BlackboxMark(1, 99);
  EXPECT_EQ(ReadFileText(trace), created + marks);

  // Creating again restarts trace 1; closing the active trace deletes the file, and later marks do
  // not recreate it.
  EXPECT_EQ(BlackboxCreate(1, "again"), 1);
  BlackboxMark(1, 7);
  BlackboxClose(1);
  EXPECT_FALSE(platform::FileExists(trace));
  BlackboxMark(1, 8);  // after the close nothing brings the file back
  EXPECT_FALSE(platform::FileExists(trace));
}

// When bbox.txt cannot be created, Create returns 0, the failure goes to the log through the
// writer in the same stamped form, and marks are then ignored.
TEST_F(ManualClockLogTest, TraceThatCannotBeCreatedIsReportedInTheLog) {
  clock_.SetNow(LocalWhen(2026, 2, 3, 9, 5, 7));
  LogStart();
  platform::SetCurrentFolder(dir_.File("no/such/folder"));
  EXPECT_EQ(BlackboxCreate(1, "Crash while Writing to Host"), 0);
  BlackboxMark(1, 1);
  Cycle(5);
  EXPECT_EQ(LogContent(), "\n20260203 09:05:07 Couldn't Create Blackbox trace 1: Crash while Writing to Host\n");
  EXPECT_FALSE(platform::FileExists(dir_.File("no/such/folder/bbox.txt")));
}

// BlackboxRecover returns -1 with no log open, 1 when there is nothing to report or a trace was
// copied, and 0 for a trace ending in the closed marker, which is dropped without logging; a
// copied trace sits between the "Discovered" and "End of" lines.
TEST_F(DebugLogTest, RecoveryAtStart) {
  struct Case {
    const char* trace;  // nullptr: no trace file
    int result;
    const char* logged;
  } cases[] = {
      {nullptr, 1, ""},
      {"\n20260203 09:05:07 Create Blackbox trace 1: x\n1 2 Blackbox Trace closed!\n", 0, ""},
      {"\n20260203 09:05:07 Create Blackbox trace 1: 100% %s\n1 2 3 ", 1,
       "\n\nDiscovered Blackbox trace!\n\n20260203 09:05:07 Create Blackbox trace 1: 100% %s\n1 2 3 "
       "\nEnd of Blackbox trace!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace ? c.trace : "no trace");
    platform::DeleteFileQuiet(LogPath());
    if (c.trace) {
      ASSERT_TRUE(platform::WriteFileAtomic(dir_.File("bbox.txt"), c.trace));
    }
    EXPECT_EQ(BlackboxRecover(), -1);  // no log open yet
    LogStart();
    // LogStart has recovered it already; a second pass finds nothing.
    EXPECT_FALSE(platform::FileExists(dir_.File("bbox.txt")));
    EXPECT_EQ(LogContent(), c.logged);
    EXPECT_EQ(BlackboxRecover(), 1);
    LogStop();
    // The log is deleted and reopened after LogStart's own recovery, so the log then holds only
    // what this explicit BlackboxRecover call writes.
    if (c.trace) {
      ASSERT_TRUE(platform::WriteFileAtomic(dir_.File("bbox.txt"), c.trace));
      LogStart();
      platform::DeleteFileQuiet(LogPath());
      LogReopen();
      ASSERT_TRUE(platform::WriteFileAtomic(dir_.File("bbox.txt"), c.trace));
      EXPECT_EQ(BlackboxRecover(), c.result);
      EXPECT_EQ(LogContent(), c.logged);
      LogStop();
    }
  }
}

// The trace is left unclosed, so the next LogStart copies it word for word between the discovery
// and end lines; with marks 0 to 19 the line breaks after the 16th mark, 15.
TEST_F(DebugLogTest, TraceOfACrashedWriteAppearsInTheNextLog) {
  EXPECT_EQ(BlackboxCreate(1, "Crash while Writing to Host"), 1);
  for (int i = 0; i < 20; ++i) BlackboxMark(1, i);
  std::string left = ReadFileText(dir_.File("bbox.txt"));
  DebugResetForTests();  // the program dies here
  LogStart();
  LogStop();
  std::string log = LogContent();
  EXPECT_EQ(log, "\n\nDiscovered Blackbox trace!\n" + left + "\nEnd of Blackbox trace!\n");
  EXPECT_NE(log.find("\n0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n16 17 18 19 "), std::string::npos);
}

}  // namespace
