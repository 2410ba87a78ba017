// The settings dialogs with real widgets, offscreen, on the standard user
// database and the built catalogue: Host Configurations (155) per bus and
// on a two-wire system, MODBUS Aliases (159) and Config Elgal Cards (148).
#include <gtest/gtest.h>

#include <cstdlib>

#include "dialogs/prompt_dlg.h"
#include "ioconfig/settings/elgal_cards_dlg.h"
#include "ioconfig/settings/host_config_dlg.h"
#include "ioconfig/settings/host_config_ids.h"
#include "ioconfig/settings/modbus_aliases_dlg.h"
#include "tests/ioconfig/settings/settings_fixture.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"

using namespace ioconfig;
using namespace settingstest;
using testsupport::QueryInt;
using testsupport::QueryRows;
using testsupport::QueryText;

namespace {

// Drives the host configuration, MODBUS aliases and Elgal cards dialogs through real widgets. Each
// test first registers with script_ what the user does in a dialog, keyed by the dialog's caption,
// and then calls the function that opens it. Afterwards it compares the user database's Temp
// tables with an earlier Dump or checks them with direct queries. boxes_ records each message box
// and answers from its queue, so a test fills boxes_.answers before the dialog runs. Look and
// Selected turn control states into short strings, and LargeRange widens the catalogue's MODBUS
// bus ID range.
class SettingsDialogs : public SettingsTest {
protected:
  // Runs dialog 155 on the system's own bus; `action` drives it.
  bool RunHost(int systemId, const std::function<void(ui::Dialog&)>& action) {
    // Registered before the call that opens the dialog, so the action runs while the modal dialog
    // is up and has to close it itself.
    script_.ExpectDialog("Host Configurations", action);
    HostConfigRequest request;
    request.user = db_.User();
    request.catalogue = db_.Catalogue();
    request.systemId = systemId;
    // The bus and system type come from the system's TempSystems row, so the request describes the
    // system as stored. For the two-wire system below, that is the MODBUS bus the builder gives
    // it.
    request.busType = QueryText(db_.User(), "SELECT BusType FROM TempSystems WHERE SystemID = " + std::to_string(systemId));
    request.systemTypeId = static_cast<int>(
        QueryInt(db_.User(), "SELECT SystemTypeID FROM TempSystems WHERE SystemID = " + std::to_string(systemId)));
    // In these tests this is true after OK and false after Cancel, including when OK was refused
    // first.
    return RunHostConfiguration(request);
  }
  static std::string Selected(ui::Dialog& d, int id) {
    const ui::ComboCtrl combo = d.Combo(id);
    // An empty list or one with no selection reads "(none)", instead of passing -1 to GetItemText.
    return combo.GetCurSel() < 0 ? "(none)" : combo.GetItemText(combo.GetCurSel());
  }
  // "E" enabled, "D" disabled, "H" hidden.
  static std::string Look(ui::Dialog& d, int id) {
    const ui::Control c = d.Item(id);
    // Visibility is checked first, so a hidden control reads "H" whatever its enabled state.
    return !c.IsVisible() ? "H" : c.IsEnabled() ? "E" : "D";
  }

