// Saving: the Save button, the route-cycle check before a save, the save
// jobs and their ends, and what a save asks of the window.
#include "configdb/statements/nested_transaction.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/jobs/save_jobs.h"
#include "sysdef/state/automation.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 11130;
// The largest route cycle a design may be given, and the one that needs no word.
constexpr int kLargestRouteCycle = 32;
constexpr int kSmallestRouteCycle = 4;

}  // namespace

void IoConfigDlg::OnSave() {
  if (GetItemText(kSaveButton) == "Activate" || activateRequested_ || picker_) {
    activateRequested_ = false;
    ui::ReportCtrl list = Report(kSystemsList);
    const std::vector<int> selected = list.GetSelectedRows();
    if (selected.size() != 1) return;
    if (picker_) {
      // The picker's Import: the chosen system goes back to the import.
      requestedName = list.GetItemText(selected[0], 1);
      OnCancel();
      return;
    }
    StartActivateJob();
    return;
  }
  sqlite3* user = db_.CurrentUser();
  ui::ComboCtrl systems = Combo(kSystemsCombo);
  const int selected = systems.GetCurSel();
  const CString name = selected >= 0 ? CString(systems.GetItemText(selected)) : CString();
  const int systemId = configdb::GetSystemId(user, name);

  if (configdb::GetSystemTypeId(user, systemId) == configdb::kSystemTypeRadio &&
      !configdb::SystemHasBaseUnit(user, systemId)) {
    if (ui::MessageBox("There is no Base in this system.\n\nNo changes may be saved until \na Base is added to the "
                       "system.\n\nDo you want to add the Base now?",
                       "Add base", platform::kMbYesNo | platform::kMbIconQuestion, this) != ui::IDYES) {
      return;
    }
    if (AddUnit(1) != 0) return;
  }
  if (systemId != 0) {
    CheckRouteCycle(systemId);
    mapping_->SaveAutoMapSettings(systemId);
  }

  SaveJobContext context;
  context.save = MakeSaveContext(&jobs_);
  context.saveButtonId = kSaveButton;
  context.editButtonId = kEditButton;
  context.refreshFlag = saveForExit_;
  jobs_.Run(SpecOfJob(kJobSaveSystem), [this, &context] { RunSaveSystemWorker(context, saveOutcome_); });
}

// A stored route cycle below what the route tree needs is raised (to the
// largest cycle when none suffices), with a word when it matters.
bool IoConfigDlg::CheckRouteCycle(int systemId) {
  sqlite3* user = db_.CurrentUser();
  route_->OptimiseRoute(systemId);
  const CString id = configdb::IntToStr(systemId);
  const int cycle = configdb::SqlQueryInt(user, "SELECT Cycle FROM TempRouteCycles WHERE SystemID = " + id, kTrace + 1);
  const int minimum = route_->MinRouteCycle(systemId);
  if (cycle >= minimum) return false;
  int raised = minimum;
  if (minimum > kLargestRouteCycle) {
    ui::MessageBox("System is too large for any Cycle time!\n\nReduce the depth of the Store and Forward system design "
                   "or\nreduce the number of Store and Forward units.",
                   "Route design cannot work", platform::kMbOk | platform::kMbIconWarning, this);
    raised = kLargestRouteCycle;
  } else if (minimum > kSmallestRouteCycle) {
    ui::MessageBox("Route cycle time was too small and has been increased.", "Route Cycle was too small",
                   platform::kMbOk | platform::kMbIconInformation, this);
  }
  configdb::NestedTransaction change(user, {kTrace + 2, kTrace + 3, kTrace + 4, kTrace + 5});
  int errors = configdb::SqlExec(
      user, "UPDATE TempRouteCycles SET Cycle = " + configdb::IntToStr(raised) + " WHERE SystemID = " + id, kTrace + 6);
  errors += configdb::TouchSystemModified(user, systemId);
  if (errors != 0) {
    change.Rollback();
    return false;
  }
  change.Commit();
  // The optimisation above found the stored cycle too short and numbered no
  // group: number them at the raised cycle, before the save copies them.
  route_->OptimiseRoute(systemId);
  if (CurrentView() == EditorView::kRoute) {
    route_->RefreshRouteChildList();
    route_->FillCycleCombo();
  }
  return true;
}

SaveOutcome IoConfigDlg::SaveSystem(int systemId, const CString& name) {
  return ioconfig::SaveSystem(MakeSaveContext(jobs_.Running() ? &jobs_ : nullptr), systemId, name);
}

SaveOutcome IoConfigDlg::SaveWorkingCopy(const CString& name) {
  return ioconfig::SaveWorkingCopy(MakeSaveContext(jobs_.Running() ? &jobs_ : nullptr), name);
}

