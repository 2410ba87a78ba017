// "Import System" reached as a user reaches it (the tool launched as the
// main dialog launches it, a system row's menu), and the archive import of
// an automatic sequence: real user databases and archives made by the
// program's own writers.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/action_choice_dlg.h"
#include "dialogs/import_result_dlg.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/transfer/transcript_importer.h"
#include "ioconfig/jobs/job_codes.h"
#include "ioconfig/transfer/import/import_rules.h"
#include "ioconfig/transfer/archive/tvz_format.h"
#include "platform/files.h"
#include "sysdef/state/activated_system.h"
#include "sysdef/state/automation.h"
#include "sysdef/state/model_slots.h"
#include "sysdef/model/system_compiler.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/ioconfig/editor/launched_tool.h"
#include "tests/ioconfig/editor/systems_list_rows.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "tests/support/userdb/query.h"
#include "ui/user_input.h"

namespace {

using ioconfig::IoConfigDlg;
using testsupport::QueryInt;
using testsupport::QueryRows;

// A user database of another installation, holding these systems, under
// the given file name.
std::string OutsideDatabase(testsupport::TempFolder& folder, const std::string& fileName,
                            const std::vector<testsupport::userdb::SystemShape>& systems) {
  // Collects the text of the first failing step, whether from AddSystem or the database builder,
  // and is streamed into the expectation's message.
  std::string error;
  // Builds a complete user database in the folder; the callback returning false stops adding the
  // remaining systems and makes the build report failure.
  EXPECT_TRUE(testsupport::userdb::BuildUserDbFile(
      folder.Path(),
      [&](sqlite3* user, sqlite3* catalogue) {
        for (const auto& shape : systems) {
          // A zero from AddSystem is treated as failure, so the later shapes in the list are never
          // added.
          if (testsupport::userdb::AddSystem(user, catalogue, shape, &error) == 0) return false;
        }
        return true;
      },
      &error))
      << error;
  const std::string path = folder.File(fileName);
  // The builder writes under the standard user database name; renaming gives the file the name and
  // extension the test chose, and the import decides the file's kind from that extension.
  EXPECT_EQ(std::rename(folder.File(configdb::kUserDatabaseFileName).c_str(), path.c_str()), 0);
  // The path is returned even when the build or rename failed; those failures are only recorded as
  // expectations.
  return path;
}

long long QueryIntIn(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // Opened read-only, so reading from the outside database leaves the file unchanged.
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  const long long value = QueryInt(db, sql);
  sqlite3_close(db);
  return value;
}

// The archive of a user database's saved systems, as the archive writer
// packs its text.
std::string ArchiveOf(const std::string& databasePath, const std::string& archivePath) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  // Dumps the saved systems as text under the archive entry name "TavixIOUser.TVX", then packs
  // that text as the archive writer does.
  const std::string text = ioconfig::DumpTvzText(db, "TavixIOUser.TVX");
  sqlite3_close(db);
  std::string archive;
  EXPECT_TRUE(ioconfig::PackTvz(text, archive));
  // The whole archive is written at once; the caller gets archivePath back even if a step above
  // failed.
  EXPECT_TRUE(platform::WriteFileAtomic(archivePath, archive));
  return archivePath;
}

class ImportFromTheTool : public ::testing::Test {
protected:
  // Resets the process-wide state the tests change: the activated system, queued models in their
  // slots, and the automation flags that imports set.
  void TearDown() override {
    sysdef::Activated() = sysdef::ActivatedSystem();
    sysdef::DeleteAllModels();
    editortest::ResetAutomationRecord();
  }
  void Launch(const std::function<void(IoConfigDlg&)>& inWindow) { editortest::LaunchTool(script_, inWindow); }
  // The tool as the main program launches it for an archive it queued: the
  // window is titled by its database and imports on its first tick.
  void LaunchForArchive(const std::function<void(IoConfigDlg&)>& inWindow) {
    script_.ExpectDialog("Loading Systems", [](ui::Dialog&) {});
    // The caption is matched against "Database: ", since the window is titled by the database it
    // opened.
    script_.ExpectDialog("Database: ", [&](ui::Dialog& window) {
      auto& d = static_cast<IoConfigDlg&>(window);
      // One tick of the poll timer runs the import of the queued archive before the checks in
      // inWindow.
      d.FireTimer(d.PollTimer());
      inWindow(d);
      // Up to four Exit clicks, since leaving can open questions first; if the window is still
      // shown, it is ended from outside.
      for (int i = 0; i < 4 && d.IsWindowVisible(); ++i) {
        if (!ui::user::Click(d, ioconfig::kExitButton)) break;
      }
      if (d.IsWindowVisible()) d.EndDialog(ui::IDCANCEL);
    });
    // Starts the tool as the main program does, so the queued archive in the host slot is what it
    // imports.
    app::LaunchIoConfigTool(nullptr, 0);
  }

