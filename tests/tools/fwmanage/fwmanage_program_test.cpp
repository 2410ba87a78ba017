// The real fwmanage, packed with fwpack, run as a child process against the
// simulated bootloader on a pseudo-terminal mapped to a COM number.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/files.h"
#include "platform/process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/textboot/text_boot_sim.h"
#include "tests/tools/fwmanage/fw_test_util.h"

namespace {

using testsupport::TextBootSim;

// Uses the CORVANE_BIN_DIR environment variable when it is set and non-empty, and otherwise the
// compile-time CORVANE_BUILT_BIN_DIR, so a run can point the tests at other built binaries.
std::string BinDir() {
  const char* dir = std::getenv("CORVANE_BIN_DIR");
  return dir && *dir ? dir : CORVANE_BUILT_BIN_DIR;
}

// Each test gets its own temporary folder, pseudo-terminal pair and program path. Copy must run
// first, because Pack and Run both use program_.
class FwPackedProgram : public ::testing::Test {
protected:
  // A copy of the built program under `name`, ready for items.
  std::string Copy(const std::string& name) {
    // The copy lives in the test's temporary folder, so packing items changes only that copy and
    // never the built program. The mode 0755 lets it be run as a child process.
    program_ = folder_.File(name);
    EXPECT_TRUE(platform::CopyFile(BinDir() + "/fwmanage", program_, true));
    EXPECT_EQ(0, ::chmod(program_.c_str(), 0755));
    return program_;
  }

  void Pack(std::vector<std::string> args) {
    // fwpack gets the copy's path followed by the item arguments, and each call adds one item to
    // it. ASSERT_EQ ends the test on a non-zero exit and shows fwpack's standard error.
    args.insert(args.begin(), {BinDir() + "/fwpack", program_});
    const auto r = platform::RunProcess(args, "", 10000);
    ASSERT_EQ(0, r.exitCode) << r.err;
  }

  std::string Image(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = folder_.File(name);
    EXPECT_TRUE(platform::WriteFileAtomic(path, std::string(bytes.begin(), bytes.end())));
    return path;
  }

  platform::RunResult Run(std::vector<std::string> args, int port = 0, int timeoutMs = 60000) {
    args.insert(args.begin(), program_);
    platform::SpawnOptions options;
    // With a non-zero port, CORVANE_PORTS maps that COM number to the pseudo-terminal's slave
    // side; for port 9 it is "9=" plus the slave path, which is what "com9" opens. Port 0 maps
    // nothing, as --list needs.
    if (port) options.setEnv.push_back({"CORVANE_PORTS", std::to_string(port) + "=" + pty_.SlavePath()});
    return platform::RunProcess(args, "", timeoutMs, options);
  }

