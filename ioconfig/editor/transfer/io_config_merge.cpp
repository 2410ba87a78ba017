// The "Merge" command of the systems list (button 1541): the choice of the
// two systems, the Merge dialog, job 106 and its end.
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "dialogs/import_result_dlg.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/transfer/merge_command.h"
#include "ioconfig/editor/transfer/merge_dlg.h"
#include "ioconfig/jobs/job_codes.h"
#include "ioconfig/jobs/merge_job.h"
#include "ioconfig/jobs/merge_text.h"
#include "platform/paths.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 106500;

CString BusTypeOf(sqlite3* db, const CString& name) {
  return configdb::SqlQueryText(db, "SELECT BusType FROM TempSystems WHERE SystemName = ?", kTrace + 1, {name});
}

}  // namespace

void IoConfigDlg::OnMerge() {
  sqlite3* user = db_.CurrentUser();
  ui::ReportCtrl list = Report(kSystemsList);
  std::vector<CString> selected;
  for (int row : list.GetSelectedRows()) selected.push_back(list.GetItemText(row, 1));
  const MergeChoice choice = ChooseMergeSystems(user, selected);
  if (!choice.refusal.IsEmpty()) {
    ui::MessageBox(choice.refusal.str(), "Invalid", platform::kMbOk, this);
    return;
  }
  MergeDlg dlg(this);
  dlg.referenceName = choice.reference;
  dlg.subsidiaryName = choice.subsidiary;
  dlg.referenceBusType = BusTypeOf(user, choice.reference);
  dlg.subsidiaryBusType = BusTypeOf(user, choice.subsidiary);
  dlg.swapAllowed = choice.swapAllowed;
  if (dlg.DoModal() != ui::IDOK) return;

  MergeRequest request;
  request.referenceName = dlg.referenceName;
  request.subsidiaryName = dlg.subsidiaryName;
  request.referenceId = configdb::GetSystemId(user, request.referenceName);
  request.subsidiaryId = configdb::GetSystemId(user, request.subsidiaryName);
  request.busType = BusTypeOf(user, request.referenceName);
  request.options = MergeOptionsFromChoices(dlg.addUnits, dlg.honourRouting);
  const int units = configdb::SqlQueryInt(user, "SELECT COUNT(*) FROM TempBaseUnit WHERE SystemID = ?", kTrace + 2,
                                          {configdb::IntToStr(request.referenceId)});
  RunMergeJob(request, units);
}

int IoConfigDlg::RunMergeJob(const MergeRequest& request, int unitCount) {
  MergeJobContext context;
  context.runner = &jobs_;
  context.user = db_.CurrentUser();
  context.catalogue = db_.Catalogue();
  // The planner's warnings (units it cannot route, a cycle it raised) are
  // the user's only word on why a merge failed or changed the cycle.
  context.routeLink = route_ ? route_->DialogLink() : nullptr;
  context.programFolder = programFolder.IsEmpty() ? platform::ProgramFolder() : programFolder.str();
  // The result dialog is the window's: its thread shows it while the worker waits.
  context.showResult = [this](const std::string& reportPath) {
    Send([this, &reportPath] {
      if (!HasWindow()) return;
      dialogs::ImportResultDlg result(this);
      result.kind = dialogs::kResultKindMerge;
      result.reportPath = reportPath;
      result.DoModal();
    });
  };
  context.save = [this](int mergedId) {
    saveState_.modifyStamp.Empty();
    SaveSystem(mergedId, CString());
  };
  mergeOutcome_ = MergeOutcome();
  return jobs_.Run(SpecOfJob(kJobMerge, unitCount),
                   [context, request, this] { RunMergeWorker(context, request, mergeOutcome_); });
}

void IoConfigDlg::OnMergeDone(std::uintptr_t result) {
  jobs_.EndJob(ui::IDOK);
  if (result == 0) {
    // The list selects the merged system.
    if (mergeOutcome_.committed) listSystem_ = mergeOutcome_.name;
    RefreshSystemsList(false);
  }
  Item(kMergeButton).Enable(false);
}

}  // namespace ioconfig