  testsupport::ScriptedUi script_;
  // Members are built in declaration order, so boxes_ is installed after script_ and removed
  // before it. It keeps the hook that was current when it was built and passes menus, prompts,
  // file choices and modal openings on to that hook.
  BoxRecorder boxes_;
};

TEST_F(SettingsDialogs, EachBusEnablesAndShowsWhatItHas) {
  // This order fixes the letter order of each look string: seventeen ids give seventeen letters.
  const std::vector<int> ids = {kHcHostId, kHcSecondGroup, kHcSecondId, kHcCoil,    kHcCoil2,  kHcSpeed,
                                kHcParity, kHcTxDelay,     kHcTimeOut,  kHcRefresh, kHcDout,   kHcPeriod,
                                kHcHiResBattery, kHcDinPeriods, kHcReverseBits, kHcProtocol, kTwGroup};
  //                                        Host 2nd  Coil Sp  Tx  TO  Options   Rev Prot TwoWire
  const struct {
    int system;
    const char* look;
  } cases[] = {{userdb::kModbusDefault, "EEEEEEEEEEEEEEEHH"}, {userdb::kIvcPro, "EHHDHEEEEEEEEEHHH"},
               {userdb::kIvc64, "EHHDHEEEEEEEEEHHH"},         {userdb::kIvcMux, "DHHDHDDDEEEEEEHHH"},
               {userdb::kElgal, "DHHDHDDDDEEEEEHHH"},         {userdb::kParallel, "DHHDHDDDDEEEEEHHH"}};
  // Only the MODBUS default has "E" in the fifteenth and sixteenth letters (reverse bits and
  // protocol), and all six cases end in "H" for the two-wire group. kIvcMux's "DHHDHDDDEEEEEEHHH"
  // reads: host ID disabled, second group and ID hidden, coil disabled, second coil hidden, speed,
  // parity and Tx delay disabled, and time-out through DIN periods enabled. Elgal differs only in
  // the ninth letter, the time-out.
  for (const auto& c : cases) {
    const std::string bus = userdb::StandardSystemOf(c.system).busType;
    RunHost(c.system, [&](ui::Dialog& d) {
      std::string look;
      for (int id : ids) look += Look(d, id);
      EXPECT_EQ(look, c.look) << bus;
      EXPECT_EQ(d.GetCaption(), "Host Configurations - " + bus);
      // Every bus here opens 480 wide, against 720 for the two-wire system below.
      EXPECT_EQ(d.GetClientRect().Width(), 480) << bus;
      // OK starts disabled; only a change enables it, as the Cancel test shows.
      EXPECT_FALSE(d.Item(kHcOk).IsEnabled());
      if (c.system == userdb::kModbusDefault) {
        EXPECT_EQ(d.GetItemText(kHcHostIdRange), "(1 - 247)");
        EXPECT_EQ(d.GetItemText(kHcTxDelayRange), "(0 - 50ms)");
        EXPECT_EQ(d.GetItemText(kHcTimeOutRange), "(0 - 600 sec)");
        EXPECT_EQ(Selected(d, kHcSpeed), "19200");
        testsupport::CheckReadableScreenshot(d, "HostConfigDlg_Modbus");
      }
      ui::user::Click(d, kHcCancel);
    });
  }
}

TEST_F(SettingsDialogs, CancelAfterChangesLeavesTheWorkingCopyAlone) {
  // Taken before the dialog opens, so an equal dump afterwards shows that Cancel wrote nothing to
  // any Temp table despite three changes.
  const Strings before = Dump();
  EXPECT_FALSE(RunHost(userdb::kModbusDefault, [](ui::Dialog& d) {
    EXPECT_TRUE(ui::user::ChooseItemText(d, kHcRefresh, "60"));
    EXPECT_TRUE(ui::user::Click(d, kHcNoEventLog));
    EXPECT_TRUE(ui::user::TypeText(d, kHcCoil, "12"));
    // OK becoming enabled confirms the changes registered, so the unchanged dump is due to Cancel
    // and not to ignored input.
    EXPECT_TRUE(d.Item(kHcOk).IsEnabled());
    EXPECT_TRUE(ui::user::Click(d, kHcCancel));
  }));
  EXPECT_EQ(Dump(), before);
}

TEST_F(SettingsDialogs, OkWritesTheChosenValuesAndReportsTheChange) {
  EXPECT_TRUE(RunHost(userdb::kModbusDefault, [](ui::Dialog& d) {
    EXPECT_TRUE(ui::user::ChooseItemText(d, kHcPeriod, "8 minutes"));
    EXPECT_TRUE(ui::user::ChooseItemText(d, kHcHostId, "31"));
    EXPECT_TRUE(ui::user::Click(d, kHcOk));
  }));
  // The entry "8 minutes" is stored in MaximumPeriod as 4, not as its text, while the host ID
  // entry "31" is stored as BusID 31.
  EXPECT_EQ(Host(userdb::kModbusDefault, "MODBUS", "MaximumPeriod || ' ' || BusID"), "4 31");
}

TEST_F(SettingsDialogs, AnEmptyHostIdRangeIsRefusedOnOk) {
  // With Maximum 0 the range yields no entries, as in RangeListFill's "Maximum 0" case, so the
  // host ID list is empty. The edit has to run before the fixture's first connection.
  EditCatalogue("UPDATE HostParam_Bus SET Maximum = 0 WHERE " + BusRow("BusID", "MODBUS"));
  const Strings before = Dump();
  // One answer for the one expected box; any further box is still recorded and fails the test as
  // unexpected.
  boxes_.answers = {ui::IDOK};
  EXPECT_FALSE(RunHost(userdb::kModbusDefault, [](ui::Dialog& d) {
    EXPECT_EQ(d.Combo(kHcHostId).GetCount(), 0);
    EXPECT_TRUE(ui::user::ChooseItemText(d, kHcRefresh, "15"));
    // The refresh change enables OK. OK then refuses because no host ID can be chosen, keeps the
    // dialog open and puts focus on the empty list.
    EXPECT_TRUE(ui::user::Click(d, kHcOk));
    EXPECT_TRUE(d.IsWindowVisible());
    EXPECT_EQ(d.GetFocusId(), kHcHostId);
    ui::user::Click(d, kHcCancel);
  }));
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "Bus ID out of range!");
  EXPECT_EQ(boxes_.boxes[0].caption, "Bus ID");
  EXPECT_EQ(boxes_.boxes[0].style & platform::kMbIconMask, platform::kMbIconWarning);
  EXPECT_EQ(Dump(), before);
}

