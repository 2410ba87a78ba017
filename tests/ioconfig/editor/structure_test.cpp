// The structural commands of systems and units on real widgets, real user
// databases and the built catalogue: New System through the scripted
// dialog, Edit Name & Controller, deleting systems, and the unit commands,
// with failures injected into the working copy.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "configdb/userdb/address_list_job.h"
#include "tests/ioconfig/editor/structure_session.h"
#include "tests/support/userdb/query.h"

namespace {

using namespace ioconfig;
using editortest::Exec;
using editortest::ToolSession;
using testsupport::QueryInt;
using testsupport::QueryRows;
using testsupport::QueryText;

using editortest::Answer;
using editortest::FillSystem;
using editortest::FillUnit;
using editortest::FixedAliasMode;
using editortest::SystemForm;

// Every test in this file runs on a program folder with three systems: Zeta and Gamma built by
// Radio, and Ridge built by TwoWire. Zeta and Ridge use the MODBUS bus and Gamma uses IVC MUX.
class Structure : public editortest::StructureSession {
protected:
  // SetUp runs before each test body, so the folder exists before Run opens the tool on it.
  void SetUp() override {
    folder_.Build({editortest::Radio("Zeta", "MODBUS", 2), editortest::TwoWire("Ridge", "MODBUS", 2),
                   editortest::Radio("Gamma", "IVC MUX", 1)});
  }
};

// Every working-copy row of the named system, table by table.
std::vector<std::string> SystemRows(sqlite3* db, const std::string& name) {
  // The name is placed inside single quotes in the SQL as given. A caller must therefore double
  // any quote itself: the system named Farm 'North' is passed as Farm ''North''.
  const std::string system = "(SELECT SystemID FROM TempSystems WHERE SystemName = " + std::string("'") + name + "')";
  // This subquery of the system's unit ids is reused by the card query below.
  const std::string units = "(SELECT UnitID FROM TempBaseUnit WHERE SystemID = " + system + ")";
  std::vector<std::string> rows;
  // The queries run in a fixed order: system, cycle, host, units, cards, IO counts. Units are
  // ordered by IsHost, so ordinary units come before the host unit. Cards and IOs are counted only
  // for non-host units. The tests rely on these positions, for example rows[3] being the first
  // ordinary unit.
  for (const std::string& sql :
       {"SELECT 'system', SystemName, BusType, SystemTypeID FROM TempSystems WHERE SystemID = " + system,
        "SELECT 'cycle', Cycle, Optimisation FROM TempRouteCycles WHERE SystemID = " + system,
        "SELECT 'host', BusType, PreDef FROM TempHost WHERE SystemID = " + system,
        "SELECT 'unit', Description, UnitType, ESN, IsHost, IsBase, FirmwareName, FirmwareVersion, W2sID FROM "
        "TempBaseUnit WHERE SystemID = " + system + " ORDER BY IsHost, Description",
        "SELECT 'card', CardNumber, CardType, Version FROM TempCards WHERE UnitID IN " + units +
            " AND UnitID IN (SELECT UnitID FROM TempBaseUnit WHERE IsHost = 0) ORDER BY CardNumber",
        "SELECT 'ios', CardID, COUNT(*) FROM TempIOs WHERE UnitID IN (SELECT UnitID FROM TempBaseUnit WHERE IsHost = 0 "
        "AND SystemID = " + system + ") GROUP BY CardID"}) {
    // The expected rows below read each result row as its columns joined by '|'.
    for (const std::string& row : QueryRows(db, sql)) rows.push_back(row);
  }
  return rows;
}

// A new radio system is created from the systems list's context menu. The test checks every
// working-copy row, the list entry, the saved Systems table and a single recorded "fixed blocks"
// call.
TEST_F(Structure, NewRadioSystemFromTheListIsSavedWithEveryRow) {
  Run([&](IoConfigDlg& d) {
    // The quote, the percent sign and the non-ASCII UTF-8 bytes test that the name survives the
    // command's SQL and display unchanged.
    const std::string name = "Farm 'North' 100% \xC3\x98kern";
    SystemForm form;
    form.name = name;
    form.esn = "7421000000000901";
    // The dialog handler is registered before the right click because the dialog opens inside
    // Dispatch and the script fills it then.
    script_.ExpectDialog("New System", FillSystem(form));
    RightClickList(d, {"Zeta"}, "New System");
    sqlite3* db = ToolSession::Parent(d);
    // SystemRows needs the quotes doubled. In the expected rows, type 0 gives SystemTypeID 1. Host
    // PreDef 2 is the mode FixedAliasMode(2) returns, because the form clicks View.
    EXPECT_EQ(SystemRows(db, "Farm ''North'' 100% \xC3\x98kern"),
              (std::vector<std::string>{"system|" + name + "|MODBUS|1", "cycle|8|1", "host|MODBUS|2",
                                        "unit|Base|742|7421000000000901|0|1|TavixBase|1.25|0",
                                        "unit|Tavix Host Unit|769|7690000000000000|1|0|TavixHost|1.86|~",
                                        "card|0|742|0", "card|1|764|0"}));
    const std::vector<std::string> names = session_.ListNames(d);
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
    // Saved at once: the saved tables hold it.
    EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM Systems WHERE SystemName = 'Farm ''North'' 100% \xC3\x98kern'"), 1);
    // The recording command seams count exactly one "fixed blocks" call for the new system.
    EXPECT_EQ(session_.calls->Of("fixed blocks").size(), 1u);
  });
}

// This form picks the second system type with the IVC MUX bus and skips the alias choice.
TEST_F(Structure, NewTwoWireSystemHasItsIOsOnCardZeroAndNoPlatform) {
  Run([&](IoConfigDlg& d) {
    SystemForm form;
    form.type = 1;
    form.name = "Cable";
    form.controller = "IVC MUX";
    form.pickAlias = false;
    form.esn = "79700123";
    script_.ExpectDialog("New System", FillSystem(form));
    RightClickList(d, {"Zeta"}, "New System");
    const std::vector<std::string> rows = SystemRows(ToolSession::Parent(d), "Cable");
    // Asserting at least six rows stops the test before rows[3] or rows.begin() + 5 could run past
    // the end.
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows[0], "system|Cable|IVC MUX|2");
    // rows[4] is the host unit, which sorts after RTU0. It is left unchecked here.
    EXPECT_EQ(rows[3], "unit|RTU0|797|79700123|0|0|2-WireRTU|1.00|0");
    // The only card of the two-wire unit is card 0. The count of 8 IOs all sit on that card.
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 5, rows.end()),
              (std::vector<std::string>{"card|0|797|0", "ios|0|8"}));
  });
}