  testsupport::TempFolder folder_;
  testsupport::PtyPair pty_;
  std::string program_;
};

// 64-byte pages, boot section at 0x1800: 96 pages.
TextBootSim::Config SmallChip() {
  TextBootSim::Config config;
  // The page counts come from these numbers: 8192 / 64 gives 128 pages of flash, and boot start
  // 0x1800 (6144) / 64 gives the 96 pages shown as "Page 1 of 96".
  config.signature = 0x930A;
  config.fuses[2] = 0x00;
  config.pageSize = 64;
  config.flashSize = 8192;
  config.bootStart = 0x1800;
  return config;
}

// A single --list leaves the --hidden script out, and -ll shows it. The banner goes to standard
// output and the item details to standard error. Length 0x12C is the 300-byte image, and --version
// 0x21 prints as 0021.
TEST_F(FwPackedProgram, ListsItemsWithSignaturesWithoutOpeningAPort) {
  Copy("fwmanage");
  Pack({"image", Image("a.bin", fwtest::PatternImage(300, 1)), "--name", "Main 2.1", "--sig", "0x9514", "--sig",
        "0x950F", "--version", "0x21"});
  Pack({"script", "--name", "Service", "--actions", "40,71,00,80", "--data", "02", "--hidden"});
  const auto once = Run({"--list"});
  EXPECT_EQ(0, once.exitCode);
  EXPECT_EQ("fwmanage v1.03\n\n", once.out);
  EXPECT_NE(std::string::npos, once.err.find("Image 2\n\tName:     Main 2.1\n\tSigs:     0x9514, 0x950F\n"
                                             "\tVersion:  0021\n")) << once.err;
  EXPECT_NE(std::string::npos, once.err.find("\tLength:   0x0000012C\n"));
  EXPECT_EQ(std::string::npos, once.err.find("Service"));
  const auto twice = Run({"-ll"});
  EXPECT_EQ(0, twice.exitCode);
  EXPECT_NE(std::string::npos, twice.err.find("Script 1\n\tName:     Service\n")) << twice.err;
  EXPECT_NE(std::string::npos, twice.err.find("\t!! Action 3: Return Failure\n"));
}

TEST_F(FwPackedProgram, ProgramsTheUnitInTheFirmwareManagersForm) {
  Copy("fwmanage");
  const auto image = fwtest::PatternImage(150, 5);
  Pack({"image", Image("app.bin", image), "--name", "RTU app", "--sig", "0x930A"});
  TextBootSim sim(pty_, SmallChip());
  // Port 9 is mapped, so "com9" opens the simulator.
  const auto r = Run({"-port", "com9"}, 9);
  ASSERT_EQ(0, r.exitCode) << r.out << r.err;
  // Everything on standard output, in order.
  EXPECT_EQ("", r.err);
  EXPECT_EQ(0u, r.out.find("fwmanage v1.03\n\nImage 1\n\tName:     RTU app\n\tSigs:     0x930A\n")) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("\n\nSomething found at COM9: .\nDevice Bootloader Version 1.03\n"
                           "Device MCU 8K type 0A, Boot Start Address 0x1800\nFound Unit at COM9\n\n"));
  EXPECT_NE(std::string::npos, r.out.find("Programming.\n\rPage   1 of 96"));
  EXPECT_NE(std::string::npos, r.out.find("\n*** Device Programming Successful\n\n\n\nPress Enter to Exit\n"));
  const auto flash = sim.Flash();
  // Only the 150 image bytes are written; the rest of flash keeps the erased value 0xFF, and the
  // unit is restarted once.
  EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
  EXPECT_TRUE(std::all_of(flash.begin() + 150, flash.end(), [](uint8_t b) { return b == 0xFF; }));
  EXPECT_EQ(1, sim.Restarts());
}

TEST_F(FwPackedProgram, MismatchFallsThroughAndTheScriptTakesItsErrorBranch) {
  Copy("fwmanage");
  // Item 2: erase block 02 (refused), so the normal-state jump and return
  // are passed over and the error branch erases block 05 and succeeds.
  Pack({"script", "--name", "EEPROM reset", "--actions", "40,71,00,C0,00", "--data", "05,02"});
  Pack({"image", Image("other.bin", {1, 2, 3, 4}), "--name", "Other chip", "--sig", "0x9514"});
  // eepromErrorBlock 2 makes the simulator refuse to erase block 2, which sends the script down
  // its error branch.
  TextBootSim::Config config = SmallChip();
  config.eepromErrorBlock = 2;
  TextBootSim sim(pty_, config);
  const std::string trace = folder_.File("trace.txt");
  const auto r = Run({"com4", "-d" + trace}, 4);
  EXPECT_EQ(0, r.exitCode) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("Firmware signature doesn't match device signature 930A\n")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("\nEEPROM[02] Erase Failed\n"));
  EXPECT_EQ(std::string::npos, r.err.find("Script Failure"));
  EXPECT_EQ(std::vector<int>({5}), sim.EepromBlocks());
  const std::vector<int> pageWrites = sim.PageWrites();
  // The image's signature 0x9514 does not match the device's 0x930A, so it is skipped and no page
  // is written.
  EXPECT_TRUE(std::all_of(pageWrites.begin(), pageWrites.end(), [](int n) { return n == 0; }));
  std::string dump;
  ASSERT_TRUE(platform::ReadWholeFile(trace, dump));
  // The -d trace file starts with a hex dump line: offset, 16 bytes, then their printable text.
  EXPECT_EQ(0u, dump.find("0000000: 0A 4F 53 52 20 52 54 55 32 57 20 62 6F 6F 74 20  .OSR RTU2W boot    \r\n")) << dump;
}

