// The real radflash builds, run as child processes against a simulated
// MSP430 bootstrap loader on a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "tests/support/msp430bsl/msp430_bsl_sim.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::Msp430BslSim;

// One build under test and where its two image segments load: segment0.bin at address0 and
// segment1.bin at address1.
struct BuildRow {
  const char* name;
  uint32_t address0;
  uint32_t address1;
};

// Every build puts its second segment at 0xFFC0. Only the base build starts its first segment at
// 0x2C00 instead of 0x2400.
constexpr BuildRow kBuilds[] = {
    {"TavixRemote2x2Tot_v275", 0x2400, 0xFFC0}, {"TavixRemote_v275", 0x2400, 0xFFC0},
    {"TavixDCP_v334", 0x2400, 0xFFC0},          {"TavixRemote2x2_v275", 0x2400, 0xFFC0},
    {"TavixRemoteTot_v275", 0x2400, 0xFFC0},    {"TavixBase_v275", 0x2C00, 0xFFC0},
};

// Reads the build's segment<index>.bin below the firmware root and copies the text byte for byte
// into a vector. An empty or absent file gives an empty vector, which the checks below refuse for
// segment 0.
std::vector<uint8_t> Segment(const std::string& build, int index) {
  std::string text = testsupport::ReadFileText(std::string(CORVANE_FIRMWARE_ROOT) + "/radflash/" + build + "/segment" +
                                               std::to_string(index) + ".bin");
  return std::vector<uint8_t>(text.begin(), text.end());
}

// The simulated loader answers from a thread of this test process, which a
// loaded machine may schedule later than the 100 ms a real loader gets for
// the synchronisation answer; a late answer then crosses the program's retry
// and the run fails for nothing the program did. The program's waits for an
// answer are stretched so that only a missing or wrong answer fails a run.
const std::pair<std::string, std::string> kPatientWaits{"CORVANE_TIMEOUT_SCALE", "20"};

// A run against the simulated loader on `line`.
platform::SpawnOptions OptionsFor(const testsupport::PtyPair& line, bool patient = true) {
  // CORVANE_PORTS maps port 7 to the slave side of the pseudo-terminal, so "-port com7" reaches
  // the simulated loader. Standard output is piped so tests can search it for messages. With
  // patient false the program keeps the device's own waits; the tests that measure a timing use
  // that.
  platform::SpawnOptions options;
  options.setEnv = {{"CORVANE_PORTS", "7=" + line.SlavePath()}};
  if (patient) options.setEnv.push_back(kPatientWaits);
  options.pipeStdout = true;
  return options;
}

// CORVANE_BIN_DIR chooses where the builds are taken from. When it is unset or empty, the bin
// directory of this build tree is used.
std::string Program(const std::string& build) {
  const char* bin = std::getenv("CORVANE_BIN_DIR");
  return std::string(bin && *bin ? bin : CORVANE_BUILT_BIN_DIR) + "/" + build;
}

// Each test gets a fresh pseudo-terminal and a temporary folder. Run starts the build with the
// given arguments and with the temporary folder as working folder, so a file the program writes,
// such as the trace, can be read there. Extra settings are appended after the port mapping and the
// scale. Standard input is empty and the run has at most 60 s.
class RadflashRun : public ::testing::Test {
protected:
  platform::RunResult Run(const std::string& build, std::vector<std::string> args,
                          std::vector<std::pair<std::string, std::string>> env = {}, bool patient = true) {
    std::vector<std::string> argv{Program(build)};
    argv.insert(argv.end(), args.begin(), args.end());
    platform::SpawnOptions options = OptionsFor(pty, patient);
    options.workingFolder = folder.Path();
    options.setEnv.insert(options.setEnv.end(), env.begin(), env.end());
    options.pipeStderr = true;
    return platform::RunProcess(argv, "", 60000, options);
  }

  testsupport::PtyPair pty;
  testsupport::TempFolder folder;
};

