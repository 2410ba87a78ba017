// The IO Configuration and IO Parameter dialogs offscreen, on a real
// working copy.
#include <gtest/gtest.h>

#include "ioconfig/params/io/io_configuration_dlg.h"
#include "ioconfig/params/io/io_parameter_dlg.h"
#include "ioconfig/params/templates/template_writes.h"
#include "tests/ioconfig/params/serial_card_fixture.h"
#include "tests/support/ui/scripted_ui.h"
#include "tests/support/userdb/query.h"
#include "ui/user_input.h"

using namespace ioconfig;
using Strings = std::vector<std::string>;

namespace {

// Drives both dialogs offscreen over the serial card's working copy; each test scripts the dialogs
// and message boxes in the order they open.
class IoDialogsTest : public paramstest::SerialCardTest {
protected:
  void SetUp() override {
    SerialCardTest::SetUp();
    // Three DIs beside the block read already at I/O number 1 on card_, giving the combo the four
    // numbers checked in the first test.
    for (int n : {2, 10, 11}) db_.AddIo(card_, n, "DI", "0");
  }
  void Fill(IoConfigurationDlg& dlg, int ioId) {
    // An ioId of 0 opens on the card with no I/O chosen; a real id opens on that I/O with its rows
    // loaded.
    dlg.catalogue = db_.Catalogue();
    dlg.user = db_.User();
    dlg.unitId = unit_;
    dlg.cardId = card_;
    dlg.ioId = ioId;
  }
  // The parameter dialog on the block read, titled as the configuration
  // dialog titles it.
  void Fill(IoParameterDlg& dlg, const char* paramText) {
    dlg.user = db_.User();
    dlg.catalogue = db_.Catalogue();
    dlg.ioId = blockRead_;
    dlg.paramText = paramText;
  }
  static Strings ComboItems(ui::Dialog& d, int id) {
    Strings items;
    for (int i = 0; i < d.Combo(id).GetCount(); ++i) items.push_back(d.Combo(id).GetItemText(i));
    return items;
  }
  // Finds a row by its first column; a missing name records a failure and falls back to row 0 so
  // the test runs on.
  static int RowOf(ui::Dialog& d, const char* name) {
    ui::ReportCtrl list = d.Report(kIoConfigList);
    for (int i = 0; i < list.GetItemCount(); ++i) {
      if (list.GetItemText(i, 0) == name) return i;
    }
    ADD_FAILURE() << "no row " << name;
    return 0;
  }
  // Reads "Value|Description" of one block-read parameter, a NULL description showing as empty, so
  // a test can see whether an edit has reached the table yet.
  std::string Stored(const char* param) {
    return testsupport::QueryText(db_.User(), "SELECT Value || '|' || IFNULL(Description, '') FROM TempIOParams WHERE IOID = " +
                                                  std::to_string(blockRead_) + " AND ParamName = '" + param + "'");
  }
};

TEST_F(IoDialogsTest, OnACardTheNumbersAreOfferedAndNothingIsLoaded) {
  testsupport::ScriptedUi script;
  IoConfigurationDlg dlg;
  Fill(dlg, 0);
  script.ExpectDialog("IO Configuration", [&](ui::Dialog& d) {
    // The numbers are sorted as text, so 10 and 11 come before 2.
    EXPECT_EQ(ComboItems(d, kIoConfigIoNumber), (Strings{"1", "10", "11", "2"}));
    // Opened with ioId 0, no number is selected and the list stays empty until one is chosen.
    EXPECT_EQ(d.Combo(kIoConfigIoNumber).GetCurSel(), -1);
    EXPECT_EQ(d.Report(kIoConfigList).GetItemCount(), 0);
    EXPECT_EQ(d.GetItemText(kIoConfigCardInfo), "Config IOs on 771 card 2 ");
    EXPECT_EQ(d.Report(kIoConfigList).GetColumnHeading(4), "MODBUS");
    // Index 3 is "2", one of the DIs added in SetUp; choosing it loads that I/O's name and rows.
    ui::user::ChooseItem(d, kIoConfigIoNumber, 3);
    EXPECT_EQ(d.GetItemText(kIoConfigName), "DI");
    EXPECT_GT(d.Report(kIoConfigList).GetItemCount(), 0);
    EXPECT_FALSE(d.Item(kIoConfigOk).IsEnabled());
    ui::user::PressEscape(d);
  });
  dlg.DoModal();
  // Escape with nothing changed closes without the keep-changes question and reports no change.
  EXPECT_FALSE(dlg.ioChanged);
}

TEST_F(IoDialogsTest, EditingARowAndOkStoreTheIo) {
  testsupport::ScriptedUi script;
  IoConfigurationDlg dlg;
  Fill(dlg, blockRead_);
  const std::string esn = testsupport::QueryText(db_.User(), "SELECT ESN FROM TempBaseUnit WHERE UnitID = " +
                                                                 std::to_string(unit_));
  // Opened on an I/O, the title carries the unit's ESN and name.
  script.ExpectDialog("IO Configuration for Unit " + esn + " (Pump)", [&](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kIoConfigCardInfo), "Config IO 1 on 771 card 2");
    EXPECT_FALSE(d.Item(kTemplateLink).IsEnabled());
    EXPECT_TRUE(d.Item(kTemplateApplyManage).IsEnabled());
    EXPECT_FALSE(d.Item(kTemplateSave).IsEnabled());
    testsupport::CheckReadableScreenshot(d, "IoConfigurationDlg");
    // The double-click opens the IO Parameter dialog, handled by the next ExpectDialog, and
    // returns after it closes, so the checks below see the edited row.
    ui::user::DoubleClickRow(d, kIoConfigList, RowOf(d, "hold"));
    // Edited values no longer match any template: they may be saved as one.
    EXPECT_TRUE(d.Item(kTemplateSave).IsEnabled());
    EXPECT_FALSE(d.Item(kTemplateApplyManage).IsEnabled());
    EXPECT_EQ(d.Report(kIoConfigList).GetItemText(RowOf(d, "hold"), kColValue), "7");
    EXPECT_EQ(d.Report(kIoConfigList).GetItemText(RowOf(d, "hold"), kColDescription), "Pump's hold");
    EXPECT_TRUE(d.Item(kIoConfigOk).IsEnabled());
    EXPECT_EQ(Stored("hold"), "0|") << "nothing is written before OK";
    ui::user::Click(d, kIoConfigOk);
  });
  script.ExpectDialog("IO Parameter: hold", [&](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kParamName), "Parameter: hold");
    EXPECT_EQ(d.GetItemText(kParamCardNumber), "Card number: 2");
    EXPECT_FALSE(d.Item(kParamOk).IsEnabled());
    testsupport::CheckReadableScreenshot(d, "IoParameterDlg");
    // 256 is outside 0 to 255: OK raises the range box expected below, keeps the dialog open and
    // turns itself disabled.
    ui::user::TypeText(d, kParamValue, "256");
    ui::user::Click(d, kParamOk);
    EXPECT_TRUE(d.HasWindow()) << "refused";
    EXPECT_FALSE(d.Item(kParamOk).IsEnabled());
    ui::user::TypeText(d, kParamValue, "7");
    ui::user::TypeText(d, kParamDescription, "Pump's hold");
    // Enter in the value edit validates and accepts.
    d.Item(kParamValue).SetFocus();
    ui::user::PressKey(d, kParamValue, ui::VK_RETURN);
  });
  script.ExpectBox("Value out of range (from 0 to 255).", ui::IDOK);
  dlg.DoModal();
  // OK on the configuration dialog writes the edited row, which Stored now sees.
  EXPECT_TRUE(dlg.ioChanged);
  EXPECT_EQ(Stored("hold"), "7|Pump's hold");
}

