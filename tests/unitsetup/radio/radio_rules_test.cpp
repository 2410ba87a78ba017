// The radio setup's rules without a unit: compliance from the built
// catalogue, the power and time tables, the reply readers, the band
// narrowing and the editing rules.
#include <gtest/gtest.h>

#include <cstdlib>

#include "configdb/connections/db_connections.h"
#include "unitsetup/radio/compliance.h"
#include "unitsetup/radio/radio_band.h"
#include "unitsetup/radio/radio_editing.h"
#include "unitsetup/radio/radio_exchange.h"
#include "unitsetup/radio/radio_replies.h"
#include "unitsetup/radio/radio_tables.h"
#include "tests/support/temp_folder.h"

namespace radio {
namespace {

// Fixture whose SetUp points CORVANE_HOME and the connection set's program folder at a fresh
// temporary folder. The compliance slots are global state shared by every test, so it clears them
// both before and after each test; a slot filled by one test then never shows up in another.
class Compliance : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("CORVANE_HOME", temp_.Path().c_str(), 1);
    set_.programFolder = temp_.Path();
    ComplianceLimits() = {};
  }
  void TearDown() override {
    unsetenv("CORVANE_HOME");
    ComplianceLimits() = {};
  }
  testsupport::TempFolder temp_;
  configdb::DbConnectionSet set_;
};

TEST_F(Compliance, SchemesFromTheCatalogueFillTheirSlot) {
  // A return of 1 means the scheme id was found in the catalogue. Scheme 2 fills slot 0 with its
  // band of 458.5 to 459.1 MHz, its power index, its abbreviation and its name.
  EXPECT_EQ(ApplyComplianceScheme(set_, 0, 2), 1);
  const ComplianceSlot& uk = ComplianceLimits()[0];
  EXPECT_EQ(uk.freqMin, 458500000u);
  EXPECT_EQ(uk.freqMax, 459100000u);
  EXPECT_EQ(uk.maxPower, 10);
  EXPECT_EQ(uk.abbreviation, "GB");
  EXPECT_EQ(uk.schemeName, "UK");

  EXPECT_EQ(ApplyComplianceScheme(set_, 0, 0), 1);
  // The catalogue's power goes through the same table as PowerToDbmIndex. That table steps down to
  // the highest index not above the power, so 120 mW lands on 20 and not on 21.
  EXPECT_EQ(ComplianceLimits()[0].maxPower, 20) << "120 mW lies between 100 and 125 mW";
  EXPECT_EQ(ComplianceLimits()[0].freqMin, 402000000u);

  // A slot above 1 is the radio's slot; the default one stays.
  EXPECT_EQ(ApplyComplianceScheme(set_, 5, 1), 1);
  EXPECT_EQ(ComplianceLimits()[1].schemeName, "AUS CE");
  // The slot's power is compared through PowerToDbmIndex, so the catalogue's 250 is stored as a
  // table index and not as raw power.
  EXPECT_EQ(ComplianceLimits()[1].maxPower, PowerToDbmIndex(250));
  EXPECT_EQ(ComplianceLimits()[0].schemeId, 0);

  // An id the catalogue does not have leaves the slot as it was.
  EXPECT_LE(ApplyComplianceScheme(set_, 0, 99), 0);
  EXPECT_EQ(ComplianceLimits()[0].schemeName, "No Scheme");
  EXPECT_EQ(ComplianceLimits()[0].freqMax, 474000000u);
}

