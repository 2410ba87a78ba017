// A system's .TVZ archive written from a temporary export database and restored into a database of its own (tvz_archive.h).
#include "ioconfig/transfer/archive/tvz_archive.h"

#include <sqlite3.h>

#include <ctime>

#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/connections/sql_open.h"
#include "configdb/workingcopy/temp_tables.h"
#include "ioconfig/jobs/system_copy.h"
#include "ioconfig/transfer/archive/tvz_format.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_box.h"

namespace ioconfig {
namespace {

// Base of the trace numbers given to the SQL helpers; each call adds its own offset, from +1 to
// +4, so every call site in this file has a distinct number.
constexpr unsigned kTrace = 49030;

constexpr const char* kExportDbName = "TempExportDatabase.TVX";

// Local time as "%Y%m%d_%H%M%S", 15 characters, which fits the 32-byte buffer; RecoverTvz puts it
// in the restored database's file name.
std::string LocalStamp() {
  const std::tm local = platform::LocalTimeNow();
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d_%H%M%S", &local);
  return text;
}

// On a failed open, the handle is closed and nullptr returned, so callers only have to test for
// null.
sqlite3* OpenExportDb(const std::string& path) {
  sqlite3* db = nullptr;
  if (configdb::SqlOpen(CString(path), &db, configdb::kOpenReadWriteCreate) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

// The empty tables of an export database: each of the system's tables as
// Temp<table>, with the user database's columns, for the copy to fill.
bool CreateExportDatabase(const TvzExportSetup& setup, const std::string& path) {
  // Removes any file left by an earlier export, so the Temp tables are created in an empty
  // database.
  platform::DeleteFileQuiet(path);
  sqlite3* db = OpenExportDb(path);
  if (db == nullptr) return false;
  configdb::CopyStepMarker = 5;
  // The result of each table copy is ignored: once the file opens, this function returns true.
  for (const char* table : kTvzTables) configdb::CopyTableToTemp(setup.user, db, table, false);
  sqlite3_close(db);
  return true;
}

// The copy keeps its remap tables in MemDB; the editor's connection has it,
// a connection of the exporter's own gets one for the export.
class MemDbScope {
public:
  // Attaches an in-memory MemDB only when the connection has none, and records that in attached_,
  // so the destructor detaches only a database this scope attached.
  explicit MemDbScope(sqlite3* db) : db_(db) {
    if (configdb::SqlQueryInt(db, "SELECT COUNT(*) FROM pragma_database_list WHERE name = 'MemDB'", kTrace + 1) == 0) {
      attached_ = configdb::SqlExec(db, "ATTACH DATABASE ':memory:' AS MemDB", kTrace + 2) == 0;
    }
  }
  ~MemDbScope() {
    if (attached_) configdb::SqlExec(db_, "DETACH DATABASE MemDB", kTrace + 3);
  }
  MemDbScope(const MemDbScope&) = delete;
  MemDbScope& operator=(const MemDbScope&) = delete;

private:
  sqlite3* db_;
  bool attached_ = false;
};

}  // namespace

// Progress runs as worker Steps between the stages: create the export database, copy the system
// into it, rename the tables, dump the text, pack it, and write it atomically. Every failure shows
// one box and leaves the result "".
std::string ExportSystemTvz(const TvzExportSetup& setup, const std::string& folder, int systemId) {
  GeneratorWorker hookOnly;
  // With no worker, a default GeneratorWorker is used for its boxes only.
  GeneratorWorker& worker = setup.worker != nullptr ? *setup.worker : hookOnly;
  CString name = configdb::GetSystemName(setup.user, systemId);
  name.Trim();
  const std::string safeName = platform::MakeFileNameSafe(name.str());
  const std::string archivePath = platform::JoinInside(folder, safeName + ".TVZ");
  const std::string exportPath = platform::JoinInside(setup.userFolder, kExportDbName);
  std::string written;
  // An empty path from JoinInside counts as unusable, just like an empty folder.
  if (folder.empty() || archivePath.empty() || exportPath.empty()) {
    worker.MessageBox("No folder for the archive of system \"" + name.str() + "\"", "Export error",
                      platform::kMbOk | platform::kMbIconWarning);
  } else if (!CreateExportDatabase(setup, exportPath)) {
    // The first box says what could not be opened, the second that the
    // export stops for it.
    worker.MessageBox("Cannot open or Create tempUserDB", "Error", platform::kMbOk | platform::kMbIconQuestion);
    worker.MessageBox("Error occurred when when tempDB create", "DB Create error",
                      platform::kMbOk | platform::kMbIconWarning);
  } else {
    worker.Step();
    // Source and destination ids are the same system, and the source named is the export database,
    // so the copy fills that file's Temp tables.
    CopySystemRequest copy;
    copy.source = CString(exportPath);
    copy.name = CString(safeName);
    copy.destinationId = systemId;
    copy.sourceId = systemId;
    copy.mode = kCopyExport;
    // Lives until the end of this else branch, so MemDB stays attached through the copy and is
    // detached after the export file is deleted.
    MemDbScope memDb(setup.user);
    const int copyErrors = CopySystem(setup.user, setup.catalogue, copy);
    worker.Step();
    // The export file is reopened only after a copy that reported 0 errors.
    sqlite3* db = copyErrors == 0 ? OpenExportDb(exportPath) : nullptr;
    if (copyErrors != 0 || db == nullptr) {
      worker.MessageBox("Copy failed. No data copied to temp database", "Copy failed",
                        platform::kMbOk | platform::kMbIconError);
    } else if (configdb::RenameTempTables(db) != 0) {
      worker.MessageBox("Alter DB failed", "Alter DB failed", platform::kMbOk | platform::kMbIconError);
    } else {
      worker.Step();
      const std::string text = DumpTvzText(db, setup.userFileName);
      // Closed and set to null before packing, so the sqlite3_close below does nothing on this
      // path (sqlite3_close accepts null).
      sqlite3_close(db);
      db = nullptr;
      worker.Step();
      worker.SetStatus("Compressing TVZ file..");
      std::string archive;
      if (!PackTvz(text, archive)) {
        worker.MessageBox("System \"" + name.str() + "\" is too large for a TVZ archive (" +
                              std::to_string(text.size()) + " bytes of text); no archive was written",
                          "Export error", platform::kMbOk | platform::kMbIconWarning);
      } else if (!platform::WriteFileAtomic(archivePath, archive)) {
        worker.MessageBox("Cannot create " + archivePath, "Export error", platform::kMbOk | platform::kMbIconWarning);
      } else {
        written = archivePath;
      }
      worker.Step();
      worker.Step();
    }
    sqlite3_close(db);
    // Runs on every path that got past creating the export database, whether or not the archive
    // was written.
    platform::DeleteFileQuiet(exportPath);
  }
  worker.Step();
  // Reached on every path, so the status line never keeps "Compressing TVZ file..".
  worker.SetStatus("");
  return written;
}

// Reads, unpacks and replays the archive into a new database. On success it reads back the name
// and modification time of the first qualifying system.
int RecoverTvz(const TvzRecoverRequest& request, TvzRecovered* out) {
  // Cleared first, so any early return leaves empty fields.
  if (out != nullptr) *out = TvzRecovered{};
  std::string bytes;
  std::string text;
  // A file that cannot be read gives kTvzFileOpen without unpacking.
  int error = platform::ReadWholeFile(request.archivePath, bytes) ? UnpackTvz(bytes, text) : kTvzFileOpen;
  if (error == kTvzOk) {
    const std::string systems = platform::JoinInside(request.programFolder, "Tavix_Systems");
    if (systems.empty() || !platform::CreateFolder(systems)) {
      platform::ShowMessageBox("Can't create directory for Tavix Systems", "", platform::kMbOk | platform::kMbIconWarning);
      // Folder failures return 0 with their own box and skip the "Error importing" box.
      return 0;
    }
    const std::string recover = platform::JoinInside(systems, "RecoverDB files");
    if (recover.empty() || !platform::CreateFolder(recover)) {
      platform::ShowMessageBox("Can't create directory for RecoverDB files", "",
                               platform::kMbOk | platform::kMbIconWarning);
      return 0;
    }
    // The stamp follows the name directly: "Plant" becomes "Plant", the 15-character stamp, then
    // "_RecoverDB.TVX".
    const std::string dbPath =
        platform::JoinInside(recover, platform::MakeFileNameSafe(request.systemName + LocalStamp() + "_RecoverDB.TVX"));
    // Set before the replay, so it is filled in even when the replay fails and deletes the file.
    if (out != nullptr) out->databasePath = dbPath;
    error = dbPath.empty() ? kTvzRecoverDb : ReplayTvzText(text, dbPath);
    if (error == kTvzOk && out != nullptr) {
      sqlite3* db = nullptr;
      if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        std::string sql = "SELECT SystemName, strftime('%Y%m%d_%H%M%S', LastModifyTime, 'localtime') FROM Systems";
        // Without anySystem, only a system whose Description is not null is reported.
        if (!request.anySystem) sql += " WHERE Description IS NOT NULL";
        configdb::SqlRows rows(db, sql.c_str(), kTrace + 4);
        // Only the first row is read. With no row, the names stay empty but the function still
        // returns 1.
        if (rows.Next()) {
          out->systemName = rows.Text(0);
          out->modifyStamp = rows.Text(1);
        }
      }
      sqlite3_close(db);
    }
  }
  // The read, unpack and replay errors all lead to this one box with TvzErrorText.
  if (error != kTvzOk) {
    platform::ShowMessageBox(TvzErrorText(error), "Error importing TVZ system in database",
                             platform::kMbOk | platform::kMbIconWarning);
    return 0;
  }
  return 1;
}

}  // namespace ioconfig
