/*
 * Generates the .tavix files of one system into a temporary folder beside the system's version
 * folder and returns that folder's path. Run checks the system name and folders and the path
 * lengths. It prepares the writer lookups and reads the non-host units, and clears old .tavix
 * files and checks write access on an existing version folder. It then writes a file per unit with
 * a unique stem, a nonDCP template file, Host.tavix, and Tables.tavix when the system has a table
 * address, and ends with DateTime.txt and a copy of the user database. Failures show a message and
 * return an empty string, and a cancel returns kThreadCanceled. A write failure also removes the
 * work folder.
 */
#include "ioconfig/generator/system_files.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <vector>

#include "configdb/utilities/file_utils.h"
#include "configdb/userdb/host_units.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/statements/statement_reuse.h"
#include "configdb/text_utils.h"
#include "configdb/utilities/value_list.h"
#include "ioconfig/addressing/buses/modbus_alias_modes.h"
#include "ioconfig/addressing/lists/supported_params.h"
#include "ioconfig/generator/host_file.h"
#include "ioconfig/generator/tables_file.h"
#include "ioconfig/generator/unit_file.h"
#include "ioconfig/generator/writer_context.h"
#include "ioconfig/generator/writer_lookups.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"

namespace ioconfig {
namespace {

// Base of the trace numbers passed with each statement.
constexpr unsigned kTrace = 81200 + 50;
constexpr int kLinkNumberList = 2;
constexpr int kLinkListCapacity = 100;
constexpr std::size_t kPathLimit = 260;
// printf template filled with the system name.
constexpr const char* kLongPathText =
    "Cannot export necessary files for this system!\n\nCorvane is in a folder with a long path\nand is therefore "
    "unable to export all files\nfor system %s.\n\nWe recommend that you relocate Corvane to\na directory with a "
    "shorter path.";
// printf template: the version folder, then one of kReasonTexts.
constexpr const char* kWriteAccessText =
    "System has been updated in the database but Corvane cannot generate extra files that it needs.\n\nThe "
    "folder:\n   %s\n%s\n\nPlease remedy this problem and try again.\n";
// Indexed by CheckWriteAccess's reason, 1 or 2; entry 0 is not used for a message.
constexpr const char* kReasonTexts[] = {"", "is not allowing Write access.",
                                        "(or a file in that folder) is being used by another process."};

struct UnitRow {
  int id;
  CString description;
};

// The link numbers of one generation run across all its files; the list is
// freed on every way out.
class LinkNumbers {
public:
  LinkNumbers() { configdb::ValueListOp(kLinkNumberList, configdb::kValueListInit, configdb::kValueListInts, kLinkListCapacity, CString()); }
  ~LinkNumbers() { configdb::ValueListOp(kLinkNumberList, configdb::kValueListFree, configdb::kValueListInts, 0, CString()); }
  LinkNumbers(const LinkNumbers&) = delete;
  LinkNumbers& operator=(const LinkNumbers&) = delete;
};

class Generation {
public:
  Generation(const GeneratorSetup& setup, GeneratorWorker& worker, VersionFolderAccess& access)
      : setup_(setup), worker_(worker), access_(access) {}
  CString Run(const CString& systemName);

private:
  int Error(const std::string& text) { return worker_.MessageBox(text, "Error", platform::kMbOk); }
  // Used where files may already be in the work folder: shows the error, removes the folder and
  // returns the empty failure result.
  CString Fail(const std::string& text) {
    Error(text);
    RemoveWorkFolder();
    return CString();
  }
  bool ReadUnits(std::vector<UnitRow>& units, std::string& error);
  bool CheckWriteAccess();
  CString UniqueStem(const CString& description, bool isBase);
  void RemoveWorkFolder();
  void WriteDateTime(const CString& stamp);
  void CopyDatabase();