// The bool comparison adds 0 or 1, so this counts the records whose command byte is `command`.
int CountOf(const std::vector<Msp430BslSim::Record>& records, uint8_t command) {
  int n = 0;
  for (const auto& r : records) n += r.command == command;
  return n;
}

// Each build gets its own line and simulated loader instead of the fixture's pseudo-terminal, so
// no state carries over from one build to the next.
TEST_F(RadflashRun, EveryBuildProgramsItsImageAndEndsAtTheSpeedAskedFor) {
  for (const BuildRow& build : kBuilds) {
    SCOPED_TRACE(build.name);
    testsupport::PtyPair line;
    Msp430BslSim sim(line);
    std::vector<std::string> argv{Program(build.name), "-port", "com7", "-speed", "38400"};
    platform::RunResult result = platform::RunProcess(argv, "", 60000, OptionsFor(line));
    sim.Stop();
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_NE(result.out.find("Establishing comms on com7...\r\n"), std::string::npos);
    EXPECT_NE(result.out.find("Program Completed !!\r\n"), std::string::npos) << result.out;

    std::vector<uint8_t> seg0 = Segment(build.name, 0), seg1 = Segment(build.name, 1);
    ASSERT_FALSE(seg0.empty());
    // With address1 at 0xFFC0, segment 1 must be longer than 64 bytes for this to hold. The run
    // then writes past 0xFFFF into the upper 64 KiB.
    ASSERT_GT(build.address1 + seg1.size(), 0x10000u) << "the second segment must reach above 0xFFFF";
    EXPECT_EQ(sim.Read(build.address0, seg0.size()), seg0);
    EXPECT_EQ(sim.Read(build.address1, seg1.size()), seg1);
    // Nothing beyond the image was touched.
    EXPECT_EQ(sim.Read(build.address0 + static_cast<uint32_t>(seg0.size()), 16), std::vector<uint8_t>(16, 0xFF));
    // The reported count is the sum of both segment sizes. For example, 5000 and 100 bytes must
    // appear as "5100 bytes programmed".
    EXPECT_NE(result.out.find(std::to_string(seg0.size() + seg1.size()) + " bytes programmed\n"), std::string::npos);
    EXPECT_EQ(sim.MassErases(), 1);
    EXPECT_EQ(sim.LoaderBaud(), 38400u);
    // Each 0x20 command that was sent must carry the clock word in its address field and a length
    // of 2.
    for (const auto& record : sim.Commands()) {
      if (record.command != 0x20) continue;
      EXPECT_EQ(record.address, 0x8C80u);  // the F2xx clock word for 38400
      EXPECT_EQ(record.length, 2u);
    }
    // The loader starts at 9600 and the program must end at the speed it asked for. The first and
    // last speeds seen show both.
    ASSERT_FALSE(sim.SpeedsSeen().empty());
    EXPECT_EQ(sim.SpeedsSeen().front(), 9600u);
    EXPECT_EQ(sim.SpeedsSeen().back(), 38400u);
  }
}

// "+e" only erases, which keeps each run short. A 0x20 command is expected only when the speed
// leaves 9600: none for 9600, and one for 19200 or for the default that "57600" falls back to.
TEST_F(RadflashRun, SpeedArgumentsPickTheLoaderSpeed) {
  struct Case {
    const char* speed;
    uint32_t expected;
  };
  // "57600" starts with '5', which names no speed: the default 19200 holds.
  for (Case c : {Case{"9600", 9600}, Case{"19200", 19200}, Case{"57600", 19200}}) {
    SCOPED_TRACE(c.speed);
    testsupport::PtyPair line;
    Msp430BslSim sim(line);
    auto result =
        platform::RunProcess({Program("TavixBase_v275"), "-port", "com7", "-speed", c.speed, "+e"}, "", 30000, OptionsFor(line));
    sim.Stop();
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(sim.LoaderBaud(), c.expected);
    EXPECT_EQ(CountOf(sim.Commands(), 0x20), c.expected == 9600 ? 0 : 1);
  }
}

