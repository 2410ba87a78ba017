// The Merge command of the systems list on real widgets and a real user
// database: which systems it takes or refuses, dialog 167, job 106, the
// result dialog and its report.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "dialogs/import_result_dlg.h"
#include "ioconfig/editor/io_config_dlg.h"
#include "ioconfig/editor/io_config_ids.h"
#include "ioconfig/editor/merge_command.h"
#include "ioconfig/editor/merge_dlg.h"
#include "platform/files.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/ioconfig/editor/systems_list_rows.h"
#include "tests/ioconfig/editor/tool_opening.h"
#include "tests/support/ui/scripted_ui.h"
#include "tests/support/userdb/query.h"
#include "ui/user_input.h"

namespace {

using namespace ioconfig;
using editortest::RowOf;
using testsupport::QueryText;

class MergeCommand : public ::testing::Test {
protected:
  void SetUp() override {
    folder_.Build({editortest::Radio("Zeta", "MODBUS", 2), editortest::Radio("Plant", "IVC MUX", 1),
                   editortest::Radio("Yard", "MODBUS", 1)});
  }
  editortest::ProgramFolder folder_;
  testsupport::ScriptedUi script_;
  std::shared_ptr<editortest::CallLog> calls_ = std::make_shared<editortest::CallLog>();
};

TEST_F(MergeCommand, ChoosesTheReferenceOrRefuses) {
  sqlite3* db = folder_.User();
  EXPECT_EQ(ChooseMergeSystems(db, {"Zeta", "Plant", "Yard"}).refusal, "Cannot perform merge on 3 systems");
  EXPECT_EQ(ChooseMergeSystems(db, {"Zeta"}).refusal, "Cannot perform merge on 1 systems");
  MergeChoice both = ChooseMergeSystems(db, {"Zeta", "Yard"});
  EXPECT_EQ(both.refusal, "");
  EXPECT_EQ(both.reference, "Zeta");
  EXPECT_TRUE(both.swapAllowed);
  // A partly defined unit makes its system the reference; in both, a refusal.
  sqlite3_exec(db, "UPDATE TempBaseUnit SET FirmwareName = NULL WHERE UnitID = (SELECT MAX(UnitID) FROM TempBaseUnit "
                   "WHERE SystemID = (SELECT SystemID FROM TempSystems WHERE SystemName = 'Yard'))",
               nullptr, nullptr, nullptr);
  both = ChooseMergeSystems(db, {"Zeta", "Yard"});
  EXPECT_EQ(both.reference, "Yard");
  EXPECT_FALSE(both.swapAllowed);
  sqlite3_exec(db, "UPDATE TempBaseUnit SET FirmwareName = NULL WHERE UnitID = (SELECT MAX(UnitID) FROM TempBaseUnit "
                   "WHERE SystemID = (SELECT SystemID FROM TempSystems WHERE SystemName = 'Zeta'))",
               nullptr, nullptr, nullptr);
  EXPECT_EQ(ChooseMergeSystems(db, {"Zeta", "Yard"}).refusal,
            "Incompatible Systems cannot be merged!\nBoth systems have partly defined units");
}

TEST(ImportResult, CaptionsAndMessages) {
  EXPECT_EQ(dialogs::ImportResultCaption(10), "Merge Systems");
  EXPECT_EQ(dialogs::ImportResultMessage(10, ""), "Successfully merged two systems");
  EXPECT_EQ(dialogs::ImportResultCaption(3), "Import v3 System");
  EXPECT_EQ(dialogs::ImportResultMessage(3, "Hill"), "Corvane has successfully imported v3 system:\nHill");
}

// A user selects two systems, presses Merge, swaps twice, merges, and views the report.
TEST_F(MergeCommand, MergeFromTheSystemsListToTheReport) {
  folder_.CloseUser();
  IoConfigDlg dlg;
  std::string reportShown;
  editortest::ScriptToolOpening(dlg, calls_, script_, [&](ui::Dialog& d) {
    EXPECT_TRUE(d.Item(kMergeButton).IsVisible());
    // One row: refused.
    ASSERT_TRUE(ui::user::ClickRow(d, kSystemsList, RowOf(dlg, "Zeta")));
    script_.ExpectBox("Invalid", ui::IDOK);
    dlg.OnMerge();

    ASSERT_TRUE(ui::user::ClickRow(d, kSystemsList, RowOf(dlg, "Zeta")));
    EXPECT_FALSE(d.Item(kMergeButton).IsEnabled());
    // The second row joins the selection as a ctrl-click would; the input
    // helpers have no ctrl-click, so the list's handler is not run and the
    // button is enabled as it would enable it for two rows.
    d.Report(kSystemsList).SetSelected(RowOf(dlg, "Yard"), true);
    d.Item(kMergeButton).Enable(true);
    script_.ExpectDialog("Merge", [&](ui::Dialog& m) {
      EXPECT_EQ(m.GetItemText(kMergeReference), "Zeta");
      EXPECT_TRUE(m.Item(kMergeSwap).IsEnabled());
      ASSERT_TRUE(ui::user::Click(m, kMergeSwap));
      EXPECT_EQ(m.GetItemText(kMergeReference), "Yard");
      ASSERT_TRUE(ui::user::Click(m, kMergeSwap));
      EXPECT_EQ(m.GetItemText(kMergeReference), "Zeta");
      testsupport::CheckReadableScreenshot(m, "MergeDialog");
      ASSERT_TRUE(ui::user::Click(m, ui::IDOK));
    });
    script_.ExpectDialog("Merging two systems", [](ui::Dialog&) {});
    script_.ExpectDialog("Merge Systems", [&](ui::Dialog& r) {
      EXPECT_EQ(r.GetItemText(dialogs::kImportResultMessage), "Successfully merged two systems");
      testsupport::CheckReadableScreenshot(r, "MergeResultDialog");
      ASSERT_TRUE(ui::user::Click(r, dialogs::kImportResultViewReport));
    });
    ASSERT_TRUE(ui::user::Click(d, kMergeButton));
    reportShown = dlg.LastMerge().reportPath;
    EXPECT_EQ(dlg.LastMerge().name, "Zeta_Merged_1");
    EXPECT_FALSE(d.Item(kMergeButton).IsEnabled());
    ui::ReportCtrl list = d.Report(kSystemsList);
    ASSERT_EQ(list.GetSelectedRows().size(), 1u);
    EXPECT_EQ(list.GetItemText(list.GetSelectedRows()[0], 1), "Zeta_Merged_1");
    d.EndDialog(ui::IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_FALSE(reportShown.empty());
  EXPECT_TRUE(platform::FileExists(reportShown));
  bool opened = false;
  for (const std::string& line : script_.Transcript()) opened |= line == "open [" + reportShown + "]";
  EXPECT_TRUE(opened);
  EXPECT_EQ(script_.UnexpectedCount(), 0);
}

}  // namespace
