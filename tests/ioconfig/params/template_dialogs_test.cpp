// The template dialogs offscreen over a real working copy: the manager in
// both modes with Linked IOs, Rename and Delete; Save As; the import with its
// name conflicts and the parameter viewer; and "Select Bits".
#include <gtest/gtest.h>

#include "ioconfig/params/templates/template_commands.h"
#include "ioconfig/params/templates/template_import_dlg.h"
#include "ioconfig/params/templates/template_linked_ios_dlg.h"
#include "ioconfig/params/templates/template_manager_dlg.h"
#include "ioconfig/params/templates/template_name_conflict_dlg.h"
#include "ioconfig/params/templates/template_params_dlg.h"
#include "ioconfig/params/templates/template_rename_dlg.h"
#include "ioconfig/params/templates/template_save_as_dlg.h"
#include "ioconfig/params/templates/template_select_bits_dlg.h"
#include "tests/ioconfig/params/template_fixture.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/report_ctrl.h"
#include "ui/user_input.h"

using namespace ioconfig;
using namespace templatetest;
using Strings = std::vector<std::string>;

namespace {

// Reads one column top to bottom, so comparing with a list also checks row order.
Strings Column(ui::Dialog& d, int listId, int column) {
  Strings cells;
  ui::ReportCtrl list = d.Report(listId);
  for (int row = 0; row < list.GetItemCount(); ++row) cells.push_back(list.GetItemText(row, column));
  return cells;
}

// Collects the combo's texts in list order, so comparisons check the entries and their order.
Strings ComboItems(ui::Dialog& d, int id) {
  Strings items;
  for (int i = 0; i < d.Combo(id).GetCount(); ++i) items.push_back(d.Combo(id).GetItemText(i));
  return items;
}

// Gives the index of the first row whose cell in that column equals the name, or -1 when no row
// does.
int RowOf(ui::Dialog& d, int listId, const std::string& name, int column = 0) {
  const Strings cells = Column(d, listId, column);
  const auto at = std::find(cells.begin(), cells.end(), name);
  return at == cells.end() ? -1 : static_cast<int>(at - cells.begin());
}

// The name edit has the focus and its whole text is selected, so typing
// replaces the name.
void ExpectWholeTextSelected(ui::Dialog& d, int id) {
  EXPECT_EQ(d.GetFocusId(), id);
  EXPECT_EQ(d.Edit(id).GetSel(), (ui::EditSelection{0, static_cast<int>(d.GetItemText(id).size())}));
}

// Manager fills in the shared manager's system, database handle and mode before DoModal; tests
// that need a second dialog build their own.
class TemplateDialogs : public ::testing::Test {
protected:
  TemplateManagerDlg& Manager(bool manage) {
    manager_.systemId = kSystem;
    manager_.user = f_.User();
    manager_.manageMode = manage;
    return manager_;
  }
  TemplateFixture f_;
  testsupport::ScriptedUi script_;
  TemplateManagerDlg manager_;
};

// In manage mode Cancel is hidden, so OK is the way out. With no row selected, Rename, Delete and
// View Linked are all disabled.
TEST_F(TemplateDialogs, ManagerOnASystemWithoutTemplates) {
  script_.ExpectDialog("Manage Templates", [](ui::Dialog& d) {
    EXPECT_EQ(ComboItems(d, kManagerKindCombo), Strings{"All types"});
    EXPECT_EQ(d.Combo(kManagerKindCombo).GetCurSel(), 0);
    EXPECT_EQ(d.Report(kManagerList).GetItemCount(), 0);
    EXPECT_EQ(d.Report(kManagerList).GetColumnHeading(2), "Linked IOs");
    EXPECT_FALSE(d.Item(kManagerRename).IsEnabled());
    EXPECT_FALSE(d.Item(kManagerDelete).IsEnabled());
    EXPECT_FALSE(d.Item(kManagerViewLinked).IsEnabled());
    EXPECT_TRUE(d.Item(ui::IDOK).IsEnabled());
    EXPECT_FALSE(d.Item(ui::IDCANCEL).IsVisible());
    ui::user::Click(d, kManagerRename);  // still a click on a disabled button does nothing
    ui::user::Click(d, ui::IDOK);
  });
  // Closing with OK after no edit leaves changed false.
  EXPECT_EQ(Manager(true).DoModal(), ui::IDOK);
  EXPECT_FALSE(manager_.changed);
}

// Tank is linked to both AI I/Os of the card and Main to none, which the Linked IOs column shows
// as 2 and 0.
TEST_F(TemplateDialogs, ManagerKindsDeleteAndLinkedIos) {
  const int tank = f_.Import(kAi782, "Tank");
  f_.Import(kAi776, "Main");
  f_.Link(f_.Ai1(), tank);
  f_.Link(f_.Ai2(), tank);
  script_.ExpectDialog("Manage Templates", [this](ui::Dialog& d) {
    // Two AI templates that differ only in variation.
    EXPECT_EQ(ComboItems(d, kManagerKindCombo), (Strings{"All types", "AI (776)", "AI (782)"}));
    EXPECT_EQ(Column(d, kManagerList, 0), (Strings{"Tank", "Main"}));
    EXPECT_EQ(Column(d, kManagerList, 2), (Strings{"2", "0"}));
    // Index 2 is AI (782), so only Tank stays listed.
    ui::user::ChooseItem(d, kManagerKindCombo, 2);
    EXPECT_EQ(Column(d, kManagerList, 0), Strings{"Tank"});
    ui::user::ChooseItem(d, kManagerKindCombo, 0);
    // Main has no links, so View Linked stays disabled while Rename is offered.
    ui::user::ClickRow(d, kManagerList, 1);
    EXPECT_TRUE(d.Item(kManagerRename).IsEnabled());
    EXPECT_FALSE(d.Item(kManagerViewLinked).IsEnabled());
    ui::user::ClickRow(d, kManagerList, 0);
    EXPECT_TRUE(d.Item(kManagerViewLinked).IsEnabled());
    testsupport::CheckReadableScreenshot(d, "TemplateManagerDlg");
    // Opens the Linked IOs dialog scripted below; the deletions follow once it closes.
    ui::user::Click(d, kManagerViewLinked);

    // Delete the linked template: the question, then both I/Os unlinked.
    ui::user::ClickRow(d, kManagerList, 0);
    ui::user::Click(d, kManagerDelete);
    // Once the questions are answered Yes, no I/O keeps a template link.
    EXPECT_EQ(f_.Int("SELECT COUNT(*) FROM TempIOs WHERE TemplateID IS NOT NULL"), 0);
    EXPECT_EQ(Column(d, kManagerList, 0), Strings{"Main"});

    // The only template of the last kind: the combo moves to the new last entry.
    ui::user::ChooseItem(d, kManagerKindCombo, 1);
    EXPECT_EQ(d.Combo(kManagerKindCombo).GetItemText(1), "AI (776)");
    ui::user::ClickRow(d, kManagerList, 0);
    ui::user::Click(d, kManagerDelete);
    EXPECT_EQ(ComboItems(d, kManagerKindCombo), Strings{"All types"});
    EXPECT_EQ(d.Combo(kManagerKindCombo).GetCurSel(), 0);
    EXPECT_EQ(d.Report(kManagerList).GetItemCount(), 0);
    ui::user::Click(d, ui::IDOK);
  });
  // Both rows are card 2 of the same remote unit. The check box switches the first column from the
  // unit's ESN to its description.
  script_.ExpectDialog("Linked IOs", [this](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kLinkedTemplateName), "Tank");
    EXPECT_TRUE(d.Button(kLinkedDisplayEsn).GetCheck());
    const std::string esn = f_.Text("SELECT ESN FROM TempBaseUnit WHERE UnitID = " + std::to_string(f_.RemoteUnit()));
    EXPECT_EQ(Column(d, kLinkedList, 0), (Strings{esn, esn}));
    EXPECT_EQ(Column(d, kLinkedList, 1), (Strings{"2", "2"}));
    ui::user::Click(d, kLinkedDisplayEsn);
    const std::string unit =
        f_.Text("SELECT Description FROM TempBaseUnit WHERE UnitID = " + std::to_string(f_.RemoteUnit()));
    EXPECT_EQ(Column(d, kLinkedList, 0), (Strings{unit, unit}));
    testsupport::CheckReadableScreenshot(d, "LinkedIOsDlg");
    ui::user::Click(d, ui::IDOK);
  });
  // These two answers cover the Delete clicks made in the manager above.
  script_.ExpectBox("This template is linked to  2  other IOs.\nDelete will unlink template from all those IOs.\n"
                    "Do you want to continue?",
                    ui::IDYES);
  script_.ExpectBox("Do you really want to delete this template?", ui::IDYES);
  EXPECT_EQ(Manager(true).DoModal(), ui::IDOK);
  EXPECT_TRUE(manager_.changed);
  // Both deletions reach the database, so no templates remain.
  EXPECT_EQ(f_.Int("SELECT COUNT(*) FROM TempTemplates"), 0);
}