TEST_F(Compliance, ButtonsStandForTheSchemesTheirTextsDescribe) {
  // "None", "Australia", "CE  (EU)", "FCC", "U.K." against the catalogue.
  const char* const names[] = {"No Scheme", "AUS CE", "CE (EU)", "FCC", "UK"};
  // ComplianceChoiceOnOk(button, current) maps each button to a scheme id, and ComplianceButtonOf
  // maps that id back to the same button. This round trip must hold for every button.
  for (int button = 0; button < kComplianceButtons; ++button) {
    ASSERT_EQ(ApplyComplianceScheme(set_, 0, ComplianceChoiceOnOk(button, 0)), 1);
    EXPECT_EQ(ComplianceLimits()[0].schemeName, names[button]) << button;
    EXPECT_EQ(ComplianceButtonOf(ComplianceLimits()[0].schemeId), button);
  }
  // The country's "US FCC" has no button: OK without a choice keeps it.
  EXPECT_EQ(ComplianceButtonOf(6), -1);
  // A button index of -1, meaning nothing checked, returns the current id unchanged. A checked
  // button wins over the current id, so button 4 gives 2 even when the current id is 6.
  EXPECT_EQ(ComplianceChoiceOnOk(-1, 6), 6);
  EXPECT_EQ(ComplianceChoiceOnOk(4, 6), 2);
}

TEST(PowerTable, IndexesAndLabels) {
  // Pairs of power and expected index. Below 10 gives -1, 1200 and 1250 straddle the step between
  // 20 and 21, and anything from 5000 up clamps to the last index, 27.
  const std::pair<int, int> cases[] = {{9, -1}, {10, 0}, {12, 0}, {1200, 20}, {1250, 21}, {5000, 27}, {99999, 27}};
  for (auto [power, index] : cases) EXPECT_EQ(PowerToDbmIndex(power), index) << power;
  // The labels share the table's indexes: index 0 reads "1" and index 27 reads "500".
  EXPECT_EQ(RadioPowerLabels()[0], "1");
  EXPECT_EQ(RadioPowerLabels()[1], "1.3");
  EXPECT_EQ(RadioPowerLabels()[5], "3");
  EXPECT_EQ(RadioPowerLabels()[18], "63");
  EXPECT_EQ(RadioPowerLabels()[27], "500");
}

TEST(RadioTables, TimesSnapAndLimitsByClass) {
  EXPECT_EQ(WhenIdleTimes()[15], 360);
  EXPECT_EQ(WhenIdleTimes()[45], 2160);
  // Pairs of seconds and expected index. Values past the end of the table clamp to the last index,
  // so 128 and 500 both give 19.
  const std::tuple<int, int> onCases[] = {{0, 0}, {3, 1}, {2, 0}, {7, 1}, {8, 2}, {65, 13}, {128, 19}, {500, 19}};
  for (auto [seconds, index] : onCases) EXPECT_EQ(SnapOutputOnIndex(seconds), index) << seconds;
  // 300 snaps to 14, but 331 snaps to 15, whose entry is 360. A value between two entries can
  // therefore land on the higher one. 9999 clamps to 45, the last entry.
  EXPECT_EQ(SnapWhenIdleIndex(300), 14);
  EXPECT_EQ(SnapWhenIdleIndex(331), 15);
  EXPECT_EQ(SnapWhenIdleIndex(9999), 45);
  // TimeText writes 0 as "Off" and any other value as minutes and zero-padded seconds, so 135
  // becomes "2:15". ParseMinutesSeconds reverses this and returns -1 for text it cannot read.
  EXPECT_EQ(TimeText(0), "Off");
  EXPECT_EQ(TimeText(135), "2:15");
  EXPECT_EQ(ParseMinutesSeconds("2:05"), 125);
  EXPECT_EQ(ParseMinutesSeconds("x"), -1);
  // Each field of the battery table depends on both the number and the flag. These checks pin one
  // field from each of three tables.
  EXPECT_EQ(BatteryLimitTable(576, false).goodMax, 82);
  EXPECT_EQ(BatteryLimitTable(577, true).goodMin, 85);
  EXPECT_EQ(BatteryLimitTable(579, true).failMin, 50);
}

