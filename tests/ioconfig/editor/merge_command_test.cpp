// The Merge command of the systems list on real widgets and a real user
// database: which systems it takes or refuses, dialog 167, job 106, the
// result dialog and its report.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "dialogs/import_result_dlg.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/transfer/merge_command.h"
#include "ioconfig/editor/transfer/merge_dlg.h"
#include "ioconfig/jobs/merge_text.h"
#include "platform/files.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/ioconfig/editor/launched_tool.h"
#include "tests/ioconfig/editor/systems_list_rows.h"
#include "tests/ioconfig/editor/tool_opening.h"
#include "tests/ioconfig/editor/tool_session.h"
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
                   editortest::Radio("Yard", "MODBUS", 1), editortest::Radio("Quay", "IVC MUX", 1)});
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

// Mapped parameters decide the reference before partly defined units do;
// an IVC system's two fixed mappings do not count when both are mapped.
TEST_F(MergeCommand, MappedSystemsChooseTheReferenceOrRefuse) {
  sqlite3* db = folder_.User();
  const auto map = [db](const char* system, int count) {
    const std::string table = std::string(system) == "Zeta" || std::string(system) == "Yard" ? "TempMODBUSMap"
                                                                                              : "TempIVC_MUXMap";
    const std::string sql = "INSERT INTO " + table + " (IOParamID, Access, ADDR) SELECT p.IOParamID, p.Access, "
                            "40001 FROM TempIOParams p JOIN TempIOs i ON i.IOID = p.IOID JOIN TempBaseUnit u ON "
                            "u.UnitID = i.UnitID JOIN TempSystems s ON s.SystemID = u.SystemID WHERE s.SystemName = '" +
                            system + "' ORDER BY p.IOParamID LIMIT " + std::to_string(count);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  };
  const struct Case {
    std::vector<std::pair<const char*, int>> maps;
    std::vector<CString> selected;
    const char* refusal;
    const char* reference;
    bool swap;
  } cases[] = {
      {{{"Plant", 2}, {"Quay", 2}}, {"Plant", "Quay"}, "", "Plant", true},
      {{{"Plant", 3}, {"Quay", 2}}, {"Plant", "Quay"}, "", "Plant", false},
      {{{"Plant", 3}, {"Zeta", 1}}, {"Plant", "Zeta"}, "Incompatible Systems cannot be merged!\nBoth systems have mappings",
       "", false},
      {{{"Zeta", 1}}, {"Yard", "Zeta"}, "", "Zeta", false},
      {{{"Zeta", 1}}, {"Zeta", "Yard"}, "", "Zeta", false},
  };
  for (const Case& c : cases) {
    sqlite3_exec(db, "DELETE FROM TempMODBUSMap; DELETE FROM TempIVC_MUXMap", nullptr, nullptr, nullptr);
    for (const auto& [system, count] : c.maps) map(system, count);
    const MergeChoice choice = ChooseMergeSystems(db, c.selected);
    const std::string what = c.selected[0].str() + "+" + c.selected[1].str();
    EXPECT_EQ(choice.refusal, c.refusal) << what;
    EXPECT_EQ(choice.reference, c.reference) << what;
    EXPECT_EQ(choice.swapAllowed, c.swap) << what;
  }
}