// Load mode with a DI kind finds no matching template. Load stays disabled, the kind combo is
// hidden, and Exit returns IDCANCEL.
TEST_F(TemplateDialogs, ManagerLoadModeAndRename) {
  f_.Import(kAi782, "Tank");
  f_.Import(kAi776, "Main");
  manager_.kind = {"DI", "0", ""};
  script_.ExpectDialog("Load & Manage Templates", [](ui::Dialog& d) {
    EXPECT_EQ(d.Report(kManagerList).GetItemCount(), 0);
    EXPECT_EQ(d.GetItemText(ui::IDOK), "Load");
    EXPECT_EQ(d.GetItemText(ui::IDCANCEL), "Exit");
    EXPECT_FALSE(d.Item(ui::IDOK).IsEnabled());
    EXPECT_FALSE(d.Item(kManagerKindCombo).IsVisible());
    ui::user::Click(d, ui::IDCANCEL);
  });
  EXPECT_EQ(Manager(false).DoModal(), ui::IDCANCEL);

  // A second dialog with the 782 kind lists only Tank; Main belongs to the 776 kind.
  TemplateManagerDlg load;
  load.systemId = kSystem;
  load.user = f_.User();
  load.kind = {"AI", "0", "782"};
  script_.ExpectDialog("Load & Manage Templates", [](ui::Dialog& d) {
    EXPECT_EQ(Column(d, kManagerList, 0), Strings{"Tank"});
    ui::user::ClickRow(d, kManagerList, 0);
    ui::user::Click(d, kManagerRename);
    EXPECT_EQ(Column(d, kManagerList, 0), Strings{"Tank 2"});
    // After the rename, a double click on the row loads it and closes the dialog with OK.
    ui::user::DoubleClickRow(d, kManagerList, 0);
  });
  script_.ExpectDialog("Rename", [](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kRenameName), "Tank");
    ExpectWholeTextSelected(d, kRenameName);
    // Each refusal here keeps the dialog open with the name fully selected: its own name, then
    // "Main", then blanks. The three boxes below answer them in order.
    ui::user::Click(d, ui::IDOK);  // its own name counts as taken
    EXPECT_TRUE(d.HasWindow());
    ExpectWholeTextSelected(d, kRenameName);
    ui::user::TypeText(d, kRenameName, "Main");
    ui::user::Click(d, ui::IDOK);
    ui::user::TypeText(d, kRenameName, "   ");
    ui::user::Click(d, ui::IDOK);
    ExpectWholeTextSelected(d, kRenameName);
    testsupport::CheckReadableScreenshot(d, "TemplateRenameDlg");
    // Blanks around the name and the description are trimmed before storing.
    ui::user::TypeText(d, kRenameName, " Tank 2 ");
    ui::user::TypeText(d, kRenameDescription, " it's the tank ");
    ui::user::Click(d, ui::IDOK);
  });
  script_.ExpectBox("A template with same name already exists!", ui::IDOK);
  script_.ExpectBox("A template with same name already exists!", ui::IDOK);
  script_.ExpectBox("You must specify a name for the template!", ui::IDOK);
  EXPECT_EQ(load.DoModal(), ui::IDOK);
  EXPECT_EQ(load.selectedName, "Tank 2");
  EXPECT_TRUE(load.changed);
  EXPECT_EQ(f_.Text("SELECT Description FROM TempTemplates WHERE TemplateName = 'Tank 2'"), "it's the tank");
}

