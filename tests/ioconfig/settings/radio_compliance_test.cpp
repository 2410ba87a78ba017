// The radio compliance setting of a system: its model on a real working copy
// and the catalogue image, and dialog 157 offscreen.
#include <gtest/gtest.h>

#include "configdb/sql_helpers.h"
#include "ioconfig/settings/radio_compliance_dlg.h"
#include "tests/ioconfig/settings/radio_settings_fixture.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"

using namespace ioconfig::settings;
using namespace settingstest;

namespace {

// Reads the Creek system's stored setting and its units' powers back as text, so each test can
// compare a single string.
class RadioCompliance : public RadioSettingsTest {
protected:
  // typeof shows whether Frequency and NetworkID went in as integers. With no row the query yields
  // "", which the tests read as "nothing stored".
  std::string Stored() {
    return QueryText(db_.User(), "SELECT SystemID || '|' || Region || '|' || typeof(Frequency) || ' ' || Frequency || "
                                 "'|' || BandWidth || '|' || Offset || '|' || Power || '|' || typeof(NetworkID) || ' ' "
                                 "|| NetworkID FROM TempRadioSetting WHERE SystemID = " + std::to_string(system_));
  }
  // Ordered by UnitID. A NULL power shows as "-", so units without a power stay visible.
  Strings Powers() {
    return QueryRows(db_.User(), "SELECT UnitID || ' ' || IFNULL(RadioPower, '-') FROM TempBaseUnit WHERE SystemID = " +
                                     std::to_string(system_) + " ORDER BY UnitID");
  }
  // Returns -1 after recording a failure, so the missing text is reported before -1 is passed on.
  static int IndexOf(const Strings& list, const std::string& text) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i] == text) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no entry " << text;
    return -1;
  }
  static std::string Shown(ui::Dialog& d, int id) { return d.Combo(id).GetItemText(d.Combo(id).GetCurSel()); }
  // Chosen as a user chooses: the list drops, the entry is picked, it closes.
  static void Pick(ui::Dialog& d, int id, const std::string& text) { ASSERT_TRUE(ui::user::ChooseItemText(d, id, text)); }
  // The United Kingdom choice of the save case, in the open dialog.
  static void ChooseUnitedKingdom(ui::Dialog& d) {
    // Region is picked first because the band, channel, frequency and power lists follow it.
    // Frequency comes after channel and offset because those two shift its raster.
    Pick(d, kRcRegion, "United Kingdom");
    Pick(d, kRcChannel, "12.5 kHz");
    Pick(d, kRcOffset, "0.0 kHz");
    Pick(d, kRcFrequency, "458.512500 MHz");
    Pick(d, kRcPower, "10 mW");
    Pick(d, kRcNetwork, "2");
  }
};

TEST_F(RadioCompliance, ASystemWithoutASettingOpensOnNoneWithOkDisabled) {
  testsupport::ScriptedUi script;
  RadioComplianceDlg dlg(system_, db_.User(), db_.Catalogue());
  script.ExpectDialog("Radio Compliance", [&](ui::Dialog& d) {
    EXPECT_EQ(Shown(d, kRcRegion), "None");
    EXPECT_EQ(Shown(d, kRcBand), "402.000 - 474.000 MHz");
    EXPECT_EQ(Shown(d, kRcChannel), "12.5 kHz");
    EXPECT_EQ(Shown(d, kRcOffset), "0.0 kHz");
    EXPECT_EQ(Shown(d, kRcFrequency), "402.000000 MHz");
    EXPECT_EQ(Shown(d, kRcPower), "1.0 mW");
    EXPECT_EQ(Shown(d, kRcNetwork), "1");
    EXPECT_EQ(d.Combo(kRcFrequency).GetCount(), 5761);
    EXPECT_EQ(d.Combo(kRcRegion).GetCount(), 5);
    EXPECT_FALSE(d.Item(kRcSave).IsEnabled());
    testsupport::CheckReadableScreenshot(d, "RadioComplianceDlg");
    ui::user::PressEscape(d);
  });
  // Escape closes the dialog after no choice at all, so Changed stays false.
  dlg.DoModal();
  EXPECT_FALSE(dlg.Changed());
}

