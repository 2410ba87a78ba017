// The structural commands' less travelled paths on the real window, real
// user databases and the built catalogue: the route table refusing a new
// unit, an ESN corrected on the user's word, a system name that is taken,
// "Allow Byte mapping" while bytes are mapped, the unit-count line after
// every unit command, and the new system and unit dialog in each of its
// modes, as a person sees it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/jobs/unit_type_counts.h"
#include "tests/ioconfig/editor/structure_session.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/working_copy_edits.h"

namespace {

using namespace ioconfig;
using editortest::Exec;
using editortest::FillUnit;
using editortest::ToolSession;
using testsupport::QueryInt;
using testsupport::QueryRows;
using testsupport::QueryText;

class StructurePaths : public editortest::StructureSession {
protected:
  void SetUp() override {
    folder_.Build({editortest::Radio("Zeta", "MODBUS", 2), editortest::TwoWire("Ridge", "MODBUS", 2),
                   editortest::Radio("Gamma", "IVC MUX", 1), editortest::Radio("Lone", "MODBUS", 0)});
  }
};

TEST_F(StructurePaths, TheRouteTableDecidesWhetherANewUnitMayBeAdded) {
  struct Case {
    const char* what;
    int result;     // of loading the route-group table
    int unitsFree;  // -1: as many as the unit limit leaves
    int cycle;      // the stored route cycle
    int check;      // what CheckAddUnit answers
    const char* box;  // the refusal; nullptr: the dialog opens
  };
  const Case cases[] = {
      {"a table that cannot be built", 5, -1, 8, 2, "Route table is invalid and must be fixed before adding new units."},
      {"a tree that needs more than 32", -33, -1, 8, 2, "Route needs to be fixed"},
      {"full at the largest cycle", 0, 0, 32, 3,
       "No room for new unit in route table.  Please change route structure or delete units first."},
      {"full above the largest cycle", 0, 0, 40, 3, "Route table is full"},
      {"full at 8: one more unit needs 16", 0, 0, 8, -16, nullptr},
      {"the tree needs 16 where 8 is stored", -16, -1, 8, -16, nullptr},
      {"the stored cycle fits", 0, -1, 8, 0, nullptr},
  };
  Run([&](IoConfigDlg& d) {
    session_.Edit(d, "Zeta");
    sqlite3* child = ToolSession::Child(d);
    const int systemId = static_cast<int>(QueryInt(child, "SELECT SystemID FROM TempSystems"));
    const long long units = QueryInt(child, "SELECT COUNT(*) FROM TempBaseUnit");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      recorders_.route->result = c.result;
      recorders_.route->unitsFree = c.unitsFree;
      Exec(child, "DELETE FROM TempRouteCycles; INSERT INTO TempRouteCycles (SystemID, Cycle, Optimisation) VALUES (" +
                      std::to_string(systemId) + ", " + std::to_string(c.cycle) + ", 1)");
      EXPECT_EQ(d.CheckAddUnit(systemId, CString(), CString(), CString()), c.check);
      bool opened = false;
      if (c.box != nullptr) {
        script_.ExpectBox(c.box, ui::IDOK);
      } else {
        script_.ExpectDialog("New Unit", [&](ui::Dialog& dlg) {
          opened = true;
          dlg.EndDialog(ui::IDCANCEL);
        });
      }
      Choose(d, ToolSession::Find(d, {"Zeta"}), "New Unit");
      EXPECT_EQ(opened, c.box == nullptr);
      EXPECT_EQ(QueryInt(child, "SELECT COUNT(*) FROM TempBaseUnit"), units);
    }
    EXPECT_FALSE(d.Item(kSaveButton).IsEnabled());
  });
}

