// Editing a system in the configuration tool on real widgets and real user
// databases: the editing copy beside the user database, Save (the working
// copy, DBHistory, the export, the copy back), the ways out of a system, the
// base and route-cycle checks, a save that fails, and a round trip that must
// lose nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <iterator>

#include "configdb/connections/db_connections.h"
#include "configdb/workingcopy/physical_ios.h"
#include "configdb/lookups/record_lookups.h"
#include "ioconfig/addressing/lists/mapping_indexes.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "platform/files.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/ioconfig/editor/recording_seams.h"
#include "tests/ioconfig/editor/tool_opening.h"
#include "tests/ioconfig/editor/systems_list_rows.h"
#include "tests/support/ui/scripted_ui.h"
#include "tests/support/userdb/every_kind_of_row.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/system_dump.h"
#include "tests/support/userdb/system_fixture_builder.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace {

using namespace ioconfig;
using configdb::DbPair;
using editortest::ListColumn;
using editortest::RowOf;
using testsupport::QueryInt;
using testsupport::QueryRows;
using testsupport::QueryText;

// Equal row sets; a difference names only the rows that differ.
void ExpectSameRows(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                    const std::string& what) {
  std::vector<std::string> missing, extra;
  std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
  std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
  for (const std::string& row : missing) ADD_FAILURE() << what << ": missing " << row;
  for (const std::string& row : extra) ADD_FAILURE() << what << ": extra " << row;
  EXPECT_EQ(actual.size(), expected.size()) << what;
}

void Exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << sql << ": " << (message ? message : "");
  sqlite3_free(message);
}

class Editing : public ::testing::Test {
protected:
  void SetUp() override {
    folder_.Build({editortest::Radio("Zeta", "MODBUS", 2), editortest::Radio("O'Neil", "IVC MUX", 1),
                   editortest::TwoWire("Ridge", "MODBUS", 3)});
  }

  // Opens the tool on the folder's user database and runs `body` in its
  // window; the window is left with Exit afterwards if `body` did not.
  void Run(const std::function<void(IoConfigDlg&)>& body) {
    dlg_ = std::make_unique<IoConfigDlg>();
    editortest::ScriptToolOpening(*dlg_, calls_, script_, [this, body](ui::Dialog& d) {
      body(*dlg_);
      for (int i = 0; i < 3 && d.IsWindowVisible(); ++i) {
        if (!ui::user::Click(d, kExitButton)) break;
      }
      if (d.IsWindowVisible()) {
        ADD_FAILURE() << "Exit did not close the window";
        d.EndDialog(ui::IDCANCEL);
      }
    });
    dlg_->DoModal();
  }

  // Opens a system from the systems list; `copied`: the editing copy is made
  // afresh (the job's window shows).
  void Edit(IoConfigDlg& d, const std::string& name, bool copied = true) {
    if (copied) script_.ExpectDialog("Loading System", [](ui::Dialog&) {});
    ASSERT_TRUE(ui::user::ClickRow(d, kSystemsList, RowOf(d, name)));
    ASSERT_TRUE(ui::user::Click(d, kEditButton));
    ASSERT_TRUE(d.Item(kSystemTree).IsVisible());
  }

  // A change in the editing copy, as an edit makes it: Save is enabled.
  void Change(IoConfigDlg& d, const std::string& sql) {
    Exec(Child(d), sql);
    d.Item(kSaveButton).Enable(true);
  }

  void Save(IoConfigDlg& d) {
    script_.ExpectDialog("Saving System to database", [](ui::Dialog&) {});
    ASSERT_TRUE(ui::user::Click(d, kSaveButton));
  }

  static sqlite3* Parent(IoConfigDlg& d) { return d.Connections().UserOf(DbPair::kParent); }
  static sqlite3* Child(IoConfigDlg& d) { return d.Connections().UserOf(DbPair::kChild); }

  editortest::ProgramFolder folder_;
  testsupport::ScriptedUi script_;
  std::shared_ptr<editortest::CallLog> calls_ = std::make_shared<editortest::CallLog>();
  std::unique_ptr<IoConfigDlg> dlg_;
};

