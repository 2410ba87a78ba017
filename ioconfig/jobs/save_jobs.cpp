/*
 * Run on the job runner's worker, each function calls its save or copy routine and ends the job
 * with one message. The message's wParam tells the owner how the job went. RunCopySystemWorker
 * runs the caller's save callback only after CopySystem returned 0.
 */
#include "ioconfig/jobs/save_jobs.h"

#include "ioconfig/jobs/job_codes.h"
#include "ioconfig/jobs/job_runner.h"

namespace ioconfig {

void RunSaveSystemWorker(const SaveJobContext& context, SaveOutcome& outcome) {
  JobRunner& runner = *context.save.runner;
  outcome = SaveSystem(context.save, 0, CString());
  // The same flag is the wParam of both the saved and the failed message, so a save made while
  // leaving the system can return to the systems list either way.
  const auto refresh = static_cast<std::uintptr_t>(context.refreshFlag);
  switch (outcome.result) {
    case SaveResult::kCanceled:
      runner.SendEnd(kWmJobCanceled, 0);
      return;
    case SaveResult::kFailed:
      // Save stays enabled: the changes are still only in the working copy.
      runner.SendEnd(kWmJobSaveFailed, refresh);
      return;
    case SaveResult::kSaved:
      // The buttons are switched before the end message, which is the worker's last act.
      runner.Owner().EnableControl(context.saveButtonId, false);
      runner.Owner().EnableControl(context.editButtonId, true);
      runner.SendEnd(kWmJobSaved, refresh);
      return;
  }
}

void RunSaveExportWorker(const SaveJobContext& context, const CString& systemName, SaveOutcome& outcome) {
  JobRunner& runner = *context.save.runner;
  outcome = SaveWorkingCopy(context.save, systemName);
  switch (outcome.result) {
    case SaveResult::kCanceled:
      runner.PostEnd(kWmJobCanceled, 0);
      return;
    case SaveResult::kFailed:
      runner.SendEnd(kWmJobSaveFailed, 0);
      return;
    case SaveResult::kSaved:
      runner.SendEnd(kWmJobSaved, 0);
      return;
  }
}

void RunCopySystemWorker(JobRunner& runner, sqlite3* user, sqlite3* catalogue, const CopySystemRequest& request,
                         const std::function<SaveOutcome()>& save) {
  runner.SetJobStatus("Start to copy system");
  // CopySystem reports a failure itself, after its rollback.
  if (CopySystem(user, catalogue, request, &runner) != 0) {
    runner.SetJobStatus("Ending...");
    runner.SendEnd(kWmJobCopied, kCopyJobFailed);
    return;
  }
  runner.StepProgress();
  runner.SetJobStatus("Saving and exporting...");
  const SaveOutcome saved = save();
  // The copy is already in the working copy, yet a cancelled export ends with kWmJobCanceled
  // rather than kWmJobCopied.
  if (saved.result == SaveResult::kCanceled) {
    runner.SendEnd(kWmJobCanceled, 0);
    return;
  }
  runner.SetJobStatus("Ending...");
  // Any result other than kSaved reports the copy as done but not saved.
  runner.SendEnd(kWmJobCopied, saved.result == SaveResult::kSaved ? kCopyJobDone : kCopyJobSaveFailed);
}

}  // namespace ioconfig