  const GeneratorSetup& setup_;
  GeneratorWorker& worker_;
  VersionFolderAccess& access_;
  WriterContext context_;
  std::string versionFolder_;
  std::string workFolder_;
  // Held upper-cased so stems differing only in case count as taken.
  std::set<std::string> stems_;  // upper-cased file names taken so far
};

bool Generation::ReadUnits(std::vector<UnitRow>& units, std::string& error) {
  configdb::SqlRows rows(setup_.db.user,
                         "SELECT Description, UnitID FROM TempBaseUnit WHERE SystemID = ? AND IsHost = 0 ORDER BY "
                         "Description",
                         kTrace + 1, {configdb::IntToStr(context_.systemId)});
  if (!rows.Prepared()) {
    error = sqlite3_errmsg(setup_.db.user);
    return false;
  }
  while (rows.Next()) units.push_back({rows.Int(1), rows.Text(0)});
  // A step error after some rows still fails the read, so the generator never works from a partial
  // unit list.
  if (rows.LastStep() != SQLITE_DONE) {
    error = sqlite3_errmsg(setup_.db.user);
    return false;
  }
  return true;
}

bool Generation::CheckWriteAccess() {
  // Repeats until both checks pass or the user picks anything but Retry. When both checks fail,
  // reason 2 wins, so the message names the in-use case.
  for (;;) {
    int reason = 0;
    if (!access_.GrantWrite(versionFolder_)) reason = 1;
    if (access_.RenameOntoItself(versionFolder_) != 0) reason = 2;
    if (reason == 0) return true;
    const std::string text = CString::Printf(kWriteAccessText, versionFolder_.c_str(), kReasonTexts[reason]).str();
    if (worker_.MessageBox(text, "Problem generating files", platform::kMbRetryCancel | platform::kMbIconWarning) !=
        platform::kIdRetry) {
      return false;
    }
  }
}

// Units whose names are equal, or become equal once made file-name safe,
// each get a file of their own; the generator's own names stay its own.
CString Generation::UniqueStem(const CString& description, bool isBase) {
  // An empty safe name falls back to "Unit". HOST, NONDCP and TABLES are always taken, and BASE is
  // taken unless this is the base unit.
  std::string stem = platform::MakeFileNameSafe(description.str());
  if (stem.empty()) stem = "Unit";
  auto taken = [this, isBase](const std::string& name) {
    const std::string upper = CString(name).MakeUpper().str();
    if (upper == "HOST" || upper == "NONDCP" || upper == "TABLES") return true;
    if (upper == "BASE" && !isBase) return true;
    return stems_.count(upper) > 0;
  };
  std::string unique = stem;
  // Numbering starts at 2: a second "Pump", or a "pump", becomes "Pump (2)" or "pump (2)", then
  // "(3)".
  for (int n = 2; taken(unique); ++n) unique = stem + " (" + std::to_string(n) + ")";
  stems_.insert(CString(unique).MakeUpper().str());
  return CString(unique);
}

void Generation::RemoveWorkFolder() {
  // Nothing to do when no work folder was set or it is already gone.
  if (workFolder_.empty() || !platform::FolderExists(workFolder_)) return;
  configdb::DeleteFilesInFolder(workFolder_);
  platform::RemoveFolder(workFolder_);
}

void Generation::WriteDateTime(const CString& stamp) {
  std::FILE* file = std::fopen(platform::JoinPath(workFolder_, "DateTime.txt").c_str(), "wb");
  if (file == nullptr) return;
  // The stamp's bytes are written with no line end; a file that cannot be opened is skipped
  // silently.
  std::fwrite(stamp.GetString(), 1, static_cast<std::size_t>(stamp.GetLength()), file);
  std::fclose(file);
}

void Generation::CopyDatabase() {
  const char* path = sqlite3_db_filename(setup_.db.user, "main");
  // sqlite3_db_filename gives an empty name for an in-memory or temporary database, which has no
  // file to copy.
  if (path == nullptr || path[0] == '\0') return;
  platform::CopyFile(path, platform::JoinPath(workFolder_, platform::BaseName(path)), false);
}

CString Generation::Run(const CString& systemName) {
  if (systemName.IsEmpty()) {
    worker_.MessageBox("You must specify a System", "Which System?", platform::kMbOk);
    return CString();
  }
  const int systemId = configdb::GetSystemId(setup_.db.user, systemName);
  // The context is made before the id check, so it always belongs to this run.
  context_ = MakeWriterContext(setup_.db, systemId, worker_);
  if (systemId == 0) {
    Error(("System " + systemName + " is not in the database").str());
    return CString();
  }

  // The loader looks only for plain folder names; a name with a path
  // separator would be written where nothing ever reads it.
  if (systemName == "." || systemName == ".." || systemName.FindOneOf("/\\") >= 0) {
    Error("The files of system " + systemName.str() +
          " cannot be written: a system name must not hold \"/\" or \"\\\" or be \".\" or \"..\".");
    return CString();
  }
  if (!platform::CreateFolder(setup_.systemsFolder)) {
    Error("Can't create directory for systems");
    return CString();
  }
  const std::string systemFolder =
      platform::JoinInside(setup_.systemsFolder, platform::MakeFileNameSafe(systemName.str()));
  if (systemFolder.empty() || !platform::CreateFolder(systemFolder)) {
    Error("Can't create directory for system");
    return CString();
  }
  const CString stamp = configdb::GetSystemModifyStamp(setup_.db.user, systemName);
  // An empty stamp, or an empty result from JoinInside, leaves no version folder and ends the run.
  versionFolder_ = stamp.IsEmpty() ? std::string()
                                   : platform::JoinInside(systemFolder, platform::MakeFileNameSafe(stamp.str()));
  if (versionFolder_.empty()) {
    Error("Can't create directory for system version");
    return CString();
  }
  // A missing version folder is created and removed at once, which only proves it can be made; it
  // stays absent, so the cleanup and access check below are skipped for it.
  if (!platform::FolderExists(versionFolder_)) {
    if (!platform::CreateFolder(versionFolder_)) {
      Error("Can't create directory for system version");
      return CString();
    }
    platform::RemoveFolder(versionFolder_);
  }

  // Rebuilt only when the system's units, cards, I/Os, firmware or
  // parameters changed since the last build; the rows are a build's.
  EnsureParamSupportTable(setup_.db.scratch, systemId);
  PrepareWriterLookups(context_);
  // The direct-link source reads the scratch database and is shared by all files of this run.
  context_.links = std::make_shared<const DirectLinkLineSource>(setup_.db.scratch);
  // Releases the lookups on every return after this point, including the early ones.
  struct Release {
    const WriterContext& context;
    ~Release() { ReleaseWriterLookups(context); }
  } release{context_};

  // Longest unit description, ties broken by ID; its safe name bounds the longest file path.
  const CString longest = configdb::SqlQueryText(
      setup_.db.user,
      "SELECT Description FROM TempBaseUnit WHERE SystemID = ? ORDER BY length(Description) DESC, ID LIMIT 1",
      kTrace + 2, {configdb::IntToStr(systemId)});
  const std::size_t longestName = platform::MakeFileNameSafe(longest.str()).size();
  // A 240-character version folder with a 14-character unit name gives 240 + 14 + 7 = 261, which
  // reaches kPathLimit and stops the run.
  if (versionFolder_.size() + longestName + 7 >= kPathLimit ||
      versionFolder_.size() + systemName.str().size() + 17 >= kPathLimit) {
    worker_.MessageBox(CString::Printf(kLongPathText, systemName.GetString()).str(), "Error",
                       platform::kMbOk | platform::kMbIconError);
    return CString();
  }

  std::vector<UnitRow> units;
  std::string unitError;
  if (!ReadUnits(units, unitError)) {
    Error("The units of system " + systemName.str() + " could not be read:\n" + unitError);
    return CString();
  }

  // Only files ending in .tavix are deleted; subfolders stay and failures are ignored.
  if (platform::FolderExists(versionFolder_)) {
    std::vector<platform::FolderEntry> old;
    if (platform::ListFolder(versionFolder_, "*.tavix", old)) {
      for (const auto& entry : old)
        if (!entry.isFolder) platform::DeleteFileQuiet(platform::JoinPath(versionFolder_, entry.name));
    }
  }
  worker_.SetStatus("Generating Tavix Files......");
  // A refused retry returns kThreadCanceled, as a cancel does.
  if (platform::FolderExists(versionFolder_) && !CheckWriteAccess()) return CString(kThreadCanceled);

  // The work folder sits beside the version folder; one left by an earlier run is emptied, not
  // recreated.
  workFolder_ = versionFolder_ + "_TEMP";
  if (platform::FolderExists(workFolder_)) {
    configdb::DeleteFilesInFolder(workFolder_);
  } else if (!platform::CreateFolder(workFolder_)) {
    // Cleared so no later RemoveWorkFolder call acts on a folder that was never made.
    workFolder_.clear();
    Error("Can't create TEMP directory for system version");
    return CString();
  }

  LinkNumbers links;
  // The first base unit by ID, or 0 when there is none.
  const int baseUnit = configdb::SqlQueryInt(
      setup_.db.user, "SELECT UnitID FROM TempBaseUnit WHERE SystemID = ? AND IsBase = 1 ORDER BY ID LIMIT 1",
      kTrace + 3, {configdb::IntToStr(systemId)});
  worker_.SetCancellable(true);
  for (const UnitRow& unit : units) {
    // Checked before each unit; a cancel removes the work folder with any files already written.
    if (worker_.CancelRequested()) {
      worker_.SetStatus("Canceling...");
      worker_.SetCancellable(false);
      RemoveWorkFolder();
      return CString(kThreadCanceled);
    }
    const CString stem = UniqueStem(unit.description, unit.id == baseUnit);
    // Only kCannotCreate ends the run; any other result goes on to the next unit.
    if (WriteUnitFile(context_, workFolder_, unit.id, stem, false) == UnitFileResult::kCannotCreate) {
      worker_.SetCancellable(false);
      return Fail("Can't write the file " + platform::JoinPath(workFolder_, stem.str() + ".tavix"));
    }
    worker_.Step();
  }
  worker_.SetCancellable(false);

  // The first remote unit is written again, as the template file "nonDCP"; a system without one
  // skips it but still takes the step.
  const int templateUnit = configdb::GetFirstRemoteUnit(setup_.db.user, systemId);
  if (templateUnit != 0 &&
      WriteUnitFile(context_, workFolder_, templateUnit, "nonDCP", true) == UnitFileResult::kCannotCreate) {
    return Fail("Can't write the file " + platform::JoinPath(workFolder_, "nonDCP.tavix"));
  }
  worker_.Step();

  if (!WriteHostFile(context_, workFolder_)) {
    return Fail("Can't write the file " + platform::JoinPath(workFolder_, "Host.tavix"));
  }
  const int zerulAddress = GetZerulTableAddress(setup_.db.user, systemId);
  // Tables.tavix is written only when the system has a positive table address.
  if (zerulAddress > 0 && !WriteTablesFile(context_, workFolder_, zerulAddress)) {
    return Fail("Can't write the file " + platform::JoinPath(workFolder_, "Tables.tavix"));
  }
  worker_.Step();

  worker_.SetStatus("");
  WriteDateTime(stamp);
  // Lookups are released before the database file is copied.
  ReleaseWriterLookups(context_);
  CopyDatabase();
  worker_.Step();
  // On success the caller gets the work folder's path.
  return CString(workFolder_);
}

}  // namespace

// Adds only the owner-write bit to the folder's current mode; a folder that cannot be stat'ed
// fails.
bool VersionFolderAccess::GrantWrite(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return false;
  return ::chmod(folder.c_str(), info.st_mode | S_IWUSR) == 0;
}

// Renaming a folder onto itself succeeds only when nothing holds it; the failing errno is
// returned, 0 on success.
int VersionFolderAccess::RenameOntoItself(const std::string& folder) {
  return std::rename(folder.c_str(), folder.c_str()) == 0 ? 0 : errno;
}

CString GenerateSystemFiles(const GeneratorSetup& setup, const CString& systemName) {
  // Unit by unit and card by card, the files ask the same texts again.
  configdb::StatementReuse reuseUser(setup.db.user), reuseCatalogue(setup.db.catalogue),
      reuseScratch(setup.db.scratch);
  GeneratorWorker plainWorker;
  VersionFolderAccess plainAccess;
  // A setup without its own worker or folder access uses the plain ones.
  Generation generation(setup, setup.worker ? *setup.worker : plainWorker, setup.access ? *setup.access : plainAccess);
  return generation.Run(systemName);
}

// The systems folder is "Tavix_Systems" inside the program folder.
std::string SystemsFolder() { return platform::JoinPath(platform::ProgramFolder(), "Tavix_Systems"); }

}  // namespace ioconfig
