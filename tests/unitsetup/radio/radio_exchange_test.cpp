// The radio and surveyor exchanges over a real pseudo-terminal, with the
// simulated unit on its other end keeping what it was told.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "tests/devicelink/link_fixture.h"
#include "tests/support/simunit/radio_setup_rules.h"
#include "unitsetup/radio/radio_band.h"
#include "unitsetup/radio/radio_exchange.h"
#include "unitsetup/radio/surveyor_exchange.h"

namespace radio {
namespace {

using devicelink::DeviceType;
using devicelink::LinkResult;
using devicelink::LinkSession;
using testsupport::SimRadioState;

// Each Start builds a simulated radio whose setup rules share radio_, so a test sets the unit's
// values before Start and reads what it was told afterwards.
class RadioExchange : public devicelink::LinkTest {
protected:
  std::unique_ptr<testsupport::SimUnit> Start(DeviceType type = DeviceType::Radio) {
    auto unit = std::make_unique<testsupport::SimUnit>(
        testsupport::SimDialect::Radio().With(testsupport::RadioSetupRules(radio_)));
    // Open attaches the simulated unit to the link under the given device type; tests of other
    // generations pass RadioV1.
    Open(*unit, type);
    return unit;
  }
  // The commands from `first` on.
  static std::vector<std::string> After(testsupport::SimUnit& unit, std::size_t first) {
    std::vector<std::string> out;
    const std::vector<std::string> all = unit.Commands();
    for (std::size_t i = first; i < all.size(); ++i)
      if (!all[i].empty()) out.push_back(all[i]);
    return out;
  }
  // A remote radio with version word 600 by default and text "v2.88". The first-generation test
  // passes 0x200.
  RadioKind Remote(int versionWord = 600) {
    RadioKind k;
    k.versionWord = versionWord;
    k.versionText = "v2.88";
    return k;
  }
  std::shared_ptr<SimRadioState> radio_ = std::make_shared<SimRadioState>();
};

TEST_F(RadioExchange, ReadsEverySettingOfARemote) {
  radio_->outputOn = 65;
  radio_->whenIdle = 330;
  auto unit = Start();
  LinkSession link;
  RadioSettings s;
  int steps = 0, stepped = 0;
  // The first callback stores the step count the load announces, and the second counts each step
  // taken.
  const SetupProgress progress{[&](const std::string&, const std::string&, int n) { steps = n; }, [&] { ++stepped; }};
  ASSERT_EQ(LoadRadioSettings(link, Remote(), s, progress), LinkResult::Ok);
  EXPECT_EQ(s.rangeMin, 400025000u);
  EXPECT_EQ(s.rangeMax, 499975000u);
  EXPECT_EQ(s.frequency, 434750000u);
  EXPECT_EQ(s.powerDbm, 10);
  EXPECT_EQ(s.maxDbm, 27);
  EXPECT_EQ(s.batt, (Thresholds{115, 100, 80, 70}));
  EXPECT_EQ(s.fireLevel, 120);
  EXPECT_EQ(s.outOnIndex, 13);
  EXPECT_EQ(s.idleIndex, 15);
  EXPECT_EQ(s.repAfter, 15);
  EXPECT_EQ(s.repUnder, 20);
  EXPECT_EQ(s.diOver, 5);
  EXPECT_EQ(steps, 15);
  // The frequency counts a step for its command and one for its value, so
  // the box reaches its end one step early.
  EXPECT_EQ(stepped, 16);
}

TEST_F(RadioExchange, FactoryFirmwareAndADcpRadiosThresholdWord) {
  radio_->factoryFirmware = true;
  auto unit = Start();
  {
    LinkSession link;
    bool factory = false;
    // The same link is reused for three calls: a remote reports factory firmware, but a DCP radio
    // does not, though it still reads batt thresholds at v3.26.
    ASSERT_EQ(ProbeFactoryMode(link, Remote(), factory), LinkResult::Ok);
    EXPECT_TRUE(factory);
    RadioKind dcp = Remote();
    dcp.linkType = DeviceType::DcpRadio;
    ASSERT_EQ(ProbeFactoryMode(link, dcp, factory), LinkResult::Ok);
    EXPECT_FALSE(factory) << "a DCP radio's firmware has no batt";
    dcp.versionText = "v3.26";
    RadioSettings s;
    ASSERT_EQ(LoadRadioSettings(link, dcp, s), LinkResult::Ok);
    EXPECT_EQ(s.batt, (Thresholds{115, 100, 80, 70}));
  }
}

TEST_F(RadioExchange, TheCompliantFrequencyIsProgrammedAndTheRadioReset) {
  // 450 MHz lies outside the AUS band set below (433.05 to 434.79 MHz), so ApplyBandLimits moves
  // it to 434.7875 MHz and warns.
  radio_->frequency = 450000000;
  auto unit = Start();
  LinkSession link;
  RadioSettings read;
  ASSERT_EQ(LoadRadioSettings(link, Remote(), read), LinkResult::Ok);
  ComplianceSlot aus;
  aus.freqMin = 433050000, aus.freqMax = 434790000, aus.maxPower = 14, aus.schemeName = "AUS CE";
  RadioSettings wanted = read;
  const BandOutcome band = ApplyBandLimits(wanted, aus);
  EXPECT_NE(band.warning.find("will be moved to 434.7875 MHz"), std::string::npos);
  const RadioFeatures f = FeaturesOf(Remote(), false);
  const ProgramPlan plan = PlanProgramming(Remote(), f, read, wanted);
  // The plan compares the moved frequency with the radio's 450 MHz, so it counts as disruptive.
  EXPECT_TRUE(plan.disruptive) << "the moved frequency is compared with what the radio reported";
  const std::size_t first = unit->Commands().size();
  RadioSettings current = read;
  const ProgramOutcome out = ProgramRadioSettings(link, Remote(), f, current, wanted);
  ASSERT_EQ(out.result, LinkResult::Ok);
  EXPECT_TRUE(out.reconnect);
  // Waits up to 100 pauses of 20 ms for the second reset, which may arrive after the call returns.
  for (int i = 0; i < 100 && unit->CountCommand("reset") < 2; ++i) link.Pause(20);
  EXPECT_EQ(After(*unit, first),
            (std::vector<std::string>{"set freq 434787500", "reset", "reset"}));
  EXPECT_EQ(radio_->frequency, 434787500u);
}

TEST_F(RadioExchange, ARadioWithoutFrequencyCommandsKeepsFrequencyAndPower) {
  radio_->knowsFrequency = false;
  auto unit = Start();
  LinkSession link;
  RadioSettings read;
  ASSERT_EQ(LoadRadioSettings(link, Remote(), read), LinkResult::Ok);
  // The range is still read even though the frequency cannot be set. A change to power and
  // frequency then plans nothing at all.
  EXPECT_FALSE(read.freqSettable);
  EXPECT_EQ(read.rangeMin, 400025000u);
  RadioSettings wanted = read;
  wanted.powerDbm = 3;
  wanted.editFrequency = 434700000;
  EXPECT_FALSE(PlanProgramming(Remote(), FeaturesOf(Remote(), false), read, wanted).any);
}

TEST_F(RadioExchange, ThresholdsGoInTheOrderTheRadioKeeps) {
  auto unit = Start();
  LinkSession link;
  RadioSettings read;
  ASSERT_EQ(LoadRadioSettings(link, Remote(), read), LinkResult::Ok);
  const RadioFeatures f = FeaturesOf(Remote(), false);
  struct Case {
    Thresholds to;
    std::vector<std::string> commands;
  } cases[] = {
      {{90, 80, 70, 60}, {"batt fail 6.0", "batt low 7.0", "batt warn 8.0", "batt good 9.0"}},
      {{125, 110, 95, 85}, {"batt good 12.5", "batt warn 11.0", "batt low 9.5", "batt fail 8.5"}},
  };
  RadioSettings current = read;
  for (const Case& c : cases) {
    RadioSettings wanted = current;
    wanted.editFrequency = current.frequency;
    wanted.batt = c.to;
    const std::size_t first = unit->Commands().size();
    // current is passed by reference, so the second case starts from the values the first case
    // left.
    ASSERT_EQ(ProgramRadioSettings(link, Remote(), f, current, wanted).result, LinkResult::Ok);
    EXPECT_EQ(After(*unit, first), c.commands);
    EXPECT_EQ((Thresholds{radio_->good, radio_->warn, radio_->low, radio_->fail}), c.to);
  }
}

TEST_F(RadioExchange, AFirstGenerationPowerChangeIsConfiguredNotReset) {
  radio_->kind = SimRadioState::Kind::FirstGeneration;
  auto unit = Start(DeviceType::RadioV1);
  LinkSession link;
  // First-generation base radio: version word 0x200, link type RadioV1, role 1.
  RadioKind v1 = Remote(0x200);
  v1.linkType = DeviceType::RadioV1;
  v1.base = true;
  v1.role = 1;
  RadioSettings read;
  ASSERT_EQ(LoadRadioSettings(link, v1, read), LinkResult::Ok);
  RadioSettings wanted = read;
  wanted.editFrequency = read.frequency;
  wanted.powerDbm = 7;
  const std::size_t first = unit->Commands().size();
  RadioSettings current = read;
  const ProgramOutcome out = ProgramRadioSettings(link, v1, FeaturesOf(v1, false), current, wanted);
  ASSERT_EQ(out.result, LinkResult::Ok);
  // A power change on this generation ends with a single "config now" instead of a reset, so no
  // reconnect is needed.
  EXPECT_FALSE(out.reconnect);
  std::vector<std::string> sent = After(*unit, first);
  ASSERT_GE(sent.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 5),
            (std::vector<std::string>{"setdbm 7", "setfreq 434750000", "show freq", "freq=434750000", "dbm =7"}));
  EXPECT_EQ(sent[5], "config now");
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "config now"), 1) << "the first \"Done\" ends it";
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "reset"), 0);
  EXPECT_EQ(radio_->power, 7);
}