  // "Import System" on Creek's row, the file answered with `filter` chosen;
  // `pick` (when not empty) chosen in the picker.
  void ImportThroughMenu(IoConfigDlg& d, const std::string& path, int filter, const std::string& pick) {
    // Creek's row is selected first so that the right-click below opens the menu on that system.
    ASSERT_TRUE(ui::user::ClickRow(d, ioconfig::kSystemsList, editortest::RowOf(d, "Creek")));
    script_.ExpectMenu("Import System");
    // The file dialog is answered with path and the filter index; the picker expectations follow,
    // all queued before the right-click that starts the chain.
    script_.ExpectFile("Import System", path, filter);
    ExpectPicker(pick);
    ASSERT_TRUE(ui::user::RightClickRow(d, ioconfig::kSystemsList, editortest::RowOf(d, "Creek")));
  }
  // The picker on the outside file: `pick` chosen with "Import", or Exit when empty.
  void ExpectPicker(const std::string& pick) {
    script_.ExpectDialog("Import System", [pick](ui::Dialog& window) {
      auto& picker = static_cast<IoConfigDlg&>(window);
      // An empty pick ends the picker with Cancel, so no import runs and no progress dialog is
      // expected.
      if (pick.empty()) {
        picker.EndDialog(ui::IDCANCEL);
        return;
      }
      ASSERT_TRUE(ui::user::ClickRow(picker, ioconfig::kSystemsList, editortest::RowOf(picker, pick)));
      ASSERT_TRUE(ui::user::Click(picker, ioconfig::kSaveButton));
    });
    // The "Importing System" progress dialog is only expected when a system was actually chosen.
    if (!pick.empty()) script_.ExpectDialog("Importing System", [](ui::Dialog&) {});
  }
  void AnswerClash(int choice) {
    script_.ExpectDialog("Import System  -  Options", [choice](ui::Dialog& dlg) {
      // choice indexes the clash dialog's option buttons; the test uses 0 to import under a
      // modified name, 1 to replace, 2 to cancel.
      ASSERT_TRUE(ui::user::Click(dlg, dialogs::kChoiceButtonIds[static_cast<std::size_t>(choice)]));
      ASSERT_TRUE(ui::user::Click(dlg, ui::IDOK));
    });
  }

  editortest::ProgramFolder folder_;
  testsupport::TempFolder outside_;
  // Answers dialogs, boxes, menus and file requests in the order the test scripts them.
  testsupport::ScriptedUi script_;
};