TEST_F(Editing, EditWorksOnTheEditingCopyAndSaveBringsTheChangeBackOnce) {
  {
    // The newest history row says the program that saved last; the save
    // updates that row, as the catalogue's version is the same.
    sqlite3* db = folder_.User();
    Exec(db, "UPDATE DBHistory SET CorvaneVersion = '3.0.1', LastModifyTime = '2001-01-01 00:00:00' WHERE ID = (SELECT "
             "MAX(ID) FROM DBHistory)");
    folder_.CloseUser();
  }
  Run([&](IoConfigDlg& d) {
    const long long historyRows = QueryInt(Parent(d), "SELECT COUNT(*) FROM DBHistory");
    Edit(d, "Zeta");
    EXPECT_TRUE(platform::FileExists(folder_.Path() + "/ChildDB"));
    EXPECT_TRUE(d.Connections().UsingChild());
    EXPECT_EQ(QueryRows(Parent(d), "SELECT SystemName FROM TempSystems WHERE SystemName LIKE 'Zeta%'"),
              std::vector<std::string>{"Zeta-AutoRenamedForChildImport!"});
    EXPECT_EQ(QueryRows(Child(d), "SELECT SystemName FROM TempSystems"), std::vector<std::string>{"Zeta"});
    ui::TreeCtrl tree = d.Tree(kSystemTree);
    EXPECT_EQ(tree.GetItemText(tree.GetChild(tree.GetRoot())).rfind("Zeta ", 0), 0u);
    EXPECT_FALSE(d.Item(kSaveButton).IsEnabled());

    Change(d, "UPDATE TempIOParams SET Value = '77' WHERE IOParamID = (SELECT MIN(IOParamID) FROM TempIOParams WHERE "
              "IOID IN (SELECT IOID FROM TempIOs WHERE IOType = 'DI')); UPDATE TempSystems SET LastModifyTime = "
              "datetime('now')");
    const std::string changed = QueryText(Child(d), "SELECT ESN || '#' || IONumber || ':' || ParamName FROM "
                                                    "TempIOParams JOIN TempIOs USING (IOID) JOIN TempBaseUnit USING "
                                                    "(UnitID) WHERE Value = '77'");
    Save(d);
    EXPECT_EQ(calls_->Of("export"), std::vector<std::string>{"export Zeta"});
    EXPECT_FALSE(d.Item(kSaveButton).IsEnabled());
    EXPECT_TRUE(d.Connections().UsingChild());
    // The child's saved tables and the parent's both hold the change.
    const std::string saved = "SELECT ESN || '#' || IONumber || ':' || ParamName FROM IOParams JOIN IOs USING (IOID) "
                              "JOIN BaseUnit USING (UnitID) WHERE Value = '77'";
    EXPECT_EQ(QueryText(Child(d), saved), changed);
    EXPECT_EQ(QueryText(Parent(d), saved), changed);
    // No parked row remains, in the working copy or the saved systems.
    for (const char* table : {"Systems", "TempSystems"}) {
      EXPECT_EQ(QueryRows(Parent(d), std::string("SELECT SystemName FROM ") + table + " ORDER BY SystemName"),
                (std::vector<std::string>{"O'Neil", "Ridge", "Zeta"}))
          << table;
    }
    EXPECT_EQ(QueryInt(Parent(d), "SELECT COUNT(*) FROM BaseUnit WHERE SystemID NOT IN (SELECT SystemID FROM Systems)"), 0);
    // The history row of the catalogue's version was brought up to date.
    EXPECT_EQ(QueryInt(Parent(d), "SELECT COUNT(*) FROM DBHistory"), historyRows);
    EXPECT_EQ(QueryText(Parent(d), "SELECT SysDBVersion || ' ' || CorvaneVersion FROM DBHistory ORDER BY ID DESC LIMIT 1"),
              "1.12 3.26.52");
    EXPECT_NE(QueryText(Parent(d), "SELECT LastModifyTime FROM DBHistory ORDER BY ID DESC LIMIT 1"),
              "2001-01-01 00:00:00");
  });
}