TEST_F(StructurePaths, AnEsnOffByOneDigitIsCorrectedOnlyWhenTheUserAgrees) {
  struct Case {
    const char* typed;
    const char* proposal;
  };
  const Case cases[] = {{"742100000000095", "Detected possible missing digit:\n\nUse 7421000000000095 instead?"},
                        {"74210000000000096", "Detected possible extra digit:\n\nUse 7421000000000096 instead?"}};
  Run([&](IoConfigDlg& d) {
    session_.Edit(d, "Zeta");
    sqlite3* child = ToolSession::Child(d);
    int n = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.typed);
      const std::string name = "Pump " + std::to_string(++n);
      // No keeps the dialog open with the ESN as typed; Yes takes the proposal.
      script_.ExpectDialog("New Unit", [&](ui::Dialog& dlg) {
        const std::string prefix = dlg.GetItemText(kNsEsn);
        EXPECT_FALSE(prefix.empty());
        EXPECT_TRUE(ui::user::TypeText(dlg, kNsName, name));
        EXPECT_TRUE(ui::user::TypeText(dlg, kNsEsn, c.typed));
        EXPECT_TRUE(ui::user::Click(dlg, ui::IDOK));
        EXPECT_TRUE(dlg.IsWindowVisible());
        EXPECT_EQ(dlg.GetItemText(kNsEsn), c.typed);
        // After No, what follows the type's prefix is selected for retyping.
        EXPECT_EQ(dlg.Edit(kNsEsn).GetSel(),
                  (ui::EditSelection{static_cast<int>(prefix.size()), static_cast<int>(std::strlen(c.typed))}));
        EXPECT_EQ(dlg.GetFocusId(), kNsEsn);
        EXPECT_TRUE(ui::user::Click(dlg, ui::IDOK));
      });
      script_.ExpectBox(c.proposal, ui::IDNO);
      script_.ExpectBox(c.proposal, ui::IDYES);
      Choose(d, ToolSession::Find(d, {"Zeta"}), "New Unit");
      const std::string corrected = std::string(c.proposal).substr(std::string(c.proposal).find("Use ") + 4, 16);
      EXPECT_EQ(QueryText(child, "SELECT ESN FROM TempBaseUnit WHERE Description = '" + name + "'"), corrected);
      EXPECT_NE(UnitItem(d, name), ui::kNoItem);
      EXPECT_EQ(d.Tree(kSystemTree).GetItemText(UnitItem(d, name)), "Unit " + corrected + "    " + name);
    }
    // An ESN with no likely correction is refused outright; Cancel leaves.
    script_.ExpectDialog("New Unit", [](ui::Dialog& dlg) {
      const int prefix = static_cast<int>(dlg.GetItemText(kNsEsn).size());
      EXPECT_TRUE(ui::user::TypeText(dlg, kNsName, "Never"));
      EXPECT_TRUE(ui::user::TypeText(dlg, kNsEsn, "74210"));
      EXPECT_TRUE(ui::user::Click(dlg, ui::IDOK));
      EXPECT_TRUE(dlg.IsWindowVisible());
      // Refused outright, the same selection: from the prefix's end.
      EXPECT_TRUE(ui::user::TypeText(dlg, kNsEsn, "7421000000012"));
      EXPECT_TRUE(ui::user::Click(dlg, ui::IDOK));
      EXPECT_EQ(dlg.Edit(kNsEsn).GetSel(), (ui::EditSelection{prefix, 13}));
      EXPECT_EQ(dlg.GetFocusId(), kNsEsn);
      EXPECT_TRUE(ui::user::Click(dlg, ui::IDCANCEL));
    });
    script_.ExpectBox("Invalid ESN", ui::IDOK);
    script_.ExpectBox("Invalid ESN", ui::IDOK);
    Choose(d, ToolSession::Find(d, {"Zeta"}), "New Unit");
    EXPECT_EQ(QueryInt(child, "SELECT COUNT(*) FROM TempBaseUnit WHERE Description = 'Never'"), 0);
    script_.ExpectBox("Save before exit?", ui::IDNO);
  });
}