// The injected trigger makes the base unit's insert fail partway through New System. Everything
// the command wrote before that point must be gone, and a later New System must still save.
TEST_F(Structure, AFailedNewSystemRollsBackReleasesTheSavepointAndTheNextSaveWorks) {
  Run([&](IoConfigDlg& d) {
    sqlite3* db = ToolSession::Parent(d);
    // A TEMP trigger exists only on this connection. RAISE(ABORT) fails the inserting statement,
    // which drives the tool into its error path.
    Exec(db, "CREATE TEMP TRIGGER refuse_base BEFORE INSERT ON TempBaseUnit WHEN NEW.Description = 'Base' BEGIN "
             "SELECT RAISE(ABORT, 'injected'); END");
    const std::vector<std::string> names = session_.ListNames(d);
    SystemForm form;
    form.name = "Doomed";
    form.esn = "7421000000000902";
    script_.ExpectDialog("New System", FillSystem(form));
    // The error box must show this exact text.
    script_.ExpectBox("Errors occurred, no changes commited to database.", ui::IDOK);
    RightClickList(d, {"Zeta"}, "New System");
    EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM TempSystems WHERE SystemName = 'Doomed'"), 0);
    // Cycles or hosts left without a system would mean the rollback missed rows written before the
    // failing insert.
    EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM TempRouteCycles WHERE SystemID NOT IN (SELECT SystemID FROM "
                           "TempSystems)"), 0);
    EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM TempHost WHERE SystemID NOT IN (SELECT SystemID FROM TempSystems)"), 0);
    // sqlite3_get_autocommit returns nonzero only when no transaction is open. Zero here would
    // mean the failed command's transaction was never ended.
    EXPECT_EQ(sqlite3_get_autocommit(db), 1) << "the savepoint's transaction is still open";
    EXPECT_EQ(session_.ListNames(d), names);

    // The next new system is created and saved: the save's transaction begins.
    Exec(db, "DROP TRIGGER refuse_base");
    form.name = "Second";
    form.esn = "7421000000000903";
    script_.ExpectDialog("New System", FillSystem(form));
    RightClickList(d, {"Zeta"}, "New System");
    // Seeing Second in the saved Systems table shows that the save after the failure began and
    // committed its transaction. Doomed never reached the saved table.
    EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM Systems WHERE SystemName = 'Second'"), 1);
    EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM Systems WHERE SystemName = 'Doomed'"), 0);
  });
}