TEST_F(RadioExchange, UnchangedSendsNothingAndBusyEndsAfterTenTries) {
  auto unit = Start();
  LinkSession link;
  RadioSettings read;
  ASSERT_EQ(LoadRadioSettings(link, Remote(), read), LinkResult::Ok);
  RadioSettings wanted = read;
  wanted.editFrequency = read.frequency;
  const RadioFeatures f = FeaturesOf(Remote(), false);
  std::size_t first = unit->Commands().size();
  RadioSettings current = read;
  ASSERT_EQ(ProgramRadioSettings(link, Remote(), f, current, wanted).result, LinkResult::Ok);
  // When nothing differs, no command is sent, not even a read.
  EXPECT_TRUE(After(*unit, first).empty());

  wanted.powerDbm = 5;
  radio_->busyAnswers = 3;
  ASSERT_EQ(ProgramRadioSettings(link, Remote(), f, current, wanted).result, LinkResult::Ok);
  EXPECT_EQ(radio_->power, 5);
  // Three busy answers, then acceptance: the same command is sent four times.
  EXPECT_EQ(unit->CountCommand("set dbm limit 5"), 4);

  wanted.powerDbm = 6;
  radio_->busyAnswers = 1000;
  first = unit->Commands().size();
  // A radio that stays busy ends the call as Lost after kBusyTries sends of the command.
  EXPECT_EQ(ProgramRadioSettings(link, Remote(), f, current, wanted).result, LinkResult::Lost);
  EXPECT_EQ(unit->CountCommand("set dbm limit 6"), kBusyTries);
}