// Swap exchanges the names and shows the new reference's bus type; the two
// check boxes give the options bits.
TEST(MergeDialog, SwapShowsTheOtherBusAndTheBoxesGiveTheOptions) {
  const struct {
    bool add, honour;
    unsigned options;
  } boxes[] = {{false, false, 2}, {false, true, 4}, {true, false, 11}, {true, true, 5}};
  for (const auto& b : boxes) {
    MergeDlg dlg;
    dlg.referenceName = "Plant";
    dlg.subsidiaryName = "Zeta";
    dlg.referenceBusType = "IVC MUX";
    dlg.subsidiaryBusType = "MODBUS";
    dlg.swapAllowed = true;
    testsupport::ScriptedUi script;
    script.ExpectDialog("Merge", [&](ui::Dialog& m) {
      EXPECT_EQ(m.GetItemText(kMergeBusType), "IVC MUX");
      ASSERT_TRUE(ui::user::Click(m, kMergeSwap));
      EXPECT_EQ(m.GetItemText(kMergeReference), "Zeta");
      EXPECT_EQ(m.GetItemText(kMergeSubsidiary), "Plant");
      EXPECT_EQ(m.GetItemText(kMergeBusType), "MODBUS");
      if (b.add) { ASSERT_TRUE(ui::user::Click(m, kMergeAddUnits)); }
      if (b.honour) { ASSERT_TRUE(ui::user::Click(m, kMergeHonourRouting)); }
      ASSERT_TRUE(ui::user::Click(m, ui::IDOK));
    });
    ASSERT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.referenceName, "Zeta");
    EXPECT_EQ(MergeOptionsFromChoices(dlg.addUnits, dlg.honourRouting), b.options);
    EXPECT_EQ(script.UnexpectedCount(), 0);
  }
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
    // A failed assertion leaves the body early; the window closes all the same.
    [&] {
      EXPECT_TRUE(d.Item(kMergeButton).IsVisible());
      // One row: refused.
      ASSERT_TRUE(ui::user::ClickRow(d, kSystemsList, RowOf(dlg, "Zeta")));
      script_.ExpectBox("Invalid", ui::IDOK);
      dlg.OnMerge();

      ASSERT_TRUE(ui::user::ClickRow(d, kSystemsList, RowOf(dlg, "Zeta")));
      EXPECT_FALSE(d.Item(kMergeButton).IsEnabled());
      // The list is sorted by name, so Yard's row comes before Zeta's: the
      // first selected row in list order is the reference, whichever was
      // clicked first.
      ASSERT_LT(RowOf(dlg, "Yard"), RowOf(dlg, "Zeta"));
      ASSERT_TRUE(ui::user::CtrlClickRow(d, kSystemsList, RowOf(dlg, "Yard")));
      EXPECT_TRUE(d.Item(kMergeButton).IsEnabled());
      script_.ExpectDialog("Merge", [&](ui::Dialog& m) {
        EXPECT_EQ(m.GetItemText(kMergeReference), "Yard");
        EXPECT_EQ(m.GetItemText(kMergeSubsidiary), "Zeta");
        EXPECT_TRUE(m.Item(kMergeSwap).IsEnabled());
        ASSERT_TRUE(ui::user::Click(m, kMergeSwap));
        EXPECT_EQ(m.GetItemText(kMergeReference), "Zeta");
        ASSERT_TRUE(ui::user::Click(m, kMergeSwap));
        EXPECT_EQ(m.GetItemText(kMergeReference), "Yard");
        ASSERT_TRUE(ui::user::Click(m, kMergeAddUnits));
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
      EXPECT_EQ(dlg.LastMerge().name, "Yard_Merged_1");
      EXPECT_FALSE(d.Item(kMergeButton).IsEnabled());
      // The list selects the merged system; with no system asked for at the
      // tool's opening, every listing also selects its first row.
      ui::ReportCtrl list = d.Report(kSystemsList);
      std::vector<std::string> selected;
      for (int row : list.GetSelectedRows()) selected.push_back(list.GetItemText(row, 1));
      EXPECT_EQ(selected, (std::vector<std::string>{"Plant", "Yard_Merged_1"}));
    }();
    d.EndDialog(ui::IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_FALSE(reportShown.empty());
  std::string report;
  ASSERT_TRUE(platform::ReadWholeFile(reportShown, report));
  EXPECT_NE(report.find("Options :  Add_Sub_Units, Use_Ref_Route, Route_Subs_Via_Base"), std::string::npos) << report;
  bool opened = false;
  for (const std::string& line : script_.Transcript()) opened |= line == "open [" + reportShown + "]";
  EXPECT_TRUE(opened);
  EXPECT_EQ(script_.UnexpectedCount(), 0);
}

// The route planner's word on a merged system reaches the user: the systems
// are merged from the launched tool's systems list, as a user merges them.
class MergeRouting : public ::testing::Test {
protected:
  // The first `depth` ordinary units of the saved system hang one below the
  // other, the first on the base.
  static void Chain(editortest::ProgramFolder& folder, const std::string& system, int depth) {
    sqlite3* db = folder.User();
    const std::string of = " FROM BaseUnit JOIN Systems USING (SystemID) WHERE SystemName = '" + system + "'";
    std::string parent = editortest::Column(db, "SELECT UnitID" + of + " AND IsBase = 1").at(0);
    const std::vector<std::string> units =
        editortest::Column(db, "SELECT UnitID" + of + " AND IsBase = 0 AND IsHost = 0 ORDER BY UnitID");
    ASSERT_GE(static_cast<int>(units.size()), depth);
    for (int i = 0; i < depth; ++i) {
      editortest::Exec(db, "UPDATE BaseUnit SET ParentID = " + parent + " WHERE UnitID = " + units[i]);
      parent = units[i];
    }
  }
  // Selects the two systems (the reference first in list order), merges
  // them with the subsidiary's units added, and answers what follows with
  // `expect`'s expectations; `check` looks at the window after the job.
  void Merge(editortest::ProgramFolder& folder, const std::string& reference, const std::string& subsidiary, const std::function<void()>& expect,
             const std::function<void(IoConfigDlg&)>& check) {
    folder.CloseUser();
    editortest::LaunchTool(script_, [&](IoConfigDlg& d) {
      ASSERT_TRUE(ui::user::ClickRow(d, kSystemsList, RowOf(d, reference)));
      ASSERT_TRUE(ui::user::CtrlClickRow(d, kSystemsList, RowOf(d, subsidiary)));
      script_.ExpectDialog("Merge", [&](ui::Dialog& m) {
        EXPECT_EQ(m.GetItemText(kMergeReference), reference);
        ASSERT_TRUE(ui::user::Click(m, kMergeAddUnits));
        ASSERT_TRUE(ui::user::Click(m, ui::IDOK));
      });
      script_.ExpectDialog("Merging two systems", [](ui::Dialog&) {});
      expect();
      ASSERT_TRUE(ui::user::Click(d, kMergeButton));
      check(d);
    });
  }
  static std::string MergedCount(IoConfigDlg& d) {
    return QueryText(d.Connections().CurrentUser(), "SELECT COUNT(*) FROM TempSystems WHERE SystemName LIKE '%Merged%'");
  }

  testsupport::ScriptedUi script_;
};

TEST_F(MergeRouting, AMergeThePlannerCannotRouteSaysWhy) {
  const struct Case {
    int referenceUnits, subsidiaryUnits;
    const char* caption;
    const char* text;
  } cases[] = {
      // A store-and-forward chain fifteen deep fits no cycle.
      {15, 2, "Merged System route structure needs to be changed!",
       "Merged System cannot be routed with the current structure!\n\nIn the Reference system you need to reduce "
       "the number\nof Store and Forward units or reduce the depth of the\nStore and Forward structure, or else "
       "remove units from\none or both systems, then try again."},
      // Together more than 254 radio units.
      {130, 130, "Too many units in the Merged System!",
       "Too many units in the Merged System!\n\nYou cannot have more than 254 radio units in the merged system.\n\n"
       "You need to delete some units from the two systems and try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    editortest::ProgramFolder folder;
    folder.Build({editortest::Radio("Creek", "MODBUS", 1), editortest::Radio("Deep", "MODBUS", c.referenceUnits),
                  editortest::Radio("Wide", "MODBUS", c.subsidiaryUnits)});
    Chain(folder, "Deep", 15);
    Merge(
        folder, "Deep", "Wide",
        [&] {
          script_.ExpectBox(c.text, ui::IDOK);
          script_.ExpectBox("Merge failed. No change committed in database", ui::IDOK);
        },
        [&](IoConfigDlg& d) {
          EXPECT_TRUE(script_.Transcribed(std::string("[") + c.caption + "]"));
          EXPECT_EQ(MergedCount(d), "0");
        });
  }
  EXPECT_EQ(script_.UnexpectedCount(), 0);
}

TEST_F(MergeRouting, AMergeThatRaisesTheCycleSaysSo) {
  // A chain of five under the base needs 40 slots, more than the 28 of 4 s.
  editortest::ProgramFolder folder;
  folder.Build({editortest::Radio("Creek", "MODBUS", 5), editortest::Radio("Yard", "MODBUS", 1)});
  Chain(folder, "Creek", 5);
  Merge(
      folder, "Creek", "Yard",
      [&] {
        script_.ExpectBox("Route cycle time was too small and has been increased.", ui::IDOK);
        script_.ExpectDialog("Merge Systems", [](ui::Dialog& r) { r.EndDialog(ui::IDOK); });
      },
      [&](IoConfigDlg& d) {
        EXPECT_TRUE(script_.Transcribed("[Route Cycle was too small]"));
        EXPECT_EQ(QueryText(d.Connections().CurrentUser(), "SELECT Cycle FROM TempRouteCycles JOIN TempSystems USING "
                                                            "(SystemID) WHERE SystemName = 'Creek_Merged_1'"),
                  "8");
      });
  EXPECT_EQ(script_.UnexpectedCount(), 0);
}

}  // namespace