TEST_F(Editing, ASaveUnderAnotherCatalogueVersionAddsAHistoryRow) {
  {
    // Saved last under 1.11: a save with 1.12 adds a row, the next updates it.
    sqlite3* db = folder_.User();
    Exec(db, "INSERT INTO DBHistory (SysDBVersion, LastModifyTime, CorvaneVersion) VALUES ('1.11', datetime('now'), "
             "'3.20.0')");
    folder_.CloseUser();
  }
  Run([&](IoConfigDlg& d) {
    const long long rows = QueryInt(Parent(d), "SELECT COUNT(*) FROM DBHistory");
    Edit(d, "O'Neil");
    Change(d, "UPDATE TempBaseUnit SET Description = 'Renamed' WHERE IsHost = 0 AND IsBase = 0");
    Save(d);
    EXPECT_EQ(QueryInt(Parent(d), "SELECT COUNT(*) FROM DBHistory"), rows + 1);
    EXPECT_EQ(QueryText(Parent(d), "SELECT SysDBVersion || ' ' || CorvaneVersion FROM DBHistory ORDER BY ID DESC LIMIT 1"),
              "1.12 3.26.52");
    Change(d, "UPDATE TempBaseUnit SET Description = 'Renamed again' WHERE IsHost = 0 AND IsBase = 0");
    Save(d);
    EXPECT_EQ(QueryInt(Parent(d), "SELECT COUNT(*) FROM DBHistory"), rows + 1);
    EXPECT_EQ(QueryText(Parent(d), "SELECT COUNT(*) FROM BaseUnit WHERE Description = 'Renamed again'"), "1");
  });
}

TEST_F(Editing, ExitAsksAboutChangesAndNoDiscardsThemTwoWireHostIncluded) {
  {
    sqlite3* db = folder_.User();
    Exec(db, "INSERT INTO W2SHost (SystemID, MaxRTUID, CommSlots) SELECT SystemID, 32, 8 FROM Systems WHERE SystemName "
             "= 'Ridge'");
    folder_.CloseUser();
  }
  const char* hostSettings = "SELECT GROUP_CONCAT(MaxRTUID) FROM TempW2SHost";
  Run([&](IoConfigDlg& d) {
    // Opened and discarded before any save: the editing copy keeps nothing,
    // and the next opening copies the system afresh with its stored settings.
    Edit(d, "Ridge");
    EXPECT_EQ(QueryText(Child(d), hostSettings), "32");
    Change(d, "UPDATE TempW2SHost SET MaxRTUID = 99");
    script_.ExpectBox("Save before exit?", ui::IDNO);
    ASSERT_TRUE(ui::user::Click(d, kExitButton));
    EXPECT_EQ(QueryInt(Child(d), "SELECT COUNT(*) FROM TempW2SHost"), 0);
    Edit(d, "Ridge");
    EXPECT_EQ(QueryText(Child(d), hostSettings), "32");

    // Once saved, the editing copy holds the system.
    Change(d, "UPDATE TempBaseUnit SET Description = 'Kept' WHERE Description = 'RTU1'");
    Save(d);
    Change(d, "UPDATE TempW2SHost SET MaxRTUID = 99; UPDATE TempBaseUnit SET Description = 'Lost' WHERE IsHost = 0");

    // Cancel keeps the window in the system, with the changes.
    script_.ExpectBox("Changes have been made, save before exit?", ui::IDCANCEL);
    ASSERT_TRUE(ui::user::Click(d, kExitButton));
    EXPECT_TRUE(d.Item(kSystemTree).IsVisible());
    EXPECT_EQ(QueryText(Child(d), hostSettings), "99");

    // No: the working copy is the saved tables again, two-wire host included.
    script_.ExpectBox("Save before exit?", ui::IDNO);
    ASSERT_TRUE(ui::user::Click(d, kExitButton));
    EXPECT_TRUE(d.Item(kSystemsList).IsVisible());
    EXPECT_EQ(QueryText(Child(d), hostSettings), "32");
    EXPECT_EQ(QueryInt(Child(d), "SELECT COUNT(*) FROM TempBaseUnit WHERE Description = 'Lost'"), 0);
    EXPECT_EQ(QueryRows(Parent(d), "SELECT SystemName FROM TempSystems WHERE SystemName LIKE 'Ridge%'"),
              std::vector<std::string>{"Ridge"});

    // Opened again without a copy, it shows the stored value, and a save
    // does not bring the discarded one back.
    Edit(d, "Ridge", false);
    EXPECT_EQ(QueryText(Child(d), hostSettings), "32");
    Change(d, "UPDATE TempBaseUnit SET Description = 'Kept too' WHERE Description = 'RTU2'");
    // Yes saves and goes back to the systems list.
    script_.ExpectBox("Save before exit?", ui::IDYES);
    script_.ExpectDialog("Saving System to database", [](ui::Dialog&) {});
    ASSERT_TRUE(ui::user::Click(d, kExitButton));
    EXPECT_TRUE(d.Item(kSystemsList).IsVisible());
    EXPECT_EQ(d.GetItemText(kSaveButton), "Activate");
    EXPECT_EQ(QueryText(Parent(d), "SELECT GROUP_CONCAT(MaxRTUID) FROM W2SHost"), "32");
    EXPECT_EQ(QueryInt(Parent(d), "SELECT COUNT(*) FROM BaseUnit WHERE Description IN ('Kept', 'Kept too')"), 2);
  });
}

