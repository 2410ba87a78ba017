// Restarting a host over a real pseudo-terminal on the injected clock: the
// safe-mode paths, the commands sent, the waits counted on the progress, and
// a host that stays silent. Also a DCP radio's output list.
#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "devicelink/unit/host_restart.h"
#include "devicelink/unit/radio_outputs.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/host_action_rules.h"

namespace devicelink {

namespace {

class RecordedProgress final : public RestartProgress {
public:
  struct Phase {
    std::string caption, text;
    int steps = 0;
    int stepped = 0;  // steps taken while this phase was shown
  };
  void Start(const std::string& caption, const std::string& text, int steps) override {
    phases.push_back({caption, text, steps, 0});
  }
  void Step() override {
    if (!phases.empty()) ++phases.back().stepped;
  }
  std::vector<Phase> phases;
};

class HostRestartTest : public LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    clock_.SetRealPollSlice(5);
  }
  testsupport::FakeClock clock_;
  testsupport::ScopedClock scoped_{clock_};
};

// The commands after the handshake, in order.
std::vector<std::string> CommandsOf(testsupport::SimUnit& unit) {
  std::vector<std::string> out;
  for (const std::string& c : unit.Commands())
    if (!c.empty()) out.push_back(c);
  return out;
}

TEST(RestartRules, KindsAndSafeModeTexts) {
  struct Case {
    const char* version;
    bool twoWire;
    bool resetSave;
    int extra;
  } cases[] = {
      {"v1.56", true, false, 8}, {"v1.57", true, true, 8},   {"v1.90", false, false, 0},
      {"v1.95", false, false, 4}, {"v3.03", false, false, 0}, {"v3.04", false, true, 0},
      {"v3.22", false, true, 4},
  };
  for (const Case& c : cases) {
    const RestartKind k = RestartKindOf(c.version, c.twoWire);
    EXPECT_EQ(k.resetSave, c.resetSave) << c.version;
    EXPECT_EQ(k.extraSeconds, c.extra) << c.version;
  }
  HostHealth h;
  h.restartLimit = 5;
  h.restartCount = 5;
  h.aliveMinutes = 0;
  EXPECT_EQ(SafeModeWaitText(h), "Wait 2 minutes to avoid Safe mode");
  h.aliveMinutes = 1;
  h.restartCount = 6;
  EXPECT_EQ(SafeModeWaitText(h), "Wait 1 minute to exit Safe mode");
  h.aliveMinutes = 2;
  EXPECT_EQ(SafeModeWaitText(h), "");
  h.aliveMinutes = 0;
  h.restartCount = 4;
  EXPECT_EQ(SafeModeWaitText(h), "");
}