TEST_F(ImportFromTheTool, PickedSystemIsImportedUnderFreeNamesOrReplacesTheOlder) {
  // Creek and Gaps take ids 1 and 2 here, which sets the id the first import must get.
  folder_.Build({editortest::Radio("Creek", "MODBUS", 1), editortest::Radio("Gaps", "MODBUS", 1)});
  // The extension decides the kind in any letter case, whatever filter is left chosen.
  const std::string farms = OutsideDatabase(
      outside_, "farms.tvx", {editortest::Radio("Farm A", "MODBUS", 1), editortest::Radio("Pump", "MODBUS", 2)});
  Launch([&](IoConfigDlg& d) {
    sqlite3* user = d.Connections().CurrentUser();
    // Read from the outside file before the import, to compare unit counts and to check the new id
    // is not simply copied.
    const int pumpSourceId = static_cast<int>(QueryIntIn(farms, "SELECT SystemID FROM Systems WHERE SystemName = 'Pump'"));
    // The filter index here differs from the 1 used in the later imports; the .tvx extension still
    // decides that a user database is read.
    ImportThroughMenu(d, farms, 4, "Pump");
    const ui::FileRequest asked = script_.LastFileRequest();
    EXPECT_EQ(asked.initialPath, folder_.Path() + "/Tavix_Systems/expv1v3 files");
    // The filter string lists four kinds; the dialog starts in the program's expv1v3 files folder
    // with TVX as default extension.
    EXPECT_EQ(asked.filter, "TVX Files (*.TVX)|*.TVX|Export v3 file (*.expv3)|*.expv3|Export v1 file (*.expv1)|*.expv1|"
                            "TVZ Files (*.TVZ)|*.TVZ");
    EXPECT_EQ(asked.defaultExtension, "TVX");
    EXPECT_EQ(d.LastImport().result.str(), "Done");
    // Only the system picked, saved (not only in the working copy) with its units.
    EXPECT_EQ(QueryRows(user, "SELECT SystemName FROM Systems WHERE SystemName IN ('Farm A', 'Pump')"),
              std::vector<std::string>{"Pump"});
    const int firstId = static_cast<int>(QueryInt(user, "SELECT SystemID FROM Systems WHERE SystemName = 'Pump'"));
    // The imported Pump keeps as many units as it had in the source file.
    EXPECT_EQ(QueryInt(user, "SELECT COUNT(*) FROM BaseUnit WHERE SystemID = " + std::to_string(firstId)),
              QueryIntIn(farms, "SELECT COUNT(*) FROM BaseUnit WHERE SystemID = " + std::to_string(pumpSourceId)));
    // The source's id (2) is Gaps's here: the import takes the largest plus one.
    ASSERT_EQ(pumpSourceId, 2);
    // Ids 1 and 2 are taken, so the largest plus one gives 3, not the source's 2.
    EXPECT_EQ(firstId, 3);
    // Importing also creates the system's folder under Tavix_Systems and lists a row for it.
    EXPECT_TRUE(platform::FolderExists(folder_.Path() + "/Tavix_Systems/Pump"));
    EXPECT_GE(editortest::RowOf(d, "Pump"), 0);

    // Again, twice: under a modified name each time.
    AnswerClash(0);
    ImportThroughMenu(d, farms, 1, "Pump");
    AnswerClash(0);
    ImportThroughMenu(d, farms, 1, "Pump");
    // Each keep-both answer appends a counter to the clashing name, so ordered by id the names are
    // Pump, Pump__1, Pump__2.
    EXPECT_EQ(QueryRows(user, "SELECT SystemName FROM Systems WHERE SystemName LIKE 'Pump%' ORDER BY SystemID"),
              (std::vector<std::string>{"Pump", "Pump__1", "Pump__2"}));
    // Bit 0x10 of the automation flags stays clear while imports only add systems; the replace
    // below sets it.
    EXPECT_EQ(sysdef::Automation().flags & 0x10u, 0u);

    // Replace: the older Pump goes, the name stays, and the answer stays in force.
    AnswerClash(1);
    ImportThroughMenu(d, farms, 1, "Pump");
    EXPECT_EQ(QueryInt(user, "SELECT COUNT(*) FROM Systems WHERE SystemName = 'Pump'"), 1);
    // Replace drops the older row and imports anew, so the single Pump has a different id and none
    // of the old units remain.
    EXPECT_NE(QueryInt(user, "SELECT SystemID FROM Systems WHERE SystemName = 'Pump'"), firstId);
    EXPECT_EQ(QueryInt(user, "SELECT COUNT(*) FROM BaseUnit WHERE SystemID = " + std::to_string(firstId)), 0);
    EXPECT_EQ(sysdef::Automation().flags & 0x10u, 0x10u);

    // Cancel in the choice, or no system picked: nothing changes.
    const long long systems = QueryInt(user, "SELECT COUNT(*) FROM Systems");
    AnswerClash(2);
    ImportThroughMenu(d, farms, 1, "Pump");
    ImportThroughMenu(d, farms, 1, "");
    EXPECT_EQ(QueryInt(user, "SELECT COUNT(*) FROM Systems"), systems);
  });
}

// The export the import's save makes, cancelled by the user.
class CancelledExport final : public ioconfig::SystemFiles {
public:
  // The export step reports kThreadCanceled, which the import's save turns into a failed import.
  CString ExportSystemFiles(const CString&) override { return CString(ioconfig::kThreadCanceled); }
  CString GenerateSystemFiles(const CString&) override { return CString(); }
  void WriteManifest(const CString&, int) override {}
};

