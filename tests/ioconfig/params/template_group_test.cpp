// The template group of the IO Configuration dialog offscreen: a linked
// I/O, unlinking, loading a template through the manager and linking it,
// saving the list as a new template and over a linked one, and the rows a
// template's values make.
#include <gtest/gtest.h>

#include <map>

#include "ioconfig/params/io/io_configuration_dlg.h"
#include "ioconfig/params/io/io_parameter_dlg.h"
#include "ioconfig/params/templates/template_link_group.h"
#include "ioconfig/params/templates/template_manager_dlg.h"
#include "ioconfig/params/templates/template_save_as_dlg.h"
#include "platform/paths.h"
#include "tests/ioconfig/params/template_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"

using namespace ioconfig;
using namespace templatetest;
using Strings = std::vector<std::string>;

namespace {

class TemplateGroupTest : public ::testing::Test {
protected:
  // The initialiser list reads the current folder before the body switches into folder_, so
  // previousFolder_ holds the folder the test started in. Members are destroyed after the
  // destructor body, in reverse order, so the folder is restored before folder_ itself is
  // destroyed.
  TemplateGroupTest() : previousFolder_(platform::CurrentFolder()) { platform::SetCurrentFolder(folder_.Path()); }
  ~TemplateGroupTest() override { platform::SetCurrentFolder(previousFolder_); }

  // Sets the inputs the dialog reads before DoModal. The catalogue, user, remote unit and
  // analogue-input card come from the fixture, and only the I/O id differs between tests.
  void Fill(IoConfigurationDlg& dlg, int ioId) {
    dlg.catalogue = f_.Db().Catalogue();
    dlg.user = f_.User();
    dlg.unitId = f_.RemoteUnit();
    dlg.cardId = f_.AiCard();
    dlg.ioId = ioId;
  }
  // Scans the IO Configuration list's first column for an exact name match and returns -1 when no
  // row has it. Shown turns that -1 into "(none)" so a failed lookup shows up in the assertion
  // text.
  static int RowOf(ui::Dialog& d, const char* name) {
    ui::ReportCtrl list = d.Report(kIoConfigList);
    for (int i = 0; i < list.GetItemCount(); ++i) {
      if (list.GetItemText(i, 0) == name) return i;
    }
    return -1;
  }
  static std::string Shown(ui::Dialog& d, const char* name) {
    const int row = RowOf(d, name);
    return row < 0 ? std::string("(none)") : d.Report(kIoConfigList).GetItemText(row, kColValue);
  }
  // Reads the value held in the working copy, not the one the dialog shows, so a test can tell
  // what was actually written.
  std::string Stored(int ioId, const char* param) {
    return f_.Text("SELECT Value FROM TempIOParams WHERE IOID = " + std::to_string(ioId) + " AND ParamName = '" +
                   param + "'");
  }
  // Returns the TemplateID as text, or the literal "NULL" when the column is null, so a linked id
  // compares directly with std::to_string(t).
  std::string Link(int ioId) {
    return f_.Text("SELECT ifnull(TemplateID, 'NULL') FROM TempIOs WHERE IOID = " + std::to_string(ioId));
  }

  testsupport::TempFolder folder_;
  std::string previousFolder_;
  TemplateFixture f_;
  testsupport::ScriptedUi script_;
};

// While linked, the list, Load and Manage and Save are all disabled. Unchecking the link enables
// the list and Load and Manage, and OK then stores a null link and reports the I/O as changed.
TEST_F(TemplateGroupTest, ALinkedIoShowsItsTemplateAndUnlinkingStoresNull) {
  const int t = f_.Import(kAi782, "Tank");
  f_.Link(f_.Ai1(), t);
  IoConfigurationDlg dlg;
  Fill(dlg, f_.Ai1());
  script_.ExpectDialog("IO Configuration", [](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kTemplateName), "Tank");
    EXPECT_TRUE(d.Button(kTemplateLink).GetCheck());
    EXPECT_TRUE(d.Item(kTemplateLink).IsEnabled());
    EXPECT_FALSE(d.Item(kIoConfigList).IsEnabled());
    EXPECT_FALSE(d.Item(kTemplateApplyManage).IsEnabled());
    EXPECT_FALSE(d.Item(kTemplateSave).IsEnabled());
    EXPECT_EQ(d.GetItemText(kTemplateApplyManage), "Load and Manage");
    testsupport::CheckReadableScreenshot(d, "IoConfigurationTemplates");
    ui::user::Click(d, kTemplateLink);
    EXPECT_TRUE(d.Item(kIoConfigList).IsEnabled());
    EXPECT_TRUE(d.Item(kTemplateApplyManage).IsEnabled());
    EXPECT_TRUE(d.Item(kIoConfigOk).IsEnabled());
    ui::user::Click(d, kIoConfigOk);
  });
  // The scripted lambda runs inside DoModal once the dialog is up. DoModal returns after the
  // scripted OK, and its results are read afterwards.
  dlg.DoModal();
  EXPECT_TRUE(dlg.ioChanged);
  EXPECT_EQ(Link(f_.Ai1()), "NULL");
}