// A host of the banner's version restarted with the health it reported:
// the commands it receives and each phase shown on the progress (a check
// left at its default is not made).
TEST_F(HostRestartTest, SafeModeHandlingDecidesTheWaitAndTheCommands) {
  struct PhaseCheck {
    const char* caption = nullptr;
    const char* text = nullptr;
    int steps = -1;
    int minStepped = 0;
    int maxStepped = std::numeric_limits<int>::max();
  };
  struct Case {
    const char* name;
    const char* version;
    HostHealth health;
    unsigned flags;
    std::vector<std::string> commands;
    std::vector<PhaseCheck> phases;
    std::time_t minSeconds;
  };
  HostHealth manyRestarts;  // many restarts on v3.22 clear the counter and keep the settings
  manyRestarts.restartLimit = 25;
  manyRestarts.restartCount = 13;
  manyRestarts.aliveMinutes = 30;
  HostHealth atTheLimit;  // the host is given two minutes before the reset
  atTheLimit.restartLimit = 5;
  atTheLimit.restartCount = 5;
  atTheLimit.aliveMinutes = 0;
  HostHealth locked;  // no safe-mode handling at all
  locked.safeModeLocked = true;
  locked.restartCount = 99;
  const Case cases[] = {
      {"many restarts on v3.22", "v3.22", manyRestarts, 0, {"sr = 0", "reset save", "reset save"},
       {{"Restarting", "Restarting the System", 20 + 2}}, 0},
      {"at the limit", "v3.10", atTheLimit, 0, {"reset now", "reset now"},
       {{"Please wait", "Wait 2 minutes to avoid Safe mode", 120, 120, 120}, {"Restarting"}}, 120},
      // Keeping the settings without "reset save" waits six seconds first.
      {"keeping settings on v3.00", "v3.00", locked, kRestartKeepSettings, {"reset now", "reset now"},
       {{nullptr, nullptr, 20 + 2 + 6, 1 + 6}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::SimUnit unit(testsupport::SimDialect::Host().With(
        testsupport::HostRestartRules(testsupport::RadioHostBanner(c.version))));
    Open(unit, DeviceType::HostV3);
    RecordedProgress progress;
    const std::time_t before = clock_.Now();
    {
      LinkSession link;
      EXPECT_TRUE(RestartHost(link, c.version, c.health, c.flags, progress));
    }
    EXPECT_EQ(CommandsOf(unit), c.commands);
    ASSERT_EQ(progress.phases.size(), c.phases.size());
    for (std::size_t n = 0; n < c.phases.size(); ++n) {
      const PhaseCheck& want = c.phases[n];
      const RecordedProgress::Phase& shown = progress.phases[n];
      if (want.caption) {
        EXPECT_EQ(shown.caption, want.caption) << "phase " << n;
      }
      if (want.text) {
        EXPECT_EQ(shown.text, want.text) << "phase " << n;
      }
      if (want.steps >= 0) {
        EXPECT_EQ(shown.steps, want.steps) << "phase " << n;
      }
      EXPECT_GE(shown.stepped, want.minStepped) << "phase " << n;
      EXPECT_LE(shown.stepped, want.maxStepped) << "phase " << n;
    }
    EXPECT_GE(clock_.Now() - before, c.minSeconds);
    // The next case's unit is opened on a fresh link.
    CommsClosePort();
    Reset();
  }
}

TEST_F(HostRestartTest, OnlyWaitingSendsACarriageReturnAndASilentHostRunsTheCountDownOut) {
  testsupport::SimUnit unit(testsupport::SimDialect::Host().With(testsupport::HostRestartRules("")));
  Open(unit, DeviceType::HostV3);
  RecordedProgress progress;
  const std::time_t before = clock_.Now();
  {
    LinkSession link;
    EXPECT_FALSE(RestartHost(link, "v3.10", HostHealth{}, kRestartOnlyWait, progress));
  }
  EXPECT_TRUE(CommandsOf(unit).empty());
  EXPECT_TRUE(unit.WaitForReceived("\r", 1000));
  ASSERT_EQ(progress.phases.size(), 1u);
  EXPECT_EQ(progress.phases[0].steps, 20 + 2 + 3);
  // One step, the three seconds of the pre-wait, then twenty counted seconds.
  EXPECT_EQ(progress.phases[0].stepped, 1 + 3 + 20);
  EXPECT_GE(clock_.Now() - before, 23);
}

TEST_F(HostRestartTest, PendingSettingsAreSavedAndGivenFourSeconds) {
  testsupport::SimUnit unit(testsupport::SimDialect::Host().With(testsupport::HostRestartRules("")));
  Open(unit, DeviceType::HostV3);
  RecordedProgress progress;
  const std::time_t before = clock_.Now();
  {
    LinkSession link;
    RestartForPendingSettings(link, progress);
  }
  EXPECT_TRUE(unit.WaitForCommand("reset save", 2000));
  EXPECT_EQ(CommandsOf(unit), (std::vector<std::string>{"reset save"}));
  ASSERT_EQ(progress.phases.size(), 1u);
  EXPECT_EQ(progress.phases[0].caption, "Restarting");
  EXPECT_EQ(progress.phases[0].steps, 4);
  EXPECT_EQ(progress.phases[0].stepped, 4);
  EXPECT_GE(clock_.Now() - before, 4);
}

TEST_F(HostRestartTest, ATwoWireHostIsBackWithItsBanner) {
  testsupport::SimUnit unit(testsupport::SimDialect::TwoWireHost().With(
      testsupport::HostRestartRules("Corvane 2-Wire Host v1.60\r\n")));
  Open(unit, DeviceType::TwoWireHost);
  RecordedProgress progress;
  {
    LinkSession link;
    EXPECT_TRUE(RestartHost(link, "v1.60", HostHealth{}, kRestartTwoWireHost | kRestartKeepSettings, progress));
  }
  EXPECT_EQ(CommandsOf(unit), (std::vector<std::string>{"reset save", "reset save"}));
}

TEST(RadioOutputs, EachOutputClearsItsTwoBitsAndTheListEndsWithTheTotal) {
  RadioOutputList list;
  EXPECT_TRUE(AddRadioOutputLine(list, "Dout 3 pump on"));  // '3' is 51: bits (102 - 4) mod 32 = 2 and 3
  EXPECT_TRUE(AddRadioOutputLine(list, "noise"));
  EXPECT_TRUE(AddRadioOutputLine(list, "Dout 2 valve"));  // '2' is 50: bits 0 and 1
  EXPECT_FALSE(AddRadioOutputLine(list, "Total Douts 2"));
  EXPECT_EQ(list.mask, 0xFFFFFFF0u);
  EXPECT_EQ(list.names, std::string("Dout 3 p\0Dout 2 v\0\0", 19));
  EXPECT_FALSE(AddRadioOutputLine(list, "Dout 4 late"));
  EXPECT_EQ(list.mask, 0xFFFFFFF0u);
}

TEST(RadioOutputs, AnyCharacterFromTheRadioStaysInsideTheMask) {
  // Characters whose doubled code minus four is negative or beyond 31.
  for (int c : {0, 1, 2, 17, 18, 127, 128, 200, 255}) {
    RadioOutputList list;
    std::string line = "Dout ";
    line += static_cast<char>(c);
    AddRadioOutputLine(list, line);
    const unsigned first = (2u * static_cast<unsigned>(c) - 4u) % 32u;
    uint32_t expected = ~(1u << first);
    if (first < 31) expected &= ~(1u << (first + 1));
    EXPECT_EQ(list.mask, expected) << c;
  }
  RadioOutputList shortLine;
  AddRadioOutputLine(shortLine, "Dout");  // no tag: nothing
  AddRadioOutputLine(shortLine, "Dout ");  // tag without a number: character 0
  EXPECT_EQ(shortLine.mask, ~(3u << 28));
}

TEST_F(LinkTest, ADcpRadioListsItsOutputs) {
  testsupport::SimUnit unit(testsupport::SimDialect::Radio().With(
      testsupport::RadioOutputRules({"Dout 3 pump", "Dout 4 gate"})));
  Open(unit, DeviceType::DcpRadio);
  LinkSession link;
  const RadioOutputList list = ReadRadioOutputs(link);
  EXPECT_TRUE(list.complete);
  EXPECT_EQ(list.mask, 0xFFFFFFC3u);
  EXPECT_EQ(list.names, std::string("Dout 3 p\0Dout 4 g\0\0", 19));
  EXPECT_EQ(unit.CountCommand("douts"), 1);
}

}  // namespace

}  // namespace devicelink