TEST_F(ImportFromTheTool, ACancelledSaveMakesTheImportReadAsFailed) {
  folder_.Build({editortest::Radio("Creek", "MODBUS", 1)});
  const std::string farm = OutsideDatabase(outside_, "farm.TVX", {editortest::Radio("Pump", "MODBUS", 1)});
  // Newer than anything exported here, so that leaving offers to load it.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(farm.c_str(), &db), SQLITE_OK);
  // A modify time far ahead of any export made here keeps the system newer than its export, so
  // leaving asks to load it.
  ASSERT_EQ(sqlite3_exec(db, "UPDATE Systems SET LastModifyTime = '2099-01-01 00:00:00'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  Launch([&](IoConfigDlg& d) {
    // Installed before the import so its save uses the cancelling export.
    d.SetSystemFiles(std::make_unique<CancelledExport>());
    ExpectPicker("Pump");
    script_.ExpectBox("Operation was canceled", ui::IDOK);
    // Called directly with the outside path and no system name; -1 and "Thread_Canceled" show the
    // cancel reached the result.
    EXPECT_EQ(d.ImportSystemFile(CString(farm), CString()), -1);
    EXPECT_EQ(d.LastImport().result.str(), "Thread_Canceled");
    // Committed but not exported: still newer than its export.
    script_.ExpectBox("Load Modified System?", ui::IDNO);
  });
}

// Keeps what the entry hands over and imports nothing.
class RecordingTranscripts final : public ioconfig::TranscriptImporter {
public:
  int Import(const ioconfig::TranscriptFileRequest& request) override {
    requests.push_back(request);
    // Returns -1 so nothing is imported while the request is kept for inspection.
    return -1;
  }
  std::vector<ioconfig::TranscriptFileRequest> requests;
};

TEST_F(ImportFromTheTool, OutsideFilesThatAreNoUserDatabasesImportNothing) {
  folder_.Build({editortest::Radio("Creek", "MODBUS", 1)});
  const std::string text = outside_.File("notes.TVX");
  // 8192 bytes of 'x' carry the .TVX extension but are no SQLite database, so the picker cannot
  // open them.
  ASSERT_TRUE(platform::WriteFileAtomic(text, std::string(8192, 'x')));
  Launch([&](IoConfigDlg& d) {
    auto recording = std::make_unique<RecordingTranscripts>();
    RecordingTranscripts* transcripts = recording.get();
    d.SetTranscriptImporter(std::move(recording));
    sqlite3* user = d.Connections().CurrentUser();
    // Counted in the working copy, which must stay unchanged when the file is refused.
    const long long systems = QueryInt(user, "SELECT COUNT(*) FROM TempSystems");
    ASSERT_TRUE(ui::user::ClickRow(d, ioconfig::kSystemsList, editortest::RowOf(d, "Creek")));
    script_.ExpectMenu("Import System");
    script_.ExpectFile("Import System", text, 1);
    // The picker refuses to open it: nothing is copied.
    script_.ExpectBox("Database Error", ui::IDOK);
    script_.ExpectBox("Could not open specified database", ui::IDOK);
    ASSERT_TRUE(ui::user::RightClickRow(d, ioconfig::kSystemsList, editortest::RowOf(d, "Creek")));
    EXPECT_EQ(QueryInt(user, "SELECT COUNT(*) FROM TempSystems"), systems);

    // A transcript goes to the transcript importer, whatever filter is chosen.
    ASSERT_TRUE(ui::user::ClickRow(d, ioconfig::kSystemsList, editortest::RowOf(d, "Creek")));
    script_.ExpectMenu("Import System");
    // The file is never created: the recording importer only keeps the request, and the upper-case
    // .EXPV3 extension alone picks the v3 transcript kind.
    script_.ExpectFile("Import System", outside_.File("host.EXPV3"), 1);
    ASSERT_TRUE(ui::user::RightClickRow(d, ioconfig::kSystemsList, editortest::RowOf(d, "Creek")));
    ASSERT_EQ(transcripts->requests.size(), 1u);
    EXPECT_EQ(transcripts->requests[0].kind, static_cast<int>(ioconfig::ImportKind::kTranscriptV3));
  });
}

