// The loader link on its own, in-process, against the simulated loader.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/fake_clock.h"
#include "tests/support/msp430bsl/msp430_bsl_sim.h"
#include "tests/support/pty_pair.h"
#include "tools/radflash/bsl_link.h"
#include "tests/support/recording_modem_lines.h"

namespace {

using radflash::BslLink;
using testsupport::Msp430BslSim;

const std::vector<uint8_t> kOpenPassword(32, 0xFF);
// The simulated loader answers from a thread of this process, which a loaded
// machine may schedule late: where an answer is expected the waits are long.
constexpr uint32_t kPatient = 20;

TEST(BslLink, OddProgramBlockIsPaddedToEvenAddressAndLength) {
  testsupport::PtyPair pty;
  Msp430BslSim sim(pty);
  BslLink link;
  ASSERT_EQ(link.Open(pty.SlavePath()), radflash::kBslOk);
  link.SetTimeoutScale(kPatient);
  ASSERT_EQ(link.Command(radflash::kBslPassword, 0xFFE0, 32, kOpenPassword.data(), nullptr), radflash::kBslOk);
  std::vector<uint8_t> data(16);
  for (int i = 0; i < 16; ++i) data[i] = static_cast<uint8_t>(i * 3);
  ASSERT_EQ(link.Command(radflash::kBslProgramBlock, 0x2401, 16, data.data(), nullptr), radflash::kBslOk);
  auto records = sim.Commands();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].address, 0x2400u);
  EXPECT_EQ(records[1].length, 18u);
  EXPECT_EQ(sim.Read(0x2401, 16), data);
  EXPECT_EQ(sim.Read(0x2400, 1)[0], 0xFF);
  EXPECT_EQ(sim.Read(0x2411, 1)[0], 0xFF);

  // A read at an even address of an even length goes out unchanged.
  std::vector<uint8_t> info;
  ASSERT_EQ(link.Command(radflash::kBslReadBlock, 0x0FF0, 14, nullptr, &info), radflash::kBslOk);
  EXPECT_EQ(sim.Commands().back().address, 0x0FF0u);
  EXPECT_EQ(sim.Commands().back().length, 14u);
  ASSERT_EQ(info.size(), 14u);
  EXPECT_EQ(info[0], 0xF2);
  EXPECT_EQ(link.Close(), radflash::kBslOk);
}

TEST(BslLink, ReplyFailuresGiveTheirResultCodes) {
  struct Case {
    const char* what;
    testsupport::Msp430BslConfig config;
    int expected;
    uint32_t scale;
  };
  testsupport::Msp430BslConfig unanswered;
  unanswered.framesUnanswered = true;
  testsupport::Msp430BslConfig refusing;
  refusing.nakCommand = 0x10;
  testsupport::Msp430BslConfig silent;
  silent.silent = true;
  // The frame that is never answered waits for its answer as long as it is
  // told to; the synchronisation before it is answered.
  for (const Case& c : {Case{"no reply", unanswered, radflash::kBslNoReply, 3},
                        Case{"NAK", refusing, radflash::kBslNak, kPatient}, Case{"no sync", silent, radflash::kBslNoSync, 1}}) {
    SCOPED_TRACE(c.what);
    testsupport::PtyPair pty;
    Msp430BslSim sim(pty, c.config);
    BslLink link;
    ASSERT_EQ(link.Open(pty.SlavePath()), radflash::kBslOk);
    link.SetTimeoutScale(c.scale);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.Command(radflash::kBslPassword, 0xFFE0, 32, kOpenPassword.data(), nullptr), c.expected);
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (c.expected == radflash::kBslNoReply) {
      EXPECT_GE(spent, 1150 * c.scale);  // the header waits 4 x 300 ms, stretched
    }
  }
}

TEST(BslLink, TheTimeoutScaleStretchesTheWaitsForAnAnswerAndNoPause) {
  testsupport::FakeClock clock;
  testsupport::ScopedClock installed(clock);
  for (uint32_t scale : {1u, 3u}) {
    SCOPED_TRACE(scale);
    testsupport::PtyPair pty;
    testsupport::Msp430BslConfig silent;
    silent.silent = true;
    Msp430BslSim sim(pty, silent);
    BslLink link;
    ASSERT_EQ(link.Open(pty.SlavePath()), radflash::kBslOk);
    link.SetTimeoutScale(scale);
    uint32_t start = clock.TickCount();
    link.Reset(true);
    EXPECT_EQ(clock.TickCount() - start, 300u);  // the test line pulses and the loader's start-up
    start = clock.TickCount();
    EXPECT_EQ(link.Command(radflash::kBslMassErase, 0xFF00, 0xA506, nullptr, nullptr), radflash::kBslNoSync);
    EXPECT_EQ(clock.TickCount() - start, 3 * 100 * scale);  // three synchronisation tries
    EXPECT_EQ(link.Close(), radflash::kBslOk);
  }
}

TEST(BslLink, ChecksumIsTheInvertedXorOfTheFrameWords) {
  const uint8_t massErase[] = {0x80, 0x18, 0x04, 0x04, 0x00, 0xFF, 0x06, 0xA5};
  // Low byte: ~(80 ^ 04 ^ 00 ^ 06) = 7D; high byte: ~(18 ^ 04 ^ FF ^ A5) = B9.
  EXPECT_EQ(radflash::BslChecksum(massErase, sizeof massErase), 0xB97D);
}

}  // namespace

namespace {

TEST(BslLink, ResetPulsesTheTestLineBeforeReleasingReset) {
  testsupport::PtyPair pty;
  testsupport::ModemLineRecord log;
  BslLink link;
  link.Port().SetModemLines(std::make_unique<testsupport::RecordingModemLines>(log));
  ASSERT_EQ(link.Open(pty.SlavePath()), radflash::kBslOk);
  EXPECT_EQ(log.Calls(), (std::vector<std::string>{"DTR+", "RTS-"}));
  log.Clear();
  link.Reset(true);
  EXPECT_EQ(log.Calls(), (std::vector<std::string>{"RTS-", "DTR+", "DTR-", "DTR+", "DTR-", "RTS+", "DTR+"}));
  log.Clear();
  link.Reset(false);
  EXPECT_EQ(log.Calls(), (std::vector<std::string>{"RTS-", "RTS+"}));
}

}  // namespace