TEST_F(Editing, LeavingTheListAsksPerModifiedRowAndTheChosenSystemIsTheOnlyActiveOne) {
  Run([&](IoConfigDlg& d) {
    // A save sets the reference stamp; a system changed after it reads "Newer".
    Edit(d, "Zeta");
    Change(d, "UPDATE TempSystems SET LastModifyTime = datetime('now')");
    Save(d);
    ASSERT_TRUE(ui::user::Click(d, kExitButton));
    Exec(Parent(d), "UPDATE Systems SET LastModifyTime = '2099-01-01 00:00:00' WHERE SystemName IN ('O''Neil', 'Ridge')");
    Exec(Parent(d), "UPDATE Systems SET Description = 'Active' WHERE SystemName = 'Zeta'");
    d.RefreshSystemsList(false);
    EXPECT_EQ(ListColumn(d, 5), (std::vector<std::string>{"Newer", "Newer", ""}));
    script_.ExpectBox("Do you want Corvane to load the Tavix system:\n\nO'Neil\n", ui::IDNO);
    script_.ExpectBox("Do you want Corvane to load the Tavix system:\n\nRidge\n", ui::IDYES);
    ASSERT_TRUE(ui::user::Click(d, kExitButton));
  });
  EXPECT_EQ(dlg_->requestedName, "Ridge");
  EXPECT_TRUE(dlg_->systemFound);
  EXPECT_EQ(testsupport::QueryRows(folder_.User(), "SELECT SystemName FROM Systems WHERE Description = 'Active'"),
            std::vector<std::string>{"Ridge"});
  const std::string stamp = QueryText(folder_.User(), "SELECT strftime('%Y%m%d_%H%M%S', LastModifyTime, 'localtime') "
                                                      "FROM Systems WHERE SystemName = 'Ridge'");
  EXPECT_EQ(dlg_->requestedVersion, stamp);
  EXPECT_EQ(calls_->Of("backup"), std::vector<std::string>{"backup " + folder_.Path() + "|Ridge|" + stamp});
}