TEST_F(IoDialogsTest, AFunctionEditIsSavedAndTheListReloadedAtOnce) {
  testsupport::ScriptedUi script;
  IoConfigurationDlg dlg;
  Fill(dlg, blockRead_);
  script.ExpectDialog("IO Configuration", [&](ui::Dialog& d) {
    // Selecting the row and pressing Space opens the same parameter dialog as a double-click.
    d.Report(kIoConfigList).SetSelected(RowOf(d, "function"), true);
    ui::user::PressKey(d, kIoConfigList, ui::VK_SPACE);
    // Unlike the hold edit, a function edit reaches TempIOParams as soon as the parameter dialog
    // closes, and the list shows the new value.
    EXPECT_EQ(Stored("function"), "4|") << "stored before OK";
    EXPECT_EQ(d.Report(kIoConfigList).GetItemText(RowOf(d, "function"), kColValue), "4");
    ui::user::PressEscape(d);  // the immediate save left nothing to ask about
  });
  script.ExpectDialog("IO Parameter: function", [&](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kParamValue), "3");
    ui::user::TypeText(d, kParamValue, "4");
    ui::user::Click(d, kParamOk);
  });
  // Answering No here does not undo the function value already written.
  script.ExpectBox("IO parameters changed, do you want to keep those changes?", ui::IDNO);
  dlg.DoModal();
  EXPECT_TRUE(dlg.ioChanged) << "the immediate save is reported even after No";
}