TEST(RadioReplies, NumbersOnlyWhereTheLineHoldsThem) {
  // ReadRange returns nothing unless it finds both numbers and the closing bracket, with the
  // minimum not above the maximum.
  EXPECT_EQ(ReadRange("Frequency out of range (433050000 - 434790000)")->max, 434790000u);
  EXPECT_FALSE(ReadRange("range (433050000"));
  EXPECT_FALSE(ReadRange("range (433050000 - x"));
  EXPECT_FALSE(ReadRange("range (434790000 - 433050000)")) << "a band upside down";
  // The word is eight hex digits, two per threshold in the order good, warn, low, fail. For
  // example 0x73 is 115, or 11.5 V in tenths. Too few digits, or a non-hex digit, gives nothing.
  const Thresholds t = *ReadBattsWord("Batts 73645046");
  EXPECT_EQ(t, (Thresholds{115, 100, 80, 70}));
  EXPECT_FALSE(ReadBattsWord("Batts 7364"));
  EXPECT_FALSE(ReadBattsWord("Batts 7364G046"));
  // A value with a point is read as tenths, so "11.5" gives 115. A whole number is returned as
  // written, so "12" gives 12 and not 120. A missing or unreadable value gives nothing.
  EXPECT_EQ(ReadTenths("batt good = 11.5", "good =", 6), 115);
  EXPECT_EQ(ReadTenths("batt good = 12", "good =", 6), 12);
  EXPECT_FALSE(ReadTenths("batt good =", "good =", 6));
  EXPECT_FALSE(ReadTenths("batt good = ??", "good =", 6));
  // NumberAt needs both the key and a number after it.
  EXPECT_EQ(NumberAt("Frequency: 434750000", "Frequency:", 10), 434750000);
  EXPECT_FALSE(NumberAt("Frequency:", "Frequency:", 10));
  EXPECT_FALSE(NumberAt("Freq", "Frequency:", 10));
  // ReadRfTimeouts needs two comma-separated values. The when-idle 301 comes back as 300, so that
  // value is adjusted rather than copied.
  const RfTimeouts rf = *ReadRfTimeouts("RF Timeouts (secs): 30, 301");
  EXPECT_EQ(rf.outputOnSeconds, 30);
  EXPECT_EQ(rf.whenIdleSeconds, 300);
  EXPECT_FALSE(ReadRfTimeouts("RF Timeouts (secs): 30"));
}

// Builds a slot with only its band, power and name set; every other field keeps its default.
ComplianceSlot Slot(unsigned min, unsigned max, int power, const char* name) {
  ComplianceSlot s;
  s.freqMin = min, s.freqMax = max, s.maxPower = power, s.schemeName = name;
  return s;
}