TEST_F(Editing, ARadioSystemWithoutABaseIsNotSaved) {
  {
    sqlite3* db = folder_.User();
    // O'Neil loses its base: Edit offers to add one.
    Exec(db, "DELETE FROM Cards WHERE CardType = '764' AND UnitID IN (SELECT UnitID FROM BaseUnit WHERE SystemID = "
             "(SELECT SystemID FROM Systems WHERE SystemName = 'O''Neil'))");
    folder_.CloseUser();
  }
  Run([&](IoConfigDlg& d) {
    script_.ExpectBox("There is no Base in this system, do you want to add it now?", ui::IDNO);
    Edit(d, "O'Neil");
    ASSERT_TRUE(ui::user::Click(d, kExitButton));

    Edit(d, "Zeta");
    Change(d, "DELETE FROM TempCards WHERE CardType = '764'");
    const std::vector<std::string> before = testsupport::DumpTables(Child(d), "%");
    for (int answer : {ui::IDNO, ui::IDYES}) {
      // Yes asks for the base; cancelled, nothing is saved either way.
      script_.ExpectBox("No changes may be saved until \na Base is added to the system.", answer);
      if (answer == ui::IDYES) script_.ExpectDialog("New Baseunit", [](ui::Dialog& dlg) { dlg.EndDialog(ui::IDCANCEL); });
      ASSERT_TRUE(ui::user::Click(d, kSaveButton));
      EXPECT_TRUE(d.Item(kSaveButton).IsEnabled());
      EXPECT_TRUE(calls_->Of("export").empty());
      EXPECT_EQ(testsupport::DumpTables(Child(d), "%"), before);
    }
    script_.ExpectBox("Save before exit?", ui::IDNO);
  });
}

TEST_F(Editing, ARouteCycleBelowTheMinimumIsRaisedBeforeTheSave) {
  {
    sqlite3* db = folder_.User();
    Exec(db, "INSERT INTO RouteCycles (SystemID, Cycle, Optimisation) SELECT SystemID, 2, 1 FROM Systems WHERE "
             "SystemName = 'Zeta'");
    folder_.CloseUser();
  }
  struct Case {
    int minimum;
    const char* box;  // "" none
    const char* cycle;
  } cases[] = {
      {8, "Route cycle time was too small and has been increased.", "8"},
      {64, "System is too large for any Cycle time!\n\nReduce the depth of the Store and Forward system design or\nreduce "
           "the number of Store and Forward units.",
       "32"},
      {4, "", "4"},
      {0, "", "2"},
  };
  Run([&](IoConfigDlg& d) {
    Edit(d, "Zeta");
    for (const Case& c : cases) {
      calls_->minRouteCycle = c.minimum;
      Change(d, "UPDATE TempRouteCycles SET Cycle = 2");
      if (*c.box != '\0') script_.ExpectBox(c.box, ui::IDOK);
      Save(d);
      EXPECT_EQ(QueryText(Parent(d), "SELECT Cycle FROM RouteCycles JOIN Systems USING (SystemID) WHERE SystemName = "
                                     "'Zeta'"),
                c.cycle)
          << c.minimum;
    }
    EXPECT_TRUE(script_.Transcribed("[Route Cycle was too small]"));
    EXPECT_TRUE(script_.Transcribed("[Route design cannot work]"));
  });
}

TEST_F(Editing, AFailedSaveChangesNoSavedTableAndKeepsSaveEnabled) {
  Run([&](IoConfigDlg& d) {
    Edit(d, "Zeta");
    // The working copy of IOs lacks a column its table has: its copy cannot
    // be made. The other changes come before it (Systems among them).
    Change(d, "UPDATE TempSystems SET Description = 'changed'; UPDATE TempIOParams SET Value = '5'; "
              "ALTER TABLE IOs ADD COLUMN Extra INTEGER");
    const std::vector<std::string> child = testsupport::DumpTables(Child(d), "%");
    const std::vector<std::string> parent = testsupport::DumpTables(Parent(d), "%");
    script_.ExpectDialog("Saving System to database", [](ui::Dialog&) {});
    script_.ExpectBox("Error 16 ", ui::IDOK);
    ASSERT_TRUE(ui::user::Click(d, kSaveButton));
    EXPECT_TRUE(script_.Transcribed("Errors occurred, no changes commited to database. "));
    EXPECT_EQ(testsupport::DumpTables(Child(d), "%"), child);
    EXPECT_EQ(testsupport::DumpTables(Parent(d), "%"), parent);
    EXPECT_TRUE(d.Item(kSaveButton).IsEnabled());
    EXPECT_TRUE(calls_->Of("export").empty());
    // Leaving with a save that fails keeps the system open.
    script_.ExpectBox("Save before exit?", ui::IDYES);
    script_.ExpectDialog("Saving System to database", [](ui::Dialog&) {});
    script_.ExpectBox("Error 16 ", ui::IDOK);
    ASSERT_TRUE(ui::user::Click(d, kExitButton));
    EXPECT_TRUE(d.Item(kSystemTree).IsVisible());
    script_.ExpectBox("Save before exit?", ui::IDNO);
  });
}

