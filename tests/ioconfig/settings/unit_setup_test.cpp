// The unit setup of a radio system's unit: its model on a real working copy,
// scratch connection and catalogue image, and dialog 158 offscreen.
#include <gtest/gtest.h>

#include "configdb/sql_helpers.h"
#include "ioconfig/settings/unit_setup_dlg.h"
#include "tests/ioconfig/settings/radio_settings_fixture.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"

using namespace ioconfig::settings;
using namespace settingstest;

namespace {

// Tests the unit setup model and dialog for the base_ and remote1_ units of a radio system. It
// covers which tabs a unit gets, the default rows a first opening writes to TempUnitSetting, the
// value lists each tab offers under a region, and how digital I/O ticks pass through the
// UnitSetting_Dout and UnitSetting_Din tables of the scratch database. Those tables exist only
// while a dialog is open. Helpers turn combo boxes and the tick list into strings, and each dialog
// test registers its script before DoModal and checks stored rows after it returns.
class UnitSetup : public RadioSettingsTest {
protected:
  // Every item of the combo box, in list order.
  static Strings Entries(ui::Dialog& d, int id) {
    Strings items;
    for (int i = 0; i < d.Combo(id).GetCount(); ++i) items.push_back(d.Combo(id).GetItemText(i));
    return items;
  }
  // First and last item plus the count, for example "1.0 mW..20 mW 14"; an empty list reads
  // "empty".
  static std::string Range(ui::Dialog& d, int id) {
    const Strings items = Entries(d, id);
    return items.empty() ? std::string("empty") : items.front() + ".." + items.back() + " " + std::to_string(items.size());
  }
  // "none" when the combo box has no selection.
  static std::string Shown(ui::Dialog& d, int id) {
    const int at = d.Combo(id).GetCurSel();
    return at < 0 ? std::string("none") : d.Combo(id).GetItemText(at);
  }
  // One string per item: its text, then " x" if checked and " -" if not, for example "Dout1.3 x".
  static Strings Ticks(ui::Dialog& d) {
    Strings ticks;
    ui::CheckListCtrl list = d.CheckList(kUsTicks);
    for (int i = 0; i < list.GetCount(); ++i) ticks.push_back(list.GetItemText(i) + (list.GetCheck(i) ? " x" : " -"));
    return ticks;
  }
  // Finds the tab index by name in the model's tab list, which the tab control follows in order,
  // and fails the test if no tab has that name.
  static void SelectTab(ui::Dialog& d, const std::string& name) {
    ui::TabCtrl tabs = d.Tab(kUsTabs);
    (void)tabs;
    for (int i = 0; i < d.Tab(kUsTabs).GetItemCount(); ++i) {
      UnitSetupDlg& dlg = static_cast<UnitSetupDlg&>(d);
      if (dlg.Model().Tabs()[static_cast<std::size_t>(i)].name == name) {
        ASSERT_TRUE(ui::user::SelectTab(d, kUsTabs, i));
        return;
      }
    }
    ADD_FAILURE() << "no tab " << name;
  }
  // Opens a model without any dialog and drops its tick tables before returning, so none are left
  // for later TickTablesExist checks.
  Strings TabNames(int unit) {
    UnitSetupModel model(unit, Connections());
    model.Open();
    Strings names;
    for (const UnitSetupModel::Tab& tab : model.Tabs()) names.push_back(tab.name);
    model.DropTickTables();
    return names;
  }
  // True while either tick table is still in the scratch database.
  bool TickTablesExist() {
    return testsupport::TableExists(db_.Scratch(), "UnitSetting_Dout") ||
           testsupport::TableExists(db_.Scratch(), "UnitSetting_Din");
  }
  // The defaults a store-and-forward unit of the later kind gets, its one
  // digital output DO3 of card 1 ticked.
  static Strings Defaults() {
    // Rows are ordered by setting item. The last row, item 13, carries card 1 and I/O 3 instead of
    // a value.
    return {"1|6.0|~|~", "2|5.5|~|~", "3|5.0|~|~", "4|4.5|~|~", "5|12.0|~|~", "6|1.0|~|~", "7|0|~|~",
            "8|120|~|~", "9|120|~|~", "10|0|~|~", "11|0|~|~", "12|0|~|~", "13|~|1|3"};
  }
};

// The base unit gets only General and Battery, while remote1_ gets all six tabs under its stored
// firmware.
TEST_F(UnitSetup, TabsFollowTheUnitsKindAndItsFirmwareByValue) {
  EXPECT_EQ(TabNames(base_), (Strings{"General", "Battery"}));
  const Strings all = {"General", "Battery", "Open Circuit Test", "Din Report ASAP", "Comm Check", "Din Reporting"};
  EXPECT_EQ(TabNames(remote1_), all);
  // Firmware 2.52 keeps Open Circuit Test and Comm Check but drops both Din tabs.
  db_.Exec("UPDATE TempBaseUnit SET FirmwareVersion = '2.52' WHERE UnitID = " + std::to_string(remote1_));
  EXPECT_EQ(TabNames(remote1_), (Strings{"General", "Battery", "Open Circuit Test", "Comm Check"}));
  // As text '10.0' sorts before '2.52', yet it gets every tab, so the version is compared by
  // value.
  db_.Exec("UPDATE TempBaseUnit SET FirmwareVersion = '10.0' WHERE UnitID = " + std::to_string(remote1_));
  EXPECT_EQ(TabNames(remote1_), all);
  // Clearing CanBeSAF leaves only the two tabs the base unit gets.
  db_.Exec("UPDATE TempBaseUnit SET CanBeSAF = 0 WHERE UnitID = " + std::to_string(remote1_));
  EXPECT_EQ(TabNames(remote1_), (Strings{"General", "Battery"}));
}

TEST_F(UnitSetup, TheFirstOpeningWritesEveryDefaultThoughTheUserCancels) {
  // Without a region the dialog writes nothing and closes, as the next test shows, so each dialog
  // test sets one first.
  SetRegion("Australia");
  testsupport::ScriptedUi script;
  UnitSetupDlg dlg(remote1_, Connections());
  script.ExpectDialog("Setup Tavix Unit", [&](ui::Dialog& d) {
    // Before any user input, all thirteen default rows are already stored and the tick tables
    // exist.
    EXPECT_EQ(UnitRows(remote1_), Defaults());
    EXPECT_TRUE(TickTablesExist());
    EXPECT_EQ(d.GetItemText(kUsCaption), "General Settings");
    EXPECT_EQ(d.GetItemText(kUsRowLabels[0]), "Radio OutPower");
    EXPECT_EQ(Range(d, kUsRow1), "1.0 mW..20 mW 14");
    // This list runs downward: 71 entries from 16.0 to 9.0.
    EXPECT_EQ(Range(d, kUsRow2), "16.0..9.0 71");
    EXPECT_EQ(Shown(d, kUsRow2), "12.0");
    // General has two rows, so the third row's control is hidden.
    EXPECT_FALSE(d.Item(kUsRow3).IsVisible());
    // Save starts disabled even though the defaults were just written.
    EXPECT_FALSE(d.Item(kUsSave).IsEnabled());
    testsupport::CheckReadableScreenshot(d, "UnitSetupDlg_General");
    ui::user::Click(d, ui::IDCANCEL);
  });
  dlg.DoModal();
  // Modified is true after Cancel because the first opening wrote the defaults. Closing the dialog
  // dropped the tick tables.
  EXPECT_TRUE(dlg.Modified());
  EXPECT_FALSE(TickTablesExist());

  // Opened again: nothing new is written, and Enter closes unmodified.
  UnitSetupDlg again(remote1_, Connections());
  script.ExpectDialog("Setup Tavix Unit", [&](ui::Dialog& d) {
    ui::user::ChooseItemText(d, kUsRow1, "13 mW");
    // Enter closes the dialog without saving: Modified stays false and the rows still equal
    // Defaults, so "13 mW" was not stored.
    ui::user::PressKey(d, kUsRow1, ui::VK_RETURN);
  });
  again.DoModal();
  EXPECT_FALSE(again.Modified());
  EXPECT_EQ(UnitRows(remote1_), Defaults());
  EXPECT_FALSE(TickTablesExist());
}

TEST_F(UnitSetup, WithoutARegionNothingIsWrittenAndTheDialogCloses) {
  testsupport::ScriptedUi script;
  script.ExpectBox("Please select region in radio compliance setup under base unit.", ui::IDOK);
  UnitSetupDlg dlg(remote1_, Connections());
  dlg.DoModal();
  EXPECT_FALSE(dlg.Modified());
  // Not even the defaults of a first opening are written when the region is missing.
  EXPECT_TRUE(UnitRows(remote1_).empty());
  EXPECT_FALSE(TickTablesExist());
  EXPECT_TRUE(script.Transcribed("Set region"));
}

TEST_F(UnitSetup, AUnitThatIsNotInTheWorkingCopySaysSoAndWritesNothing) {
  SetRegion("Australia");
  // -1 and 0 are not units of the working copy; each opening shows the box and ends with IDCANCEL.
  for (int unit : {-1, 0}) {
    testsupport::ScriptedUi script;
    script.ExpectBox("nothing to set up", ui::IDOK);
    UnitSetupDlg dlg(unit, Connections());
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    EXPECT_FALSE(dlg.Modified());
  }
  // The count covers all units: neither opening wrote a row for any of them.
  EXPECT_EQ(QueryInt(db_.User(), "SELECT COUNT(*) FROM TempUnitSetting"), 0);
}

TEST_F(UnitSetup, ThePowerListEndsBelowTheRegionsMaximum) {
  struct Case {
    const char* region;
    const char* last;
  };
  // Every region's power list starts at "1.0 mW". The regions differ only in the last entry, from
  // "10 mW" up to "398 mW" under "None".
  for (const Case& c : {Case{"United Kingdom", "10 mW"}, Case{"Australia", "20 mW"}, Case{"FCC (USA)", "100 mW"},
                        Case{"None", "398 mW"}}) {
    SetRegion(c.region);
    UnitSetupModel model(base_, Connections());
    model.Open();
    // ShowTab(0) builds the General page without a dialog; rows[0] is the power list.
    const UnitSetupModel::Page& page = model.ShowTab(0);
    ASSERT_FALSE(page.rows[0].entries.empty()) << c.region;
    EXPECT_EQ(page.rows[0].entries.back(), c.last) << c.region;
    EXPECT_EQ(page.rows[0].entries.front(), "1.0 mW") << c.region;
  }
}

TEST_F(UnitSetup, BatteryCommCheckAndDinReportingTabs) {
  SetRegion("Australia");
  testsupport::ScriptedUi script;
  UnitSetupDlg dlg(remote1_, Connections());
  script.ExpectDialog("Setup Tavix Unit", [&](ui::Dialog& d) {
    SelectTab(d, "Battery");
    EXPECT_EQ(d.GetItemText(kUsCaption), "Battery Thresholds");
    // The first list runs from 8.2 down to 5.6 in 27 entries, and each list below it covers a
    // lower range.
    EXPECT_EQ(Range(d, kUsRow1), "8.2..5.6 27");
    EXPECT_EQ(Range(d, kUsRow2), "5.9..5.1 9");
    EXPECT_EQ(Range(d, kUsRow3), "5.4..4.6 9");
    EXPECT_EQ(Range(d, kUsRow4), "4.9..3.5 15");
    EXPECT_EQ(Shown(d, kUsRow1), "6.0");
    testsupport::CheckReadableScreenshot(d, "UnitSetupDlg_Battery");
    // Good down to 5.6: Warn now runs below it, the others follow.
    ASSERT_TRUE(ui::user::ChooseItemText(d, kUsRow1, "5.6"));
    EXPECT_EQ(Range(d, kUsRow1), "8.2..5.6 27");
    // Warn is cut to 5.5..5.1, five entries, and its selection moves to 5.5.
    EXPECT_EQ(Range(d, kUsRow2), "5.5..5.1 5");
    EXPECT_EQ(Shown(d, kUsRow2), "5.5");
    EXPECT_TRUE(d.Item(kUsSave).IsEnabled());

    SelectTab(d, "Comm Check");
    // Times are stored in minutes: item 8's default 120 shows as "02:00", and the "00:00" chosen
    // below is stored as 0.
    EXPECT_EQ(Range(d, kUsRow1), "00:00..36:00 145");
    EXPECT_EQ(Range(d, kUsRow2), "00:00..02:15 28");
    EXPECT_EQ(Shown(d, kUsRow1), "02:00");
    ASSERT_TRUE(ui::user::ChooseItemText(d, kUsRow1, "00:00"));
    testsupport::CheckReadableScreenshot(d, "UnitSetupDlg_CommCheck");

    SelectTab(d, "Din Reporting");
    // Each Din Reporting list starts with "Off" before its numbers.
    EXPECT_EQ(Range(d, kUsRow1), "Off..100 101");
    EXPECT_EQ(Range(d, kUsRow3), "Off..30 31");
    EXPECT_EQ(Range(d, kUsRow4), "Off..120 121");
    EXPECT_EQ(d.GetItemText(kUsRowUnits[3]), "secs");
    // "7" on the third row is saved as item 12 with value 7.
    ASSERT_TRUE(ui::user::ChooseItemText(d, kUsRow3, "7"));
    testsupport::CheckReadableScreenshot(d, "UnitSetupDlg_DinReporting");

    // Values survive the tab changes.
    SelectTab(d, "Battery");
    // The Battery choice survived two tab changes with no save in between.
    EXPECT_EQ(Shown(d, kUsRow1), "5.6");
    ui::user::Click(d, kUsSave);
  });
  // Save closes the dialog with IDOK.
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_TRUE(dlg.Modified());
  const Strings rows = UnitRows(remote1_);
  // Rows come in item order: index 0 is item 1 (5.6), index 7 is item 8 (0 for "00:00"), and index
  // 11 is item 12 (the Din Reporting "7").
  EXPECT_EQ(rows[0], "1|5.6|~|~");
  EXPECT_EQ(rows[7], "8|0|~|~");
  EXPECT_EQ(rows[11], "12|7|~|~");

  // A stored idle period of 0 stays 00:00 (its default is for items without a row).
  UnitSetupDlg again(remote1_, Connections());
  script.ExpectDialog("Setup Tavix Unit", [&](ui::Dialog& d) {
    SelectTab(d, "Comm Check");
    EXPECT_EQ(Shown(d, kUsRow1), "00:00");
    SelectTab(d, "Battery");
    EXPECT_EQ(Shown(d, kUsRow1), "5.6");
    // Escape leaves without saving.
    ui::user::PressEscape(d);
  });
  again.DoModal();
}

// Outputs start ticked, inputs unticked; a tick changed and left by changing
// tab reaches its table and enables OK; no output ticked stores no row, so
// the next opening ticks them all again.
TEST_F(UnitSetup, TicksGoThroughTheTickTablesWhichLiveOnlyWhileTheDialogIsOpen) {
  SetRegion("Australia");
  const std::string unit = std::to_string(remote1_);
  // One stored row is enough for the opening not to write the defaults.
  db_.Exec("INSERT INTO TempUnitSetting (UnitID, SettingItemID, SettingValue) VALUES (" + unit + ", 1, '6.0')");
  testsupport::ScriptedUi script;
  UnitSetupDlg dlg(remote1_, Connections());
  script.ExpectDialog("Setup Tavix Unit", [&](ui::Dialog& d) {
    EXPECT_EQ(UnitRows(remote1_).size(), 1u);  // not a first opening
    // This page shows the tick list in place of the value rows.
    SelectTab(d, "Open Circuit Test");
    EXPECT_TRUE(d.Item(kUsTicks).IsVisible());
    EXPECT_FALSE(d.Item(kUsRow1).IsVisible());
    // No item-13 row is stored, so the card's only output starts ticked.
    EXPECT_EQ(Ticks(d), Strings{"Dout1.3 x"});
    testsupport::CheckReadableScreenshot(d, "UnitSetupDlg_OpenCircuitTest");
    SelectTab(d, "Din Report ASAP");
    EXPECT_EQ(Ticks(d), (Strings{"Din1.1 -", "Din1.2 -"}));
    ASSERT_TRUE(ui::user::ToggleCheckItem(d, kUsTicks, 1));
    SelectTab(d, "Open Circuit Test");
    // In the scratch table, Din 1.2 now holds 1 after the toggle, written when its tab was left.
    EXPECT_EQ(QueryRows(db_.Scratch(), "SELECT CardNumber || '.' || IONumber || ' ' || Tick FROM UnitSetting_Din"),
              (Strings{"1.1 0", "1.2 1"}));
    EXPECT_TRUE(d.Item(kUsSave).IsEnabled());
    // Index 0 is Dout1.3, the only output, so none is left ticked.
    ASSERT_TRUE(ui::user::ToggleCheckItem(d, kUsTicks, 0));
    ui::user::Click(d, kUsSave);
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_FALSE(TickTablesExist());
  // Item 14 keeps the Din tick on 1.2, and item 13 has no row because no output was ticked.
  EXPECT_EQ(QueryRows(db_.User(), "SELECT SettingItemID || ' ' || CardNumber || '.' || IONumber FROM TempUnitSetting "
                                  "WHERE UnitID = " + unit + " AND SettingItemID IN (13, 14)"),
            Strings{"14 1.2"});

  UnitSetupDlg again(remote1_, Connections());
  script.ExpectDialog("Setup Tavix Unit", [&](ui::Dialog& d) {
    SelectTab(d, "Open Circuit Test");
    // With no item-13 row the output starts ticked again, while the Din tick comes back from item
    // 14.
    EXPECT_EQ(Ticks(d), Strings{"Dout1.3 x"});
    SelectTab(d, "Din Report ASAP");
    EXPECT_EQ(Ticks(d), (Strings{"Din1.1 -", "Din1.2 x"}));
    // The tick tables exist while the dialog is open and are gone once it closes.
    EXPECT_TRUE(TickTablesExist());
    ui::user::PressEscape(d);
  });
  again.DoModal();
  EXPECT_FALSE(TickTablesExist());
}

// I/O numbers of two digits: each tick is written back to its own row.
TEST_F(UnitSetup, TwoDigitIoNumbersKeepTheirOwnTicks) {
  SetRegion("Australia");
  // Card 1 of the remote unit gets two more outputs, I/O 12 and I/O 2.
  const int card = static_cast<int>(QueryInt(db_.User(), "SELECT CardID FROM TempCards WHERE CardNumber = 1 AND UnitID = " +
                                                          std::to_string(remote1_)));
  db_.AddIo(card, 12, "DO", "0");
  db_.AddIo(card, 2, "DO", "0");
  testsupport::ScriptedUi script;
  UnitSetupDlg dlg(remote1_, Connections());
  script.ExpectDialog("Setup Tavix Unit", [&](ui::Dialog& d) {
    SelectTab(d, "Open Circuit Test");
    // The list follows I/O number, 2, 3, 12, not text order, where "12" would come before "2";
    // index 2 is therefore Dout1.12.
    EXPECT_EQ(Ticks(d), (Strings{"Dout1.2 x", "Dout1.3 x", "Dout1.12 x"}));
    ASSERT_TRUE(ui::user::ToggleCheckItem(d, kUsTicks, 2));
    ui::user::Click(d, kUsSave);
  });
  dlg.DoModal();
  // Only Dout1.12 was unticked, so item 13 keeps rows for 1.2 and 1.3, and no tick landed on
  // another I/O's row.
  EXPECT_EQ(QueryRows(db_.User(), "SELECT CardNumber || '.' || IONumber FROM TempUnitSetting WHERE SettingItemID = 13 "
                                  "AND UnitID = " + std::to_string(remote1_) + " ORDER BY IONumber"),
            (Strings{"1.2", "1.3"}));
}

// The save is one change: a refused row takes the whole save back, it is
// reported, and the unit is not claimed modified.
TEST_F(UnitSetup, AFailedSaveRollsBackAndIsReported) {
  SetRegion("Australia");
  // Aborts any insert of an item-13 row, and the first opening's defaults include one, the ticked
  // DO3.
  db_.Exec("CREATE TRIGGER refuse BEFORE INSERT ON TempUnitSetting WHEN NEW.SettingItemID = 13 BEGIN "
           "SELECT RAISE(ABORT, 'refused'); END");
  testsupport::ScriptedUi script;
  script.ExpectBox("unit settings could not be saved", ui::IDOK);
  UnitSetupDlg dlg(remote1_, Connections());
  // Escape closes at once; the only write here is the first opening's defaults, and it fails.
  script.ExpectDialog("Setup Tavix Unit", [&](ui::Dialog& d) { ui::user::PressEscape(d); });
  dlg.DoModal();
  EXPECT_FALSE(dlg.Modified());
  // No rows remain: the whole write was taken back, not just the refused row.
  EXPECT_TRUE(UnitRows(remote1_).empty());
}

// A stored value no list offers: the power list shows its first entry, the
// battery list nothing, and both are saved as they were.
TEST_F(UnitSetup, StoredValuesThatAreNotOfferedAreSavedUnchanged) {
  SetRegion("United Kingdom");
  const std::string unit = std::to_string(remote1_);
  // None of these is offered: 25 is not in the United Kingdom power list, 9.5 lies above the
  // battery list's 8.2, and 7 is not a Comm Check entry.
  db_.Exec("INSERT INTO TempUnitSetting (UnitID, SettingItemID, SettingValue) VALUES (" + unit + ", 6, '25'), (" + unit +
           ", 1, '9.5'), (" + unit + ", 8, '7')");
  testsupport::ScriptedUi script;
  UnitSetupDlg dlg(remote1_, Connections());
  script.ExpectDialog("Setup Tavix Unit", [&](ui::Dialog& d) {
    EXPECT_EQ(Shown(d, kUsRow1), "1.0 mW");
    SelectTab(d, "Battery");
    EXPECT_EQ(Shown(d, kUsRow1), "none");
    SelectTab(d, "Comm Check");
    // The stored 7 is shown as the first entry, yet unlike a stored 0 it is saved back as 7.
    EXPECT_EQ(Shown(d, kUsRow1), "00:00");
    ASSERT_TRUE(ui::user::ChooseItemText(d, kUsRow2, "01:00"));
    ui::user::Click(d, kUsSave);
  });
  dlg.DoModal();
  const Strings rows = UnitRows(remote1_);
  // Item 7 had no row and gets its default 0, and "01:00" chosen for item 9 is stored as 60
  // minutes.
  EXPECT_EQ(rows[0], "1|9.5|~|~");
  EXPECT_EQ(rows[5], "6|25|~|~");
  EXPECT_EQ(rows[6], "7|0|~|~");
  EXPECT_EQ(rows[7], "8|7|~|~");
  EXPECT_EQ(rows[8], "9|60|~|~");
}

}  // namespace