TEST_F(TemplateGroupTest, ATemplateChosenInTheManagerIsLinkedByOk) {
  // Changes catalogue template 2 before the import copies it, so that 2730 can be recognised later
  // in the shown list and in the stored parameters.
  f_.Db().Exec("UPDATE SysDB.SysTemplateParams SET Value = '2730' WHERE TemplateID = 2 AND ParamName = 'cal_hi_raw'");
  const int t = f_.Import(kAi782, "Tank");
  f_.Import(kAi776, "Main");
  IoConfigurationDlg dlg;
  Fill(dlg, f_.Ai2());
  script_.ExpectDialog("IO Configuration", [&](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kTemplateName), "");
    EXPECT_FALSE(d.Item(kTemplateLink).IsEnabled());
    // The first Load and Manage click meets the first scripted manager, which cancels. The second
    // click meets the one that picks row 0.
    EXPECT_TRUE(d.Item(kTemplateApplyManage).IsEnabled());
    // Cancelled: nothing loaded.
    ui::user::Click(d, kTemplateApplyManage);
    EXPECT_FALSE(d.Item(kTemplateLink).IsEnabled());
    ui::user::Click(d, kTemplateApplyManage);
    EXPECT_EQ(d.GetItemText(kTemplateName), "Tank");
    EXPECT_FALSE(d.Button(kTemplateLink).GetCheck());
    EXPECT_TRUE(d.Item(kTemplateLink).IsEnabled());
    EXPECT_TRUE(d.Item(kIoConfigList).IsEnabled());
    // rfind at position 0 tests for a prefix, because the shown value may carry a suffix after the
    // raw number.
    EXPECT_EQ(Shown(d, "cal_hi_raw").rfind("2730", 0), 0u) << Shown(d, "cal_hi_raw");
    EXPECT_NE(Stored(f_.Ai2(), "cal_hi_raw"), "2730") << "nothing is written before OK";
    // Checking Link after a load disables the list again. OK then writes both the link and the
    // loaded values, as the checks after DoModal show.
    ui::user::Click(d, kTemplateLink);
    EXPECT_FALSE(d.Item(kIoConfigList).IsEnabled());
    ui::user::Click(d, kIoConfigOk);
  });
  script_.ExpectDialog("Load & Manage Templates", [](ui::Dialog& m) {
    // Only one row is listed although Main was imported too, so the manager does not offer the 776
    // template for this card's I/O.
    EXPECT_EQ(m.Report(kManagerList).GetItemCount(), 1);
    ui::user::Click(m, ui::IDCANCEL);
  });
  script_.ExpectDialog("Load & Manage Templates", [](ui::Dialog& m) {
    ui::user::ClickRow(m, kManagerList, 0);
    ui::user::Click(m, ui::IDOK);
  });
  dlg.DoModal();
  EXPECT_EQ(Link(f_.Ai2()), std::to_string(t));
  EXPECT_EQ(Stored(f_.Ai2(), "cal_hi_raw"), "2730");
}