TEST_F(FwPackedProgram, FallbackFormFindsThePortAndReportsAMissingItem) {
  Copy("fwmanage.exe");
  Pack({"image", Image("a.bin", {1}), "--name", "a", "--sig", "0x930A"});
  Pack({"image", Image("b.bin", {2}), "--name", "b", "--sig", "0x930A"});
  TextBootSim sim(pty_, SmallChip());
  // --run=3 picks a third item when only two are packed, so the run reports "3 > 2" and exits with
  // 1.
  const auto r = Run({"-port", "3", "--run=3"}, 3);
  EXPECT_EQ(1, r.exitCode);
  EXPECT_EQ(0u, r.err.find("Legacy Mode Argument Failure, Fallback to Feature Mode\n\n")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("Found Unit at COM3\n\nIllegal Image Selected (3 > 2)\nScript Failure\n"));
}

TEST_F(FwPackedProgram, DebugConsoleCopyShowsTheTrace) {
  Copy("fwmanage");
  // With --console the program echoes standard input after a "Debug Console" heading.
  const auto console = platform::RunProcess({program_, "--console"}, "trace text\n", 10000);
  EXPECT_EQ(0, console.exitCode);
  EXPECT_EQ("fwmanage v1.03\n\nDebug Console\ntrace text\n", console.out);

  Pack({"image", Image("other.bin", {1, 2, 3, 4}), "--name", "Other chip", "--sig", "0x9514"});
  TextBootSim sim(pty_, SmallChip());
  const auto r = Run({"--debug", "com4"}, 4);
  EXPECT_EQ(1, r.exitCode);
  EXPECT_NE(std::string::npos, r.err.find("Debug Console\n")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("0000000: 0A 4F 53 52 20 52 54 55 32 57 20 62 6F 6F 74 20  .OSR RTU2W boot    \r\n"));
  // The trace copies late bytes as they arrive, so a hex line may fall
  // between the two messages; both must come, in this order.
  const std::size_t mismatch = r.err.find("Firmware signature doesn't match device signature 930A\n");
  ASSERT_NE(std::string::npos, mismatch) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("Script Failure\n", mismatch)) << r.err;
}

TEST_F(FwPackedProgram, CommandLineErrorsEndWithExitCodeOne) {
  Copy("fwmanage");
  struct Case {
    std::vector<std::string> args;
    std::string text;
  } cases[] = {
      {{"--force=1"}, "Option 'force' has illegal argument\n\nUsage: "},
      {{"--debug=/nonexistent-folder/trace.txt"}, "Unable to open debug file (/nonexistent-folder/trace.txt)\n"},
      {{"com5", "com6"}, "Invalid/Unused Arguments\n\nUsage: "},
      {{"--run=2"}, "Illegal Image Selected (2 > 0)\n"},
  };
  // The simulator sits on the port that each case maps as COM1.
  TextBootSim sim(pty_, SmallChip());
  for (const Case& c : cases) {
    // Each case must exit with 1 and print its text on standard error. "--run=2" fails as "2 > 0"
    // because this copy has no packed items.
    const auto r = Run(c.args, 1);
    EXPECT_EQ(1, r.exitCode) << c.args[0];
    EXPECT_NE(std::string::npos, r.err.find(c.text)) << c.args[0] << ": " << r.err;
  }
}

}  // namespace