TEST_F(RadioExchange, GarbledRepliesAreALostConnection) {
  // Each case overrides one command's reply with a missing or non-numeric value, and any one of
  // them is enough to fail the whole load.
  const std::pair<const char*, const char*> cases[] = {
      {"get freq", "Frequency:\r\n"},
      {"get dbm limit", "dBm Limit: x\r\n"},
      {"batt warn", "batt warn =\r\n"},
      {"rf timeouts", "RF Timeouts (secs): 30\r\n"},
  };
  for (auto [command, reply] : cases) {
    auto unit = Start();
    unit->Add(command, reply);
    LinkSession link;
    RadioSettings s;
    EXPECT_EQ(LoadRadioSettings(link, Remote(), s), LinkResult::Lost) << command;
    // The port is closed so the next case's Start opens a fresh unit.
    devicelink::CommsClosePort();
  }
}

class SurveyorExchange : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    unit_ = std::make_unique<testsupport::SimUnit>(
        testsupport::SimDialect::Radio().With(testsupport::SurveyorSetupRules(surveyor_)));
    Open(*unit_, DeviceType::Surveyor);
    // Same AUS band as the radio test, but with a 27 dBm power limit.
    limits_.freqMin = 433050000, limits_.freqMax = 434790000, limits_.maxPower = 27, limits_.schemeName = "AUS CE";
  }
  std::shared_ptr<testsupport::SimSurveyorState> surveyor_ = std::make_shared<testsupport::SimSurveyorState>();
  std::unique_ptr<testsupport::SimUnit> unit_;
  ComplianceSlot limits_;
};

