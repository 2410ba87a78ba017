// Fuzz target: an archive from outside taken as "Import System" takes it:
// unpacked and replayed into a recovered database, checked, copied for the
// import, and its system copied under a free name and id into a working copy
// (a fresh copy of the standard user database each run), then saved as its
// files (configuration files, CSV files, archive). Done once as the user
// picks it and once as an archive fetched from a host. Whatever the bytes,
// nothing may read or write outside its buffers, a refusal names its
// reason, and the working copy gains exactly the one system that was copied.
//
// The first byte chooses what the rest is. 'R': the archive file as it is,
// so that archives cut short or damaged still meet the unpacking's checks.
// Anything else ('T' in the seeds): the archive's text, packed here by the
// exporter's own packer. Raw bytes almost never pass the two CRC-32s, so a mutated raw
// archive stops at the unpacking; a mutated text reaches the replay, the
// checks and the import behind it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "configdb/connections/db_connections.h"
#include "configdb/statements/nested_transaction.h"
#include "configdb/sql_helpers.h"
#include "configdb/workingcopy/temp_tables.h"
#include "configdb/userdb/user_schema.h"
#include "ioconfig/jobs/job_owner.h"
#include "ioconfig/jobs/job_runner.h"
#include "ioconfig/transfer/export/export_pipeline.h"
#include "ioconfig/transfer/import/import_job.h"
#include "ioconfig/transfer/import/import_rules.h"
#include "ioconfig/transfer/archive/tvz_archive.h"
#include "ioconfig/transfer/archive/tvz_format.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/silent_message_boxes.h"
#include "tests/support/userdb/user_db_fixture.h"
#include "tests/support/windowless_job.h"

