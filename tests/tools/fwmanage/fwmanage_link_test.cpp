// The bootloader link, image programming and scripts, run in this process
// against the simulated bootloader on a real pseudo-terminal; the fake
// clock makes the protocol's sleeps instant.
#include <gtest/gtest.h>

#include "platform/serial_port.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_folder.h"
#include "tests/support/textboot/text_boot_sim.h"
#include "tests/tools/fwmanage/fw_test_util.h"
#include "tools/fwmanage/boot_link.h"
#include "tools/fwmanage/item_runner.h"
#include "tools/fwmanage/page_codec.h"

namespace {

using testsupport::TextBootSim;
using fwtest::Capture;

// The line settings every test opens the pseudo-terminal's slave end with: 9600 baud and two stop
// bits.
platform::LineSettings BootLine() {
  platform::LineSettings s;
  s.baud = 9600;
  s.stopBits = 2;
  return s;
}

// The fake clock is installed for the fixture's lifetime, so the link's waits run on fake ticks.
// Members are built in declaration order, so messages_ must come before link_, which takes its
// FILE* at construction.
class FwLinkTest : public ::testing::Test {
protected:
  FwLinkTest() : scoped_(clock_) { clock_.SetRealPollSlice(30); }

  // The simulated bootloader is attached to the pty before the link opens the slave side. Config
  // picks the sim's chip, start state and injected faults.
  void Start(const TextBootSim::Config& config) {
    sim_ = std::make_unique<TextBootSim>(pty_, config);
    ASSERT_TRUE(link_.OpenPath(pty_.SlavePath(), BootLine()));
  }

  // An item table from items given top first (item 1 first).
  void Table(const std::vector<std::pair<fwmanage::Descriptor, std::vector<uint8_t>>>& items) {
    std::string file(64, 'p');
    // Items are appended last first because the chain counts from the end of the file: the last
    // one appended becomes index 0, item 1. Sixty-four 'p' bytes come before every item.
    for (auto it = items.rbegin(); it != items.rend(); ++it) fwtest::AppendItem(file, it->first, it->second);
    const std::string path = folder_.File("prog");
    ASSERT_TRUE(platform::WriteFileAtomic(path, file));
    Capture listing;
    // Read with no listing must find every item, so a broken table stops the test here.
    ASSERT_EQ(static_cast<int>(items.size()), table_.Read(path, 0, -1, listing.File()));
  }

