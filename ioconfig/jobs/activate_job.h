#pragma once
// The job that activates the system chosen in the systems list (job 101):
// it asks whether to switch (or re-load a modified current system), makes
// sure the version about to become active has its archive, and tells the
// window whether to activate. The activation itself (the name, stamp and
// 'Active' mark) and the questions about other modified systems belong to
// the end handler on the window's thread.
#include "ioconfig/jobs/working_copy_save.h"

namespace ioconfig {

struct ActivateRequest {
  CString currentName;   // the system now current
  CString name;          // the row chosen
  CString modifyStamp;   // the chosen system's version ("%Y%m%d_%H%M%S"); "" when it has no row
  CString modifyStatus;  // its list column: "Newer" or "Older" when it differs from its last export
  CString baseFolder;    // the folder that holds Tavix_Systems
};

struct ActivateOutcome {
  bool activate = false;  // the chosen system becomes current and 'Active'
  bool canceled = false;  // the archive step was cancelled: nothing changes
};

// Runs on the job's worker; `services` makes the archive. Ends the job with
// kWmJobExportSaved, or kWmJobCanceled (wParam 255) when the archive step
// was cancelled, as its last act.
void RunActivateWorker(JobRunner& runner, SaveServices& services, const ActivateRequest& request,
                       ActivateOutcome& outcome);

}  // namespace ioconfig