// A delete in the manager is reported as a template change only when the
// manager hands back no template; a loaded one reports the I/O changed.
TEST_F(TemplateGroupTest, ManagerChangesAreReportedWhenNothingIsLoaded) {
  f_.Import(kAi782, "Tank");
  // The first pass deletes in the manager and then cancels both dialogs; the second pass deletes
  // and then loads Tank and presses OK.
  for (const bool load : {false, true}) {
    // Spare is imported again on every pass because the previous pass deleted it.
    f_.Import(kAi782Milli5, "Spare");
    IoConfigurationDlg dlg;
    Fill(dlg, f_.Ai2());
    script_.ExpectDialog("IO Configuration", [&](ui::Dialog& d) {
      ui::user::Click(d, kTemplateApplyManage);
      EXPECT_EQ(d.GetItemText(kTemplateName), load ? "Tank" : "");
      EXPECT_EQ(d.Item(kTemplateLink).IsEnabled(), load);
      ui::user::Click(d, load ? static_cast<int>(kIoConfigOk) : static_cast<int>(ui::IDCANCEL));
    });
    script_.ExpectDialog("Load & Manage Templates", [&](ui::Dialog& m) {
      ui::ReportCtrl list = m.Report(kManagerList);
      // Re-reads the live list on each call, so after the delete it confirms that Spare's row is
      // gone.
      auto rowOf = [&](const char* name) {
        for (int i = 0; i < list.GetItemCount(); ++i) {
          if (list.GetItemText(i, 0) == name) return i;
        }
        return -1;
      };
      ui::user::ClickRow(m, kManagerList, rowOf("Spare"));
      ui::user::Click(m, kManagerDelete);
      EXPECT_EQ(rowOf("Spare"), -1);
      if (load) {
        ui::user::ClickRow(m, kManagerList, rowOf("Tank"));
        ui::user::Click(m, ui::IDOK);
      } else {
        ui::user::Click(m, ui::IDCANCEL);
      }
    });
    // Answers Yes to the confirmation box that the manager's Delete click raises.
    script_.ExpectBox("Do you really want to delete this template?", ui::IDYES);
    dlg.DoModal();
    EXPECT_EQ(dlg.templatesChanged, !load) << "load " << load;
    EXPECT_EQ(dlg.ioChanged, load) << "load " << load;
  }
}

TEST_F(TemplateGroupTest, SaveAsNewAndOverALinkedTemplate) {
  const int t = f_.Import(kAi782, "Tank");
  f_.Link(f_.Ai2(), t);
  IoConfigurationDlg dlg;
  Fill(dlg, f_.Ai1());
  script_.ExpectDialog("IO Configuration", [&](ui::Dialog& d) {
    // Editing a value through the parameter dialog makes a Save pending, which enables Save and
    // disables Link.
    ui::user::DoubleClickRow(d, kIoConfigList, RowOf(d, "cal_hi_raw"));
    EXPECT_TRUE(d.Item(kTemplateSave).IsEnabled());
    EXPECT_FALSE(d.Item(kTemplateLink).IsEnabled());
    // The box a pending Save gives, were Link offered now.
    d.Item(kTemplateLink).Enable(true);
    ui::user::Click(d, kTemplateLink);
    EXPECT_FALSE(d.Button(kTemplateLink).GetCheck());
    // The first Save opens Save As, which creates a new template. Afterwards Save is disabled
    // again and Load and Manage is offered.
    ui::user::Click(d, kTemplateSave);
    EXPECT_FALSE(d.Item(kTemplateSave).IsEnabled());
    EXPECT_TRUE(d.Item(kTemplateApplyManage).IsEnabled());
    // A second edit (3100) and Save go over an existing template. Row 0 of the Save As list is
    // Tank, as the check on Ai2 after DoModal shows.
    ui::user::DoubleClickRow(d, kIoConfigList, RowOf(d, "cal_hi_raw"));
    ui::user::Click(d, kTemplateSave);
    ui::user::Click(d, ui::IDCANCEL);
  });
  script_.ExpectDialog("IO Parameter: cal_hi_raw", [](ui::Dialog& p) {
    ui::user::TypeText(p, kParamValue, "3000");
    ui::user::Click(p, kParamOk);
  });
  script_.ExpectBox("Template is modified! \n You need to save template before linking", ui::IDOK);
  script_.ExpectDialog("Save As", [](ui::Dialog& s) {
    ui::user::Click(s, kSaveAsCreate);
    // The name is typed with surrounding spaces; the stored row below reads "Fresh", so the name
    // is trimmed.
    ui::user::TypeText(s, kSaveAsName, "  Fresh ");
    ui::user::Click(s, ui::IDOK);
  });
  script_.ExpectDialog("IO Parameter: cal_hi_raw", [](ui::Dialog& p) {
    ui::user::TypeText(p, kParamValue, "3100");
    ui::user::Click(p, kParamOk);
  });
  script_.ExpectDialog("Save As", [](ui::Dialog& s) {
    ui::user::ClickRow(s, kSaveAsList, 0);
    ui::user::Click(s, ui::IDOK);
  });
  script_.ExpectBox("Update will change all settings of those IOs.", ui::IDYES);
  script_.ExpectBox("IO parameters changed", ui::IDNO);
  // Read before DoModal, so the comparison at the end shows that Cancel left Ai1's stored value
  // alone.
  const std::string before = Stored(f_.Ai1(), "cal_hi_raw");
  dlg.DoModal();
  EXPECT_TRUE(dlg.templatesChanged);
  EXPECT_EQ(f_.Rows("SELECT TemplateID, TemplateName, Variation FROM TempTemplates WHERE TemplateName = 'Fresh'"),
            Strings{std::to_string(t + 1) + "|Fresh|782"});
  const long long rows = f_.Int("SELECT COUNT(*) FROM TempTemplateParams WHERE TemplateID = " + std::to_string(t + 1));
  EXPECT_GT(rows, 0);
  // The new template's TemplateParamIDs form one unbroken range: the highest id minus the lowest,
  // plus one, equals the row count.
  EXPECT_EQ(f_.Int("SELECT MAX(TemplateParamID) - MIN(TemplateParamID) + 1 FROM TempTemplateParams WHERE TemplateID = " +
                   std::to_string(t + 1)),
            rows);
  EXPECT_EQ(f_.Text("SELECT Value FROM TempTemplateParams WHERE TemplateID = " + std::to_string(t + 1) +
                    " AND ParamName = 'cal_hi_raw'"),
            "3000");
  // Over Tank: the other linked I/O took the value, the edited one not (its OK was not pressed).
  EXPECT_EQ(Stored(f_.Ai2(), "cal_hi_raw"), "3100");
  EXPECT_EQ(Stored(f_.Ai1(), "cal_hi_raw"), before);
}

