/*
 * Decides on the job's worker whether the chosen system is switched to, re-loaded or only
 * archived. It runs the archive through SaveServices when needed, and ends the job by posting
 * either the cancel message or the saved message.
 */
#include "ioconfig/jobs/activate_job.h"

#include "ioconfig/jobs/job_codes.h"
#include "ioconfig/jobs/job_owner.h"
#include "ioconfig/jobs/job_runner.h"
#include "platform/message_box.h"

namespace ioconfig {
namespace {

constexpr unsigned kYesNoQuestion = platform::kMbYesNo | platform::kMbIconQuestion;

bool DiffersFromExport(const CString& status) { return status.Find("Newer") >= 0 || status.Find("Older") >= 0; }

}  // namespace

void RunActivateWorker(JobRunner& runner, SaveServices& services, const ActivateRequest& request,
                       ActivateOutcome& outcome) {
  // The outcome is reset first, so a declined question leaves both flags false; the job still ends
  // with kWmJobExportSaved in that case.
  outcome = ActivateOutcome{};
  bool archive = false;
  bool activate = false;
  // A different name asks whether to switch, and a current system marked Newer or Older asks
  // whether to re-load; Yes sets both archive and activate, and No sets neither.
  if (request.name != request.currentName) {
    archive = activate = runner.Owner().JobMessageBox("Switch current system " + request.currentName.str() +
                                                          " to:\n\n" + request.name.str() + "\n",
                                                      "Switch system?", kYesNoQuestion) == platform::kIdYes;
  } else if (DiffersFromExport(request.modifyStatus)) {
    archive = activate = runner.Owner().JobMessageBox("Re-load the modified Tavix system:\n\n" + request.name.str() +
                                                          "\n",
                                                      "Re-load system", kYesNoQuestion) == platform::kIdYes;
  } else {
    // Already current and as exported: only the archive is made sure of.
    archive = true;
  }
  if (archive) {
    const CString result = services.EnsureTvzBackup(request.baseFolder, request.name, request.modifyStamp);
    // A cancelled archive step changes no activation state at all, whichever
    // question led to it.
    outcome.canceled = result == kThreadCanceled;
  }
  // For example, Yes followed by a cancelled archive gives activate false and canceled true.
  outcome.activate = activate && !outcome.canceled;
  if (outcome.canceled) {
    runner.PostEnd(kWmJobCanceled, 255);
    return;
  }
  runner.SetJobStatus("Ending....");
  runner.PostEnd(kWmJobExportSaved, 0);
}

}  // namespace ioconfig