SaveContext IoConfigDlg::MakeSaveContext(JobRunner* runner) {
  // The sequence's state belongs to the user-interface thread: a save on a
  // job's worker uses the mode taken when the job was started.
  if (!jobs_.Running()) saveAutomationMode_ = sysdef::Automation().mode;
  SaveContext context;
  context.set = &db_;
  context.services = this;
  context.state = &saveState_;
  context.runner = runner;
  context.programVersion = programVersion;
  context.automationMode = saveAutomationMode_;
  context.writeBackToParent = [this] { return ImportChild2Parent(currentSystem_); };
  context.hideBanner = [this] {
    Send([this] {
      if (HasWindow()) Item(kBanner).Show(false);
    });
  };
  return context;
}

CString IoConfigDlg::ExportSystemFiles(const CString& systemName) { return files_->ExportSystemFiles(systemName); }

CString IoConfigDlg::EnsureTvzBackup(const CString& baseFolder, const CString& systemName, const CString& stamp) {
  return import_->EnsureTvzBackup(baseFolder, systemName, stamp);
}

void IoConfigDlg::StartActivateJob() {
  ui::ReportCtrl list = Report(kSystemsList);
  const std::vector<int> selected = list.GetSelectedRows();
  if (selected.size() != 1 || selected[0] < 0) return;
  activateRequest_ = ActivateRequest{};
  activateRequest_.currentName = requestedName;
  activateRequest_.name = list.GetItemText(selected[0], 1);
  activateRequest_.modifyStatus = list.GetItemText(selected[0], 5);
  activateRequest_.modifyStamp = configdb::GetSystemModifyStamp(db_.CurrentUser(), activateRequest_.name);
  activateRequest_.baseFolder = programFolder.IsEmpty() ? db_.programFolder : programFolder;
  activateOutcome_ = ActivateOutcome{};
  jobs_.Run(SpecOfJob(kJobExportSave),
            [this] { RunActivateWorker(jobs_, *this, activateRequest_, activateOutcome_); });
}

void IoConfigDlg::OnExportSaveDone() {
  // The activation is the window's state: made here, on its thread, before
  // the questions about the other modified systems, which skip re-loading
  // the system just activated.
  if (activateOutcome_.activate) {
    requestedName = activateRequest_.name;
    systemFound = true;
    reloadRequested = {true, true};
    requestedVersion = configdb::GetSystemModifyStamp(db_.CurrentUser(), requestedName);
    MarkActiveSystem(requestedName);
  }
  jobs_.EndJob(ui::IDOK);
  CloseDialog();
}

int IoConfigDlg::ExportAutomationMode() const {
  return jobs_.Running() ? saveAutomationMode_ : sysdef::Automation().mode;
}
int IoConfigDlg::OptimiseRoute(int systemId) { return route_->OptimiseRoute(systemId); }
int IoConfigDlg::LoadRouteGroupTable(int systemId) { return route_->LoadRouteGroupTable(systemId); }

void IoConfigDlg::StartSaveExportJob(const CString& name) {
  SaveJobContext context;
  context.save = MakeSaveContext(&jobs_);
  jobs_.Run(SpecOfJob(kJobSaveExport), [this, &context, name] { RunSaveExportWorker(context, name, saveOutcome_); });
}

void IoConfigDlg::OnSaveSystemDone(std::uintptr_t refresh) {
  sysdef::AutomationRecord& automation = sysdef::Automation();
  if (saveOutcome_.autoUpdateExported && automation.mode == sysdef::kAutoUpdateFiles) automation.step = 4;
  if (refresh == 1) {
    RefreshSystemsList(false);
    Item(kLoadButton).Enable(true);
    Item(kLoadButton).Show(false);
    Item(kEditButton).Enable(true);
  }
  if (automation.mode == sysdef::kAutoReplaceUnit && automation.step == 3) {
    automation.step = 4;
    SetItemText(kSaveButton, "Activate");
    Item(kSaveButton).Enable(true);
    Item(kEditButton).Enable(false);
    automation.mode = sysdef::kAutoNone;
  }
  mapping_->RequestListRebuild();
  saveForExit_ = 0;
  jobs_.EndJob(ui::IDOK);
}

void IoConfigDlg::OnSaveFailed(std::uintptr_t /*refresh*/) {
  // The failure has been reported. The changes are still in the working
  // copy, so Save stays enabled, and a save on the way out keeps the system
  // open.
  jobs_.EndJob(ui::IDOK);
  if (GetItemText(kSaveButton) == "Save") Item(kSaveButton).Enable(true);
}

void IoConfigDlg::OnCopyDone(std::uintptr_t result) {
  jobs_.EndJob(ui::IDOK);
  // A copy that failed changed nothing: the list and Save stay as they were.
  if (result == kCopyJobFailed) return;
  RefreshSystemsList(false);
}

}  // namespace ioconfig
