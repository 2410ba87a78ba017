// The boot-mode sequence in-process against the simulated H8S target, on a
// fake clock so the reset and rate-switch waits cost nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "tests/support/fake_clock.h"
#include "tests/support/h8sboot/h8s_boot_sim.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"
#include "tools/muxflash/boot_programmer.h"
#include "tools/muxflash/muxflash_main.h"
#include "tools/muxflash/muxflash_options.h"
#include "tests/support/recording_modem_lines.h"

namespace {

using testsupport::H8sBootConfig;
using testsupport::H8sBootSim;

// Makes repeatable pseudo-random bytes so each kernel and module has its own content. Each seed
// starts a different 32-bit linear congruential state, and each byte is the top 8 bits of the
// state after one step. The same seed always gives the same bytes, so a test can rebuild what the
// simulated flash should hold.
std::string Pattern(std::size_t size, int seed) {
  std::string out(size, '\0');
  uint32_t state = 0x9E3779B9u * static_cast<uint32_t>(seed + 1);
  for (auto& c : out) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  return out;
}

// A small two-module build: the second module starts inside a flash page.
class MuxflashSequence : public ::testing::Test {
protected:
  // Sets up a fresh build for each test. Port 7 is mapped to this fixture's pty, so "com7" opens
  // the simulated board.
  void SetUp() override {
    // A read counts as silent only after this much real time, so a busy
    // machine does not turn a slow answer into a time-out.
    clock.SetRealPollSlice(250);
    ::setenv("CORVANE_PORTS", ("7=" + pty.SlavePath()).c_str(), 1);
    module1 = Pattern(2500, 1);
    module2 = Pattern(700, 2);
    // One row per processor type t and one entry per kernel k. Rows 0 and 1 share sizes 980 and
    // 978 at k = 3 and 4.
    const std::size_t sizes[2][6] = {{740, 986, 152, 980, 978, 404}, {974, 962, 134, 980, 978, 372}};
    for (int t = 0; t < 2; ++t) {
      // Seeds are 10 + t*6 + k, except k = 3 and 4, which use 13 and 14 for both types. For
      // example t = 1, k = 0 gets seed 16, while t = 0 and t = 1 both get seed 13 at k = 3, so
      // those two kernels are identical across types.
      for (int k = 0; k < 6; ++k) kernels[t][k] = Pattern(sizes[t][k], 10 + (k == 3 || k == 4 ? k : t * 6 + k));
    }
    // The spans point into module1 and module2, which are fixture members, so they stay valid for
    // as long as tables does. Module 2 at 0x3C0100 begins 256 bytes before the page boundary at
    // 0x3C0200.
    modules[0] = {{reinterpret_cast<const uint8_t*>(module1.data()), module1.size()}, 0};
    modules[1] = {{reinterpret_cast<const uint8_t*>(module2.data()), module2.size()}, 0x3C0100};
    tables.buildName = "TestBuild";
    tables.modules = modules;
    tables.moduleCount = 2;
    // As with the modules, the kernel spans borrow from the fixture's kernels strings.
    for (int t = 0; t < 2; ++t) {
      for (int k = 0; k < 6; ++k)
        tables.kernels[t][k] = {reinterpret_cast<const uint8_t*>(kernels[t][k].data()), kernels[t][k].size()};
    }
  }
  // Cases rebind CORVANE_PORTS and set CORVANE_TIMEOUT_SCALE, so both are removed here to keep
  // later tests from inheriting them.
  void TearDown() override {
    ::unsetenv("CORVANE_PORTS");
    ::unsetenv("CORVANE_TIMEOUT_SCALE");
  }

  // Gives the simulated board the same kernels that tables carries for this type; tests check the
  // match with KernelMismatch.
  H8sBootConfig Config(int type = 0) {
    H8sBootConfig config;
    config.processorType = type;
    config.kernels.assign(kernels[type], kernels[type] + 6);
    return config;
  }

  // Each key in keys answers one question in order. The console writes to a temporary file, which
  // is read back whole into output, replacing what the previous Run left there.
  int Run(std::vector<std::string> args, std::string keys = "") {
    std::FILE* out = std::tmpfile();
    muxflash::Console console(out);
    std::deque<char> pending(keys.begin(), keys.end());
    console.SetKeySource([&pending]() {
      // -1 once the keys run out, the same value MuxflashCommandLine uses for a missing key.
      if (pending.empty()) return -1;
      int key = pending.front();
      pending.pop_front();
      return key;
    });
    int code = muxflash::MuxflashMain(args, tables, console);
    // Flushing before rewinding makes sure buffered console writes are in the file before it is
    // read.
    std::fflush(out);
    std::rewind(out);
    output.clear();
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) output.append(buffer, n);
    std::fclose(out);
    return code;
  }