TEST_F(SurveyorExchange, ReadClippedAndProgrammed) {
  surveyor_->power = 40;
  surveyor_->frequency = 434756250;
  LinkSession link;
  SurveyorSettings s;
  ASSERT_EQ(LoadSurveyorSettings(link, limits_, s), LinkResult::Ok);
  EXPECT_EQ(s.rangeMin, 433050000u);
  EXPECT_EQ(s.rangeMax, 434790000u);
  EXPECT_EQ(s.bandText, "433.050 - 434.790 MHz");
  // The unit's 40 lies above the 27 limit, and the loaded setting is clipped to 7.
  EXPECT_EQ(s.power, 7) << "40 is above the compliance's 27";
  EXPECT_TRUE(s.offset);
  // 434756250 is read as an offset frequency and shown to five decimals.
  EXPECT_EQ(s.frequencyText, "434.75625");

  std::size_t first = unit_->Commands().size();
  // Passing back the loaded frequency and power sends nothing.
  ASSERT_EQ(ProgramSurveyor(link, limits_, s, s.frequency, s.power), LinkResult::Ok);
  EXPECT_EQ(unit_->Commands().size(), first) << "no change, no command";

  // Power goes out before frequency, and the unit is then reset twice.
  ASSERT_EQ(ProgramSurveyor(link, limits_, s, 434000000, 12), LinkResult::Ok);
  for (int i = 0; i < 100 && unit_->CountCommand("reset") < 2; ++i) link.Pause(20);
  std::vector<std::string> sent = unit_->Commands();
  // Only the commands after first are kept, with empty ones removed, as in After above.
  sent.erase(sent.begin(), sent.begin() + static_cast<long>(first));
  sent.erase(std::remove(sent.begin(), sent.end(), ""), sent.end());
  EXPECT_EQ(sent, (std::vector<std::string>{"set dbm limit 12", "set freq 434000000", "reset", "reset"}));
  EXPECT_EQ(surveyor_->frequency, 434000000u);

  // Outside the band or the power limit nothing goes out.
  first = unit_->Commands().size();
  // Refused calls send nothing: one frequency outside the band, and one power above a limit
  // lowered to 10.
  EXPECT_EQ(ProgramSurveyor(link, limits_, s, 450000000, 12), LinkResult::Refused);
  limits_.maxPower = 10;
  EXPECT_EQ(ProgramSurveyor(link, limits_, s, 434000000, 12), LinkResult::Refused);
  EXPECT_EQ(unit_->Commands().size(), first);
}

}  // namespace
}  // namespace radio