namespace {

// The working copy made permanent, as the editor's save does before it
// exports: the export reads the saved tables.
bool SaveWorkingCopy(sqlite3* user, sqlite3* catalogue) {
  std::vector<CString> prefixes;
  for (const CString& bus : configdb::ReadBusTypes(catalogue)) prefixes.push_back(configdb::BusTablePrefix(bus));
  configdb::NestedTransaction save(user, {4, 5, 6, 7});
  if (!save.Began()) return false;
  int failures = 0;
  for (const CString& table : configdb::WorkingCopyTables(prefixes)) failures += configdb::CopyTempToTable(user, table);
  return failures == 0 && save.Commit() == 0;
}

int CountSystems(sqlite3* user) { return configdb::SqlQueryInt(user, "SELECT COUNT(*) FROM TempSystems", 1); }

// One import of the recovered database's system (hostArchive: the file's
// only system, as a host's archive is taken).
void ImportOnce(testsupport::UserDbFixture& fx, const std::string& recoveredPath, const CString& systemName,
                bool hostArchive) {
  const CString version = configdb::SqlQueryText(fx.Catalogue(), "SELECT SysDBVersion, AppVersion FROM Version", 2);
  CString refusal;
  if (configdb::CheckUserDatabaseFile(CString(recoveredPath), version, refusal) != configdb::UserDbCheck::kUsable) {
    if (refusal.IsEmpty()) std::abort();
    return;
  }
  ioconfig::ImportJobRequest request;
  request.copyPath = platform::JoinPath(fx.Folder(), "Temp" + platform::BaseName(recoveredPath));
  request.systemName = hostArchive ? CString() : systemName;
  request.hostArchive = hostArchive;
  std::string error;
  const bool copied = ioconfig::CopyForImport(recoveredPath, request.copyPath, &error);
  if (copied != platform::FileExists(request.copyPath)) std::abort();
  if (!copied) {
    if (error.empty()) std::abort();
    return;
  }

  testsupport::IdleJobView view;
  testsupport::WindowlessJobOwner owner;
  ioconfig::JobRunner runner(view, owner);
  ioconfig::ImportJobContext context;
  context.runner = &runner;
  context.user = fx.User();
  context.catalogue = fx.Catalogue();
  context.askClash = [] { return ioconfig::ImportClashChoice::kModifiedName; };
  context.deleteSystem = [](const CString&) { return 1; };
  context.save = [&fx](int, const CString& name) {
    ioconfig::ExportSetup setup;
    setup.db = {fx.Catalogue(), fx.User(), fx.Scratch()};
    setup.systemsFolder = platform::JoinPath(fx.Folder(), "Tavix_Systems");
    setup.userFolder = fx.Folder();
    setup.userFileName = "TavixIOUser.TVX";
    ioconfig::SaveOutcome saved;
    if (!SaveWorkingCopy(fx.User(), fx.Catalogue())) return saved;
    saved.exportResult = ioconfig::ExportSystemFiles(setup, name);
    saved.result = saved.exportResult.IsEmpty() ? ioconfig::SaveResult::kFailed : ioconfig::SaveResult::kSaved;
    // An export that reports its folder has written it.
    if (!saved.exportResult.IsEmpty() && !platform::FolderExists(saved.exportResult.str())) std::abort();
    return saved;
  };
  const int before = CountSystems(fx.User());
  ioconfig::ImportJobOutcome outcome;
  ioconfig::RunImportWorker(context, request, outcome);
  platform::DeleteFileQuiet(request.copyPath);

  const bool systemCopied = outcome.systemId != 0;
  if (CountSystems(fx.User()) != before + (systemCopied ? 1 : 0)) std::abort();
  if (outcome.result == ioconfig::kImportDone) {
    if (!systemCopied || outcome.name.IsEmpty()) std::abort();
    if (configdb::SqlQueryInt(fx.User(), "SELECT COUNT(*) FROM TempSystems WHERE SystemName = ?", 3, {outcome.name}) != 1)
      std::abort();
  } else if (outcome.result != "Failed") {
    std::abort();
  }
}

constexpr uint8_t kRawArchive = 'R';

// The text as the exporter packs it. A text the packer refuses (too long, or
// not shrunk by packing) is no archive the program writes or reads: false.
// A packed text must unpack to itself, or every text input would stop at
// the unpacking unseen.
bool PackedAsTheExporterDoes(const std::string& text, std::string& archive) {
  if (!ioconfig::PackTvz(text, archive)) {
    if (!archive.empty()) std::abort();
    return false;
  }
  std::string unpacked;
  if (ioconfig::UnpackTvz(archive, unpacked) != ioconfig::kTvzOk || unpacked != text) std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string bytes;
  if (data[0] == kRawArchive) {
    bytes = rest;
  } else if (!PackedAsTheExporterDoes(rest, bytes)) {
    return 0;
  }

  static testsupport::SilentMessageBoxes boxes;
  testsupport::UserDbFixture fx;
  // The working copy as the editor holds it: its scratch tables attached.
  fx.Exec("ATTACH DATABASE ':memory:' AS MemDB");
  setenv("CORVANE_HOME", fx.Folder().c_str(), 1);
  platform::CreateFolder(platform::JoinPath(fx.Folder(), "Tavix_Systems"));
  const std::string archive = fx.Folder() + "/fuzz_" + std::to_string(getpid()) + ".TVZ";
  if (!platform::WriteFileAtomic(archive, bytes)) std::abort();

  ioconfig::TvzRecoverRequest recover;
  recover.archivePath = archive;
  recover.programFolder = fx.Folder();
  recover.systemName = "fuzz";
  recover.anySystem = true;
  ioconfig::TvzRecovered recovered;
  if (ioconfig::RecoverTvz(recover, &recovered) == 1) {
    if (!platform::FileExists(recovered.databasePath)) std::abort();
    ImportOnce(fx, recovered.databasePath, recovered.systemName, false);
    ImportOnce(fx, recovered.databasePath, recovered.systemName, true);
  }
  unsetenv("CORVANE_HOME");
  return 0;
}
