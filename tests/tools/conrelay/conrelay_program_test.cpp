// The built relay as a real child process, running the stand-in programmer
// on its pseudo-terminal.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tests/support/own_processes.h"
#include "tests/tools/conrelay/relay_test_util.h"

namespace {

using relaytest::RelayRun;

// Builds the relay's closing line: "***CNRMSG: ", the code, the value and CRLF, padded with NULs
// or cut to 30 bytes. Result(0, 7) is 16 characters followed by 14 NULs.
std::string Result(int code, int value) {
  std::string line = "***CNRMSG: " + std::to_string(code) + " " + std::to_string(value) + "\r\n";
  line.resize(30, '\0');
  return line;
}

TEST(ConrelayProgram, FramesTheScreenAndEndsWithTheProgrammersExitValue) {
  RelayRun run;
  ASSERT_EQ(run.Start({"fake_programmer", "A\\r", "B\\r", "--exit", "7"}), 0);
  const int code = run.Finish();
  EXPECT_EQ(code, 7);
  // The output opens with a "{CNRinfo: w=80 P=" header ending in a closing brace and CRLF, padded
  // with NULs to byte 1080. From there each screen row follows as "|B~", the row and CRLF, then
  // the result line carrying the exit value 7.
  ASSERT_GE(run.out.size(), 1080u);
  EXPECT_EQ(run.out.compare(0, 17, "{CNRinfo: w=80 P="), 0);
  EXPECT_EQ(run.out.find_first_not_of('\0', run.out.find("}\r\n") + 3), 1080u);
  EXPECT_EQ(run.out.substr(1080), "|B~A\r\n|B~B\r\n" + Result(0, 7));
}

TEST(ConrelayProgram, ScreenContentCasesReachTheStream) {
  struct Case {
    const char* name;
    std::string text;      // what the programmer prints (escapes decoded by it)
    std::string expected;  // a part of the stream
    std::string absent;
  };
  const std::string seventy(70, 'x');
  // A 70-column row with ten trailing blanks is sent without the blanks. Escape sequences vanish,
  // leaving no ESC byte. Moving the cursor up two rows and overwriting sends that row again. A tab
  // after 72 columns pads to column 79, leaving room for only the N in the 80-column row.
  const std::vector<Case> cases = {
      {"trailing blanks of a full row", seventy + std::string(10, ' '), "|B~" + seventy + "\r\n", seventy + " "},
      {"escapes dropped", "\\e[1;32mGreen\\e[0m\\r", "|B~Green\r\n", "\x1b"},
      {"cursor up resends its row", "one\\r\\ntwo\\r\\n\\e[2AONE", "|B~ONE\r\n", ""},
      // A package listing's "\tName: %s" after 72 columns.
      {"tab in the last stop", std::string(72, 'x') + "\\tName: A\\r", std::string(72, 'x') + std::string(7, ' ') + "N\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RelayRun run;
    ASSERT_EQ(run.Start({"fake_programmer", c.text}), 0);
    EXPECT_EQ(run.Finish(), 0);
    // On failure, the screen part after the 1080-byte header is printed.
    EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out.substr(1080);
    if (!c.absent.empty()) {
      EXPECT_EQ(run.out.find(c.absent), std::string::npos);
    }
    // A programmer exiting with 0 ends every stream with Result(0, 0).
    EXPECT_EQ(run.out.substr(run.out.size() - 30), Result(0, 0));
  }
}

TEST(ConrelayProgram, StartFailuresGiveOnlyTheResultLine) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool stop;
    int code;
    int exit;
  };
  // A failed start prints only the result line, with code -1, -2 or -3. The exit status is 256
  // plus that code.
  const std::vector<Case> cases = {
      {"no programmer named", {}, true, -1, 255},
      {"empty name", {""}, true, -1, 255},
      {"no such programmer", {"TavixRemote_v999.exe"}, true, -2, 254},
      {"a path is no name", {"/bin/true"}, true, -2, 254},
      {"a link out of the folder", {"outside"}, true, -2, 254},
      {"no stop channel", {"fake_programmer", "--hold-ms", "-1"}, false, -3, 253},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RelayRun run;
    // Makes a link inside the folder pointing at /bin/true, so that case names a file within the
    // folder that leads out of it.
    std::filesystem::create_symlink("/bin/true", run.folder.File("outside"));
    ASSERT_EQ(run.Start(c.args, c.stop), 0);
    EXPECT_EQ(run.Finish(), c.exit);
    EXPECT_EQ(run.out, Result(c.code, 0));
    // A programmer started before the stop channel failed is not left behind.
    EXPECT_TRUE(testsupport::ProcessesRunning(run.folder.File("fake_programmer")).empty());
  }
}

TEST(ConrelayProgram, NamesIgnoreCaseAndTheExeSuffix) {
  RelayRun run;
  // Upper case and an .exe suffix still find fake_programmer.
  ASSERT_EQ(run.Start({"FAKE_Programmer.exe", "ok\\r"}), 0);
  EXPECT_EQ(run.Finish(), 0);
  EXPECT_NE(run.out.find("|B~ok\r\n"), std::string::npos);
}