TEST(RadioBand, NarrowedMovedOrDisallowed) {
  RadioSettings s;
  s.rangeMin = 400025000, s.rangeMax = 499975000, s.frequency = 450000000, s.powerDbm = 20;
  // The AUS CE band lies inside the radio's range, so the range narrows to it. The upper edge
  // drops from 434790000 to 434787500, the highest multiple of 12.5 kHz not above it: 34783 ×
  // 12500. The radio's 450 MHz lies above the band, so it is moved to that edge.
  BandOutcome b = ApplyBandLimits(s, Slot(433050000, 434790000, 14, "AUS CE"));
  EXPECT_EQ(s.rangeMin, 433050000u);
  EXPECT_EQ(s.rangeMax, 434787500u);
  EXPECT_EQ(b.warning,
            "WARNING\n\nThis radio has been operating at 450.0000 MHz\nbut will be moved to 434.7875 MHz to comply\n"
            "with the AUS CE compliance set in Corvane!");
  // The power falls from 20 to the slot's limit of 14. That leaves 15 power list items, indexes 0
  // to 14.
  EXPECT_EQ(s.editFrequency, 434787500u);
  EXPECT_EQ(b.bandText, "433.050 - 434.788 MHz");
  EXPECT_EQ(s.powerDbm, 14);
  EXPECT_EQ(b.powerItems, 15);
  EXPECT_TRUE(b.frequencyControls);

  RadioSettings uk;
  // The radio's range and the UK band do not overlap. The radio is marked disallowed, no band can
  // be shown, and the frequency controls are turned off.
  uk.rangeMin = 433050000, uk.rangeMax = 434790000, uk.frequency = 434750000;
  b = ApplyBandLimits(uk, Slot(458500000, 459100000, 10, "UK"));
  EXPECT_TRUE(uk.disallowed);
  EXPECT_EQ(b.warning.rfind("DISALLOWED ON RADIO NETWORK", 0), 0u);
  EXPECT_NE(b.warning.find("required by the UK compliance"), std::string::npos);
  EXPECT_EQ(b.bandText, "(no compliant frequency)");
  EXPECT_FALSE(b.frequencyControls);

  RadioSettings fixed;
  // With freqSettable false the frequency stays where it is. The warning only suggests the move,
  // and neither the power list nor the frequency controls are offered.
  fixed.rangeMin = 400025000, fixed.rangeMax = 499975000, fixed.frequency = 450000000, fixed.freqSettable = false;
  b = ApplyBandLimits(fixed, Slot(433050000, 434790000, 14, "AUS CE"));
  EXPECT_EQ(fixed.frequency, 450000000u) << "a radio without frequency commands is not moved";
  EXPECT_NE(b.warning.find("should be moved (eg. to 434.7875 MHz)"), std::string::npos);
  EXPECT_FALSE(b.powerList);
  EXPECT_FALSE(b.frequencyControls);

  RadioSettings odd;
  odd.rangeMin = 433050000, odd.rangeMax = 434790000, odd.frequency = 434756250;
  // Here the band covers the whole range, so the upper edge stays at 434790000 and nothing is
  // warned. The frequency, which is not on the 12.5 kHz grid, is shown to five decimals.
  b = ApplyBandLimits(odd, Slot(402000000, 474000000, 20, "No Scheme"));
  EXPECT_EQ(odd.rangeMax, 434790000u);
  EXPECT_EQ(b.frequencyText, "434.75625");
  EXPECT_TRUE(b.warning.empty());
}

TEST(RadioEditing, TypedFrequenciesAndChannels) {
  // Decimal megahertz are rounded to a 6.25 kHz step: 434.7563 MHz is 434756300 Hz, which rounds
  // to 69561 × 6250 = 434756250. Text without a point, such as "4347", is read as 434.7 MHz. A
  // value too large to hold gives nothing.
  EXPECT_EQ(ParseRadioFrequency("434.7563"), 434756250u);
  EXPECT_EQ(ParseRadioFrequency("4347"), 434700000u);
  EXPECT_EQ(ParseRadioFrequency("0"), 0u);
  EXPECT_FALSE(ParseRadioFrequency("43x"));
  EXPECT_FALSE(ParseRadioFrequency("99999999999"));
  // The surveyor rounds to 12.5 kHz instead: 402.01 MHz is 402010000 Hz, which rounds up to 32161
  // × 12500 = 402012500.
  EXPECT_EQ(ParseSurveyorFrequency("402.0125"), 402012500u);
  EXPECT_EQ(ParseSurveyorFrequency("402.01"), 402012500u);
  ChannelPlan plan{433050000, 434787500, false, false};
  const uint32_t typed = *ParseRadioFrequency("434.7563");
  // ChannelOf followed by SetChannel, without the offset, puts 434756250 on the 12.5 kHz grid at
  // 434750000. With offset set, the 6.25 kHz position 434756250 is kept.
  ChannelResult r = SetChannel(plan, plan.ChannelOf(typed));
  EXPECT_EQ(r.frequency, 434750000u);
  EXPECT_EQ(FrequencyText(r.frequency), "434.75000");
  plan.offset = true;
  EXPECT_EQ(SetChannel(plan, plan.ChannelOf(typed)).frequency, 434756250u);
  plan.offset = false;
  // A channel beyond the plan's top is clamped to 434787500, and clamped reports it.
  r = SetChannel(plan, plan.ChannelOf(450000000));
  EXPECT_TRUE(r.clamped);
  EXPECT_EQ(r.frequency, 434787500u);
  plan.wide = true;
  EXPECT_EQ(SetChannel(plan, 0).frequency, 433050000u);
}

