// The loader session in this process, against the simulated page loader on
// a real pseudo-terminal; the fake clock runs the wake-up pacing at once.
#include <gtest/gtest.h>

#include "platform/crc16.h"
#include "tests/support/fake_clock.h"
#include "tests/support/output_capture.h"
#include "tests/support/slaveboot/slave_boot_sim.h"
#include "tools/slaveload/slave_image.h"
#include "tools/slaveload/slave_loader.h"

namespace {

using Capture = testsupport::OutputCapture;

std::vector<uint8_t> TestImage() {
  // Bytes past the pattern stay 0xFF. StoreImageCrc then writes the checksum into the image, so
  // the loader and the simulator are compared against one finished image.
  std::vector<uint8_t> image(slaveload::kImageSize, 0xFF);
  for (std::size_t i = 0; i < 3000; ++i) image[i] = static_cast<uint8_t>(i * 7 + 3);
  slaveload::StoreImageCrc(image);
  return image;
}

class SlaveLoaderTest : public ::testing::Test {
protected:
  // clock_ is declared before scoped_, so it is built before scoped_ takes it. Swapping the two
  // members would hand scoped_ an unconstructed clock.
  SlaveLoaderTest() : scoped_(clock_) { clock_.SetRealPollSlice(20); }
  testsupport::FakeClock clock_;
  testsupport::ScopedClock scoped_;
  testsupport::PtyPair pty_;
  platform::SerialPort port_;
  Capture out_, err_;
};

TEST_F(SlaveLoaderTest, RunningApplicationGetsBlanksThenTheResetTextAndIsProgrammed) {
  testsupport::SlaveBootConfig config;
  config.start = testsupport::SlaveBootStart::Application;
  testsupport::SlaveBootSim sim(pty_, config);
  ASSERT_TRUE(slaveload::OpenLoaderPort(port_, pty_.SlavePath(), err_.File()));
  // OpenLoaderPort sets the line speed itself, and the pty reports the speed the program asked
  // for.
  EXPECT_EQ(9600u, pty_.ProgramBaud());
  const auto image = TestImage();
  slaveload::SlaveLoader loader(port_, out_.File(), err_.File());
  ASSERT_EQ(0, loader.Run(image)) << err_.Text();
  EXPECT_EQ(image, sim.Memory());
  // The simulator started in its application state, so the blanks and the reset text are
  // everything it saw before its page loader took over.
  EXPECT_EQ("   \r\nreset\r\n", sim.ReceivedWhileWaiting());
  const std::string out = out_.Text();
  // The echoed blanks and reset text come back as lines; "reset" is cut.
  EXPECT_NE(std::string::npos, out.find("   \r\n\r\nok\r\nProgramming.\n")) << out;
  EXPECT_NE(std::string::npos, out.find("Page 112 of 112\r\nVerifying.\n"));
  EXPECT_NE(std::string::npos, out.find("\nDone\n"));
  EXPECT_EQ("", err_.Text());
}

TEST_F(SlaveLoaderTest, CorruptedPageFailsVerification) {
  testsupport::SlaveBootConfig config;
  // Verification stops at the first page whose read-back differs from the image.
  config.corruptPage = 40;
  testsupport::SlaveBootSim sim(pty_, config);
  ASSERT_TRUE(slaveload::OpenLoaderPort(port_, pty_.SlavePath(), err_.File()));
  slaveload::SlaveLoader loader(port_, out_.File(), err_.File());
  EXPECT_EQ(1, loader.Run(TestImage()));
  EXPECT_EQ("Unexpected response\n", err_.Text());
  EXPECT_NE(std::string::npos, out_.Text().find("Page  40 of 112\r"));
  // The search starts at "Verifying", so page 41 from the programming pass does not count. Its
  // absence shows that verification ended at page 40.
  EXPECT_EQ(std::string::npos, out_.Text().find("Page  41 of 112\r", out_.Text().find("Verifying")));
}

TEST_F(SlaveLoaderTest, PortNamesInDeviceFormResolveAndMissingPortsFail) {
  ::setenv("CORVANE_PORTS", ("12=" + pty_.SlavePath()).c_str(), 1);
  EXPECT_TRUE(slaveload::OpenLoaderPort(port_, "\\\\.\\com12", err_.File()));
  port_.Close();
  EXPECT_FALSE(slaveload::OpenLoaderPort(port_, "\\\\.\\com13", err_.File()));
  ::unsetenv("CORVANE_PORTS");
  EXPECT_EQ("CreateFile: No such file or directory\nError occurred accessing serial port.\n", err_.Text());
}

}  // namespace