// Minimum 1 and Maximum 60001 give 60,001 entries, far above the 10,000 steps RangeListFill builds
// at once. The stored BusID 45000 lies near the end, so it is not yet in the list when the dialog
// first shows.
class LargeRange : public SettingsDialogs {
protected:
  void SetUp() override {
    EditCatalogue("UPDATE HostParam_Bus SET Minimum = 1, Maximum = 60001 WHERE " + BusRow("BusID", "MODBUS"));
    SetHost(userdb::kModbusDefault, "MODBUS", "BusID = 45000");
  }
};

TEST_F(LargeRange, OpensAtOnceAndSelectsTheStoredValueWhenFilled) {
  RunHost(userdb::kModbusDefault, [](ui::Dialog& d) {
    auto& dlg = static_cast<HostConfigDlg&>(d);
    // The fill is still running when the action starts: only part of the list exists, and its
    // first entry "1" is selected because 45000 has not been added yet.
    EXPECT_TRUE(dlg.Filling());
    EXPECT_LT(d.Combo(kHcHostId).GetCount(), 60001);
    EXPECT_EQ(Selected(d, kHcHostId), "1");
    // Usable meanwhile.
    EXPECT_TRUE(ui::user::ChooseItemText(d, kHcDout, "16"));
    // Pumps events until the fill is done. Once every entry is in, the stored 45000 is selected,
    // and index 60000 holds "60001", that is 1 + 60000.
    EXPECT_TRUE(ui::PumpUntil([&dlg] { return !dlg.Filling(); }, 60000));
    EXPECT_EQ(d.Combo(kHcHostId).GetCount(), 60001);
    EXPECT_EQ(Selected(d, kHcHostId), "45000");
    EXPECT_EQ(d.Combo(kHcHostId).GetItemText(60000), "60001");
    ui::user::Click(d, kHcCancel);
  });
}

TEST_F(LargeRange, CancelDuringTheFillIsClean) {
  const Strings before = Dump();
  // A few event rounds let some batches run, then Cancel closes the dialog mid-fill; the dump must
  // still match.
  EXPECT_FALSE(RunHost(userdb::kModbusDefault, [](ui::Dialog& d) {
    EXPECT_TRUE(static_cast<HostConfigDlg&>(d).Filling());
    ui::PumpEvents(5);
    EXPECT_TRUE(ui::user::Click(d, kHcCancel));
  }));
  ui::PumpEvents(20);  // what the fill left queued finds no window
  EXPECT_EQ(Dump(), before);
}