// Runs the model without a dialog. ChooseRegion and ChooseOffset return whether the choice changed
// anything.
TEST_F(RadioCompliance, AustraliaWithAnOffsetHasItsRasterAndPowersUpTo20mW) {
  RadioComplianceModel model(system_, db_.User(), db_.Catalogue());
  model.Open();
  ASSERT_TRUE(model.ChooseRegion(IndexOf(model.RegionTexts(), "Australia")));
  EXPECT_EQ(model.BandTexts(), Strings{"433.050 - 434.790 MHz"});
  EXPECT_EQ(model.ChannelTexts(), (Strings{"12.5 kHz", "25.0 kHz"}));
  ASSERT_TRUE(model.ChooseOffset(IndexOf(model.OffsetTexts(), "6.25 kHz")));
  // The 6.25 kHz offset makes the raster start at 433.056250 MHz, giving (434781250 - 433056250) /
  // 12500 + 1 = 139 entries. The frequency index goes back to the first entry.
  const Strings frequencies = model.FrequencyTexts();
  ASSERT_EQ(frequencies.size(), 139u);
  EXPECT_EQ(frequencies.front(), "433.056250 MHz");
  EXPECT_EQ(frequencies.back(), "434.781250 MHz");
  EXPECT_EQ(model.FrequencyIndex(), 0);
  EXPECT_EQ(model.PowerTexts(), (Strings{"1.0 mW", "1.3 mW", "1.6 mW", "2.0 mW", "2.5 mW", "3.2 mW", "4.0 mW", "5.0 mW",
                                         "6.3 mW", "7.9 mW", "10 mW", "13 mW", "16 mW", "20 mW"}));
  EXPECT_TRUE(model.Changed());
  // The same offset again is no change.
  EXPECT_FALSE(model.ChooseOffset(IndexOf(model.OffsetTexts(), "6.25 kHz")));
}