TEST_F(IoDialogsTest, OkWritesTheLinkAgain) {
  const int systemId = static_cast<int>(testsupport::QueryInt(
      db_.User(), "SELECT SystemID FROM TempBaseUnit WHERE UnitID = " + std::to_string(unit_)));
  int templateId = 0;
  // CreateTemplate returns 0 on success and puts the new template's id in templateId.
  ASSERT_EQ(CreateTemplate(db_.User(), {systemId, "Pump set", "", "SER_ARRAY", "BLOCK_READ", "771"}, blockRead_, {},
                           &templateId),
            0);
  // A linked I/O keeps its link through an edit and OK; a link to a template
  // that is gone reads as none and OK clears it.
  const std::vector<std::pair<int, std::string>> cases = {{templateId, "edited|" + std::to_string(templateId)},
                                                          {templateId + 7, "edited|NULL"}};
  // Each case sets the link directly in TempIOs, then runs a fresh script and dialog, so no
  // expectation carries over from the previous pass.
  for (const auto& [link, stored] : cases) {
    db_.Exec("UPDATE TempIOs SET TemplateID = " + std::to_string(link) + " WHERE IOID = " + std::to_string(blockRead_));
    testsupport::ScriptedUi script;
    IoConfigurationDlg dlg;
    Fill(dlg, blockRead_);
    script.ExpectDialog("IO Configuration", [&](ui::Dialog& d) {
      ui::user::TypeText(d, kIoConfigDescription, "edited");
      ui::user::Click(d, kIoConfigOk);
    });
    dlg.DoModal();
    EXPECT_TRUE(dlg.ioChanged);
    // The description proves OK wrote the I/O; the link column shows whether the link was written
    // again or cleared.
    EXPECT_EQ(testsupport::QueryText(db_.User(), "SELECT Description || '|' || IFNULL(TemplateID, 'NULL') FROM TempIOs "
                                                 "WHERE IOID = " + std::to_string(blockRead_)),
              stored);
  }
}

TEST_F(IoDialogsTest, KeepChangesQuestionOnCancelAndOnAnotherIo) {
  testsupport::ScriptedUi script;
  IoConfigurationDlg dlg;
  Fill(dlg, 0);
  script.ExpectDialog("IO Configuration", [&](ui::Dialog& d) {
    ui::user::ChooseItem(d, kIoConfigIoNumber, 0);  // "1"
    ui::user::TypeText(d, kIoConfigDescription, "changed");
    ui::user::ChooseItem(d, kIoConfigIoNumber, 3);  // "2": Cancel keeps "1"
    EXPECT_EQ(d.Combo(kIoConfigIoNumber).GetCurSel(), 0);
    ui::user::PressEscape(d);                       // Cancel: stays open
    EXPECT_TRUE(d.HasWindow());
    ui::user::PressEscape(d);                       // No: closes, nothing stored
  });
  // The three answers go to the questions in the order the handler raises them: the number change,
  // the first Escape, the second Escape.
  script.ExpectBox("IO parameters changed, do you want to keep those changes?", ui::IDCANCEL);
  script.ExpectBox("IO parameters changed, do you want to keep those changes?", ui::IDCANCEL);
  script.ExpectBox("IO parameters changed, do you want to keep those changes?", ui::IDNO);
  dlg.DoModal();
  EXPECT_FALSE(dlg.ioChanged);
  EXPECT_EQ(testsupport::QueryText(db_.User(), "SELECT Description FROM TempIOs WHERE IOID = " + std::to_string(blockRead_)),
            "");
}

TEST_F(IoDialogsTest, SizeRefusedByOkIsRolledBackAndReported) {
  testsupport::ScriptedUi script;
  IoConfigurationDlg dlg;
  Fill(dlg, blockRead_);
  // The parameter dialog lets 31 through; the save run by OK is what refuses it.
  script.ExpectDialog("IO Configuration", [&](ui::Dialog& d) { ui::user::DoubleClickRow(d, kIoConfigList, RowOf(d, "size")); ui::user::Click(d, kIoConfigOk); });
  script.ExpectDialog("IO Parameter: size", [&](ui::Dialog& d) {
    ui::user::TypeText(d, kParamValue, "31");
    ui::user::Click(d, kParamOk);
  });
  script.ExpectBox("Size of memory block is too big!", ui::IDOK);
  script.ExpectBox("Error 1 ", ui::IDOK);
  dlg.DoModal();
  // The refused save rolls back, so size keeps its stored 1 and no change is reported.
  EXPECT_FALSE(dlg.ioChanged);
  EXPECT_EQ(Stored("size"), "1|");
}

