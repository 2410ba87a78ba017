// The import job's worker for a user database or an unpacked archive (import_job.h).
#include "ioconfig/transfer/import/import_job.h"

#include <sqlite3.h>

#include "configdb/sql_helpers.h"
#include "configdb/workingcopy/temp_tables.h"
#include "configdb/text_utils.h"
#include "configdb/userdb/user_schema.h"
#include "ioconfig/jobs/job_codes.h"
#include "ioconfig/jobs/job_runner.h"
#include "ioconfig/jobs/system_copy.h"
#include "ioconfig/transfer/import/import_rules.h"
#include "platform/message_box.h"

namespace ioconfig {
namespace {

// Imports one system from a copied user database file into the working copy. PrepareImportCopy
// makes the copy fit to read: it drops the copy's views and triggers, creates the user schema for
// the catalogue's buses, and fills the Temp tables. RunImportWorker then picks the system: for a
// host archive only when the file holds exactly one, otherwise by name. It finds a free id and a
// free name, asking at most once on a name clash. Finally it copies the system with CopySystem and
// saves it through the context's save callback. An empty outcome.result means every step so far
// succeeded; each failure sets kFailed, and the later steps are skipped.
constexpr unsigned kTrace = 103100;
constexpr const char* kFailed = "Failed";
constexpr const char* kTvzNotOne = "Cannot handle data from this TVZ file.\n";

// Always returns false, so a caller can return its result directly.
bool Fail(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return false;
}

// Drops every view and trigger the outside file brought: the copy is ours,
// and nothing defined by someone else may stand in for a table or run when
// one is written.
int DropForeignSchemaObjects(sqlite3* db) {
  // Gathers the names first and drops them afterwards, so sqlite_master is not changed while it is
  // being read. Quotes in a name are doubled: a"b is dropped as "a""b".
  std::vector<std::pair<CString, CString>> objects;
  {
    configdb::SqlRows rows(db, "SELECT type, name FROM sqlite_master WHERE type IN ('view', 'trigger')", kTrace + 1);
    while (rows.Next()) objects.emplace_back(rows.Text(0), rows.Text(1));
  }
  int failures = 0;
  for (const auto& [type, name] : objects) {
    CString quoted = name;
    quoted.Replace("\"", "\"\"");
    failures += configdb::SqlExec(db, "DROP " + CString(type == "view" ? "VIEW" : "TRIGGER") + " IF EXISTS \"" + quoted +
                                          "\"", kTrace + 2);
  }
  return failures;
}

struct FoundSystem {
  int count = 0;  // systems in the file
  int id = 0;
  CString name;
};

// Opens the copy read-only. With onlySystem set, a system is taken only when the count is exactly
// 1; otherwise it is looked up by name. The count is read in both cases.
FoundSystem FindSystem(const std::string& copyPath, const CString& name, bool onlySystem) {
  FoundSystem found;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(copyPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    found.count = configdb::SqlQueryInt(db, "SELECT COUNT(*) FROM TempSystems", kTrace + 3);
    if (onlySystem) {
      if (found.count == 1) {
        configdb::SqlRows rows(db, "SELECT SystemName, SystemID FROM TempSystems", kTrace + 4);
        if (rows.Next()) {
          found.name = rows.Text(0);
          found.id = rows.Int(1);
        }
      }
    } else if (!name.IsEmpty()) {
      found.id = configdb::SqlQueryInt(db, "SELECT SystemID FROM TempSystems WHERE SystemName = ?", kTrace + 5, {name});
      found.name = name;
    }
  }
  // Also releases the handle that a failed open can leave behind; closing a null handle does
  // nothing.
  sqlite3_close(db);
  return found;
}

int CountNamed(sqlite3* user, const CString& name) {
  return configdb::SqlQueryInt(user, "SELECT COUNT(*) FROM TempSystems WHERE SystemName = ?", kTrace + 6, {name});
}

void Box(JobRunner& runner, const std::string& text, const std::string& caption, unsigned flags) {
  runner.Owner().JobMessageBox(text, caption, flags);
}

}  // namespace

bool PrepareImportCopy(const std::string& copyPath, sqlite3* catalogue, std::string* error) {
  sqlite3* db = nullptr;
  // The open flags lack SQLITE_OPEN_CREATE, so a missing file fails here instead of being created.
  if (sqlite3_open_v2(copyPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return Fail(error, "Cannot open or create tempUserDB");
  }
  // Defensive mode is switched on and trusted schema off before anything in the outside file is
  // read or written.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // With no catalogue there are no buses, so no bus tables are created or copied.
  const std::vector<CString> buses = catalogue != nullptr ? configdb::ReadBusTypes(catalogue) : std::vector<CString>();
  int failures = DropForeignSchemaObjects(db);
  failures += configdb::CreateUserSchema(db, buses);
  std::vector<CString> prefixes;
  for (const CString& bus : buses) prefixes.push_back(configdb::BusTablePrefix(bus));
  // The Temp tables are filled only when dropping and creating the schema had no failures.
  if (failures == 0) {
    for (const CString& table : configdb::WorkingCopyTables(prefixes)) {
      failures += configdb::CopyTableToTemp(db, db, table.GetString(), true);
    }
    failures += configdb::CopyExtraTablesToTemp(db);
  }
  sqlite3_close(db);
  // Any failure during preparation gives this one message, whatever step it came from.
  if (failures != 0) return Fail(error, "The systems of this file cannot be read; nothing was imported.");
  return true;
}

void RunImportWorker(const ImportJobContext& context, const ImportJobRequest& request, ImportJobOutcome& outcome) {
  JobRunner& runner = *context.runner;
  sqlite3* user = context.user;
  outcome = ImportJobOutcome();

  runner.StepProgress();
  runner.SetJobStatus("Preparing import database...");
  std::string error;
  FoundSystem found;
  if (PrepareImportCopy(request.copyPath, context.catalogue, &error)) {
    runner.SetJobStatus("Preparing import system...");
    found = FindSystem(request.copyPath, request.systemName, request.hostArchive);
    // A host archive must hold exactly one system.
    if (request.hostArchive && found.count != 1) {
      Box(runner, kTvzNotOne, "", platform::kMbOk | platform::kMbIconInformation);
      outcome.result = kFailed;
    } else if (found.id == 0 || found.name.IsEmpty()) {
      Box(runner, "The system " + found.name.str() + " is not in this file; nothing was imported.", "Import System",
          platform::kMbOk | platform::kMbIconWarning);
      outcome.result = kFailed;
    }
  } else {
    Box(runner, error, "Import System", platform::kMbOk | platform::kMbIconError);
    outcome.result = kFailed;
  }

  // A free id: the source's own when the working copy has no system under it.
  runner.StepProgress();
  CString name = found.name;
  int newId = found.id;
  bool replaceAnswered = false;
  unsigned flags = request.automationFlags;
  if (outcome.result.IsEmpty()) {
    // When the source's id is taken, the id is one past the highest: with ids 1, 2 and 5 and a
    // source id of 2, the new id is 6.
    if (configdb::SqlQueryInt(user, "SELECT COUNT(*) FROM TempSystems WHERE SystemID = ?", kTrace + 7,
                              {configdb::IntToStr(found.id)}) != 0) {
      newId = configdb::SqlQueryInt(user, "SELECT MAX(SystemID) FROM TempSystems", kTrace + 8) + 1;
    }
    // A free name: asked once, then resolved the same way without asking.
    while (CountNamed(user, name) != 0) {
      // The clash question is asked only in interactive mode, and only once. Its answer is kept in
      // `flags`, so a renamed name that also clashes is resolved the same way without asking
      // again.
      if (request.automationMode == 0 && !replaceAnswered && context.askClash) {
        replaceAnswered = true;
        const ImportClashChoice choice = context.askClash();
        if (choice == ImportClashChoice::kCancel) {
          // Cancelling empties the name; nothing is copied and the result stays empty.
          name.Empty();
          break;
        }
        const bool replace = choice == ImportClashChoice::kReplace;
        flags = replace ? (flags | kImportFlagReplace) : (flags & ~kImportFlagReplace);
        if (context.rememberReplace) context.rememberReplace(replace);
      }
      // After a successful delete the loop counts the name again. A failed delete, or a name that
      // is still present, stops the loop with kFailed.
      if ((flags & kImportFlagReplace) != 0) {
        // The older system goes; a delete that fails must not loop.
        if (context.deleteSystem(name) != 0 || CountNamed(user, name) != 0) {
          Box(runner, "The system " + name.str() + " could not be replaced; nothing was imported.", "Import System",
              platform::kMbOk | platform::kMbIconError);
          outcome.result = kFailed;
          break;
        }
        outcome.replacedOlder = true;
        continue;
      }
      name = NextImportName(name);
    }
  }

  bool copied = false;
  if (outcome.result.IsEmpty() && !name.IsEmpty()) {
    runner.SetJobStatus("Copying System...");
    CopySystemRequest copy;
    copy.source = CString(request.copyPath);
    copy.name = name;
    copy.destinationId = newId;
    copy.sourceId = found.id;
    copy.mode = kCopyImport;
    // CopySystem reports its own failure.
    copied = CopySystem(user, context.catalogue, copy, &runner) == 0;
    if (!copied) outcome.result = kFailed;
  }
  runner.StepProgress();

  SaveOutcome saved;
  if (copied) {
    outcome.name = name;
    outcome.systemId = newId;
    runner.SetJobStatus("Ending import...");
    runner.Owner().SetControlText(context.saveButtonId, "Save");
    runner.Owner().EnableControl(context.saveButtonId, false);
    const CString bus = configdb::SqlQueryText(user, "SELECT BusType FROM TempSystems WHERE SystemID = ?", kTrace + 9,
                                               {configdb::IntToStr(newId)});
    // Only a MODBUS system (matched without regard to case) gets addByteShow, and only when the
    // callback is set.
    if (bus.EqualsNoCase("MODBUS") && context.addByteShow) context.addByteShow(newId);
    runner.SetJobStatus("Saving and exporting...");
    saved = context.save(newId, name);
    // The imported system is selected only for a host archive whose flags lack
    // kImportFlagKeepSelection.
    outcome.selectImported = request.hostArchive && (request.automationFlags & kImportFlagKeepSelection) == 0;
  }

  // Runs whether or not the import succeeded.
  if (context.restoreAutoRenamedSystems) context.restoreAutoRenamedSystems();
  runner.StepProgress();
  // Cancelling the save ends the job with the cancel message instead of the import message.
  if (copied && saved.result == SaveResult::kCanceled) {
    outcome.result = kThreadCanceled;
    runner.SendEnd(kWmJobCanceled, 0);
    return;
  }
  // A copied system counts as imported only when the save reports kSaved; otherwise the result
  // stays as earlier steps set it.
  if (copied) outcome.result = saved.result == SaveResult::kSaved ? kImportDone : kFailed;
  runner.SendEnd(kWmJobImported, 0);
}

}  // namespace ioconfig
