// The list generators of the radio compliance and unit setup dialogs.
#include <gtest/gtest.h>

#include "ioconfig/settings/setting_lists.h"
#include "ioconfig/settings/unit_setup_model.h"

using namespace ioconfig::settings;
using Strings = std::vector<std::string>;

namespace {

// A frequency in Hz is shown in MHz with six decimals. A band's bounds, given in kHz, are shown in
// MHz with three.
TEST(SettingLists, FrequenciesAreWrittenInMegahertzAndRunFromTheOffset) {
  EXPECT_EQ(FrequencyText(433062500), "433.062500 MHz");
  EXPECT_EQ(FrequencyText(458512500), "458.512500 MHz");
  EXPECT_EQ(BandText(433050, 434790), "433.050 - 434.790 MHz");
  // From 402 to 474 MHz at 12.5 kHz there are 72000000 / 12500 = 5760 steps, so 5761 entries
  // counting both ends.
  const std::vector<long long> all = FrequencyRaster(402000000, 474000000, 12500, 0);
  ASSERT_EQ(all.size(), 5761u);
  EXPECT_EQ(all.back(), 474000000);
  // The offset moves the first entry to 433050000 + 6250. The last entry must stay below the upper
  // bound, which gives 139 entries up to 434781250.
  const std::vector<long long> offset = FrequencyRaster(433050000, 434790000, 12500, 6250);
  ASSERT_EQ(offset.size(), 139u);
  EXPECT_EQ(FrequencyText(offset.front()), "433.056250 MHz");
  EXPECT_EQ(FrequencyText(offset.back()), "434.781250 MHz");
  // A missing bound or step leaves nothing to offer.
  EXPECT_TRUE(FrequencyRaster(0, 474000000, 12500, 0).empty());
  EXPECT_TRUE(FrequencyRaster(402000000, 474000000, 0, 0).empty());
}

// Steps are 10^(k/10) mW starting from 1 mW, kept while not above the maximum. For 25, k runs from
// 0 to 13 (10^1.3 is about 19.95, shown as "20"), giving 14 entries. For 400, k reaches 26, and
// 10^2.6 is about 398.
TEST(SettingLists, PowersGoInOneDecibelStepsUpToTheRegionsMaximum) {
  struct Case {
    double maximum;
    std::size_t count;
    const char* last;
  };
  for (const Case& c : {Case{10, 11, "10"}, Case{25, 14, "20"}, Case{120, 21, "100"}, Case{400, 27, "398"}}) {
    const std::vector<double> steps = PowerSteps(c.maximum);
    ASSERT_EQ(steps.size(), c.count) << c.maximum;
    EXPECT_EQ(PowerValueText(steps.back()), c.last) << c.maximum;
  }
  Strings texts;
  for (double p : PowerSteps(25)) texts.push_back(PowerValueText(p));
  // Values below 10 keep one decimal, larger ones none.
  EXPECT_EQ(texts, (Strings{"1.0", "1.3", "1.6", "2.0", "2.5", "3.2", "4.0", "5.0", "6.3", "7.9", "10", "13", "16",
                            "20"}));
  EXPECT_TRUE(PowerSteps(0).empty());
  EXPECT_TRUE(PowerSteps(-3).empty());
}

TEST(SettingLists, BatteryListsKeepTheThresholdsInStrictOrder) {
  // Values are in tenths: maximum 8.2 V, minimum 3.5 V, then good 6.0, warn 5.5, low 5.0 and
  // failed 4.5. Each list lies strictly between its neighbours' values. For example, warn runs
  // from 5.9 down to 5.1, between good 6.0 and low 5.0.
  const BatteryLists d = MakeBatteryLists(82, 35, 60, 55, 50, 45);
  auto range = [](const Strings& list) { return list.front() + ".." + list.back() + " " + std::to_string(list.size()); };
  EXPECT_EQ(range(d.good), "8.2..5.6 27");
  EXPECT_EQ(range(d.warn), "5.9..5.1 9");
  EXPECT_EQ(range(d.low), "5.4..4.6 9");
  EXPECT_EQ(range(d.failed), "4.9..3.5 15");
  // Counted in tenths, so 0.1 steps never drift ("5.6", not "5.599").
  EXPECT_EQ(ToTenths(5.6), 56);
  EXPECT_EQ(VoltText(5.6), "5.6");
  // Thresholds that leave no room give empty lists, never reversed ones.
  const BatteryLists tight = MakeBatteryLists(82, 35, 60, 60, 60, 60);
  EXPECT_TRUE(tight.warn.empty());
  EXPECT_TRUE(tight.low.empty());
}

TEST(SettingLists, CommCheckAndDinReportingEntries) {
  // Minutes from 0 to 2160 in steps of 15 give 2160 / 15 + 1 = 145 entries, shown as hours and
  // minutes, with 2160 as "36:00".
  const Strings idle = CommCheckEntries(0, 2160, 15);
  ASSERT_EQ(idle.size(), 145u);
  EXPECT_EQ(idle.front(), "00:00");
  EXPECT_EQ(idle.back(), "36:00");
  const Strings output = CommCheckEntries(0, 135, 5);
  ASSERT_EQ(output.size(), 28u);
  EXPECT_EQ(output.back(), "02:15");
  EXPECT_EQ(CommCheckMinutes("02:15"), 135);
  EXPECT_EQ(CommCheckMinutes("36:00"), 2160);
  // Each of these texts lacks digits on one side of a colon or holds other characters, and yields
  // -1.
  for (const char* bad : {"", "12", ":30", "1:", "a:b", "1:2x"}) EXPECT_EQ(CommCheckMinutes(bad), -1) << bad;
  // A catalogue without a maximum or a step rebuilds nothing (no endless list).
  EXPECT_TRUE(CommCheckEntries(0, 0, 15).empty());
  EXPECT_TRUE(CommCheckEntries(0, 120, 0).empty());
  // Zero is shown as "Off" and parsed back to 0.
  const Strings rates = DinReportingEntries(0, 30, 1);
  ASSERT_EQ(rates.size(), 31u);
  EXPECT_EQ(rates.front(), "Off");
  EXPECT_EQ(rates[1], "1");
  EXPECT_EQ(DinReportingValue("Off"), 0);
  EXPECT_EQ(DinReportingValue("30"), 30);
}

TEST(SettingLists, UnitKindComparesTheFirmwareByTheVersionRule) {
  struct Case {
    bool base;
    bool saf;
    const char* version;
    UnitKind kind;
  };
  // A base unit is kBase here, and a unit that is not store-and-forward is kDcp. Otherwise,
  // firmware up to 2.52 gives kNonDcp252 and later firmware gives kNonDcp253.
  for (const Case& c : {Case{true, true, "2.54", UnitKind::kBase}, Case{false, false, "2.54", UnitKind::kDcp},
                        Case{false, true, "2.51", UnitKind::kNonDcp252}, Case{false, true, "2.52", UnitKind::kNonDcp252},
                        Case{false, true, "2.53", UnitKind::kNonDcp253},
                        // By value, not by text: 10.0 is a later firmware than 2.52.
                        Case{false, true, "10.0", UnitKind::kNonDcp253}}) {
    EXPECT_EQ(UnitKindOf(c.base, c.saf, c.version), c.kind) << c.version;
  }
}

}  // namespace