  // Extends the module with 0xFF, the byte its padding shows in flash. A length shorter than the
  // module would cut it instead.
  std::vector<uint8_t> Padded(const std::string& module, std::size_t length) {
    std::vector<uint8_t> bytes(module.begin(), module.end());
    bytes.resize(length, 0xFF);
    return bytes;
  }

  // In Auto mode the clock's waits cost no real time. scoped is declared after clock, so it
  // installs clock and is destroyed before it.
  testsupport::FakeClock clock{testsupport::FakeClock::Mode::Auto};
  testsupport::ScopedClock scoped{clock};
  testsupport::PtyPair pty;
  std::string module1, module2;
  std::string kernels[2][6];
  muxflash::FirmwareModule modules[2];
  muxflash::BuildTables tables;
  std::string output;
};

// Checks the padded size by hand: 2500 / 32 is 78.125, rounded up to 79 granules of 32, which is
// 2528. Module 2 grows from 700 to 704 bytes, 22 granules.
TEST_F(MuxflashSequence, ProgramsBothModulesPaddedAtTheNegotiatedRate) {
  H8sBootSim sim(pty, Config());
  int code = Run({"-port", "com7", "-speed", "115200"});
  sim.Stop();
  EXPECT_EQ(code, 0) << output;
  EXPECT_NE(output.find("Settings are: -port=com7, -speed=115200 -device=2144, -boot=high\r\n"), std::string::npos);
  EXPECT_NE(output.find("Switching Comms rate to 115200 (59,4)\r\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Firmware Upgrade Completed !!\r\n"), std::string::npos) << output;
  EXPECT_EQ(sim.Divisors(), std::vector<int>{4});
  EXPECT_EQ(sim.SpeedsSeen(), (std::vector<uint32_t>{9600, 115200}));
  EXPECT_FALSE(sim.KernelMismatch());
  // 2500 bytes with the 2144's 32-byte granule go out as 2528.
  EXPECT_EQ(sim.Flash(0, 2528), Padded(module1, 2528));
  // The bytes just past the padded first module are left erased.
  EXPECT_EQ(sim.Flash(2528, 4), std::vector<uint8_t>(4, 0xFF));
  EXPECT_EQ(sim.Flash(0x3C0100, 704), Padded(module2, 704));
  // 1024 + 1024 + 480 for the first module; the second fills its page
  // (256 bytes to 0x3C0200) before whole 512-byte blocks.
  EXPECT_EQ(sim.BlocksReceived(), 5);

  // Keeps only kernel loads, calls, module writes and verifies, so the sequence can be compared
  // without the handshake events.
  std::vector<std::string> events = sim.Events();
  std::vector<std::string> loads;
  for (const auto& e : events) {
    if (e.rfind("load", 0) == 0 || e.rfind("call", 0) == 0 || e.rfind("module", 0) == 0 || e.rfind("verify", 0) == 0)
      loads.push_back(e);
  }
  // Main kernel 986 bytes at 0: the others follow at 988 (rounded to 4).
  const std::vector<std::string> expected = {
      "load write@988",         "call 988 further=1728 block=1024", "module 0 length 2528",
      "load write@988",         "load read@1728",                   "call 988 0 1728 further=1880 block=1024",
      "verify 0 length 2528",   "load serial-flash@988",            "call 988 further=1968 block=512",
      "module 3932416 length 704"};
  EXPECT_EQ(loads, expected);
}