  testsupport::FakeClock clock_;
  testsupport::ScopedClock scoped_;
  testsupport::PtyPair pty_;
  testsupport::TempFolder folder_;
  std::unique_ptr<TextBootSim> sim_;
  Capture messages_;
  fwmanage::BootLink link_{messages_.File()};
  fwmanage::ItemTable table_;
};

// With the default Config the banner alone identifies the unit: version 1.03, boot start 0x7800,
// signature 0x9514, and a chip entry with 128-byte pages.
TEST_F(FwLinkTest, BannerBurstIdentifiesTheChipAndSerialLink) {
  Start({});
  EXPECT_EQ(0, link_.IdentifyBootloader());
  const std::string text = messages_.Text();
  EXPECT_NE(std::string::npos, text.find("Device Bootloader Version 1.03\n")) << text;
  EXPECT_NE(std::string::npos, text.find(", Boot Start Address 0x7800\n")) << text;
  EXPECT_EQ(0x7800u, link_.BootStart());
  EXPECT_EQ(0x9514, link_.DeviceSignature());
  ASSERT_NE(nullptr, link_.chip());
  EXPECT_EQ(128, link_.chip()->pageSize);
}

// The revision digit lands in bits 13 to 15, so 0x9307 ^ (3 << 13) is 0xF307. Boot size bits of 0
// select the largest section, 2048 bytes, giving the expected boot start 8192 - 2048 = 6144.
TEST_F(FwLinkTest, RevisionDigitEntersTheDeviceSignature) {
  TextBootSim::Config config;
  config.revision = 3;
  config.signature = 0x9307;
  config.fuses[3] = 0x00;  // boot size bits 0: the largest section
  Start(config);
  EXPECT_EQ(0, link_.IdentifyBootloader());
  EXPECT_EQ(0x9307 ^ (3 << 13), link_.DeviceSignature());
  EXPECT_EQ(8192u - 2048u, link_.BootStart());
}

TEST_F(FwLinkTest, BadCrcAfterRestartReportsOne) {
  TextBootSim::Config config;
  config.start = TextBootSim::Start::Idle;
  config.badCrcOnRestart = true;
  Start(config);
  // Idle: the first carriage return gets "ok", "q01" restarts the unit.
  EXPECT_EQ(1, link_.IdentifyBootloader());
  EXPECT_NE(std::string::npos, messages_.Text().find("\n*** Device Firmware CRC Failure\n\n"));
  EXPECT_EQ(1, sim_->Restarts());
}

// A unit that is running its application needs one restart to reach the bootloader, after which
// identification succeeds.
TEST_F(FwLinkTest, RunningApplicationIsResetIntoTheBootloader) {
  TextBootSim::Config config;
  config.start = TextBootSim::Start::Application;
  Start(config);
  EXPECT_EQ(0, link_.IdentifyBootloader());
  EXPECT_EQ(1, sim_->Restarts());
}

TEST_F(FwLinkTest, UnknownSignatureRunsOutOfAttempts) {
  TextBootSim::Config config;
  config.signature = 0x9999;
  Start(config);
  // The signature is printed with 0x1E ahead of its two bytes, and identification gives up with
  // -1.
  EXPECT_EQ(-1, link_.IdentifyBootloader());
  const std::string text = messages_.Text();
  EXPECT_NE(std::string::npos, text.find("Unknown MCU Signature 0x1E9999\n"));
  EXPECT_EQ(3, sim_->Restarts());  // each later attempt restarts the unit with "q01"
}

TEST_F(FwLinkTest, SilentUnitFailsAfterItsAttempts) {
  TextBootSim::Config config;
  config.start = TextBootSim::Start::Silent;
  Start(config);
  const uint32_t before = clock_.TickCount();
  // The fake clock must show at least 2000 + 7 * 100 ms of waiting and less than 20000. Four dots
  // and a line end are the only output.
  EXPECT_EQ(-1, link_.IdentifyBootloader());
  const uint32_t spent = clock_.TickCount() - before;
  EXPECT_GE(spent, 2000u + 7 * 100u);
  EXPECT_LT(spent, 20000u);
  EXPECT_EQ("....\n", messages_.Text());
}

TEST_F(FwLinkTest, CommandEchoAndStalledLinesAreCaught) {
  TextBootSim::Config config;
  config.badCommandEcho = true;
  Start(config);
  ASSERT_EQ(0, link_.IdentifyBootloader());
  // With a wrong echo, SendCommand returns nullptr and reports the missing echo.
  EXPECT_EQ(nullptr, link_.SendCommand("c00"));
  EXPECT_NE(std::string::npos, messages_.Text().find("Command Echo not found\n"));
}

TEST_F(FwLinkTest, LineThatNeverEndsTimesOut) {
  TextBootSim::Config config;
  config.stallOnCommand = 'c';
  Start(config);
  ASSERT_EQ(0, link_.IdentifyBootloader());
  const uint32_t before = clock_.TickCount();
  // The sim stops mid-reply to any command starting with 'c'. The link waits at least
  // kReplySilenceMs of fake time, then reports both the silence and the failed line read.
  EXPECT_EQ(nullptr, link_.SendCommand("c00"));
  EXPECT_GE(clock_.TickCount() - before, fwmanage::BootLink::kReplySilenceMs);
  EXPECT_NE(std::string::npos, messages_.Text().find("No reply from device\nget_line failed\n"));
}

TEST_F(FwLinkTest, SearchFindsTheUnitThroughThePortTable) {
  TextBootSim::Config config;
  sim_ = std::make_unique<TextBootSim>(pty_, config);
  ::setenv("CORVANE_PORTS", ("250=" + pty_.SlavePath()).c_str(), 1);
  const bool found = link_.OpenTargetPort("96,n,8,2", 0);
  ::unsetenv("CORVANE_PORTS");
  EXPECT_TRUE(found);
  const std::string text = messages_.Text();
  EXPECT_EQ(0u, text.find("Searching: \nSomething found at COM250: ")) << text;
  EXPECT_NE(std::string::npos, text.find("Found Unit at COM250\n\n"));
  EXPECT_EQ(9600u, pty_.ProgramBaud());
}

TEST_F(FwLinkTest, MissingPortAndBadModeAreReported) {
  // Parity 'x' is refused before any port is opened. COM255 has no entry, so opening it fails with
  // the system's error text, followed by "Device not found". The expected text is both calls'
  // messages in order.
  EXPECT_FALSE(link_.OpenTargetPort("96,x,8,2", 3));
  EXPECT_FALSE(link_.OpenTargetPort("96,n,8,2", 255));
  EXPECT_EQ("Invalid Mode String (96,x,8,2)\nError opening COM255: No such file or directory\n\nDevice not found\n",
            messages_.Text());
}

// A chip with 64-byte pages and the boot section at 0x1800 (96 pages).
TextBootSim::Config SmallChip() {
  TextBootSim::Config config;
  config.signature = 0x930A;
  config.fuses[2] = 0x00;  // boot size bits 0: the whole 2048 bytes
  config.pageSize = 64;
  config.flashSize = 8192;
  // 0x1800 / 64 gives the 96 pages below the boot section that the progress lines count.
  config.bootStart = 0x1800;
  return config;
}

// The 100-byte image fills pages 0 and 1, and each of the other 94 pages below 0x1800 is checked
// by CRC for being erased. Page 40 holds stale bytes, so it is written once, leaving it all 0xFF,
// and then checked again. Finally the two image pages are verified, making three pages written in
// all.
TEST_F(FwLinkTest, ProgramsImagePagesAndOnlyDirtyPagesBeyondIt) {
  Start(SmallChip());
  sim_->SetFlash(40 * 64, {0x12, 0x34});  // left over from older firmware
  const auto image = fwtest::PatternImage(100, 7);
  Table({{fwtest::ImageDescriptor("app", {0x9307, 0x930A}), image}});
  ASSERT_EQ(0, link_.IdentifyBootloader());
  ASSERT_EQ(0x1800u, link_.BootStart());
  fwmanage::ItemRunner runner(table_, link_, 0);
  ASSERT_EQ(0, runner.RunItem(0, false)) << messages_.Text();
  const auto flash = sim_->Flash();
  EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
  EXPECT_TRUE(std::all_of(flash.begin() + 100, flash.end(), [](uint8_t b) { return b == 0xFF; }));
  const auto writes = sim_->PageWrites();
  EXPECT_EQ(1, writes[0]);
  EXPECT_EQ(1, writes[1]);
  EXPECT_EQ(1, writes[40]);
  EXPECT_EQ(3, std::count(writes.begin(), writes.end(), 1));
  // 94 erase checks, one re-check of page 40, 2 verified pages.
  EXPECT_EQ(94 + 1 + 2, sim_->CrcQueries());
  const std::string text = messages_.Text();
  EXPECT_NE(std::string::npos, text.find("Synchronising.\nProgramming.\n\rPage   1 of 96")) << text;
  EXPECT_NE(std::string::npos, text.find("\nVerifying.\n\rPage   1 of 2\rPage   2 of 2\nRestarting ."));
  EXPECT_NE(std::string::npos, text.find("\n*** Device Programming Successful\n\n"));
}

// A named fault: apply changes a fresh SmallChip config, and message is text that the failing run
// must print.
struct FaultCase {
  const char* name;
  void (*apply)(TextBootSim::Config&);
  const char* message;
};

TEST_F(FwLinkTest, ProgrammingFaultsEndWithTheirMessage) {
  const FaultCase cases[] = {
      {"error on page", [](TextBootSim::Config& c) { c.errorOnPage = 1; }, "\nProgram Failed\n"},
      {"corrupt page", [](TextBootSim::Config& c) { c.corruptPage = 0; }, "\nCRC Mismatch\n"},
      {"corrupt erased page", [](TextBootSim::Config& c) { c.corruptPage = 50; }, "\nPage Erase Failed\n"},
      {"bad crc on restart", [](TextBootSim::Config& c) { c.badCrcOnRestart = true; }, "CRC Failure"},
      // The progress line has no end of its own: the message starts a new line.
      {"unit falls silent", [](TextBootSim::Config& c) { c.stallOnCommand = 'f'; },
       "\rPage   1 of 96\nNo reply from device\nget_line failed\n"},
  };
  // Each case gets its own pty, sim and link so one fault's leftovers cannot reach the next; only
  // table_ is shared, and Table rebuilds it.
  for (const FaultCase& c : cases) {
    testsupport::PtyPair pty;
    TextBootSim::Config config = SmallChip();
    c.apply(config);
    TextBootSim sim(pty, config);
    // Page 50 gets one programmed byte so it needs erasing. With corruptPage at 50 the sim spoils
    // that page, so its erase check fails.
    if (std::string(c.name) == "corrupt erased page") sim.SetFlash(50 * 64, {0});
    Capture messages;
    fwmanage::BootLink link(messages.File());
    ASSERT_TRUE(link.OpenPath(pty.SlavePath(), BootLine()));
    Table({{fwtest::ImageDescriptor("app", {0x930A}), fwtest::PatternImage(100, 9)}});
    ASSERT_EQ(0, link.IdentifyBootloader()) << c.name;
    fwmanage::ItemRunner runner(table_, link, 0);
    EXPECT_EQ(-1, runner.RunItem(0, false)) << c.name;
    EXPECT_NE(std::string::npos, messages.Text().find(c.message)) << c.name << ": " << messages.Text();
    table_.At(0).descriptor.flags &= static_cast<uint16_t>(~fwmanage::kFlagLoaded);
  }
}

// The runner's third argument, 1, is the danger limit. Index 0 is for another chip. Index 1 is
// hidden with danger 2: it is not available without force and too dangerous with it. Index 2's
// 0x1801 bytes pass boot start 0x1800, and index 3 is corrupted by its zero length. Index 4 is
// past the four items and is reported one-based as 5 > 4. No page is ever written.
TEST_F(FwLinkTest, RunChecksSignatureHiddenDangerLengthAndRange) {
  Start(SmallChip());
  auto hidden = fwtest::ImageDescriptor("risky", {0x930A});
  hidden.flags = fwmanage::kFlagHidden | (2 << fwmanage::kDangerShift);
  Table({{fwtest::ImageDescriptor("other chip", {0x9514}), {1, 2, 3}},
         {hidden, {1}},
         {fwtest::ImageDescriptor("too long", {0x930A}), std::vector<uint8_t>(0x1801, 0)},
         {fwtest::ImageDescriptor("empty", {0x930A}), {}}});
  ASSERT_EQ(0, link_.IdentifyBootloader());
  fwmanage::ItemRunner runner(table_, link_, 1);
  EXPECT_EQ(fwmanage::kSignatureMismatch, runner.RunItem(0, false));
  EXPECT_EQ(-1, runner.RunItem(1, false));
  EXPECT_EQ(-1, runner.RunItem(1, true));
  EXPECT_EQ(-1, runner.RunItem(2, false));
  EXPECT_EQ(-1, runner.RunItem(3, false));
  EXPECT_EQ(-1, runner.RunItem(4, false));
  const std::string text = messages_.Text();
  EXPECT_NE(std::string::npos, text.find("Firmware signature doesn't match device signature 930A\n"));
  EXPECT_NE(std::string::npos, text.find("Image 2 Not Available\n"));
  EXPECT_NE(std::string::npos, text.find("Image 2 (risky) is too dangerous (2 > 1)\n"));
  EXPECT_NE(std::string::npos, text.find("Image too long for the device (0x1801 > 0x1800)\n")) << text;
  EXPECT_NE(std::string::npos, text.find("Image 4 Corrupted\n"));
  EXPECT_NE(std::string::npos, text.find("Illegal Image Selected (5 > 4)\n"));
  const auto writes = sim_->PageWrites();
  EXPECT_EQ(0, std::count(writes.begin(), writes.end(), 1));
}

TEST_F(FwLinkTest, ScriptBranchesOnTheEraseResult) {
  // call erase, jump by 1, return success, error-state return failure
  const std::vector<uint8_t> actions = {0x40, 0x71, 0x00, 0x80};
  for (bool fail : {false, true}) {
    testsupport::PtyPair pty;
    TextBootSim::Config config;
    // With -1 the erase of block 3 succeeds; with 256 the erase fails, so the error branch returns
    // -1 and prints the block number in hex.
    config.eepromErrorBlock = fail ? 256 : -1;
    TextBootSim sim(pty, config);
    Capture messages;
    fwmanage::BootLink link(messages.File());
    ASSERT_TRUE(link.OpenPath(pty.SlavePath(), BootLine()));
    Table({{fwtest::ScriptDescriptor("erase", actions), {0x07, 0x03}}});
    ASSERT_EQ(0, link.IdentifyBootloader());
    fwmanage::ItemRunner runner(table_, link, 0);
    EXPECT_EQ(fail ? -1 : 0, runner.RunItem(0, false)) << messages.Text();
    if (fail) {
      EXPECT_NE(std::string::npos, messages.Text().find("\nEEPROM[03] Erase Failed\n"));
    } else {
      EXPECT_EQ(std::vector<int>{3}, sim.EepromBlocks());  // taken from the end of the data
      // Blocks are 32 bytes, so block 3 starts at byte 96, which must now read 0xFF.
      EXPECT_EQ(0xFF, sim.Eeprom()[3 * 32]);
    }
    table_.At(0).descriptor.flags &= static_cast<uint16_t>(~fwmanage::kFlagLoaded);
  }
}

TEST_F(FwLinkTest, EmptyStackSkipsOneFlagActionAndRunsOtherItems) {
  Start(SmallChip());
  // Erase with no data: -2, the error state and one skipped flag action, so
  // the error flag toggle is passed over; the error-state run of item 3
  // (relative 2) succeeds and returns to the normal state; return success.
  // Item 2 (a foreign image) is never run.
  const std::vector<uint8_t> actions = {0x40, 0xF0, 0x82, 0x00};
  auto foreign = fwtest::ImageDescriptor("foreign", {0x930A});
  foreign.flags = fwmanage::kFlagForeignImage;
  Table({{fwtest::ScriptDescriptor("s", actions), {}},
         {foreign, {1}},
         {fwtest::ScriptDescriptor("ok", {0x00}), {}}});
  fwmanage::ItemRunner runner(table_, link_, 0);
  EXPECT_EQ(0, runner.RunItem(0, false)) << messages_.Text();
  // Index 1 is the foreign image, which the runner refuses when asked for it directly. The erase
  // never reached the unit, so no EEPROM block was touched.
  EXPECT_EQ(-1, runner.RunItem(1, false));
  EXPECT_TRUE(sim_->EepromBlocks().empty());
}

TEST_F(FwLinkTest, ScriptThatLoopsForEverIsStopped) {
  Start({});
  // 0: jump to 15; 15: jump to 1; 1: jump to 0 ...
  std::vector<uint8_t> actions(16, 0);
  actions[0] = 126;
  actions[15] = 113;
  actions[1] = 126;
  Table({{fwtest::ScriptDescriptor("loop", actions), {}}});
  fwmanage::ItemRunner runner(table_, link_, 0);
  // The runner cuts the loop off, returns -1 and prints a message naming item 1.
  EXPECT_EQ(-1, runner.RunItem(0, false));
  EXPECT_NE(std::string::npos, messages_.Text().find("Script 1 does not end\n"));
}

TEST_F(FwLinkTest, OneStepBudgetServesTheWholeRunOfNestedScripts) {
  Start({});
  // Script 1 runs script 2, and runs it again whenever it fails (error-state
  // run, then a jump back); script 2 loops for ever.
  std::vector<uint8_t> retry(16, 0);
  retry[0] = 0x01;
  retry[1] = 0x81;
  retry[2] = 0x80 | 125;  // error state: back to action 0
  std::vector<uint8_t> loop(16, 0);
  loop[0] = 126;
  loop[15] = 113;
  loop[1] = 126;
  Table({{fwtest::ScriptDescriptor("retry", retry), {}}, {fwtest::ScriptDescriptor("loop", loop), {}}});
  fwmanage::ItemRunner runner(table_, link_, 0);
  EXPECT_EQ(-1, runner.RunItem(0, false));
  const std::string text = messages_.Text();
  // Taking everything from the first "Script " must leave exactly one message, so the inner loop's
  // cut-off is reported once for the whole run, not once per retry.
  const std::size_t at = text.find("Script ");
  ASSERT_NE(std::string::npos, at) << text;
  EXPECT_EQ("Script 1 does not end\n", text.substr(at));  // once, for the run
}

}  // namespace