TEST(ConrelayProgram, ArgumentsReachTheProgrammerIntactAndStderrPassesUnframed) {
  RelayRun run;
  const std::string tricky = "a \"b\" 'c' $(touch x); rm -rf * `id` | & > \\\\.\\com3";
  const std::string record = run.folder.File("args.txt");
  // The argument mixes quotes, command substitution, backticks, pipes, redirection and
  // backslashes. The record file lists each argument on its own line and must show this one
  // unchanged. The missing file x shows the touch inside it never ran.
  ASSERT_EQ(run.Start({"fake_programmer", "--stderr", "to stderr", tricky}, true, {{"FAKE_PROGRAMMER_RECORD", record}}), 0);
  EXPECT_EQ(run.Finish(), 0);
  EXPECT_EQ(testsupport::ReadFileText(record), "--stderr\nto stderr\n" + tricky + "\n");
  // Text the programmer writes to stderr still appears in the relay's output.
  EXPECT_NE(run.out.find("to stderr"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(run.folder.File("x")));
}

TEST(ConrelayProgram, StopChannelEchoesAndEndsTheProgrammer) {
  for (bool ignoresTerm : {false, true}) {
    SCOPED_TRACE(ignoresTerm ? "programmer ignores SIGTERM" : "plain programmer");
    RelayRun run;
    std::vector<std::string> args{"fake_programmer", "Working\\r", "--hold-ms", "-1"};
    if (ignoresTerm) args.push_back("--ignore-term");
    ASSERT_EQ(run.Start(args), 0);
    ASSERT_TRUE(run.ReadUntil("|B~Working\r\n")) << run.out;
    // The stop message is echoed, then the termination notice. The relay exits 255 with result
    // value -1, and the programmer is gone even when it ignores SIGTERM.
    run.SendStop("Stop Process\r\n");
    EXPECT_EQ(run.Finish(), 255);
    EXPECT_NE(run.out.find("Stop Process\r\nTerminate application succeeded\r\n"), std::string::npos);
    EXPECT_EQ(run.out.substr(run.out.size() - 30), Result(0, -1));
    EXPECT_TRUE(testsupport::ProcessesRunning(run.folder.File("fake_programmer")).empty());
  }
}

TEST(ConrelayProgram, SigtermIsTheKillMessage) {
  RelayRun run;
  ASSERT_EQ(run.Start({"fake_programmer", "Working\\r", "--hold-ms", "-1", "--ignore-term"}), 0);
  ASSERT_TRUE(run.ReadUntil("|B~Working\r\n")) << run.out;
  ::kill(run.relay.Pid(), SIGTERM);
  EXPECT_EQ(run.Finish(), 3);
  EXPECT_EQ(run.out.find("Stop Process"), std::string::npos);
  EXPECT_NE(run.out.find("Terminate application succeeded\r\n"), std::string::npos);
  EXPECT_EQ(run.out.substr(run.out.size() - 30), Result(0, -1));
  EXPECT_TRUE(testsupport::ProcessesRunning(run.folder.File("fake_programmer")).empty());
}

TEST(ConrelayProgram, TraceOnlyWhenAskedAndNeverThroughALink) {
  RelayRun run;
  const std::string home = run.folder.File("home");
  std::filesystem::create_directory(home);
  const std::string victim = run.folder.File("victim.txt");
  {
    std::FILE* f = std::fopen(victim.c_str(), "w");
    std::fputs("keep", f);
    std::fclose(f);
  }
  // CNRdebug.txt in the home folder is a link to victim.txt. With tracing on, the file behind it
  // must still read keep.
  std::filesystem::create_symlink(victim, home + "/CNRdebug.txt");
  ASSERT_EQ(run.Start({"fake_programmer", "x\\r"}, true, {{"CORVANE_HOME", home}, {"CONRELAY_TRACE", "1"}}), 0);
  EXPECT_EQ(run.Finish(), 0);
  EXPECT_EQ(testsupport::ReadFileText(victim), "keep");

  RelayRun traced;
  const std::string home2 = traced.folder.File("home");
  std::filesystem::create_directory(home2);
  ASSERT_EQ(traced.Start({"fake_programmer", "x\\r"}, true, {{"CORVANE_HOME", home2}, {"CONRELAY_TRACE", "1"}}), 0);
  EXPECT_EQ(traced.Finish(), 0);
  // A fresh home folder gets the trace file, and it contains the info header.
  EXPECT_NE(testsupport::ReadFileText(home2 + "/CNRdebug.txt").find("{CNRinfo: w=80 P="), std::string::npos);

  RelayRun quiet;
  const std::string home3 = quiet.folder.File("home");
  std::filesystem::create_directory(home3);
  ASSERT_EQ(quiet.Start({"fake_programmer", "x\\r"}, true, {{"CORVANE_HOME", home3}}), 0);
  EXPECT_EQ(quiet.Finish(), 0);
  // Without CONRELAY_TRACE, no trace file is made.
  EXPECT_FALSE(std::filesystem::exists(home3 + "/CNRdebug.txt"));
}

}  // namespace