// A host transcript written beside the tool's folders, as a user copies one in.
std::string HostTranscript(testsupport::TempFolder& folder) {
  std::string text;
  // Copied from the test data under the name Pump.expv3; the import report's name is derived from
  // that file name.
  EXPECT_TRUE(platform::ReadWholeFile(std::string(TRANSCRIPT_TEST_DATA) + "/Pump.230415_101530.expv3", text));
  const std::string path = folder.File("Pump.expv3");
  EXPECT_TRUE(platform::WriteFileAtomic(path, text));
  return path;
}

TEST_F(ImportFromTheTool, AHostTranscriptIsConfirmedImportedListedAndReported) {
  folder_.Build({editortest::Radio("Creek", "MODBUS", 1)});
  const std::string transcript = HostTranscript(outside_);
  Launch([&](IoConfigDlg& d) {
    ASSERT_TRUE(ui::user::ClickRow(d, ioconfig::kSystemsList, editortest::RowOf(d, "Creek")));
    script_.ExpectMenu("Import System");
    script_.ExpectFile("Import System", transcript, 1);
    // The transcript is converted first, then the picker shows the result for confirmation.
    script_.ExpectDialog("Importing System", [](ui::Dialog&) {});
    std::string confirmed;
    script_.ExpectDialog("Import System", [&](ui::Dialog& window) {
      auto& picker = static_cast<IoConfigDlg&>(window);
      // The picker lists the one system the transcript makes, nothing of the tool's own.
      EXPECT_EQ(editortest::ListColumn(picker, 1), std::vector<std::string>{"Pump"});
      testsupport::CheckReadableScreenshot(picker, "TranscriptConfirmation");
      ASSERT_TRUE(ui::user::ClickRow(picker, ioconfig::kSystemsList, editortest::RowOf(picker, "Pump")));
      ASSERT_TRUE(ui::user::Click(picker, ioconfig::kSaveButton));
      confirmed = "Pump";
    });
    script_.ExpectDialog("Import v3 System", [&](ui::Dialog& r) {
      // The result dialog names the imported system on the line after the message.
      EXPECT_EQ(r.GetItemText(dialogs::kImportResultMessage), "Corvane has successfully imported v3 system:\nPump");
      testsupport::CheckReadableScreenshot(r, "TranscriptImportResult");
      ASSERT_TRUE(ui::user::Click(r, ui::IDOK));
    });
    ASSERT_TRUE(ui::user::RightClickRow(d, ioconfig::kSystemsList, editortest::RowOf(d, "Creek")));
    EXPECT_EQ(confirmed, "Pump");

    // Saved with its units, listed and selected; the confirmation's database is gone.
    sqlite3* user = d.Connections().CurrentUser();
    EXPECT_EQ(QueryRows(user, "SELECT BusType FROM Systems WHERE SystemName = 'Pump'"),
              std::vector<std::string>{"MODBUS"});
    EXPECT_EQ(QueryInt(user, "SELECT COUNT(*) FROM BaseUnit u JOIN Systems s ON s.SystemID = u.SystemID WHERE "
                             "s.SystemName = 'Pump' AND u.IsHost = 0"),
              5);
    const int row = editortest::RowOf(d, "Pump");
    EXPECT_EQ(d.Report(ioconfig::kSystemsList).GetSelectedRows(), std::vector<int>{row});
    // The temporary database the picker read the transcript from is removed after the import.
    EXPECT_FALSE(platform::FileExists(d.Connections().userFolder.str() + "/TempImportDB.TVX"));
    std::vector<platform::FolderEntry> reports;
    // Exactly one report is written beside the transcript, named after the transcript file.
    ASSERT_TRUE(platform::ListFolder(outside_.Path(), "Pump.expv3_ImportReport_*.txt", reports));
    EXPECT_EQ(reports.size(), 1u);
  });
}

TEST_F(ImportFromTheTool, ACancelledTranscriptConfirmationKeepsNothing) {
  folder_.Build({editortest::Radio("Creek", "MODBUS", 1)});
  const std::string transcript = HostTranscript(outside_);
  Launch([&](IoConfigDlg& d) {
    sqlite3* user = d.Connections().CurrentUser();
    // Counted in the working copy so the cancel can be shown to add no units there.
    const long long units = QueryInt(user, "SELECT COUNT(*) FROM TempBaseUnit");
    script_.ExpectDialog("Importing System", [](ui::Dialog&) {});
    script_.ExpectDialog("Import System", [](ui::Dialog& picker) { picker.EndDialog(ui::IDCANCEL); });
    script_.ExpectBox("Operation was canceled", ui::IDOK);
    // Imported directly, without the menu; cancelling the confirmation makes the call return -1.
    EXPECT_EQ(d.ImportSystemFile(CString(transcript), CString()), -1);
    EXPECT_EQ(QueryInt(user, "SELECT COUNT(*) FROM TempSystems WHERE SystemName = 'Pump'"), 0);
    EXPECT_EQ(QueryInt(user, "SELECT COUNT(*) FROM TempBaseUnit"), units);
  });
}

