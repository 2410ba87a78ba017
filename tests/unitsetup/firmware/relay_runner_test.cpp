// The runner with the embedded relay, running the stand-in programmer in a
// temporary OSRFW as real child processes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "resources/conrelay/relay_image.h"
#include "tests/support/own_processes.h"
#include "tests/unitsetup/firmware/osrfw_fixture.h"
#include "unitsetup/firmware/relay_runner.h"

namespace {

using firmware::RelayRunner;

// The runner writes the relay image into the OSRFW folder and runs programmers through it. The
// sink can run on the runner's reader thread, so it and Log share the mutex.
class RunnerTest : public ::testing::Test {
protected:
  // osrfw is declared before runner, so its folder path exists when the runner is built.
  RunnerTest() : runner(osrfw.Path(), resources::RelayImage()) {
    osrfw.AddProgrammer("fake_programmer");
    log.Set(" \r\n \r\n");
    runner.SetLogSink([this](const firmware::ChunkOutcome& out) {
      std::lock_guard<std::mutex> lock(mutex);
      log.Apply(out);
    });
  }
  std::string Log() {
    std::lock_guard<std::mutex> lock(mutex);
    return log.Text();
  }
  // Polls every 10 ms until done holds, and returns false once the deadline, 20 s by default, has
  // passed.
  bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  bool Ended() {
    return WaitFor([this] { return runner.RunState() == firmware::kRunEnded; });
  }
  // The stand-in programmer's next output waits for this file: a test lets
  // it go on once it saw the last text, so that each text is shown before
  // the next one replaces it.
  std::string GoAhead() const { return osrfw.home.File("go-ahead"); }
  void GiveGoAhead() const { std::ofstream(GoAhead()).close(); }
  // Kills any relay and joins the reader before checking that the relay file is gone and no
  // process still runs from OSRFW.
  void ExpectNothingLeft() {
    runner.KillRelays();
    runner.JoinReader();
    EXPECT_FALSE(std::filesystem::exists(runner.RelayPath()));
    EXPECT_TRUE(testsupport::ProcessesRunningFrom(osrfw.Path()).empty());
  }

  fwtest::Osrfw osrfw;
  RelayRunner runner;
  std::mutex mutex;
  firmware::LogText log;
};

// A is shown, B then rewrites it, and the result line is appended after the last go-ahead, leaving
// the seed lines, B and the result.
TEST_F(RunnerTest, ARunShowsTheScreenRewritesAndItsResult) {
  ASSERT_EQ(runner.RunThroughRelay({"fake_programmer", "A\\r", "B\\r", "--go-ahead", GoAhead()}), 0);
  EXPECT_TRUE(std::filesystem::exists(runner.RelayPath()));
  ASSERT_TRUE(WaitFor([this] { return Log().find("A\r\n") != std::string::npos; }));
  EXPECT_EQ(Log(), " \r\n \r\nA\r\n");
  GiveGoAhead();
  ASSERT_TRUE(WaitFor([this] { return Log().find("B\r\n") != std::string::npos; }));
  GiveGoAhead();
  ASSERT_TRUE(Ended());
  EXPECT_EQ(Log(), " \r\n \r\nB\r\nProgramming succeeded!\r\n\r\n");
  EXPECT_GT(runner.ProgrammerPid(), 0);
  ExpectNothingLeft();
}

// A run that exits 3 ends in "Programming failed". A missing file, a link out of the folder and an
// empty name each end in "Cannot start programming", while RunThroughRelay still returns 0.
TEST_F(RunnerTest, FailuresAndRefusalsReachTheLog) {
  std::filesystem::create_symlink("/bin/true", osrfw.File("outside"));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string last;
  };
  const std::vector<Case> cases = {
      {"exit value 3", {"fake_programmer", "--exit", "3"}, "Programming failed.\r\n\r\n"},
      {"no such programmer", {"TavixRemote_v280.exe", "-port", "com3"}, "Cannot start programming.\r\n\r\n"},
      {"a link out of OSRFW", {"outside"}, "Cannot start programming.\r\n\r\n"},
      {"no file chosen", {"", "-port", "com3"}, "Cannot start programming.\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One runner serves every case, so the log is cleared before each run.
    log.Set("");
    ASSERT_EQ(runner.RunThroughRelay(c.args), 0);
    ASSERT_TRUE(Ended());
    const std::string text = Log();
    ASSERT_GE(text.size(), c.last.size());
    EXPECT_EQ(text.substr(text.size() - c.last.size()), c.last);
    ExpectNothingLeft();
  }
}

// The programmer holds forever and ignores SIGTERM. OnStop still ends it, logging "Stop Process"
// and the termination, and the run is reported as failed.
TEST_F(RunnerTest, StopEndsTheProgrammerAndTheRunFails) {
  ASSERT_EQ(runner.RunThroughRelay({"fake_programmer", "Working\\r", "--hold-ms", "-1", "--ignore-term"}), 0);
  ASSERT_TRUE(WaitFor([this] { return Log().find("Working") != std::string::npos; }));
  runner.OnStop();
  ASSERT_TRUE(Ended());
  const std::string text = Log();
  EXPECT_NE(text.find("Stop Process\r\nTerminate application succeeded\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Programming failed.\r\n\r\n"), std::string::npos);
  ExpectNothingLeft();
}

// After RequestStop, the next output, 2, is shown, followed by the abort line, as in the chunk
// table's close-request case.
TEST_F(RunnerTest, ACloseRequestEndsTheReaderAtTheNextOutput) {
  ASSERT_EQ(runner.RunThroughRelay({"fake_programmer", "1\\r", "2\\r", "--go-ahead", GoAhead(), "--hold-ms", "-1"}), 0);
  ASSERT_TRUE(WaitFor([this] { return Log().find("1\r\n") != std::string::npos; }));
  runner.RequestStop();
  GiveGoAhead();
  ASSERT_TRUE(Ended());
  const std::string text = Log();
  const std::string tail = "2\r\n\r\nProgramming aborted by user.\r\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  ExpectNothingLeft();
}

// With no relay running, KillRelays only deletes the relay file and returns within 200 ms.
TEST_F(RunnerTest, KillRelaysWithoutARelayOnlyDeletesTheFile) {
  osrfw.Add("conrelay");
  const auto start = std::chrono::steady_clock::now();
  runner.KillRelays();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(runner.RelayPath()));
}