TEST_F(TemplateDialogs, SaveAsNewAndOverALinkedTemplate) {
  const int tank = f_.Import(kAi782, "Tank");
  f_.Import(kAi776, "Main");
  TemplateSaveAsDlg create;
  create.user = f_.User();
  create.systemId = kSystem;
  create.ioId = f_.Ai1();
  create.kind = {"AI", "0", "782"};
  script_.ExpectDialog("Save As", [](ui::Dialog& d) {
    EXPECT_EQ(Column(d, kSaveAsList, 0), Strings{"Tank"});
    // Create mode unchecks Update and disables the list of existing templates.
    ui::user::Click(d, kSaveAsCreate);
    EXPECT_FALSE(d.Button(kSaveAsUpdate).GetCheck());
    EXPECT_FALSE(d.Item(kSaveAsList).IsEnabled());
    ui::user::Click(d, ui::IDOK);
    ui::user::TypeText(d, kSaveAsName, "  Main ");
    ui::user::Click(d, ui::IDOK);
    ExpectWholeTextSelected(d, kSaveAsName);
    testsupport::CheckReadableScreenshot(d, "TemplateSaveAsDlg");
    // "  Main " trims to an existing name and is refused, while "MAIN" is accepted. The name check
    // in this dialog is therefore case-sensitive.
    ui::user::TypeText(d, kSaveAsName, "  MAIN ");
    ui::user::TypeText(d, kSaveAsDescription, "upper case");
    ui::user::Click(d, ui::IDOK);
  });
  script_.ExpectBox("You must specify a template name", ui::IDOK);
  script_.ExpectBox("This template name already exists!", ui::IDOK);
  EXPECT_EQ(create.DoModal(), ui::IDOK);
  EXPECT_EQ(create.result, kTemplateSaveCreate);
  EXPECT_EQ(create.name, "MAIN");
  EXPECT_EQ(create.description, "upper case");

  // Tank now links Ai1, the I/O being saved, and Ai2, so the warning counts one other I/O.
  f_.Link(f_.Ai1(), tank);
  f_.Link(f_.Ai2(), tank);
  TemplateSaveAsDlg update;
  update.user = f_.User();
  update.systemId = kSystem;
  update.ioId = f_.Ai1();
  update.kind = {"AI", "0", "782"};
  // With no Create click, the dialog updates an existing template.
  script_.ExpectDialog("Save As", [](ui::Dialog& d) {
    ui::user::Click(d, ui::IDOK);  // nothing selected
    ui::user::ClickRow(d, kSaveAsList, 0);
    ui::user::Click(d, ui::IDOK);  // No: stays
    EXPECT_TRUE(d.HasWindow());
    ui::user::Click(d, ui::IDOK);
  });
  script_.ExpectBox("You must select existing template to update!", ui::IDOK);
  script_.ExpectBox("This template is linked to  1  other IOs.\nUpdate will change all settings of those IOs.\n"
                    "Do you want to continue?",
                    ui::IDNO);
  script_.ExpectBox("Settings Will be Changed", ui::IDYES);
  EXPECT_EQ(update.DoModal(), ui::IDOK);
  EXPECT_EQ(update.result, kTemplateSaveUpdate);
  EXPECT_EQ(update.name, "Tank");

  TemplateSaveAsDlg cancelled;
  cancelled.user = f_.User();
  // A name preset before opening is cleared on Cancel.
  cancelled.name = "typed";
  script_.ExpectDialog("Save As", [](ui::Dialog& d) { ui::user::Click(d, ui::IDCANCEL); });
  EXPECT_EQ(cancelled.DoModal(), ui::IDCANCEL);
  EXPECT_EQ(cancelled.name, "");
}

