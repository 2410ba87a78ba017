#include "ioconfig/jobs/working_copy_save.h"

#include <vector>

#include "configdb/connections/db_connections.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/workingcopy/temp_tables.h"
#include "configdb/workingcopy/working_copy_commit.h"
#include "ioconfig/jobs/job_codes.h"
#include "ioconfig/jobs/job_runner.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 11120;
// Automatic sequence that re-exports a system.
constexpr int kAutoUpdateMode = 2;

void Step(const SaveContext& context) {
  if (context.runner != nullptr) context.runner->StepProgress();
}

// The systems to export after a save with no name: every system when asked
// to, else those changed after the reference stamp.
std::vector<CString> ChangedSystems(const SaveContext& context, SaveOutcome& outcome) {
  std::vector<CString> names;
  const SaveState& state = *context.state;
  // In the editing copy every system with a time is exported: that is the
  // edited one. The window's reference stays as it is until a save
  // succeeds, so a save that fails marks no system of the list as changed.
  const CString reference = context.set->UsingChild() ? CString(" ") : state.modifyStamp;
  if (reference.IsEmpty() && !state.exportAllOnSave) return names;
  sqlite3* user = context.set->CurrentUser();
  const char* sql = state.exportAllOnSave ? "SELECT SystemName FROM Systems"
                                          : "SELECT SystemName FROM Systems WHERE strftime('%Y%m%d_%H%M%S', "
                                            "LastModifyTime, 'localtime') > ?";
  configdb::SqlParams params;
  if (!state.exportAllOnSave) params.push_back(reference);
  configdb::SqlRows rows(user, sql, kTrace + 1, params);
  while (rows.Next()) {
    const CString name = rows.Text(0);
    if ((state.exportAllOnSave || context.automationMode == kAutoUpdateMode) && context.runner != nullptr) {
      context.runner->Owner().SetMainStatusText("Updating system " + name.str());
    }
    Step(context);
    names.push_back(name);
    if (context.automationMode == kAutoUpdateMode) outcome.autoUpdateExported = true;
  }
  return names;
}

}  // namespace

SaveOutcome SaveWorkingCopy(const SaveContext& context, const CString& name) {
  configdb::DbConnectionSet& set = *context.set;
  SaveState& state = *context.state;
  SaveOutcome outcome;
  sqlite3* user = set.CurrentUser();
  if (configdb::CommitWorkingCopy(user, set.Catalogue(), [&context] { Step(context); }) != 0) return outcome;

  configdb::RecordSaveHistory(user, set.GetDbVersion(set.Catalogue()), set.GetDbVersion(user), context.programVersion);

  const std::vector<CString> exports = name.IsEmpty() ? ChangedSystems(context, outcome) : std::vector<CString>{name};
  for (const CString& system : exports) {
    if (system == kNoExportName) break;
    Step(context);
    outcome.exportResult = context.services != nullptr ? context.services->ExportSystemFiles(system) : CString();
    if (outcome.exportResult == kThreadCanceled) {
      // Committed, but not exported: the reference stamp stays, so the next
      // save exports what is left, and nothing goes to the user database.
      state.exportAllOnSave = false;
      outcome.result = SaveResult::kCanceled;
      return outcome;
    }
  }
  // The export's generator indexes the working copy for its lookups; like the
  // commit, the save leaves none behind in the file.
  configdb::DropWorkingCopyIndexes(user);
  Step(context);
  state.modifyStamp = configdb::GetLatestModifyStamp(user);
  state.exportAllOnSave = false;
  if (context.hideBanner) context.hideBanner();

  if (set.UsingChild() && !(context.writeBackToParent && context.writeBackToParent())) return outcome;
  outcome.result = SaveResult::kSaved;
  return outcome;
}

SaveOutcome SaveSystem(const SaveContext& context, int systemId, const CString& name) {
  if (systemId != 0 && context.services != nullptr && context.services->OptimiseRoute(systemId) != 0) {
    context.services->LoadRouteGroupTable(systemId);
  }
  return SaveWorkingCopy(context, name);
}

}  // namespace ioconfig