// The loader refuses command 0x10, the password frame. The run must end with 1 and must never
// reach a 0x12 program block.
TEST_F(RadflashRun, RefusedPasswordIsReported) {
  Msp430BslSim::Config config;
  config.nakCommand = 0x10;
  Msp430BslSim sim(pty, config);
  auto result = Run("TavixRemote_v275", {"-port", "com7"});
  sim.Stop();
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.out.find("ERROR: Password not accepted!\n"), std::string::npos) << result.out;
  EXPECT_EQ(CountOf(sim.Commands(), 0x12), 0);
}

// 0x2400 + 300 is 0x252C, which the program prints in lower case. The message gives the byte read
// and then the byte expected; the test expects the read byte to be the image byte XOR 0x5A.
TEST_F(RadflashRun, ReadBackMismatchNamesTheAddress) {
  Msp430BslSim::Config config;
  config.corruptReadAddress = 0x2400 + 300;
  Msp430BslSim sim(pty, config);
  auto result = Run("TavixRemote_v275", {"-port", "com7"});
  sim.Stop();
  std::vector<uint8_t> seg0 = Segment("TavixRemote_v275", 0);
  char expected[80];
  std::snprintf(expected, sizeof expected, "Verification failed at 252c (%x, %x)\n", seg0[300] ^ 0x5A, seg0[300]);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.out.find(expected), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("ERROR: Verification failed!\n"), std::string::npos);
  EXPECT_EQ(result.out.find("Program Completed"), std::string::npos);
}

// The first run uses the unstretched waits, so it ends as soon as the device protocol gives up.
TEST_F(RadflashRun, SilentLoaderFailsSynchronisation) {
  Msp430BslSim::Config config;
  config.silent = true;
  Msp430BslSim sim(pty, config);
  // Nothing ever answers: the waits as the device protocol has them.
  auto result = Run("TavixRemote_v275", {"-port", "com7"}, {}, false);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.out.find("ERROR: Synchronization failed!\nDevice with boot loader connected?\n"), std::string::npos)
      << result.out;

  // The setting reaches the program: three synchronisation tries of 5 x 100 ms.
  const auto start = std::chrono::steady_clock::now();
  // With a scale of 5, each of the three synchronisation tries waits 500 ms. The run therefore
  // takes at least 1500 ms.
  result = Run("TavixRemote_v275", {"-port", "com7"}, {{"CORVANE_TIMEOUT_SCALE", "5"}}, false);
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_NE(result.out.find("ERROR: Synchronization failed!\n"), std::string::npos) << result.out;
  EXPECT_GE(spent.count(), 1500);
}

// 0xA0 is not the answer the program expects. Each of the three tries prints the wrong character
// before the failure message.
TEST_F(RadflashRun, WrongSynchronisationAnswersAreShownThreeTimes) {
  Msp430BslSim::Config config;
  config.syncAnswer = 0xA0;
  Msp430BslSim sim(pty, config);
  auto result = Run("TavixRemote_v275", {"-port", "com7"});
  EXPECT_EQ(result.exitCode, 1);
  std::string line = "Wrong Char A0 (1)\r\n";
  EXPECT_NE(result.out.find(line + line + line + "ERROR: Synchronization failed!\n"), std::string::npos) << result.out;
}

// Over 100 0x14 reads show that the whole image was read back and compared. There must be no erase
// and no 0x12 write.
TEST_F(RadflashRun, VerifyOnlyNeitherErasesNorPrograms) {
  Msp430BslSim sim(pty);
  // The device already holds the build's firmware, vectors included, so the
  // loader's password is the image's vector area.
  sim.Write(0x2400, Segment("TavixRemote_v275", 0));
  // Segment 1 at 0xFFC0 covers 0xFFE0, where the loader takes its password from, so the default
  // password drawn from the image opens the device.
  sim.Write(0xFFC0, Segment("TavixRemote_v275", 1));
  auto result = Run("TavixRemote_v275", {"-verify", "-port", "com7"});
  sim.Stop();
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_NE(result.out.find("Verify Successful !!\r\n"), std::string::npos) << result.out;
  EXPECT_EQ(sim.MassErases(), 0);
  EXPECT_EQ(CountOf(sim.Commands(), 0x12), 0);
  EXPECT_GT(CountOf(sim.Commands(), 0x14), 100);
}