TEST_F(ImportFromTheTool, AnArchiveChosenInTheDialogOffersItsSystemsInThePicker) {
  folder_.Build({editortest::Radio("Creek", "MODBUS", 1)});
  const std::string archive = ArchiveOf(
      OutsideDatabase(outside_, "two.TVX", {editortest::Radio("Well", "MODBUS", 1), editortest::Radio("Tank", "MODBUS", 1)}),
      outside_.File("plant.tvz"));
  Launch([&](IoConfigDlg& d) {
    ImportThroughMenu(d, archive, 1, "Tank");
    EXPECT_EQ(d.LastImport().result.str(), "Done");
    EXPECT_EQ(QueryRows(d.Connections().CurrentUser(), "SELECT SystemName FROM Systems WHERE SystemName IN ('Well', "
                                                       "'Tank')"),
              std::vector<std::string>{"Tank"});
    // Outside a sequence the selection is the user's: the launch's system stays.
    EXPECT_EQ(d.requestedName.str(), "Creek");
  });
}

TEST_F(ImportFromTheTool, HostArchiveWithOneSystemIsImportedAndSelectedWithItsStamp) {
  folder_.Build({editortest::Radio("Creek", "MODBUS", 1)});
  // The .bin extension shows that a queued archive is read as one whatever its file name.
  const std::string one = ArchiveOf(OutsideDatabase(outside_, "one.TVX", {editortest::Radio("Well", "MODBUS", 1)}),
                                    outside_.File("fetched.bin"));
  // Queued on the host slot with the program-host flag; the tool imports it on its first poll
  // tick.
  sysdef::EnsureModelInSlot(sysdef::kSlotHost)->QueueArchiveImport(one, sysdef::kAutoFlagProgramHost);
  script_.ExpectDialog("Importing System", [](ui::Dialog&) {});
  LaunchForArchive([&](IoConfigDlg& d) {
    EXPECT_EQ(d.LastImport().result.str(), "Done");
    EXPECT_EQ(QueryInt(d.Connections().CurrentUser(), "SELECT COUNT(*) FROM Systems WHERE SystemName = 'Well'"), 1);
    EXPECT_EQ(d.requestedName.str(), "Well");
    // 15 characters, the length of a stamp such as 19990101_000000.
    EXPECT_EQ(d.requestedVersion.str().size(), 15u);
    EXPECT_NE(sysdef::Automation().flags & sysdef::kAutoFlagProgramHost, 0u);
  });
}

TEST_F(ImportFromTheTool, HostArchiveWithTwoSystemsImportsNothingAndIsNotProgrammed) {
  folder_.Build({editortest::Radio("Creek", "MODBUS", 1)});
  const std::string two = ArchiveOf(
      OutsideDatabase(outside_, "two.TVX", {editortest::Radio("Well", "MODBUS", 1), editortest::Radio("Tank", "MODBUS", 1)}),
      outside_.File("fetched.TVZ"));
  // Two systems in a queued archive leave no single system to choose, so the import fails with a
  // box.
  sysdef::EnsureModelInSlot(sysdef::kSlotHost)->QueueArchiveImport(two, sysdef::kAutoFlagProgramHost);
  script_.ExpectDialog("Importing System", [](ui::Dialog&) {});
  script_.ExpectBox("Cannot handle data from this TVZ file.", ui::IDOK);
  LaunchForArchive([&](IoConfigDlg& d) {
    EXPECT_EQ(d.LastImport().result.str(), "Failed");
    EXPECT_EQ(QueryInt(d.Connections().CurrentUser(), "SELECT COUNT(*) FROM Systems WHERE SystemName IN ('Well', "
                                                      "'Tank')"),
              0);
    // A failed import clears the program-host flag, so the host is not programmed.
    EXPECT_EQ(sysdef::Automation().flags & sysdef::kAutoFlagProgramHost, 0u);
  });
}

}  // namespace