// Changing a system's bus while it has playback asks first. No leaves everything alone; Yes clears
// the playback rows and saves.
TEST_F(Structure, ABusChangeOfASystemWithPlaybackAsksFirst) {
  Run([&](IoConfigDlg& d) {
    sqlite3* db = ToolSession::Parent(d);
    const std::string zeta = "(SELECT SystemID FROM TempSystems WHERE SystemName = 'Zeta')";
    const std::string zetaIOs = "(SELECT IOID FROM TempIOs WHERE UnitID IN (SELECT UnitID FROM TempBaseUnit WHERE "
                                "SystemID = " + zeta + "))";
    // Zeta is marked with Playback = 1 and given exactly two TempPlayback rows (LIMIT 2). The
    // count of 2 then shows whether the rows were kept or cleared.
    Exec(db, "UPDATE TempSystems SET Playback = 1 WHERE SystemID = " + zeta + "; INSERT INTO TempPlayback (IOID, Addr) "
             "SELECT IOID, 100 FROM TempIOs WHERE IOID IN " + zetaIOs + " LIMIT 2");
    // Each call to editTo returns a filler that picks the bus by its text and presses OK, leaving
    // the name alone.
    auto editTo = [](const std::string& bus) {
      return [bus](ui::Dialog& dlg) {
        EXPECT_TRUE(ui::user::ChooseItemText(dlg, kNsController, bus));
        EXPECT_TRUE(ui::user::Click(dlg, ui::IDOK));
      };
    };
    script_.ExpectDialog("Edit System Name & Controller", editTo("IVC MUX"));
    script_.ExpectBox("Changing bustype will cause all playback settings to be lost. Continue?", ui::IDNO);
    RightClickList(d, {"Zeta"}, "Edit Name && Controller");
    // BusType || Playback reads "MODBUS1": the bus is unchanged and the playback flag is still set
    // after No.
    EXPECT_EQ(QueryText(db, "SELECT BusType || Playback FROM TempSystems WHERE SystemName = 'Zeta'"), "MODBUS1");
    EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM TempPlayback WHERE IOID IN " + zetaIOs), 2);
    // No export call is recorded, so nothing was saved on the No path.
    EXPECT_TRUE(session_.calls->Of("export").empty());

    script_.ExpectDialog("Edit System Name & Controller", editTo("IVC MUX"));
    // The script is given just the start of the question shown earlier.
    script_.ExpectBox("Changing bustype", ui::IDYES);
    script_.ExpectBox("Change system from:\nZeta    MODBUS\nto:\nZeta    IVC MUX?", ui::IDYES);
    RightClickList(d, {"Zeta"}, "Edit Name && Controller");
    EXPECT_EQ(QueryText(db, "SELECT BusType FROM TempSystems WHERE SystemName = 'Zeta'"), "IVC MUX");
    EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM TempPlayback WHERE IOID IN " + zetaIOs), 0);
    // The saved Systems table already holds the new bus, so the change was saved at once.
    EXPECT_EQ(QueryText(db, "SELECT BusType FROM Systems WHERE SystemName = 'Zeta'"), "IVC MUX");
    // The system's host row follows the bus change to IVC MUX.
    EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM TempHost WHERE BusType = 'IVC MUX' AND SystemID = " + zeta), 1);
  });
}