// The password matches because the vectors are present, but the code area is still blank. Only the
// comparison can fail, and nothing may be erased or written.
TEST_F(RadflashRun, VerifyOnlyOnADifferentDeviceFails) {
  Msp430BslSim sim(pty);
  sim.Write(0xFFC0, Segment("TavixRemote_v275", 1));  // vectors match, code does not
  auto result = Run("TavixRemote_v275", {"-verify", "-port", "com7"});
  sim.Stop();
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.out.find("ERROR: Verification failed!\n"), std::string::npos) << result.out;
  EXPECT_EQ(sim.MassErases(), 0);
  EXPECT_EQ(CountOf(sim.Commands(), 0x12), 0);
}

TEST_F(RadflashRun, NoVerifyProgramsWithoutReadingBack) {
  Msp430BslSim sim(pty);
  auto result = Run("TavixBase_v275", {"-noverify", "-port", "com7"});
  sim.Stop();
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_NE(result.out.find("Program Completed !!\r\n"), std::string::npos);
  // The single 0x14 read is the loader information. No block is read back.
  EXPECT_EQ(CountOf(sim.Commands(), 0x14), 1);  // the loader information only
  std::vector<uint8_t> seg0 = Segment("TavixBase_v275", 0);
  EXPECT_EQ(sim.Read(0x2C00, seg0.size()), seg0);
}

TEST_F(RadflashRun, EraseOnlyActionWritesNothingAndClaimsNoSuccessText) {
  Msp430BslSim sim(pty);
  // These bytes sit outside the image. Finding them back at 0xFF shows that the mass erase
  // happened.
  sim.Write(0x3000, {0x12, 0x34});
  auto result = Run("TavixBase_v275", {"-port", "com7", "+e"});
  sim.Stop();
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(sim.MassErases(), 1);
  EXPECT_EQ(sim.Read(0x3000, 2), (std::vector<uint8_t>{0xFF, 0xFF}));
  EXPECT_EQ(CountOf(sim.Commands(), 0x12), 0);
  EXPECT_EQ(result.out.find("Program Completed"), std::string::npos);
  EXPECT_EQ(result.out.find("Verify Successful"), std::string::npos);
  // The walk still passes over the whole image; its block steps do nothing.
  EXPECT_NE(result.out.find("Programming firmware file\r\nProgram & Verify\r\n"), std::string::npos) << result.out;
}

// The device is locked with vectors 0xA0 to 0xBF. The setting gives them as 64 lower-case hex
// digits, and "-d" makes the program write its trace to vxldbg.txt in the working folder.
TEST_F(RadflashRun, PasswordSettingReplacesTheDefaultAndStaysOutOfTheTrace) {
  Msp430BslSim sim(pty);
  // A device still locked with other vectors: only the right password opens it.
  std::vector<uint8_t> vectors(32);
  for (int i = 0; i < 32; ++i) vectors[i] = static_cast<uint8_t>(0xA0 + i);
  sim.Write(0xFFE0, vectors);
  std::string hex;
  for (uint8_t b : vectors) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  auto result = Run("TavixBase_v275", {"-port", "com7", "-d", "+v"}, {{"CORVANE_BSL_PASSWORD", hex}});
  sim.Stop();
  // The device holds no code, so verifying fails. The password was accepted, though, so no refusal
  // is printed.
  EXPECT_NE(result.out.find("ERROR: Verification failed!"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("Password not accepted"), std::string::npos);
  std::string trace = testsupport::ReadFileText(folder.File("vxldbg.txt"));
  EXPECT_NE(trace.find("\r\nError Code = 98\r\n"), std::string::npos) << trace;
  // The password bytes must not appear in the trace, while other frames ("w80 ") do.
  EXPECT_EQ(trace.find("A0 A1 A2 A3"), std::string::npos);
  EXPECT_NE(trace.find("w80 "), std::string::npos);

  testsupport::PtyPair line2;
  Msp430BslSim locked(line2);
  locked.Write(0xFFE0, vectors);
  // The same locked device without the setting: the default password drawn from the image does not
  // open it.
  auto refused = platform::RunProcess({Program("TavixBase_v275"), "-port", "com7", "+v"}, "", 30000, OptionsFor(line2));
  EXPECT_NE(refused.out.find("ERROR: Password not accepted!\n"), std::string::npos) << refused.out;

  // "zz" is not hexadecimal. The run stops with 1 and names the setting in its message.
  auto bad = Run("TavixBase_v275", {"-port", "com7"}, {{"CORVANE_BSL_PASSWORD", "12zz"}});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.out.find("CORVANE_BSL_PASSWORD"), std::string::npos);
}

