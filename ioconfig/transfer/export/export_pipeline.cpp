// The export of one saved system into its version folder, and EnsureTvzBackup (export_pipeline.h).
#include "ioconfig/transfer/export/export_pipeline.h"

#include <vector>

#include "configdb/utilities/file_utils.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/direct/direct_map_export.h"
#include "ioconfig/addressing/buses/elgal_points.h"
#include "ioconfig/generator/system_files.h"
#include "ioconfig/jobs/job_codes.h"
#include "ioconfig/jobs/system_delete.h"
#include "ioconfig/transfer/export/mapping_csv.h"
#include "ioconfig/transfer/export/params_csv.h"
#include "ioconfig/transfer/archive/tvz_archive.h"
#include "platform/files.h"
#include "platform/message_box.h"

namespace ioconfig {
namespace {

// Base trace code for this file's SQL calls; BusTypeOf passes kTrace + 1.
constexpr unsigned kTrace = 49010;

// Reads the bus type from the working-copy table TempSystems, so the result reflects unsaved
// edits. It is read once before generation and again before the Elgal texts step.
CString BusTypeOf(sqlite3* user, int systemId) {
  return configdb::SqlQueryText(user, "SELECT BusType FROM TempSystems WHERE SystemID = ?", kTrace + 1,
                                {configdb::IntToStr(systemId)});
}

// What an export step could not write is said, and the export goes on.
void Report(GeneratorWorker& worker, const CString& problem) {
  // An empty problem means the step succeeded, so no box is shown. A non-empty one gives a warning
  // box, and the caller goes on either way.
  if (!problem.IsEmpty()) worker.MessageBox(problem.str(), "Export error", platform::kMbOk | platform::kMbIconWarning);
}

}  // namespace

CString ExportSystemFiles(const ExportSetup& setup, const CString& systemName) {
  GeneratorWorker hookOnly;
  GeneratorWorker& worker = setup.worker != nullptr ? *setup.worker : hookOnly;
  worker.Step();
  const int systemId = configdb::GetSystemId(setup.db.user, systemName);
  // For Elgal systems the point list is built before the generator runs. The bus type is compared
  // without regard to case.
  if (BusTypeOf(setup.db.user, systemId).EqualsNoCase("ELGAL")) BuildElgalAddrList(setup.db);
  worker.Step();

  CString folder;
  // Route extraction skips the generator, so folder stays "" and the route export below receives
  // an empty folder.
  if (!setup.routeExtraction) {
    GeneratorSetup generator;
    generator.db = setup.db;
    generator.systemsFolder = setup.systemsFolder;
    generator.worker = setup.worker;
    folder = GenerateSystemFiles(generator, systemName);
    // A cancel is passed up unchanged, before any route, CSV or archive work starts.
    if (folder == kThreadCanceled) return folder;
    // The generator has shown its error: with no folder every later file
    // would land wherever "" leads.
    if (folder.IsEmpty()) return CString();
  }

  worker.Step();
  worker.SetStatus("Exporting Route File...");
  // exportRoute is optional: when it is empty, only the progress steps around it run.
  if (setup.exportRoute) setup.exportRoute(systemName, folder);
  worker.Step();

  if (setup.routeExtraction) {
    // The temporary system exists only to yield its route file, so it is deleted here and nothing
    // else is exported.
    DeleteSystemByName(setup.db.user, setup.db.catalogue, systemName);
    return CString();
  }

  worker.SetStatus("Exporting Mappings...");
  CString problem;
  // Any message from the mapping export is collected in problem and shown once by Report.
  ExportMappingCsv(setup.db, folder.str(), systemId, &problem);
  Report(worker, problem);
  // The direct-map CSV is written only when BuildDirectMapExport returns zero or more. The system
  // name is looked up again by id for the file name.
  if (BuildDirectMapExport(setup.db.scratch, systemId) >= 0) {
    Report(worker, WriteDirectMapCsv(setup.db.scratch, folder.str(), configdb::GetSystemName(setup.db.user, systemId)));
  }
  worker.Step();

  worker.SetStatus("Exporting IO Parameters...");
  // The problem is reset so the mapping's message is not shown a second time after the parameter
  // export.
  problem = CString();
  ExportParamsCsv(setup.db, folder.str(), systemId, &problem);
  Report(worker, problem);
  worker.Step();

  // The Elgal texts need both an Elgal bus and a callback; otherwise only the step is counted.
  if (BusTypeOf(setup.db.user, systemId).EqualsNoCase("ELGAL") && setup.exportElgalTexts) {
    setup.exportElgalTexts(systemName);
  }
  worker.Step();

  worker.SetStatus("Creating TVZ File...");
  TvzExportSetup tvz;
  tvz.user = setup.db.user;
  tvz.catalogue = setup.db.catalogue;
  tvz.userFolder = setup.userFolder;
  tvz.userFileName = setup.userFileName;
  tvz.worker = setup.worker;
  ExportSystemTvz(tvz, folder.str(), systemId);
  // The archive goes into the work folder first. The path ReplaceWithTempFolder returns for that
  // folder is the result.
  return configdb::ReplaceWithTempFolder(folder);
}

CString EnsureTvzBackup(const ExportSetup& setup, const SaveSystemFn& save, const CString& systemName,
                        const CString& stamp) {
  // Both names pass MakeFileNameSafe before they are joined. An empty join result marks a name
  // that cannot be used; the version folder is then also empty and no folder is checked, created
  // or removed.
  const std::string systemFolder = platform::JoinInside(setup.systemsFolder, platform::MakeFileNameSafe(systemName.str()));
  const std::string versionFolder =
      systemFolder.empty() ? std::string() : platform::JoinInside(systemFolder, platform::MakeFileNameSafe(stamp.str()));
  // A version folder that already holds any .tvz entry that is not a folder counts as backed up:
  // "" is returned and nothing is saved or exported. If the listing fails, the folder is treated
  // as having no archive.
  if (!versionFolder.empty() && platform::FolderExists(versionFolder)) {
    std::vector<platform::FolderEntry> archives;
    if (platform::ListFolder(versionFolder, "*.tvz", archives)) {
      for (const auto& entry : archives) {
        if (!entry.isFolder) return CString();
      }
    }
  }
  if (!versionFolder.empty()) platform::CreateFolder(versionFolder);
  const int systemId = configdb::GetSystemId(setup.db.user, systemName);
  // Without a save function the export runs on the unsaved system. Any save result other than a
  // cancel is replaced by the export's result.
  CString result = save ? save(systemId) : CString();
  if (result == kThreadCanceled) return result;
  result = ExportSystemFiles(setup, systemName);
  // Only a cancelled export removes the version folder that was created above.
  if (result == kThreadCanceled && !versionFolder.empty()) platform::RemoveFolder(versionFolder);
  return result;
}

}  // namespace ioconfig