// Saved with OK: one row, the frequency an integer in Hz, and the system's
// units capped; a host without a power keeps none.
TEST_F(RadioCompliance, SavingStoresTheChoiceAndCapsTheUnitsPower) {
  // Before saving, remote1 is above the chosen 10 mW, the base is below it, and remote2 and the
  // host have no power.
  db_.Exec("UPDATE TempBaseUnit SET RadioPower = 25 WHERE UnitID = " + std::to_string(remote1_));
  db_.Exec("UPDATE TempBaseUnit SET RadioPower = 5 WHERE UnitID = " + std::to_string(base_));
  db_.Exec("UPDATE TempBaseUnit SET RadioPower = NULL WHERE UnitID IN (" + std::to_string(remote2_) + ", " +
           std::to_string(host_) + ")");
  // Takes a snapshot of every other system's units, compared after the save to show that only this
  // system's units are written.
  const Strings otherSystems = QueryRows(db_.User(), "SELECT UnitID || ' ' || IFNULL(RadioPower, '-') FROM TempBaseUnit "
                                                     "WHERE SystemID <> " + std::to_string(system_) + " ORDER BY UnitID");
  testsupport::ScriptedUi script;
  RadioComplianceDlg dlg(system_, db_.User(), db_.Catalogue());
  script.ExpectDialog("Radio Compliance", [&](ui::Dialog& d) {
    ChooseUnitedKingdom(d);
    EXPECT_TRUE(d.Item(kRcSave).IsEnabled());
    EXPECT_EQ(Stored(), "");  // nothing before OK
    ui::user::Click(d, kRcSave);
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_TRUE(dlg.Changed());
  // The frequency is stored in Hz as the integer 458512500 and the network as an integer.
  // Bandwidth, offset and power are stored as their list texts.
  EXPECT_EQ(Stored(), std::to_string(system_) + "|United Kingdom|integer 458512500|12.5|0.0|10|integer 2");
  // Every non-host unit ends at 10 mW: the base is raised from 5 and remote2 from none. The host
  // keeps none.
  EXPECT_EQ(Powers(), (Strings{std::to_string(host_) + " -", std::to_string(base_) + " 10",
                               std::to_string(remote1_) + " 10", std::to_string(remote2_) + " 10"}));
  EXPECT_EQ(QueryRows(db_.User(), "SELECT UnitID || ' ' || IFNULL(RadioPower, '-') FROM TempBaseUnit WHERE SystemID <> " +
                                      std::to_string(system_) + " ORDER BY UnitID"),
            otherSystems);

  // Reopened: the saved choices; the same region again changes nothing.
  RadioComplianceDlg again(system_, db_.User(), db_.Catalogue());
  script.ExpectDialog("Radio Compliance", [&](ui::Dialog& d) {
    EXPECT_EQ(Shown(d, kRcRegion), "United Kingdom");
    EXPECT_EQ(Shown(d, kRcBand), "458.500 - 459.100 MHz");
    EXPECT_EQ(Shown(d, kRcFrequency), "458.512500 MHz");
    EXPECT_EQ(Shown(d, kRcPower), "10 mW");
    EXPECT_EQ(Shown(d, kRcNetwork), "2");
    // Picking the stored region again rebuilds nothing: OK stays disabled and the saved frequency
    // is still selected.
    Pick(d, kRcRegion, "United Kingdom");
    EXPECT_FALSE(d.Item(kRcSave).IsEnabled());
    EXPECT_EQ(Shown(d, kRcFrequency), "458.512500 MHz");
    // Enter presses the hidden default button: closed, nothing written.
    Pick(d, kRcNetwork, "3");
    ui::user::PressKey(d, kRcNetwork, ui::VK_RETURN);
  });
  // DoModal returns IDOK from the Enter key, yet the stored row still holds network 2.
  EXPECT_EQ(again.DoModal(), ui::IDOK);
  EXPECT_EQ(Stored(), std::to_string(system_) + "|United Kingdom|integer 458512500|12.5|0.0|10|integer 2");
}

// The FCC power list ends at 100 mW. Cancel writes nothing, but Changed still reports that a
// choice was made in the dialog.
TEST_F(RadioCompliance, CancelAfterAChangeWritesNothingButReportsTheChange) {
  testsupport::ScriptedUi script;
  RadioComplianceDlg dlg(system_, db_.User(), db_.Catalogue());
  script.ExpectDialog("Radio Compliance", [&](ui::Dialog& d) {
    Pick(d, kRcRegion, "FCC (USA)");
    EXPECT_EQ(d.Combo(kRcPower).GetItemText(d.Combo(kRcPower).GetCount() - 1), "100 mW");
    ui::user::Click(d, ui::IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  EXPECT_TRUE(dlg.Changed());
  EXPECT_EQ(Stored(), "");
}

// The three statements are one change: the power cap failing takes the
// setting back with it, the failure is reported and no change is claimed.
TEST_F(RadioCompliance, AFailedSaveRollsBackAndIsReported) {
  // A stored Australia row gives the comparison a non-empty starting state.
  SetRegion("Australia");
  const std::string before = Stored();
  // Only the unit power update is refused. The setting row coming back unchanged shows that the
  // setting write and the power write are rolled back together.
  db_.Exec("CREATE TRIGGER refuse BEFORE UPDATE OF RadioPower ON TempBaseUnit BEGIN SELECT RAISE(ABORT, 'refused'); END");
  testsupport::ScriptedUi script;
  RadioComplianceDlg dlg(system_, db_.User(), db_.Catalogue());
  script.ExpectDialog("Radio Compliance", [&](ui::Dialog& d) {
    ChooseUnitedKingdom(d);
    ui::user::Click(d, kRcSave);
  });
  // The failure is shown in a message box answered OK, and Changed is false because nothing was
  // kept.
  script.ExpectBox("radio compliance setting could not be saved", ui::IDOK);
  dlg.DoModal();
  EXPECT_FALSE(dlg.Changed());
  EXPECT_EQ(Stored(), before);
}

// Stored values from elsewhere: a region name with a quote, a frequency and
// a power that are no numbers. Nothing is pasted into SQL, each list keeps
// its first entry, and saving writes the model's values.
TEST_F(RadioCompliance, StoredValuesThatAreNotOfferedLeaveTheFirstEntries) {
  db_.Exec("INSERT INTO TempRadioSetting (SystemID, Region, Frequency, BandWidth, Offset, Power, NetworkID) VALUES (" +
           std::to_string(system_) + ", 'O''Neill''s', 'x433', '25.0', '6.25', 'lots', 9)");
  // Counting failures before Open lets the test show that the quoted region caused no failing SQL.
  const unsigned failures = configdb::SqlLogFailureCount();
  RadioComplianceModel model(system_, db_.User(), db_.Catalogue());
  model.Open();
  EXPECT_EQ(configdb::SqlLogFailureCount(), failures);
  EXPECT_EQ(model.RegionTexts()[static_cast<std::size_t>(model.RegionIndex())], "None");
  EXPECT_EQ(model.ChannelTexts()[static_cast<std::size_t>(model.ChannelIndex())], "25.0 kHz");
  EXPECT_EQ(model.OffsetTexts()[static_cast<std::size_t>(model.OffsetIndex())], "6.25 kHz");
  // The stored 6.25 kHz offset is matched, so the None raster starts at 402000000 + 6250 =
  // 402.006250 MHz. The values 'x433', 'lots' and network 9 match no entry, so each of their lists
  // stays at index 0.
  EXPECT_EQ(model.FrequencyTexts()[0], "402.006250 MHz");
  EXPECT_EQ(model.FrequencyIndex(), 0);
  EXPECT_EQ(model.PowerIndex(), 0);
  EXPECT_EQ(model.NetworkIndex(), 0);
  EXPECT_FALSE(model.Changed());
  // Saving writes the model's selections, not the stored texts: frequency 402006250 as an integer,
  // power 1.0 and network 1.
  ASSERT_EQ(model.Save(), RadioComplianceModel::SaveResult::kSaved);
  EXPECT_EQ(Stored(), std::to_string(system_) + "|None|integer 402006250|25.0|6.25|1.0|integer 1");
}

}  // namespace