TEST_F(SettingsDialogs, ATwoWireSystemShowsItsSettingsAndRestoresDefaults) {
  // The builder's TempW2SHost row is deleted, so the dialog meets a two-wire system without one.
  const int id = AddTwoWireSystem("Pipeline");
  db_.Exec("DELETE FROM TempW2SHost WHERE SystemID = " + std::to_string(id));
  const std::string row = "SELECT MaxRTUID, CommSlots, CommBitWidth, ClearDelay, Stagger, StaggerRate, TripCurrent, "
                          "TripPeriod FROM TempW2SHost WHERE SystemID = " + std::to_string(id);
  // Cancelled at once: the row holds the defaults all the same.
  EXPECT_FALSE(RunHost(id, [](ui::Dialog& d) {
    EXPECT_EQ(d.GetClientRect().Width(), 720);
    EXPECT_TRUE(d.Item(kTwGroup).IsVisible());
    // A stored Stagger of 1 shows "No", and the rate list is enabled only for "Yes".
    EXPECT_EQ(Selected(d, kTwStagger), "No");
    EXPECT_FALSE(d.Item(kTwRate).IsEnabled());
    EXPECT_FALSE(d.Item(kHcOk).IsEnabled());
    testsupport::CheckReadableScreenshot(d, "HostConfigDlg_TwoWire");
    ui::user::Click(d, kHcCancel);
  }));
  // In query order the row holds MaxRTUID 128, CommSlots 64, CommBitWidth 82, ClearDelay 2,
  // Stagger 1, StaggerRate 4, TripCurrent 500 and TripPeriod 240. These defaults were written on
  // opening and kept through the Cancel.
  EXPECT_EQ(QueryRows(db_.User(), row), Strings{"128|64|82|2|1|4|500|240"});

  // Stagger 0 shows "Yes". TripCurrent 600 is outside the catalogue list and shows the default
  // "500". MaxRTUID 100 is shown as stored.
  db_.Exec("UPDATE TempW2SHost SET Stagger = 0, TripCurrent = 600, MaxRTUID = 100 WHERE SystemID = " + std::to_string(id));
  // Answers to the two Restore questions, in click order.
  boxes_.answers = {ui::IDNO, ui::IDYES};
  EXPECT_TRUE(RunHost(id, [&](ui::Dialog& d) {
    EXPECT_EQ(Selected(d, kTwStagger), "Yes");
    EXPECT_TRUE(d.Item(kTwRate).IsEnabled());
    EXPECT_EQ(Selected(d, kTwTripCurrent), "500");
    EXPECT_EQ(Selected(d, kTwMaxRtu), "100");
    EXPECT_TRUE(ui::user::Click(d, kTwRestore));  // No: nothing restored
    EXPECT_EQ(Selected(d, kTwMaxRtu), "100");
    // After No, OK stays disabled because no list changed.
    EXPECT_FALSE(d.Item(kHcOk).IsEnabled());
    EXPECT_TRUE(ui::user::Click(d, kTwRestore));  // Yes
    EXPECT_EQ(Selected(d, kTwMaxRtu), "128");
    EXPECT_EQ(Selected(d, kTwStagger), "No");
    EXPECT_FALSE(d.Item(kTwRate).IsEnabled());
    EXPECT_TRUE(d.Item(kHcOk).IsEnabled());
    // Only OK writes them.
    EXPECT_EQ(QueryRows(db_.User(), row), Strings{"100|64|82|2|0|4|600|240"});
    EXPECT_TRUE(ui::user::Click(d, kHcOk));
  }));
  ASSERT_EQ(boxes_.boxes.size(), 2u);
  EXPECT_EQ(boxes_.boxes[0].text, "Are you sure to restore all settings to default value?");
  EXPECT_EQ(boxes_.boxes[0].caption, "Restore");
  EXPECT_EQ(boxes_.boxes[0].style & platform::kMbButtonMask, platform::kMbYesNo);
  // The Yes/No question defaults to its second button, No.
  EXPECT_NE(boxes_.boxes[0].style & platform::kMbDefButton2, 0u);
  // OK wrote the restored defaults, with Stagger back to 1 and TripCurrent back to 500.
  EXPECT_EQ(QueryRows(db_.User(), row), Strings{"128|64|82|2|1|4|500|240"});
}

TEST_F(SettingsDialogs, AliasModesShowTheirAddressesAndOnlyOkChooses) {
  auto texts = [](ui::Dialog& d) {
    std::string all;
    for (int id : kAliasBlockTexts) all += d.GetItemText(id) + " ";
    return all;
  };
  // Both -1 and 0 open on position 1, "Bytes in Bits" (InitialAliasPosition maps both there), and
  // OK returns that row's mode, 2.
  for (int mode : {-1, 0}) {
    script_.ExpectDialog("MODBUS Aliases", [&](ui::Dialog& d) {
      EXPECT_EQ(Selected(d, kAliasModeList), "Bytes in Bits");
      EXPECT_EQ(texts(d), "00001 10001 00001 10001 40001 30001 ");
      ui::user::Click(d, ui::IDOK);
    });
    EXPECT_EQ(ChooseAliasMode(db_.Catalogue(), mode), 2);
  }
  script_.ExpectDialog("MODBUS Aliases", [&](ui::Dialog& d) {
    // Mode 1 opens on its own addresses, and choosing another mode in the list updates the six
    // texts at once.
    EXPECT_EQ(texts(d), "40001 40161 40001 40161 40001 40743 ");
    EXPECT_TRUE(ui::user::ChooseItemText(d, kAliasModeList, "Bits in Words"));
    EXPECT_EQ(texts(d), "40001 30001 40001 30001 40001 30001 ");
    testsupport::CheckReadableScreenshot(d, "ModbusAliasesDlg");
    ui::user::Click(d, ui::IDCANCEL);
  });
  // Cancel returns the mode passed in, 1, not the "Bits in Words" chosen in the list.
  EXPECT_EQ(ChooseAliasMode(db_.Catalogue(), 1), 1);
}