TEST_F(StructurePaths, ASystemNameThatIsTakenIsRefusedInAnyLetterCase) {
  Run([&](IoConfigDlg& d) {
    sqlite3* db = ToolSession::Parent(d);
    // New System: "ZETA" is Zeta's; the dialog stays open for another name.
    script_.ExpectDialog("New System", [](ui::Dialog& dlg) {
      EXPECT_TRUE(ui::user::TypeText(dlg, kNsName, "ZETA"));
      EXPECT_TRUE(ui::user::ChooseItemText(dlg, kNsController, "MODBUS"));
      EXPECT_TRUE(ui::user::Click(dlg, kNsView));
      EXPECT_TRUE(ui::user::TypeText(dlg, kNsEsn, "7421000000000904"));
      EXPECT_TRUE(ui::user::Click(dlg, ui::IDOK));
      EXPECT_TRUE(dlg.IsWindowVisible());
      EXPECT_EQ(dlg.GetItemText(kNsName), "ZETA");
      EXPECT_TRUE(ui::user::TypeText(dlg, kNsName, "Zeta two"));
      EXPECT_TRUE(ui::user::Click(dlg, ui::IDOK));
    });
    script_.ExpectBox("Existing system name, please enter again.", ui::IDOK);
    RightClickList(d, {"Zeta"}, "New System");
    EXPECT_EQ(QueryRows(db, "SELECT SystemName FROM Systems WHERE upper(SystemName) LIKE 'ZETA%' ORDER BY SystemName"),
              (std::vector<std::string>{"Zeta", "Zeta two"}));

    // Edit Name & Controller: another system's name is refused; Zeta's own
    // name in other letters is no other system's.
    script_.ExpectDialog("Edit System Name & Controller", [](ui::Dialog& dlg) {
      EXPECT_TRUE(ui::user::TypeText(dlg, kNsName, "ridge"));
      EXPECT_TRUE(ui::user::Click(dlg, ui::IDOK));
      EXPECT_TRUE(dlg.IsWindowVisible());
      EXPECT_TRUE(ui::user::TypeText(dlg, kNsName, "ZETA"));
      EXPECT_TRUE(ui::user::Click(dlg, ui::IDOK));
    });
    script_.ExpectBox("Existing system name, please enter again.", ui::IDOK);
    script_.ExpectBox("Change system from:\nZeta    MODBUS\nto:\nZETA    MODBUS?", ui::IDYES);
    RightClickList(d, {"Zeta"}, "Edit Name && Controller");
    EXPECT_EQ(QueryRows(db, "SELECT SystemName FROM Systems WHERE upper(SystemName) IN ('ZETA', 'RIDGE') ORDER BY 1"),
              (std::vector<std::string>{"Ridge", "ZETA"}));
  });
}

TEST_F(StructurePaths, AllowByteMappingIsSetAndGreyedWhileBytesAreMapped) {
  Run([&](IoConfigDlg& d) {
    sqlite3* db = ToolSession::Parent(d);
    struct Seen {
      bool shown = false;
      bool enabled = false;
      bool checked = false;
      bool view = false;
    };
    auto look = [&](const std::string& system) {
      Seen seen;
      script_.ExpectDialog("Edit System Name & Controller", [&seen](ui::Dialog& dlg) {
        seen.shown = dlg.Item(kNsByteMapping).IsVisible();
        seen.enabled = dlg.Item(kNsByteMapping).IsEnabled();
        seen.checked = dlg.Button(kNsByteMapping).GetCheck();
        seen.view = dlg.Item(kNsView).IsEnabled();
        dlg.EndDialog(ui::IDCANCEL);
      });
      RightClickList(d, {system}, "Edit Name && Controller");
      return seen;
    };
    const std::string aZetaParam = "SELECT IOParamID, 'R', 40005 FROM TempIOParams WHERE IOID IN (SELECT IOID FROM "
                                   "TempIOs WHERE UnitID IN (SELECT UnitID FROM TempBaseUnit WHERE SystemID = (SELECT "
                                   "SystemID FROM TempSystems WHERE SystemName = 'Zeta'))) LIMIT 1";
    // Nothing mapped: free to choose, and the alias mode too.
    Seen seen = look("Zeta");
    EXPECT_TRUE(seen.shown && seen.enabled && seen.view);
    EXPECT_FALSE(seen.checked);
    // A word address mapped: the alias mode is fixed, the box is not, and
    // it shows the system's own choice.
    Exec(db, "INSERT INTO TempMODBUSMap (IOParamID, Access, ADDR) " + aZetaParam);
    Exec(d.Connections().CurrentScratch(),
         "CREATE TABLE IF NOT EXISTS main.BYTE_SHOW (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, SysID INTEGER, "
         "ShowByte INTEGER); DELETE FROM BYTE_SHOW; INSERT INTO BYTE_SHOW (SysID, ShowByte) VALUES (" +
             QueryText(db, "SELECT SystemID FROM TempSystems WHERE SystemName = 'Zeta'") + ", 1)");
    seen = look("Zeta");
    EXPECT_TRUE(seen.shown && seen.enabled && seen.checked);
    EXPECT_FALSE(seen.view);
    // A byte address mapped: set and greyed.
    Exec(db, "UPDATE TempMODBUSMap SET ADDR = 20005");
    seen = look("Zeta");
    EXPECT_TRUE(seen.shown && seen.checked);
    EXPECT_FALSE(seen.enabled || seen.view);
    // No MODBUS controller: no box.
    seen = look("Gamma");
    EXPECT_FALSE(seen.shown || seen.view);
  });
}

