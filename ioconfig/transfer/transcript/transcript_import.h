#pragma once
// Importing a system from a host transcript: the worker of the import job
// for transcript files. It builds, inside the owner's working copy, a new
// system from the transcript (or, when units are added, the transcript's
// units inside a named system), all in one transaction that a failure or
// an abandoned import rolls back, then saves, writes the import report next
// to the transcript and shows the result.
#include <ctime>
#include <string>

#include "ioconfig/transfer/transcript/transcript_import_owner.h"
#include "ioconfig/transfer/transcript/transcript_import_state.h"

namespace ioconfig {

struct TranscriptImportRequest {
  std::string path;        // the transcript
  std::string name;        // "" unless the caller names the system
  int operationState = 0;  // the automation state when the request was made
};

enum class TranscriptImportEnd { kImported, kCanceled };

// The system name a transcript gives: the file name without its "expv"
// and stamp extensions ("Pump.230415_101530.expv3" gives "Pump" and the
// export time "2023-04-15 10:15:30", the century from `now`); "Imported_"
// and the stamp when the path has no file name.
std::string TranscriptSystemName(const std::string& path, const std::string& stamp, std::time_t now,
                                 std::string* exportTime);

class TranscriptImport {
public:
  explicit TranscriptImport(TranscriptImportOwner& owner) : owner_(owner) {}
  // Runs the whole import; kCanceled whenever it ended early, failed or the
  // save was cancelled.
  TranscriptImportEnd Run(const TranscriptImportRequest& request, std::time_t now);

  const ImportState& State() const { return state_; }
  const std::string& ReportPath() const { return reportPath_; }
  // The message shown when a statement failed and nothing was kept.
  static constexpr const char* kSqlFailure = "Errors occurred, no changes commited to database.";

private:
  bool Build(ImportContext& context);
  void RejectUnits(ImportContext& context);
  std::string Finish(ImportSql& sql, const std::string& path);

  TranscriptImportOwner& owner_;
  ImportState state_;
  std::string path_;
  std::time_t now_ = 0;
  std::string reportPath_;
};

// The worker of the import job for a transcript file: runs the import at
// the current time on the job's thread. kImported asks the owner for the
// imported end message, kCanceled for the cancelled one.
TranscriptImportEnd ImportTranscript(TranscriptImportOwner& owner, const TranscriptImportRequest& request);

// The four report columns of a unit from its CreatedBy bits.
std::string ReportColumns(int createdBy);
// The report of the system's units after the rejection.
std::string ImportReportText(ImportSql& sql, const ImportState& state, const std::string& path);
// "<transcript>_ImportReport_<stamp>.txt" beside the transcript; "" when the
// name cannot stand there.
std::string ImportReportPath(const std::string& transcriptPath, const std::string& stamp);

}  // namespace ioconfig