// Changing only the alias mode brings up no confirmation box. The system's modify time still
// moves, and the new mode is saved.
TEST_F(Structure, OnlyTheAliasModeChangedAsksNothingAndMarksTheSystemChanged) {
  Run([&](IoConfigDlg& d) {
    sqlite3* db = ToolSession::Parent(d);
    const std::string host = "SELECT PreDef FROM TempHost WHERE BusType = 'MODBUS' AND SystemID = (SELECT SystemID FROM "
                             "TempSystems WHERE SystemName = 'Zeta')";
    // Host PreDef starts at 2, the value the View label below shows as "Bytes in Bits".
    EXPECT_EQ(QueryInt(db, host), 2);
    // This replaces the mode chooser installed by Run, so clicking View now yields 3, which the
    // label shows as "Bytes in Words".
    d.SetAliasModeDialog(std::make_unique<FixedAliasMode>(3));
    script_.ExpectDialog("Edit System Name & Controller", [](ui::Dialog& dlg) {
      EXPECT_EQ(dlg.GetItemText(kNsView), "Bytes in Bits");
      EXPECT_TRUE(ui::user::Click(dlg, kNsView));
      EXPECT_EQ(dlg.GetItemText(kNsView), "Bytes in Words");
      EXPECT_TRUE(ui::user::Click(dlg, ui::IDOK));
    });
    // Every system's LastModifyTime is set to an old stamp, so the query below finds only the
    // systems the edit touched.
    Exec(db, "UPDATE TempSystems SET LastModifyTime = '2001-01-01 00:00:00'");
    RightClickList(d, {"Zeta"}, "Edit Name && Controller");
    EXPECT_EQ(QueryInt(db, host), 3);
    // Marked changed, and saved at once from the list.
    EXPECT_EQ(QueryRows(db, "SELECT SystemName FROM TempSystems WHERE LastModifyTime > '2001-01-01 00:00:00'"),
              std::vector<std::string>{"Zeta"});
    // The saved Host table holds 3 as well.
    EXPECT_EQ(QueryInt(db, "SELECT PreDef FROM Host WHERE BusType = 'MODBUS' AND SystemID = (SELECT SystemID FROM "
                           "Systems WHERE SystemName = 'Zeta')"), 3);
  });
}