TEST_F(StructurePaths, TheUnitCountLineFollowsEveryUnitCommand) {
  Run([&](IoConfigDlg& d) {
    session_.Edit(d, "Lone");
    ui::Control status = d.Item(kStatusText);
    // The base alone: shown, and empty.
    EXPECT_TRUE(status.IsVisible());
    EXPECT_EQ(status.GetText(), "");
    const ui::TreeItem system = ToolSession::Find(d, {"Lone"});
    script_.ExpectDialog("New Unit", FillUnit("Well", "7421000000000980"));
    Choose(d, system, "New Unit");
    EXPECT_EQ(status.GetText(), "753=1");
    script_.ExpectDialog("New Partly Defined Unit", FillUnit("Later", "7421000000000981"));
    Choose(d, system, "Add Partly Defined Unit");
    EXPECT_EQ(status.GetText(), "Part def=1, 753=1");
    // A refused unit leaves the line as it was.
    script_.ExpectDialog("New Unit", FillUnit("well", "7421000000000982"));
    script_.ExpectBox("Existing name, please enter again.", ui::IDOK);
    Choose(d, system, "New Unit");
    EXPECT_EQ(status.GetText(), "Part def=1, 753=1");
    script_.ExpectBox("Delete this unit and all cards in the unit?", ui::IDYES);
    Choose(d, UnitItem(d, "Well"), "Delete Unit");
    EXPECT_EQ(status.GetText(), "Part def=1");
    EXPECT_TRUE(status.IsVisible());
    // Other views empty it; the System view counts again.
    ASSERT_TRUE(ui::user::SelectTab(d, kViewTabs, 2));
    EXPECT_EQ(status.GetText(), "");
    ASSERT_TRUE(ui::user::SelectTab(d, kViewTabs, 0));
    EXPECT_EQ(status.GetText(), "Part def=1");
    EXPECT_TRUE(status.IsVisible());
    script_.ExpectBox("Save before exit?", ui::IDNO);
  });
}

TEST_F(StructurePaths, UnitCountsGroupEveryEmptyPlatformTypeAndLeaveOutBaseAndTemplates) {
  sqlite3* db = folder_.User();
  const std::string zeta = "(SELECT SystemID FROM TempSystems WHERE SystemName = 'Zeta')";
  const int id = static_cast<int>(QueryInt(db, "SELECT SystemID FROM TempSystems WHERE SystemName = 'Zeta'"));
  // Names with quotes, as a person may give them.
  for (int i = 1; i <= 3; ++i) testsupport::userdb::AddRemoteUnit(db, id, "O'Brien's " + std::to_string(i));
  const std::string platformOf = "UPDATE TempCards SET CardType = %s WHERE CardNumber = 1 AND UnitID = (SELECT UnitID "
                                 "FROM TempBaseUnit WHERE Description = '%s' AND SystemID = " + zeta + ")";
  auto setPlatform = [&](const std::string& type, const std::string& unit) {
    std::string sql = platformOf;
    sql.replace(sql.find("%s"), 2, type);
    sql.replace(sql.find("%s"), 2, unit);
    Exec(db, sql);
  };
  EXPECT_EQ(UnitTypeCountsText(db, id), "753=5");
  // Empty, NULL and blank platform types are one group.
  setPlatform("''", "RTU1");
  setPlatform("NULL", "RTU2");
  setPlatform("'  '", "O''Brien''s 1");
  EXPECT_EQ(UnitTypeCountsText(db, id), "Part def=3, 753=2");
  // A template unit, a unit without a platform slot and the base count for nothing.
  Exec(db, "UPDATE TempBaseUnit SET IsTemplate = 1 WHERE Description = 'O''Brien''s 2'");
  Exec(db, "DELETE FROM TempCards WHERE CardNumber = 1 AND UnitID = (SELECT UnitID FROM TempBaseUnit WHERE "
           "Description = 'O''Brien''s 3')");
  EXPECT_EQ(UnitTypeCountsText(db, id), "Part def=3");
  EXPECT_EQ(UnitTypeCountsText(db, static_cast<int>(QueryInt(db, "SELECT SystemID FROM TempSystems WHERE SystemName = "
                                                                 "'Lone'"))),
            "");
  // A database the count cannot be read from gives nothing, not a guess.
  sqlite3* empty = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &empty), SQLITE_OK);
  EXPECT_EQ(UnitTypeCountsText(empty, id), "");
  sqlite3_close(empty);
}