TEST(RadioEditing, ThresholdsStayOrdered) {
  const BatteryLimits l = BatteryLimitTable(600, false);
  const ThresholdValues t{75, 60, 50, 40};
  // Thresholds are in tenths of a volt and run good, warn, low, fail from 75 down to 40. Low is
  // clamped to one tenth under warn, warn to one tenth over low, and good and fail to the table's
  // bounds of 80 and 35.
  EXPECT_EQ(ClampThreshold(Threshold::Low, 60, t, l), 59) << "raising Low to Warn gives Warn - 0.1 V";
  EXPECT_EQ(ClampThreshold(Threshold::Warn, 45, t, l), 51);
  EXPECT_EQ(ClampThreshold(Threshold::Good, 200, t, l), 80);
  EXPECT_EQ(ClampThreshold(Threshold::Fail, 10, t, l), 35);
  // CorrectThresholds lifts an all-equal set into order. Fail goes to the table's 35, low and warn
  // follow at one-tenth steps, and good ends at 40.
  const ThresholdValues c = CorrectThresholds({20, 20, 20, 20}, l);
  EXPECT_EQ(c.fail, 35);
  EXPECT_EQ(c.low, 36);
  EXPECT_EQ(c.warn, 37);
  EXPECT_EQ(c.good, 40);
  EXPECT_EQ(VoltsText(115), "11.5");
  // ParseVolts rounds to tenths, so "11.46" gives 115.
  EXPECT_EQ(ParseVolts("11.46"), 115);
  EXPECT_FALSE(ParseVolts("1x"));
}

TEST(RadioEditing, ReceiveStatistics) {
  RxStats all;
  // A sample of 0 counts as 100 % and 255 counts as 0 %. After twenty zeros, one 255 pushes the
  // oldest sample out of the window, so the average is 19 of 20, which is 95 %. The peak stays at
  // 100 %.
  for (int i = 0; i < 20; ++i) all.AddRxSample(0);
  EXPECT_EQ(all.AverageText(), "100.00 % Ave.");
  EXPECT_EQ(all.PeakText(), "100.0 % Peak");
  all.AddRxSample(255);
  EXPECT_EQ(all.AverageText(), "95.00 % Ave.") << "the window keeps the last twenty";
  RxStats none;
  // AddLine reads the hex byte after each tab. Every "FF" reads as 0 %.
  for (int i = 0; i < 30; ++i) none.AddLine("rx\tFF\r");
  EXPECT_EQ(none.AverageText(), "0.00 % Ave.");
  EXPECT_EQ(none.PeakText(), "0.0 % Peak");
  RxStats fromLines;
  // The unreadable "zz" is skipped, and the single "7F" sample sets the peak.
  fromLines.AddLine("a\t7F b\tzz\t");
  EXPECT_EQ(fromLines.PeakText(), "50.1 % Peak");
}

TEST(RadioProgramming, ThresholdsInAnOrderTheRadioTakes) {
  const Thresholds now{115, 100, 80, 70};
  auto names = [](const std::vector<Threshold>& order) {
    std::string s;
    // Indexing "GWLF" by the enum value turns each threshold into a letter, so Threshold's values
    // 0 to 3 are good, warn, low and fail.
    for (Threshold t : order) s += "GWLF"[static_cast<int>(t)];
    return s;
  };
  // When every threshold is lowered, the order starts at fail and ends at good. When every
  // threshold is raised, it starts at good.
  EXPECT_EQ(names(ThresholdOrder(now, {90, 80, 70, 60})), "FLWG");
  EXPECT_EQ(names(ThresholdOrder(now, {105, 90, 75, 65})), "GFWL") << "a small step down may go first";
  EXPECT_EQ(names(ThresholdOrder(now, {125, 110, 95, 85})), "GWLF");
  EXPECT_EQ(names(ThresholdOrder(now, {120, 100, 80, 70})), "GFWL");
  // Target values that are out of order yield fewer than four steps.
  EXPECT_LT(ThresholdOrder(now, {50, 60, 70, 80}).size(), 4u) << "an unordered set ends without all";
}

}  // namespace
}  // namespace radio