// Deleting two selected systems asks once and removes their rows from working and saved tables. It
// also removes orphaned cards, IOs and params, and the scratch list rows. Deleting one system asks
// in the singular.
TEST_F(Structure, DeletingSelectedSystemsAsksOnceAndRemovesEveryRow) {
  {
    // Settings and W2S host rows are written straight into the folder's user database for every
    // unit and system. The database is closed before Run opens the tool on the folder.
    sqlite3* db = folder_.User();
    Exec(db, "INSERT INTO TempUnitSetting (UnitID, SettingItemID, SettingValue) SELECT UnitID, 1, '5' FROM TempBaseUnit;"
             "INSERT INTO TempW2SHost (SystemID, HostID) SELECT SystemID, 1 FROM TempSystems;"
             "INSERT INTO UnitSetting (UnitID, SettingItemID, SettingValue) SELECT UnitID, 1, '5' FROM TempBaseUnit;"
             "INSERT INTO W2SHost (SystemID, HostID) SELECT SystemID, 1 FROM TempSystems");
    folder_.CloseUser();
  }
  Run([&](IoConfigDlg& d) {
    sqlite3* db = ToolSession::Parent(d);
    // Gamma's unit count is taken before the delete. One setting per unit was inserted, so exactly
    // that many settings should remain afterwards.
    const long long gammaUnits = QueryInt(db, "SELECT COUNT(*) FROM TempBaseUnit WHERE SystemID = (SELECT SystemID FROM "
                                              "TempSystems WHERE SystemName = 'Gamma')");
    // The question carries the count of selected systems, here 2.
    script_.ExpectBox("Delete these 2 systems and all units in the systems?", ui::IDYES);
    RightClickList(d, {"Ridge", "Zeta"}, "Delete Systems");
    EXPECT_EQ(session_.ListNames(d), std::vector<std::string>{"Gamma"});
    // Every listed table is checked against Gamma's SystemID taken from TempSystems, the saved
    // tables included.
    for (const char* table : {"TempSystems", "TempHost", "TempRouteCycles", "TempBaseUnit", "TempW2SHost", "Systems",
                              "BaseUnit", "W2SHost"}) {
      EXPECT_EQ(QueryInt(db, std::string("SELECT COUNT(*) FROM ") + table +
                                 " WHERE SystemID NOT IN (SELECT SystemID FROM TempSystems WHERE SystemName = 'Gamma')"),
                0)
          << table;
    }
    for (const char* table : {"TempUnitSetting", "UnitSetting"}) {
      EXPECT_EQ(QueryInt(db, std::string("SELECT COUNT(*) FROM ") + table), gammaUnits) << table;
    }
    for (const char* orphans : {"SELECT COUNT(*) FROM TempCards WHERE UnitID NOT IN (SELECT UnitID FROM TempBaseUnit)",
                                "SELECT COUNT(*) FROM TempIOs WHERE UnitID NOT IN (SELECT UnitID FROM TempBaseUnit)",
                                "SELECT COUNT(*) FROM TempIOParams WHERE IOID NOT IN (SELECT IOID FROM TempIOs)"}) {
      EXPECT_EQ(QueryInt(db, orphans), 0) << orphans;
    }
    // The scratch database's LIST1 rows of the deleted systems go too.
    EXPECT_EQ(QueryInt(d.Connections().CurrentScratch(), "SELECT COUNT(*) FROM LIST1 WHERE System <> 'Gamma'"), 0);

    // One system: the question in the singular; No keeps it.
    script_.ExpectBox("Delete this system and all units in the system?", ui::IDNO);
    // With a single row selected, the menu item reads "Delete System".
    RightClickList(d, {"Gamma"}, "Delete System");
    EXPECT_EQ(session_.ListNames(d), std::vector<std::string>{"Gamma"});
  });
}

// In the editing view, the name "base" is refused in lowercase too. A new unit gets cards 0 and 1
// and is parented to the base. Once the ordinary units reach 254, both unit commands refuse before
// any dialog opens.
TEST_F(Structure, UnitLimitSecondBaseAndANewUnitWithItsPlatform) {
  Run([&](IoConfigDlg& d) {
    // Edit opens Zeta in the editing view. Child is that view's database, where the unit commands
    // write.
    session_.Edit(d, "Zeta");
    sqlite3* child = ToolSession::Child(d);
    const ui::TreeItem system = ToolSession::Find(d, {"Zeta"});
    // A second base is refused by name.
    script_.ExpectDialog("New Unit", FillUnit("base", "7421000000000950"));
    script_.ExpectBox("Invalid name, please enter again.", ui::IDOK);
    Choose(d, system, "New Unit");
    EXPECT_EQ(QueryInt(child, "SELECT COUNT(*) FROM TempBaseUnit WHERE ESN = '7421000000000950'"), 0);

    // The quote and percent sign in this name test the unit insert's SQL and the tree label.
    script_.ExpectDialog("New Unit", FillUnit("Pump 'A' 50%", "7421000000000951"));
    Choose(d, system, "New Unit");
    const std::string unit = QueryText(child, "SELECT UnitID FROM TempBaseUnit WHERE ESN = '7421000000000951'");
    EXPECT_EQ(QueryRows(child, "SELECT CardNumber || ':' || CardType FROM TempCards WHERE UnitID = " + unit +
                                   " ORDER BY CardNumber"),
              (std::vector<std::string>{"0:742", "1:753"}));
    // The new unit's ParentID equals the UnitID of the unit with IsBase = 1.
    EXPECT_EQ(QueryText(child, "SELECT ParentID FROM TempBaseUnit WHERE UnitID = " + unit),
              QueryText(child, "SELECT UnitID FROM TempBaseUnit WHERE IsBase = 1"));
    EXPECT_GT(QueryInt(child, "SELECT COUNT(*) FROM TempIOs WHERE UnitID = " + unit), 0);
    const ui::TreeItem item = UnitItem(d, "Pump 'A' 50%");
    ASSERT_NE(item, ui::kNoItem);
    // The unit item's second child is card 1, labelled with its type first.
    EXPECT_EQ(d.Tree(kSystemTree).GetItemText(d.Tree(kSystemTree).GetNextSibling(d.Tree(kSystemTree).GetChild(item))),
              "753 Card 1");
    EXPECT_TRUE(d.Item(kSaveButton).IsEnabled());

    // 254 ordinary units: the next is refused before the dialog.
    Exec(child, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 251) INSERT INTO TempBaseUnit "
                "(UnitID, SystemID, UnitType, ESN, Description, IsHost, IsBase, IsTemplate) SELECT 1000 + i, SystemID, "
                "'742', 'X' || i, 'Filler ' || i, 0, 0, 0 FROM n, TempSystems");
    EXPECT_EQ(QueryInt(child, "SELECT COUNT(*) FROM TempBaseUnit WHERE IsBase = 0 AND IsHost = 0 AND IsTemplate = 0"), 254);
    // No dialog is registered, so the refusal box must come before the New Unit dialog would open.
    script_.ExpectBox("Too many units in the system.", ui::IDOK);
    Choose(d, system, "New Unit");
    script_.ExpectBox("Too many units in the system.", ui::IDOK);
    Choose(d, system, "Add Partly Defined Unit");
    // This answer is registered last because the tool asks it when the session closes with unsaved
    // changes. No discards them.
    script_.ExpectBox("Save before exit?", ui::IDNO);
  });
}