// The indexes made in a file, on its working copies ("Temp" + the name of
// one of its tables) or on the rest, read from the file itself.
std::vector<std::string> IndexesInFile(sqlite3* connection, bool onWorkingCopies) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(sqlite3_db_filename(connection, "main"), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::vector<std::string> names = QueryRows(
      db, std::string("SELECT i.tbl_name || '.' || i.name FROM sqlite_master AS i WHERE i.type = 'index' AND i.sql IS "
                      "NOT NULL AND ") +
              (onWorkingCopies ? "" : "NOT ") +
              "EXISTS (SELECT 1 FROM sqlite_master AS t WHERE t.type = 'table' AND 'Temp' || t.name = i.tbl_name) "
              "ORDER BY 1");
  sqlite3_close(db);
  return names;
}

TEST_F(Editing, TheIndexesOfTheWorkingCopyAreNotSaved) {
  Run([&](IoConfigDlg& d) {
    Edit(d, "Zeta");
    const std::vector<std::string> childSchema = IndexesInFile(Child(d), false);
    const std::vector<std::string> parentSchema = IndexesInFile(Parent(d), false);
    // The mapping pages, the tree's repairs and the lookups of long edits
    // index the working copies of both files.
    for (sqlite3* db : {Child(d), Parent(d)}) {
      ASSERT_EQ(EnsureMappingListIndexes(db), 0);
      configdb::AddIoLookupIndexes(db);
      configdb::AddRouteLookupIndexes(db);
      ASSERT_GT(IndexesInFile(db, true).size(), 7u);
    }
    Change(d, "UPDATE TempSystems SET LastModifyTime = datetime('now')");
    Save(d);
    for (sqlite3* db : {Child(d), Parent(d)}) EXPECT_EQ(IndexesInFile(db, true), std::vector<std::string>{});
    EXPECT_EQ(IndexesInFile(Child(d), false), childSchema);
    EXPECT_EQ(IndexesInFile(Parent(d), false), parentSchema);
  });
}