TEST_F(SettingsDialogs, ACardChosenForAnEmptySlotIsAddedByOk) {
  script_.ExpectDialog("Config Elgal Cards", [this](ui::Dialog& d) {
    ui::ReportCtrl list = d.Report(kElgalSlotList);
    // Eight slot rows; row 2 is the slot "Card 3", still empty.
    ASSERT_EQ(list.GetItemCount(), 8);
    // A grid of two halves of the list's client width.
    EXPECT_TRUE(list.HasGridLines());
    EXPECT_EQ(list.GetColumnWidth(0) + list.GetColumnWidth(1), list.ClientWidth());
    // An odd client width splits unevenly: 301 pixels become 150 and 151, a difference of 1.
    EXPECT_LE(std::abs(list.GetColumnWidth(0) - list.GetColumnWidth(1)), 1);
    EXPECT_EQ(list.GetItemText(2, 0), "Card 3");
    EXPECT_EQ(list.GetItemText(2, 1), "");
    EXPECT_FALSE(d.Item(kElgalOk).IsEnabled());
    // Registered inside the outer action, before the double-click that opens the prompt; the
    // prompt takes the slot's name as its caption.
    script_.ExpectDialog("Card 3", [](ui::Dialog& prompt) {
      EXPECT_EQ(prompt.GetItemText(dialogs::kPromptText), "Please select the card:");
      EXPECT_TRUE(ui::user::ChooseItemText(prompt, dialogs::kPromptChoices, "Digital"));
      ui::user::Click(prompt, ui::IDOK);
    });
    EXPECT_TRUE(ui::user::DoubleClickRow(d, kElgalSlotList, 2));
    // The choice shows in the list at once and enables OK; only OK writes it.
    EXPECT_EQ(list.GetItemText(2, 1), "Digital");
    testsupport::CheckReadableScreenshot(d, "ElgalCardsDlg");
    EXPECT_TRUE(ui::user::Click(d, kElgalOk));
  });
  EXPECT_TRUE(EditElgalCardSlots(db_.User(), db_.Catalogue(), userdb::kModbusDefault));
  // A single row for SystemID 1 shows that OK added slot 3 and nothing for the other seven slots.
  EXPECT_EQ(QueryRows(db_.User(), "SELECT Slot, CardID, CardType FROM TempELGALCards WHERE SystemID = 1"),
            Strings{"3|5|Digital"});
}

TEST_F(SettingsDialogs, NoToTheMappedCardQuestionChangesNothing) {
  // A mapping on the Elgal system's first card makes any change to that card's type ask first.
  db_.AddElgalMapping(db_.ParamId(userdb::kElgal, "DI", "value"), 1, "DI", 1, 1);
  const Strings before = Dump();
  boxes_.answers = {ui::IDNO};
  script_.ExpectDialog("Config Elgal Cards", [this](ui::Dialog& d) {
    script_.ExpectDialog("Card 1", [](ui::Dialog& prompt) {
      // The prompt opens on the card's current type.
      EXPECT_EQ(Selected(prompt, dialogs::kPromptChoices), "Digital");
      EXPECT_TRUE(ui::user::ChooseItemText(prompt, dialogs::kPromptChoices, "Analog"));
      ui::user::Click(prompt, ui::IDOK);
    });
    EXPECT_TRUE(ui::user::DoubleClickRow(d, kElgalSlotList, 0));
    // After No, the slot keeps "Digital" and OK stays disabled.
    EXPECT_EQ(d.Report(kElgalSlotList).GetItemText(0, 1), "Digital");
    EXPECT_FALSE(d.Item(kElgalOk).IsEnabled());
    ui::user::Click(d, ui::IDCANCEL);
  });
  // Returns false after Cancel. The dump comparison shows the declined change left cards and
  // mapping as they were.
  EXPECT_FALSE(EditElgalCardSlots(db_.User(), db_.Catalogue(), userdb::kElgal));
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].caption, "Change Card Type");
  EXPECT_EQ(boxes_.boxes[0].text, "This card has been mapped, all mapped info will be lost if the card type been "
                                  "changed. \r\nDo you really want to change the card?");
  EXPECT_EQ(boxes_.boxes[0].style & platform::kMbIconMask, platform::kMbIconWarning);
  EXPECT_EQ(Dump(), before);
}

}  // namespace