// The trigger fails the insert of card 1 after the unit row is written. The unit count, the tree
// labels, the disabled Save button and the closed transaction show everything was undone.
TEST_F(Structure, AFailedNewUnitLeavesNeitherRowsNorItems) {
  Run([&](IoConfigDlg& d) {
    session_.Edit(d, "Zeta");
    sqlite3* child = ToolSession::Child(d);
    Exec(child, "CREATE TEMP TRIGGER refuse_card BEFORE INSERT ON TempCards WHEN NEW.CardNumber = 1 BEGIN "
                "SELECT RAISE(ABORT, 'injected'); END");
    // The whole tree's labels are captured so that any leftover item shows up as a difference.
    const std::vector<std::string> before = ToolSession::Labels(d, d.Tree(kSystemTree).GetRoot());
    const long long units = QueryInt(child, "SELECT COUNT(*) FROM TempBaseUnit");
    script_.ExpectDialog("New Unit", FillUnit("Never", "7421000000000960"));
    script_.ExpectBox("Errors occurred, no changes commited to database.", ui::IDOK);
    Choose(d, ToolSession::Find(d, {"Zeta"}), "New Unit");
    EXPECT_EQ(QueryInt(child, "SELECT COUNT(*) FROM TempBaseUnit"), units);
    EXPECT_EQ(ToolSession::Labels(d, d.Tree(kSystemTree).GetRoot()), before);
    EXPECT_FALSE(d.Item(kSaveButton).IsEnabled());
    EXPECT_EQ(sqlite3_get_autocommit(child), 1);
  });
}