TEST_F(TemplateDialogs, ImportWithConflictsAndTheViewer) {
  f_.Import(kAi782);
  f_.Import(kAi776, "Taken");
  // Known raw calibration values in the catalogue give the viewer numbers to decorate.
  f_.Db().Exec("UPDATE SysDB.SysTemplateParams SET Value = '2730' WHERE TemplateID = 2 AND ParamName = 'cal_hi_raw'");
  f_.Db().Exec("UPDATE SysDB.SysTemplateParams SET Value = '546' WHERE TemplateID = 2 AND ParamName = 'cal_lo_raw'");
  TemplateImportDlg import;
  import.user = f_.User();
  import.systemId = kSystem;
  script_.ExpectDialog("Import Templates", [](ui::Dialog& d) {
    // The catalogue has eight rows; the SER_IO kind shows its variation in brackets.
    EXPECT_EQ(ComboItems(d, kImportKindCombo), (Strings{"All", "AI (776)", "AI (782)", "SER_IO (BLOCK_READ1)"}));
    EXPECT_EQ(d.Report(kImportList).GetItemCount(), 8);
    EXPECT_FALSE(d.Item(ui::IDOK).IsEnabled());
    ui::user::ChooseItem(d, kImportKindCombo, 2);
    EXPECT_EQ(Column(d, kImportList, 1), (Strings{"4-20mA sensor, 0-1000, 12V (782 card)",
                                                 "0-5mA sensor, 0-1000, 12V (782 card)",
                                                 "Voltage sensor (12V max), 0-1000, 12V (782 card)"}));
    EXPECT_EQ(Column(d, kImportList, 0)[0], "AI (782)");
    ui::user::ClickRow(d, kImportList, 0);
    EXPECT_TRUE(d.Item(kImportView).IsEnabled());
    testsupport::CheckReadableScreenshot(d, "ImportTemplatesDlg");
    // Opens the Template Params viewer for row 0 before the import is confirmed.
    ui::user::Click(d, kImportView);
    // Two rows: the first conflicts.
    d.Report(kImportList).SetSelected(1, true);
    ui::user::Click(d, ui::IDOK);
  });
  script_.ExpectDialog("Template Params", [](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kParamsName), "4-20mA sensor, 0-1000, 12V (782 card)");
    const int hi = RowOf(d, kParamsList, "cal_hi_raw");
    const int lo = RowOf(d, kParamsList, "cal_lo_raw");
    ASSERT_GE(hi, 0);
    // On the 4-20mA loop, 2730 and 546 show as 20.00mA and 4.00mA, the two ends of the range.
    EXPECT_EQ(d.Report(kParamsList).GetItemText(hi, 1), "2730 (20.00mA)");
    EXPECT_EQ(d.Report(kParamsList).GetItemText(lo, 1), "546 (4.00mA)");
    EXPECT_EQ(d.Report(kParamsList).GetColumnHeading(3), "Description/Comment");
    // Every heading whole, and the columns side by side within the list.
    int columnsWidth = 0;
    for (int c = 0; c < d.Report(kParamsList).GetColumnCount(); ++c) {
      EXPECT_FALSE(d.Report(kParamsList).HeadingClipped(c)) << d.Report(kParamsList).GetColumnHeading(c);
      columnsWidth += d.Report(kParamsList).GetColumnWidth(c);
    }
    // The summed column widths must stay below the list's own width.
    EXPECT_LT(columnsWidth, d.Item(kParamsList).GetRect().Width());
    testsupport::CheckReadableScreenshot(d, "TemplateParamsDlg");
    ui::user::Click(d, ui::IDOK);
  });
  // The first selected row conflicts because the catalogue name already exists in the system.
  script_.ExpectDialog("Name Conflict", [](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kConflictNameEdit), "4-20mA sensor, 0-1000, 12V (782 card)");
    EXPECT_FALSE(d.Item(kConflictRepeat).IsEnabled());
    ExpectWholeTextSelected(d, kConflictNameEdit);
    testsupport::CheckReadableScreenshot(d, "NameConflictDlg");
    // Choosing New Name after Skip reselects the whole text in the edit, ready for typing.
    ui::user::Click(d, kConflictSkip);
    ui::user::Click(d, kConflictNewNameRadio);
    ExpectWholeTextSelected(d, kConflictNameEdit);
    // " Taken " trims to an existing name, so a second conflict dialog asks again, showing the
    // trimmed text.
    ui::user::TypeText(d, kConflictNameEdit, " Taken ");
    ui::user::Click(d, ui::IDOK);
  });
  script_.ExpectDialog("Name Conflict", [](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kConflictNameEdit), "Taken");
    ui::user::TypeText(d, kConflictNameEdit, "Tank 420");
    ui::user::Click(d, ui::IDOK);
  });
  EXPECT_EQ(import.DoModal(), ui::IDOK);
  EXPECT_TRUE(import.imported);
  // The renamed template gets id 3 and the non-conflicting 0-5mA template id 4.
  EXPECT_EQ(f_.Rows("SELECT TemplateID, TemplateName FROM TempTemplates WHERE TemplateID > 2 ORDER BY TemplateID"),
            (Strings{"3|Tank 420", "4|0-5mA sensor, 0-1000, 12V (782 card)"}));
}

