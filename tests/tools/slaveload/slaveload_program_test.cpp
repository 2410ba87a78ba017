// The real slaveload as a child process against the simulated page loader,
// with HEX files made by srec_cat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/crc16.h"
#include "platform/files.h"
#include "platform/process.h"
#include "tests/support/slaveboot/slave_boot_sim.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::SlaveBootSim;

std::string Program() {
  // An empty CORVANE_BIN_DIR counts as unset, so the build's own directory is used.
  const char* dir = std::getenv("CORVANE_BIN_DIR");
  return std::string(dir && *dir ? dir : CORVANE_BUILT_BIN_DIR) + "/slaveload";
}

class SlaveloadRun : public ::testing::Test {
protected:
  platform::RunResult Run(const std::vector<std::string>& args, const std::string& input = "") {
    std::vector<std::string> argv = {Program()};
    argv.insert(argv.end(), args.begin(), args.end());
    platform::SpawnOptions options;
    // Each child sees port 7 mapped to this fixture's pty, so both "com7" and "\\\\.\\com7" reach
    // the simulator.
    options.setEnv.push_back({"CORVANE_PORTS", "7=" + pty_.SlavePath()});
    return platform::RunProcess(argv, input, 60000, options);
  }

  // A HEX file made by srec_cat from a binary, with a start address record.
  std::string HexFromBinary(const std::vector<uint8_t>& bytes, const std::string& offset = "0") {
    // Both files live in the fixture's temporary folder, so each call overwrites the files from
    // the call before.
    const std::string bin = folder_.File("image.bin"), hex = folder_.File("image.hex");
    EXPECT_TRUE(platform::WriteFileAtomic(bin, std::string(bytes.begin(), bytes.end())));
    // srec_cat places the binary at the given offset and writes Intel HEX with an execution start
    // record. A non-zero exit fails the test and shows its error text.
    const auto r = platform::RunProcess({"srec_cat", bin, "-binary", "-offset", offset,
                                         "-execution-start-address=0x1234", "-o", hex, "-intel"},
                                        "", 20000);
    EXPECT_EQ(0, r.exitCode) << r.err;
    return hex;
  }

  testsupport::TempFolder folder_;
  testsupport::PtyPair pty_;
};

std::vector<uint8_t> Pattern(std::size_t size) {
  std::vector<uint8_t> bytes(size);
  // The pattern is a fixed function of the index, so the expected memory can be rebuilt from the
  // same call.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 131) ^ (i >> 3));
  return bytes;
}

TEST_F(SlaveloadRun, WrongArgumentCountsShowTheBanner) {
  // Both an empty argument list and three arguments are wrong counts.
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"a", "b", "c"}}) {
    const auto r = Run(args);
    EXPECT_EQ(1, r.exitCode);
    EXPECT_EQ(0u, r.err.find("slaveload\n")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("\nBuild: "));
    EXPECT_NE(std::string::npos, r.err.find("Usage: bootload comport\n"));
  }
}

TEST_F(SlaveloadRun, ProgramsASrecCatHexFileAndStoresTheCrc) {
  testsupport::SlaveBootConfig config;
  // The simulator answers the first wake-up with an invalid reply, which must lead to the
  // "Retrying..." line checked below.
  config.invalidReplies = 1;
  SlaveBootSim sim(pty_, config);
  const auto bytes = Pattern(1000);
  const auto r = Run({"\\\\.\\com7", HexFromBinary(bytes)});
  ASSERT_EQ(0, r.exitCode) << r.out << r.err;
  // The expected memory holds the 1000 pattern bytes first, then 0xFF up to offset 7166. The CRC
  // over those 7166 bytes is stored at 7166 and 7167, low byte first.
  std::vector<uint8_t> expected(7168, 0xFF);
  std::copy(bytes.begin(), bytes.end(), expected.begin());
  const uint16_t crc = platform::Crc16Modbus(expected.data(), 7166);
  expected[7166] = static_cast<uint8_t>(crc);
  expected[7167] = static_cast<uint8_t>(crc >> 8);
  EXPECT_EQ(expected, sim.Memory());
  char crcLine[32];
  std::snprintf(crcLine, sizeof crcLine, "CRC: 0x%04x\n", crc);
  // The 13 added to the find is the length of "Programming.\n", so the text up to and including
  // that line is compared whole.
  EXPECT_EQ(std::string("Length: 0x03e9\n") + crcLine +
                "Waiting for target. (Connect to RS232.  Should auto-start within a few seconds.)\n"
                "Retrying...\r\nok\r\nProgramming.\n",
            r.out.substr(0, r.out.find("Programming.\n") + 13));
  EXPECT_NE(std::string::npos, r.out.find("Page 112 of 112\r\nVerifying.\n"));
  // "\nDone\n" must be the last six characters, so nothing is printed after it.
  EXPECT_EQ(r.out.size() - 6, r.out.rfind("\nDone\n"));
  EXPECT_EQ("", r.err);
}

TEST_F(SlaveloadRun, HexFileReachingTheCrcBytesIsRefused) {
  // Six bytes from offset 7161 end at 7166, which is 0x1BFE and the first of the two CRC bytes.
  // The loader refuses the file and names the record that reaches them.
  const auto r = Run({"com7", HexFromBinary(Pattern(6), "7161")});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_NE(std::string::npos, r.err.find("Error: hex file too long\n")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("image.hex:2: data at 0x1BFE"));
}