// A statement that fails half-way through a template write: nothing of it
// stays, Save is still offered and no message is shown.
TEST_F(TemplateGroupTest, AFailedTemplateWriteGoesBackWholeAndKeepsSaveOffered) {
  const int t = f_.Import(kAi782, "Tank");
  f_.Link(f_.Ai2(), t);
  // Records all of Tank's values as one string, to prove that the failed save over Tank also took
  // back the template's own rows.
  const std::string tankBefore = f_.Text("SELECT group_concat(Value, ',') FROM TempTemplateParams WHERE TemplateID = " +
                                         std::to_string(t));
  const std::string ai2Before = Stored(f_.Ai2(), "cal_hi_raw");
  // The two triggers refuse every insert into template parameters and every update of I/O
  // parameters. They fail the new-template save after its template row and the save over Tank
  // after its own rows.
  f_.Db().Exec("CREATE TRIGGER FailParamInsert BEFORE INSERT ON TempTemplateParams BEGIN SELECT RAISE(ABORT, 'x'); END");
  f_.Db().Exec("CREATE TRIGGER FailIoUpdate BEFORE UPDATE ON TempIOParams BEGIN SELECT RAISE(ABORT, 'x'); END");
  IoConfigurationDlg dlg;
  Fill(dlg, f_.Ai1());
  script_.ExpectDialog("IO Configuration", [&](ui::Dialog& d) {
    ui::user::DoubleClickRow(d, kIoConfigList, RowOf(d, "cal_hi_raw"));
    ui::user::Click(d, kTemplateSave);  // new: the parameter rows fail after the template row
    EXPECT_TRUE(d.Item(kTemplateSave).IsEnabled());
    // After the failed new-template save, Load and Manage stays disabled.
    EXPECT_FALSE(d.Item(kTemplateApplyManage).IsEnabled());
    ui::user::Click(d, kTemplateSave);  // over Tank: the other linked I/O's update fails
    EXPECT_TRUE(d.Item(kTemplateSave).IsEnabled());
    // Only the I/O update trigger is dropped, and only after both saves have met it.
    f_.Db().Exec("DROP TRIGGER FailIoUpdate");
    ui::user::Click(d, ui::IDCANCEL);
  });
  script_.ExpectDialog("IO Parameter: cal_hi_raw", [](ui::Dialog& p) {
    ui::user::TypeText(p, kParamValue, "3000");
    ui::user::Click(p, kParamOk);
  });
  script_.ExpectDialog("Save As", [](ui::Dialog& s) {
    ui::user::Click(s, kSaveAsCreate);
    ui::user::TypeText(s, kSaveAsName, "Broken");
    ui::user::Click(s, ui::IDOK);
  });
  script_.ExpectDialog("Save As", [](ui::Dialog& s) {
    ui::user::ClickRow(s, kSaveAsList, 0);
    ui::user::Click(s, ui::IDOK);
  });
  script_.ExpectBox("Update will change all settings of those IOs.", ui::IDYES);
  script_.ExpectBox("IO parameters changed", ui::IDNO);
  dlg.DoModal();
  EXPECT_FALSE(dlg.templatesChanged);
  EXPECT_EQ(f_.Int("SELECT COUNT(*) FROM TempTemplates WHERE TemplateName = 'Broken'"), 0);
  // Tank is the only template left, so nothing of the failed new template remains.
  EXPECT_EQ(f_.Int("SELECT COUNT(*) FROM TempTemplates"), 1);
  EXPECT_EQ(f_.Text("SELECT group_concat(Value, ',') FROM TempTemplateParams WHERE TemplateID = " + std::to_string(t)),
            tankBefore);
  EXPECT_EQ(Stored(f_.Ai2(), "cal_hi_raw"), ai2Before);
}