TEST_F(IoDialogsTest, StorageInRamLeavesOnlyTheDescription) {
  testsupport::ScriptedUi script;
  IoParameterDlg dlg;
  Fill(dlg, "Parameter: value");
  // Bus and current address fill the map address field, which is shown but not editable here.
  dlg.busType = "MODBUS";
  dlg.currentAddress = "40010";
  script.ExpectDialog("IO Parameter: value", [&](ui::Dialog& d) {
    // Value, target and map address are all disabled; only the description can change.
    EXPECT_FALSE(d.Item(kParamValue).IsEnabled());
    EXPECT_FALSE(d.Item(kParamTarget).IsEnabled());
    EXPECT_EQ(d.GetItemText(kParamMapAddress), "40010");
    EXPECT_FALSE(d.Item(kParamMapAddress).IsEnabled());
    ui::user::TypeText(d, kParamDescription, "read");
    EXPECT_TRUE(d.Item(kParamOk).IsEnabled());
    d.Item(kParamDescription).SetFocus();
    // Enter in the description closes the dialog with OK as well, leaving the value and address as
    // they were given.
    ui::user::PressKey(d, kParamDescription, ui::VK_RETURN);
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_TRUE(dlg.accepted) << "Enter in the description accepts";
  EXPECT_EQ(dlg.description, "read");
  EXPECT_EQ(dlg.mapAddress, "40010");
}

TEST_F(IoDialogsTest, RawAndRealValuesFollowEachOther) {
  // An analog input's calibration, its port configuration in `rows`.
  const auto fillCalibration = [this](IoParameterDlg& dlg, std::vector<ParamRow>& rows) {
    Fill(dlg, "Parameter: cal_hi_raw");
    dlg.paramRows = &rows;
    dlg.ioTypeText = "IO type: Analog Input";
  };
  struct Case {
    const char* portConfig;
    const char* raw;
    const char* real;
  };
  // The port configuration changes how a raw text converts: 4095 shows 29.99 on the current loop,
  // 2048 shows 0.300 on the volt range.
  for (const Case& c : {Case{"4-20mA Current Loop", "4095", "29.99"}, Case{"0.6V max", "2048", "0.300"}}) {
    testsupport::ScriptedUi script;
    std::vector<ParamRow> rows{{"port_cfg", c.portConfig, "", "", "", false}};
    IoParameterDlg dlg;
    fillCalibration(dlg, rows);
    dlg.value = c.raw;
    script.ExpectDialog("IO Parameter: cal_hi_raw", [&](ui::Dialog& d) {
      EXPECT_TRUE(d.Item(kParamReal).IsVisible());
      EXPECT_EQ(d.GetItemText(kParamReal), c.real) << "converted on opening";
      // The unit label follows the port configuration: mA when its text names mA, V otherwise.
      EXPECT_EQ(d.GetItemText(kParamUnitLabel), std::string(c.portConfig).find("mA") != std::string::npos ? "mA" : "V");
      // Clearing the raw value clears the real value rather than converting an empty text.
      ui::user::TypeText(d, kParamValue, "");
      EXPECT_EQ(d.GetItemText(kParamReal), "");
      ui::user::PressEscape(d);
    });
    dlg.DoModal();
    EXPECT_FALSE(dlg.accepted);
  }
  testsupport::ScriptedUi script;
  std::vector<ParamRow> rows{{"port_cfg", "4-20mA Current Loop", "", "", "", false}};
  IoParameterDlg dlg;
  fillCalibration(dlg, rows);
  script.ExpectDialog("IO Parameter: cal_hi_raw", [&](ui::Dialog& d) {
    // Typing a real value sets the raw one: 30 gives 4095, the top raw value accepted.
    ui::user::TypeText(d, kParamReal, "30");
    EXPECT_EQ(d.GetItemText(kParamValue), "4095");
    // 30.01 is beyond the real range: it raises the first box below and the raw text is left
    // alone.
    ui::user::TypeText(d, kParamReal, "30.01");
    EXPECT_EQ(d.GetItemText(kParamValue), "4095") << "refused: unchanged";
    // 4096 and "12x" raise the raw-range and integer boxes, in the order they are expected after
    // the handler.
    ui::user::TypeText(d, kParamValue, "4096");
    ui::user::TypeText(d, kParamValue, "12x");
    ui::user::TypeText(d, kParamValue, "2048");
    EXPECT_EQ(d.GetItemText(kParamReal), "15.00");
    ui::user::Click(d, kParamOk);
  });
  script.ExpectBox("Real value out of range!", ui::IDOK);
  script.ExpectBox("Raw value out of range!", ui::IDOK);
  script.ExpectBox("Raw value must be integer numeric!", ui::IDOK);
  // The refused inputs did not close the dialog; OK accepts the last valid raw value, 2048.
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_TRUE(dlg.accepted);
  EXPECT_EQ(dlg.value, "2048");
}

}  // namespace