// RTU1 is made the parent of RTU2 and given a setting. Deleting it asks two questions. RTU2 then
// takes RTU1's former parent, and RTU1's cards, IOs, settings and orphaned params are gone.
TEST_F(Structure, DeletingAStoreAndForwardUnitMovesItsChildrenAndItsSettings) {
  Run([&](IoConfigDlg& d) {
    session_.Edit(d, "Zeta");
    sqlite3* child = ToolSession::Child(d);
    const std::string rtu1 = QueryText(child, "SELECT UnitID FROM TempBaseUnit WHERE Description = 'RTU1'");
    const std::string parent = QueryText(child, "SELECT IFNULL(ParentID, 0) FROM TempBaseUnit WHERE UnitID = " + rtu1);
    Exec(child, "UPDATE TempBaseUnit SET ParentID = " + rtu1 + " WHERE Description = 'RTU2'");
    Exec(child, "INSERT INTO TempUnitSetting (UnitID, SettingItemID, SettingValue) VALUES (" + rtu1 + ", 1, '9')");
    script_.ExpectBox("Delete this unit and all cards in the unit?", ui::IDYES);
    script_.ExpectBox("This is a SAF unit.", ui::IDYES);
    Choose(d, UnitItem(d, "RTU1"), "Delete Unit");
    EXPECT_EQ(QueryInt(child, "SELECT COUNT(*) FROM TempBaseUnit WHERE UnitID = " + rtu1), 0);
    EXPECT_EQ(QueryText(child, "SELECT ParentID FROM TempBaseUnit WHERE Description = 'RTU2'"), parent);
    for (const char* table : {"TempCards", "TempIOs", "TempUnitSetting"}) {
      EXPECT_EQ(QueryInt(child, std::string("SELECT COUNT(*) FROM ") + table + " WHERE UnitID = " + rtu1), 0) << table;
    }
    EXPECT_EQ(QueryInt(child, "SELECT COUNT(*) FROM TempIOParams WHERE IOID NOT IN (SELECT IOID FROM TempIOs)"), 0);
    EXPECT_EQ(UnitItem(d, "RTU1"), ui::kNoItem);
    EXPECT_TRUE(d.Item(kSaveButton).IsEnabled());

    // The base stays.
    script_.ExpectBox("Delete this unit and all cards in the unit?", ui::IDYES);
    // The base asks the same first question, then refuses with a box, and its item stays.
    script_.ExpectBox("Base cannot be deleted.", ui::IDOK);
    Choose(d, UnitItem(d, "Base"), "Delete Unit");
    EXPECT_NE(UnitItem(d, "Base"), ui::kNoItem);
    script_.ExpectBox("Save before exit?", ui::IDNO);
  });
}

// Renaming to "BASE" is refused and asked again. The accepted rename then offers a W2sID change,
// where 255 is accepted. Out-of-range or non-numeric IDs are refused without changing the stored
// 255.
TEST_F(Structure, RenameRoundTripsAndTwoWireIdsAreOneTo255) {
  Run([&](IoConfigDlg& d) {
    session_.Edit(d, "Ridge");
    sqlite3* child = ToolSession::Child(d);
    const std::string name = "O'Brien 50% \xC3\x86r\xC3\xB8";
    const ui::TreeItem unit = UnitItem(d, "RTU1");
    ASSERT_NE(unit, ui::kNoItem);
    // ItemUnitId gives the tree item's UnitID, which is used in the queries.
    const std::string id = std::to_string(d.ItemUnitId(unit));
    // Renaming to "Base" asks again; the second answer stands.
    script_.ExpectDialog("Input box", Answer("BASE"));
    script_.ExpectBox("Invalid unit name, please enter again.", ui::IDOK);
    script_.ExpectDialog("Input box", Answer(name.c_str()));
    script_.ExpectBox("Rename this unit from: RTU1 to: " + name, ui::IDYES);
    script_.ExpectBox("The current W2sID is 1, do you want change the ID?", ui::IDYES);
    // 255 is accepted as the upper end of the ID range.
    script_.ExpectDialog("Input box", Answer("255"));
    Choose(d, unit, "Rename Unit");
    EXPECT_EQ(QueryText(child, "SELECT Description || '#' || W2sID FROM TempBaseUnit WHERE UnitID = " + id),
              name + "#255");
    const ui::TreeItem renamed = UnitItem(d, name);
    ASSERT_NE(renamed, ui::kNoItem);
    EXPECT_NE(d.Tree(kSystemTree).GetItemText(renamed).find("255"), std::string::npos);

    struct Refusal {
      std::string typed;
      std::string message;
    };
    // 256 and 0 fall just outside the range 1 to 255. The dash and the statement text are not
    // numeric.
    for (const Refusal& r : {Refusal{"256", "ID out of range!"}, Refusal{"0", "ID out of range!"},
                             Refusal{"-", "This ID number should be numeric!"},
                             Refusal{"2; DROP TABLE TempBaseUnit", "This ID number should be numeric!"}}) {
      // Cancel on the name input still leads on to the W2sID question, so each refusal is reached
      // without renaming.
      script_.ExpectDialog("Input box", Answer(nullptr));
      script_.ExpectBox("do you want change the ID?", ui::IDYES);
      script_.ExpectDialog("Input box", Answer(r.typed.c_str()));
      script_.ExpectBox(r.message, ui::IDOK);
      Choose(d, UnitItem(d, name), "Rename Unit");
      EXPECT_EQ(QueryText(child, "SELECT W2sID FROM TempBaseUnit WHERE UnitID = " + id), "255") << r.typed;
    }
    // Save copies the editing view's data to the parent. The unit is then found in the saved
    // BaseUnit table by its ESN.
    session_.Save(d);
    const std::string esn = QueryText(child, "SELECT ESN FROM TempBaseUnit WHERE UnitID = " + id);
    EXPECT_EQ(QueryText(ToolSession::Parent(d), "SELECT Description || '#' || W2sID FROM BaseUnit WHERE ESN = '" + esn +
                                                    "'"),
              name + "#255");
  });
}