TEST_F(TemplateGroupTest, TemplateRowsLeaveOutAFunctionWhoseConditionFails) {
  const int card = f_.Db().AddCard(f_.RemoteUnit(), 3, "771", "serio");
  const int io = f_.Db().AddIo(card, 1, "SER_IO", "BLOCK_READ1");
  const int t = f_.Import(kProbe6, "Probe");
  // A condition as an expression on the template's own 'control'.
  f_.Db().Exec("UPDATE SysDB.IOValues SET Condition = 'ParamName = \"control\" AND Value = \"on\"' WHERE ParamName = "
               "'function' AND Value = '65'");
  auto names = [&] {
    Strings shown;
    // Builds the rows for the serial I/O from template t; the request also carries user, catalogue
    // and an empty last field.
    for (const ParamRow& row : TemplateParamRows({f_.User(), f_.Db().Catalogue(), io, t, ""})) shown.push_back(row.name.str());
    return shown;
  };
  const Strings on = names();
  EXPECT_NE(std::find(on.begin(), on.end(), "function"), on.end());
  f_.Db().Exec("UPDATE TempTemplateParams SET Value = 'off' WHERE TemplateID = " + std::to_string(t) +
               " AND ParamName = 'control'");
  const Strings off = names();
  EXPECT_EQ(std::find(off.begin(), off.end(), "function"), off.end());
  // Exactly one row goes when the condition fails. A template id with no template behind it gives
  // no rows at all.
  EXPECT_EQ(off.size() + 1, on.size());
  EXPECT_TRUE(TemplateParamRows({f_.User(), f_.Db().Catalogue(), io, t + 5, ""}).empty());
}

TEST_F(TemplateGroupTest, TemplateRowsShowTheUnitsTheIosOwnRowsShow) {
  const int t = f_.Import(kAi782, "Tank");
  std::map<std::string, std::string> ownUnits;
  // Template id 0 asks for the I/O's own rows; their units become the reference for each template
  // row.
  for (const ParamRow& row : LoadParamRows({f_.User(), f_.Db().Catalogue(), f_.Ai1(), 0, ""})) {
    ownUnits[row.name.str()] = row.unit.str();
  }
  const std::vector<ParamRow> rows = TemplateParamRows({f_.User(), f_.Db().Catalogue(), f_.Ai1(), t, ""});
  ASSERT_FALSE(rows.empty());
  int withUnit = 0;
  for (const ParamRow& row : rows) {
    // Every template row must name a parameter the I/O's own rows also have, and must show the
    // same unit.
    ASSERT_EQ(ownUnits.count(row.name.str()), 1u) << row.name.str();
    EXPECT_EQ(row.unit.str(), ownUnits[row.name.str()]) << row.name.str();
    if (!row.unit.IsEmpty()) ++withUnit;
  }
  // Requires at least one non-empty unit, so the comparison cannot pass only on empty strings.
  EXPECT_GT(withUnit, 0);
}

}  // namespace