TEST_F(TemplateDialogs, ImportSkipRepeatAndAFailedCopy) {
  f_.Import(kAi782);
  f_.Import(kAi776);
  // The third template copied fails after its own row went in.
  f_.Db().Exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON TempTemplateParams WHEN NEW.TemplateID = (SELECT TemplateID FROM "
      "TempTemplates WHERE TemplateName = '" + std::string(kAi782Milli5) + "') BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // From the tree's command: the first five catalogue rows, both conflicts
  // skipped at once, three copied of which the last fails.
  script_.ExpectDialog("Import Templates", [](ui::Dialog& d) {
    ui::user::ChooseItem(d, kImportKindCombo, 0);
    // A row click leaves only that row selected, so rows 0 to 3 are selected again afterwards,
    // making five in all.
    for (int row = 0; row < 4; ++row) d.Report(kImportList).SetSelected(row, true);
    ui::user::ClickRow(d, kImportList, 4);  // a click selects that row alone
    for (int row = 0; row < 4; ++row) d.Report(kImportList).SetSelected(row, true);
    ui::user::Click(d, ui::IDOK);
  });
  script_.ExpectDialog("Name Conflict", [](ui::Dialog& d) {
    ui::user::Click(d, kConflictSkip);
    EXPECT_FALSE(d.Button(kConflictNewNameRadio).GetCheck());
    EXPECT_TRUE(d.Item(kConflictRepeat).IsEnabled());
    EXPECT_FALSE(d.Item(kConflictNameEdit).IsEnabled());
    // Repeat applies Skip to the remaining conflict as well, so one dialog handles both conflicts.
    ui::user::Click(d, kConflictRepeat);
    ui::user::Click(d, ui::IDOK);
  });
  script_.ExpectBox("Could not save to database!", ui::IDOK);
  // The command still returns true, since two templates were copied before the failing one.
  EXPECT_TRUE(ImportSystemTemplates(f_.User(), kSystem, nullptr));
  EXPECT_EQ(f_.Rows("SELECT TemplateID, TemplateName FROM TempTemplates WHERE TemplateID > 2 ORDER BY TemplateID"),
            (Strings{"3|0-5mA sensor, 0-1000, 12V (main)", "4|Voltage sensor (12V max), 0-1000, 12V (main)"}));
  // The failed copy leaves neither a template row nor any parameter rows.
  EXPECT_EQ(f_.Int("SELECT COUNT(*) FROM TempTemplateParams WHERE TemplateID > 4"), 0);

  // Nothing left to copy.
  script_.ExpectDialog("Import Templates", [](ui::Dialog& d) {
    // The row is found by name in column 1, wherever the catalogue puts it.
    ui::user::ClickRow(d, kImportList, RowOf(d, kImportList, kAi782, 1));
    ui::user::Click(d, ui::IDOK);
  });
  script_.ExpectDialog("Name Conflict", [](ui::Dialog& d) {
    ui::user::Click(d, kConflictSkip);
    ui::user::Click(d, ui::IDOK);
  });
  // With its only selection skipped, the import reports that nothing was copied and returns false.
  script_.ExpectBox("No templates were copied!", ui::IDOK);
  EXPECT_FALSE(ImportSystemTemplates(f_.User(), kSystem, nullptr));
}

// An import started from the manager refreshes its kind combo and list with the new template, and
// the command returns true.
TEST_F(TemplateDialogs, ManageCommandReportsAnImport) {
  script_.ExpectDialog("Manage Templates", [](ui::Dialog& d) {
    ui::user::Click(d, kManagerImport);
    EXPECT_EQ(ComboItems(d, kManagerKindCombo), (Strings{"All types", "SER_IO (BLOCK_READ1)"}));
    EXPECT_EQ(Column(d, kManagerList, 0), Strings{kProbe6});
    ui::user::Click(d, ui::IDOK);
  });
  script_.ExpectDialog("Import Templates", [](ui::Dialog& d) {
    ui::user::ClickRow(d, kImportList, RowOf(d, kImportList, kProbe6, 1));
    ui::user::Click(d, ui::IDOK);
  });
  EXPECT_TRUE(ManageSystemTemplates(f_.User(), kSystem, nullptr));
}

TEST(SelectBits, ShowsNamesUpToTheFirstMissingAndOkClearsTheMask) {
  std::vector<CString> many;
  for (int i = 0; i < 40; ++i) many.push_back(CString("bit ") + CString(std::to_string(i)));
  // Forty names are cut to 32, and the list also stops at the first empty name.
  EXPECT_EQ(ShownBitNames(many).size(), 32u);
  EXPECT_EQ(ShownBitNames({"a", "b", "", "d"}).size(), 2u);

  testsupport::ScriptedUi script;
  SelectBitsDlg dlg;
  // The value 0x5 sets bits 0 and 2. Bit 2's name is empty, so only two names are listed.
  dlg.mask = 0x5;
  dlg.bitNames = {"Pump running", "Valve open", "", "Never shown"};
  script.ExpectDialog("Select Bits", [](ui::Dialog& d) {
    EXPECT_EQ(d.ListBox(kSelectBitsList).GetCount(), 2);
    EXPECT_EQ(d.ListBox(kSelectBitsList).GetItemText(1), "Valve open");
    testsupport::CheckReadableScreenshot(d, "SelectBitsDlg");
    ui::user::Click(d, ui::IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  // After OK the mask reads 0, although 0x5 went in.
  EXPECT_EQ(dlg.mask, 0u);
}

}  // namespace