TEST_F(SlaveloadRun, BadRecordChecksumIsRefusedNamingTheLine) {
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(HexFromBinary(Pattern(40)), text));
  // Skips past the first two newlines to the start of the third record.
  const std::size_t third = text.find('\n', text.find('\n') + 1) + 1;  // line 3
  const std::size_t end = text.find('\n', third);
  // The character before the newline is the last digit of the record's checksum. Swapping '0' and
  // '1' always changes that digit, so the checksum no longer matches.
  text[end - 1] = text[end - 1] == '0' ? '1' : '0';
  ASSERT_TRUE(platform::WriteFileAtomic(folder_.File("bad.hex"), text));
  const auto r = Run({"com7", folder_.File("bad.hex")});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_NE(std::string::npos, r.err.find("bad.hex:3: bad record checksum\nError: bad checksum in hex file\n")) << r.err;
  // A file that does not exist gets the system's error text followed by the read error.
  const auto missing = Run({"com7", folder_.File("missing.hex")});
  EXPECT_EQ(1, missing.exitCode);
  EXPECT_NE(std::string::npos, missing.err.find("missing.hex: No such file or directory\nError reading hex file\n"));
}

TEST_F(SlaveloadRun, HexFileCutShortOrEmptyIsRefusedBeforeThePortIsOpened) {
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(HexFromBinary(Pattern(40)), text));
  // Cutting at the end-of-file record keeps every data record whole.
  const std::size_t endRecord = text.rfind(":00000001FF");
  ASSERT_NE(std::string::npos, endRecord) << text;
  const std::string cut = text.substr(0, endRecord);
  // Every kept line ends in a newline, so the count of newlines is the number of the last kept
  // line. That is the line the error must name.
  const int lines = static_cast<int>(std::count(cut.begin(), cut.end(), '\n'));
  ASSERT_TRUE(platform::WriteFileAtomic(folder_.File("cut.hex"), cut));
  ASSERT_TRUE(platform::WriteFileAtomic(folder_.File("empty.hex"), ""));
  const auto r = Run({"com7", folder_.File("cut.hex")});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_NE(std::string::npos,
            r.err.find("cut.hex:" + std::to_string(lines) +
                       ": the file ends after this record without an end-of-file record\nError reading hex file\n"))
      << r.err;
  // No "CRC:" line shows the file was refused before any checksum was reported.
  EXPECT_EQ(std::string::npos, r.out.find("CRC:")) << r.out;
  const auto empty = Run({"com7", folder_.File("empty.hex")});
  EXPECT_EQ(1, empty.exitCode);
  EXPECT_NE(std::string::npos, empty.err.find("empty.hex:1: the file holds no records\nError reading hex file\n"))
      << empty.err;
}

TEST_F(SlaveloadRun, EscapeWhileWaitingAborts) {
  testsupport::SlaveBootConfig config;
  // A silent simulator never answers, so the loader stays in its waiting loop until the Escape on
  // standard input aborts it.
  config.start = testsupport::SlaveBootStart::Silent;
  SlaveBootSim sim(pty_, config);
  const auto r = Run({"com7"}, "\x1b");
  EXPECT_EQ(1, r.exitCode);
  EXPECT_NE(std::string::npos, r.out.find("\r\nAborted by user!\r\n")) << r.out;
}

TEST_F(SlaveloadRun, WrongEchoEndsTheRunUnlessRetryModeIsOn) {
  testsupport::SlaveBootConfig config;
  // The simulator gives a wrong echo for page 3.
  config.wrongEchoPage = 3;
  {
    SlaveBootSim sim(pty_, config);
    const auto r = Run({"com7", HexFromBinary(Pattern(500))});
    EXPECT_EQ(1, r.exitCode);
    EXPECT_EQ("Unexpected response\n", r.err);
    const auto writes = sim.PageWrites();
    // Pages 0 to 2 were written once each and page 3 not at all: the wrong echo ended the run
    // before that page's write.
    EXPECT_EQ(std::vector<int>({1, 1, 1, 0}), std::vector<int>(writes.begin(), writes.begin() + 4));
  }
  // Enter turns retry mode on: the attempt starts again and completes.
  testsupport::PtyPair pty;
  SlaveBootSim sim(pty, config);
  platform::SpawnOptions options;
  options.setEnv.push_back({"CORVANE_PORTS", "7=" + pty.SlavePath()});
  // The carriage return on standard input is the Enter that turns retry mode on.
  const auto r = platform::RunProcess({Program(), "com7"}, "\r", 60000, options);
  EXPECT_EQ(0, r.exitCode) << r.out << r.err;
  EXPECT_EQ("Unexpected response\n", r.err);
  // There are two announcements: the first attempt and the one started again after the wrong echo.
  EXPECT_EQ(2, sim.Announcements());
  const auto memory = sim.Memory();
  // Whatever image went in, the stored CRC (low byte at 7166, high byte at 7167) must match the
  // first 7166 bytes.
  EXPECT_EQ(platform::Crc16Modbus(memory.data(), 7166), memory[7166] | memory[7167] << 8);
  // Without a file the built-in image goes in; a build without the maker's
  // image carries the labelled test image.
  if (!std::getenv("CORVANE_FIRMWARE_DIR")) {
    EXPECT_EQ("CORVANE TEST IMAGE", std::string(memory.begin(), memory.begin() + 18));
  }
}

}  // namespace