// Both no arguments and "-help" print the usage. Output must begin with the banner and the usage
// line naming the build, and must contain the rate line followed by the key prompt.
TEST_F(RadflashRun, UsageWaitsForAKeyAndEndsWithOne) {
  for (std::vector<std::string> args : {std::vector<std::string>{}, std::vector<std::string>{"-help"}}) {
    auto result = Run("TavixDCP_v334", args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out.rfind("VXL Boot Loader Ostrana Labs - Version 2.07\n\n Usage:  TavixDCP_v334 [action] [options]\r\n", 0), 0u)
        << result.out;
    EXPECT_NE(result.out.find("rate    = 38400 or 19200 (the default) or 9600\r\n\nPress any key to exit... "), std::string::npos);
  }
}

TEST_F(RadflashRun, UnknownOptionsAndIllegalActionsAreNamed) {
  Msp430BslSim sim(pty);
  // "-zap" is reported by name. "+eq" is refused as a whole because 'q' is no action letter.
  auto result = Run("TavixBase_v275", {"-zap", "+eq", "-port", "com7"});
  EXPECT_NE(result.out.find("Unknown option -zap\r\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("ERROR: Illegal action specified!\n"), std::string::npos);
}

TEST_F(RadflashRun, UnknownPortFailsToOpen) {
  // CORVANE_PORTS maps only port 7, so com99 cannot be opened. startError 0 shows the program did
  // start and ended with its own failure.
  auto result = Run("TavixBase_v275", {"-port", "com99"});
  ASSERT_EQ(result.startError, 0);
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.out.find("Establishing comms on com99...\r\nERROR: Opening COM-Port failed!\n"), std::string::npos) << result.out;
}

}  // namespace

namespace {

TEST_F(RadflashRun, InformationSegmentSurvivesTheEraseWhenAsked) {
  Msp430BslSim sim(pty);
  std::vector<uint8_t> infoA(64, 0xFF);
  // The first 8 of the 64 bytes stay 0xFF. The restore therefore writes 64 - 8 = 56 bytes starting
  // at 0x10C0 + 8 = 0x10C8, which the loop below checks.
  for (int i = 8; i < 64; ++i) infoA[i] = static_cast<uint8_t>(i);  // leading 0xFF bytes are left out
  sim.Write(0x10C0, infoA);
  // "+APV" in upper case asks to keep the information segment, then erase, program and verify. The
  // output must show the read before the erase and the restore after it.
  auto result = Run("TavixBase_v275", {"-port", "com7", "+APV"});
  sim.Stop();
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_NE(result.out.find("Read InfoA Segment...\nErase\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Restore InfoA Segment...\n"), std::string::npos);
  EXPECT_EQ(sim.MassErases(), 1);
  EXPECT_EQ(sim.Read(0x10C0, 64), infoA);
  bool restoredFrom0x10C8 = false;
  for (const auto& r : sim.Commands()) restoredFrom0x10C8 |= r.command == 0x12 && r.address == 0x10C8 && r.length == 56;
  EXPECT_TRUE(restoredFrom0x10C8);
}

}  // namespace