// Each case sets the board's clock figure and checks the divisor it receives. The -div case
// reports figure 64 from the board, yet the line shows 63 with divisor 15 at 38400.
TEST_F(MuxflashSequence, RateFollowsTheLimitAndTheDeviceFigure) {
  struct Case {
    std::vector<std::string> args;
    uint8_t figure;
    int divisor;
    const char* line;
  };
  const Case cases[] = {
      {{"-port", "com7", "-speed", "57600", "-hurry!"}, 59, 9, "Switching Comms rate to 57600 (59,9)\r\n"},
      {{"-port", "com7", "-speed", "115200", "-div", "-hurry!"}, 64, 15, "Switching Comms rate to 38400 (63,15)\r\n"},
      {{"-port", "com7", "-speed", "38400", "-hurry!"}, 59, 14, "Switching Comms rate to 38400 (59,14)\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case gets its own pty and simulator, so CORVANE_PORTS is pointed at the new slave
    // before the run.
    testsupport::PtyPair line;
    ::setenv("CORVANE_PORTS", ("7=" + line.SlavePath()).c_str(), 1);
    H8sBootConfig config = Config();
    config.clockFigure = c.figure;
    H8sBootSim sim(line, config);
    EXPECT_EQ(Run(c.args), 0) << output;
    sim.Stop();
    EXPECT_EQ(sim.Divisors(), std::vector<int>{c.divisor});
    EXPECT_NE(output.find(c.line), std::string::npos) << output;
    EXPECT_EQ(sim.Flash(0, 2528), Padded(module1, 2528));
  }
}

// Block answer 0x10 on the second block makes the programmer resend it. That gives the usual five
// blocks plus one resent, six received in all.
TEST_F(MuxflashSequence, BlockAnsweredWithRetryIsSentAgain) {
  H8sBootConfig config = Config();
  config.blockAnswers[1] = 0x10;
  H8sBootSim sim(pty, config);
  EXPECT_EQ(Run({"-port", "com7", "-speed", "115200"}), 0) << output;
  sim.Stop();
  EXPECT_EQ(sim.BlocksResent(), 1);
  EXPECT_EQ(sim.BlocksReceived(), 6);
  EXPECT_EQ(sim.Flash(0, 2528), Padded(module1, 2528));
}

// Each fault is answered "n" at its question, ending the run with its own code. The checks after
// the loop read output left by the last case, the silent clock figure, because each Run replaces
// output.
TEST_F(MuxflashSequence, FailuresAskAndEndWithTheirCodes) {
  struct Case {
    const char* what;
    std::function<void(H8sBootConfig&)> fault;
    int code;
    const char* text;
  };
  const Case cases[] = {
      {"unexpected block answer", [](H8sBootConfig& c) { c.blockAnswers[0] = 0x33; }, 17,
       "\r\n>Error: Unexpected response (33) during firmware upgrade.  Restart (Y/N) [Y] ? "},
      {"wrong byte on read-back", [](H8sBootConfig& c) { c.corruptReadAddress = 100; }, 23,
       "\r\n>Error: Incorrect data found during Verification.  Retry (Y/N) [Y] ? "},
      {"no clock figure", [](H8sBootConfig& c) { c.silentFigure = true; }, 8,
       ">Error: CPU not responding.  Retrying with other CPU type.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::PtyPair line;
    ::setenv("CORVANE_PORTS", ("7=" + line.SlavePath()).c_str(), 1);
    H8sBootConfig config = Config();
    c.fault(config);
    H8sBootSim sim(line, config);
    EXPECT_EQ(Run({"-port", "com7", "-speed", "115200"}, "n"), c.code) << output;
    EXPECT_NE(output.find(c.text), std::string::npos) << output;
    EXPECT_EQ(output.find("Firmware Upgrade Completed"), std::string::npos);
  }
  // The second silent figure asks, after trying the other type first.
  EXPECT_NE(output.find("Retrying with other CPU type.\r\nInitialising CPU (2148A)\r\n"), std::string::npos) << output;
  EXPECT_NE(output.find(">Error: CPU not responding.  Restart (Y/N) [Y] ? \r\n"), std::string::npos) << output;
}

// A clock figure from which no rate can be made (0x00, 0xFD to 0xFF) is a
// failed negotiation: the question, and exit 9 on "n"; no divisor goes out.
TEST_F(MuxflashSequence, ClockFigureWithoutAnyRateFailsTheNegotiation) {
  // 0x00 and 0xFD to 0xFF are the figures ChooseDivisor turns into no rate. The run must stop at
  // the negotiation question with exit 9.
  for (uint8_t figure : {0x00, 0xFD, 0xFE, 0xFF}) {
    SCOPED_TRACE(figure);
    testsupport::PtyPair line;
    ::setenv("CORVANE_PORTS", ("7=" + line.SlavePath()).c_str(), 1);
    H8sBootConfig config = Config();
    config.clockFigure = figure;
    H8sBootSim sim(line, config);
    EXPECT_EQ(Run({"-port", "com7", "-speed", "115200", "-div"}, "n"), 9) << output;
    sim.Stop();
    // figure is promoted from uint8_t to int before to_string, so the line holds the decimal
    // value, for example 253 for 0xFD.
    EXPECT_NE(output.find("Negotiating Comms rate (" + std::to_string(figure) +
                          ")\r\n>Error: Unit not responding to new baud rate.  Retry at slower rate (Y/N) [Y] ? "),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("Switching Comms rate"), std::string::npos) << output;
    EXPECT_TRUE(sim.Divisors().empty());
  }
}

// First measures a run with no timeout scale on the fake clock, then runs the same silent board
// with scale 10 and compares the two ticks.
TEST_F(MuxflashSequence, SilentTargetEndsWithExitThree) {
  H8sBootConfig config = Config();
  config.silent = true;
  H8sBootSim sim(pty, config);
  clock.SetRealPollSlice(30);  // nothing will come: keep the fifty reads short
  uint32_t began = clock.TickCount();
  EXPECT_EQ(Run({"-port", "com7", "-speed", "38400"}), 3);
  const uint32_t asTheProtocolWaits = clock.TickCount() - began;
  EXPECT_NE(output.find("Settings are: -port=com7, -speed=38400 -device=2144, -boot=high\r\n"
                        "Initialising CPU (2144)\r\nEstablishing comms at 9600 on com7..........\r\n"
                        ">Error: Couldn't establish comms at 9600 on com7.\r\n"),
            std::string::npos)
      << output;

  // CORVANE_TIMEOUT_SCALE stretches each wait for an answer and no pause:
  // an attempt's five reads of 100 ms and five pauses of 15 ms, padded to a
  // second, become reads of a second and the same pauses, 4075 ms more for
  // each of the ten attempts. The reset waits count changes of the clock's
  // second, which moves each run's total by less than a second for each.
  ::setenv("CORVANE_TIMEOUT_SCALE", "10", 1);
  began = clock.TickCount();
  EXPECT_EQ(Run({"-port", "com7", "-speed", "38400"}), 3);
  const uint32_t stretched = clock.TickCount() - began;
  ::unsetenv("CORVANE_TIMEOUT_SCALE");
  // The measured difference should be 10 times (5 × 1000 + 5 × 15 − 1000), which is 40750 ms. The
  // 3000 ms allowance covers the reset waits, each of which can move a run's total by under a
  // second.
  EXPECT_NEAR(static_cast<double>(stretched) - asTheProtocolWaits, 10 * 4075, 3000);
}

// Rounds lengths up to the granule: 57588 / 32 is 1799.6, so 1800 × 32 = 57600, and 122986 / 128
// is 960.8, so 961 × 128 = 123008. With false, BlockSizes first fills to the next 512-byte
// boundary (0x3C0100 to 0x3C0200 is 256 bytes). With true, it starts whole blocks at once, even
// from 0x100.
TEST(MuxflashRules, DivisorBlocksAndPadding) {
  EXPECT_EQ(muxflash::ChooseDivisor(59, 115201), 4);
  EXPECT_EQ(muxflash::ChooseDivisor(59, 57601), 9);
  EXPECT_EQ(muxflash::ChooseDivisor(63, 115201), 15);
  EXPECT_EQ(muxflash::ChooseDivisor(59, 9601), 59);  // no faster rate allowed: 9600
  EXPECT_EQ(muxflash::ChooseDivisor(255, 115201), -1);  // n = 0: no rate at all
  // A figure too large for any rate gives -1, as figure 255 does.
  EXPECT_EQ(muxflash::ChooseDivisor(0xFFFFFFFFu, 115201), -1);
  EXPECT_EQ(muxflash::PaddedLength(57588, 32), 57600u);
  EXPECT_EQ(muxflash::PaddedLength(122986, 128), 123008u);
  EXPECT_EQ(muxflash::BlockSizes(0, 2528, 1024, true), (std::vector<uint32_t>{1024, 1024, 480}));
  EXPECT_EQ(muxflash::BlockSizes(0x3C0100, 704, 512, false), (std::vector<uint32_t>{256, 448}));
  EXPECT_EQ(muxflash::BlockSizes(0x100, 704, 512, true), (std::vector<uint32_t>{512, 192}));
}

// Each case gives the answer that every question gets: -1 means no key. Processor and boot type
// are only checked when parsing ends in kRun.
TEST(MuxflashCommandLine, QuestionsAndMissingValues) {
  struct Case {
    std::vector<std::string> args;
    int key;
    int kind;
    int code;
    int processor;
    int boot;
  };
  const Case cases[] = {
      {{"-device", "2148B"}, 'y', 0, 0, 0, 1},
      {{"-device", "2148A", "-device", "2148B"}, 'n', 1, 2, 1, 1},
      {{"-boot", "middle"}, 'Y', 0, 0, 0, 0},
      {{"-boot", "middle"}, -1, 1, 25, 0, 1},
      {{"-port"}, -1, 1, 0, 0, 1},
      {{"kernels"}, -1, 1, 0, 0, 1},
      {{"-device", "2148A", "-boot", "low"}, -1, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    std::FILE* out = std::tmpfile();
    muxflash::Console console(out);
    // The same key answers every question the parser asks.
    console.SetKeySource([&c]() { return c.key; });
    muxflash::MuxflashSettings settings;
    muxflash::ParseOutcome outcome = muxflash::ParseCommandLine(c.args, "TestBuild", console, settings);
    // The console output is not inspected here: only the outcome and the settings are.
    std::fclose(out);
    EXPECT_EQ(static_cast<int>(outcome.kind), c.kind) << c.args[0];
    EXPECT_EQ(outcome.exitCode, c.code) << c.args[0];
    if (outcome.kind == muxflash::ParseOutcome::kRun) {
      EXPECT_EQ(settings.processorType, c.processor);
      EXPECT_EQ(settings.bootType, c.boot);
    }
  }
}

}  // namespace

namespace {

// Drives BootProgrammer directly so its port's modem lines can be swapped for a recorder before
// the run.
TEST_F(MuxflashSequence, BootAndRunModeLinesAroundTheRun) {
  H8sBootSim sim(pty, Config());
  testsupport::ModemLineRecord log;
  muxflash::MuxflashSettings settings;
  settings.portName = "com7";
  settings.bootType = 0;  // "low": RTS off while in boot mode
  settings.hurry = true;
  std::FILE* out = std::tmpfile();
  muxflash::Console console(out);
  muxflash::BootProgrammer programmer(settings, tables, console);
  // Must happen before Run, or the open and the boot-mode reset would reach the pty unrecorded.
  programmer.Port().SetModemLines(std::make_unique<testsupport::RecordingModemLines>(log));
  EXPECT_EQ(programmer.Run(), 0);
  std::fclose(out);
  // Open (RTS on), boot mode and reset, then back to run mode at the end.
  EXPECT_EQ(log.Calls(), (std::vector<std::string>{"RTS+", "DTR-", "RTS-", "BRK+", "BRK-", "BRK+", "DTR+", "RTS+", "BRK-", "DTR+",
                                           "RTS+"}));
}

// dbg.txt is written to the current folder, so the test switches to a temporary one for the run
// and leaves it afterwards.
TEST_F(MuxflashSequence, TraceFileHoldsArgumentsMessagesAndBytes) {
  testsupport::TempFolder folder;
  platform::SetCurrentFolder(folder.Path());
  H8sBootSim sim(pty, Config());
  EXPECT_EQ(Run({"-port", "com7", "-speed", "115200", "-hurry!", "-dbg"}), 0) << output;
  platform::SetCurrentFolder("");
  std::string trace = testsupport::ReadFileText(folder.File("dbg.txt"));
  EXPECT_EQ(trace.rfind("-port com7 -speed 115200 -hurry! -dbg \r\n\r\nSettings are: -port=com7, -speed=115200", 0), 0u)
      << trace.substr(0, 200);
  // In the trace, bytes appear as two hex digits, prefixed o when sent and i when received; "o01.1
  // " stands for a sent byte that was checked against its echo.
  EXPECT_NE(trace.find("o00 "), std::string::npos);
  EXPECT_NE(trace.find("i00 o55 iAA "), std::string::npos);
  EXPECT_NE(trace.find("o01.1 "), std::string::npos);  // the micro kernel's length, echo-checked
  EXPECT_NE(trace.find("\r\nFirmware Upgrade Completed !!\r\n\r\n"), std::string::npos);
  EXPECT_NE(output.find("URS = "), std::string::npos);
}

}  // namespace

namespace {

// After programming, the board's firmware switches to 19200 and sends its banner. The run must
// echo that banner up to "ready>" and then close with the final hint line.
TEST_F(MuxflashSequence, RunOnEchoesTheFirmwareUntilItsText) {
  H8sBootConfig config = Config();
  config.runOnRate = 19200;
  config.runOnText = "boot v1.09\r\nready>";
  H8sBootSim sim(pty, config);
  EXPECT_EQ(Run({"-port", "com7", "-speed", "115200", "-hurry!", "-hangon", "19200", "ready>"}), 0) << output;
  sim.Stop();
  EXPECT_NE(output.find("Firmware Upgrade Completed !!\r\nSwitching to baud rate = 19200.\r\n"
                        "\r\nIf nothing happens in the next few seconds, turn the device Off and then On.\r\n"
                        "boot v1.09\r\nready>"
                        "\r\n\r\nIf process was not successful, please Abort (Ctrl-C) and try again.\r\n"),
            std::string::npos)
      << output;
  // The rate the board saw last must be the run-on rate, not the programming rate.
  EXPECT_EQ(sim.SpeedsSeen().back(), 19200u);
}

}  // namespace