// A system with every kind of row, opened and saved without a change, then
// opened from the user database again and saved again: its rows, ids aside,
// are the same each time, and nothing of its old copies stays behind.
TEST(EditingRoundTrip, OpeningAndSavingLosesNothing) {
  editortest::ProgramFolder folder;
  std::string error;
  ASSERT_TRUE(testsupport::userdb::BuildUserDbFile(
      folder.Path(),
      [&](sqlite3* user, sqlite3* catalogue) {
        if (testsupport::userdb::AddSystem(user, catalogue, editortest::Radio("Zeta", "MODBUS", 1), &error) == 0) return false;
        const int ridge = testsupport::userdb::AddSystem(user, catalogue, editortest::TwoWire("Ridge", "MODBUS", 3), &error);
        if (ridge == 0) return false;
        testsupport::userdb::AddEveryKindOfRow(user, catalogue, ridge);
        return true;
      },
      &error))
      << error;
  std::vector<std::string> stored = testsupport::userdb::DumpSystem(folder.User(), "Ridge");
  folder.CloseUser();
  // Everything is there to lose.
  for (const char* table : {"UnitSetting|", "W2SHost|", "Templates|", "TemplateParams|", "Automap|", "DirectMapping|",
                            "MODBUSDirectMap|", "MODBUSMap|", "Playback|", "RadioSetting|", "RouteCycles|"}) {
    EXPECT_NE(std::find_if(stored.begin(), stored.end(),
                           [&](const std::string& row) { return row.rfind(table, 0) == 0; }),
              stored.end())
        << table;
  }
  EXPECT_EQ(std::count_if(stored.begin(), stored.end(), [](const std::string& row) { return row.rfind("Host|", 0) == 0; }), 3);
  EXPECT_NE(std::find_if(stored.begin(), stored.end(),
                         [](const std::string& row) { return row.rfind("BaseUnit|", 0) == 0 && row.back() == '3'; }),
            stored.end())
      << "two-wire ids";

  testsupport::ScriptedUi script;
  IoConfigDlg dlg;
  auto calls = std::make_shared<editortest::CallLog>();
  editortest::ScriptToolOpening(dlg, calls, script, [&](ui::Dialog& d) {
    sqlite3* parent = dlg.Connections().UserOf(DbPair::kParent);
    // As the tool's preparation left it (it fills flags the catalogue
    // decides); everything after this is the exchange's.
    stored = testsupport::userdb::DumpSystem(parent, "Ridge");
    ExpectSameRows(testsupport::userdb::DumpSystem(parent, "Ridge", true), stored, "working copy at opening");
    for (int round = 0; round < 2; ++round) {
      // A fresh editing copy each time: another system is opened between.
      for (const char* name : {"Zeta", "Ridge"}) {
        script.ExpectDialog("Loading System", [](ui::Dialog&) {});
        ASSERT_TRUE(ui::user::ClickRow(d, kSystemsList, RowOf(d, name)));
        ASSERT_TRUE(ui::user::Click(d, kEditButton));
        if (std::string(name) == "Zeta") {
          ASSERT_TRUE(ui::user::Click(d, kExitButton));
        }
      }
      sqlite3* child = dlg.Connections().UserOf(DbPair::kChild);
      ExpectSameRows(testsupport::userdb::DumpSystem(child, "Ridge", true), stored, "editing copy");
      // Through the save itself: the button stays disabled until a change.
      EXPECT_FALSE(d.Item(kSaveButton).IsEnabled());
      script.ExpectDialog("Saving System to database", [](ui::Dialog&) {});
      dlg.OnSave();
      ExpectSameRows(testsupport::userdb::DumpSystem(parent, "Ridge"), stored, "saved");
      ExpectSameRows(testsupport::userdb::DumpSystem(parent, "Ridge", true), stored, "working copy");
      ASSERT_TRUE(ui::user::Click(d, kExitButton));
    }
    // One system of that name, and no rows of its old copies.
    for (const char* sql :
         {"SELECT COUNT(*) - 1 FROM Systems WHERE SystemName = 'Ridge'",
          "SELECT COUNT(*) FROM BaseUnit WHERE SystemID NOT IN (SELECT SystemID FROM Systems)",
          "SELECT COUNT(*) FROM UnitSetting WHERE UnitID NOT IN (SELECT UnitID FROM BaseUnit)",
          "SELECT COUNT(*) FROM W2SHost WHERE SystemID NOT IN (SELECT SystemID FROM Systems)",
          "SELECT COUNT(*) FROM Host WHERE SystemID NOT IN (SELECT SystemID FROM Systems)",
          "SELECT COUNT(*) FROM Templates WHERE SystemID NOT IN (SELECT SystemID FROM Systems)",
          "SELECT COUNT(*) FROM Automap WHERE SystemID NOT IN (SELECT SystemID FROM Systems)",
          "SELECT COUNT(*) FROM IOParams WHERE IOID NOT IN (SELECT IOID FROM IOs)",
          "SELECT COUNT(*) FROM MODBUSMap WHERE IOParamID NOT IN (SELECT IOParamID FROM IOParams)",
          "SELECT COUNT(*) FROM DirectMapping WHERE FromIOParamID NOT IN (SELECT IOParamID FROM IOParams)"}) {
      EXPECT_EQ(QueryInt(parent, sql), 0) << sql;
    }
    EXPECT_EQ(calls->Of("export"), (std::vector<std::string>{"export Ridge", "export Ridge"}));
    ASSERT_TRUE(ui::user::Click(d, kExitButton));
  });
  dlg.DoModal();
}

}  // namespace
