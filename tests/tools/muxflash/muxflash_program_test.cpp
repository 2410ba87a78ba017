// The real muxflash builds as child processes: a full run of one build
// against the simulated target, the usage text and the developer modes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/support/h8sboot/h8s_boot_sim.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"

namespace {

std::string Program(const std::string& build) {
  const char* bin = std::getenv("CORVANE_BIN_DIR");
  return std::string(bin && *bin ? bin : CORVANE_BUILT_BIN_DIR) + "/" + build;
}

platform::SpawnOptions Piped(bool withStderr = false) {
  platform::SpawnOptions options;
  options.pipeStdout = true;
  options.pipeStderr = withStderr;
  return options;
}

std::string Image(const std::string& relative) {
  return testsupport::ReadFileText(std::string(CORVANE_FIRMWARE_ROOT) + "/muxflash/" + relative);
}

TEST(MuxflashProgram, FullRunOfABuildLeavesItsModulePaddedInFlash) {
  testsupport::PtyPair pty;
  testsupport::H8sBootConfig config;
  config.kernels = {Image("kernels/Genw2144.bin"),   Image("kernels/Genm2144.bin"),      Image("kernels/Genr2144.bin"),
                    Image("kernels/Genwsf2144.bin"), Image("kernels/OldGenwsf2144.bin"), Image("kernels/uGen2144.bin")};
  testsupport::H8sBootSim sim(pty, config);
  platform::SpawnOptions options;
  // The simulated board shares a loaded machine with everything else, and
  // the program's drain returns before the board has read a byte.
  options.setEnv = {{"CORVANE_PORTS", "4=" + pty.SlavePath()}, {"CORVANE_TIMEOUT_SCALE", "20"}};
  options.pipeStdout = true;
  options.pipeStderr = true;
  // "-hurry!" skips the read-back: its pauses cost a minute of real time at
  // this size (the sequence tests cover it on a fake clock). A question
  // answered "n" ends the run instead of starting over.
  auto result = platform::RunProcess({Program("TavixMux_v109"), "-port", "com4", "-speed", "115200", "-hurry!"}, "nnnn",
                                     60000, options);
  sim.Stop();
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("Firmware Upgrade Completed !!\r\n"), std::string::npos) << result.out;
  EXPECT_FALSE(sim.KernelMismatch());
  EXPECT_EQ(sim.Divisors(), std::vector<int>{4});
  EXPECT_EQ(sim.SpeedsSeen(), (std::vector<uint32_t>{9600, 115200}));
  std::string module = Image("TavixMux_v109/module1.bin");
  ASSERT_EQ(module.size(), 57588u);
  // Sent as 57600 bytes: the last 12 are 0xFF.
  std::vector<uint8_t> expected(module.begin(), module.end());
  expected.resize(57600, 0xFF);
  EXPECT_EQ(sim.Flash(0, 57600), expected);
  EXPECT_EQ(sim.BlocksReceived(), 57);  // 56 blocks of 1024 and one of 256
}

TEST(MuxflashProgram, UsageAndDefaults) {
  auto result = platform::RunProcess({Program("W2S_v20410")}, "", 10000, Piped());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            " OSTRANA LABS - 870 SERIES SERIAL_PORT PROGRAMMER, v1.19\r\n\n Useage:  W2S_v20410 [options...]\r\n\n  where: \r\n"
            "      [options...] = [-port comX] [-speed baud] [-device devID] [-boot type] \r\n"
            "          comX     = com1 or com2 (etc) \r\n"
            "          baud     = 115200, 57600, 38400, 19200, 9600, 4800, 2400 \r\n"
            "          devID    = 2144 or 2148A \r\n"
            "          type     = high or low \r\n\n"
            "Defaults are: -port=com1, -speed=115200 -device=2144, -boot=high\r\n");
}

TEST(MuxflashProgram, UnusablePortExitsWithOne) {
  auto result = platform::RunProcess({Program("W2S_v20410"), "-port", "com98"}, "", 10000,
                                     Piped(true));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.out.find(">Error: Cannot establish serial comms on com98.  Please try a valid com port.\n\r"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.err.find("open: "), std::string::npos);
}

TEST(MuxflashProgram, DeveloperModesWriteTheirFiles) {
  testsupport::TempFolder folder;
  platform::SpawnOptions options;
  options.workingFolder = folder.Path();
  options.pipeStdout = true;
  auto made = platform::RunProcess({Program("TavixHost_v19804"), "make"}, "", 10000, options);
  EXPECT_EQ(made.exitCode, 0);
  EXPECT_EQ(made.out, "MAKEMade.\r\n");
  EXPECT_EQ(testsupport::ReadFileText(folder.File("FW.h")),
            "\nconst unsigned char *FWs[] = {\nFW,FW2};\r\n"
            "\nconst unsigned long FWaddr[] = {\n0,3932160};\r\n"
            "\nconst unsigned long FWsize[] = {\nsizeof(FW),sizeof(FW2)};\r\n");

  FILE* kernel = std::fopen(folder.File("Genr2144.cde").c_str(), "wb");
  ASSERT_NE(kernel, nullptr);
  std::fwrite("\x01\xAB\x00", 1, 3, kernel);
  std::fclose(kernel);
  auto converted = platform::RunProcess({Program("TavixHost_v19804"), "make", "kernels"}, "", 10000, options);
  EXPECT_EQ(converted.exitCode, 0);
  EXPECT_EQ(testsupport::ReadFileText(folder.File("Genr2144.dat")), "0x01,\n0xAB,\n0x00");
  EXPECT_NE(converted.out.find(">Error: Cannot find source file Genm2148A.cde\r\n"), std::string::npos) << converted.out;
}

}  // namespace
