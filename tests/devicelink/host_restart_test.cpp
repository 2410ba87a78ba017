// Restarting a host over a real pseudo-terminal on the injected clock: the
// safe-mode paths, the commands sent, the waits counted on the progress, and
// a host that stays silent. Also a DCP radio's output list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devicelink/host_restart.h"
#include "devicelink/radio_outputs.h"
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

TEST_F(HostRestartTest, ManyRestartsOnV322ClearTheCounterAndKeepTheSettings) {
  testsupport::SimUnit unit(testsupport::SimDialect::Host().With(
      testsupport::HostRestartRules(testsupport::RadioHostBanner("v3.22"))));
  Open(unit, DeviceType::HostV3);
  HostHealth health;
  health.restartLimit = 25;
  health.restartCount = 13;
  health.aliveMinutes = 30;
  RecordedProgress progress;
  {
    LinkSession link;
    EXPECT_TRUE(RestartHost(link, "v3.22", health, 0, progress));
  }
  EXPECT_EQ(CommandsOf(unit), (std::vector<std::string>{"sr = 0", "reset save", "reset save"}));
  ASSERT_EQ(progress.phases.size(), 1u);
  EXPECT_EQ(progress.phases[0].caption, "Restarting");
  EXPECT_EQ(progress.phases[0].text, "Restarting the System");
  EXPECT_EQ(progress.phases[0].steps, 20 + 2);
}

TEST_F(HostRestartTest, AtTheLimitTheHostIsGivenTwoMinutesBeforeTheReset) {
  testsupport::SimUnit unit(testsupport::SimDialect::Host().With(
      testsupport::HostRestartRules(testsupport::RadioHostBanner("v3.10"))));
  Open(unit, DeviceType::HostV3);
  HostHealth health;
  health.restartLimit = 5;
  health.restartCount = 5;
  health.aliveMinutes = 0;
  RecordedProgress progress;
  const std::time_t before = clock_.Now();
  {
    LinkSession link;
    EXPECT_TRUE(RestartHost(link, "v3.10", health, 0, progress));
  }
  ASSERT_EQ(progress.phases.size(), 2u);
  EXPECT_EQ(progress.phases[0].caption, "Please wait");
  EXPECT_EQ(progress.phases[0].text, "Wait 2 minutes to avoid Safe mode");
  EXPECT_EQ(progress.phases[0].steps, 120);
  EXPECT_EQ(progress.phases[0].stepped, 120);
  EXPECT_GE(clock_.Now() - before, 120);
  EXPECT_EQ(progress.phases[1].caption, "Restarting");
  EXPECT_EQ(CommandsOf(unit), (std::vector<std::string>{"reset now", "reset now"}));
}

TEST_F(HostRestartTest, KeepingSettingsWithoutResetSaveWaitsSixSecondsFirst) {
  testsupport::SimUnit unit(testsupport::SimDialect::Host().With(
      testsupport::HostRestartRules(testsupport::RadioHostBanner("v3.00"))));
  Open(unit, DeviceType::HostV3);
  HostHealth health;
  health.safeModeLocked = true;  // no safe-mode handling at all
  health.restartCount = 99;
  RecordedProgress progress;
  {
    LinkSession link;
    EXPECT_TRUE(RestartHost(link, "v3.00", health, kRestartKeepSettings, progress));
  }
  EXPECT_EQ(CommandsOf(unit), (std::vector<std::string>{"reset now", "reset now"}));
  ASSERT_EQ(progress.phases.size(), 1u);
  EXPECT_EQ(progress.phases[0].steps, 20 + 2 + 6);
  EXPECT_GE(progress.phases[0].stepped, 1 + 6);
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