// The dialog in each mode, as the commands open it: the rows each shows and
// a screenshot that must be readable.
TEST_F(StructurePaths, TheNewSystemDialogInEachModeShowsItsRowsReadably) {
  sqlite3* user = folder_.User();
  sqlite3* catalogue = nullptr;
  ASSERT_EQ(sqlite3_open(folder_.CataloguePath().c_str(), &catalogue), SQLITE_OK);
  const auto systemId = [&](const char* name) {
    return static_cast<int>(QueryInt(user, std::string("SELECT SystemID FROM TempSystems WHERE SystemName = '") + name +
                                               "'"));
  };
  struct Case {
    NewSystemMode mode;
    const char* system;  // nullptr: a new system
    const char* caption;
    const char* shot;
    std::string rows;  // the visible fields, in order
    std::string name;  // what the name field holds
  };
  const Case cases[] = {
      {NewSystemMode::kNewSystem, nullptr, "New System", "NewSystemDlgNewSystem",
       "type name controller view bytes esn platform firmware", ""},
      {NewSystemMode::kNewBaseunit, "Zeta", "New Baseunit", "NewSystemDlgNewBase", "name esn platform firmware", "Base"},
      {NewSystemMode::kNewUnit, "Zeta", "New Unit", "NewSystemDlgNewUnit", "name esn platform firmware", ""},
      {NewSystemMode::kNewUnit, "Ridge", "New Unit", "NewSystemDlgNewTwoWireUnit", "name esn unit-id platform firmware",
       ""},
      {NewSystemMode::kEditSystem, "Zeta", "Edit System Name & Controller", "NewSystemDlgEditSystem",
       "type name controller view bytes", "Zeta"},
      {NewSystemMode::kPartlyDefined, "Zeta", "New Partly Defined Unit", "NewSystemDlgPartlyDefined", "name esn", ""},
  };
  const std::pair<int, const char*> fields[] = {
      {kNsSystemType, "type"}, {kNsName, "name"},          {kNsController, "controller"}, {kNsView, "view"},
      {kNsByteMapping, "bytes"}, {kNsCpu, "cpu"},          {kNsEsn, "esn"},               {kNsUnitId, "unit-id"},
      {kNsPlatform, "platform"}, {kNsFirmware, "firmware"}};
  // The longest alias mode's name, on the View button.
  editortest::FixedAliasMode alias(6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    testsupport::ScriptedUi script;
    NewSystemDlg dlg;
    dlg.mode = c.mode;
    dlg.systemId = c.system ? systemId(c.system) : 0;
    dlg.user = user;
    dlg.catalogue = catalogue;
    dlg.aliasDialog = &alias;
    script.ExpectDialog(c.caption, [&](ui::Dialog& d) {
      // "Allow Byte mapping" only for a MODBUS controller, the first of
      // which a new system does not start with.
      if (c.mode == NewSystemMode::kNewSystem) {
        EXPECT_FALSE(d.Item(kNsByteMapping).IsVisible());
        EXPECT_TRUE(ui::user::ChooseItemText(d, kNsController, "MODBUS"));
        EXPECT_TRUE(ui::user::Click(d, kNsView));
        EXPECT_EQ(d.GetItemText(kNsView), "Bytes In Words, Reads in Writes");
      }
      std::string rows;
      ui::Rect row{0, -1, 0, -1};
      for (const auto& [id, field] : fields) {
        if (!d.Item(id).IsVisible()) continue;
        rows += (rows.empty() ? "" : " ") + std::string(field);
        // Shown rows stand in their order from the top down, none over another.
        const ui::Rect at = d.Item(id).GetRect();
        if (at.top != row.top) {
          EXPECT_GE(at.top, row.bottom) << field;
          row = at;
        }
      }
      EXPECT_EQ(rows, c.rows);
      // The window ends under the rows it shows: no empty band above OK and
      // Cancel, whichever rows the mode hides.
      const ui::Rect ok = d.Item(ui::IDOK).GetRect();
      EXPECT_EQ(d.Item(ui::IDCANCEL).GetRect().top, ok.top);
      EXPECT_GE(ok.top, row.bottom);
      EXPECT_LT(ok.top - row.bottom, 2 * ok.Height()) << "an empty band above the buttons";
      EXPECT_LT(d.GetClientRect().Height() - ok.bottom, ok.Height());
      EXPECT_EQ(d.GetItemText(kNsName), c.name);
      if (c.mode == NewSystemMode::kNewBaseunit) {
        // The base's name cannot be typed over.
        EXPECT_FALSE(ui::user::TypeText(d, kNsName, "Other"));
        EXPECT_EQ(d.GetItemText(kNsName), "Base");
      }
      if (std::string(c.shot) == "NewSystemDlgNewTwoWireUnit") {
        // RTU0, RTU1 and RTU2 hold 0 to 2: the lowest free id first.
        EXPECT_EQ(d.Combo(kNsUnitId).GetItemText(d.Combo(kNsUnitId).GetCurSel()), "3");
        EXPECT_EQ(d.Combo(kNsUnitId).GetCount(), 253);
      }
      testsupport::CheckReadableScreenshot(d, c.shot);
      d.EndDialog(ui::IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  }
  sqlite3_close(catalogue);
}

// Choosing MODBUS in New System shows "Allow Byte mapping" in the row kept
// for it: no field, and not OK, moves from under the pointer, the window
// keeps its size, and no control covers another, whichever bus is chosen.
TEST_F(StructurePaths, ChoosingTheControllerMovesNoFieldOfNewSystem) {
  sqlite3* catalogue = nullptr;
  ASSERT_EQ(sqlite3_open(folder_.CataloguePath().c_str(), &catalogue), SQLITE_OK);
  editortest::FixedAliasMode alias(6);
  testsupport::ScriptedUi script;
  NewSystemDlg dlg;
  dlg.mode = NewSystemMode::kNewSystem;
  dlg.user = folder_.User();
  dlg.catalogue = catalogue;
  dlg.aliasDialog = &alias;
  script.ExpectDialog("New System", [&](ui::Dialog& d) {
    const auto places = [&] {
      std::vector<std::string> shown;
      for (int id : d.ControlIds()) {
        if (id <= 0 || id == kNsByteMapping || !d.Item(id).IsVisible()) continue;
        const ui::Rect r = d.Item(id).GetRect();
        shown.push_back(std::to_string(id) + " " + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                        std::to_string(r.Width()) + "x" + std::to_string(r.Height()));
      }
      const ui::Rect client = d.GetClientRect();
      shown.push_back("window " + std::to_string(client.Width()) + "x" + std::to_string(client.Height()));
      return shown;
    };
    ui::ComboCtrl buses = d.Combo(kNsController);
    ASSERT_GT(buses.GetCount(), 1);
    ASSERT_NE(buses.GetItemText(buses.GetCurSel()), "MODBUS") << "a new system starts with the first bus";
    const std::string otherBus = buses.GetItemText(buses.GetCurSel());
    const std::vector<std::string> before = places();
    EXPECT_FALSE(d.Item(kNsByteMapping).IsVisible());
    testsupport::CheckTidyScreenshot(d, "NewSystemDlgOtherBus");

    ASSERT_TRUE(ui::user::ChooseItemText(d, kNsController, "MODBUS"));
    EXPECT_TRUE(d.Item(kNsByteMapping).IsVisible());
    EXPECT_EQ(places(), before);
    // The box stands between the controller and the ESN rows.
    const ui::Rect box = d.Item(kNsByteMapping).GetRect();
    EXPECT_GE(box.top, d.Item(kNsController).GetRect().bottom);
    EXPECT_LE(box.bottom, d.Item(kNsEsn).GetRect().top);
    testsupport::CheckTidyScreenshot(d, "NewSystemDlgModbus");

    ASSERT_TRUE(ui::user::ChooseItemText(d, kNsController, otherBus));
    EXPECT_FALSE(d.Item(kNsByteMapping).IsVisible());
    EXPECT_EQ(places(), before);
    d.EndDialog(ui::IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  sqlite3_close(catalogue);
}

}  // namespace