// A partly defined unit is stored with no firmware or W2sID and is parented to the base. Card 1
// has no type or version. The tree and status line mark it as partly defined.
TEST_F(Structure, PartlyDefinedUnitsAreShownAndStoredWithoutFirmware) {
  Run([&](IoConfigDlg& d) {
    session_.Edit(d, "Zeta");
    sqlite3* child = ToolSession::Child(d);
    script_.ExpectDialog("New Partly Defined Unit", FillUnit("Later", "7421000000000970"));
    Choose(d, ToolSession::Find(d, {"Zeta"}), "Add Partly Defined Unit");
    // The expected "~|00|~|1" means: NULL firmware, IsBase 0 and IsTemplate 0 together, NULL
    // W2sID, and ParentID equal to the base's UnitID.
    EXPECT_EQ(QueryText(child, "SELECT IFNULL(FirmwareName, '~') || '|' || IsBase || IsTemplate || '|' || "
                               "IFNULL(W2sID, '~') || '|' || (ParentID = (SELECT UnitID FROM TempBaseUnit WHERE IsBase "
                               "= 1)) FROM TempBaseUnit WHERE ESN = '7421000000000970'"),
              "~|00|~|1");
    const std::string unit = QueryText(child, "SELECT UnitID FROM TempBaseUnit WHERE ESN = '7421000000000970'");
    // "1::" is card 1 with an empty type and version.
    EXPECT_EQ(QueryRows(child, "SELECT CardNumber || ':' || CardType || ':' || Version FROM TempCards WHERE UnitID = " +
                                   unit + " ORDER BY CardNumber"),
              (std::vector<std::string>{"0:742:0", "1::"}));
    const ui::TreeItem item = UnitItem(d, "Later");
    ASSERT_NE(item, ui::kNoItem);
    ui::TreeCtrl tree = d.Tree(kSystemTree);
    EXPECT_NE(tree.GetItemText(item).find(" (Part Defined)"), std::string::npos);
    // Labels returns the children of the item: card 0 marked partly defined, and card 1 with no
    // type before "Card".
    EXPECT_EQ(ToolSession::Labels(d, item), (std::vector<std::string>{"742 Card 0 (Part Defined)", " Card 1"}));
    // The status line counts the partly defined units.
    EXPECT_NE(d.GetItemText(kStatusText).find("Part def=1"), std::string::npos);
    // "Base" is refused even as a partly defined unit.
    script_.ExpectDialog("New Partly Defined Unit", FillUnit("Base", "7421000000000971"));
    // Naming the unit Base is refused here as well.
    script_.ExpectBox("Invalid name, please enter again.", ui::IDOK);
    Choose(d, ToolSession::Find(d, {"Zeta"}), "Add Partly Defined Unit");
    script_.ExpectBox("Save before exit?", ui::IDNO);
  });
}

}  // namespace