// Killing the relay mid-run also ends its programmer, and the log shows the termination.
TEST_F(RunnerTest, KillRelaysEndsARunningRelayAndItsProgrammer) {
  ASSERT_EQ(runner.RunThroughRelay({"fake_programmer", "Working\\r", "--hold-ms", "-1", "--ignore-term"}), 0);
  ASSERT_TRUE(WaitFor([this] { return Log().find("Working") != std::string::npos; }));
  runner.KillRelays();
  ASSERT_TRUE(Ended());
  EXPECT_NE(Log().find("Terminate application succeeded\r\n"), std::string::npos);
  ExpectNothingLeft();
}

TEST_F(RunnerTest, ARelayThatIgnoresSigtermIsKilledAfterTheGrace) {
  // A stand-in for a relay that will not go: the stand-in programmer's own
  // image, ignoring SIGTERM.
  std::string image;
  ASSERT_TRUE(platform::ReadWholeFile(osrfw.File("fake_programmer"), image));
  RelayRunner stubborn(osrfw.Path(), image);
  stubborn.SetKillGraceMs(300);
  stubborn.SetLogSink([this](const firmware::ChunkOutcome& out) {
    std::lock_guard<std::mutex> lock(mutex);
    log.Apply(out);
  });
  ::setenv("FAKE_PROGRAMMER_TEXT", "ignoring SIGTERM now", 1);
  ::setenv("FAKE_PROGRAMMER_IGNORE_TERM", "1", 1);
  ::setenv("FAKE_PROGRAMMER_HOLD_MS", "-1", 1);
  // The variables are set just before the start, so the child sees them, and removed right after,
  // so later runs do not.
  const int started = stubborn.RunThroughRelay({"x"});
  for (const char* v : {"FAKE_PROGRAMMER_TEXT", "FAKE_PROGRAMMER_IGNORE_TERM", "FAKE_PROGRAMMER_HOLD_MS"}) ::unsetenv(v);
  ASSERT_EQ(started, 0);
  ASSERT_TRUE(WaitFor([&] { return Log().find("ignoring SIGTERM now") != std::string::npos; }));
  const auto start = std::chrono::steady_clock::now();
  stubborn.KillRelays();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_TRUE(WaitFor([&] { return stubborn.RunState() == firmware::kRunEnded; }));
  EXPECT_TRUE(testsupport::ProcessesRunningFrom(osrfw.Path()).empty());
}

// When a plain file sits at the OSRFW path, or the image is empty, the relay cannot be written:
// RunThroughRelay returns −1 and the run stays idle.
TEST(RelayRunner, ARelayThatCannotBeWrittenIsReportedAndNothingRuns) {
  testsupport::TempFolder home;
  std::ofstream(home.File("OSRFW")) << "a file where the folder should be";
  RelayRunner runner(home.File("OSRFW"), resources::RelayImage());
  EXPECT_EQ(runner.RunThroughRelay({"TavixRemote_v275.exe"}), -1);
  EXPECT_EQ(runner.RunState(), firmware::kRunIdle);
  RelayRunner empty(home.File("other"), std::string_view());
  EXPECT_EQ(empty.RunThroughRelay({"TavixRemote_v275.exe"}), -1);
}

// With no log sink, the runner stops itself once the banner line arrives, and SearchResult starts
// with that line and its CRLF.
TEST_F(RunnerTest, SearchModeCapturesTheBannerWithoutALog) {
  RelayRunner windowless(osrfw.Path(), resources::RelayImage());
  windowless.SetSearch("CSV Converter v");
  ASSERT_EQ(windowless.RunThroughRelay({"fake_programmer", "junk\\r\\n", "CSV Converter v1.2 (c)\\r\\n", "--hold-ms",
                                        "-1"}),
            0);
  ASSERT_TRUE(WaitFor([&] { return windowless.RunState() == firmware::kRunEnded; }));
  EXPECT_TRUE(windowless.StopFlag());
  EXPECT_EQ(windowless.SearchResult().rfind("CSV Converter v1.2 (c)\r\n", 0), 0u) << windowless.SearchResult();
  windowless.KillRelays();
  EXPECT_TRUE(testsupport::ProcessesRunningFrom(osrfw.Path()).empty());
}

}  // namespace
